// SoundAction: a timed action that plays a sound effect for exactly its duration. The sound starts
// when the action starts and is stopped when the action ends, when a sequence moves past it, or when
// the node's actions are stopped, so a screen can start a voice at a chosen moment of an animation
// and silence it with the node.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/action.hpp"

class SoundAction : public eng::ActionInterval {
public:
    static std::shared_ptr<SoundAction> create(const std::string& fileName, float duration);
    SoundAction(std::string fileName, float duration) : eng::ActionInterval(duration), file_(std::move(fileName)) {}

    const std::string& getFileName() const { return file_; }
    // The effect id of the sound this action started; 0 before it started.
    uint32_t getID() const { return id_; }

    eng::ActionPtr clone() const override;
    eng::ActionPtr reverse() const override;
    void startWithTarget(eng::Node* target) override;
    void stop() override;

private:
    std::string file_;
    uint32_t id_ = 0;
    bool sounding_ = false;
};

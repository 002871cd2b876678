// ImageChange: a timed action that swaps a sprite's picture once its duration has passed. It runs
// on its node a separate sequence (wait for the duration, then a one-frame animation of the new
// picture at 0.1 s a frame), which leaves the sprite showing the new picture.
#pragma once

#include <memory>
#include <string>

#include "engine/action.hpp"

class ImageChange : public eng::ActionInterval {
public:
    static std::shared_ptr<ImageChange> create(const std::string& fileName, float duration);
    // Without a duration: the picture changes at once.
    static std::shared_ptr<ImageChange> create(const std::string& fileName);
    ImageChange(std::string fileName, float duration) : eng::ActionInterval(duration), file_(std::move(fileName)) {}

    const std::string& getFileName() const { return file_; }

    eng::ActionPtr clone() const override;
    void startWithTarget(eng::Node* target) override;

private:
    std::string file_;
};

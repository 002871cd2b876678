#include "effects/SoundAction.hpp"

#include "engine/engine.hpp"

std::shared_ptr<SoundAction> SoundAction::create(const std::string& fileName, float duration) {
    return std::make_shared<SoundAction>(fileName, duration);
}

eng::ActionPtr SoundAction::clone() const { return create(file_, duration_); }

eng::ActionPtr SoundAction::reverse() const { return create(file_, duration_); }

void SoundAction::startWithTarget(eng::Node* target) {
    eng::ActionInterval::startWithTarget(target);
    id_ = eng::audio().playEffect(file_, false);
    sounding_ = true;
}

void SoundAction::stop() {
    // The engine may reach stop more than once (the end, then a stop of the node's actions); the
    // sound is stopped the first time only.
    if (sounding_) {
        sounding_ = false;
        if (eng::Engine::exists()) eng::audio().stopEffect(id_);
    }
    eng::ActionInterval::stop();
}

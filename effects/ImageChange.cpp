/*
 * Leaves the swap to a sequence of its own on the target, so once started it goes on even if this
 * action alone is stopped.
 */
#include "effects/ImageChange.hpp"

#include "engine/actions.hpp"

std::shared_ptr<ImageChange> ImageChange::create(const std::string& fileName, float duration) {
    return std::make_shared<ImageChange>(fileName, duration);
}

std::shared_ptr<ImageChange> ImageChange::create(const std::string& fileName) { return create(fileName, 0); }

eng::ActionPtr ImageChange::clone() const { return create(file_, duration_); }

void ImageChange::startWithTarget(eng::Node* target) {
    eng::ActionInterval::startWithTarget(target);
    // A null target gets only the base start, as there is no node to carry the sequence.
    if (!target) return;
    eng::Animation frame;
    frame.frames = {file_};
    frame.delayPerUnit = 0.1f;
    target->runAction(eng::Sequence::create({eng::DelayTime::create(duration_), eng::Animate::create(frame)}));
}

#include "menus/MenuStandIns.hpp"

#include "engine/actions.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace standin {

namespace {
void notYet(const char* piece) {
    eng::logOnce(eng::LogLevel::Info, std::string("standin:") + piece, "menus",
                 std::string(piece) + " is not on this build yet: an empty stand-in is used");
}
}  // namespace

std::shared_ptr<eng::Node> createParticleLayer() {
    notYet("ParticleSetup");
    auto layer = eng::Layer::create();
    layer->setTouchEnabled(true);
    return layer;
}

void resetParticle(eng::Node*, eng::Vec2) { notYet("ParticleSetup"); }

eng::FiniteActionPtr createSoundAction(const std::string& file, float seconds) {
    notYet("SoundAction");
    // The sequence lasts `seconds` whatever the sound's length; `file` is copied because the
    // lambda runs after this return.
    return eng::Sequence::create({eng::CallFunc::create([file] { eng::audio().playEffect(file); }),
                                  eng::DelayTime::create(seconds)});
}

}  // namespace standin

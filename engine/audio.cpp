/*
 * Turns sound requests into two things: an event added to the game's event list and a call to the
 * audio device. The event comes first, before the file is even looked up, so the list shows what
 * was asked for, whether or not it can be heard. Only the query for a playing effect leaves no
 * event.
 */
#include "engine/audio.hpp"

#include <algorithm>

#include "engine/backend/audio_device.hpp"
#include "engine/events.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"

namespace eng {
namespace {

// Fills in just these two fields; callers add the rest. Volume events have a target but no op, so
// they are built by hand.
GameEvent ev(const char* kind, const char* op) {
    GameEvent e;
    e.kind = kind;
    e.op = op;
    return e;
}

// Returns an empty path when the file is missing, which callers must check. The warning is keyed
// by file name.
std::string findSound(Resources& res, const std::string& file) {
    std::string path = res.fullPath(file);
    if (path.empty()) logOnce(LogLevel::Warn, "sound:" + file, "audio", "sound file not found: \"" + file + "\"");
    return path;
}

}  // namespace

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    auto e = ev("music", "play");
    e.file = file;
    e.loop = loop;
    events_.add(std::move(e));
    music_ = file;
    std::string path = findSound(resources_, file);
    if (path.empty()) {
        // Stops the previous track, which would otherwise play on under the new request. music_
        // keeps the requested name.
        device_.stopMusic();
        return;
    }
    device_.playMusic(path, loop);
}

void AudioEngine::stopBackgroundMusic() {
    events_.add(ev("music", "stop"));
    music_.clear();
    device_.stopMusic();
}

void AudioEngine::pauseBackgroundMusic() {
    events_.add(ev("music", "pause"));
    device_.pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    events_.add(ev("music", "resume"));
    device_.resumeMusic();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    // Clamped first, so the event, the member and the device agree: 1.4 becomes 1.0 in all three.
    volume = std::clamp(volume, 0.0f, 1.0f);
    GameEvent e;
    e.kind = "volume";
    e.target = "music";
    e.value = volume;
    events_.add(std::move(e));
    musicVolume_ = volume;
    device_.setMusicVolume(volume);
}

uint32_t AudioEngine::playEffect(const std::string& file, bool loop) {
    // Taken before the lookup, so a missing file uses up an id too and the caller still gets one.
    uint32_t id = nextId_++;
    auto e = ev("effect", "play");
    e.file = file;
    e.loop = loop;
    e.id = id;
    events_.add(std::move(e));
    std::string path = findSound(resources_, file);
    if (!path.empty()) device_.playEffect(id, path, loop);
    return id;
}

void AudioEngine::stopEffect(uint32_t id) {
    auto e = ev("effect", "stop");
    e.id = id;
    events_.add(std::move(e));
    device_.stopEffect(id);
}

void AudioEngine::stopAllEffects() {
    events_.add(ev("effect", "stopAll"));
    device_.stopAllEffects();
}

void AudioEngine::pauseAllEffects() {
    events_.add(ev("effect", "pauseAll"));
    device_.pauseAllEffects();
}

void AudioEngine::resumeAllEffects() {
    events_.add(ev("effect", "resumeAll"));
    device_.resumeAllEffects();
}

void AudioEngine::setEffectsVolume(float volume) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    GameEvent e;
    e.kind = "volume";
    e.target = "effects";
    e.value = volume;
    events_.add(std::move(e));
    effectsVolume_ = volume;
    device_.setEffectsVolume(volume);
}

bool AudioEngine::isEffectPlaying(uint32_t id) const { return device_.isEffectPlaying(id); }

}  // namespace eng

// The sound seam. The engine's AudioEngine gives every effect its id and records every call; a
// device only makes the sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace eng {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void playMusic(const std::string& fullPath, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;

    virtual void playEffect(uint32_t id, const std::string& fullPath, bool loop) = 0;
    virtual void stopEffect(uint32_t id) = 0;  // harmless for an id that has finished
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual bool isEffectPlaying(uint32_t id) const = 0;
    // Bytes of decoded sounds the device keeps for the next play.
    virtual size_t keptSoundBytes() const { return 0; }
};

// Plays nothing.
std::unique_ptr<AudioDevice> makeSilentAudioDevice();

}  // namespace eng

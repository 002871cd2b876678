// AudioEngine: background music and sound effects. Every call is recorded in the event log; the
// device makes the sound. Effect ids are unique for the process and never reused.
#pragma once

#include <cstdint>
#include <string>

namespace eng {

class AudioDevice;
class EventLog;
class Resources;

class AudioEngine {
public:
    AudioEngine(AudioDevice& device, Resources& resources, EventLog& events)
        : device_(device), resources_(resources), events_(events) {}

    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }

    // Plays once (or looping); a missing file warns once, plays nothing and still returns an id.
    uint32_t playEffect(const std::string& file, bool loop = false);
    void stopEffect(uint32_t id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }
    bool isEffectPlaying(uint32_t id) const;

    const std::string& currentMusic() const { return music_; }

private:
    AudioDevice& device_;
    Resources& resources_;
    EventLog& events_;
    uint32_t nextId_ = 1;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    std::string music_;
};

}  // namespace eng

// Sound through SDL2_mixer.
//
// Every effect gets a mixer channel of its own; an effect id maps to (channel, generation), the
// generation counting plays on that channel, so an id whose sound has finished and whose channel
// now plays another effect is recognised as finished and stopping it touches nothing. When
// every channel is busy more channels are added, so overlapping voices never cut each other.
// Music plays on the mixer's music stream.
#include <SDL.h>
#include <SDL_mixer.h>
#ifdef LUMIRROW_QUIET_ALSA
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/backend/sdl/sdl_backends.hpp"
#include "engine/log.hpp"

namespace eng {
namespace {

constexpr int kStartChannels = 32;
constexpr int kMaxChannels = 256;

int mixVolume(float v) {
    if (!std::isfinite(v)) v = 1.0f;
    return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

#ifdef LUMIRROW_QUIET_ALSA
// ALSA prints every step of a failed device search to stderr; the reason SDL reports is enough.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

class MixerAudio final : public AudioDevice {
public:
    explicit MixerAudio(size_t keptBytes) : keptBytes_(keptBytes) {
#ifdef LUMIRROW_QUIET_ALSA
        snd_lib_error_set_handler(quietAlsa);
#endif
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            ENG_LOGW("audio", "no sound device (%s); the game runs silent", SDL_GetError());
            return;
        }
        sdlAudio_ = true;
        int flags = Mix_Init(MIX_INIT_MP3);
        if (!(flags & MIX_INIT_MP3)) ENG_LOGW("audio", "mp3 decoding is not available: %s", Mix_GetError());
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            ENG_LOGW("audio", "no sound device (%s); the game runs silent", Mix_GetError());
            return;
        }
        open_ = true;
        channels_ = Mix_AllocateChannels(kStartChannels);
        slots_.assign(size_t(channels_), Slot{});
    }

    ~MixerAudio() override {
        if (open_) {
            Mix_HaltChannel(-1);
            Mix_HaltMusic();
            if (music_) Mix_FreeMusic(music_);
            for (auto& [path, kept] : chunks_)
                if (kept.chunk) Mix_FreeChunk(kept.chunk);
            Mix_CloseAudio();
        }
        if (sdlAudio_) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    // --- music ------------------------------------------------------------------------------
    void playMusic(const std::string& fullPath, bool loop) override {
        if (!open_) return;
        Mix_HaltMusic();
        if (music_) {
            Mix_FreeMusic(music_);
            music_ = nullptr;
        }
        music_ = Mix_LoadMUS(fullPath.c_str());
        if (!music_) {
            logOnce(LogLevel::Warn, "audio:music:" + fullPath, "audio",
                    "cannot play music " + fullPath + ": " + Mix_GetError());
            return;
        }
        Mix_VolumeMusic(mixVolume(musicVolume_));
        if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) ENG_LOGW("audio", "cannot play music: %s", Mix_GetError());
        if (musicPaused_) Mix_PauseMusic();
    }
    void stopMusic() override {
        if (!open_) return;
        Mix_HaltMusic();
        musicPaused_ = false;
    }
    void pauseMusic() override {
        musicPaused_ = true;
        if (open_) Mix_PauseMusic();
    }
    void resumeMusic() override {
        musicPaused_ = false;
        if (open_) Mix_ResumeMusic();
    }
    void setMusicVolume(float volume) override {
        musicVolume_ = volume;
        if (open_) Mix_VolumeMusic(mixVolume(volume));
    }

    // --- effects ----------------------------------------------------------------------------
    void playEffect(uint32_t id, const std::string& fullPath, bool loop) override {
        if (!open_) return;
        Mix_Chunk* chunk = load(fullPath);
        if (!chunk) return;
        int ch = freeChannel();
        if (ch < 0) {
            logOnce(LogLevel::Warn, "audio:channels", "audio", "all sound channels are busy; an effect was skipped");
            return;
        }
        Mix_Volume(ch, mixVolume(effectsVolume_));
        if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
            ENG_LOGW("audio", "cannot play %s: %s", fullPath.c_str(), Mix_GetError());
            return;
        }
        if (effectsPaused_) Mix_Pause(ch);
        Slot& s = slots_[size_t(ch)];
        s.generation++;
        s.id = id;
        ids_[id] = {ch, s.generation};
        if (ids_.size() > 4096) prune();
    }

    void stopEffect(uint32_t id) override {
        int ch = channelOf(id);
        if (ch >= 0) Mix_HaltChannel(ch);
        ids_.erase(id);
    }

    void stopAllEffects() override {
        if (open_) Mix_HaltChannel(-1);
        ids_.clear();
    }
    void pauseAllEffects() override {
        effectsPaused_ = true;
        if (open_) Mix_Pause(-1);
    }
    void resumeAllEffects() override {
        effectsPaused_ = false;
        if (open_) Mix_Resume(-1);
    }
    void setEffectsVolume(float volume) override {
        effectsVolume_ = volume;
        if (open_) Mix_Volume(-1, mixVolume(volume));
    }
    bool isEffectPlaying(uint32_t id) const override { return channelOf(id) >= 0; }
    size_t keptSoundBytes() const override { return cachedBytes_; }

private:
    struct Slot {
        uint64_t generation = 0;
        uint32_t id = 0;
    };
    struct Where {
        int channel;
        uint64_t generation;
    };

    Mix_Chunk* load(const std::string& path) {
        auto it = chunks_.find(path);
        if (it != chunks_.end()) {
            it->second.lastUse = ++uses_;
            return it->second.chunk;
        }
        Mix_Chunk* c = Mix_LoadWAV(path.c_str());
        if (!c)
            logOnce(LogLevel::Warn, "audio:effect:" + path, "audio", "cannot play " + path + ": " + Mix_GetError());
        // A file that cannot be played is remembered too (as null), so it is not read again.
        chunks_[path] = Kept{c, ++uses_};
        if (c) {
            cachedBytes_ += c->alen;
            if (cachedBytes_ > keptBytes_) trimCache(c);
        }
        return c;
    }

    // Decoded sounds are kept for the next play, up to keptBytes_ (a long session hears hundreds
    // of different voices); past that the least recently played ones not playing now are let go.
    void trimCache(const Mix_Chunk* keep) {
        std::vector<const Mix_Chunk*> playing;
        for (int ch = 0; ch < channels_; ++ch)
            if (Mix_Playing(ch)) playing.push_back(Mix_GetChunk(ch));
        while (cachedBytes_ > keptBytes_) {
            auto victim = chunks_.end();
            for (auto it = chunks_.begin(); it != chunks_.end(); ++it) {
                const Mix_Chunk* c = it->second.chunk;
                if (!c || c == keep || std::find(playing.begin(), playing.end(), c) != playing.end()) continue;
                if (victim == chunks_.end() || it->second.lastUse < victim->second.lastUse) victim = it;
            }
            if (victim == chunks_.end()) return;  // all that is left plays now
            cachedBytes_ -= victim->second.chunk->alen;
            Mix_FreeChunk(victim->second.chunk);
            chunks_.erase(victim);
        }
    }

    int freeChannel() {
        for (int i = 0; i < channels_; ++i)
            if (!Mix_Playing(i) && !Mix_Paused(i)) return i;
        if (channels_ >= kMaxChannels) return -1;
        int before = channels_;
        channels_ = Mix_AllocateChannels(std::min(kMaxChannels, channels_ * 2));
        slots_.resize(size_t(channels_));
        return channels_ > before ? before : -1;
    }

    // The channel still playing the effect `id`, or -1 once it has finished or was replaced.
    int channelOf(uint32_t id) const {
        if (!open_) return -1;
        auto it = ids_.find(id);
        if (it == ids_.end()) return -1;
        const Where& w = it->second;
        if (w.channel >= channels_ || slots_[size_t(w.channel)].generation != w.generation) return -1;
        return Mix_Playing(w.channel) ? w.channel : -1;
    }

    void prune() {
        for (auto it = ids_.begin(); it != ids_.end();) {
            if (channelOf(it->first) < 0) it = ids_.erase(it);
            else ++it;
        }
    }

    bool sdlAudio_ = false;
    bool open_ = false;
    int channels_ = 0;
    std::vector<Slot> slots_;
    std::unordered_map<uint32_t, Where> ids_;
    struct Kept {
        Mix_Chunk* chunk = nullptr;
        uint64_t lastUse = 0;
    };
    std::unordered_map<std::string, Kept> chunks_;
    size_t cachedBytes_ = 0;
    size_t keptBytes_;
    uint64_t uses_ = 0;
    Mix_Music* music_ = nullptr;
    float musicVolume_ = 1.0f, effectsVolume_ = 1.0f;
    bool musicPaused_ = false, effectsPaused_ = false;
};

}  // namespace

std::unique_ptr<AudioDevice> makeMixerAudioDevice(size_t keptBytes) { return std::make_unique<MixerAudio>(keptBytes); }

}  // namespace eng

// Sound through SDL2_mixer (on SDL's dummy audio driver, which plays in real time into nothing).
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/sdl/sdl_backends.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace {

namespace fs = std::filesystem;

// A mono 16-bit WAV of a sine tone.
void writeWav(const fs::path& path, double seconds) {
    // Writes a 44-byte header and then the samples. For 3 s that is 66150 samples, or 132300 bytes
    // of data. The header fields go out in the machine's byte order, which matches the WAV format
    // on little-endian machines.
    const int rate = 22050;
    const int n = int(seconds * rate);
    std::vector<int16_t> samples(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) samples[size_t(i)] = int16_t(8000 * std::sin(2 * M_PI * 440 * i / rate));
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file, so it is the other 36 header bytes
    // plus the data.
    u32(36 + uint32_t(n) * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    // Format 1 is uncompressed PCM, and the next 1 is the channel count. With 2 bytes per sample
    // in one channel, the byte rate is twice the sample rate.
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(uint32_t(n) * 2);
    out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * 2));
}

class MixerAudio : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("lumirrow-audio-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        writeWav(dir / "long.wav", 3.0);
        writeWav(dir / "short.wav", 0.05);
        // The game's sounds are mp3; encode one when the encoder is there (it is a build tool).
        std::string cmd = "lame --quiet -b 64 '" + (dir / "long.wav").string() + "' '" + (dir / "long.mp3").string() +
                          "' >/dev/null 2>&1";
        // A missing encoder also ends in a nonzero status. Removing the target clears away a
        // partial file, so the tests can take the mp3's existence as proof that it was encoded.
        if (std::system(cmd.c_str()) != 0) fs::remove(dir / "long.mp3");
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    void SetUp() override {
        // The driver has to be chosen before the device is made, since SDL reads the variable when
        // it opens audio. A driver already set in the environment is left alone.
        if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
        old = eng::setLogSink([this](eng::LogLevel l, const std::string& tag, const std::string& text) {
            if (l >= eng::LogLevel::Warn) warnings.push_back(text);
        });
        audio = eng::makeMixerAudioDevice();
        ASSERT_TRUE(warnings.empty()) << warnings.front();
    }
    void TearDown() override {
        // The device goes first, so anything it logs while closing still reaches this fixture's
        // sink. The sink captures this and must be replaced before the fixture is destroyed.
        audio.reset();
        eng::setLogSink(old);
    }
    static std::string file(const char* name) { return (dir / name).string(); }

    static fs::path dir;
    std::unique_ptr<eng::AudioDevice> audio;
    std::vector<std::string> warnings;
    eng::LogSink old;
};
fs::path MixerAudio::dir;

TEST_F(MixerAudio, OverlappingEffectsKeepTheirOwnIds) {
    std::string longMp3 = fs::exists(dir / "long.mp3") ? file("long.mp3") : file("long.wav");
    audio->playEffect(1, longMp3, false);
    // Ids 2 and 3 play the same file, so stopping id 2 below also shows that voices are told apart
    // by id and not by file.
    audio->playEffect(2, file("long.wav"), false);
    audio->playEffect(3, file("long.wav"), true);
    EXPECT_TRUE(audio->isEffectPlaying(1));
    EXPECT_TRUE(audio->isEffectPlaying(2));
    EXPECT_TRUE(audio->isEffectPlaying(3));
    audio->stopEffect(2);
    EXPECT_TRUE(audio->isEffectPlaying(1)) << "stopping one leaves the others playing";
    EXPECT_FALSE(audio->isEffectPlaying(2));
    EXPECT_TRUE(audio->isEffectPlaying(3));
    audio->stopEffect(2);   // again: harmless
    audio->stopEffect(99);  // never played: harmless
    audio->stopAllEffects();
    EXPECT_FALSE(audio->isEffectPlaying(1));
    EXPECT_FALSE(audio->isEffectPlaying(3));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(MixerAudio, MoreVoicesThanChannelsAllPlay) {
    // SDL_mixer starts with 8 mixing channels, so 40 voices need more to be allocated. The checks
    // come after the last start, to show that no earlier voice was cut off to make room. The 3 s
    // sound outlasts them.
    for (uint32_t id = 1; id <= 40; ++id) audio->playEffect(id, file("long.wav"), false);
    for (uint32_t id = 1; id <= 40; ++id) EXPECT_TRUE(audio->isEffectPlaying(id)) << id;
    audio->stopAllEffects();
}

TEST_F(MixerAudio, AFinishedIdDoesNotStopTheSoundThatReusedItsChannel) {
    audio->playEffect(1, file("short.wav"), false);
    EXPECT_TRUE(audio->isEffectPlaying(1));
    // The dummy driver plays in real time, so the test has to wait for the 0.05 s sound to end.
    // The deadline keeps a sound that fails to end from hanging the run.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (audio->isEffectPlaying(1) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(audio->isEffectPlaying(1)) << "the short sound ends by itself";
    audio->playEffect(2, file("long.wav"), false);  // takes the free channel again
    // The old id must not be resolved to the channel it once had, because that channel may now
    // carry id 2.
    audio->stopEffect(1);
    EXPECT_TRUE(audio->isEffectPlaying(2));
    audio->stopAllEffects();
}

TEST_F(MixerAudio, PauseResumeAndVolumesKeepSoundsAlive) {
    audio->playEffect(1, file("long.wav"), false);
    audio->pauseAllEffects();
    EXPECT_TRUE(audio->isEffectPlaying(1)) << "a paused sound is still there";
    audio->resumeAllEffects();
    audio->setEffectsVolume(0.25f);
    // A volume that is not a number, and one above full volume on the next line, must neither log
    // a warning nor end the sound.
    audio->setEffectsVolume(std::nanf(""));
    audio->setMusicVolume(2.0f);
    audio->playMusic(file("long.wav"), true);
    audio->pauseMusic();
    audio->resumeMusic();
    // Music and effects are controlled apart: stopping the music leaves effect 1 playing.
    audio->stopMusic();
    EXPECT_TRUE(audio->isEffectPlaying(1));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(MixerAudio, AMissingFileLogsOnceAndPlaysNothing) {
    // What has been logged once is remembered across tests, so it is cleared here; otherwise an
    // earlier warning could swallow the ones counted below.
    eng::resetLogOnce();
    audio->playEffect(1, file("nothing.mp3"), false);
    audio->playEffect(2, file("nothing.mp3"), false);
    EXPECT_FALSE(audio->isEffectPlaying(1));
    EXPECT_FALSE(audio->isEffectPlaying(2));
    audio->playMusic(file("nothing.mp3"), true);
    ASSERT_EQ(warnings.size(), 2u);  // one for the effect, one for the music
    EXPECT_NE(warnings[0].find("nothing.mp3"), std::string::npos);
    // A file that is not a sound at all.
    std::ofstream(dir / "noise.mp3") << "not a sound";
    audio->playEffect(3, file("noise.mp3"), false);
    EXPECT_FALSE(audio->isEffectPlaying(3));
}

TEST_F(MixerAudio, DecodedSoundsAreKeptWithinTheBoundTheLeastRecentlyPlayedLetGoFirst) {
    // Each second of sound decodes to 44100 stereo 16-bit frames: 176400 bytes.
    for (int i = 0; i < 7; ++i) writeWav(dir / ("voice" + std::to_string(i) + ".wav"), 1.0);
    auto voice = [](int i) { return file(("voice" + std::to_string(i) + ".wav").c_str()); };
    // The bound is three and a half sounds, 617400 bytes. Three sounds take 529200 and fit, while
    // a fourth would bring them to 705600 and force one out.
    const size_t one = 176400, bound = 3 * one + one / 2;
    audio = eng::makeMixerAudioDevice(bound);
    uint32_t id = 1;
    for (int i = 0; i < 3; ++i) {
        audio->playEffect(id++, voice(i), false);
        // Stopping the sound makes it a candidate for being let go, since sounds still playing are
        // kept whatever the bound.
        audio->stopAllEffects();
    }
    EXPECT_EQ(audio->keptSoundBytes(), 3 * one) << "within the bound, all are kept";
    audio->playEffect(id++, voice(0), false);  // voice 0 is now the most recently played
    audio->stopAllEffects();
    audio->playEffect(id++, voice(3), false);
    audio->stopAllEffects();
    EXPECT_EQ(audio->keptSoundBytes(), 3 * one) << "one let go for the new one";
    // Voice 1 was let go (least recently played), voice 0 stayed: playing it decodes nothing new.
    audio->playEffect(id++, voice(0), false);
    audio->stopAllEffects();
    EXPECT_EQ(audio->keptSoundBytes(), 3 * one);
    // Sounds that are playing are never let go, even past the bound.
    for (int i = 0; i < 6; ++i) audio->playEffect(id++, voice(i), true);
    EXPECT_EQ(audio->keptSoundBytes(), 6 * one);
    for (uint32_t k = id - 6; k < id; ++k) EXPECT_TRUE(audio->isEffectPlaying(k));
    audio->stopAllEffects();
    // Voice 6 has not been played on this device, so it must be decoded, and that is when the
    // stopped sounds above the bound are let go.
    audio->playEffect(id++, voice(6), false);
    EXPECT_LE(audio->keptSoundBytes(), bound) << "back within the bound at the next new sound";
    audio->stopAllEffects();
    EXPECT_TRUE(warnings.empty());
}

// The same through the engine's AudioEngine, which hands out the ids and logs every call.
TEST_F(MixerAudio, TheGamesIdsStayDistinctAndStopOnlyTheirOwnSound) {
    // The fixture's device is closed first, so the one handed to the engine is the only one open.
    audio.reset();
    eng::EngineConfig cfg;
    cfg.audio = eng::makeMixerAudioDevice();
    cfg.resourcePaths = {dir.string()};
    cfg.dataDir = (dir / "data").string();
    eng::Engine::boot(std::move(cfg));
    auto& a = eng::audio();
    uint32_t first = a.playEffect("long.wav");
    uint32_t second = a.playEffect("long.wav");
    // The missing file gets an id of its own and is listed among the effects played, but nothing
    // sounds under that id.
    uint32_t missing = a.playEffect("no such voice.mp3");
    EXPECT_NE(first, second);
    EXPECT_NE(missing, second);
    EXPECT_TRUE(a.isEffectPlaying(first));
    EXPECT_TRUE(a.isEffectPlaying(second));
    EXPECT_FALSE(a.isEffectPlaying(missing));
    a.stopEffect(first);
    EXPECT_FALSE(a.isEffectPlaying(first));
    EXPECT_TRUE(a.isEffectPlaying(second));
    a.stopAllEffects();
    EXPECT_FALSE(a.isEffectPlaying(second));
    EXPECT_EQ(eng::events().effectsPlayed(), (std::vector<std::string>{"long.wav", "long.wav", "no such voice.mp3"}));
    eng::Engine::shutdown();
    // Checked after the shutdown, so a warning logged while the engine closes would be counted
    // too.
    ASSERT_EQ(warnings.size(), 1u) << "one warning for the missing file";
    EXPECT_NE(warnings[0].find("no such voice.mp3"), std::string::npos);
}

}  // namespace

// The resource pack holds every file the sources name, each picture decodes at its manifest size,
// each sound decodes to more than nothing, and regenerating a file gives the same bytes.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

#include "tests/content/pack_sources.hpp"

namespace fs = std::filesystem;

namespace {

std::string joinNames(const std::vector<std::string>& names, size_t limit = 40) {
    std::ostringstream out;
    for (size_t i = 0; i < names.size() && i < limit; ++i) out << "\n  " << names[i];
    if (names.size() > limit) out << "\n  ... and " << names.size() - limit << " more";
    return out.str();
}

TEST(PackFiles, EveryFileTheManifestNamesExists) {
    std::vector<std::string> missing;
    for (const auto& name : pack::expectedFiles())
        if (!fs::exists(pack::packDir() + "/" + name)) missing.push_back(name);
    EXPECT_TRUE(missing.empty()) << missing.size() << " files missing from " << pack::packDir()
                                 << joinNames(missing);
}

TEST(PackFiles, GeneratorReportedNoFailures) {
    auto errors = pack::readFile(pack::packDir() + "/generation-errors.txt");
    EXPECT_FALSE(errors.has_value()) << "the pack generator failed on:\n" << errors.value_or("");
}

// File names written into the game's sources (the screens, games and effects that read the pack;
// not the desktop program or the platform side, which write files of their own) as literals must
// be in the pack; a name with a format ("Level_%d.png") must match at least one file of the pack.
TEST(PackFiles, EveryNameTheGameSourcesQuoteIsInThePack) {
    // Files the program writes itself rather than reads from the pack.
    const std::set<std::string> written = {"Image_Save.png"};
    const auto expected = pack::expectedFiles();
    const std::regex literal(R"re("([^"\\\n]*\.(png|mp3|plist|json|atlas))")re");
    std::vector<std::string> missing;
    for (const char* dir : {"shell", "words", "effects", "menus", "games"}) {
        fs::path root = fs::path(LUMIRROW_SOURCE_DIR) / dir;
        if (!fs::exists(root)) continue;
        for (const auto& f : fs::recursive_directory_iterator(root)) {
            auto ext = f.path().extension().string();
            if (ext != ".cpp" && ext != ".hpp" && ext != ".h") continue;
            auto text = pack::readFile(f.path().string()).value_or("");
            for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
                std::string name = (*it)[1];
                if (written.count(name) || expected.count(name)) continue;
                bool found = false;
                if (name.find('%') != std::string::npos)
                    for (const auto& e : expected)
                        if (pack::matchesFormat(name, e)) {
                            found = true;
                            break;
                        }
                if (!found) missing.push_back(name + "  (" + fs::relative(f.path(), LUMIRROW_SOURCE_DIR).string() + ")");
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << "named in the sources but not made by content/manifest.txt:"
                                 << joinNames(missing);
}

TEST(PackFiles, FormatNamesMatchTheirExpansions) {
    struct Case {
        std::string format, name;
        bool match;
    };
    const std::vector<Case> cases = {
        {"Level_%d.png", "Level_7.png", true},      {"Level_%d.png", "Level_.png", false},
        {"word%d_%d_%d.mp3", "word3_12_13.mp3", true}, {"%c1.mp3", "A1.mp3", true},
        {"%c1.mp3", "AB1.mp3", false},              {"Setting_%02d.png", "Setting_03.png", true},
        {"100%%.png", "100%.png", true},              {"title_Chinese(Simplified).png", "title_Chinese(Simplified).png", true},
    };
    for (const auto& c : cases) EXPECT_EQ(pack::matchesFormat(c.format, c.name), c.match) << c.format << " vs " << c.name;
}

TEST(PackFiles, EveryPictureDecodesAtItsManifestSize) {
    std::vector<std::string> bad;
    int checked = 0;
    for (const auto& e : pack::entries()) {
        if (e.kind != "png") continue;
        auto size = e.attrs.at("size");
        int w = std::stoi(size.substr(0, size.find('x'))), h = std::stoi(size.substr(size.find('x') + 1));
        SDL_Surface* s = IMG_Load((pack::packDir() + "/" + e.name).c_str());
        if (!s) {
            bad.push_back(e.name + ": " + IMG_GetError());
            continue;
        }
        if (s->w != w || s->h != h)
            bad.push_back(e.name + ": " + std::to_string(s->w) + "x" + std::to_string(s->h) + ", manifest says " + size);
        SDL_FreeSurface(s);
        ++checked;
    }
    EXPECT_GT(checked, 0);
    EXPECT_TRUE(bad.empty()) << joinNames(bad);
}

class PackSounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Decoding needs an opened mixer but no sound card.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }
};

TEST_F(PackSounds, EveryMp3DecodesToSound) {
    std::vector<std::string> bad;
    for (const auto& name : pack::expectedFiles()) {
        if (name.size() < 4 || name.substr(name.size() - 4) != ".mp3") continue;
        Mix_Chunk* chunk = Mix_LoadWAV((pack::packDir() + "/" + name).c_str());
        if (!chunk) {
            bad.push_back(name + ": " + Mix_GetError());
            continue;
        }
        // At least 50 ms of audio at the opened format (16-bit mono, 22050 Hz).
        if (chunk->alen < 22050 * 2 / 20) bad.push_back(name + ": only " + std::to_string(chunk->alen) + " bytes");
        Mix_FreeChunk(chunk);
    }
    EXPECT_TRUE(bad.empty()) << joinNames(bad);
}

// Making a file again from the same sources gives the same bytes: no dates, seeds or tags.
TEST(PackFiles, RegeneratingGivesIdenticalBytes) {
    const std::vector<std::string> names = {"Main_play.png", "FlagNo_27.png", "tap button.mp3",
                                            "word1_2_13.mp3", "word6_30_41.mp3", "AMAZING_13.mp3", "AMAZING_2.mp3",
                                            "lang/de/CHOOSE YOUR FAVORITE CHARACTER.mp3", "Sun.json", "Sun.atlas",
                                            "Sun.png", "SoundParticle.plist", "LanguageName.plist"};
    fs::path tmp = fs::temp_directory_path() / ("lumirrow-regen-" + std::to_string(::getpid()));
    fs::remove_all(tmp);
    std::string cmd = std::string(LUMIRROW_PYTHON) + " '" + pack::sourceDir() + "/tools/pack.py' --cache none --jobs 2 --out '" +
                      tmp.string() + "'";
    for (const auto& n : names) cmd += " --only '" + n + "'";
    cmd += " > '" + tmp.string() + ".log' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << pack::readFile(tmp.string() + ".log").value_or("");
    for (const auto& n : names) {
        auto again = pack::readFile((tmp / n).string());
        auto built = pack::readFile(pack::packDir() + "/" + n);
        ASSERT_TRUE(again.has_value()) << n << " was not made again";
        ASSERT_TRUE(built.has_value()) << n << " is not in the pack";
        EXPECT_TRUE(*again == *built) << n << " differs when made again";
    }
    fs::remove_all(tmp);
    fs::remove(tmp.string() + ".log");
}

}  // namespace

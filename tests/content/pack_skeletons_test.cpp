// Every skeleton has the skins and animations the screens play, and its JSON, atlas and atlas page
// agree: bones, slots, attachments and timelines refer to things that exist; regions lie on the page.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "tests/content/pack_sources.hpp"

namespace {

using nlohmann::json;

struct Region {
    int x = 0, y = 0, w = 0, h = 0;
};

// Sizes stay 0 when the text gives none, so the comparison with the loaded page and the width
// check on regions then fail.
struct Atlas {
    std::string page;
    int width = 0, height = 0;
    std::map<std::string, Region> regions;
};

// The libgdx text atlas: a page line, its properties, then regions with indented properties.
Atlas readAtlas(const std::string& text) {
    // One pass with a single piece of state: current is empty while the page's own properties are
    // read and afterwards holds the name of the region being filled.
    Atlas a;
    std::istringstream in(text);
    std::string line, current;
    // A blank in a scanf format matches any run of white space, even none, so "12,34" and " 12,
    // 34" both parse. Numbers that cannot be read leave x and y as they were.
    auto pair = [](const std::string& v, int& x, int& y) { std::sscanf(v.c_str(), "%d , %d", &x, &y); };
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        bool indented = line[0] == ' ' || line[0] == '\t';
        auto colon = line.find(':');
        // A line names something only if it is neither indented nor holds a colon. Page properties
        // are unindented too, but their colon sends them on to the key and value step.
        if (!indented && colon == std::string::npos) {
            // The first name is the page and later ones are regions. The assignment inside the
            // index both creates the region and makes it current.
            if (a.page.empty()) a.page = line;
            else a.regions[current = line];
            if (a.regions.empty()) current.clear();
            continue;
        }
        // For "  xy: 2, 4" the first non-blank is at 2 and the colon at 4, so the key is the two
        // characters "xy" and the value " 2, 4".
        std::string key = line.substr(line.find_first_not_of(" \t"), colon - line.find_first_not_of(" \t"));
        std::string value = line.substr(colon + 1);
        // The key "size" occurs at both levels: before the first region it is the page's size,
        // after that the size of the current region.
        if (current.empty() && key == "size") pair(value, a.width, a.height);
        else if (!current.empty() && key == "xy") pair(value, a.regions[current].x, a.regions[current].y);
        else if (!current.empty() && key == "size") pair(value, a.regions[current].w, a.regions[current].h);
    }
    return a;
}

struct Expect {
    std::string name;
    std::vector<std::string> skins, animations;
};

// Six skeletons are written out and the loop adds 16 numbers times 2 prefixes, so the suite runs
// 38 cases. The names are compared exactly, including case: "idle" and "Idle" are different
// animations.
std::vector<Expect> expectations() {
    const std::vector<std::string> dog = {"Idle", "Down", "Left", "Idle_EB", "Right", "Tap", "Up", "Tap_2"};
    std::vector<Expect> out = {
        {"boy", {"default"}, {"Idle_Eb", "Dance", "Down_cross_left_talk", "Happy", "Left_side", "Right_side",
                              "Think", "cute_smile", "jump", "say_yes", "up"}},
        {"girl", {"default"}, {"idle_EB", "Dance", "Left_side", "Right_side", "Think", "clap_happy",
                               "cute_smile", "idle", "jump", "say_yes", "up"}},
        {"puppy", {"default"}, dog},
        {"spuppy", {"default"}, dog},
        {"Machine", {"Idle"}, {"Idle", "Idle_EB", "Talk", "Tap_1_1", "Tap_1_2"}},
        {"Sun", {"default"}, {"idle", "funny_movment_1", "funny_movment_2", "funny_movment_3"}},
    };
    for (int n = 1; n <= 16; ++n)
        for (const char* prefix : {"mounster_", "mounster_Shadow_"}) {
            Expect e{prefix + std::to_string(n), {"default"}, {"Idle", "Idle_EB", "1", "2"}};
            // Numbers 4 and 5 must have the lower-case names as well as the capitalised ones,
            // under both prefixes.
            if (n == 4 || n == 5) e.animations.insert(e.animations.end(), {"idle", "idle_EB"});
            out.push_back(e);
        }
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Expect.
// Failures then show the skeleton's name instead of raw bytes.
void PrintTo(const Expect& e, std::ostream* os) { *os << e.name; }

class PackSkeleton : public ::testing::TestWithParam<Expect> {};

TEST_P(PackSkeleton, HasItsAnimationsAndAConsistentAtlas) {
    const Expect& want = GetParam();
    auto text = pack::readFile(pack::packDir() + "/" + want.name + ".json");
    ASSERT_TRUE(text.has_value()) << want.name << ".json missing";
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next line
    // reports together with the file name.
    json j = json::parse(*text, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << want.name << ".json does not parse";
    ASSERT_TRUE(j.contains("skeleton") && j["skeleton"].contains("spine"));

    // If the file has no animations at all, indexing yields null, contains() is false on it, and
    // each expected name is reported as lacking.
    for (const auto& anim : want.animations) EXPECT_TRUE(j["animations"].contains(anim)) << want.name << " lacks " << anim;
    std::map<std::string, json> skins;
    for (const auto& s : j["skins"]) skins[s["name"]] = s["attachments"];
    for (const auto& s : want.skins) EXPECT_TRUE(skins.count(s)) << want.name << " lacks skin " << s;

    std::set<std::string> bones;
    for (const auto& b : j["bones"]) {
        if (b.contains("parent")) {
            // Names are added only as the list is walked, so this fails for a parent that comes
            // later as well as for one that does not exist.
            EXPECT_TRUE(bones.count(b["parent"])) << "bone " << b["name"] << " before its parent";
        }
        bones.insert(b["name"]);
    }
    std::set<std::string> slots;
    for (const auto& s : j["slots"]) {
        EXPECT_TRUE(bones.count(s["bone"])) << "slot " << s["name"] << " on a missing bone";
        slots.insert(s["name"]);
    }

    auto atlasText = pack::readFile(pack::packDir() + "/" + want.name + ".atlas");
    ASSERT_TRUE(atlasText.has_value());
    Atlas atlas = readAtlas(*atlasText);
    EXPECT_EQ(atlas.page, want.name + ".png");
    SDL_Surface* page = IMG_Load((pack::packDir() + "/" + atlas.page).c_str());
    // The size checks dereference page, so a picture that cannot be loaded has to end the test
    // here.
    ASSERT_NE(page, nullptr) << "atlas page " << atlas.page << ": " << IMG_GetError();
    EXPECT_EQ(page->w, atlas.width);
    EXPECT_EQ(page->h, atlas.height);
    SDL_FreeSurface(page);
    for (const auto& [name, r] : atlas.regions) {
        EXPECT_GT(r.w, 0) << name;
        // Touching the edge is allowed: a region at x 500 and 12 wide ends at 512, which fits a
        // page 512 wide.
        EXPECT_LE(r.x + r.w, atlas.width) << name;
        EXPECT_LE(r.y + r.h, atlas.height) << name;
    }
    for (const auto& [skin, attachments] : skins)
        for (const auto& [slot, byName] : attachments.items()) {
            EXPECT_TRUE(slots.count(slot)) << skin << ": attachment for missing slot " << slot;
            for (const auto& [name, a] : byName.items()) {
                // An attachment may name its picture in "path"; without one, its own name is the
                // region to look for.
                std::string region = a.value("path", name);
                EXPECT_TRUE(atlas.regions.count(region)) << want.name << ": no region " << region;
            }
        }
    // Timelines name existing bones and slots, and attachment keys name attachments of the slot.
    const json& def = skins.count("default") ? skins["default"] : skins.begin()->second;
    for (const auto& [anim, a] : j["animations"].items()) {
        if (a.contains("bones")) {
            for (const auto& [bone, _] : a["bones"].items()) {
                EXPECT_TRUE(bones.count(bone)) << anim << ": bone " << bone;
            }
        }
        if (a.contains("slots")) {
            for (const auto& [slot, tl] : a["slots"].items()) {
                EXPECT_TRUE(slots.count(slot)) << anim << ": slot " << slot;
                if (!tl.contains("attachment")) continue;
                for (const auto& key : tl["attachment"]) {
                    // A null name is a key that empties the slot, so there is nothing to look up,
                    // and converting it to a string would throw.
                    if (key["name"].is_null()) continue;
                    // def is const, and indexing a const object needs a key that exists, so
                    // contains(slot) must come first. Only this one skin is searched: the default
                    // one or, as for "Machine" if it has none, the first by name.
                    EXPECT_TRUE(def.contains(slot) && def[slot].contains(key["name"].get<std::string>()))
                        << anim << ": " << slot << " has no attachment " << key["name"];
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, PackSkeleton, ::testing::ValuesIn(expectations()),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in parameter
                             // names. The cast matters because isalnum is undefined for negative
                             // char values.
                             std::string n = info.param.name;
                             for (auto& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace

// Pictures that lie over parts of a game let those parts show: the house front over the speakers
// and windows, the day sky over the sun, the bingo board over its cells, a gear socket over the
// face of its placed gear. Each game is opened as it is played and every covered node is looked
// at through the cover's picture, so art or a layout that hides the game is caught either way.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "engine/backend/image.hpp"
#include "tests/content/pack_sources.hpp"
#include "tests/games/gearview_support.hpp"
#include "tests/games/phase3_support.hpp"
#include "tests/games/phase4_support.hpp"

namespace {

using eng::Vec2;

// A sprite that covers others, with the pixels of its picture.
class Cover {
public:
    explicit Cover(const eng::Sprite& sprite) : sprite_(sprite) {
        loaded_ = eng::loadImage(pack::packDir() + "/" + sprite.getFileName(), image_);
    }
    bool loaded() const { return loaded_; }
    const std::string& name() const { return sprite_.getFileName(); }

    // The picture's alpha over a point of the screen; 0 off the picture.
    int alphaAt(Vec2 world) const {
        const Vec2 p = sprite_.convertToNodeSpace(world);  // one unit a pixel, origin lower left
        const int x = int(std::floor(p.x)), row = image_.height - 1 - int(std::floor(p.y));
        if (x < 0 || row < 0 || x >= image_.width || row >= image_.height) return 0;
        return image_.pixel(x, row)[3];
    }
    int maxAlpha(const std::vector<Vec2>& points) const {
        int most = 0;
        for (Vec2 p : points) most = std::max(most, alphaAt(p));
        return most;
    }
    int minAlpha(const std::vector<Vec2>& points) const {
        int least = 255;
        for (Vec2 p : points) least = std::min(least, alphaAt(p));
        return least;
    }

private:
    const eng::Sprite& sprite_;
    eng::Image image_;
    bool loaded_ = false;
};

// Screen points in a 7 x 7 grid over the middle `fraction` of a node's picture: the part a child
// must see (the rims may go under the cover's edge).
std::vector<Vec2> overMiddle(const eng::Node& node, float fraction = 0.7f) {
    const eng::Size s = node.getContentSize();
    std::vector<Vec2> out;
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j) {
            const float fx = 0.5f + fraction * (i / 6.0f - 0.5f), fy = 0.5f + fraction * (j / 6.0f - 0.5f);
            out.push_back(node.convertToWorldSpace({s.width * fx, s.height * fy}));
        }
    return out;
}

// Screen points on circles round a point of a node's own space, radii in its units.
std::vector<Vec2> onCircles(const eng::Node& node, Vec2 centre, std::initializer_list<float> radii) {
    std::vector<Vec2> out;
    for (float r : radii)
        for (int k = 0; k < 16; ++k) {
            const double a = k * std::numbers::pi / 8;
            out.push_back(node.convertToWorldSpace({centre.x + r * float(std::cos(a)), centre.y + r * float(std::sin(a))}));
        }
    return out;
}

Vec2 middleOf(const eng::Node& node) {
    const eng::Size s = node.getContentSize();
    return node.convertToWorldSpace({s.width / 2, s.height / 2});
}

struct Display {
    const char* name;
    int width, height;
};
void PrintTo(const Display& d, std::ostream* os) { *os << d.name; }
const Display kDisplays[] = {{"tablet", 1024, 768}, {"tall_phone", 1136, 640}};

class CoversOn : public ::testing::TestWithParam<Display> {
protected:
    harness::Harness h{{.width = GetParam().width, .height = GetParam().height}};
};

std::string displayName(const ::testing::TestParamInfo<Display>& info) { return info.param.name; }

// --- speakers and train ---------------------------------------------------------------------------

using SpeakersAndTrainCovers = CoversOn;

TEST_P(SpeakersAndTrainCovers, HouseFrontOpensOnEverySpeakerAndWindowAndTheSkyOnTheSun) {
    Phase_4* game = phase4_test::openPhase4(h);
    ASSERT_TRUE(game);
    phase4_test::advanceTo(h, h.time(), 3.0);  // the columns are built at 1.5 s
    ASSERT_TRUE(game->houseFront && game->sky && game->sun);
    const Cover house(*game->houseFront), sky(*game->sky);
    ASSERT_TRUE(house.loaded()) << house.name();
    ASSERT_TRUE(sky.loaded()) << sky.name();

    for (int i = 0; i < Phase_4::kColumns; ++i) {
        SCOPED_TRACE("column " + std::to_string(i));
        ASSERT_TRUE(game->speakers[i] && game->windowBacks[i] && game->windowFrames[i]);
        // The wrong marks, the ticks and the red window are put on these same places.
        EXPECT_EQ(house.maxAlpha(overMiddle(*game->speakers[i])), 0) << "the wall hides the speaker";
        EXPECT_EQ(house.maxAlpha(overMiddle(*game->windowBacks[i])), 0) << "the wall hides the window";
        EXPECT_EQ(house.maxAlpha(overMiddle(*game->windowFrames[i])), 0) << "the wall hides the frame";
        if (i + 1 < Phase_4::kColumns) {
            const Vec2 between = (middleOf(*game->speakers[i]) + middleOf(*game->speakers[i + 1])) / 2;
            EXPECT_EQ(house.alphaAt(between), 255) << "the wall between two speakers is gone";
        }
    }

    // The sun's face (170 across in its own units) and the inner half of its rays.
    EXPECT_LE(sky.maxAlpha(onCircles(*game->sun, {0, 0}, {0, 40, 85, 110})), 26) << "the sky hides the sun";
}

// The red window shows over a wrongly chosen window under the game's own cross badge: one even
// glow, no mark of its own.
TEST(SpeakersAndTrainPictures, RedWindowIsAnEvenGlowWithoutAMark) {
    eng::Image red;
    ASSERT_TRUE(eng::loadImage(pack::packDir() + "/phse4_ipad_Red_Windi_Full.png", red));
    const uint8_t* middle = red.pixel(red.width / 2, red.height / 2);
    ASSERT_GT(middle[3], 0);
    for (int y = 12; y < red.height - 12; y += 3)
        for (int x = 12; x < red.width - 12; x += 3) {
            const uint8_t* p = red.pixel(x, y);
            ASSERT_TRUE(std::equal(p, p + 4, middle)) << "a mark at (" << x << ", " << y << ")";
        }
}

INSTANTIATE_TEST_SUITE_P(Displays, SpeakersAndTrainCovers, ::testing::ValuesIn(kDisplays), displayName);

// --- bingo ------------------------------------------------------------------------------------------

using BingoCovers = CoversOn;

TEST_P(BingoCovers, BoardHasAWindowOverEveryCell) {
    bingo_test::ScriptedRandom random;
    Phase_3* game = bingo_test::openBingo(h, random);
    ASSERT_TRUE(game);
    bingo_test::advanceTo(h, h.time(), 2.5);  // board and cells at 2.0 s
    ASSERT_TRUE(game->board);
    const Cover board(*game->board);
    ASSERT_TRUE(board.loaded()) << board.name();

    for (int r = 0; r < Phase_3::kRows; ++r)
        for (int c = 0; c < Phase_3::kColumns; ++c) {
            SCOPED_TRACE("cell " + std::to_string(r) + "," + std::to_string(c));
            ASSERT_TRUE(game->cells[r][c]);
            // The word in the middle and the monster that the cell uncovers when it folds away.
            EXPECT_EQ(board.maxAlpha(overMiddle(*game->cells[r][c])), 0) << "the board hides the cell";
            if (c + 1 < Phase_3::kColumns) {
                const Vec2 between = (middleOf(*game->cells[r][c]) + middleOf(*game->cells[r][c + 1])) / 2;
                EXPECT_EQ(board.alphaAt(between), 255) << "no frame between two cells";
            }
            if (r + 1 < Phase_3::kRows) {
                const Vec2 between = (middleOf(*game->cells[r][c]) + middleOf(*game->cells[r + 1][c])) / 2;
                EXPECT_EQ(board.alphaAt(between), 255) << "no frame between two cells";
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Displays, BingoCovers, ::testing::ValuesIn(kDisplays), displayName);

// --- gears ------------------------------------------------------------------------------------------

struct GearCase {
    const char* name;
    int layout;
    int width, height;
};
void PrintTo(const GearCase& c, std::ostream* os) { *os << c.name; }

class GearCovers : public ::testing::TestWithParam<GearCase> {
protected:
    harness::Harness h{{.width = GetParam().width, .height = GetParam().height}};
};

// A placed gear turns under its socket: the socket leaves the gear's face clear and marks the slot
// with a solid ring round it.
TEST_P(GearCovers, SocketIsARingThatLeavesThePlacedGearsFaceClear) {
    GearView* game = gearview_test::openGears(h, {.layout = GetParam().layout});
    ASSERT_TRUE(game);
    h.frames(2);
    for (int k = 0; k < GearView::kSlots; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        ASSERT_TRUE(game->sockets[k] && game->bigGears[k]);
        const Cover socket(*game->sockets[k]);
        ASSERT_TRUE(socket.loaded()) << socket.name();
        const eng::Node& gear = *game->bigGears[k];
        const float g = gear.getContentSize().width / 2;
        EXPECT_EQ(socket.maxAlpha(onCircles(gear, {g, g}, {0, 0.3f * g, 0.6f * g})), 0) << "the socket covers the gear";
        const float s = game->sockets[k]->getContentSize().width / 2;
        EXPECT_EQ(socket.minAlpha(onCircles(*game->sockets[k], {s, s}, {0.87f * s})), 255) << "no ring";
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, GearCovers,
                         ::testing::Values(GearCase{"layout1", 1, 1024, 768}, GearCase{"layout2", 2, 1024, 768},
                                           GearCase{"layout3", 3, 1024, 768}, GearCase{"layout4", 4, 1024, 768},
                                           GearCase{"layout1_tall_phone", 1, 1136, 640}),
                         [](const ::testing::TestParamInfo<GearCase>& info) { return std::string(info.param.name); });

}  // namespace

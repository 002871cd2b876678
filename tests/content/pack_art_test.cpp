// The pack's pictures look right where the screens put them: glass shows what lies behind it,
// liquid frames hold liquid, pieces and buttons are centred where the games set their letter or
// caption, clouds are whole, the settings gear hides the buttons resting behind it, and the
// skies reach both edges of the tall phone. Positions are the screens' own, in design units.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/content/pack_sources.hpp"

namespace {

// A decoded pack picture, straight (not premultiplied) RGBA.
struct Picture {
    std::string name;
    int w = 0, h = 0;
    std::vector<uint8_t> px;

    const uint8_t* at(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
    int alpha(int x, int y) const { return inside(x, y) ? at(x, y)[3] : 0; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

std::optional<Picture> load(const std::string& name) {
    SDL_Surface* raw = IMG_Load((pack::packDir() + "/" + name).c_str());
    if (!raw) return std::nullopt;
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> s(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0),
                                                           SDL_FreeSurface);
    SDL_FreeSurface(raw);
    if (!s) return std::nullopt;
    Picture p{name, s->w, s->h, {}};
    p.px.resize(static_cast<size_t>(p.w) * p.h * 4);
    for (int y = 0; y < p.h; ++y)
        std::memcpy(&p.px[static_cast<size_t>(y) * p.w * 4], static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                    static_cast<size_t>(p.w) * 4);
    return p;
}

#define LOAD_OR_FAIL(var, file)                                               \
    auto var##_loaded = load(file);                                           \
    ASSERT_TRUE(var##_loaded.has_value()) << (file) << ": " << IMG_GetError(); \
    const Picture& var = *var##_loaded

// Where a screen puts a picture: its centre, in design units (y up, scale 1).
struct Placed {
    const char* file;
    float x, y;
};

// The pixel of picture b (placed as pb) under pixel (x, y) of picture a (placed as pa).
void under(const Picture& a, Placed pa, const Picture& b, Placed pb, int x, int y, int& bx, int& by) {
    const float dx = pa.x - a.w / 2.0f + x + 0.5f, dy = pa.y + a.h / 2.0f - y - 0.5f;
    bx = static_cast<int>(std::floor(dx - (pb.x - b.w / 2.0f)));
    by = static_cast<int>(std::floor((pb.y + b.h / 2.0f) - dy));
}

// WCAG contrast of two colours given as 0..255 components.
double luminance(const uint8_t* c) {
    auto lin = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c[0]) + 0.7152 * lin(c[1]) + 0.0722 * lin(c[2]);
}
double contrast(const uint8_t* a, const uint8_t* b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// ---- build the word: the machine's glass pipes and the liquid in them

// The liquid of a full run, seen through the pipe in front of it: where the liquid is, the pipe
// lets most of it through.
TEST(PackArt, GlassPipesShowTheLiquidBehindThem) {
    struct Case {
        Placed glass, liquid;
    };
    const Case cases[] = {
        {{"p5_pipe2.png", 555, 602}, {"p5_Liqude_Animation_1.png", 554, 602}},
        {{"p5_pipe4.png", 110, 584}, {"p5_r_Liqude_Animation_6.png", 111, 586}},
        {{"p5_pipe5.png", 87, 310}, {"p5_d_Liqude_Animation_6.png", 87, 310}},
    };
    for (const auto& c : cases) {
        LOAD_OR_FAIL(glass, c.glass.file);
        LOAD_OR_FAIL(liquid, c.liquid.file);
        long covered = 0, opaque = 0;
        double sum = 0;
        for (int y = 0; y < liquid.h; ++y)
            for (int x = 0; x < liquid.w; ++x) {
                if (liquid.alpha(x, y) < 200) continue;
                int gx, gy;
                under(liquid, c.liquid, glass, c.glass, x, y, gx, gy);
                if (!glass.inside(gx, gy)) continue;
                ++covered;
                sum += glass.alpha(gx, gy) / 255.0;
                if (glass.alpha(gx, gy) >= 230) ++opaque;
            }
        ASSERT_GT(covered, 500) << c.glass.file << " does not lie over " << c.liquid.file;
        EXPECT_LT(sum / covered, 0.3) << c.glass.file << " hides " << c.liquid.file;
        EXPECT_LT(static_cast<double>(opaque) / covered, 0.15) << c.glass.file << ": too much of it is solid";
    }
}

// The word of the round shows in the window under pipe 2 (label at (558, 604), 60 high text):
// nothing but faint tint crosses it.
TEST(PackArt, NothingSolidCrossesTheWord) {
    LOAD_OR_FAIL(pipe, "p5_pipe2.png");
    const Placed at{"p5_pipe2.png", 555, 602};
    // The word's box: the longest word is well inside the 560 wide window at (548, 604).
    const float left = 300, right = 820, bottom = 582, top = 626;
    int worst = 0;
    for (int y = 0; y < pipe.h; ++y)
        for (int x = 0; x < pipe.w; ++x) {
            const float dx = at.x - pipe.w / 2.0f + x + 0.5f, dy = at.y + pipe.h / 2.0f - y - 0.5f;
            if (dx < left || dx > right || dy < bottom || dy > top) continue;
            worst = std::max(worst, pipe.alpha(x, y));
        }
    EXPECT_LE(worst, 90) << "a highlight or rim of p5_pipe2.png runs across the word";
}

// Frame 0 of the elbow and of the down pipe is what both show when the game is done (the
// finished game shows the elbow's frame 0 in the down pipe as well): it holds liquid, and that
// liquid lies inside the tube at both places.
TEST(PackArt, FirstFlowFramesHoldLiquidInsideTheirTubes) {
    struct Case {
        Placed frame, tube;
    };
    const Case cases[] = {
        {{"p5_r_Liqude_Animation_0.png", 111, 586}, {"p5_pipe4.png", 110, 584}},
        {{"p5_r_Liqude_Animation_0.png", 87, 310}, {"p5_pipe5.png", 87, 310}},
        {{"p5_d_Liqude_Animation_0.png", 87, 310}, {"p5_pipe5.png", 87, 310}},
    };
    for (const auto& c : cases) {
        LOAD_OR_FAIL(frame, c.frame.file);
        LOAD_OR_FAIL(tube, c.tube.file);
        long liquid = 0, outside = 0;
        for (int y = 0; y < frame.h; ++y)
            for (int x = 0; x < frame.w; ++x) {
                if (frame.alpha(x, y) < 128) continue;
                ++liquid;
                int tx, ty;
                under(frame, c.frame, tube, c.tube, x, y, tx, ty);
                if (tube.alpha(tx, ty) == 0) ++outside;
            }
        EXPECT_GT(liquid, 300) << c.frame.file << " shows no liquid";
        EXPECT_LE(outside, liquid / 50) << c.frame.file << " at (" << c.frame.x << ", " << c.frame.y
                                        << ") spills out of " << c.tube.file;
    }
}

// Each frame of a flow holds at least the liquid of the frame before, and the last one fills the
// tube: the animation runs one way.
TEST(PackArt, FlowFramesFillTheirTubeInOrder) {
    for (const char* format : {"p5_r_Liqude_Animation_%d.png", "p5_d_Liqude_Animation_%d.png"}) {
        std::vector<Picture> frames;
        for (int k = 0; k <= 6; ++k) {
            char name[64];
            std::snprintf(name, sizeof name, format, k);
            LOAD_OR_FAIL(f, name);
            frames.push_back(f);
        }
        std::vector<long> amount;
        for (size_t k = 0; k < frames.size(); ++k) {
            long lost = 0, n = 0;
            for (int y = 0; y < frames[k].h; ++y)
                for (int x = 0; x < frames[k].w; ++x) {
                    if (frames[k].alpha(x, y) >= 128) ++n;
                    if (k > 0 && frames[k - 1].alpha(x, y) >= 192 && frames[k].alpha(x, y) < 64) ++lost;
                }
            amount.push_back(n);
            if (k > 0) {
                EXPECT_EQ(lost, 0) << frames[k].name << " loses liquid that " << frames[k - 1].name << " had";
                EXPECT_GT(amount[k], amount[k - 1]) << frames[k].name << " adds no liquid";
            }
        }
    }
}

// The game sets a piece's letter at (150, 90) of its picture (155 on the one-letter piece): the
// piece, its white window and the slot it drops into are centred there.
TEST(PackArt, LetterPiecesAreCentredOnTheirLetter) {
    struct Case {
        const char* file;
        int letterX;
        bool window;  // has a white window to read the letter in
    };
    const Case cases[] = {
        {"p5_Pipe_On_Panel.png", 150, true},
        {"single_pipe_new.png", 155, true},
        {"p5_Pipe_Front_Part.png", 150, false},
    };
    for (const auto& c : cases) {
        LOAD_OR_FAIL(p, c.file);
        const int row = p.h - 90;
        int bodyL = -1, bodyR = -1, winL = -1, winR = -1;
        for (int x = 0; x < p.w; ++x) {
            const uint8_t* q = p.at(x, row);
            if (q[3] >= 60) {
                if (bodyL < 0) bodyL = x;
                bodyR = x;
            }
            if (q[3] >= 200 && q[0] >= 235 && q[1] >= 235 && q[2] >= 235) {
                if (winL < 0) winL = x;
                winR = x;
            }
        }
        ASSERT_GE(bodyL, 0) << c.file << " is empty at the letter's height";
        EXPECT_NEAR((bodyL + bodyR + 1) / 2.0, c.letterX, 3.0) << c.file << ": body " << bodyL << ".." << bodyR;
        if (c.window) {
            ASSERT_GE(winL, 0) << c.file << " has no white window at the letter's height";
            EXPECT_NEAR((winL + winR + 1) / 2.0, c.letterX, 2.0) << c.file << ": window " << winL << ".." << winR;
            EXPECT_GE(winR - winL, 100) << c.file << ": window too narrow for a letter";
        }
    }
}

// ---- captions and buttons

// The games set the "NEXT" caption (pure blue) from 5 units above to 15 units below the button
// picture's centre (tests/games/next_caption_test.cpp checks every game and language): the pill's
// face spans all those heights and the caption reads on it.
TEST(PackArt, CaptionSitsInTheMiddleOfAReadableButton) {
    struct Case {
        const char* file;
        std::vector<int> captionRows;  // caption centres, in rows below the picture's centre
        int halfWidth;                 // how far left and right of the middle the face reaches there
        uint8_t caption[3];
    };
    const Case cases[] = {{"Common_Next.png", {-5, 0, 15}, 45, {0, 0, 255}}};
    for (const auto& c : cases) {
        LOAD_OR_FAIL(p, c.file);
        for (int row : c.captionRows) {
            const int cx = p.w / 2, cy = p.h / 2 + row;
            for (int x : {cx - c.halfWidth, cx, cx + c.halfWidth}) {
                EXPECT_EQ(p.alpha(x, cy), 255) << c.file << " at (" << x << ", " << cy << ")";
                EXPECT_GE(contrast(p.at(x, cy), c.caption), 4.5) << c.file << " at (" << x << ", " << cy << ")";
            }
        }
    }
}

// The settings buttons 2..5 (and the switched-off music and sound pictures) rest centred behind
// the gear: the gear's face covers every pixel of them, so no rim of another colour peeks out.
TEST(PackArt, SettingsGearCoversTheButtonsRestingBehindIt) {
    LOAD_OR_FAIL(gear, "Setting_1_1.png");
    for (const char* file : {"Setting_2_1.png", "Setting_3_1.png", "Setting_3_2.png", "Setting_4_1.png",
                             "Setting_4_2.png", "Setting_5_1.png"}) {
        LOAD_OR_FAIL(b, file);
        const Placed pb{file, 0, 0}, pg{"Setting_1_1.png", 0, 0};
        long peeking = 0;
        for (int y = 0; y < b.h; ++y)
            for (int x = 0; x < b.w; ++x) {
                if (b.alpha(x, y) < 24) continue;
                int gx, gy;
                under(b, pb, gear, pg, x, y, gx, gy);
                if (gear.alpha(gx, gy) < 250) ++peeking;
            }
        EXPECT_EQ(peeking, 0) << file << " shows " << peeking << " pixels around the gear";
    }
}

// ---- scenery

// The main screen's cloud bands drift across the whole screen: every cloud is whole, its soft
// edge fading out inside the picture.
TEST(PackArt, CloudsAreWholeInsideTheirPicture) {
    for (const char* file : {"Main_cloud1.png", "Main_cloud2.png"}) {
        LOAD_OR_FAIL(p, file);
        int edge = 0;
        for (int x = 0; x < p.w; ++x) edge = std::max({edge, p.alpha(x, 0), p.alpha(x, p.h - 1)});
        for (int y = 0; y < p.h; ++y) edge = std::max({edge, p.alpha(0, y), p.alpha(p.w - 1, y)});
        EXPECT_LE(edge, 4) << file << ": a cloud is cut by the picture's edge";
        long cloud = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) cloud += p.alpha(x, y) >= 200;
        EXPECT_GT(cloud, static_cast<long>(p.w) * p.h / 10) << file << " holds hardly any cloud";
    }
}

// Listen and tap: the column of found words (right of x 850, up to y 700) and the help button at
// (881, 715) lie over the sky and the scenery; neither the sun nor a tree stands behind them.
TEST(PackArt, ListenAndTapSceneryLeavesTheWordColumnClear) {
    struct Case {
        const char* file;
        bool sky;  // the sky picture (look for the sun) or the scenery in front of it (look for anything)
    };
    const Case cases[] = {{"p1_sky.png", true}, {"p1_ipad.png", false}, {"p1_iphone.png", false}};
    for (const auto& c : cases) {
        LOAD_OR_FAIL(p, c.file);
        // Drawn centred on the tablet's 1024 wide grid.
        const Placed at{c.file, 512, 384};
        long hits = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                const float dx = at.x - p.w / 2.0f + x + 0.5f, dy = at.y + p.h / 2.0f - y - 0.5f;
                const bool column = dx >= 850 && dx <= 1024 && dy >= 420 && dy <= 700;
                const bool help = std::hypot(dx - 881, dy - 715) <= 42;
                if (!column && !help) continue;
                const uint8_t* q = p.at(x, y);
                if (c.sky ? (q[0] > 200 && q[1] > 170 && q[2] < 140) : q[3] > 16) ++hits;
            }
        EXPECT_EQ(hits, 0) << c.file << ": " << (c.sky ? "the sun" : "scenery") << " behind the word column";
    }
}

// Skies drawn centred and unscaled on the tall phone, on a layer shifted 44 to the right, must be
// 1112 wide and solid to both edges, or a band of black shows at the side.
TEST(PackArt, TallPhoneSkiesReachBothEdges) {
    for (const char* file : {"p1_sky.png", "Main_bg_iphone5.png", "Level_BG_Iphone_5.png", "gear_i-phone.png",
                             "phase3_Sky_Iphon5_0.png", "p5_BG_Back_Part_iphone5.png"}) {
        LOAD_OR_FAIL(p, file);
        EXPECT_EQ(p.w, 1112) << file;
        int weakest = 255;
        for (int y = 0; y < p.h; ++y) weakest = std::min({weakest, p.alpha(0, y), p.alpha(p.w - 1, y)});
        EXPECT_EQ(weakest, 255) << file << " is not solid to its side edges";
    }
}

}  // namespace

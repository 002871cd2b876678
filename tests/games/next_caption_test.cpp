// The NEXT button of every game that has one, in every language: each game places its caption on
// the shared button picture "Common_Next.png" at its own height (listen and tap, bingo, speakers
// and train and build the word 15 below the picture's centre; the gears and the matching cards 5
// above it, at the centre on the wide display), and every letter of the caption lies on the pill's
// light face, where the blue reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/backend/image.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/sprite.hpp"
#include "games/GearView.hpp"
#include "games/Phase_3.hpp"
#include "games/Phase_4.hpp"
#include "games/Phase_7.hpp"
#include "games/phase1.hpp"
#include "games/phase5.hpp"
#include "shell/Globals.hpp"
#include "shell/Languages.hpp"
#include "shell/MultiLanguage.hpp"
#include "shell/StoredKeys.hpp"
#include "tests/support/game_helpers.hpp"

namespace {

using harness::Harness;

double luminance(const uint8_t* c) {
    auto lin = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c[0]) + 0.7152 * lin(c[1]) + 0.0722 * lin(c[2]);
}

// WCAG contrast of a picture pixel with the captions' pure blue.
double contrastWithBlue(const uint8_t* c) {
    const double blue = 0.0722, l = luminance(c);
    return (std::max(l, blue) + 0.05) / (std::min(l, blue) + 0.05);
}

struct Game {
    const char* name;
    std::function<std::shared_ptr<eng::Scene>()> create;
};

// The caption's letters mapped onto the button picture: for each inked pixel of the caption (as the
// label draws it), the pixel of the picture under it. Nodes shown at scale 0 until the end of a
// game are taken at scale 1.
struct Placement {
    std::vector<std::pair<int, int>> under;  // picture pixels (x, y from the top)
    bool found = false;
};

Placement placeCaption(Harness& h, eng::Sprite& button, eng::Label& caption) {
    Placement out;
    for (eng::Node* n = &caption; n; n = n->getParent())
        if (n->getScaleX() == 0 || n->getScaleY() == 0) n->setScale(1);
    for (eng::Node* n = &button; n; n = n->getParent())
        if (n->getScaleX() == 0 || n->getScaleY() == 0) n->setScale(1);
    eng::TextRequest req{caption.getFontName(), caption.getFontSize(), caption.getString(),
                         caption.getDimensions().width, caption.getHorizontalAlignment()};
    eng::Image ink;
    if (!eng::Engine::get().fonts().render(req, ink) || ink.empty()) return out;
    const eng::Size box = caption.getContentSize();
    const float x0 = (box.width - float(ink.width)) / 2, y0 = (box.height - float(ink.height)) / 2;
    const eng::Size pic = button.getContentSize();
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x) {
            if (ink.pixel(x, y)[3] < 128) continue;
            const eng::Vec2 local(x0 + float(x) + 0.5f, y0 + float(ink.height - y) - 0.5f);
            const eng::Vec2 p = button.convertToNodeSpace(caption.convertToWorldSpace(local));
            out.under.push_back({int(std::floor(p.x)), int(std::floor(pic.height - p.y))});
        }
    out.found = true;
    return out;
}

}  // namespace

TEST(NextCaptions, EveryLetterLiesOnTheButtonsFaceInEveryGameAndLanguage) {
    const Game games[] = {
        {"listen and tap", [] { return phase1::createScene(); }},
        {"gears", [] { return GearView::createScene(); }},
        // Bingo builds its final popup when its loading phase ends.
        {"bingo",
         [] {
             auto scene = Phase_3::createScene();
             if (auto* game = dynamic_cast<Phase_3*>(scene->getChildren().front().get())) game->LastPoup();
             return scene;
         }},
        {"speakers and train", [] { return Phase_4::createScene(); }},
        {"build the word", [] { return phase5::createScene(); }},
        {"matching cards", [] { return Phase_7::createScene(); }},
    };
    eng::Image picture;
    ASSERT_TRUE(eng::loadImage(harness::packDir() + "/Common_Next.png", picture));
    for (int wide : {0, 1}) {
        Harness h(wide ? harness::Options{.width = 1136, .height = 640} : harness::Options{});
        h.advance(1.0);
        harness::switchOnWordTypes(0, {1});
        for (int language = 0; language < kLanguageCount; ++language) {
            h.store().setBoolForKey(kKeyIsLocalAppLanguage, true);
            h.store().setIntegerForKey(kKeyMyMultiLanguageID, language);
            settleLanguageID();
            const std::string text = TeskMultiLanguageString("NEXT");
            for (const Game& game : games) {
                SCOPED_TRACE(std::string(game.name) + ", language " + std::to_string(language) + " \"" + text + "\"" +
                             (wide ? ", wide display" : ""));
                auto scene = game.create();
                ASSERT_TRUE(scene);
                eng::Sprite* button = nullptr;
                eng::Label* caption = nullptr;
                std::function<void(eng::Node&)> look = [&](eng::Node& n) {
                    if (auto* s = dynamic_cast<eng::Sprite*>(&n); s && s->getFileName() == "Common_Next.png") button = s;
                    if (auto* l = dynamic_cast<eng::Label*>(&n); l && l->getString() == text) caption = l;
                    for (auto& c : n.getChildren()) look(*c);
                };
                look(*scene);
                ASSERT_TRUE(button && caption);
                const Placement placed = placeCaption(h, *button, *caption);
                ASSERT_TRUE(placed.found);
                int off = 0, minY = 1000, maxY = -1000, minX = 1000, maxX = -1000;
                for (auto [x, y] : placed.under) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
                    const bool inside = x >= 0 && y >= 0 && x < picture.width && y < picture.height;
                    if (!inside || picture.pixel(x, y)[3] < 255 || contrastWithBlue(picture.pixel(x, y)) < 3.0) ++off;
                }
                EXPECT_EQ(off, 0) << "letters off the face: columns " << minX << ".." << maxX << ", rows " << minY
                                  << ".." << maxY << " of " << picture.width << " x " << picture.height;
            }
        }
    }
}

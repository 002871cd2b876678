/*
 * Turns positions and scales on the design grid into window units, and corrects text or controls
 * that would not fit. The placement helpers multiply by factors computed from My_ScreenSize on
 * each call and kept nowhere, so a node placed earlier keeps its old values when the size changes.
 * The fitting helpers measure a node as it stands, so its text, font and position have to be set
 * before they are called.
 */
#include "shell/Layout.hpp"

#include <algorithm>
#include <cmath>

#include "shell/Globals.hpp"

float POSX() {
    const float w = My_ScreenSize.width, h = My_ScreenSize.height;
    // A 2048 x 1536 window gives 2048 / 1024 = 2, a 768 x 1024 one 768 / 768 = 1; a square window
    // counts as 1024 wide.
    return w / (w < h ? 768.0f : 1024.0f);
}

float POSY() {
    const float w = My_ScreenSize.width, h = My_ScreenSize.height;
    return h / (h < w ? 768.0f : 1024.0f);
}

float SCALEXY() { return (POSX() + POSY()) / 2.0f; }

eng::Vec2 atPos(float x, float y) { return {POSX() * x, POSY() * y}; }

void setScaledBy(eng::Node& node, float s) { node.setScale(s * POSX(), s * POSY()); }

void setUniformlyScaledBy(eng::Node& node, float s) { node.setScale(s * SCALEXY()); }

void fillScreen(eng::Node& node) {
    node.setPosition(My_ScreenSize.width / 2.0f, My_ScreenSize.height / 2.0f);
    node.setScale(POSX(), POSY());
}

void wrapText(eng::Label& label, float w, float h) {
    const float rendered = label.getRenderedWidth();
    if (rendered > w) label.setFontSize(std::floor(label.getFontSize() * w / rendered));
}

void wrapText(eng::Label* label, float w, float h) {
    if (label) wrapText(*label, w, h);
}

bool shrinkToFit(eng::Label& label, float room, float smallest) {
    const float rendered = label.getRenderedWidth();
    if (rendered <= room) return true;
    // The width grows nearly in proportion to the size, but hinting rounds glyph widths: the
    // proportional guess is moved up while the next size still fits and down while it does not.
    const float original = label.getFontSize();
    // Each probe leaves the label at the size it tried. The second loop below probes at least
    // once, which puts the label back to the chosen size after a failed step up.
    auto fitsAt = [&](float size) {
        label.setFontSize(size);
        return label.getRenderedWidth() <= room;
    };
    // With size 40, width 200 and room 150 the guess is 30. The inner max keeps the upper bound
    // from dropping below smallest, which std::clamp requires.
    float size = std::clamp(std::floor(original * room / rendered), smallest, std::max(smallest, original - 1));
    while (size + 1 < original && fitsAt(size + 1)) size += 1;
    while (!fitsAt(size) && size > smallest) size = std::max(smallest, size - 1);
    return label.getRenderedWidth() <= room;
}

eng::Vec2 shiftIntoScreen(const eng::Node& control, const eng::Node* space) {
    if (!isIphone5) return {};
    const eng::Node* parent = control.getParent();
    const eng::AffineTransform toWorld = parent ? parent->getNodeToWorldTransform() : eng::AffineTransform::identity();
    const eng::Rect box = toWorld.applyRect(control.getBoundingBox());
    if (box.size.width <= 0 || box.size.height <= 0) return {};  // hidden by scale 0
    const float W = My_ScreenSize.width, H = My_ScreenSize.height;
    auto pull = [](float low, float high, float limit) {
        // With a limit of 768, a box from 700 to 780 gives 766 - 780 = -14. The far edge is tested
        // first, so it decides when both edges stick out.
        if (high > limit - kEdgeMargin) return (limit - kEdgeMargin) - high;
        if (low < kEdgeMargin) return kEdgeMargin - low;
        return 0.0f;
    };
    const eng::Vec2 shift(pull(box.getMinX(), box.getMaxX(), W), pull(box.getMinY(), box.getMaxY(), H));
    if (shift.x == 0 && shift.y == 0) return {};
    // The shift is in design (world) units; a position is in its parent's.
    if (!space) space = parent;
    if (!space) return shift;
    // Subtracting two converted points cancels the translation of the space and leaves its scale
    // and rotation applied to the shift.
    return space->convertToNodeSpace(box.origin + shift) - space->convertToNodeSpace(box.origin);
}

eng::Vec2 keepInsideScreen(eng::Node& control) {
    const eng::Vec2 shift = shiftIntoScreen(control);
    control.setPosition(control.getPosition() + shift);
    return shift;
}

eng::Sprite* addScreenBackground(eng::Node& screen, const std::string& picture, const std::string& widePicture) {
    auto bg = eng::Sprite::create(isIphone5 ? widePicture : picture);
    if (isIphone5) {
        bg->setPosition(My_ScreenSize.width / 2, My_ScreenSize.height / 2);
        screen.setPositionX(screen.getPositionX() + static_cast<float>(I5_Width));
    } else {
        fillScreen(*bg);
    }
    eng::Sprite* raw = bg.get();
    screen.addChild(bg);
    return raw;
}

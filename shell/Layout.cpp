#include "shell/Layout.hpp"

#include <cmath>

#include "shell/Globals.hpp"

float POSX() {
    const float w = My_ScreenSize.width, h = My_ScreenSize.height;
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

/*
 * Applies the requested view height to a layer, at once for a new screen and animated for a
 * running one.
 */
#include "shell/ScreenLayer.hpp"

#include <cmath>

#include "bridge/NativeCallbacks.hpp"
#include "engine/actions.hpp"

namespace {

void anchorFor(eng::Layer& layer, float height) {
    // The sign picks the edge that stays put: -80 shrinks towards the bottom centre at scale 0.8.
    layer.setAnchorPoint(height >= 0 ? eng::Vec2(0.5f, 1.0f) : eng::Vec2(0.5f, 0.0f));
}

}  // namespace

void ScreenLayer::ScaleMyView_Init() {
    const float height = takeViewScaleForNewScreen();
    anchorFor(*this, height);
    setScaleY(std::fabs(height) / 100.0f);
}

void ScreenLayer::ScaleMyView() {
    auto height = takeViewScaleRequest();
    if (!height) return;
    anchorFor(*this, *height);
    runAction(eng::ScaleTo::create(0.5f, 1.0f, std::fabs(*height) / 100.0f));
}

void ScreenLayer::scheduleScaleMyView() {
    schedule<&ScreenLayer::ScaleMyView>();
}

// The base of every screen class: a layer that carries the view shrink.
//
// The platform side can ask for every screen to be shrunk vertically (ScalePixels: the height in
// percent; negative pins the screen to the bottom edge instead of the top). A screen, while it is
// initialised, calls startViewShrink(): ScaleMyView every frame (under that name), then
// ScaleMyView_Init() once, which takes the current height at once. The screen running when a new
// request arrives animates to it over 0.5 s.
#pragma once

#include "engine/node.hpp"

class ScreenLayer : public eng::Layer {
public:
    // Anchor at the top centre (or the bottom centre for a negative height), vertical scale at once
    // to |ScalePixels| / 100; clears a pending request.
    void ScaleMyView_Init();
    // Every frame: applies a pending request with a scale-to of 0.5 s to (1.0, |ScalePixels| / 100).
    void ScaleMyView();

protected:
    // ScaleMyView every frame, then ScaleMyView_Init.
    void startViewShrink() {
        scheduleScaleMyView();
        ScaleMyView_Init();
    }
    void scheduleScaleMyView();
};

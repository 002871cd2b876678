// HintAnimation: a layer that draws attention to a spot with a pulsing ring ("Round_Indication.png").
// Idle, the ring is transparent and far outside the screen; RoundHint shows it pulsing at a point
// once a delay has passed (a second call moves and restarts it); HideRoundHint takes it away.
#pragma once

#include <memory>

#include "engine/node.hpp"
#include "engine/sprite.hpp"

class HintAnimation : public eng::Layer {
public:
    static std::shared_ptr<HintAnimation> create();
    bool init();

    // Shows the ring pulsing between 0.3 and 0.8 of its size at `point` (design units), visible once
    // `delay` seconds have passed.
    void RoundHint(eng::Vec2 point, float delay);
    void HideRoundHint();

    eng::Sprite* ring() const { return ring_; }

private:
    eng::Sprite* ring_ = nullptr;
};

// Scene and Layer, the screen containers: both start at the size of the design grid, which the
// running engine's director knows (nothing while no engine is booted).
#include "engine/engine.hpp"
#include "engine/node.hpp"

namespace eng {
namespace {
Size designSizeNow() { return Engine::exists() ? Engine::get().director().getWinSize() : Size(); }
}  // namespace

Scene::Scene() {
    ignoreAnchor_ = true;
    anchor_ = {0.5f, 0.5f};
    size_ = designSizeNow();
}

Layer::Layer() {
    ignoreAnchor_ = true;
    anchor_ = {0.5f, 0.5f};
    size_ = designSizeNow();
}

}  // namespace eng

// A bare engine running one empty scene with a layer, the game's globals at their start values and
// the 1024 x 768 design grid.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/node.hpp"
#include "shell/Globals.hpp"
#include "tests/support/harness.hpp"

class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGlobalsForNewProcess();
        My_ScreenSize = eng::Size(1024, 768);
        scene = eng::Scene::create();
        auto l = eng::Layer::create();
        layer = l.get();
        scene->addChild(l);
        h.run(scene);
        h.frames(1);
    }

    // Effect events of one operation ("play", "stop"), in order.
    std::vector<eng::GameEvent> effects(const std::string& op, double since = -1) const {
        std::vector<eng::GameEvent> out;
        for (auto& e : h.eventsOf("effect", since))
            if (e.op == op) out.push_back(e);
        return out;
    }

    harness::Harness h{harness::Options{.bootGame = false}};
    std::shared_ptr<eng::Scene> scene;
    eng::Layer* layer = nullptr;
};

// Misuse of the scene graph's API is refused loudly: an error line with the check's source file and
// line and what was wrong, and nothing changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/actions.hpp"
#include "engine/engine.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/log_capture.hpp"

using namespace eng;

namespace {

TEST(Misuse, IsRefusedWithTheCheckPlaceAndNothingChanges) {
    harness::Harness h{{.bootGame = false}};
    auto scene = Scene::create();
    h.run(scene);
    auto parent = Node::create();
    auto child = Node::create();
    auto stranger = Node::create();
    auto gone = Node::create();
    scene->addChild(parent);
    parent->addChild(child);
    parent->addChild(gone);
    gone->removeFromParent();  // with clean-up
    h.frames(1);

    struct Case {
        const char* what;
        std::function<void()> misuse;
        std::string says;
    };
    bool fired = false;
    const Case cases[] = {
        {"a null child", [&] { parent->addChild(nullptr); }, "addChild: the child is null"},
        {"a node as its own child", [&] { parent->addChild(parent); }, "addChild: a Node cannot be its own child"},
        {"removing a stranger", [&] { parent->removeChild(stranger.get()); }, "removeChild: the Node is not a child of this Node"},
        {"reordering a stranger", [&] { parent->reorderChild(stranger.get(), 3); }, "reorderChild: the Node is not a child"},
        {"a timer on a removed node", [&] { gone->scheduleOnce("late", [&](float) { fired = true; }, 0.1f); },
         "schedule \"late\": the Node has left the tree and was cleaned up"},
        {"an action on a removed node", [&] { EXPECT_EQ(gone->runAction(MoveBy::create(0.1f, Vec2(10, 0))), nullptr); },
         "runAction: the Node has left the tree and was cleaned up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        c.misuse();
        auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::Error);
        EXPECT_EQ(lines[0].tag, "node");
        EXPECT_EQ(lines[0].text.rfind("engine/node.cpp:", 0), 0u) << lines[0].text;
        EXPECT_NE(lines[0].text.find(c.says), std::string::npos) << lines[0].text;
    }
    h.advance(0.5);
    EXPECT_FALSE(fired);
    EXPECT_FALSE(gone->isScheduled("late"));
    EXPECT_EQ(gone->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_EQ(child->getParent(), parent.get());

    // Added again, the node takes timers as before.
    parent->addChild(gone);
    gone->scheduleOnce("late", [&](float) { fired = true; }, 0.1f);
    h.advance(0.5);
    EXPECT_TRUE(fired);
}

}  // namespace

// The edit box: placeholder, fonts, typing limits, and the delegate's events.
#include <gtest/gtest.h>

#include "engine/editbox.hpp"
#include "engine/engine.hpp"
#include "tests/support/harness.hpp"

using namespace eng;

namespace {

struct Recorder : EditBoxDelegate {
    std::vector<std::string> events;
    static std::string id(EditBox* b) { return std::to_string(b->getTag()); }
    void editBoxEditingDidBegin(EditBox* b) override { events.push_back("began " + id(b)); }
    void editBoxEditingDidEnd(EditBox* b) override { events.push_back("ended " + id(b) + " " + b->getText()); }
    void editBoxTextChanged(EditBox* b, const std::string& t) override { events.push_back("changed " + id(b) + " " + t); }
    void editBoxReturn(EditBox* b) override { events.push_back("return " + id(b)); }
};

class EditBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        h = std::make_unique<harness::Harness>(harness::Options{.bootGame = false});
        scene = Scene::create();
        h->run(scene);
    }
    std::shared_ptr<EditBox> addBox(int tag, Vec2 at, EditBox::InputMode mode, EditBox::KeyboardReturnType ret) {
        auto box = EditBox::create(Size(160, 45), Scale9Sprite::create("textbox_img.png", Rect()));
        box->setPosition(at);
        box->setScale(1.13f, 1);
        box->setTag(tag);
        box->setInputMode(mode);
        box->setReturnType(ret);
        box->setMaxLength(10);
        box->setDelegate(&rec);
        scene->addChild(box, 5);
        return box;
    }

    Recorder rec;
    std::unique_ptr<harness::Harness> h;
    std::shared_ptr<Scene> scene;
};

TEST_F(EditBoxTest, PlaceholderWhileEmptyWithItsOwnFontAndSize) {
    auto box = addBox(10, {315, 215}, EditBox::InputMode::ANY, EditBox::KeyboardReturnType::DONE);
    box->setPlaceHolder("Your name");
    box->setPlaceholderFont("Arial Rounded MT Bold", 27);
    box->setFont("Arial Rounded MT Bold", 27);
    box->setFontSize(20);
    box->setFontColor(Color3B::BLACK);
    EXPECT_TRUE(box->getPlaceholderLabel()->isVisible());
    EXPECT_FALSE(box->getTextLabel()->isVisible());
    EXPECT_EQ(h->findLabel("Your name"), box->getPlaceholderLabel());
    EXPECT_EQ(box->getPlaceholderLabel()->getFontSize(), 27);
    EXPECT_EQ(box->getTextLabel()->getFontSize(), 20);
    EXPECT_EQ(box->getTextLabel()->getColor(), Color3B::BLACK);
    EXPECT_EQ(box->getBackground()->getContentSize(), Size(160, 45));
    box->setText("Christopher-John");  // longer than the limit: shown as it is
    EXPECT_EQ(box->getText(), "Christopher-John");
    EXPECT_TRUE(box->getTextLabel()->isVisible());
    EXPECT_FALSE(box->getPlaceholderLabel()->isVisible());
    EXPECT_TRUE(rec.events.empty());  // setText is not an edit
    h->tap(box.get());
    for (int i = 0; i < 16; ++i) h->backspace();
    EXPECT_EQ(box->getText(), "");
    EXPECT_TRUE(box->getPlaceholderLabel()->isVisible());
}

TEST_F(EditBoxTest, TypingPastTheMaximumIsRefusedWithoutSplittingACharacter) {
    struct Case {
        int max;
        std::string typed, kept;
        bool oneEvent;  // all in one text event, as an input method delivers a word
    };
    const Case cases[] = {
        {10, "Annabelle-Marie", "Annabelle-", false},
        {3, "żółwie", "żół", false},
        {2, "a😀b", "a😀", true},
        {4, "Zoë\x01\xff!", "Zoë!", true},  // control and stray bytes are dropped
        {0, "no limit at all here", "no limit at all here", true},
    };
    auto box = addBox(10, {315, 215}, EditBox::InputMode::SINGLE_LINE, EditBox::KeyboardReturnType::DEFAULT);
    for (const Case& c : cases) {
        box->setText("");
        box->setMaxLength(c.max);
        h->tap(box.get());
        ASSERT_TRUE(box->isEditing());
        if (c.oneEvent) box->onTextInput(c.typed);
        else h->type(c.typed);
        EXPECT_EQ(box->getText(), c.kept) << c.typed;
        EXPECT_LE(EditBox::characterCount(box->getText()), c.max > 0 ? size_t(c.max) : 1000u);
        h->tap(Vec2(900, 700));  // elsewhere: editing ends
        EXPECT_FALSE(box->isEditing());
    }
    // A full box takes nothing and reports no change.
    box->setMaxLength(2);
    box->setText("ab");
    h->tap(box.get());
    rec.events.clear();
    h->type("c");
    EXPECT_TRUE(rec.events.empty());
}

TEST_F(EditBoxTest, TheDelegateSeesTheEventsInOrder) {
    auto multi = addBox(10, {315, 215}, EditBox::InputMode::ANY, EditBox::KeyboardReturnType::DEFAULT);
    auto single = addBox(20, {730, 215}, EditBox::InputMode::SINGLE_LINE, EditBox::KeyboardReturnType::DEFAULT);
    h->tap(multi.get());
    h->type("Jo");
    h->backspace();
    h->enter();      // multi-line box with the default key: a new line
    h->type("x\ny");
    h->tap(single.get());  // the other box takes the focus
    h->type("A\nB");  // the line break is dropped on a single line
    h->enter();
    h->enter();       // not editing any more: nothing
    const std::vector<std::string> expected = {
        "began 10", "changed 10 J", "changed 10 Jo", "changed 10 J", "return 10", "changed 10 J\n",
        "changed 10 J\nx", "changed 10 J\nx\n", "changed 10 J\nx\ny", "ended 10 J\nx\ny", "began 20",
        "changed 20 A", "changed 20 AB", "return 20", "ended 20 AB",
    };
    EXPECT_EQ(rec.events, expected);
    EXPECT_EQ(Engine::get().input().getTextFocus(), nullptr);
}

TEST_F(EditBoxTest, DoneKeyEndsEditingAndLeavingTheSceneEndsItToo) {
    auto box = addBox(10, {315, 215}, EditBox::InputMode::ANY, EditBox::KeyboardReturnType::DONE);
    h->tap(box.get());
    h->type("Li");
    h->enter();
    EXPECT_EQ(rec.events.back(), "ended 10 Li");
    EXPECT_EQ(rec.events.at(rec.events.size() - 2), "return 10");
    h->tap(box.get());
    h->type("z");
    rec.events.clear();
    director().replaceScene(Scene::create());
    h->frames(2);
    EXPECT_EQ(rec.events, std::vector<std::string>{"ended 10 Liz"});
}

TEST_F(EditBoxTest, HiddenOrScaledAwayBoxesTakeNoTap) {
    auto box = addBox(10, {315, 215}, EditBox::InputMode::ANY, EditBox::KeyboardReturnType::DONE);
    box->setVisible(false);
    h->tap(Vec2(315, 215));
    EXPECT_FALSE(box->isEditing());
    box->setVisible(true);
    box->setScale(0);
    h->tap(Vec2(315, 215));
    EXPECT_FALSE(box->isEditing());
    box->setScale(1);
    h->tap(Vec2(315 + 79, 215 + 22));  // just inside the corner
    EXPECT_TRUE(box->isEditing());
}

}  // namespace

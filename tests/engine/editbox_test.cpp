// The edit box: placeholder, fonts, typing limits, and the delegate's events.
#include <gtest/gtest.h>

#include "engine/clipping.hpp"
#include "engine/editbox.hpp"
#include "engine/engine.hpp"
#include "tests/support/harness.hpp"

using namespace eng;

namespace {

// Drives edit boxes with simulated taps and keys, then checks the text, the visible label and the
// delegate's events. The recorder turns each callback into one line carrying the box's tag, so the
// order of events across several boxes can be compared as a list. A tap on a box gives it the text
// focus, typed keys go to the focused box, and a tap elsewhere, the return key or a scene change
// can end editing. Changes made through setText bypass this path and report nothing.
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
        // The harness is created for each test before any node, and no game is started, so the
        // scene holds only the boxes a test adds.
        h = std::make_unique<harness::Harness>(harness::Options{.bootGame = false});
        scene = Scene::create();
        h->run(scene);
    }
    std::shared_ptr<EditBox> addBox(int tag, Vec2 at, EditBox::InputMode mode, EditBox::KeyboardReturnType ret) {
        auto box = EditBox::create(Size(160, 45), Scale9Sprite::create("textbox_img.png", Rect()));
        box->setPosition(at);
        // The uneven scale makes the box about 181 wide on screen while its own width stays 160,
        // so world measurements have to allow for the factor 1.13.
        box->setScale(1.13f, 1);
        box->setTag(tag);
        box->setInputMode(mode);
        box->setReturnType(ret);
        // Ten is only the starting limit; tests about length set their own.
        box->setMaxLength(10);
        box->setDelegate(&rec);
        scene->addChild(box, 5);
        return box;
    }

    // Boxes hold this object's address as their delegate. Being declared first, it is destroyed
    // last, after the scene and the harness, so a late "ended" event still has a valid receiver.
    Recorder rec;
    std::unique_ptr<harness::Harness> h;
    std::shared_ptr<Scene> scene;
};

TEST_F(EditBoxTest, PlaceholderWhileEmptyWithItsOwnFontAndSize) {
    auto box = addBox(10, {315, 215}, EditBox::InputMode::ANY, EditBox::KeyboardReturnType::DONE);
    box->setPlaceHolder("Your name");
    box->setPlaceholderFont("Arial Rounded MT Bold", 27);
    box->setFont("Arial Rounded MT Bold", 27);
    // This changes the typed text only: the text label goes from 27 to 20 while the placeholder
    // keeps its 27.
    box->setFontSize(20);
    box->setFontColor(Color3B::BLACK);
    EXPECT_TRUE(box->getPlaceholderLabel()->isVisible());
    EXPECT_FALSE(box->getTextLabel()->isVisible());
    EXPECT_EQ(h->findLabel("Your name"), box->getPlaceholderLabel());
    EXPECT_EQ(box->getPlaceholderLabel()->getFontSize(), 27);
    EXPECT_EQ(box->getTextLabel()->getFontSize(), 20);
    EXPECT_EQ(box->getTextLabel()->getColor(), Color3B::BLACK);
    EXPECT_EQ(box->getBackground()->getContentSize(), Size(160, 45));
    // The limit of 10 applies to typing, not to setText, so all 16 characters stay.
    box->setText("Christopher-John");  // longer than the limit: shown as it is
    EXPECT_EQ(box->getText(), "Christopher-John");
    EXPECT_TRUE(box->getTextLabel()->isVisible());
    EXPECT_FALSE(box->getPlaceholderLabel()->isVisible());
    EXPECT_TRUE(rec.events.empty());  // setText is not an edit
    h->tap(box.get());
    // One backspace removes one character, so 16 of them empty the text even though it began above
    // the limit.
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
    // Limits count characters, not bytes: the kept "żół" is 3 characters in 6 bytes, and "a😀" is 2
    // characters in 5 bytes. A maximum of 0 means no limit.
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
        // One event with several characters must be cut at the limit and keep the part that fits,
        // not be refused as a whole.
        if (c.oneEvent) box->onTextInput(c.typed);
        else h->type(c.typed);
        EXPECT_EQ(box->getText(), c.kept) << c.typed;
        // For the unlimited case 1000 is just a bound that the short sample text cannot reach.
        EXPECT_LE(EditBox::characterCount(box->getText()), c.max > 0 ? size_t(c.max) : 1000u);
        h->tap(Vec2(900, 700));  // elsewhere: editing ends
        EXPECT_FALSE(box->isEditing());
    }
    // A full box takes nothing and reports no change.
    box->setMaxLength(2);
    box->setText("ab");
    h->tap(box.get());
    // Clearing after the tap removes its "began" entry, so the list stays empty only if the
    // refused letter reports nothing.
    rec.events.clear();
    h->type("c");
    EXPECT_TRUE(rec.events.empty());
}

TEST_F(EditBoxTest, TheDelegateSeesTheEventsInOrder) {
    // The boxes are about 181 wide and centred at x 315 and 730, so they do not overlap and each
    // tap reaches one box.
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
    // Return is reported before its effect: ahead of the added line break in the multi-line box,
    // and ahead of "ended" in the single-line one. When the focus moves, the old box ends before
    // the new one begins. The dropped line break produces no event at all, so "changed 20 A" is
    // followed directly by "changed 20 AB".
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
    // Editing again continues from the stored "Li", which is why the final text is "Liz".
    h->tap(box.get());
    h->type("z");
    rec.events.clear();
    director().replaceScene(Scene::create());
    h->frames(2);
    // Leaving the scene gives exactly one "ended" with the current text and no "return", since no
    // key was pressed.
    EXPECT_EQ(rec.events, std::vector<std::string>{"ended 10 Liz"});
}

TEST_F(EditBoxTest, HiddenOrScaledAwayBoxesTakeNoTap) {
    auto box = addBox(10, {315, 215}, EditBox::InputMode::ANY, EditBox::KeyboardReturnType::DONE);
    box->setVisible(false);
    // The tap goes to the box's coordinates, so the box has to be ruled out by the hit test
    // itself.
    h->tap(Vec2(315, 215));
    EXPECT_FALSE(box->isEditing());
    box->setVisible(true);
    box->setScale(0);
    h->tap(Vec2(315, 215));
    EXPECT_FALSE(box->isEditing());
    box->setScale(1);
    // A scale of 1 also drops the 1.13, so the half size is 80 by 22.5 and the offset (79, 22)
    // still falls inside.
    h->tap(Vec2(315 + 79, 215 + 22));  // just inside the corner
    EXPECT_TRUE(box->isEditing());
}

// A text wider than the box is drawn inside the box's frame only: its start while the box is not
// being edited, its end (where the next letter goes) while typing. Of a stored text of any length
// only its first (or last) characters are laid out.
TEST_F(EditBoxTest, AWideTextStaysInsideTheFrameAndShowsItsEndWhileTyping) {
    auto box = addBox(10, {315, 215}, EditBox::InputMode::ANY, EditBox::KeyboardReturnType::DONE);
    // Without a limit the extra letter below is accepted on top of the ten already there.
    box->setMaxLength(0);
    box->setFont("Arial Rounded MT Bold", 23);
    const Rect frame = harness::Harness::worldBox(box.get());
    auto* clip = box->getTextLabel()->getParent();
    ASSERT_NE(dynamic_cast<ClippingRect*>(clip), nullptr) << "the labels are drawn through a clipping node";
    const Rect clipped = harness::Harness::worldBox(clip);
    // Checking two opposite corners is enough to show that the whole clipping area lies within the
    // frame.
    EXPECT_TRUE(frame.containsPoint(clipped.origin));
    EXPECT_TRUE(frame.containsPoint({clipped.getMaxX(), clipped.getMaxY()}));

    box->setText("WWWWWWWWWW");
    const Rect text = harness::Harness::worldBox(box->getTextLabel());
    ASSERT_GT(text.size.width, clipped.size.width) << "ten wide letters are wider than the box";
    EXPECT_GT(text.origin.x, clipped.origin.x) << "not editing: the start shows";

    h->tap(box.get());
    h->type("X");
    const Rect typing = harness::Harness::worldBox(box->getTextLabel());
    EXPECT_LT(typing.origin.x, clipped.origin.x) << "typing: the start slides out on the left";
    // The margin is 10 units in the box's own space, which the horizontal scale turns into 11.3 on
    // screen.
    EXPECT_GT(typing.getMaxX(), clipped.getMaxX() - 10 * 1.13f);
    EXPECT_LT(typing.getMaxX(), clipped.getMaxX()) << "the end, with the caret, shows";
    h->enter();
    // The return key of a DONE box ends editing, so the text slides back to show its start at the
    // same place as before.
    EXPECT_NEAR(harness::Harness::worldBox(box->getTextLabel()).origin.x, text.origin.x, 0.01);

    std::string huge;
    // One-byte and two-byte characters alternate, 20000 characters in 30000 bytes, so a cut made
    // by bytes would give a wrong count or split a character.
    for (int i = 0; i < 20000; ++i) huge += (i % 2) ? "\u00e9" : "W";
    box->setText(huge);
    EXPECT_EQ(box->getText(), huge);
    const std::string shown = box->getTextLabel()->getString();
    EXPECT_EQ(EditBox::characterCount(shown), EditBox::kMaxShownCharacters);
    // While idle the shown part must be an exact prefix of the stored text; once the tap starts
    // editing it must be an exact suffix.
    EXPECT_EQ(shown, huge.substr(0, shown.size()));
    h->tap(box.get());
    const std::string end = box->getTextLabel()->getString();
    EXPECT_EQ(EditBox::characterCount(end), EditBox::kMaxShownCharacters);
    EXPECT_EQ(end, huge.substr(huge.size() - end.size()));
}

}  // namespace

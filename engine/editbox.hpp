// EditBox: a text field on a nine-slice background, with its own placeholder text, fonts, colours,
// input mode, return key type and a maximum length counted in characters.
//
// A tap on the box (a touch that begins and ends inside it) starts editing: the box takes the
// keyboard focus and tells its delegate. Typed text (the desktop's text input, the harness's
// type()) is inserted at the end character by character until the maximum length is reached —
// a character is never split, and bytes that are not valid UTF-8 or control characters are dropped.
// Backspace removes the last character. The return key tells the delegate and, for a single-line
// box or one with a return key other than the default ("Done", "Go", ...), ends editing; on a
// multi-line box with the default return key it starts a new line. Editing
// also ends when a touch lands elsewhere, another box takes the focus or the scene is left.
//
// The text is drawn clipped to the box's frame: a text wider than the box shows its start, and
// while typing its end (where the next letter goes). Of a very long text (a stored name can be
// any length) only kMaxShownCharacters are laid out.
//
// Delegate events come in this order: editBoxEditingDidBegin, editBoxTextChanged (once per input
// that changed the text), editBoxReturn, editBoxEditingDidEnd. setText() changes the text without
// an event and without the length limit (a stored longer name is shown as it is).
#pragma once

#include <memory>
#include <string>

#include "engine/input.hpp"
#include "engine/label.hpp"
#include "engine/node.hpp"
#include "engine/sprite.hpp"

namespace eng {

class EditBox;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* editBox) {}
    virtual void editBoxEditingDidEnd(EditBox* editBox) {}
    virtual void editBoxTextChanged(EditBox* editBox, const std::string& text) {}
    virtual void editBoxReturn(EditBox* editBox) = 0;
};

class ClippingRect;

class EditBox : public Node, public TouchClaimer, public TextInputTarget {
public:
    // More than a box of any width can show at the smallest font size.
    static constexpr size_t kMaxShownCharacters = 256;

    // ANY: any text, line breaks allowed. SINGLE_LINE: one line. The others take any single line
    // of text on the desktop (their keyboards only exist on phones).
    enum class InputMode { ANY, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };
    enum class KeyboardReturnType { DEFAULT, DONE, SEND, SEARCH, GO };

    EditBox();
    ~EditBox() override;
    // `background` may be null (no background is drawn).
    static std::shared_ptr<EditBox> create(const Size& size, std::shared_ptr<Scale9Sprite> background);

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }

    void setFont(const std::string& name, float size);
    void setFontName(const std::string& name);
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    const std::string& getFontName() const { return fontName_; }
    void setFontColor(const Color3B& color);
    const Color3B& getFontColor() const { return fontColor_; }

    void setPlaceholderFont(const std::string& name, float size);
    void setPlaceholderFontName(const std::string& name);
    void setPlaceholderFontSize(float size);
    float getPlaceholderFontSize() const { return placeholderFontSize_; }
    const std::string& getPlaceholderFontName() const { return placeholderFontName_; }
    void setPlaceholderFontColor(const Color3B& color);
    const Color3B& getPlaceholderFontColor() const { return placeholderColor_; }

    void setInputMode(InputMode mode) { inputMode_ = mode; }
    InputMode getInputMode() const { return inputMode_; }
    void setReturnType(KeyboardReturnType type) { returnType_ = type; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    // Characters (not bytes); 0 or less: no limit.
    void setMaxLength(int characters) { maxLength_ = characters; }
    int getMaxLength() const { return maxLength_; }

    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    bool isEditing() const { return editing_; }
    // What a tap does: start editing (focus and the began event), or end it.
    void beginEditing();
    void endEditing();

    // The labels that show the text and the placeholder (exactly one of them is visible).
    Label* getTextLabel() const { return textLabel_.get(); }
    Label* getPlaceholderLabel() const { return placeholderLabel_.get(); }
    Scale9Sprite* getBackground() const { return background_.get(); }

    void setContentSize(const Size& size) override;
    void onExit() override;

    // TouchClaimer
    bool onTouchBegan(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override {}
    // TextInputTarget
    void onTextInput(const std::string& utf8) override;
    void onBackspace() override;
    void onReturnKey() override;
    void onFocusLost() override;

    // Characters of a UTF-8 text (invalid bytes count one each).
    static size_t characterCount(const std::string& utf8);

private:
    bool hit(const Touch* touch) const;
    bool singleLine() const { return inputMode_ != InputMode::ANY; }
    bool insert(const std::string& utf8);  // true when anything was added
    void refresh();
    void layout();
    void placeText();

    std::shared_ptr<Scale9Sprite> background_;
    std::shared_ptr<ClippingRect> clip_;
    std::shared_ptr<Label> textLabel_, placeholderLabel_;
    std::string text_, placeholder_;
    std::string fontName_ = "Arial", placeholderFontName_ = "Arial";
    float fontSize_ = 20, placeholderFontSize_ = 20;
    Color3B fontColor_ = Color3B::WHITE, placeholderColor_{128, 128, 128};
    InputMode inputMode_ = InputMode::ANY;
    KeyboardReturnType returnType_ = KeyboardReturnType::DEFAULT;
    int maxLength_ = 0;
    EditBoxDelegate* delegate_ = nullptr;
    bool editing_ = false;
};

}  // namespace eng

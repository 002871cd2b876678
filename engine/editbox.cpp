#include "engine/editbox.hpp"

#include "engine/clipping.hpp"
#include "engine/codec.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace eng {
namespace {

constexpr float kInset = 8;      // text margin inside the box
constexpr float kClipInset = 4;  // the text is drawn inside the frame less this on each side

// At most `count` characters of a UTF-8 text: the first ones, or the last ones.
std::string someCharacters(const std::string& text, size_t count, bool last) {
    const std::string_view t(text);
    if (!last) {
        size_t p = 0;
        for (size_t n = 0; n < count && p < t.size(); ++n) p = nextUtf8Start(t, p);
        return text.substr(0, p);
    }
    size_t p = t.size();
    for (size_t n = 0; n < count && p > 0; ++n) {
        const size_t prev = lastUtf8Start(t.substr(0, p));
        p = prev == std::string_view::npos ? 0 : prev;
    }
    return text.substr(p);
}

}  // namespace

EditBox::EditBox() { anchor_ = {0.5f, 0.5f}; }

EditBox::~EditBox() = default;

std::shared_ptr<EditBox> EditBox::create(const Size& size, std::shared_ptr<Scale9Sprite> background) {
    auto box = std::make_shared<EditBox>();
    box->background_ = std::move(background);
    if (box->background_) box->addChild(box->background_, -1);
    box->textLabel_ = Label::create("", box->fontName_, box->fontSize_);
    box->placeholderLabel_ = Label::create("", box->placeholderFontName_, box->placeholderFontSize_);
    for (auto* l : {box->textLabel_.get(), box->placeholderLabel_.get()}) {
        l->setAnchorPoint({0, 0.5f});
        l->setHorizontalAlignment(TextHAlign::Left);
    }
    box->clip_ = ClippingRect::create(size);
    box->addChild(box->clip_);
    box->clip_->addChild(box->textLabel_);
    box->clip_->addChild(box->placeholderLabel_);
    box->setContentSize(size);
    box->refresh();
    return box;
}

void EditBox::setContentSize(const Size& size) {
    Node::setContentSize(size);
    layout();
}

void EditBox::layout() {
    if (background_) {
        background_->setPreferredSize(size_);
        background_->setAnchorPoint({0.5f, 0.5f});
        background_->setPosition(size_.width / 2, size_.height / 2);
    }
    if (clip_) {
        clip_->setContentSize(Size(std::max(0.0f, size_.width - 2 * kClipInset), size_.height));
        clip_->setPosition(kClipInset, 0);
    }
    placeText();
}

void EditBox::placeText() {
    if (!textLabel_) return;
    // Label positions are in the clipping node's space, which starts kClipInset into the box.
    const float left = kInset - kClipInset;
    const float right = size_.width - kInset - kClipInset;
    placeholderLabel_->setPosition(left, size_.height / 2);
    // While typing, a text wider than the box shows its end, where the next letter goes.
    const float width = textLabel_->getRenderedWidth();
    const bool showEnd = editing_ && width > right - left;
    textLabel_->setPosition(showEnd ? right - width : left, size_.height / 2);
}

void EditBox::refresh() {
    if (!textLabel_) return;
    // Only what can show is laid out: the start of a long text, or its end while typing.
    const bool longText = text_.size() > kMaxShownCharacters && characterCount(text_) > kMaxShownCharacters;
    textLabel_->setString(longText ? someCharacters(text_, kMaxShownCharacters, editing_) : text_);
    textLabel_->setFontName(fontName_);
    textLabel_->setFontSize(fontSize_);
    textLabel_->setTextColor(fontColor_);
    placeholderLabel_->setString(placeholder_);
    placeholderLabel_->setFontName(placeholderFontName_);
    placeholderLabel_->setFontSize(placeholderFontSize_);
    placeholderLabel_->setTextColor(placeholderColor_);
    // The placeholder stands in for an empty text, also while editing.
    textLabel_->setVisible(!text_.empty());
    placeholderLabel_->setVisible(text_.empty());
    placeText();
}

void EditBox::setText(const std::string& text) {
    text_ = text;
    refresh();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refresh();
}

void EditBox::setFont(const std::string& name, float size) {
    fontName_ = name;
    fontSize_ = size;
    refresh();
}

void EditBox::setFontName(const std::string& name) {
    fontName_ = name;
    refresh();
}

void EditBox::setFontSize(float size) {
    fontSize_ = size;
    refresh();
}

void EditBox::setFontColor(const Color3B& color) {
    fontColor_ = color;
    refresh();
}

void EditBox::setPlaceholderFont(const std::string& name, float size) {
    placeholderFontName_ = name;
    placeholderFontSize_ = size;
    refresh();
}

void EditBox::setPlaceholderFontName(const std::string& name) {
    placeholderFontName_ = name;
    refresh();
}

void EditBox::setPlaceholderFontSize(float size) {
    placeholderFontSize_ = size;
    refresh();
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    placeholderColor_ = color;
    refresh();
}

size_t EditBox::characterCount(const std::string& utf8) {
    size_t n = 0;
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    while (p < end) {
        Utf8Char c = decodeUtf8(std::string_view(p, end - p));
        p += c.state == Utf8Char::State::Valid ? c.length : 1;  // a stray byte counts as one
        ++n;
    }
    return n;
}

// --- editing -----------------------------------------------------------------------------------------

bool EditBox::hit(const Touch* touch) const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    Vec2 p = convertTouchToNodeSpace(touch);
    return Rect(0, 0, size_.width, size_.height).containsPoint(p);
}

bool EditBox::onTouchBegan(Touch* touch) { return hit(touch); }

void EditBox::onTouchEnded(Touch* touch) {
    if (hit(touch)) beginEditing();
}

void EditBox::beginEditing() {
    if (editing_ || !isRunning()) return;
    auto self = weak_from_this().lock();
    if (!self) return;
    editing_ = true;
    refresh();
    // `self` keeps the box alive through the delegate's call (it may remove the box).
    Engine::get().input().setTextFocus(self);
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::endEditing() {
    if (!editing_) return;
    editing_ = false;
    refresh();
    auto self = weak_from_this().lock();
    if (Engine::exists()) Engine::get().input().clearTextFocus(this);
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
}

void EditBox::onExit() {
    Node::onExit();
    // Leaving the scene ends the editing.
    if (Engine::exists()) Engine::get().input().clearTextFocus(this);
}

void EditBox::onFocusLost() {
    // The focus went elsewhere (another box, a touch outside, the scene left).
    if (!editing_) return;
    editing_ = false;
    refresh();
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
}

bool EditBox::insert(const std::string& utf8) {
    bool changed = false;
    size_t count = characterCount(text_);
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    while (p < end) {
        Utf8Char decoded = decodeUtf8(std::string_view(p, end - p));
        if (decoded.state != Utf8Char::State::Valid) {
            ++p;  // not UTF-8: dropped
            continue;
        }
        const char32_t c = decoded.value;
        const char* next = p + decoded.length;
        bool lineBreak = c == '\n' || c == '\r';
        bool control = (c < 0x20 && !lineBreak) || c == 0x7f;
        bool refused = control || (lineBreak && singleLine());
        if (!refused) {
            if (maxLength_ > 0 && count >= static_cast<size_t>(maxLength_)) break;
            text_.append(lineBreak ? "\n" : std::string(p, next));
            ++count;
            changed = true;
        }
        p = next;
    }
    return changed;
}

void EditBox::onTextInput(const std::string& utf8) {
    if (!editing_) return;
    if (!insert(utf8)) return;
    refresh();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::onBackspace() {
    if (!editing_ || text_.empty()) return;
    // The last character goes; a broken tail (stray continuation bytes) goes one byte at a time.
    size_t cut = lastUtf8Start(text_);
    if (cut == std::string::npos ||
        decodeUtf8(std::string_view(text_).substr(cut)).state == Utf8Char::State::Invalid)
        cut = text_.size() - 1;
    text_.resize(cut);
    refresh();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::onReturnKey() {
    if (!editing_) return;
    auto self = weak_from_this().lock();
    if (delegate_) delegate_->editBoxReturn(this);
    if (!editing_) return;  // the delegate ended it
    if (singleLine() || returnType_ != KeyboardReturnType::DEFAULT) {
        endEditing();
    } else if (insert("\n")) {
        refresh();
        if (delegate_) delegate_->editBoxTextChanged(this, text_);
    }
}

}  // namespace eng

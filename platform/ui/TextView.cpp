#include "ui/TextView.h"
#include "ui/TextInputPlacement.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "ui/Keyboard.h"
#include "ui/TextDriving.h"

namespace kv {

// --- The caret above the keys ----------------------------------------------------------------------
// While a text view is typed in, the part of it the keyboard covers becomes
// room below its text (added to its bottom inset), and the text scrolls up as
// far as the caret's line needs to stand above the keys. One input is typed
// in at a time, so one room is out at a time; it goes when the typing ends.

namespace {

struct KeysRoom {
    std::weak_ptr<View> view;
    double height = 0;
    // The keys' moves while the view is typed in.
    ObserverSet observers;
};

KeysRoom& keysRoom() {
    static KeysRoom room;
    return room;
}

void setKeysRoom(TextView& view, double height) {
    KeysRoom& room = keysRoom();
    auto holder = room.view.lock();
    if (holder.get() != &view) {
        if (height == 0) return;
        if (auto* other = dynamic_cast<TextView*>(holder.get()); other && room.height != 0) setKeysRoom(*other, 0);
        room.observers.removeAll();
        room.view = view.weak_from_this();
        room.height = 0;
    }
    if (room.height == height) return;
    EdgeInsets inset = view.contentInset();
    inset.bottom += height - room.height;
    room.height = height;
    view.setContentInset(inset);
}

// How much of the view's bottom the keyboard covers; 0 when it leaves less
// than a line in sight, which no scrolling of the view itself can mend.
double keysCover(const TextView& view) {
    auto keyboard = Keyboard::shared();
    if (!keyboard->isVisible() || !view.window()) return 0;
    // The keys' top in content coordinates, as the bounds are.
    const double keysTop = view.convertRectFrom(keyboard->frame(), nullptr).minY();
    const Rect bounds = view.bounds();
    const double cover = std::clamp(bounds.maxY() - keysTop, 0.0, bounds.height());
    return bounds.height() - cover < view.caretRect().height() ? 0 : cover;
}

void keepCaretInSight(TextView& view) {
    if (!view.isEditing() || !view.isFirstResponder()) {
        setKeysRoom(view, 0);
        return;
    }
    const double cover = keysCover(view);
    setKeysRoom(view, cover);
    const Rect caret = view.caretRect();
    if (cover == 0) {
        if (view.contentSize().height > view.bounds().height()) view.scrollRectToVisible(caret, false);
        return;
    }
    Point target = view.contentOffset();
    const double shownBottom = target.y + view.bounds().height() - cover;
    if (caret.maxY() > shownBottom) target.y += caret.maxY() - shownBottom;
    if (caret.minY() < target.y) target.y = caret.minY();
    target = view.clampedContentOffset(target);
    if (!(target == view.contentOffset())) view.setContentOffset(target, false);
}

// A screen may move its views on hearing of the keys: the caret is placed
// once every observer has done so.
void placeCaretLater(const std::weak_ptr<View>& weak) {
    RunLoop::main().post([weak] {
        if (auto typed = std::dynamic_pointer_cast<TextView>(weak.lock())) keepCaretInSight(*typed);
    });
}

// The keys come and go, or change height, while the view is typed in.
void watchKeys(TextView& view) {
    KeysRoom& room = keysRoom();
    if (auto holder = room.view.lock(); holder.get() != &view) {
        if (auto* other = dynamic_cast<TextView*>(holder.get())) setKeysRoom(*other, 0);
        room.view = view.weak_from_this();
        room.height = 0;
    }
    room.observers.removeAll();
    std::weak_ptr<View> weak = view.weak_from_this();
    for (const char* name : {kKeyboardWillShowNotification, kKeyboardDidShowNotification})
        room.observers.observe(name, [weak](const Notification&) { placeCaretLater(weak); });
    placeCaretLater(weak);
}

void stopWatchingKeys(TextView& view) {
    setKeysRoom(view, 0);
    KeysRoom& room = keysRoom();
    if (room.view.lock().get() == &view) room.observers.removeAll();
}

}  // namespace

TextView::TextView() {
    setup();
}

TextView::TextView(const Rect& frame) : ScrollView(frame) {
    setup();
}

void TextView::setup() {
    driving::registerTextReaders();
    setBackgroundColor(Color::white());
    updateContentSize();
}

void TextView::setText(std::string text) {
    replaceTextFromCode(std::move(text));
}

void TextView::setFont(const Font& font) {
    if (font == font_) return;
    font_ = font;
    textStorageDidChange();
}

void TextView::setTextColor(const Color& color) {
    if (color == textColor_) return;
    textColor_ = color;
    setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    setNeedsDisplay();
}

void TextView::setEditable(bool editable) {
    if (editable == editable_) return;
    editable_ = editable;
    if (!editable_ && isFirstResponder()) resignFirstResponder();
}

void TextView::setTextContainerInset(const EdgeInsets& inset) {
    if (inset == inset_) return;
    inset_ = inset;
    textStorageDidChange();
}

void TextView::setDelegate(TextViewDelegate* delegate) {
    delegate_ = delegate;
    ScrollView::setDelegate(delegate);
}

// --- Size -----------------------------------------------------------------------------------------

namespace {
TextStyle viewStyle(const TextView& view) {
    TextStyle style;
    style.font = view.font();
    style.color = view.textColor();
    style.alignment = view.textAlignment();
    style.lineBreak = LineBreakMode::WordWrap;
    return style;
}
}  // namespace

TextStyle TextView::textStyle() const {
    return viewStyle(*this);
}

double TextView::heightForWidth(double width) const {
    return heightForText(text(), width);
}

double TextView::heightForText(std::string_view text, double width) const {
    const double textWidth = std::max(1.0, width - inset_.left - inset_.right - 2 * kLineFragmentPadding);
    double textHeight = std::ceil(font_.lineHeight());
    if (!text.empty()) {
        AttributedText shown{std::string(text)};
        textHeight =
            std::max(textHeight, layoutText(shown, textStyle(), {textWidth, kTextUnbounded}).size.height);
    }
    return std::ceil(textHeight + inset_.top + inset_.bottom);
}

Size TextView::sizeThatFits(Size size) const {
    const double width = size.width > 0 ? size.width : bounds().width();
    return Size{width, heightForWidth(width)};
}

void TextView::updateContentSize() {
    const double width = bounds().width();
    setContentSize(Size{width, heightForWidth(width)});
}

void TextView::layoutSubviews() {
    ScrollView::layoutSubviews();
    updateContentSize();
}

Rect TextView::caretRect() const {
    const double x0 = inset_.left + kLineFragmentPadding;
    const double y0 = inset_.top;
    const double line = std::ceil(font_.lineHeight());
    std::string before = substringToIndex(text(), selectedRange().location);
    if (before.empty()) return Rect(x0, y0, 2, line);
    const double textWidth =
        std::max(1.0, bounds().width() - inset_.left - inset_.right - 2 * kLineFragmentPadding);
    TextFrame frame = layoutText(before, textStyle(), {textWidth, kTextUnbounded});
    // A text that ends in a line break puts the caret on the next line.
    if (hasSuffix(before, "\n")) return Rect(x0, y0 + frame.size.height, 2, line);
    return Rect(x0 + frame.lastLine.maxX(), y0 + frame.lastLine.minY(), 2, frame.lastLine.height());
}

// --- Drawing -------------------------------------------------------------------------------------------

TextViewText shownTextOf(const TextView& view) {
    const EdgeInsets& inset = view.textContainerInset();
    const double x0 = inset.left + TextView::kLineFragmentPadding;
    const double width =
        std::max(1.0, view.bounds().width() - inset.left - inset.right - 2 * TextView::kLineFragmentPadding);
    TextViewText shown{AttributedText(view.text()), viewStyle(view), Rect(x0, inset.top, width, kTextUnbounded)};
    if (view.markedTextRange()) shown.text.addUnderline(*view.markedTextRange());
    return shown;
}

void TextView::draw(cairo_t* cr, const Rect&) {
    if (hasText()) {
        const TextViewText shown = shownTextOf(*this);
        drawText(cr, shown.text, shown.style, shown.rect);
    }
    if (isEditing() && isFirstResponder()) {
        Rect caret = caretRect();
        drawTextCaret(cr, caret.origin, caret.height());
    }
}

// --- Editing -------------------------------------------------------------------------------------------

bool TextView::canBecomeFirstResponder() const {
    return editable_ && isUserInteractionEnabled();
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    std::shared_ptr<View> keep = weak_from_this().lock();
    return beginEditingSession([this] { return ScrollView::becomeFirstResponder(); });
}

bool TextView::resignFirstResponder() {
    std::shared_ptr<View> keep = weak_from_this().lock();
    return endEditingSession([this] { return ScrollView::resignFirstResponder(); });
}

void TextView::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
    // The screen behind sees the touch first (it may close another field's
    // keyboard), then the tap starts editing here.
    ScrollView::touchesEnded(touches, event);
    if (editable_ && !isFirstResponder()) becomeFirstResponder();
}

bool TextView::shouldBeginEditing() {
    return !delegate_ || delegate_->textViewShouldBeginEditing(*this);
}

bool TextView::shouldEndEditing() {
    return !delegate_ || delegate_->textViewShouldEndEditing(*this);
}

void TextView::didBeginEditing() {
    setNeedsDisplay();
    watchKeys(*this);
    if (delegate_) delegate_->textViewDidBeginEditing(*this);
    NotificationCenter::defaultCenter().post(kTextViewTextDidBeginEditingNotification, this);
}

void TextView::didEndEditing() {
    setNeedsDisplay();
    stopWatchingKeys(*this);
    if (delegate_) delegate_->textViewDidEndEditing(*this);
    NotificationCenter::defaultCenter().post(kTextViewTextDidEndEditingNotification, this);
}

bool TextView::shouldChangeText(Range range, const std::string& replacement) {
    if (!editable_) return false;
    return !delegate_ || delegate_->textViewShouldChangeTextInRange(*this, range, replacement);
}

void TextView::textDidChange() {
    std::shared_ptr<View> keep = weak_from_this().lock();
    // Typing keeps the caret in sight.
    if (isEditing() && isFirstResponder()) {
        keepCaretInSight(*this);
    } else if (contentSize().height > bounds().height()) {
        scrollRectToVisible(caretRect(), false);
    }
    if (delegate_) delegate_->textViewDidChange(*this);
    NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification, this);
}

void TextView::textStorageDidChange() {
    updateContentSize();
    setNeedsDisplay();
}

}  // namespace kv

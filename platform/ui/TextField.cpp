/*
 * Lays out, draws and runs a one-line text input, leaving the text storage and the selection to
 * its base classes. The setters only store values and ask for a new layout or drawing.
 * layoutSubviews() places the side views and the clear button, while textRectForBounds() gives the
 * text what room they leave. shownLineOf() turns the field's state into one positioned line with
 * its caret, which draw() paints inside a clip. The editing hooks ask the delegate for permission
 * beforehand and report afterwards to the delegate, the control's targets and the notification
 * center.
 */
#include "ui/TextField.h"
#include "ui/TextInputPlacement.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "foundation/NotificationCenter.h"
#include "ui/Button.h"
#include "ui/Renderer.h"
#include "ui/TextDriving.h"

namespace kv {

namespace {

constexpr double kClearButtonSide = 19;

// The grey round "x" of the platform's clear button.
class ClearButton : public Button {
  public:
    // The button draws its cross and has no title, so the label is what names it to accessibility.
    ClearButton() : Button(ButtonType::Custom) { setAccessibilityLabel("清除文本"); }
    void draw(cairo_t* cr, const Rect&) override {
        const Rect b = bounds();
        // Leaves 2 points around the circle: at the field's 19-point button size the circle is 15
        // wide and each arm of the cross reaches 3 points from the center.
        const double side = std::min(b.width(), b.height()) - 4;
        const Point c = b.center();
        addPath(cr, Path::ellipse(Rect(c.x - side / 2, c.y - side / 2, side, side)));
        fillCurrentPath(cr, isHighlighted() ? Color::white(0.45) : Color::white(0.7));
        const double arm = side * 0.2;
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 1.5);
        cairo_move_to(cr, c.x - arm, c.y - arm);
        cairo_line_to(cr, c.x + arm, c.y + arm);
        cairo_move_to(cr, c.x + arm, c.y - arm);
        cairo_line_to(cr, c.x - arm, c.y + arm);
        cairo_stroke(cr);
    }
};

// The space kept between the field's edge and its text, shared by the text rectangle, the clear
// button and sizeThatFits() so that they agree.
double borderInset(TextBorderStyle style) {
    switch (style) {
        case TextBorderStyle::None:
            return 0;
        case TextBorderStyle::Line:
        case TextBorderStyle::Bezel:
            return 2;
        case TextBorderStyle::RoundedRect:
            return 7;
    }
    return 0;
}

// One bullet per whole character, so an emoji is one bullet too.
std::string bullets(std::string_view s) {
    std::string out;
    std::size_t i = 0;
    const std::size_t length = utf16Length(s);
    while (i < length) {
        Range c = rangeOfComposedCharacterSequence(s, i);
        // Without progress the loop would never end, so a missing or empty range stops it.
        if (!c.found() || c.length == 0) break;
        out += "\u2022";
        i = c.end();
    }
    return out;
}

}  // namespace

TextField::TextField() {
    setup();
}

TextField::TextField(const Rect& frame) : Control(frame) {
    setup();
}

TextField::~TextField() = default;

void TextField::setup() {
    // Done here because both constructors come through setup(), so a driver can read the text of
    // any field that exists.
    driving::registerTextReaders();
    clearButton_ = std::make_shared<ClearButton>();
    clearButton_->addTarget([this](Control&) { clearTapped(); }, ControlEvents::TouchUpInside);
}

// --- Text -----------------------------------------------------------------------------------

void TextField::setText(std::string text) {
    replaceTextFromCode(std::move(text));
}

void TextField::setPlaceholder(std::string placeholder) {
    // An unchanged value returns early and costs no redraw; the font, color and alignment setters
    // do the same.
    if (placeholder == placeholder_) return;
    placeholder_ = std::move(placeholder);
    setNeedsDisplay();
}

void TextField::setPlaceholderColor(const Color& color) {
    if (color == placeholderColor_) return;
    placeholderColor_ = color;
    setNeedsDisplay();
}

void TextField::setFont(const Font& font) {
    if (font == font_) return;
    font_ = font;
    setNeedsDisplay();
}

void TextField::setTextColor(const Color& color) {
    if (color == textColor_) return;
    textColor_ = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    setNeedsDisplay();
}

std::string TextField::displayedText() const {
    // Offsets into text() do not fit the bullets: an emoji of two UTF-16 units shows as one
    // bullet. Code that measures part of a secure field must cut text() first and then turn the
    // part into bullets, as shownLineOf() does.
    return isSecureTextEntry() ? bullets(text()) : text();
}

// --- Look -------------------------------------------------------------------------------------

void TextField::setBorderStyle(TextBorderStyle style) {
    if (style == borderStyle_) return;
    borderStyle_ = style;
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setBackground(ImagePtr image) {
    background_ = std::move(image);
    setNeedsDisplay();
}

void TextField::setLeftView(std::shared_ptr<View> view) {
    if (view == leftView_) return;
    // Removed only while it is still this field's child, since the view may have been moved to
    // another parent meanwhile. The new view is not added here; the next layout does that if its
    // mode lets it show.
    if (leftView_ && leftView_->superview() == this) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    setNeedsLayout();
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
    // The mode decides both whether the view is a child and how much room the text gets, so it
    // needs layout as well as drawing.
    leftViewMode_ = mode;
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setRightView(std::shared_ptr<View> view) {
    if (view == rightView_) return;
    if (rightView_ && rightView_->superview() == this) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    setNeedsLayout();
}

void TextField::setRightViewMode(TextFieldViewMode mode) {
    rightViewMode_ = mode;
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
    clearButtonMode_ = mode;
    setNeedsLayout();
    setNeedsDisplay();
}

// The answer for the two editing modes changes with isEditing(), which is why didBeginEditing()
// and didEndEditing() ask for a new layout.
bool TextField::shows(TextFieldViewMode mode) const {
    switch (mode) {
        case TextFieldViewMode::Never:
            return false;
        case TextFieldViewMode::WhileEditing:
            return isEditing();
        case TextFieldViewMode::UnlessEditing:
            return !isEditing();
        case TextFieldViewMode::Always:
            return true;
    }
    return false;
}

bool TextField::clearButtonShows() const {
    // An empty field has nothing to clear, so the button stays away even in the Always mode.
    return hasText() && shows(clearButtonMode_);
}

// --- Placement -----------------------------------------------------------------------------------

Rect TextField::borderRectForBounds(const Rect& bounds) const {
    return bounds;
}

Rect TextField::leftViewRectForBounds(const Rect& bounds) const {
    if (!leftView_) return Rect();
    // Only the size of the view's own frame counts; its origin is replaced. A view 20 points high
    // in a field 44 high is put 12 points from the top.
    Size s = leftView_->frame().size;
    return Rect(bounds.minX(), bounds.minY() + (bounds.height() - s.height) / 2, s.width, s.height);
}

Rect TextField::rightViewRectForBounds(const Rect& bounds) const {
    if (!rightView_) return Rect();
    Size s = rightView_->frame().size;
    return Rect(bounds.maxX() - s.width, bounds.minY() + (bounds.height() - s.height) / 2, s.width, s.height);
}

Rect TextField::clearButtonRectForBounds(const Rect& bounds) const {
    // Without a border the gap to the right edge is 3 points; with RoundedRect it is max(3, 7 - 1)
    // = 6, so in a field 200 wide the button spans 175 to 194.
    double right = bounds.maxX() - std::max(3.0, borderInset(borderStyle_) - 1);
    // A visible right view takes the edge, and the button moves to 2 points left of it.
    if (rightView_ && shows(rightViewMode_)) right = rightViewRectForBounds(bounds).minX() - 2;
    return Rect(right - kClearButtonSide, bounds.minY() + (bounds.height() - kClearButtonSide) / 2,
                kClearButtonSide, kClearButtonSide);
}

// Starts from the border inset on both sides, then narrows past whatever is showing. A RoundedRect
// field 200 wide starts with 7 to 193; a visible clear button at 175 pulls the right end to 173,
// leaving 166 points.
Rect TextField::textRectForBounds(const Rect& bounds) const {
    const double inset = borderInset(borderStyle_);
    double left = bounds.minX() + inset;
    double right = bounds.maxX() - inset;
    // Taking the larger value keeps the border inset when the left view is narrower than it.
    if (leftView_ && shows(leftViewMode_)) left = std::max(left, leftViewRectForBounds(bounds).maxX());
    if (rightView_ && shows(rightViewMode_)) right = std::min(right, rightViewRectForBounds(bounds).minX());
    if (clearButtonShows()) right = std::min(right, clearButtonRectForBounds(bounds).minX() - 2);
    // Side views wider than the field would make the width negative; zero makes the area empty,
    // and shownLineOf() then lays out no text.
    return Rect(left, bounds.minY(), std::max(0.0, right - left), bounds.height());
}

Rect TextField::placeholderRectForBounds(const Rect& bounds) const {
    return textRectForBounds(bounds);
}

Rect TextField::editingRectForBounds(const Rect& bounds) const {
    return textRectForBounds(bounds);
}

// Brings one side view in line with its mode. A view already in place only gets a new frame, so
// repeated layouts do not add it again, and a hidden one is removed only if it is this field's
// child.
void TextField::placeOverlayView(const std::shared_ptr<View>& view, bool show, const Rect& rect) {
    if (!view) return;
    if (show) {
        if (view->superview() != this) addSubview(view);
        view->setFrame(rect);
    } else if (view->superview() == this) {
        view->removeFromSuperview();
    }
}

void TextField::layoutSubviews() {
    // All three rectangles come from the same bounds and modes that textRectForBounds() uses, so
    // the text and the overlays stay clear of each other.
    const Rect b = bounds();
    placeOverlayView(leftView_, shows(leftViewMode_), leftViewRectForBounds(b));
    placeOverlayView(rightView_, shows(rightViewMode_), rightViewRectForBounds(b));
    std::shared_ptr<View> clear = clearButton_;
    placeOverlayView(clear, clearButtonShows(), clearButtonRectForBounds(b));
}

// The offered size is ignored: the width follows the shown text, or the placeholder when there is
// none, plus insets and visible side views. With a line height of 20, a RoundedRect field is
// max(30, 24) = 30 high, a Line field 24 and a borderless one 20.
Size TextField::sizeThatFits(Size) const {
    const double line = std::ceil(font_.lineHeight());
    const double inset = borderInset(borderStyle_);
    std::string shown = hasText() ? displayedText() : placeholder_;
    double width = measureText(shown, font_).width + 2 * inset;
    if (leftView_ && shows(leftViewMode_)) width += leftView_->frame().width();
    if (rightView_ && shows(rightViewMode_)) width += rightView_->frame().width();
    double height =
        borderStyle_ == TextBorderStyle::RoundedRect ? std::max(30.0, line + 4) : line + 2 * inset;
    return Size{std::ceil(width), height};
}

// --- Drawing -------------------------------------------------------------------------------------

namespace {
TextStyle fieldStyle(const TextField& field) {
    TextStyle style;
    style.font = field.font();
    // A disabled field keeps its color at half the opacity, so an alpha of 0.8 becomes 0.4.
    style.color = field.isEnabled() ? field.textColor() : field.textColor().withAlpha(field.textColor().a * 0.5);
    style.numberOfLines = 1;
    // Clipping instead of an ellipsis lets shownLineOf() slide a long line sideways under the
    // caret.
    style.lineBreak = LineBreakMode::Clip;
    return style;
}
}  // namespace

TextStyle TextField::textStyle() const {
    return fieldStyle(*this);
}

void TextField::draw(cairo_t* cr, const Rect&) {
    const Rect b = bounds();
    const Rect border = borderRectForBounds(b);
    // Skipped for RoundedRect, whose opaque white fill would cover the image.
    if (background_ && borderStyle_ != TextBorderStyle::RoundedRect) background_->drawInRect(cr, b);
    switch (borderStyle_) {
        case TextBorderStyle::None:
            break;
        case TextBorderStyle::Line:
        case TextBorderStyle::Bezel: {
            const Color c = borderStyle_ == TextBorderStyle::Line ? Color::white(0.2) : Color::white(0.55);
            cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
            cairo_set_line_width(cr, 1);
            // A stroke is centered on its path, so the half-point offset keeps the 1-point line
            // inside the border: for a width of 100 the path runs from 0.5 to 99.5 and the ink
            // from 0 to 100.
            cairo_rectangle(cr, border.minX() + 0.5, border.minY() + 0.5, border.width() - 1,
                            border.height() - 1);
            cairo_stroke(cr);
            break;
        }
        case TextBorderStyle::RoundedRect:
            addPath(cr, Path::roundedRect(border.insetBy(0.5, 0.5), 5));
            fillCurrentPath(cr, Color::white());
            addPath(cr, Path::roundedRect(border.insetBy(0.5, 0.5), 5));
            cairo_set_source_rgba(cr, 0.8, 0.8, 0.8, 1);
            cairo_set_line_width(cr, 0.5);
            cairo_stroke(cr);
            break;
    }

    const TextFieldLine line = shownLineOf(*this);
    if (line.clip.isEmpty()) return;
    // The clip keeps a scrolled line off the side views and the border; restoring lifts it for
    // whatever is drawn next.
    cairo_save(cr);
    cairo_rectangle(cr, line.clip.minX(), line.clip.minY(), line.clip.width(), line.clip.height());
    cairo_clip(cr);
    if (!line.text.text.empty()) drawText(cr, line.text, line.style, line.rect);
    if (line.editing) drawTextCaret(cr, Point{line.caretX, line.rect.minY()}, line.rect.height());
    cairo_restore(cr);
}

// Works out what the text area shows, as plain data with no drawing. It picks the text or
// placeholder, sets its vertical place, then its horizontal place by alignment, and last shifts
// the line if the caret would fall outside.
TextFieldLine shownLineOf(const TextField& field) {
    TextFieldLine line;
    const Rect b = field.bounds();
    const bool editing = field.isEditing() && field.isFirstResponder();
    const Rect area = editing ? field.editingRectForBounds(b) : field.textRectForBounds(b);
    line.clip = area;
    line.editing = editing;
    // With no room, the result carries just the clip and the editing flag, so callers must check
    // the clip before using the rest.
    if (area.isEmpty()) return line;

    const bool showPlaceholder = !field.hasText();
    AttributedText shown(showPlaceholder ? field.placeholder() : field.displayedText());
    TextStyle style = fieldStyle(field);
    if (showPlaceholder) style.color = field.placeholderColor();
    // The marked range counts units of text(), so it is applied only when that very text is shown,
    // not to bullets or the placeholder.
    if (!showPlaceholder && field.markedTextRange() && !field.isSecureTextEntry())
        shown.addUnderline(*field.markedTextRange());

    const double lineHeight = std::ceil(field.font().lineHeight());
    double y = area.minY() + (area.height() - lineHeight) / 2;
    switch (field.contentVerticalAlignment()) {
        case ContentVerticalAlignment::Top:
        case ContentVerticalAlignment::Fill:
            y = area.minY();
            break;
        case ContentVerticalAlignment::Bottom:
            y = area.maxY() - lineHeight;
            break;
        case ContentVerticalAlignment::Center:
            break;
    }
    const double width = shown.text.empty() ? 0 : layoutText(shown, style).size.width;
    double x = area.minX();
    // In an area from 7 to 173 the middle is 90, so centered text 60 wide starts at 60.
    if (field.textAlignment() == TextAlignment::Center) x = area.midX() - width / 2;
    if (field.textAlignment() == TextAlignment::Right) x = area.maxX() - width;

    // While editing, the line scrolls so the caret stays in view.
    double caretX = x;
    if (editing && !showPlaceholder) {
        // The caret's place is the width of the text before the selection start. The cut is made
        // in text() units and only then turned into bullets, because the two strings can differ in
        // length.
        std::string before = substringToIndex(field.text(), field.selectedRange().location);
        if (field.isSecureTextEntry()) before = bullets(before);
        caretX = x + (before.empty() ? 0 : layoutText(AttributedText(before), style).size.width);
        // Keeps 2 points free for the caret. With the area ending at 173 and the caret at 200, the
        // shift is 29: text starting at 7 moves to -22 and the caret lands on 171.
        if (caretX > area.maxX() - 2) {
            const double shift = caretX - (area.maxX() - 2);
            x -= shift;
            caretX -= shift;
        }
    }
    line.text = std::move(shown);
    line.style = style;
    line.rect = Rect(x, y, width + 4, lineHeight);
    line.caretX = caretX;
    return line;
}

// --- Editing -----------------------------------------------------------------------------------------

bool TextField::canBecomeFirstResponder() const {
    return isEnabled() && isUserInteractionEnabled();
}

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    // A delegate or an action may drop the last outside reference during the call; this one keeps
    // the field alive until the method returns. The other methods with such a local do it for the
    // same reason.
    std::shared_ptr<View> keep = weak_from_this().lock();
    // The base method is named explicitly, since a plain call would come straight back into this
    // override.
    return beginEditingSession([this] { return Control::becomeFirstResponder(); });
}

bool TextField::resignFirstResponder() {
    std::shared_ptr<View> keep = weak_from_this().lock();
    return endEditingSession([this] { return Control::resignFirstResponder(); });
}

void TextField::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
    // Read before the base class handles the lift, which may end the tracking.
    const bool wasTracking = isTracking();
    std::shared_ptr<View> keep = weak_from_this().lock();
    Control::touchesEnded(touches, event);
    // Editing starts only for a tracked touch that lifted inside, after the base class has handled
    // it.
    if (wasTracking && isTouchInside() && isEnabled()) becomeFirstResponder();
}

bool TextField::shouldBeginEditing() {
    // Without a delegate the answer is yes, here and in the other questions put to it.
    return !delegate_ || delegate_->textFieldShouldBeginEditing(*this);
}

bool TextField::shouldEndEditing() {
    return !delegate_ || delegate_->textFieldShouldEndEditing(*this);
}

// Layout is asked for because side views may appear or vanish with editing. The delegate hears
// first, then the control's targets, then the notification's observers; didEndEditing() keeps the
// same order.
void TextField::didBeginEditing() {
    setNeedsLayout();
    setNeedsDisplay();
    if (delegate_) delegate_->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEvents::EditingDidBegin);
    NotificationCenter::defaultCenter().post(kTextFieldTextDidBeginEditingNotification, this);
}

void TextField::didEndEditing() {
    setNeedsLayout();
    setNeedsDisplay();
    if (delegate_) delegate_->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEvents::EditingDidEnd);
    NotificationCenter::defaultCenter().post(kTextFieldTextDidEndEditingNotification, this);
}

bool TextField::shouldChangeText(Range range, const std::string& replacement) {
    return !delegate_ || delegate_->textFieldShouldChangeCharactersInRange(*this, range, replacement);
}

void TextField::textDidChange() {
    sendActionsForControlEvents(ControlEvents::EditingChanged);
    NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, this);
}

void TextField::textStorageDidChange() {
    // The text going from empty to filled, or back, can show or hide the clear button, so
    // redrawing alone is not enough.
    setNeedsLayout();
    setNeedsDisplay();
}

bool TextField::handleReturnKey() {
    std::shared_ptr<View> keep = weak_from_this().lock();
    // A refusal still returns true; it only skips the exit event and leaves the field editing.
    if (delegate_ && !delegate_->textFieldShouldReturn(*this)) return true;
    // As on the platform: with an action for the exit event, return ends editing.
    if (allControlEvents() & ControlEvents::EditingDidEndOnExit) {
        // The action runs while the field is still first responder, and editing is ended after it.
        sendActionsForControlEvents(ControlEvents::EditingDidEndOnExit);
        resignFirstResponder();
    }
    return true;
}

void TextField::stateDidChange() {
    setNeedsDisplay();
}

void TextField::clearTapped() {
    std::shared_ptr<View> keep = weak_from_this().lock();
    if (delegate_ && !delegate_->textFieldShouldClear(*this)) return;
    // Checked after the delegate's answer, as the delegate may itself have emptied the field.
    if (!hasText()) return;
    replaceTextFromCode(std::string());
    // Called explicitly so that clearing by the button reaches the EditingChanged targets and the
    // observers, as an edit does.
    textDidChange();
}

}  // namespace kv

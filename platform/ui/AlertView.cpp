/*
 * Shows a modal alert box and reports to its delegate how it was closed. Titles, cancel index and
 * text fields are plain state that can be set before show(); relayout turns them into buttons,
 * frames and separator lines, and runs again whenever they change on screen. The shown alerts sit
 * in one shared list that keeps them alive, and only the newest has a visible backdrop. Closing
 * goes from buttonTapped through dismissWithClickedButtonIndex to finishDismissal, with visible_
 * and dismissing_ guarding against a second run.
 */
#include "ui/AlertView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "foundation/Singleton.h"
#include "ui/Animation.h"
#include "ui/Backdrop.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/TextLayout.h"
#include "ui/Window.h"

namespace kv {

namespace {

constexpr double kSide = 16;
constexpr double kButtonHeight = 44;
const Color kTint = Color::rgb(0, 122, 255);

// The width a centred text of several lines is wrapped to within `inner`: a
// little narrower when its last line would hold a lone character (a word of
// two ideographs such as "位置" would be torn apart), so that the last line
// takes the character before it too.
double wrapWidthWithoutOrphan(const Label& label, double inner) {
    TextStyle style;
    style.font = label.font();
    style.numberOfLines = 0;
    const AttributedText text(label.text());
    const TextFrame whole = layoutText(text, style, {inner, kTextUnbounded});
    const double em = label.font().pointSize();
    // One and a half ems lies between one ideograph and two, so only a lone character on the last
    // line counts. For the 13 point message within 238, a last line up to 19.5 wide leads to a
    // trial at 218.5.
    if (whole.lineCount < 2 || whole.lastLine.width() > 1.5 * em) return inner;
    const double narrower = inner - 1.5 * em;
    const TextFrame tried = layoutText(text, style, {narrower, kTextUnbounded});
    // Only when that keeps the line count: a longer alert is worse than a lone character.
    return tried.lineCount == whole.lineCount ? narrower : inner;
}

// The alerts on screen, oldest first; they live while they are here.
struct ShownAlerts {
    std::vector<std::shared_ptr<AlertView>> alerts;
};

}  // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : View(Rect(0, 0, kWidth, 100)),
      title_(std::move(title)),
      message_(std::move(message)),
      delegate_(std::move(delegate)) {
    setBackgroundColor(Color::white(0.97));
    layer()->setCornerRadius(7);
    setClipsToBounds(true);

    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::boldSystem(17));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setText(title_);
    messageLabel_ = std::make_shared<Label>();
    messageLabel_->setFont(Font::system(13));
    messageLabel_->setTextAlignment(TextAlignment::Center);
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setText(message_);

    // The cancel title goes in first, which gives it index 0 and starts the others at 1. Without
    // it cancelIndex_ stays -1 and the others start at 0.
    if (cancelButtonTitle) {
        titles_.push_back(std::move(*cancelButtonTitle));
        cancelIndex_ = 0;
    }
    for (std::string& t : otherButtonTitles) titles_.push_back(std::move(t));
}

AlertView::~AlertView() = default;

void AlertView::setTitle(std::string title) {
    title_ = std::move(title);
    titleLabel_->setText(title_);
    if (visible_) relayout();
}

void AlertView::setMessage(std::string message) {
    message_ = std::move(message);
    messageLabel_->setText(message_);
    if (visible_) relayout();
}

long AlertView::addButtonWithTitle(std::string title) {
    titles_.push_back(std::move(title));
    if (visible_) relayout();
    return static_cast<long>(titles_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return titles_[static_cast<std::size_t>(index)];
}

void AlertView::setCancelButtonIndex(long index) {
    // An index out of range means no cancel button, so the buttons have to be added before one of
    // them is made the cancel button.
    cancelIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
    if (visible_) relayout();
}

// With the cancel button at 0 this gives 1, and without a cancel button 0. An alert holding only a
// cancel button gives -1, for which buttonAtIndex returns null.
long AlertView::firstOtherButtonIndex() const {
    for (long i = 0; i < numberOfButtons(); ++i) {
        if (i != cancelIndex_) return i;
    }
    return -1;
}

std::shared_ptr<Button> AlertView::buttonAtIndex(long index) const {
    // Checked against buttons_ and not titles_, because the Button objects exist only after
    // relayout has run; until the first show() the result is null for any index.
    if (index < 0 || static_cast<std::size_t>(index) >= buttons_.size()) return nullptr;
    return buttons_[static_cast<std::size_t>(index)];
}

void AlertView::setAlertViewStyle(AlertViewStyle style) {
    if (style == style_) return;
    style_ = style;
    // The old fields leave the view and are replaced, so text typed under the former style is
    // gone. Setting the same style again returns earlier and keeps it.
    for (auto& f : fields_) f->removeFromSuperview();
    fields_.clear();
    const int count = style == AlertViewStyle::Default                 ? 0
                      : style == AlertViewStyle::LoginAndPasswordInput ? 2
                                                                       : 1;
    for (int i = 0; i < count; ++i) {
        auto field = std::make_shared<TextField>();
        field->setBorderStyle(TextBorderStyle::Line);
        field->setFont(Font::system(13));
        field->setBackgroundColor(Color::white());
        const bool secure = style == AlertViewStyle::SecureTextInput || (count == 2 && i == 1);
        field->setSecureTextEntry(secure);
        // The field belongs to the alert, so a strong pointer in its handler would form a cycle
        // and neither would be freed.
        std::weak_ptr<View> weak = weak_from_this();
        field->addTarget(
            [weak](Control&) {
                if (auto self = std::static_pointer_cast<AlertView>(weak.lock()))
                    self->updateFirstOtherButton();
            },
            ControlEvents::EditingChanged);
        // The return key ends the typing: the keys go, the text stays for the buttons.
        field->addTarget([](Control&) {}, ControlEvents::EditingDidEndOnExit);
        fields_.push_back(field);
    }
    if (visible_) relayout();
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(long index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= fields_.size()) return nullptr;
    return fields_[static_cast<std::size_t>(index)];
}

// --- Layout ----------------------------------------------------------------------------------

std::vector<long> AlertView::displayOrder() const {
    std::vector<long> order;
    const long n = numberOfButtons();
    // Two buttons share a row in index order unless the cancel button is 1, which puts it first.
    // Other counts are stacked with the cancel button last: three buttons with cancel at 0 give 1,
    // 2, 0.
    if (n == 2) {
        // Side by side, the cancel button on the left.
        if (cancelIndex_ == 1) return {1, 0};
        return {0, 1};
    }
    for (long i = 0; i < n; ++i) {
        if (i != cancelIndex_) order.push_back(i);
    }
    if (cancelIndex_ >= 0) order.push_back(cancelIndex_);
    return order;
}

// Makes new Button objects for all titles, so pointers obtained from buttonAtIndex before a
// relayout no longer belong to the alert, and an enabled state set on them is not carried over.
void AlertView::rebuildButtons() {
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    for (long i = 0; i < numberOfButtons(); ++i) {
        auto button = std::make_shared<Button>(ButtonType::Custom);
        button->setTitle(titles_[static_cast<std::size_t>(i)]);
        button->setTitleColor(kTint);
        button->setTitleColor(kTint.withAlpha(0.35), ControlState::Disabled);
        button->titleLabel()->setFont(i == cancelIndex_ ? Font::boldSystem(17) : Font::system(17));
        std::weak_ptr<View> weak = weak_from_this();
        button->addTarget(
            [weak, i](Control&) {
                if (auto self = std::static_pointer_cast<AlertView>(weak.lock())) self->buttonTapped(i);
            },
            ControlEvents::TouchUpInside);
        buttons_.push_back(button);
        addSubview(button);
    }
}

// Stacks the content from y = 20 downwards, and y ends as the alert's height. With a title 21
// high, a message 16 high and two buttons, the buttons start at 20 + 21 + 4 + 16 + 18 = 79 and the
// height is 123.
void AlertView::relayout() {
    rebuildButtons();
    const double inner = kWidth - 2 * kSide;
    double y = 20;
    auto place = [&](const std::shared_ptr<Label>& label, double gapAfter) {
        if (label->text().empty()) {
            label->removeFromSuperview();
            return;
        }
        if (label->superview() != this) addSubview(label);
        const double width = wrapWidthWithoutOrphan(*label, inner);
        const double h = label->sizeThatFits({width, kTextUnbounded}).height;
        // A label narrowed by wrapWidthWithoutOrphan is moved in by half the difference, to stay
        // centred: at width 218.5 x is 16 + 9.75, rounded to 26.
        label->setFrame(Rect(std::round(kSide + (inner - width) / 2), y, width, h));
        y += h + gapAfter;
    };
    place(titleLabel_, message_.empty() ? 0 : 4);
    place(messageLabel_, 0);
    if (!fields_.empty()) {
        y += 12;
        for (auto& f : fields_) {
            if (f->superview() != this) addSubview(f);
            f->setFrame(Rect(kSide, y, inner, 30));
            y += 30;
        }
    }
    y += buttons_.empty() ? 20 : 18;

    separatorsX_.clear();
    separatorsY_.clear();
    buttonsTop_ = y;
    const std::vector<long> order = displayOrder();
    if (order.size() == 2) {
        separatorsY_.push_back(y);
        separatorsX_.push_back(kWidth / 2);
        buttons_[static_cast<std::size_t>(order[0])]->setFrame(Rect(0, y, kWidth / 2, kButtonHeight));
        buttons_[static_cast<std::size_t>(order[1])]->setFrame(
            Rect(kWidth / 2, y, kWidth / 2, kButtonHeight));
        y += kButtonHeight;
    } else {
        for (long index : order) {
            separatorsY_.push_back(y);
            buttons_[static_cast<std::size_t>(index)]->setFrame(Rect(0, y, kWidth, kButtonHeight));
            y += kButtonHeight;
        }
    }

    // Centred in the window, above the keyboard when one is up.
    Rect area = superview() ? superview()->bounds() : Rect(0, 0, kWidth, y);
    std::shared_ptr<Keyboard> keyboard = Keyboard::shared();
    // The area ends at the keyboard's top but is no shorter than the alert, so a tall alert starts
    // at the area's top instead of above it. In a window 568 high with the keyboard at 352, an
    // alert 123 high gets y = 176 - 61.5, rounded to 115.
    if (keyboard->isVisible()) area.size.height = std::max(y, keyboard->frame().minY() - area.minY());
    setFrame(Rect(std::round(area.midX() - kWidth / 2), std::round(area.midY() - y / 2), kWidth, y));
    setNeedsDisplay();
}

void AlertView::layoutSubviews() {}

void AlertView::draw(cairo_t* cr, const Rect&) {
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0.75, 0.75, 0.78, 1);
    cairo_set_line_width(cr, 0.5);
    for (double y : separatorsY_) {
        // A line of width 0.5 is centred on its path, so the shift by 0.25 makes it cover y to y +
        // 0.5, inside the button's row.
        cairo_move_to(cr, 0, y + 0.25);
        cairo_line_to(cr, kWidth, y + 0.25);
    }
    for (double x : separatorsX_) {
        cairo_move_to(cr, x, buttonsTop_);
        cairo_line_to(cr, x, buttonsTop_ + kButtonHeight);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

// --- Showing ----------------------------------------------------------------------------------

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() {
    // Returns a copy of the list, so a caller can dismiss alerts while going through the result.
    return SharedInstance<ShownAlerts>::get()->alerts;
}

void AlertView::show() {
    if (visible_) return;
    std::shared_ptr<AlertView> self = std::static_pointer_cast<AlertView>(shared_from_this());
    std::shared_ptr<Window> window = Backdrop::hostWindow();
    if (!window) return;  // no screen to show on

    std::shared_ptr<ShownAlerts> shown = SharedInstance<ShownAlerts>::get();
    // Has to come before the push, while back() is still the alert underneath and not this one.
    if (!shown->alerts.empty()) {
        // The newest alert shows; the one under it waits.
        if (auto below = shown->alerts.back()->backdrop_.lock()) below->setHidden(true);
    }
    shown->alerts.push_back(self);
    visible_ = true;

    auto backdrop = std::make_shared<Backdrop>(Color(0, 0, 0, 0.4));
    backdrop_ = backdrop;
    backdrop->showIn(*window);
    backdrop->addSubview(self);
    // Needs the backdrop as superview, whose bounds it centres the alert in.
    relayout();
    if (!fields_.empty()) {
        fields_[0]->becomeFirstResponder();
        relayout();  // above the keyboard
    }
    // Comes after the last relayout, since each relayout replaces the buttons and with them the
    // state set here.
    updateFirstOtherButton();

    backdrop->setAlpha(0);
    View::animate(kFadeDuration, [backdrop] { backdrop->setAlpha(1); });
}

void AlertView::updateFirstOtherButton() {
    auto d = delegate_.lock();
    auto button = buttonAtIndex(firstOtherButtonIndex());
    if (!d || !button) return;
    button->setEnabled(d->alertViewShouldEnableFirstOtherButton(*this));
}

void AlertView::buttonTapped(long index) {
    if (!visible_ || dismissing_) return;
    std::shared_ptr<View> keep = shared_from_this();
    // The delegate may dismiss the alert from inside this call. The call below then finds visible_
    // false or dismissing_ true and returns, so the dismissal is reported once.
    if (auto d = delegate_.lock()) d->alertViewClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(long index, bool animated) {
    if (!visible_ || dismissing_) return;
    // Set before the keyboard goes and the delegate is told, so a dismissal started from either,
    // or a tap during the fade, is ignored.
    dismissing_ = true;
    std::shared_ptr<AlertView> self = std::static_pointer_cast<AlertView>(shared_from_this());
    endEditing(true);
    if (auto d = delegate_.lock()) d->alertViewWillDismissWithButtonIndex(*this, index);
    if (!animated) {
        finishDismissal(index);
        return;
    }
    std::shared_ptr<Backdrop> backdrop = backdrop_.lock();
    if (!backdrop) {
        finishDismissal(index);
        return;
    }
    View::animate(
        kFadeDuration, [backdrop] { backdrop->setAlpha(0); },
        [self, index](bool) { self->finishDismissal(index); });
}

void AlertView::finishDismissal(long index) {
    if (!visible_) return;
    // The shown list and the backdrop may be the last owners, and both let go below; this pointer
    // keeps the alert alive for the final delegate call.
    std::shared_ptr<AlertView> self = std::static_pointer_cast<AlertView>(shared_from_this());
    visible_ = false;
    dismissing_ = false;
    std::shared_ptr<Backdrop> backdrop = backdrop_.lock();
    removeFromSuperview();
    if (backdrop) backdrop->removeFromSuperview();
    backdrop_.reset();
    std::shared_ptr<ShownAlerts> shown = SharedInstance<ShownAlerts>::get();
    std::erase(shown->alerts, self);
    if (!shown->alerts.empty()) {
        // Brings back the newest alert left. If the one dismissed was waiting underneath, the top
        // one is already visible and this changes nothing.
        if (auto below = shown->alerts.back()->backdrop_.lock()) below->setHidden(false);
    }
    // Told last, when the state is reset and the list is updated, so the delegate can show this
    // alert again or another one from here.
    if (auto d = delegate_.lock()) d->alertViewDidDismissWithButtonIndex(*this, index);
}

}  // namespace kv

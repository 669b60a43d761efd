/*
 * Shows a bottom sheet of buttons over a dimming backdrop and reports the choice to a delegate.
 * Titles and special indexes are the lasting data; relayout() derives the buttons, group boxes and
 * separator lines from them, and draw() paints the boxes and lines. showInView() puts the sheet in
 * a backdrop and slides it up. A tap runs through buttonTapped(), dismissWithClickedButtonIndex()
 * and finishDismissal(), which send the clicked, will-dismiss and did-dismiss calls in that order.
 */
#include "ui/ActionSheet.h"

#include <cairo.h>

#include <cmath>

#include "foundation/Singleton.h"
#include "ui/Animation.h"
#include "ui/Backdrop.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/Window.h"

namespace kv {

namespace {

constexpr double kMargin = 8;
constexpr double kButtonHeight = 44;
const Color kTint = Color::rgb(0, 122, 255);
const Color kDestructive = Color::rgb(255, 59, 48);

// Holds strong references, so a sheet lives while it is shown even if its creator lets go of it.
// showInView() adds the entry and finishDismissal() removes it.
struct ShownSheets {
    std::vector<std::shared_ptr<ActionSheet>> sheets;
};

}  // namespace

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::system(13));
    titleLabel_->setTextColor(Color::rgb(143, 143, 143));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setText(title_);
    addSubview(titleLabel_);
    // The order of these calls fixes the indexes: with a destructive title, two others and a
    // cancel title they are 0, 1 and 2, and 3.
    if (destructiveButtonTitle) destructiveIndex_ = addButtonWithTitle(std::move(*destructiveButtonTitle));
    for (std::string& t : otherButtonTitles) addButtonWithTitle(std::move(t));
    if (cancelButtonTitle) cancelIndex_ = addButtonWithTitle(std::move(*cancelButtonTitle));
}

ActionSheet::~ActionSheet() = default;

void ActionSheet::setTitle(std::string title) {
    title_ = std::move(title);
    titleLabel_->setText(title_);
    if (visible_) relayout(frame().width());
}

long ActionSheet::addButtonWithTitle(std::string title) {
    titles_.push_back(std::move(title));
    // The new button gets the highest index, yet a sheet with a cancel button still draws it above
    // that one, since relayout() places cancel last.
    if (visible_) relayout(frame().width());
    return static_cast<long>(titles_.size()) - 1;
}

std::string ActionSheet::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return titles_[static_cast<std::size_t>(index)];
}

void ActionSheet::setCancelButtonIndex(long index) {
    // An index out of range clears the role instead of being kept.
    cancelIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
    if (visible_) relayout(frame().width());
}

void ActionSheet::setDestructiveButtonIndex(long index) {
    destructiveIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
    if (visible_) relayout(frame().width());
}

long ActionSheet::firstOtherButtonIndex() const {
    for (long i = 0; i < numberOfButtons(); ++i) {
        if (i != cancelIndex_ && i != destructiveIndex_) return i;
    }
    return -1;
}

std::shared_ptr<Button> ActionSheet::buttonAtIndex(long index) const {
    // Checked against the built buttons, not the titles: before the first relayout() there are
    // none and the answer is null.
    if (index < 0 || static_cast<std::size_t>(index) >= buttons_.size()) return nullptr;
    return buttons_[static_cast<std::size_t>(index)];
}

// --- Layout --------------------------------------------------------------------------------------

void ActionSheet::relayout(double width) {
    // Buttons are rebuilt from scratch on each pass, so a pointer taken earlier from
    // buttonAtIndex() no longer belongs to the sheet afterwards.
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    groups_.clear();
    separators_.clear();
    const double inner = width - 2 * kMargin;
    double y = 0;
    double groupTop = 0;
    if (!title_.empty()) {
        const double h = titleLabel_->sizeThatFits({inner - 32, kTextUnbounded}).height;
        titleLabel_->setFrame(Rect(kMargin + 16, 10, inner - 32, h));
        y = 10 + h + 10;
    }
    for (long i = 0; i < numberOfButtons(); ++i) {
        auto button = std::make_shared<Button>(ButtonType::Custom);
        button->setTitle(titles_[static_cast<std::size_t>(i)]);
        button->setTitleColor(i == destructiveIndex_ ? kDestructive : kTint);
        button->titleLabel()->setFont(i == cancelIndex_ ? Font::boldSystem(20) : Font::system(20));
        // The sheet owns its buttons, so a strong reference in the handler would form a cycle and
        // keep both alive.
        std::weak_ptr<View> weak = weak_from_this();
        button->addTarget(
            [weak, i](Control&) {
                if (auto self = std::static_pointer_cast<ActionSheet>(weak.lock())) self->buttonTapped(i);
            },
            ControlEvents::TouchUpInside);
        buttons_.push_back(button);
    }
    for (long i = 0; i < numberOfButtons(); ++i) {
        if (i == cancelIndex_) continue;
        // A line is drawn above a button only if the title or another button precedes it. Three
        // buttons without a title get lines at 44 and 88.
        if (y > groupTop) separators_.push_back(y);
        buttons_[static_cast<std::size_t>(i)]->setFrame(Rect(kMargin, y, inner, kButtonHeight));
        addSubview(buttons_[static_cast<std::size_t>(i)]);
        y += kButtonHeight;
    }
    // Skipped when there is neither a title nor a button besides cancel, so no empty box is
    // painted.
    if (y > groupTop) groups_.push_back(Rect(kMargin, groupTop, inner, y - groupTop));
    if (cancelIndex_ >= 0) {
        // Cancel gets its own box below a gap. Without a title, two buttons end at 88, cancel
        // spans 96 to 140, and the bottom margin makes the sheet 148 high.
        y += kMargin;
        groups_.push_back(Rect(kMargin, y, inner, kButtonHeight));
        buttons_[static_cast<std::size_t>(cancelIndex_)]->setFrame(Rect(kMargin, y, inner, kButtonHeight));
        addSubview(buttons_[static_cast<std::size_t>(cancelIndex_)]);
        y += kButtonHeight;
    }
    y += kMargin;
    // Views the caller added stay where it put them, under the buttons.
    sendSubviewToBack(titleLabel_.get());
    // Aligned to the bottom edge of the superview: 148 high in an area of 480 puts the top at 332.
    // Without a superview the sheet's own size serves as the area.
    Rect area = superview() ? superview()->bounds() : Rect(0, 0, width, y);
    setFrame(Rect(area.minX(), area.maxY() - y, width, y));
    setNeedsDisplay();
}

void ActionSheet::draw(cairo_t* cr, const Rect&) {
    for (const Rect& g : groups_) {
        addPath(cr, Path::roundedRect(g, 4));
        fillCurrentPath(cr, Color::white(0.97));
    }
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0.8, 0.8, 0.8, 1);
    cairo_set_line_width(cr, 0.5);
    for (double y : separators_) {
        cairo_move_to(cr, kMargin, y + 0.25);
        cairo_line_to(cr, bounds().width() - kMargin, y + 0.25);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

// --- Showing --------------------------------------------------------------------------------------

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets() {
    // Returned as a copy, so a caller can dismiss sheets while walking through it.
    return SharedInstance<ShownSheets>::get()->sheets;
}

void ActionSheet::showInView(View& view) {
    if (visible_) return;
    std::shared_ptr<Window> window = Backdrop::hostWindow(&view);
    // Without a window nothing has changed yet, and the sheet can be shown later.
    if (!window) return;
    std::shared_ptr<ActionSheet> self = std::static_pointer_cast<ActionSheet>(shared_from_this());
    SharedInstance<ShownSheets>::get()->sheets.push_back(self);
    visible_ = true;
    auto backdrop = std::make_shared<Backdrop>(Color(0, 0, 0, 0.4));
    backdrop_ = backdrop;
    backdrop->showIn(*window);
    backdrop->addSubview(self);
    // Comes after the sheet joined the backdrop, because the layout takes its bottom edge from the
    // superview.
    relayout(window->bounds().width());

    // Up from below the window's bottom edge.
    const Rect end = frame();
    // Starts one sheet height lower than the final frame, which the animation then restores.
    setFrame(end.offsetBy(0, end.height()));
    backdrop->setAlpha(0);
    View::animate(kSlideDuration, [self, backdrop, end] {
        self->setFrame(end);
        backdrop->setAlpha(1);
    });
}

void ActionSheet::showFromTabBar(View& tabBar) {
    showInView(tabBar);
}

void ActionSheet::buttonTapped(long index) {
    if (!visible_ || dismissing_) return;
    // The delegate may dismiss the sheet without animation and so drop the last reference; this
    // one keeps it alive until the method returns. In that case the dismissal below finds it
    // hidden and does nothing.
    std::shared_ptr<View> keep = shared_from_this();
    if (auto d = delegate_.lock()) d->actionSheetClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void ActionSheet::dismissWithClickedButtonIndex(long index, bool animated) {
    if (!visible_ || dismissing_) return;
    // Set before the delegate is told, so a dismissal requested from that callback, or a tap
    // during the slide, is ignored.
    dismissing_ = true;
    std::shared_ptr<ActionSheet> self = std::static_pointer_cast<ActionSheet>(shared_from_this());
    if (auto d = delegate_.lock()) d->actionSheetWillDismissWithButtonIndex(*this, index);
    if (!animated) {
        finishDismissal(index);
        return;
    }
    std::shared_ptr<Backdrop> backdrop = backdrop_.lock();
    // With the backdrop gone there is nothing to fade, so the dismissal ends at once and the
    // delegate still gets its last call.
    if (!backdrop) {
        finishDismissal(index);
        return;
    }
    const Rect gone = frame().offsetBy(0, frame().height());
    View::animate(
        kSlideDuration,
        [self, backdrop, gone] {
            self->setFrame(gone);
            backdrop->setAlpha(0);
        },
        [self, index](bool) { self->finishDismissal(index); });
}

void ActionSheet::finishDismissal(long index) {
    if (!visible_) return;
    // Leaving the superview and the list of shown sheets can release the other owners, and the
    // delegate call below still needs the object.
    std::shared_ptr<ActionSheet> self = std::static_pointer_cast<ActionSheet>(shared_from_this());
    visible_ = false;
    dismissing_ = false;
    std::shared_ptr<Backdrop> backdrop = backdrop_.lock();
    removeFromSuperview();
    if (backdrop) backdrop->removeFromSuperview();
    backdrop_.reset();
    std::erase(SharedInstance<ShownSheets>::get()->sheets, self);
    // Runs last, when the flags, views and list are reset, so the delegate can show the same sheet
    // again from here.
    if (auto d = delegate_.lock()) d->actionSheetDidDismissWithButtonIndex(*this, index);
}

}  // namespace kv

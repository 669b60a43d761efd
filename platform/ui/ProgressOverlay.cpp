/*
 * Lays out and paints a box with a spinner or custom view above two labels, and fades it in and
 * out. Setters store a value and ask for layout or a redraw; layoutSubviews copies the values to
 * the labels, measures them and leaves the result in box_, which draw paints. make runs the app's
 * hook before setupContent creates the labels, and a null label_ marks that stage. show and hide
 * both raise hideGeneration_, so the end of a fade-out takes effect only if neither came after it.
 */
#include "ui/ProgressOverlay.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Animation.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/TipLog.h"

namespace kv {

namespace {

// Room between the indicator and the labels.
constexpr double kPadding = 4;
// Room kept between the box and the edge of what a person can see.
constexpr double kEdgeRoom = 10;

// A type of its own, so that SharedInstance has something to key the one hook on.
struct HookSlot {
    ProgressOverlay::InitHook hook;
};

}  // namespace

void ProgressOverlay::setInitHook(InitHook hook) {
    SharedInstance<HookSlot>::get()->hook = std::move(hook);
}

// Starts fully transparent, so an animated show has something to fade from; the flexible size lets
// it follow the view it covers.
ProgressOverlay::ProgressOverlay(Private, const Rect& frame) : View(frame) {
    setBackgroundColor(Color::clear());
    setAutoresizingMask(Autoresizing::FlexibleSize);
    setAlpha(0);
}

ProgressOverlay::~ProgressOverlay() {
    // Delayed hides are queued with this object as their owner; dropping them here leaves none
    // queued under an address that no longer belongs to an overlay.
    RunLoop::main().cancelPerforms(this);
    NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::make(View& view) {
    auto overlay = std::make_shared<ProgressOverlay>(Private{}, view.bounds());
    // The box keeps out from under the keyboard as it comes and goes.
    for (const char* name : {kKeyboardWillShowNotification, kKeyboardWillHideNotification}) {
        NotificationCenter::defaultCenter().addObserver(
            overlay, name, [](ProgressOverlay& self, const Notification&) { self.setNeedsLayout(); });
    }
    // The app's own look first, under what the overlay adds.
    InitHook hook = SharedInstance<HookSlot>::get()->hook;
    // The hook is called through a local copy, so it may itself call setInitHook without
    // destroying the function that is running. Values it sets are stored and reach the labels at
    // the first layout.
    if (hook) hook(*overlay);
    overlay->setupContent();
    return overlay;
}

void ProgressOverlay::setupContent() {
    label_ = std::make_shared<Label>();
    label_->setTextAlignment(TextAlignment::Center);
    // A text wider than the box wraps inside it rather than being cut.
    label_->setNumberOfLines(0);
    label_->setBackgroundColor(Color::clear());
    detailsLabel_ = std::make_shared<Label>();
    detailsLabel_->setTextAlignment(TextAlignment::Center);
    detailsLabel_->setNumberOfLines(0);
    detailsLabel_->setBackgroundColor(Color::clear());
    addSubview(label_);
    addSubview(detailsLabel_);
    // Must follow the creation of the labels: updateIndicator does nothing while label_ is null,
    // which also means a mode chosen by the hook gets its indicator here.
    updateIndicator();
    setNeedsLayout();
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::showAddedTo(View& view, bool animated) {
    std::shared_ptr<ProgressOverlay> overlay = make(view);
    overlay->setRemoveFromSuperViewOnHide(true);
    // Added before show, which looks at the superview for a tip to replace and lays the box out at
    // its place there.
    view.addSubview(overlay);
    overlay->show(animated);
    return overlay;
}

// Looks at direct subviews only, in their order. The result holds its own references, so a caller
// may take overlays out of the view while going through it.
std::vector<std::shared_ptr<ProgressOverlay>> ProgressOverlay::allOverlaysFor(View& view) {
    std::vector<std::shared_ptr<ProgressOverlay>> out;
    for (const auto& v : view.subviews()) {
        if (auto o = std::dynamic_pointer_cast<ProgressOverlay>(v)) out.push_back(o);
    }
    return out;
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::overlayFor(View& view) {
    auto all = allOverlaysFor(view);
    // From the last added backwards, passing over overlays that are already fading out.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if ((*it)->isShowing()) return *it;
    }
    return nullptr;
}

bool ProgressOverlay::hideFor(View& view, bool animated) {
    std::shared_ptr<ProgressOverlay> overlay = overlayFor(view);
    if (!overlay) return false;
    overlay->setRemoveFromSuperViewOnHide(true);
    overlay->hide(animated);
    return true;
}

std::size_t ProgressOverlay::hideAllFor(View& view, bool animated) {
    std::size_t count = 0;
    // Goes through the copied list, since hiding without animation removes the overlay from the
    // view at once.
    for (auto& overlay : allOverlaysFor(view)) {
        if (!overlay->isShowing()) continue;
        overlay->setRemoveFromSuperViewOnHide(true);
        overlay->hide(animated);
        ++count;
    }
    return count;
}

// --- Settings ------------------------------------------------------------------------------------

void ProgressOverlay::setMode(ProgressOverlayMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    updateIndicator();
}

// Takes out whatever stood above the labels, then adds what the present mode needs. Text mode adds
// nothing, and so does CustomView until a view is set.
void ProgressOverlay::updateIndicator() {
    if (!label_) return;  // content not made yet (inside the init hook)
    if (indicator_) indicator_->removeFromSuperview();
    indicator_.reset();
    // A custom view that has meanwhile been put into another view is left there.
    if (customView_ && customView_->superview() == this) customView_->removeFromSuperview();
    if (mode_ == ProgressOverlayMode::Indeterminate) {
        indicator_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
        indicator_->startAnimating();
        addSubview(indicator_);
    } else if (mode_ == ProgressOverlayMode::CustomView && customView_) {
        addSubview(customView_);
    }
    setNeedsLayout();
}

void ProgressOverlay::setLabelText(std::string text) {
    // Compared before the move below empties text. A change is logged only while shown; for a
    // hidden overlay show logs the words.
    const bool changed = text != labelText_;
    labelText_ = std::move(text);
    setNeedsLayout();
    if (showing_ && changed) tip_log::note(labelText_, label_);
}

void ProgressOverlay::setDetailsLabelText(std::string text) {
    detailsText_ = std::move(text);
    setNeedsLayout();
}

void ProgressOverlay::setLabelFont(const Font& font) {
    labelFont_ = font;
    setNeedsLayout();
}

void ProgressOverlay::setDetailsLabelFont(const Font& font) {
    detailsFont_ = font;
    setNeedsLayout();
}

void ProgressOverlay::setLabelColor(const Color& color) {
    labelColor_ = color;
    setNeedsLayout();
}

void ProgressOverlay::setCustomView(std::shared_ptr<View> view) {
    // The old view has to go before customView_ is overwritten, because updateIndicator knows only
    // the new one.
    if (customView_ && customView_->superview() == this) customView_->removeFromSuperview();
    customView_ = std::move(view);
    updateIndicator();
}

void ProgressOverlay::setColor(const Color& color) {
    color_ = color;
    setNeedsDisplay();
}

void ProgressOverlay::setDimBackground(bool dim) {
    dimBackground_ = dim;
    setNeedsDisplay();
}

void ProgressOverlay::setMargin(double margin) {
    margin_ = margin;
    setNeedsLayout();
}

void ProgressOverlay::setXOffset(double offset) {
    xOffset_ = offset;
    setNeedsLayout();
}

void ProgressOverlay::setYOffset(double offset) {
    yOffset_ = offset;
    setNeedsLayout();
}

void ProgressOverlay::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    setNeedsDisplay();
}

void ProgressOverlay::setMinSize(Size size) {
    minSize_ = size;
    setNeedsLayout();
}

// --- Layout and drawing ---------------------------------------------------------------------------

// What a person can see of the overlay: its bounds above a keyboard that is
// up in its window (the keyboard lies over every view of the window).
Rect ProgressOverlay::visibleArea() const {
    Rect area = bounds();
    const std::shared_ptr<Keyboard> keyboard = Keyboard::shared();
    const std::shared_ptr<View> keys = keyboard->view();
    // Without a keyboard in this same window the full bounds count as visible.
    if (!keys || !window() || keys->window() != window()) return area;
    const double top = convertRectFrom(keyboard->frame(), nullptr).minY();
    // With bounds 480 high and the keys starting at 264, the height becomes 264. Keys that start
    // above the overlay leave a height of 0, not a negative one.
    if (top < area.maxY()) area.size.height = std::max(0.0, top - area.minY());
    return area;
}

// Measures the parts from top to bottom, shortens the label if the room is too small, sizes and
// places the box, then stacks the parts inside it. It must run again after a change of text, font,
// margin or keyboard, which is why those ask for layout.
void ProgressOverlay::layoutSubviews() {
    if (!label_) return;
    const Rect b = bounds();
    const Rect seen = visibleArea();
    // Two margins lie inside the box and two are left outside it: at a width of 320 and a margin
    // of 20 a text gets at most 240 and its box 280.
    const double maxWidth = std::max(0.0, b.width() - 4 * margin_);

    // In Text mode, or without a custom view, this stays null and the labels start at the top of
    // the content.
    View* top = indicator_
                    ? static_cast<View*>(indicator_.get())
                    : (mode_ == ProgressOverlayMode::CustomView && customView_ ? customView_.get() : nullptr);
    Size topSize = top ? top->frame().size : Size{};

    label_->setFont(labelFont_);
    label_->setTextColor(labelColor_);
    label_->setText(labelText_);
    // The open height lets the text wrap to as many lines as it needs. An empty text counts as no
    // size, so it takes no padding either.
    Size labelSize = labelText_.empty() ? Size{} : label_->sizeThatFits({maxWidth, kTextUnbounded});
    labelSize.width = std::min(labelSize.width, maxWidth);

    detailsLabel_->setFont(detailsFont_);
    detailsLabel_->setTextColor(labelColor_);
    detailsLabel_->setText(detailsText_);
    Size detailsSize =
        detailsText_.empty() ? Size{} : detailsLabel_->sizeThatFits({maxWidth, kTextUnbounded});
    detailsSize.width = std::min(detailsSize.width, maxWidth);

    // The box never runs past what can be seen: a text too long for it keeps
    // the lines that fit.
    const double room = std::max(0.0, seen.height() - 2 * kEdgeRoom - 2 * margin_);
    auto spacing = [](double above) { return above > 0 ? kPadding : 0; };
    const double aboveLabel = topSize.height + spacing(topSize.height);
    const double belowLabel =
        detailsSize.height > 0 ? detailsSize.height + spacing(topSize.height + labelSize.height) : 0;
    // With a visible height of 200 and a margin of 20 the room is 200 - 20 - 40 = 140. A top part
    // of 40 takes 44 and details of 30 take 34, which leaves 62; at a line height of 20 the label
    // keeps 3 lines, 60 high.
    if (labelSize.height > 0 && aboveLabel + labelSize.height + belowLabel > room) {
        const double lineHeight = std::max(1.0, labelFont_.lineHeight());
        // At least one line is kept even when the other parts have used up the room.
        const double fits = std::max(lineHeight, room - aboveLabel - belowLabel);
        labelSize.height = std::floor(fits / lineHeight) * lineHeight;
    }

    double width = std::max({topSize.width, labelSize.width, detailsSize.width});
    double height = topSize.height;
    // Padding goes only between parts that are there. The numbers above give 40 + 64 + 34 = 138,
    // within the room of 140.
    if (labelSize.height > 0) height += labelSize.height + (height > 0 ? kPadding : 0);
    if (detailsSize.height > 0) height += detailsSize.height + (height > 0 ? kPadding : 0);

    Size boxSize{std::max(width + 2 * margin_, minSize_.width),
                 std::max(height + 2 * margin_, minSize_.height)};
    // Its own place when that can be seen whole; moved just enough otherwise.
    Point c{b.midX() + xOffset_, b.midY() + yOffset_};
    const double highest = seen.minY() + kEdgeRoom + boxSize.height / 2;
    const double lowest = seen.maxY() - kEdgeRoom - boxSize.height / 2;
    // When the box is taller than the room, highest lies below lowest; std::clamp is undefined for
    // such a range, so the box is centred in what can be seen. A box 178 high in a visible height
    // of 200 may have its centre from 99 to 101.
    c.y = highest > lowest ? seen.midY() : std::clamp(c.y, highest, lowest);
    box_ = Rect(std::round(c.x - boxSize.width / 2), std::round(c.y - boxSize.height / 2), boxSize.width,
                boxSize.height);

    // Measured from the content's height and not the box's, so the content stays in the middle
    // when minSize_ makes the box larger.
    double y = std::round(c.y - height / 2);
    if (top) {
        top->setFrame(Rect(std::round(c.x - topSize.width / 2), y, topSize.width, topSize.height));
        y += topSize.height + kPadding;
    }
    label_->setHidden(labelText_.empty());
    if (!labelText_.empty()) {
        label_->setFrame(Rect(std::round(c.x - labelSize.width / 2), y, labelSize.width, labelSize.height));
        y += labelSize.height + kPadding;
    }
    detailsLabel_->setHidden(detailsText_.empty());
    if (!detailsText_.empty())
        detailsLabel_->setFrame(
            Rect(std::round(c.x - detailsSize.width / 2), y, detailsSize.width, detailsSize.height));
    // The box is painted by draw and is not a subview, so a new box_ shows only after a redraw.
    setNeedsDisplay();
}

void ProgressOverlay::draw(cairo_t* cr, const Rect&) {
    const Rect b = bounds();
    if (dimBackground_) {
        // Clear in the middle, darker to the edges.
        const double radius = std::min(b.width(), b.height());
        // The darkness grows evenly with the distance from the middle and stays at 0.75 beyond the
        // radius, which is the shorter side. In a 320 by 480 overlay the middle of the top edge,
        // 240 away, gets 240 / 320 * 0.75 = 0.56. The lower limit of 1 keeps the radius above zero
        // in an empty overlay.
        cairo_pattern_t* p =
            cairo_pattern_create_radial(b.midX(), b.midY(), 0, b.midX(), b.midY(), std::max(1.0, radius));
        cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.75);
        cairo_set_source(cr, p);
        cairo_rectangle(cr, b.minX(), b.minY(), b.width(), b.height());
        cairo_fill(cr);
        // The context holds its own reference to the pattern; this gives back the one from its
        // creation.
        cairo_pattern_destroy(p);
    }
    addPath(cr, Path::roundedRect(box_, cornerRadius_));
    fillCurrentPath(cr, color_);
}

// --- Showing and hiding -----------------------------------------------------------------------------

void ProgressOverlay::show(bool animated) {
    ++hideGeneration_;  // a pending delayed hide still fires, as it was asked
    // Words already in sight stay in sight: this tip takes their place.
    if (superview() && tips::takePlaceOfSameWords(*superview(), *this)) animated = false;
    showing_ = true;
    // done stops the spinner, so an overlay that is shown a second time has to start it again.
    if (indicator_) indicator_->startAnimating();
    // The text reaches label_ only in layoutSubviews, so layout comes before the label is handed
    // to the log.
    layoutIfNeeded();
    tip_log::note(labelText_, label_);
    if (!animated) {
        setAlpha(1);
        return;
    }
    // The animation holds the overlay weakly and does not keep it alive.
    std::weak_ptr<View> weak = weak_from_this();
    View::animate(kAnimationDuration, [weak] {
        if (auto self = weak.lock()) self->setAlpha(1);
    });
}

std::string ProgressOverlay::tipWords() const {
    // "Saved" with the details "3 files" reads "Saved\n3 files"; details without a label give no
    // words.
    if (mode_ != ProgressOverlayMode::Text || labelText_.empty()) return {};
    return detailsText_.empty() ? labelText_ : labelText_ + "\n" + detailsText_;
}

// Clears the place for another tip and tells whether it did. hide(false) finishes within the call,
// so a shown overlay has left its superview on return; one that is fading goes only if it was to
// be removed anyway.
bool ProgressOverlay::giveWay() {
    if (showing_) {
        setRemoveFromSuperViewOnHide(true);
        hide(false);
        return true;
    }
    // Still fading out: gone at once.
    if (!removeOnHide_ || !superview()) return false;
    removeFromSuperview();
    return true;
}

void ProgressOverlay::hide(bool animated) {
    // A second hide neither restarts the fade nor raises the generation, so the first one still
    // gets to finish.
    if (!showing_) return;
    showing_ = false;
    tip_log::noteGoing(label_.get());
    const std::uint64_t generation = ++hideGeneration_;
    if (!animated) {
        setAlpha(0);
        done();
        return;
    }
    std::weak_ptr<View> weak = weak_from_this();
    View::animate(
        kAnimationDuration,
        [weak] {
            if (auto self = weak.lock()) self->setAlpha(0);
        },
        [weak, generation](bool) {
            auto self = std::static_pointer_cast<ProgressOverlay>(weak.lock());
            // Shown again while fading out: stay.
            if (self && self->hideGeneration_ == generation) self->done();
        });
}

// Each call queues a hide of its own. The first to fire does the work, and a later one finds
// showing_ false unless the overlay was shown again.
void ProgressOverlay::hide(bool animated, double delay) {
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().performAfter(
        delay,
        [weak, animated] {
            if (auto self = std::static_pointer_cast<ProgressOverlay>(weak.lock())) self->hide(animated);
        },
        this);
}

void ProgressOverlay::done() {
    if (indicator_) indicator_->stopAnimating();
    // Comes last: the superview may hold the last reference to the overlay.
    if (removeOnHide_) removeFromSuperview();
}

}  // namespace kv

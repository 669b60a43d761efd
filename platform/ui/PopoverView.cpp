/*
 * Shows a dark box of tappable rows with an arrow pointing at a spot in a view. Both ways of
 * showing it end in present(), which puts the popover into a backdrop on the window, chooses the
 * side of the anchor and has arrange() build the rows and the frame. draw() relies on the same
 * anchor and side, so the arrow meets the box. dismiss() fades the popover out, if asked to, and
 * finish() removes it with its backdrop and then tells the delegate.
 */
#include "ui/PopoverView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "ui/Animation.h"
#include "ui/Backdrop.h"
#include "ui/Control.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/Window.h"

namespace kv {

namespace {

constexpr double kArrow = 10;
constexpr double kPadding = 6;
constexpr double kScreenMargin = 4;
const Color kBoxColor = Color(0.15, 0.15, 0.15, 0.92);

// A row: the caller's view inside a control that takes the tap.
std::shared_ptr<Control> rowFor(const std::shared_ptr<View>& content) {
    auto row = std::make_shared<Control>(Rect(Point{}, content->frame().size));
    // Touches then go to the row around the content, whose target reports the tap.
    content->setUserInteractionEnabled(false);
    content->setFrame(Rect(Point{}, content->frame().size));
    row->addSubview(content);
    return row;
}

std::shared_ptr<View> titleRow(const std::string& title, const ImagePtr& image) {
    auto label = std::make_shared<Label>();
    label->setFont(Font::boldSystem(15));
    label->setTextColor(Color::white());
    label->setText(title);
    Size text = label->sizeThatFits({});
    const double height = std::max(30.0, text.height + 10);
    // A title alone needs no container: the 16 extra points leave 8 on either side of the centred
    // text.
    if (!image) {
        label->setFrame(Rect(0, 0, text.width + 16, height));
        label->setTextAlignment(TextAlignment::Center);
        return label;
    }
    // Gaps of 8 points surround picture and text. A 20 by 20 picture with text 40 wide and 18 high
    // gives a row of 84 by 30, with the picture at y = 5.
    Size pic = image->size();
    auto row = std::make_shared<View>(
        Rect(0, 0, 8 + pic.width + 8 + text.width + 8, std::max(height, pic.height + 6)));
    auto icon = std::make_shared<ImageView>(image);
    icon->setFrame(Rect(8, (row->frame().height() - pic.height) / 2, pic.width, pic.height));
    label->setFrame(Rect(8 + pic.width + 8, 0, text.width, row->frame().height()));
    row->addSubview(icon);
    row->addSubview(label);
    return row;
}

}  // namespace

PopoverView::PopoverView(Private) {
    setBackgroundColor(Color::clear());
}

PopoverView::~PopoverView() = default;

std::shared_ptr<PopoverView> PopoverView::showAtPoint(Point point, View& inView,
                                                      std::vector<std::string> titles,
                                                      PopoverViewDelegate* delegate,
                                                      std::vector<ImagePtr> images) {
    std::vector<std::shared_ptr<View>> views;
    // The image list may be shorter than the titles; rows past its end show text only.
    for (std::size_t i = 0; i < titles.size(); ++i)
        views.push_back(titleRow(titles[i], i < images.size() ? images[i] : nullptr));
    return showAtPoint(point, inView, std::move(views), delegate);
}

std::shared_ptr<PopoverView> PopoverView::showAtPoint(Point point, View& inView,
                                                      std::vector<std::shared_ptr<View>> views,
                                                      PopoverViewDelegate* delegate) {
    // Presenting is a separate step after construction, because shared_from_this() works only once
    // a shared_ptr owns the object.
    auto popover = std::make_shared<PopoverView>(Private{});
    popover->delegate_ = delegate;
    popover->present(inView.convertPointTo(point, nullptr), inView, std::move(views));
    return popover;
}

void PopoverView::present(Point windowPoint, View& inView, std::vector<std::shared_ptr<View>> content) {
    std::shared_ptr<Window> window = Backdrop::hostWindow(&inView);
    // Without a window the caller still gets a popover, but it never becomes visible and dismiss()
    // on it does nothing.
    if (!window) return;
    auto backdrop = std::make_shared<Backdrop>();
    // A strong pointer in the handler would let the backdrop keep its own popover alive.
    std::weak_ptr<View> weak = weak_from_this();
    backdrop->onTapOutside = [weak] {
        if (auto self = std::static_pointer_cast<PopoverView>(weak.lock())) self->dismiss(true);
    };
    backdrop->showIn(*window);
    backdrop_ = backdrop;
    // Has to precede arrange(), which reads the superview's bounds to keep the box on screen.
    backdrop->addSubview(shared_from_this());
    anchor_ = backdrop->convertPointFrom(windowPoint, nullptr);
    // An anchor in the upper half puts the box below it, where there is more room, and otherwise
    // above.
    below_ = anchor_.y < backdrop->bounds().midY();
    visible_ = true;
    arrange(std::move(content));
    setAlpha(0);
    std::shared_ptr<View> self = shared_from_this();
    View::animate(kFadeDuration, [self] { self->setAlpha(1); });
}

void PopoverView::arrange(std::vector<std::shared_ptr<View>> content) {
    // showImage() comes here with a popover already on screen, so the old rows go first.
    for (auto& r : rows_) r->removeFromSuperview();
    rows_.clear();
    double width = 0;
    double height = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        std::shared_ptr<Control> row = rowFor(content[i]);
        const long index = static_cast<long>(i);
        std::weak_ptr<View> weak = weak_from_this();
        row->addTarget(
            [weak, index](Control&) {
                auto self = std::static_pointer_cast<PopoverView>(weak.lock());
                // Taps during the fade-out are dropped. A tap only informs the delegate; closing
                // the popover is left to it.
                if (self && self->visible_ && !self->closing_ && self->delegate_)
                    self->delegate_->popoverViewDidSelectItemAtIndex(*self, index);
            },
            ControlEvents::TouchUpInside);
        // The first pass finds the widest row and the total height; the second can then give every
        // row that width.
        width = std::max(width, row->frame().width());
        height += row->frame().height();
        rows_.push_back(row);
    }
    double y = kPadding + (below_ ? kArrow : 0);
    for (auto& row : rows_) {
        row->setFrame(Rect(kPadding, y, width, row->frame().height()));
        addSubview(row);
        y += row->frame().height();
    }
    // The arrow's strip is counted once, whichever side it is on: two rows of 80 by 30 make a box
    // of 92 by 82.
    const Size box{width + 2 * kPadding, height + 2 * kPadding + kArrow};
    Rect area = superview() ? superview()->bounds() : Rect(Point{}, box);
    // Centres the box on the anchor, then keeps it 4 points from the sides: in a 320-point area, a
    // 92-point box anchored at 300 moves from 254 to 224. The inner max keeps the bounds in order
    // when the box is wider than the area.
    double x = std::clamp(anchor_.x - box.width / 2, area.minX() + kScreenMargin,
                          std::max(area.minX() + kScreenMargin, area.maxX() - kScreenMargin - box.width));
    double top = below_ ? anchor_.y : anchor_.y - box.height;
    setFrame(Rect(std::round(x), std::round(top), box.width, box.height));
    setNeedsDisplay();
}

void PopoverView::showImage(ImagePtr image, std::string message) {
    auto content = std::make_shared<View>();
    Size pic = image ? image->size() : Size{};
    auto label = std::make_shared<Label>();
    label->setFont(Font::boldSystem(15));
    label->setTextColor(Color::white());
    label->setTextAlignment(TextAlignment::Center);
    label->setText(std::move(message));
    Size text = label->sizeThatFits({});
    const double width = std::max(pic.width, text.width) + 16;
    // The 16 points are 6 above the picture, 4 between it and the text, and 6 below.
    content->setFrame(Rect(0, 0, width, pic.height + text.height + 16));
    if (image) {
        auto icon = std::make_shared<ImageView>(image);
        icon->setFrame(Rect((width - pic.width) / 2, 6, pic.width, pic.height));
        content->addSubview(icon);
    }
    label->setFrame(Rect(0, pic.height + 10, width, text.height));
    content->addSubview(label);
    // The content replaces all rows as the only one, so a tap on it reports index 0, while the
    // anchor and side stay as they were.
    arrange({content});
}

void PopoverView::draw(cairo_t* cr, const Rect&) {
    const Rect b = bounds();
    // Leaves out the strip the arrow is drawn in, at the top or the bottom.
    const Rect box(b.minX(), b.minY() + (below_ ? kArrow : 0), b.width(), b.height() - kArrow);
    addPath(cr, Path::roundedRect(box, 6));
    fillCurrentPath(cr, kBoxColor);
    // The arrow points at the anchor.
    const double ax = std::clamp(anchor_.x - frame().minX(), 8.0 + kArrow, b.width() - 8 - kArrow);
    // `ax` is the anchor in the popover's own coordinates, held 18 points from either side to
    // clear the rounded corners. With the box at 224, 92 points wide, an anchor at 300 gives 76,
    // cut to 74.
    Path arrow;
    if (below_) {
        arrow.moveTo({ax - kArrow, box.minY()});
        arrow.lineTo({ax, b.minY()});
        arrow.lineTo({ax + kArrow, box.minY()});
    } else {
        arrow.moveTo({ax - kArrow, box.maxY()});
        arrow.lineTo({ax, b.maxY()});
        arrow.lineTo({ax + kArrow, box.maxY()});
    }
    arrow.closePath();
    addPath(cr, arrow);
    fillCurrentPath(cr, kBoxColor);
}

void PopoverView::dismiss(bool animated) {
    if (!visible_ || closing_) return;
    // Blocks a second dismiss and row taps during the fade, while visible_ stays true so that
    // finish() still does its work.
    closing_ = true;
    std::shared_ptr<PopoverView> self = std::static_pointer_cast<PopoverView>(shared_from_this());
    if (!animated) {
        finish();
        return;
    }
    View::animate(
        kFadeDuration, [self] { self->setAlpha(0); }, [self](bool) { self->finish(); });
}

void PopoverView::finish() {
    if (!visible_) return;
    // Leaving the superview may drop the last other reference, and the members are still needed
    // below.
    std::shared_ptr<View> keep = shared_from_this();
    // Cleared before the delegate is called, so a dismiss() from there returns at once.
    visible_ = false;
    closing_ = false;
    std::shared_ptr<Backdrop> backdrop = backdrop_.lock();
    removeFromSuperview();
    if (backdrop) backdrop->removeFromSuperview();
    if (delegate_) delegate_->popoverViewDidDismiss(*this);
}

}  // namespace kv

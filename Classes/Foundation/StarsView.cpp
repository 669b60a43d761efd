/*
 * Turns a score or a touch position into one fill fraction per star and paints each star from a
 * lit and a grey image. The row hands every star its fraction through setPercent, and the star's
 * next draw joins a slice of each image. The button row works apart from this: it shows whole
 * stars through the selected state and finds its buttons by tag, so refreshView and clearStarView
 * rely on the count kept by layoutSubviewWith.
 */
#include "Foundation/StarsView.h"

#include <cmath>

#include "ui/Button.h"
#include "ui/Renderer.h"

namespace kv {

// ---- StarView

void StarView::setPercent(double percent) {
    percent_ = percent;
    setNeedsDisplay();
}

ImagePtr StarView::starHighLightImage() {
    if (!starHighLightImage_) starHighLightImage_ = Image::named("img_appraiseredstar");
    return starHighLightImage_;
}

ImagePtr StarView::starNormalImage() {
    if (!starNormalImage_) starNormalImage_ = Image::named("img_appraisegreystar");
    return starNormalImage_;
}

// Draws the whole image shifted, so that only the wanted part falls on a narrower canvas. For a
// 20-wide image, a right part of 0.25 gives a 5-wide canvas and x = -15, which puts columns 15 to
// 20 on it. A null image or an empty slice gives nullptr, which draw skips.
ImagePtr StarView::segmentImage(const ImagePtr& image, double percent, bool fromLeft) {
    if (!image) return nullptr;
    const Size size = image->size();
    const double width = size.width * percent;
    if (width <= 0 || size.height <= 0) return nullptr;
    const double x = fromLeft ? 0 : -(size.width - width);
    return renderImage({width, size.height}, image->scale(), false, [&](cairo_t* cr) {
        image->drawInRect(cr, {x, 0, size.width, size.height});
    });
}

void StarView::draw(cairo_t* cr, const Rect& dirty) {
    View::draw(cr, dirty);
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    // Exact comparison works here because whole stars are set to the literals 1 and 0, and a whole
    // score minus its truncation is exactly 0. Only a partly filled star has new images cut at
    // each draw.
    if (percent_ == 1) {
        if (auto image = starHighLightImage()) image->drawInRect(cr, {0, 0, w, h});
        return;
    }
    if (percent_ == 0) {
        if (auto image = starNormalImage()) image->drawInRect(cr, {0, 0, w, h});
        return;
    }
    if (auto left = segmentImage(starHighLightImage(), percent_, true))
        left->drawInRect(cr, {0, 0, percent_ * w, h});
    if (auto right = segmentImage(starNormalImage(), 1 - percent_, false))
        right->drawInRect(cr, {percent_ * w, 0, w - percent_ * w, h});
}

// ---- StarsView

std::shared_ptr<StarsView> StarsView::initWithStarSize(Size starSize, double space, long numberOfStar) {
    auto row = std::make_shared<StarsView>();
    const long n = numberOfStar > 0 ? numberOfStar : 0;
    // There is one gap fewer than stars: 5 stars of width 20 with a space of 4 need 5 * 20 + 4 * 4
    // = 116.
    const double width = n > 0 ? n * starSize.width + (n - 1) * space : 0;
    row->setFrame({0, 0, width, starSize.height});
    for (long i = 0; i < n; ++i) {
        auto star = std::make_shared<StarView>(
            Rect(i * (starSize.width + space), 0, starSize.width, starSize.height));
        star->setPercent(1);
        star->setBackgroundColor(Color::clear());
        row->addSubview(star);
        row->starViewArr_.push_back(star);
    }
    return row;
}

void StarsView::setScore(double score) {
    const double n = static_cast<double>(starViewArr_.size());
    if (score >= n) score = n;
    if (score <= 0) score = 0;
    score_ = score;
    // Of 5 stars, a score of 3.5 gives k = 3: stars 0 to 2 are full, star 3 gets 0.5 and star 4 is
    // empty. A full score makes k equal the count, so no star takes the fraction case.
    const auto k = static_cast<std::size_t>(std::trunc(score));
    for (std::size_t i = 0; i < starViewArr_.size(); ++i) {
        if (i < k)
            starViewArr_[i]->setPercent(1);
        else if (i == k)
            starViewArr_[i]->setPercent(score - static_cast<double>(k));
        else
            starViewArr_[i]->setPercent(0);
    }
}

void StarsView::handleTouches(const std::vector<Touch>& touches) {
    if (!selectable_ || touches.empty()) return;
    const double x = touches.front().locationInView(this).x;
    // A touch over no star (a gap, or beside the row) changes nothing: the
    // screens switch touch off, and guessing a star would surprise the member.
    for (std::size_t t = 0; t < starViewArr_.size(); ++t) {
        const Rect f = starViewArr_[t]->frame();
        // Both edges count as inside, which keeps the decimal fraction within 0 to 1: a star at
        // 24, 20 wide, touched at 34 is half filled. Where two stars share an edge, the left one
        // is found first and wins.
        if (f.origin.x <= x && x <= f.origin.x + f.size.width) {
            for (std::size_t i = 0; i < starViewArr_.size(); ++i) {
                if (i < t)
                    starViewArr_[i]->setPercent(1);
                else if (i > t)
                    starViewArr_[i]->setPercent(0);
                else
                    starViewArr_[i]->setPercent(supportDecimal_ ? (x - f.origin.x) / f.size.width : 1);
            }
            return;
        }
    }
}

void StarsView::touchesBegan(const std::vector<Touch>& touches, const Event&) {
    handleTouches(touches);
}
void StarsView::touchesMoved(const std::vector<Touch>& touches, const Event&) {
    handleTouches(touches);
}
void StarsView::touchesEnded(const std::vector<Touch>& touches, const Event&) {
    handleTouches(touches);
}
void StarsView::touchesCancelled(const std::vector<Touch>& touches, const Event&) {
    handleTouches(touches);
}

// ---- Btn_StarView

void Btn_StarView::layoutSubviewWith(long count, Control::Action action) {
    starCount_ = count;
    while (!subviews().empty()) subviews().back()->removeFromSuperview();
    ImagePtr normal = Image::named("img_home_whitestar");
    ImagePtr selected = Image::named("img_home_redstar");
    const Size size = normal ? normal->size() : Size{0, 0};
    for (long i = 0; i < count; ++i) {
        auto button = std::make_shared<Button>(Rect(i * (size.width + 9), 0, size.width, size.height));
        button->setImage(normal);
        button->setImage(selected, ControlState::Selected);
        addSubview(button);
        button->setTag(kFirstTag + i);
        if (action) button->addTarget(action, ControlEvents::TouchDown);
    }
}

void Btn_StarView::refreshView(long tag) {
    // With 5 stars, tag 102 selects the first three buttons and tag 105 is ignored. A tag below
    // kFirstTag passes this check and leaves every star unselected.
    if (starCount_ <= 0 || tag >= starCount_ + kFirstTag) return;
    for (long i = 0; i < starCount_; ++i) {
        if (auto button = std::dynamic_pointer_cast<Button>(viewWithTag(kFirstTag + i)))
            button->setSelected(i <= tag - kFirstTag);
    }
}

void Btn_StarView::clearStarView() {
    for (long i = 0; i < starCount_; ++i) {
        if (auto button = std::dynamic_pointer_cast<Button>(viewWithTag(kFirstTag + i)))
            button->setSelected(false);
    }
}

}  // namespace kv

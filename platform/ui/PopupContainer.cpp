/*
 * Puts one card at a time over the window on a dimming backdrop and takes it away again.
 * showWithContentView removes an earlier card, centres the new one, adds the close button and
 * fades the whole in. The button and a tap on the backdrop both lead to hide, which fades out and
 * ends in removeNow. showing_ and hiding_ tell a card in use from one that is fading out, and
 * generation_ ties the end of a fade to the card it was started for.
 */
#include "ui/PopupContainer.h"

#include <cairo.h>

#include <cmath>

#include "foundation/Singleton.h"
#include "ui/Animation.h"
#include "ui/Backdrop.h"
#include "ui/Button.h"
#include "ui/Renderer.h"
#include "ui/Window.h"

namespace kv {

namespace {

// The round "×" at the card's corner.
class CloseButton : public Button {
  public:
    CloseButton() : Button(Rect(0, 0, 32, 32), ButtonType::Custom) { setAccessibilityLabel("关闭"); }
    void draw(cairo_t* cr, const Rect&) override {
        // The inset leaves a disc 26 across. The ring's stroke of 2 is centred on its edge, so it
        // reaches 14 from the centre and stays inside the 32-point button; each arm of the cross
        // ends 26 * 0.18 = 4.68 from the centre on both axes.
        const Rect b = bounds().insetBy(3, 3);
        addPath(cr, Path::ellipse(b));
        fillCurrentPath(cr, Color::black());
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 2);
        addPath(cr, Path::ellipse(b));
        cairo_stroke(cr);
        const Point c = b.center();
        const double arm = b.width() * 0.18;
        cairo_move_to(cr, c.x - arm, c.y - arm);
        cairo_line_to(cr, c.x + arm, c.y + arm);
        cairo_move_to(cr, c.x + arm, c.y - arm);
        cairo_line_to(cr, c.x - arm, c.y + arm);
        cairo_stroke(cr);
    }
};

}  // namespace

std::shared_ptr<PopupContainer> PopupContainer::shared() {
    return SharedInstance<PopupContainer>::get();
}

std::shared_ptr<Button> PopupContainer::closeButton() const {
    // During a fade-out close_ is still set but showing_ is already false, so the caller gets
    // null.
    return showing_ ? close_ : nullptr;
}

void PopupContainer::showWithContentView(std::shared_ptr<View> content, bool animated) {
    if (!content) return;
    // A card that is still fading out is taken away too: the members have room for one card.
    if (showing_ || hiding_) removeNow();
    std::shared_ptr<Window> window = Backdrop::hostWindow();
    if (!window) return;
    // A fade-out begun for an earlier card compares this number when it ends, and so leaves the
    // new card alone.
    ++generation_;
    auto backdrop = std::make_shared<Backdrop>(dim_);
    std::weak_ptr<PopupContainer> weak = weak_from_this();
    backdrop->onTapOutside = [weak] {
        auto self = weak.lock();
        if (self && self->tapOutside_) self->hide(true);
    };
    backdrop->showIn(*window);
    backdrop_ = backdrop;
    content_ = std::move(content);
    // On a 320 by 480 backdrop a 200 by 100 card gets its origin at (60, 190).
    const Rect area = backdrop->bounds();
    const Size size = content_->frame().size;
    content_->setFrame(Rect(std::round(area.midX() - size.width / 2),
                            std::round(area.midY() - size.height / 2), size.width, size.height));
    backdrop->addSubview(content_);
    close_.reset();
    if (showCloseButton_) {
        close_ = std::make_shared<CloseButton>();
        close_->setCenter(content_->frame().origin);
        close_->addTarget(
            [weak](Control&) {
                if (auto self = weak.lock()) self->hide(true);
            },
            ControlEvents::TouchUpInside);
        backdrop->addSubview(close_);
        followCard();
    }
    showing_ = true;
    if (!animated) return;
    backdrop->setAlpha(0);
    std::shared_ptr<View> card = content_;
    // Set after the close button got its place, which therefore comes from the card at full size.
    card->setTransform(AffineTransform::scale(0.6, 0.6));
    View::animate(kAnimationDuration, [backdrop, card] {
        backdrop->setAlpha(1);
        card->setTransform(AffineTransform::identity());
    });
}

void PopupContainer::hide(bool animated, std::function<void()> completion) {
    if (!showing_) {
        if (completion) completion();
        return;
    }
    std::shared_ptr<Backdrop> backdrop = backdrop_.lock();
    if (!animated || !backdrop) {
        removeNow();
        if (completion) completion();
        return;
    }
    const std::uint64_t generation = generation_;
    std::weak_ptr<PopupContainer> weak = weak_from_this();
    View::animate(
        kAnimationDuration, [backdrop] { backdrop->setAlpha(0); },
        [weak, generation, completion = std::move(completion)](bool) {
            auto self = weak.lock();
            // A card shown meanwhile stays.
            if (self && self->generation_ == generation && self->hiding_) self->removeNow();
            // Runs even when a newer card took this one's place or the container is gone.
            if (completion) completion();
        });
    showing_ = false;
    hiding_ = true;
}

// The ✕ stays at the card's corner wherever the card is moved to (above
// the keys, back), in the same animation as the card. The card keeps any
// watcher it had; it gets it back alone when it goes.
void PopupContainer::followCard() {
    std::weak_ptr<Button> close = close_;
    auto before = content_->onCenterChanged;
    cardWatcher_ = before;
    content_->onCenterChanged = [close, before](View& card, Point old) {
        if (before) before(card, old);
        if (auto button = close.lock()) button->setCenter(card.frame().origin);
    };
}

void PopupContainer::removeNow() {
    if (auto backdrop = backdrop_.lock()) backdrop->removeFromSuperview();
    // The watcher was wrapped only if there was a close button, so this test must come before
    // close_ is reset.
    if (content_ && close_) content_->onCenterChanged = cardWatcher_;
    cardWatcher_ = nullptr;
    // The caller may show the view again, so it leaves without the scale of the pop. content_ is
    // kept: contentView() still returns the card afterwards.
    if (content_) content_->setTransform(AffineTransform::identity());
    if (content_) content_->removeFromSuperview();
    backdrop_.reset();
    close_.reset();
    showing_ = false;
    hiding_ = false;
}

}  // namespace kv

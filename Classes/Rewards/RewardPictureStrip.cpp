/*
 * Lays a row of small pictures into a scroll view and tracks the one a tap has tilted. lay()
 * clears the strip, builds the image views and starts their loads, whose callbacks hold the views
 * only weakly. addBadge() can then put a delete badge over a picture, and tapped() turns pictures
 * through coreAnimaion(), with rolatingView and isRotate as the shared state. Because lay()
 * removes every subview, badges have to be added again after it.
 */
#include "Rewards/RewardPictureStrip.h"

#include <numbers>

#include "ui/Animation.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace {

void loadPicture(const std::shared_ptr<ImageView>& view, const std::string& url, const std::string& placeholder,
                 bool again) {
    std::weak_ptr<ImageView> weak = view;
    setImageWithURL(view, url, Image::named(placeholder), ImageLoadOptions::None, {},
                    [weak, url, placeholder, again](ImagePtr image, const std::optional<Error>&, ImageCacheType, bool) {
                        auto shown = weak.lock();
                        if (!shown) return;
                        // The retry passes again as false, so one picture is requested at most
                        // twice. When no retry is left, a failed load falls through and the view
                        // still gets its rounded corners.
                        if (!image && again) {
                            loadPicture(shown, url, placeholder, false);
                            return;
                        }
                        shown->layer()->setCornerRadius(1);
                        shown->setClipsToBounds(true);
                    });
}

}  // namespace

std::shared_ptr<ImageView> RewardPictureStrip::addBadge(ScrollView& strip, double firstX, std::size_t index,
                                                        std::string item, std::function<void()> onTap) {
    // With firstX 17.5, badge 2 starts at 17.5 + 160 + 38 = 215.5 and ends at 228.5, 6 points
    // beyond its picture's right edge at 222.5.
    auto badge =
        std::make_shared<ImageView>(Rect{firstX + kStep * static_cast<double>(index) + 38, 0, 13, 13});
    badge->setImage(Image::named("share_item_photo_delete"));
    badge->setTag(static_cast<long>(index));
    badge->setItem(std::move(item));
    badge->setUserInteractionEnabled(true);
    badge->addGestureRecognizer(
        std::make_shared<TapGestureRecognizer>([onTap = std::move(onTap)](GestureRecognizer&) { onTap(); }));
    strip.addSubview(badge);
    return badge;
}

std::vector<std::shared_ptr<ImageView>> RewardPictureStrip::lay(ScrollView& strip,
                                                                const std::vector<Picture>& pictures,
                                                                double contentHeight, double firstX,
                                                                long firstTag) {
    // The old pictures go: a tilted one of them must not be straightened later.
    rolatingView.reset();
    isRotate = false;
    // Walks a copy, because removing a view takes it out of the strip's own list during the loop.
    for (const auto& old : std::vector<std::shared_ptr<View>>(strip.subviews())) old->removeFromSuperview();
    strip.setContentSize({kStep * static_cast<double>(pictures.size()), contentHeight});
    std::vector<std::shared_ptr<ImageView>> views;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        auto view = std::make_shared<ImageView>(Rect{firstX + kStep * static_cast<double>(i), 10, kSide, kSide});
        view->setTag(firstTag + static_cast<long>(i));
        view->setItem(pictures[i].item);
        view->setUserInteractionEnabled(true);
        strip.addSubview(view);
        loadPicture(view, pictures[i].address, placeholder, retriesFailedPicture);
        views.push_back(view);
    }
    return views;
}

void RewardPictureStrip::coreAnimaion(const AffineTransform& rotation, const std::shared_ptr<View>& current,
                                      const std::shared_ptr<View>& last, bool rotate) {
    const std::shared_ptr<View>& moved = last ? last : current;
    if (!moved) return;
    std::weak_ptr<View> weak = moved;
    View::animate(0.3, 0, AnimationOptions::CurveEaseOut, [weak, rotation] {
        if (auto view = weak.lock()) view->setTransform(rotation);
    });
    // Set at once rather than when the animation ends, so a quick second tap already sees the new
    // state.
    isRotate = rotate;
    if (last) rolatingView = last;
}

bool RewardPictureStrip::tapped(const std::shared_ptr<View>& picture) {
    if (!picture) return isRotate;
    const AffineTransform tilt = AffineTransform::rotation(std::numbers::pi / 4);
    // Pictures are matched by tag, so tags must differ within a strip. rolatingView is kept after
    // straightening: on tag 101, the first tap takes the path below, the second straightens here
    // and the third tilts here again.
    if (rolatingView && rolatingView->tag() == picture->tag()) {
        coreAnimaion(isRotate ? AffineTransform() : tilt, picture, nullptr, !isRotate);
        return isRotate;
    }
    if (rolatingView) {
        coreAnimaion(AffineTransform(), rolatingView, nullptr, false);
        rolatingView.reset();
    }
    coreAnimaion(tilt, picture, picture, true);
    return true;
}

}  // namespace kv

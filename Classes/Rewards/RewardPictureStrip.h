// The strip of small square pictures of the member's goods, coupons and
// prizes: 45 × 45 pictures one every 80 points from x 17.5, tagged 100 plus
// the index; a tap tilts a picture by 45 degrees (0.3 s, ease-out) and a
// second tap straightens it; at most one picture is tilted at a time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Geometry.h"

namespace kv {

class ImageView;
class ScrollView;
class View;

class RewardPictureStrip {
  public:
    static constexpr double kFirstX = 17.5;
    static constexpr double kStep = 80;
    static constexpr double kSide = 45;
    static constexpr long kFirstTag = 100;

    // The picture shown while one loads: the prizes' own; the lottery's
    // coupons page shows the banner's.
    std::string placeholder = "logo_default_share";
    // Whether a failed picture is asked for once more (not on the lottery's coupons page).
    bool retriesFailedPicture = true;

    // One picture of the strip: its address and the entry it stands for (the
    // record's id), by which a finger tells one picture from the next.
    struct Picture {
        std::string address;
        std::string item;
    };

    // Empties the strip and lays one picture per entry (the placeholder
    // meanwhile, one more try when a load fails and retriesFailedPicture).
    // A strip laid anew has nothing tilted.
    std::vector<std::shared_ptr<ImageView>> lay(ScrollView& strip, const std::vector<Picture>& pictures,
                                                double contentHeight, double firstX = kFirstX,
                                                long firstTag = kFirstTag);

    // The delete badge ("share_item_photo_delete", 13 x 13) at the upper right
    // of picture `index`, tagged `index`, standing for `item`; a tap runs `onTap`.
    static std::shared_ptr<ImageView> addBadge(ScrollView& strip, double firstX, std::size_t index,
                                               std::string item, std::function<void()> onTap);

    // A tap on a picture: true when a picture is tilted afterwards (the
    // detail panel shows exactly then).
    bool tapped(const std::shared_ptr<View>& picture);

    // coreAnimaion:currentView:lastView:isRotate: of the screens: the
    // transform on `last` when given (which becomes the tilted view), else on `current`.
    void coreAnimaion(const AffineTransform& rotation, const std::shared_ptr<View>& current,
                      const std::shared_ptr<View>& last, bool rotate);

    std::shared_ptr<View> rolatingView;
    bool isRotate = false;
};

}  // namespace kv

// The coupon page of one coupon group: the group's coupons as a strip of
// pictures, the picked coupon's details, and deletion by a long press where
// the coupon allows it. The list goes to the group's "url", the deletion to
// its "delUrl", each with its one request.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "Rewards/RewardPictureStrip.h"
#include "foundation/Value.h"
#include "ui/Color.h"
#include "ui/ViewController.h"

namespace kv {

class CouponModel;
class ImageView;
class Label;
class ScrollView;

// Lays a coupon's details into `holder` as "key:value" lines, 23 points
// apart (its "id" skipped), and makes the holder as high as they need.
void layCouponLines(View& holder, const Value& details, const Color& textColor);

class MyCouponVC : public ViewController {
  public:
    static std::shared_ptr<MyCouponVC> init() { return std::make_shared<MyCouponVC>(); }

    void viewDidLoad() override;
    void fetchServerData();
    void loadImageViewToScrollView();
    void imageRotating(const std::shared_ptr<View>& picture, const Value& coupon);
    void hideExchangeImage(bool hidden);
    void loadCouponDeail(const Value& coupon);
    // A long press on a coupon that may be deleted asks first.
    void removeThekvBeans(const Value& coupon);
    void alertViewClickedButtonAtIndex(long index);

    std::string name, img, count, isCall, url, delUrl;
    std::vector<std::shared_ptr<CouponModel>> couponArray;
    std::string beansId;
    RewardPictureStrip strip;
    std::shared_ptr<ScrollView> myCouponScrollView;
    std::shared_ptr<View> exchangeView;
    std::shared_ptr<View> ticketImgView;
    std::shared_ptr<Label> tipLbl;

  private:
    // The deletion on its way: another confirm sends nothing until it answers.
    InFlightGuard deleteGuard_;
};

}  // namespace kv

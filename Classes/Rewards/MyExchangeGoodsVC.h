// "我的兑换": the member's coupon groups and exchanged goods as one strip of
// pictures; a coupon group opens its coupon page, a goods item tilts and
// shows where it was sent; below, the service phone text.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "Rewards/RewardPictureStrip.h"
#include "foundation/Value.h"
#include "ui/ViewController.h"

namespace kv {

class ExchangeModel;
class ExtGoodsListModel;
class Label;
class ScrollView;

class MyExchangeGoodsVC : public ViewController {
  public:
    using Entry = std::variant<std::shared_ptr<ExtGoodsListModel>, std::shared_ptr<ExchangeModel>>;
    static std::shared_ptr<MyExchangeGoodsVC> init() { return std::make_shared<MyExchangeGoodsVC>(); }

    void viewDidLoad() override;
    void loadImageViewToScrollView();
    void gotoTheNextPage(const Value& group);
    void imageRotating(const std::shared_ptr<View>& picture, const Value& goods);
    void hideExchangeImage(bool hidden);
    void loadCouponDeail(const Value& goods);
    static Value saveDict(const ExtGoodsListModel& group);
    static Value modelToDict(const ExchangeModel& goods);

    std::vector<Entry> exchangeArray;
    RewardPictureStrip strip;
    std::shared_ptr<Label> searchEmptyDonationLabel;
    std::shared_ptr<ScrollView> myExchangeScrollView;
    std::shared_ptr<View> exchangeView;
    std::shared_ptr<Label> couponNameLbl;
    std::shared_ptr<Label> couponCostLbl;
    std::shared_ptr<Label> couponDateLbl;
    std::shared_ptr<View> teamPhoneLebelView;
    std::shared_ptr<Label> markLabel;
};

}  // namespace kv

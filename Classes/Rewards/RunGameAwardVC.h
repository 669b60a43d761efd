// The member's lottery prizes ("我的奖品"): goods entries and won prizes in
// one strip; a prize tilts and shows its details with the claim, a claimed
// prize can be deleted by its badge; a goods entry with coupons opens its
// coupon page (RunGameCouponVC), whose requests go to the entry's addresses.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "Rewards/RewardPictureStrip.h"
#include "Rewards/RunGameDetailModel.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ExtGoodsListModel;
class ImageView;
class Label;
class ScrollView;

class RunGameAwardVC : public ViewController {
  public:
    static constexpr double kFirstX = 17;
    static std::shared_ptr<RunGameAwardVC> init() { return std::make_shared<RunGameAwardVC>(); }

    void viewDidLoad() override;
    void loadButtonToScrollView();
    void allButtonClicked(const std::shared_ptr<View>& picture, std::size_t entry);
    // Deletes the claimed prize of the badge; a second badge waits for the first answer.
    void deleteLotteryDetailMath(const std::shared_ptr<RunGameAwareSModel>& prize);
    void pushRunGameAddressVC();
    void loadCouponDeail(const RunGameAwareSModel& prize);
    void hideExchangeImage(bool hidden);
    void adjustTeamView();
    bool isDeleting() const { return deleteGuard_.pending(); }

    std::vector<RunGameAwareSModel::Entry> awareModelArr;
    RewardPictureStrip strip;
    std::string lotteryDetailIdStr;
    std::size_t imgCount = 0;
    std::shared_ptr<ScrollView> stateScrollView;
    std::shared_ptr<Label> markLabel;
    std::shared_ptr<View> lotteryGoodsView;
    std::shared_ptr<Label> lotteryGoodsNameLb;
    std::shared_ptr<Label> lotteryGoodsDescriptionLb;
    std::shared_ptr<Label> lotteryGoodsTypeLb;
    std::shared_ptr<Label> awareCreateTmLb;
    std::shared_ptr<Button> exchangeBut;
    std::shared_ptr<View> shareTeamView;
    std::vector<std::shared_ptr<ImageView>> badges;

  private:
    // One deletion at a time: a second badge tap while one is out does nothing.
    InFlightGuard deleteGuard_;
};

// The coupons of a lottery goods entry, in the same strip: a coupon tilts
// and shows its details as label and value lines; a coupon that may be
// deleted carries a badge that deletes it at once. The list goes to the
// entry's "url", the deletion to its "delUrl", each with its one request.
class RunGameCouponVC : public ViewController {
  public:
    static constexpr double kFirstX = 17;
    static std::shared_ptr<RunGameCouponVC> init() { return std::make_shared<RunGameCouponVC>(); }

    void viewDidLoad() override;
    void loadButtonToScrollView();
    void allButtonClicked(const std::shared_ptr<View>& picture, std::size_t entry);
    // Deletes the badge's coupon; a second badge waits for the first answer.
    void deleteLotteryDetailMath(const std::shared_ptr<RunGameCouponModel>& coupon);
    void loadCouponDeail(const RunGameCouponModel& coupon);
    void hideExchangeImage(bool hidden);
    void runGameCouponV();
    bool isDeleting() const { return deleteGuard_.pending(); }

    std::string count, delUrl, img, isCall, name, url;
    std::vector<std::shared_ptr<RunGameCouponModel>> awareModelArr;
    RewardPictureStrip strip;
    std::size_t imgCount = 0;
    std::shared_ptr<ScrollView> stateScrollView;
    std::shared_ptr<Label> markLabel;
    std::shared_ptr<View> lotteryGoodsView;
    std::shared_ptr<View> lotteryGoodsImgView;
    std::shared_ptr<View> noAwardView;
    std::shared_ptr<View> runGameCouponView;
    std::vector<std::shared_ptr<ImageView>> badges;

  private:
    // One deletion at a time: a second badge tap while one is out does nothing.
    InFlightGuard deleteGuard_;
};

}  // namespace kv

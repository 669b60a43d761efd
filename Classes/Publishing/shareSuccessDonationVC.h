// The page pushed right after a publication was accepted: the confirmation
// (a text, or the forward box the service sent), sharing the new item out for
// a bean reward, the channel's trial shares and the way back to the tab's
// root. It has no back button.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/ViewController.h"
#include "foundation/Value.h"

namespace kv {

class Button;
class DonationModel;
class ImageView;
class Label;
class ScrollView;
class ShareView;

class shareSuccessDonationVC : public ViewController {
  public:
    static constexpr const char* kShareText = "你已成功发布分享，我们将尽快审核，请耐心等待";
    static constexpr const char* kAuctionText = "你已成功发布竞拍分享，我们将尽快审核，请耐心等待";
    static constexpr const char* kBaskText = "你已成功发布晒分享，我们将尽快审核，请耐心等待";
    static constexpr long kTrialPanelTag = 888;
    static constexpr long kTrialImageTag = 200;

    static std::shared_ptr<shareSuccessDonationVC> init();
    shareSuccessDonationVC();
    void viewDidLoad() override;

    std::shared_ptr<DonationModel> donationModel;
    std::string titleStr;
    std::string beansTypeId;
    bool publicStroy = false;
    std::string sellerEnterStr;
    Value dic;
    std::vector<Value> dataArray;
    std::shared_ptr<ShareView> shareV;

    std::shared_ptr<ScrollView> publicScrollView;
    std::shared_ptr<View> successShareView;
    std::shared_ptr<Label> returnTitle;
    std::shared_ptr<Label> returnMessageLaber;
    std::shared_ptr<ImageView> returnImageView;
    std::shared_ptr<View> shareToThirdView;
    std::shared_ptr<Button> WBIconView, WXIconView, WXIconFView, QQIconView;
    std::shared_ptr<Label> WBIconLaber, WXIconLaber, WXIconFLaber, QQIconLaber;
    std::shared_ptr<Button> returnHomeBtn;
    std::shared_ptr<Label> markupLabel;

    void requestData();
    void reloadImageData();
    void adjustFrameWithContentText(bool forward);
    void enterSellerList();
    void Share();
    void weixiFriendShare();
    void weixiAcrossShare();
    void shareToQzone();
    void returnMainPage();
    // The box's height for the computed one: above 100 becomes 120, below 40 becomes 42.
    static double clampedBoxHeight(double height);

  private:
    bool showsTrial() const { return sellerEnterStr == "1" && !publicStroy; }
    void buildLayout();
    void showInstalledPlatforms();
};

}  // namespace kv

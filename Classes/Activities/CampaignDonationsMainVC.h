// The charity campaign's page ("募捐活动"): the campaign skeleton with the
// campaign's pictures on top, the donate button ("我要捐赠" while the
// campaign takes gifts) and the comment-count button that opens the
// campaign's comments.
#pragma once

#include <memory>

#include "Activities/CampaignDonationSBaseVC.h"

namespace kv {

class ActivityPicturePager;

class CampaignDonationsMainVC : public CampaignDonationSBaseVC {
  public:
    static constexpr double kPicturesHeight = 180;
    // The record's redirect parameter is the campaign id.
    static std::shared_ptr<CampaignDonationsMainVC> initWithItemModel(std::shared_ptr<HomePageTemplateModel> model);

    void viewDidLoad() override;
    std::shared_ptr<Button> emotionBtn() override { return nullptr; }
    void updateActivityButtonStatus() override;
    void reloadData() override;
    void reloadImages();

    // Donate, after the login gate.
    void applyButtonAction();
    // The comments page.
    void reviewUserListButtonAction();
    void showComments() { reviewUserListButtonAction(); }

    std::shared_ptr<ActivityPicturePager> titleView;

  protected:
    double headerTop() const override { return kPicturesHeight; }
    void buildTop(View& header) override;
};

}  // namespace kv

// The charity-campaign screen as far as a template opens it: a titled screen
// until the activities subsystem builds its content, with its comment-list
// button that opens the campaign's comments.
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"
#include "Items/HomePageTemplateModel.h"

namespace kv {

class CampaignDonationsMainVC : public TitledViewController {
  public:
    // The record's redirect parameter is the campaign id.
    static std::shared_ptr<CampaignDonationsMainVC> initWithItemModel(std::shared_ptr<HomePageTemplateModel> model) {
        auto screen = std::make_shared<CampaignDonationsMainVC>();
        screen->model = std::move(model);
        return screen;
    }
    CampaignDonationsMainVC() : TitledViewController("公益活动") {}
    void viewDidLoad() override;
    void showComments();

    std::shared_ptr<HomePageTemplateModel> model;
};

}  // namespace kv

// The charity campaign page, as far as banners open it: a titled screen
// keeping the campaign record (its redirect_param is the campaign id).
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Foundation/TitledViewController.h"


namespace kv {

class HomePageTemplateModel;

class CampaignDonationsMainVC : public TitledViewController {
  public:
    static std::shared_ptr<CampaignDonationsMainVC> initWithItemModel(std::shared_ptr<HomePageTemplateModel> campaign) {
        auto screen = std::make_shared<CampaignDonationsMainVC>();
        screen->campaign = std::move(campaign);
        return screen;
    }
    CampaignDonationsMainVC() : TitledViewController("公益活动") {}

    std::shared_ptr<HomePageTemplateModel> campaign;
};

}  // namespace kv

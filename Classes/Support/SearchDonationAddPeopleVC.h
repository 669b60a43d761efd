// The search entry page, as far as the channel and home pages open it: a
// titled screen keeping the channel header it searches in, if any.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Foundation/TitledViewController.h"


namespace kv {

class PlateChannelModel;

class SearchDonationAddPeopleVC : public TitledViewController {
  public:
    static std::shared_ptr<SearchDonationAddPeopleVC> init() { return std::make_shared<SearchDonationAddPeopleVC>(); }
    SearchDonationAddPeopleVC() : TitledViewController("搜索") {}

    std::shared_ptr<PlateChannelModel> plateModel;
    void setPlateModel(std::shared_ptr<PlateChannelModel> model) { plateModel = std::move(model); }
};

}  // namespace kv

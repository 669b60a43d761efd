// The region and city picker a list's city filter opens, as far as the tag
// home container opens it: the current choice, the screen told about a city
// picked in the city list, and the block told the chosen names. A titled
// screen until the picker's lists are built.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Foundation/TitledViewController.h"

namespace kv {

// The screen a city picked in the picker's city list is reported to.
class DonationCityDelegate {
  public:
    virtual ~DonationCityDelegate() = default;
    virtual void DonationCityName(const std::string& cityName) = 0;
};

class DonationAddressViewController : public TitledViewController {
  public:
    static std::shared_ptr<DonationAddressViewController> init() {
        return std::make_shared<DonationAddressViewController>();
    }
    DonationAddressViewController() : TitledViewController("选择区域") {}

    void setSuperVC(std::weak_ptr<DonationCityDelegate> screen) { superVC = std::move(screen); }
    void setSelectedTagText(std::string text) { selectedTagText = std::move(text); }
    void setFinishBlock(std::function<void(const std::string& names)> block) { finishBlock = std::move(block); }

    std::weak_ptr<DonationCityDelegate> superVC;
    std::string selectedTagText;
    std::function<void(const std::string& names)> finishBlock;
};

}  // namespace kv

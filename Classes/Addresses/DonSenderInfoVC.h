// The sender form of the charity donation screen: phone, region, detail
// address and locating, written into the host's record. It keeps its own
// cache of the sender (the "kDon..." keys): on every region choice, after
// locating, when the host asks and on publishing. A region choice starts the
// detail afresh.
#pragma once

#include <memory>

#include "Addresses/SenderInfoViewController.h"

namespace kv {

class DonSenderInfoVC : public SenderInfoViewController {
  public:
    static constexpr const char* kPhoneKey = "kDonCachedContactPhone";
    static constexpr const char* kDetailKey = "kDonCachesDetailAddress";

    static std::shared_ptr<DonSenderInfoVC> init();
    static std::shared_ptr<DonSenderInfoVC> initWithItemModel(std::shared_ptr<ItemModel> item);

    void viewDidLoad() override;
    void fetchCachedAddressData() override;
    void getCachedAddressFromUserDefaults() override;
    void cacheSenderInfoToUserDefaults() override;
    // The six region keys and the detail, written through at once.
    void cacheAddressIntoUserDefaults(const ItemAddressModel& address) override;

  protected:
    bool keepsDetailOnRegionChoice() const override { return false; }
    void storePublishedSender(const std::string& phone, const std::string& detail) override;
};

}  // namespace kv

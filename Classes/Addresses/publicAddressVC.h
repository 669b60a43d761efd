// The contact form of the wish publishing screen: name, phone, region and
// detail address, filled from the member's default address (cached, or from
// the address book when the cache is incomplete) and reported to the host's
// delegate after every change. It keeps no cache of its own and does not
// locate.
#pragma once

#include <memory>

#include "Addresses/SenderInfoViewController.h"

namespace kv {

class ItemModel;

class publicAddressDelegate {
  public:
    virtual ~publicAddressDelegate() = default;
    // The record after every change; optional.
    virtual void getPublicWishData(const std::shared_ptr<ItemModel>&) {}
};

class publicAddressVC : public SenderInfoViewController {
  public:
    static constexpr const char* kBookPageSize = "500";

    static std::shared_ptr<publicAddressVC> init();
    static std::shared_ptr<publicAddressVC> initWithItemModel(std::shared_ptr<ItemModel> item);
    ~publicAddressVC() override;

    void viewDidLoad() override;
    // The default address from the cache when it is complete; otherwise the
    // address book is asked (page size 500), which fills that cache, and the
    // form fills when it answers. The host is not held up meanwhile.
    void fetchCachedAddressData() override;
    void reloadData() override;
    void getCachedAddressFromUserDefaults() override;
    // Nothing: this form keeps no cache.
    void cacheAddressIntoUserDefaults(const ItemAddressModel&) override {}
    void cacheSenderInfoToUserDefaults() override {}

    // Held without ownership; the host clears it when it goes.
    publicAddressDelegate* publicWishDelegate = nullptr;
    void setPublicWishDelegate(publicAddressDelegate* delegate) { publicWishDelegate = delegate; }
    void savePublicWishData(const std::shared_ptr<ItemModel>& item);
    void nameTextField();
    // The default-address load of this filling has answered.
    bool loadFinished = false;

  protected:
    bool publishChecksPass(const std::string& phone, const std::string& detail) override;
    void storePublishedSender(const std::string&, const std::string&) override {}
    void recordChanged() override;
    void takePhone(const std::string& phone) override;

  private:
    void fillFromCache();
};

}  // namespace kv

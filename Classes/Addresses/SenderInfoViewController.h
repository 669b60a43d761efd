// The sender form ("选择联系方式"): who hands the item to the courier and
// where — contact phone, the sender's name, region and detail address. It
// writes them into the item it edits, keeps them in user defaults so the next
// form starts filled, can find the sender's region through the location and
// the service's reverse geocoding, and, pushed on its own, publishes the item.
// The courier forms embed it as a child and check the fields themselves.
// The charity and wish forms (DonSenderInfoVC, publicAddressVC) are its kin:
// they change the hooks below.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Foundation/InFlightGuard.h"
#include "device/Location.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

namespace kv {

class ActivityIndicatorView;
class AddressModel;
class Button;
class ExpressInfoViewController;
class ImageView;
class ItemAddressModel;
class ItemModel;
class Label;
class PlaceHolderTextView;
class TextField;

class SenderInfoViewController : public ViewController, public TextViewDelegate, public LocationManagerDelegate {
  public:
    static constexpr std::size_t kDetailMaxLength = 40;
    // Where the located region stands: idle, locating, found, failed.
    enum class Locating { Idle, Locating, Found, Failed };

    static std::shared_ptr<SenderInfoViewController> initWithItemModel(std::shared_ptr<ItemModel> item);
    SenderInfoViewController();
    ~SenderInfoViewController() override;

    void viewDidLoad() override;

    std::shared_ptr<ItemModel> creatingModel;
    void setCreatingModel(std::shared_ptr<ItemModel> item) { creatingModel = std::move(item); }

    std::shared_ptr<TextField> contactPhoneTextField;
    std::shared_ptr<TextField> addressReceiveName;
    std::shared_ptr<Button> selectAddressButton;
    std::shared_ptr<PlaceHolderTextView> detailAddressTextView;
    std::shared_ptr<View> addressView;
    std::shared_ptr<Button> locateButton;
    std::shared_ptr<Label> getLocationLabel;
    std::shared_ptr<ImageView> locationIndicator;
    std::shared_ptr<ActivityIndicatorView> locationActivityView;
    std::shared_ptr<Label> counterLabel;
    std::shared_ptr<LocationManager> locationManager;
    Locating locating = Locating::Idle;

    // Fills the item and the fields from the cache.
    virtual void fetchCachedAddressData();
    virtual void reloadData();
    // The item's phone and address into the cache (the hosts, once their checks pass).
    virtual void cacheSenderInfoToUserDefaults();
    virtual void cacheAddressIntoUserDefaults(const ItemAddressModel& address);
    virtual void getCachedAddressFromUserDefaults();
    // The host when it is the courier form.
    ExpressInfoViewController* expressInfo() const;

    void startingGetLocation();
    void selectingAddressTapped();
    void contactPhoneTextFieldDidEdit();
    void commitBtnDidTapped();

    void textViewDidChange(TextView& textView) override;
    void locationManagerDidUpdateToLocation(LocationManager& manager, const Location& newLocation,
                                            const Location& oldLocation) override;
    void locationManagerDidFailWithError(LocationManager& manager, const Error& error) override;

  protected:
    // What the kin forms do differently.
    // A region choice keeps the detail typed so far (else the detail empties).
    virtual bool keepsDetailOnRegionChoice() const { return true; }
    // The checks before publishing, each failure a tip; the phone is read already.
    virtual bool publishChecksPass(const std::string& phone, const std::string& detail);
    // What publishing keeps of the sender for next time.
    virtual void storePublishedSender(const std::string& phone, const std::string& detail);
    // After every change of the record.
    virtual void recordChanged() {}
    // The phone field's text goes to the record.
    virtual void takePhone(const std::string& phone);
    // The counter shows how many characters the detail may still take.
    void refreshCounter();

  private:
    void updateHostButton();
    void located(const Value& answer);
    void locationFailed();
    std::shared_ptr<AddressModel> geocoding_;
    // One publish at a time, however often committed.
    InFlightGuard publishGuard_;
};

}  // namespace kv

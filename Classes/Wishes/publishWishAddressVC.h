// "填写地址", the last publishing step: the embedded contact form of the
// address subsystem (name, phone, region, detail address) fills the creating
// record; "确定" checks the values, uploads the photos, posts the wish and
// opens the success page, then forgets the draft. A photo that cannot be
// stored stops the publication; "确定" does nothing while one is under way.
#pragma once

#include <memory>
#include <string>

#include "foundation/Error.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "ui/ViewController.h"

#include "Addresses/publicAddressVC.h"
#include "Foundation/InFlightGuard.h"

namespace kv {

class DonationModel;
class ItemModel;

class publishWishAddressVC : public ViewController, public publicAddressDelegate {
  public:
    static constexpr const char* kSuccessText = "你已成功发布心愿，我们将尽快审核，请耐心等待";
    static constexpr const char* kPhotoFailedText = "照片上传失败，请重新发布";

    static std::shared_ptr<publishWishAddressVC> init();
    publishWishAddressVC();
    ~publishWishAddressVC() override;

    void setDonationModel(std::shared_ptr<DonationModel> record) { donationModel = std::move(record); }
    void setPublicWishDic(Value parameters) { publicWishDic = std::move(parameters); }
    // The contact form's report: the record it writes into.
    void getPublicWishData(const std::shared_ptr<ItemModel>& record) override;

    void viewDidLoad() override;
    void didMoveToParentViewController(ViewController* parent) override;
    void rightBarButtonItemAction();
    bool isSubmitting() const { return submitGuard_.pending(); }
    // The address the success page shares: the API base, "imgserver" and the name, one slash apart.
    static std::string firstPictureAddress(const std::string& storedName);

    std::shared_ptr<DonationModel> donationModel;
    Value publicWishDic = Value::dictionary();
    std::shared_ptr<ItemModel> addressModel;
    std::shared_ptr<DonationModel> baskDonationModel;
    std::shared_ptr<View> contactContainer;
    std::shared_ptr<publicAddressVC> contactForm;

  private:
    void post(const std::string& firstImage, InFlightGuard::Ticket ticket);
    void answered(const Value& answer, const std::optional<Error>& error, const std::string& firstImage);
    void keyboardWillShow(const Notification& notification);
    void keyboardWillHide(const Notification& notification);

    InFlightGuard submitGuard_;
    Rect restingFrame_;
    ObserverSet keyboardObservers_;
};

}  // namespace kv

// Where one piece of a finished multi-piece share went ("收件信息"), read
// only: the receiver's name, phone and address, how the item travelled and
// who paid the carriage. Two pages show it: one from a receiver record of the
// share's answer, one (`MoreExhibitionSuccessViewController`) from the
// receiver's application record with the face-to-face flag of its opener.
#pragma once

#include <memory>
#include <string>

#include "Addresses/ReceiverRegionText.h"
#include "ui/ViewController.h"

namespace kv {

class ItemModel;
class Label;
class MoreShareModel;
class SuccessfulSharedItemModel;

// The receiver pages' shared parts: the receiver label (made by the page on
// first use, at its place in the page), and the page laid out around it:
// title, the receiver text in `label` sized to it, then the delivery mode and
// the payer below it.
std::shared_ptr<Label> makeAddressLabel();
void layOutReceiverPage(ViewController& page, Label& label, const std::string& receiverText, bool faceToFace,
                        bool senderPays, std::shared_ptr<Label>& deliveryWay, std::shared_ptr<Label>& whoPay);

class MoreExhibitionDonationsAddressViewController : public ViewController {
  public:
    static std::shared_ptr<MoreExhibitionDonationsAddressViewController> initWithSuccessfulItem(
        std::shared_ptr<MoreShareModel> item);
    static std::shared_ptr<MoreExhibitionDonationsAddressViewController> initWithDonSuccessfulItem(
        std::shared_ptr<MoreShareModel> item) {
        return initWithSuccessfulItem(std::move(item));
    }

    void viewDidLoad() override;
    const std::shared_ptr<Label>& receiverAddressLabel();

    std::shared_ptr<MoreShareModel> moreItemModel;
    std::shared_ptr<SuccessfulSharedItemModel> itemModel;
    std::shared_ptr<Label> deliveryWayLabel;
    std::shared_ptr<Label> whoPayLabel;

  private:
    std::shared_ptr<Label> receiverAddressLabel_;
};

class MoreExhibitionSuccessViewController : public ViewController {
  public:
    static std::shared_ptr<MoreExhibitionSuccessViewController> initWithDonSuccessfulItem(std::shared_ptr<ItemModel> item);

    void viewDidLoad() override;
    // To be set before the page is shown: the receiver gets the item face to face.
    void setIsOrder(bool isOrder) { this->isOrder = isOrder; }
    const std::shared_ptr<Label>& receiverAddressLabel();

    std::shared_ptr<ItemModel> itemModel;
    bool isOrder = false;
    std::shared_ptr<Label> deliveryWayLabel;
    std::shared_ptr<Label> whoPayLabel;

  private:
    std::shared_ptr<Label> receiverAddressLabel_;
};

}  // namespace kv

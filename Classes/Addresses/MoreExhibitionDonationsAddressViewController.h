// Where one piece of a finished multi-piece share went ("收件信息"), read
// only: the receiver's name, phone and address, how the item travelled and
// who paid the carriage.
#pragma once

#include <memory>

#include "ui/ViewController.h"

namespace kv {

class Label;
class MoreShareModel;
class SuccessfulSharedItemModel;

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

}  // namespace kv

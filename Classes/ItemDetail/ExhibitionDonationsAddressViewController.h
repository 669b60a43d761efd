// Where the item of a finished single-receiver share goes ("收件信息"), read
// only: the first receiver's name, phone and address, how the item travels
// and who pays the carriage. Laid out as the multi-receiver pages of
// Addresses are.
#pragma once

#include <memory>

#include "ui/ViewController.h"

namespace kv {

class Label;
class SuccessfulSharedItemModel;

class ExhibitionDonationsAddressViewController : public ViewController {
  public:
    static std::shared_ptr<ExhibitionDonationsAddressViewController> initWithSuccessfulItem(
        std::shared_ptr<SuccessfulSharedItemModel> item);

    void viewDidLoad() override;
    const std::shared_ptr<Label>& receiverAddressLabel();

    std::shared_ptr<SuccessfulSharedItemModel> itemModel;
    std::shared_ptr<Label> deliveryWayLabel;
    std::shared_ptr<Label> whoPayLabel;

  private:
    std::shared_ptr<Label> receiverAddressLabel_;
};

}  // namespace kv

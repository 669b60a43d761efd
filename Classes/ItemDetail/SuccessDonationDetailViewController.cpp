#include "ItemDetail/SuccessDonationDetailViewController.h"

#include "Items/SuccessfulSharedItemModel.h"

namespace kv {

std::shared_ptr<SuccessDonationDetailViewController>
SuccessDonationDetailViewController::initWithSuccessfulSharedItemModel(
    std::shared_ptr<SuccessfulSharedItemModel> model) {
    return std::make_shared<SuccessDonationDetailViewController>(std::move(model));
}

SuccessDonationDetailViewController::SuccessDonationDetailViewController(
    std::shared_ptr<SuccessfulSharedItemModel> model)
    : TitledViewController("分享详情"), model_(std::move(model)) {
    if (model_) itemModel_ = model_->donatedItem;
}

}  // namespace kv

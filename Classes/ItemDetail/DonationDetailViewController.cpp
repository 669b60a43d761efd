#include "ItemDetail/DonationDetailViewController.h"

#include "Items/ItemModel.h"

namespace kv {

std::shared_ptr<DonationDetailViewController> DonationDetailViewController::initWithItemModel(
    std::shared_ptr<ItemModel> itemModel) {
    return std::make_shared<DonationDetailViewController>(std::move(itemModel));
}

DonationDetailViewController::DonationDetailViewController(std::shared_ptr<ItemModel> itemModel)
    : TitledViewController("分享详情"), itemModel_(std::move(itemModel)) {}

void DonationDetailViewController::refreshData() {
    ++refreshCount_;
    if (itemModel_) itemModel_->getItemDetailFromNetFinish([](const auto&, const auto&) {});
}

}  // namespace kv

#include "ItemDetail/ApplyingDetailViewController.h"

#include "Items/ItemModel.h"

namespace kv {

std::shared_ptr<ApplyingDetailViewController> ApplyingDetailViewController::initWithItemModel(
    std::shared_ptr<ItemModel> itemModel) {
    return std::make_shared<ApplyingDetailViewController>(std::move(itemModel));
}

ApplyingDetailViewController::ApplyingDetailViewController(std::shared_ptr<ItemModel> itemModel)
    : TitledViewController("求助详情"), itemModel_(std::move(itemModel)) {}

}  // namespace kv

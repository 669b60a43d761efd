#include "ItemDetail/moreShareDetailViewController.h"

#include "Items/ItemModel.h"

namespace kv {

std::shared_ptr<moreShareDetailViewController> moreShareDetailViewController::initWithItemModel(
    std::shared_ptr<ItemModel> itemModel) {
    return std::make_shared<moreShareDetailViewController>(std::move(itemModel));
}

moreShareDetailViewController::moreShareDetailViewController(std::shared_ptr<ItemModel> itemModel)
    : BaseCommentViewController("分享详情"), commentModel_(std::move(itemModel)) {}

}  // namespace kv

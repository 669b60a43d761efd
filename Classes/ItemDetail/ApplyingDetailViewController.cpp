/*
 * The constructor stores the record in the inherited slot before any view exists, so the base's
 * viewDidLoad already finds its request; the title comes after it and replaces one set there.
 */
#include "ItemDetail/ApplyingDetailViewController.h"

#include "Items/ItemModel.h"

namespace kv {

std::shared_ptr<ApplyingDetailViewController> ApplyingDetailViewController::initWithItemModel(
    std::shared_ptr<ItemModel> itemModel) {
    return std::make_shared<ApplyingDetailViewController>(std::move(itemModel));
}

ApplyingDetailViewController::ApplyingDetailViewController(std::shared_ptr<ItemModel> record) {
    CommentBaseVC::itemModel = std::move(record);
}

void ApplyingDetailViewController::viewDidLoad() {
    ItemDetailViewController::viewDidLoad();
    setTitle("求助详情");
}

}  // namespace kv

#include "Activities/CalendarDetailViewController.h"

#include "Items/ItemModel.h"

namespace kv {

std::shared_ptr<CalendarDetailViewController> CalendarDetailViewController::initWithItemModel(
    std::shared_ptr<ItemModel> itemModel) {
    return std::make_shared<CalendarDetailViewController>(std::move(itemModel));
}

CalendarDetailViewController::CalendarDetailViewController(std::shared_ptr<ItemModel> itemModel)
    : TitledViewController("活动详情"), itemModel_(std::move(itemModel)) {}

}  // namespace kv

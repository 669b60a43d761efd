#include "ItemDetail/moreShareDetailViewController.h"

#include "Comments/QSMessageInputView.h"
#include "Items/ItemModel.h"

namespace kv {

std::shared_ptr<moreShareDetailViewController> moreShareDetailViewController::initWithItemModel(
    std::shared_ptr<ItemModel> itemModel) {
    return std::make_shared<moreShareDetailViewController>(std::move(itemModel));
}

moreShareDetailViewController::moreShareDetailViewController(std::shared_ptr<ItemModel> itemModel)
    : BaseCommentViewController(std::move(itemModel)) {
    detailItem = "分享详情";
}

void moreShareDetailViewController::viewDidLoad() {
    BaseCommentViewController::viewDidLoad();
    setHiddenSendMessageView(true);
}

void moreShareDetailViewController::viewWillAppear(bool animated) {
    BaseCommentViewController::viewWillAppear(animated);
    setIsDisplayBottomView(true);
}

bool moreShareDetailViewController::isMessageInputBarHidden() const {
    return !chatInputView || chatInputView->isHidden();
}

}  // namespace kv

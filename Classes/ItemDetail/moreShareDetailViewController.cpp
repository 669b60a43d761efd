#include "ItemDetail/moreShareDetailViewController.h"

#include "Comments/QSMessageInputView.h"
#include "Items/ItemModel.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationItem.h"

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
    // The comment button opens the input for a comment on the share.
    std::weak_ptr<moreShareDetailViewController> weak =
        std::static_pointer_cast<moreShareDetailViewController>(shared_from_this());
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithTitle("评论", BarButtonItemStyle::Plain,
                                                                         [weak](BarButtonItem&) {
                                                                             if (auto self = weak.lock())
                                                                                 self->presentCommentView();
                                                                         }));
}

void moreShareDetailViewController::viewWillAppear(bool animated) {
    BaseCommentViewController::viewWillAppear(animated);
    setIsDisplayBottomView(true);
}

bool moreShareDetailViewController::isMessageInputBarHidden() const {
    return !chatInputView || chatInputView->isHidden();
}

}  // namespace kv

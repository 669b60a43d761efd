// The detail of a trial (sale) share, as far as the community feed opens it:
// the comment base screen in its sale form, its input bar hidden.
#pragma once

#include <memory>

#include "Comments/BaseCommentViewController.h"

namespace kv {

class SellShareVC : public BaseCommentViewController {
  public:
    static std::shared_ptr<SellShareVC> initWithItemModel(std::shared_ptr<ItemModel> share) {
        auto screen = std::make_shared<SellShareVC>(std::move(share));
        screen->isSellView = true;
        screen->detailItem = "试用详情";
        return screen;
    }
    using BaseCommentViewController::BaseCommentViewController;
    void viewDidLoad() override {
        BaseCommentViewController::viewDidLoad();
        setHiddenSendMessageView(true);
    }
};

}  // namespace kv

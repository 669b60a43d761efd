// The request detail ("求助详情"): the item-detail base for a request record:
// its comments in pages of 5 with the comment bar (comment, share). A request
// is neither praised nor followed here, so those controls stay hidden and
// nothing waits on them.
#pragma once

#include <memory>

#include "ItemDetail/ItemDetailViewController.h"

namespace kv {

class ItemModel;

class ApplyingDetailViewController : public ItemDetailViewController {
  public:
    static std::shared_ptr<ApplyingDetailViewController> initWithItemModel(std::shared_ptr<ItemModel> itemModel);
    explicit ApplyingDetailViewController(std::shared_ptr<ItemModel> itemModel);

    void viewDidLoad() override;
    // The request shown, as the openers read it.
    const std::shared_ptr<ItemModel>& itemModel() const { return CommentBaseVC::itemModel; }

  protected:
    bool offersItemActions() const override { return false; }
    bool offersComments() const override { return true; }
    bool buildsCommentBar() const override { return true; }
};

}  // namespace kv

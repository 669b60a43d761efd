// The request detail ("求助详情"): the item-detail base for a request record.
// A request record offers no comments, praise or follow, so the screen shows
// none of their controls and never waits on them.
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
};

}  // namespace kv

// The item-detail screens, as far as other subsystems reach them: the share
// detail that the in-app activity page looks for in a navigation stack and
// asks to reload. The requests themselves belong to the detail screens.
#pragma once

#include <memory>
#include <utility>

#include "ui/ViewController.h"

namespace kv {

class ItemDetailViewController : public ViewController {
  public:
    // Reloads the share: its data, then its comments, then its applicants.
    void refreshData();

  protected:
    virtual void refreshItemInfo() {}
    virtual void refreshComments() {}
    virtual void refreshUsers() {}
};

class ItemModel;

// The detail of a share of several pieces; `isDIY` shows it in its DIY form.
class MoreDonationDetailViewController : public ItemDetailViewController {
  public:
    static std::shared_ptr<MoreDonationDetailViewController> initWithItemModel(std::shared_ptr<ItemModel> item) {
        auto screen = std::make_shared<MoreDonationDetailViewController>();
        screen->itemModel = std::move(item);
        return screen;
    }
    void setIsDIY(bool diy) { isDIY = diy; }

    std::shared_ptr<ItemModel> itemModel;
    bool isDIY = false;
};

}  // namespace kv

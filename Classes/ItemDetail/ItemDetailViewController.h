// The item-detail screens, as far as other subsystems reach them: the share
// detail that the in-app activity page looks for in a navigation stack and
// asks to reload. The requests themselves belong to the detail screens.
#pragma once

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

class MoreDonationDetailViewController : public ItemDetailViewController {};

}  // namespace kv

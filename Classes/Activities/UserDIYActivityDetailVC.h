// The DIY activity detail screen, as far as other subsystems reach it: found
// by class in a navigation stack and asked to reload.
#pragma once

#include "ui/ViewController.h"

namespace kv {

class UserDIYActivityDetailVC : public ViewController {
  public:
    // Reloads the images, redraws the view and requests the data again.
    void updateDate();

  protected:
    virtual void reloadImages() {}
    virtual void refreshView() {}
    virtual void requestDataSource() {}
};

}  // namespace kv

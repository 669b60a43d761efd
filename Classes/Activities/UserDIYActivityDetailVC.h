// The DIY activity detail screen, as far as other subsystems reach it: found
// by class in a navigation stack and asked to reload.
#pragma once

#include <memory>

#include "Foundation/Record.h"
#include "ui/ViewController.h"

namespace kv {

class UserDIYActivityDetailVC : public ViewController {
  public:
    // The detail of the DIY activity a template record names.
    static std::shared_ptr<UserDIYActivityDetailVC> initWithItemModel(std::shared_ptr<Record> model) {
        auto screen = std::make_shared<UserDIYActivityDetailVC>();
        screen->itemModel = std::move(model);
        return screen;
    }
    std::shared_ptr<Record> itemModel;

    // Reloads the images, redraws the view and requests the data again.
    void updateDate();

  protected:
    virtual void reloadImages() {}
    virtual void refreshView() {}
    virtual void requestDataSource() {}
};

}  // namespace kv

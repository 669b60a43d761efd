// The DIY activity detail screen, as far as other subsystems reach it: found
// by class in a navigation stack and asked to reload.
#pragma once

#include <memory>
#include <utility>

#include "ui/ViewController.h"

namespace kv {

class TemplateModel;

class UserDIYActivityDetailVC : public ViewController {
  public:
    // The activity of a "DIY" template.
    static std::shared_ptr<UserDIYActivityDetailVC> initWithItemModel(std::shared_ptr<TemplateModel> activity) {
        auto screen = std::make_shared<UserDIYActivityDetailVC>();
        screen->templateModel = std::move(activity);
        return screen;
    }
    std::shared_ptr<TemplateModel> templateModel;

    // Reloads the images, redraws the view and requests the data again.
    void updateDate();

  protected:
    virtual void reloadImages() {}
    virtual void refreshView() {}
    virtual void requestDataSource() {}
};

}  // namespace kv

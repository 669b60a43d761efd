// The navigation controller of every tab and of many modal screens: the
// app-wide bar look, with white bar titles.
#pragma once

#include <memory>

#include "ui/NavigationController.h"

namespace kv {

class CustomedNavigationBarViewController : public NavigationController {
  public:
    static std::shared_ptr<CustomedNavigationBarViewController> initWithRootViewController(
        std::shared_ptr<ViewController> root);

    void viewDidLoad() override;
};

}  // namespace kv

// "我的收藏".
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"

namespace kv {

class MyFocusedItemsViewController : public TitledViewController {
  public:
    static std::shared_ptr<MyFocusedItemsViewController> init() {
        return std::make_shared<MyFocusedItemsViewController>();
    }
    MyFocusedItemsViewController() : TitledViewController("我的收藏") {}
};

}  // namespace kv

// The member's favourites, as far as the community feed opens it: a titled screen.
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

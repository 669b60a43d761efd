// The member's own wishes ("我的心愿"), as far as the personal home page opens it.
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"

namespace kv {

class myWishLishVC : public TitledViewController {
  public:
    static std::shared_ptr<myWishLishVC> init() { return std::make_shared<myWishLishVC>(); }
    myWishLishVC() : TitledViewController("我的心愿") {}
};

}  // namespace kv

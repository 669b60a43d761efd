// The wishes the member has helped with ("我帮助的心愿"), as far as the
// personal home page opens it.
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"

namespace kv {

class MyHelpWishViewController : public TitledViewController {
  public:
    static std::shared_ptr<MyHelpWishViewController> init() { return std::make_shared<MyHelpWishViewController>(); }
    MyHelpWishViewController() : TitledViewController("我帮助的心愿") {}
};

}  // namespace kv

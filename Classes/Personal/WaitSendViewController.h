// The list of items waiting to be shipped ("待发货").
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"

namespace kv {

class WaitSendViewController : public TitledViewController {
  public:
    static std::shared_ptr<WaitSendViewController> init() { return std::make_shared<WaitSendViewController>(); }
    WaitSendViewController() : TitledViewController("待发货") {}
};

}  // namespace kv

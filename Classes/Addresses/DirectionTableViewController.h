// The member's address book ("地址簿") as far as other screens reach it: a
// screen made with the plain initialiser and pushed. Its list is not built
// here yet.
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"

namespace kv {

class DirectionTableViewController : public TitledViewController {
  public:
    static std::shared_ptr<DirectionTableViewController> init() {
        return std::make_shared<DirectionTableViewController>();
    }
    DirectionTableViewController() : TitledViewController("地址簿") {}
};

}  // namespace kv

// The praise and comment notices of the member's posts, as far as the
// community feed opens it: a titled screen keeping the notices; opening it
// tells the feed to rebuild its notices bar.
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"

namespace kv {

class NewsBaskMassageVC : public TitledViewController {
  public:
    static std::shared_ptr<NewsBaskMassageVC> init() { return std::make_shared<NewsBaskMassageVC>(); }
    NewsBaskMassageVC() : TitledViewController("消息") {}
    void viewDidLoad() override {
        TitledViewController::viewDidLoad();
        NotificationCenter::defaultCenter().post("refrashSharingView");
    }
    Value newsArr = Value::array();
};

}  // namespace kv

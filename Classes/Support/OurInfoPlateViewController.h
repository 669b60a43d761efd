// The "我们" plate with feedback, newcomer guide and about pages, as far as
// the drawer's last row opens it.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Foundation/TitledViewController.h"


namespace kv {



class OurInfoPlateViewController : public TitledViewController {
  public:
    static std::shared_ptr<OurInfoPlateViewController> init() { return std::make_shared<OurInfoPlateViewController>(); }
    OurInfoPlateViewController() : TitledViewController("我们") {}


};

}  // namespace kv

// The support screens the push dispatch and the channel page open: the
// reports against the member, the member's own reports and appeals, and the
// "我们" plate.
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"
#include "Support/AppealViewController.h"
#include "Support/ReportContents.h"

namespace kv {

class OurInfoPlateViewController : public TitledViewController {
  public:
    static std::shared_ptr<OurInfoPlateViewController> init() {
        return std::make_shared<OurInfoPlateViewController>();
    }
    OurInfoPlateViewController() : TitledViewController("我们") {}
};

}  // namespace kv

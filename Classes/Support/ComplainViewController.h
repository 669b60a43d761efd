// The report form and the credit report as far as a member's home page opens
// them: titled screens keeping what the opener sets, until the support
// subsystem builds them.
#pragma once

#include <memory>
#include <string>

#include "Foundation/TitledViewController.h"

namespace kv {

class ComplainViewController : public TitledViewController {
  public:
    ComplainViewController() : TitledViewController("举报") {}
    std::string type, bcontent, bconentid, key, buserid, bturename, turename;
};

class AcreditReportVC : public TitledViewController {
  public:
    AcreditReportVC() : TitledViewController("信用报告") {}
    void setUserId(std::string id) { userId = std::move(id); }
    std::string userId;
};

}  // namespace kv

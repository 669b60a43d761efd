// The complaint-message screen, the report and appeal lists and the feedback
// plate, as far as the push dispatch opens them: titled screens until the
// support subsystem builds their content.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Foundation/TitledViewController.h"

namespace kv {

class ComplainMessageViewController : public TitledViewController {
  public:
    // Built from the layout of that name; no bundle.
    static std::shared_ptr<ComplainMessageViewController> initWithNibName(
        const std::string& nibName, const std::optional<std::string>& bundle) {
        auto screen = std::make_shared<ComplainMessageViewController>();
        screen->nibName_ = nibName;
        screen->bundle_ = bundle;
        return screen;
    }
    ComplainMessageViewController() : TitledViewController("投诉消息") {}
    const std::string& nibName() const { return nibName_; }

  private:
    std::string nibName_;
    std::optional<std::string> bundle_;
};

class ReportContents : public TitledViewController {
  public:
    static std::shared_ptr<ReportContents> init() { return std::make_shared<ReportContents>(); }
    ReportContents() : TitledViewController("举报") {}
};

class AppealContents : public TitledViewController {
  public:
    static std::shared_ptr<AppealContents> init() { return std::make_shared<AppealContents>(); }
    AppealContents() : TitledViewController("申诉") {}
};

class OurInfoPlateViewController : public TitledViewController {
  public:
    static std::shared_ptr<OurInfoPlateViewController> init() {
        return std::make_shared<OurInfoPlateViewController>();
    }
    OurInfoPlateViewController() : TitledViewController("意见反馈") {}
};

// The account-appeal form, as far as the receiver forms push it after a
// refusal the service numbered 1000.
class AppealViewController : public TitledViewController {
  public:
    static std::shared_ptr<AppealViewController> initWithNibName() { return std::make_shared<AppealViewController>(); }
    AppealViewController() : TitledViewController("账号申诉") {}
};

}  // namespace kv

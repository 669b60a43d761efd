// The appeal form as far as a refused publish opens it: a titled screen from
// its layout until the support subsystem builds the form.
#pragma once

#include <memory>
#include <string>

#include "Foundation/TitledViewController.h"

namespace kv {

class AppealViewController : public TitledViewController {
  public:
    static std::shared_ptr<AppealViewController> initWithNibName(const std::string& nibName) {
        auto screen = std::make_shared<AppealViewController>();
        screen->nibName_ = nibName;
        return screen;
    }
    // As the receiver forms push it after a refusal the service numbered 1000.
    static std::shared_ptr<AppealViewController> initWithNibName() { return std::make_shared<AppealViewController>(); }
    AppealViewController() : TitledViewController("申诉") {}
    const std::string& nibName() const { return nibName_; }

  private:
    std::string nibName_;
};

}  // namespace kv

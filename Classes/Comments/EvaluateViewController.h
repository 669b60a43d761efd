// A member's evaluations as far as the personal centre opens them: a titled
// screen until the comments subsystem builds its content.
#pragma once

#include <memory>
#include <string>

#include "Foundation/TitledViewController.h"

namespace kv {

class EvaluateViewController : public TitledViewController {
  public:
    static std::shared_ptr<EvaluateViewController> init() { return std::make_shared<EvaluateViewController>(); }
    EvaluateViewController() : TitledViewController("评价") {}
    // The member whose evaluations are listed, and the name shown with them.
    void setCurrentUserId(std::string userId) { currentUserId = std::move(userId); }
    void setCurrentNickName(std::string name) { currentNickName = std::move(name); }

    std::string currentUserId;
    std::string currentNickName;
};

}  // namespace kv

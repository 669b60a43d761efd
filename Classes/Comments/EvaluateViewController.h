// A member's received evaluations ("评价列表").
#pragma once

#include <memory>
#include <string>

#include "ui/ViewController.h"

namespace kv {

class EvaluateViewController : public ViewController {
  public:
    static std::shared_ptr<EvaluateViewController> init() { return std::make_shared<EvaluateViewController>(); }
    std::string currentUserId;
    std::string currentNickName;
};

}  // namespace kv

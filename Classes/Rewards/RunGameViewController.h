// The bean lottery, as far as a "LOT" template opens it: a titled screen
// keeping the lottery code.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Foundation/TitledViewController.h"


namespace kv {



class RunGameViewController : public TitledViewController {
  public:
    static std::shared_ptr<RunGameViewController> init() { return std::make_shared<RunGameViewController>(); }
    RunGameViewController() : TitledViewController("幸运抽奖") {}

    std::string code;
    void setCode(std::string value) { code = std::move(value); }
};

}  // namespace kv

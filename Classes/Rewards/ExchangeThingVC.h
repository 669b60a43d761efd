// The exchange shop of goods and coupons and the lottery game, as far as the
// personal pages open them: titled screens until the rewards subsystem
// builds their content.
#pragma once

#include <memory>
#include <string>

#include "Foundation/TitledViewController.h"

namespace kv {

class ExchangeThingVC : public TitledViewController {
  public:
    static std::shared_ptr<ExchangeThingVC> init() { return std::make_shared<ExchangeThingVC>(); }
    ExchangeThingVC() : TitledViewController("分享豆商城") {}
    // The member's share-bean balance.
    void setBeans(long beans) { beans_ = beans; }
    long beans() const { return beans_; }

  private:
    long beans_ = 0;
};

class RunGameViewController : public TitledViewController {
  public:
    static std::shared_ptr<RunGameViewController> init() { return std::make_shared<RunGameViewController>(); }
    RunGameViewController() : TitledViewController("抽奖") {}
    // The code of the lottery to play.
    void setCode(std::string code) { code_ = std::move(code); }
    const std::string& code() const { return code_; }

  private:
    std::string code_;
};

}  // namespace kv

// The member's own shares and the items waiting to be shipped, as far as the
// app shell opens them: titled screens until the personal pages are built.
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"

namespace kv {

class AllMyShareViewController : public TitledViewController {
  public:
    // The integer becomes the screen's share type.
    static std::shared_ptr<AllMyShareViewController> initWithSelectController(long selected) {
        auto screen = std::make_shared<AllMyShareViewController>();
        screen->setShareType(selected);
        return screen;
    }
    AllMyShareViewController() : TitledViewController("我的分享") {}
    void setShareType(long type) { shareType_ = type; }
    long shareType() const { return shareType_; }

  private:
    long shareType_ = 0;
};

class WaitSendViewController : public TitledViewController {
  public:
    static std::shared_ptr<WaitSendViewController> init() {
        return std::make_shared<WaitSendViewController>();
    }
    WaitSendViewController() : TitledViewController("待寄出") {}
};

}  // namespace kv

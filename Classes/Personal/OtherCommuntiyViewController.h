// Another member's share circle, as far as the fans and follow lists open it:
// the member's id and nick name, shown until the personal pages build it.
#pragma once

#include <memory>
#include <string>

#include "Foundation/TitledViewController.h"

namespace kv {

class OtherCommuntiyViewController : public TitledViewController {
  public:
    static std::shared_ptr<OtherCommuntiyViewController> init() {
        return std::make_shared<OtherCommuntiyViewController>();
    }
    OtherCommuntiyViewController() : TitledViewController("分享圈") {}
    std::string otherUserId;
    std::string otherNickName;
    void viewDidLoad() override {
        if (!otherNickName.empty()) setTitle(otherNickName + "的分享圈");
        TitledViewController::viewDidLoad();
    }
};

}  // namespace kv

// Another member's share circle, as far as the channel page opens it: a
// titled screen keeping the member's id and nickname.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Foundation/TitledViewController.h"


namespace kv {



class OtherCommuntiyViewController : public TitledViewController {
  public:
    static std::shared_ptr<OtherCommuntiyViewController> init() { return std::make_shared<OtherCommuntiyViewController>(); }
    OtherCommuntiyViewController() : TitledViewController("分享圈") {}

    std::string otherUserId;
    std::string otherNickName;
    void setOtherUserId(std::string id) { otherUserId = std::move(id); }
    void setOtherNickName(std::string name) { otherNickName = std::move(name); }
};

}  // namespace kv

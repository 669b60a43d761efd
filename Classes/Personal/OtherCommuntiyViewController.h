// Another member's share circle (or the member's own), as far as the comment
// screens and the feed open it: a titled screen keeping whose circle it is.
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
};

}  // namespace kv

// The form for writing a bask post, as far as the community feed opens it: a
// titled screen keeping how it was opened.
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"

namespace kv {

class CreateBaskViewController : public TitledViewController {
  public:
    static std::shared_ptr<CreateBaskViewController> init() { return std::make_shared<CreateBaskViewController>(); }
    CreateBaskViewController() : TitledViewController("晒分享") {}
    bool isChoosePush = false;
};

}  // namespace kv

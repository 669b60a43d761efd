// The share form, as far as the tag share home opens it.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Foundation/TitledViewController.h"


namespace kv {



class CreateShareViewController : public TitledViewController {
  public:
    static std::shared_ptr<CreateShareViewController> init() { return std::make_shared<CreateShareViewController>(); }
    CreateShareViewController() : TitledViewController("发布分享") {}


};

}  // namespace kv

// The discovery page "爱在当下", as far as the drawer's row opens it.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Foundation/TitledViewController.h"


namespace kv {



class DiscoveryViewController : public TitledViewController {
  public:
    static std::shared_ptr<DiscoveryViewController> init() { return std::make_shared<DiscoveryViewController>(); }
    DiscoveryViewController() : TitledViewController("爱在当下") {}


};

}  // namespace kv

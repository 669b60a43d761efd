// The publishing screens as far as the app shell needs them: the navigation
// conventions give them their own left bar buttons by class.
#pragma once

#include "Foundation/TitledViewController.h"
#include "Publishing/ShareDonationViewController.h"
#include "Publishing/shareSuccessDonationVC.h"

namespace kv {

class CreateShareOrRequestViewController : public TitledViewController {
  public:
    CreateShareOrRequestViewController() : TitledViewController("发布") {}
};

}  // namespace kv

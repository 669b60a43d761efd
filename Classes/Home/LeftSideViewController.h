// The channel drawer, the side menu's left menu, as far as the app shell
// needs it: it reloads its channel list when "refrashLeftSideView" is posted.
#pragma once

#include "Foundation/TitledViewController.h"
#include "foundation/NotificationCenter.h"

namespace kv {

class LeftSideViewController : public TitledViewController {
  public:
    static std::shared_ptr<LeftSideViewController> init();
    LeftSideViewController();

    void viewDidLoad() override;
    void refrashLeftSideView();
    int reloadCount() const { return reloadCount_; }

  private:
    ObserverSet observers_;
    int reloadCount_ = 0;
};

}  // namespace kv

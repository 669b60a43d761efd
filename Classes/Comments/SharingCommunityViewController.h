// The community feed, root of the second tab, as far as the app shell needs
// it: it reloads when "refrashSharingView" or "followRefrashViewController"
// is posted.
#pragma once

#include "Foundation/TitledViewController.h"
#include "foundation/NotificationCenter.h"

namespace kv {

class SharingCommunityViewController : public TitledViewController {
  public:
    static std::shared_ptr<SharingCommunityViewController> init();
    SharingCommunityViewController();

    void viewDidLoad() override;
    void refrashViewController();
    void followRefrashViewController();
    int reloadCount() const { return reloadCount_; }

  private:
    ObserverSet observers_;
    int reloadCount_ = 0;
};

}  // namespace kv

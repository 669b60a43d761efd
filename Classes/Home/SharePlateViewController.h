// The channel page, root of the first tab, as far as the app shell needs it:
// it tells the side menu when it is on screen (only then may a swipe open the
// menu), opens the menu from its bar button, and opens its channel chooser
// when asked to by "showChooseView".
#pragma once

#include "Foundation/TitledViewController.h"
#include "foundation/NotificationCenter.h"

namespace kv {

// YES while the channel page is on screen.
inline constexpr const char kHaveEnterSharePlateViewControllerKey[] = "HaveEnterSharePlateViewControllerKey";

class SharePlateViewController : public TitledViewController {
  public:
    static std::shared_ptr<SharePlateViewController> init();
    SharePlateViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The bar button's action: the side menu slides out.
    void openLeftSideViewController();
    // Opens the channel chooser.
    void showChooseView();
    // How often the chooser was asked for.
    int chooserRequests() const { return chooserRequests_; }

  private:
    ObserverSet observers_;
    int chooserRequests_ = 0;
};

}  // namespace kv

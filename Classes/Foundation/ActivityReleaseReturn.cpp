/*
 * Searches the navigation stack from the root upwards for a screen to return to, pops to the first
 * match and, for the two detail screens, reloads it after the pop.
 */
#include "Foundation/ActivityReleaseReturn.h"

#include "Activities/UserDIYActivityDetailVC.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "Personal/OtherUsersHomeVC.h"
#include "ui/NavigationController.h"

namespace kv {

void popBackAfterActivityRelease(NavigationController& nav) {
    // A copy: popping changes the stack.
    const auto stack = nav.viewControllers();
    // Each controller is tested for all three types before the next one, so position in the stack
    // decides, not the order of the casts.
    for (const auto& controller : stack) {
        if (auto detail = std::dynamic_pointer_cast<MoreDonationDetailViewController>(controller)) {
            nav.popToViewController(detail.get(), true);
            detail->refreshData();
            return;
        }
        if (auto diy = std::dynamic_pointer_cast<UserDIYActivityDetailVC>(controller)) {
            nav.popToViewController(diy.get(), true);
            diy->updateDate();
            return;
        }
        if (auto home = std::dynamic_pointer_cast<OtherUsersHomeVC>(controller)) {
            nav.popToViewController(home.get(), true);
            return;
        }
    }
    nav.popToRootViewControllerAnimated(true);
}

}  // namespace kv

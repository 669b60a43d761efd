/*
 * Looks up the login screen on a screen's navigation stack one main-queue turn later and has it
 * check whether it is gone, holding the stack weakly so that the wait does not prolong its life.
 */
#include "Shell/LoginFlowEnd.h"

#include "Shell/LoginViewController.h"
#include "foundation/Dispatch.h"
#include "ui/NavigationController.h"

namespace kv {

void tellLoginWhenFlowGone(ViewController& screen) {
    auto* navigation = screen.navigationController();
    if (!navigation) return;
    std::weak_ptr<ViewController> weakNavigation = navigation->weak_from_this();
    dispatch::main([weakNavigation] {
        auto nav = std::dynamic_pointer_cast<NavigationController>(weakNavigation.lock());
        if (!nav) return;
        if (auto login = findViewController<LoginViewController>(nav->viewControllers()))
            login->checkGoneAway();
    });
}

}  // namespace kv

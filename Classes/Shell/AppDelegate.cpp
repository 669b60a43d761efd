#include "Shell/AppDelegate.h"

#include "foundation/Dispatch.h"
#include "foundation/Singleton.h"

namespace kv {

std::shared_ptr<AppDelegate> AppDelegate::shared() {
    return SharedInstance<AppDelegate>::get();
}

void NavigationControllerStandIn::dismissViewControllerAnimated(bool animated,
                                                                std::function<void()> completion) {
    actions.push_back(animated ? "dismiss animated" : "dismiss");
    presenting = false;
    if (completion) dispatch::main(std::move(completion));
}

void NavigationControllerStandIn::popToRootViewControllerAnimated(bool animated) {
    actions.push_back(animated ? "popToRoot animated" : "popToRoot");
    stackDepth = 1;
}

}  // namespace kv

/*
 * Picks a target screen on the navigation stack and pops to it, with index 1 as the fallback.
 */
#include "Activities/FlowReturn.h"

namespace kv {

std::shared_ptr<ViewController> popToFlowStart(ViewController& from, std::shared_ptr<ViewController> start) {
    auto* navigation = from.navigationController();
    if (!navigation) return nullptr;
    const auto stack = navigation->viewControllers();
    if (stack.size() < 2) {
        navigation->popToRootViewControllerAnimated(true);
        return nullptr;
    }
    // The size check above guarantees that index 1 exists.
    if (!start) start = stack[1];
    if (start.get() == &from) return nullptr;
    navigation->popToViewController(start.get(), true);
    return start;
}

}  // namespace kv

// Where the activity flows (an application, a donation, a gift) return when
// they end: the screen the flow started from, or the screen above the root
// when that is no longer on the stack.
#pragma once

#include <memory>

#include "ui/NavigationController.h"
#include "ui/ViewController.h"

namespace kv {

// Pops `from`'s stack to `start` (the screen above the root when `start` is
// empty; the root when nothing is above it). Returns the screen popped to, or
// nothing when `from` has no stack or already is that screen.
std::shared_ptr<ViewController> popToFlowStart(ViewController& from, std::shared_ptr<ViewController> start);

// The same, the start being the topmost `Screen` on the stack; returns it when
// the stack was popped to it, so the caller can reload it.
template <class Screen>
std::shared_ptr<Screen> popBackTo(ViewController& from) {
    auto* navigation = from.navigationController();
    if (!navigation) return nullptr;
    const auto stack = navigation->viewControllers();
    std::shared_ptr<ViewController> start;
    for (auto it = stack.rbegin(); it != stack.rend() && !start; ++it) {
        if (std::dynamic_pointer_cast<Screen>(*it)) start = *it;
    }
    return std::dynamic_pointer_cast<Screen>(popToFlowStart(from, std::move(start)));
}

}  // namespace kv

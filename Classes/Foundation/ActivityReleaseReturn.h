// The way back after a member released a share inside an activity: to the
// screen the release started from (a share detail or a DIY activity, both
// reloaded, or a member's home page), whichever lies lowest in the stack;
// to the root when none does.
#pragma once

namespace kv {

class NavigationController;

void popBackAfterActivityRelease(NavigationController& navigation);

}  // namespace kv

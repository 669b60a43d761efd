// What a last screen of the login flow does when it disappears: once the
// dismissal has ended, the login screen under it hears whether the whole flow
// has gone.
#pragma once

namespace kv {

class ViewController;

// Asks the login screen on `screen`'s navigation stack to check, on the next
// turn of the main queue, whether the flow has gone; nothing without a stack.
void tellLoginWhenFlowGone(ViewController& screen);

}  // namespace kv

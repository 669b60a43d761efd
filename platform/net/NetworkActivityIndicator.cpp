#include "net/NetworkActivityIndicator.h"

#include "foundation/Singleton.h"

namespace kv {

std::shared_ptr<NetworkActivityIndicator> NetworkActivityIndicator::shared() {
    return SharedInstance<NetworkActivityIndicator>::get();
}

bool NetworkActivityIndicator::begin() {
    if (!enabled_) return false;
    ++active_;
    return true;
}

void NetworkActivityIndicator::end() {
    // A reset between the start and the end of a request leaves nothing to count down.
    if (active_ > 0) --active_;
}

}  // namespace kv

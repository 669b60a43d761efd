#include "Community/XMPPDelegate.h"

#include "foundation/Singleton.h"

namespace kv {

std::shared_ptr<XMPPDelegate> XMPPDelegate::shared() {
    return SharedInstance<XMPPDelegate>::get();
}

}  // namespace kv

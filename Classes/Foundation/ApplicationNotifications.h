// Names of the application's life-cycle notifications, posted on the default
// notification centre by the application object.
#pragma once

namespace kv {

inline constexpr const char* kUIApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";

}  // namespace kv

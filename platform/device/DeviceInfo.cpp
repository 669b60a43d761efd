/*
 * Provides the shared device facts, built by a factory that lets the environment replace the
 * default system version.
 */
#include "device/DeviceInfo.h"

#include <cstdlib>

#include "foundation/Singleton.h"
#include "foundation/Value.h"

namespace kv {

DeviceInfo& DeviceInfo::current() {
    return *SharedInstance<DeviceInfo>::get([] {
        auto info = std::make_shared<DeviceInfo>();
        // A variable that is set but empty counts as unset and leaves the default.
        if (const char* version = std::getenv("KOVANTO_SYSTEM_VERSION"); version && *version) {
            info->systemVersion = version;
        }
        return info;
    });
}

void DeviceInfo::reset() { SharedInstance<DeviceInfo>::reset(); }

double DeviceInfo::systemVersionNumber() const { return Value(systemVersion).doubleValue(); }

}  // namespace kv

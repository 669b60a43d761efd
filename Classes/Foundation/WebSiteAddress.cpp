/*
 * Works out two web addresses from shared settings. The site root comes from the stored setting,
 * else the environment, else the API base, and a mutex guards the stored string because it is read
 * and written through one shared instance.
 */
#include "Foundation/WebSiteAddress.h"

#include <cstdlib>
#include <mutex>

#include "Foundation/NetController.h"
#include "foundation/Singleton.h"

namespace kv {

namespace {

struct WebSiteSetting {
    std::mutex mutex;
    std::string configured;
};

std::string withSlash(std::string address) {
    if (!address.empty() && address.back() != '/') address += '/';
    return address;
}

}  // namespace

std::string webSiteBaseAddress() {
    auto setting = SharedInstance<WebSiteSetting>::get();
    {
        std::lock_guard lock(setting->mutex);
        if (!setting->configured.empty()) return setting->configured;
    }
    const char* env = std::getenv("KOVANTO_WEB");
    return withSlash(env && *env ? env : NetController::apiBaseAddress());
}

void setWebSiteBaseAddress(std::string address) {
    auto setting = SharedInstance<WebSiteSetting>::get();
    std::lock_guard lock(setting->mutex);
    setting->configured = withSlash(std::move(address));
}

std::string defaultSharePreviewAddress() {
    const std::string base = NetController::apiBaseAddress();
    const std::size_t hostStart = base.find("://");
    const std::size_t pathStart = base.find('/', hostStart == std::string::npos ? 0 : hostStart + 3);
    return base.substr(0, pathStart) + "/images/default.png";
}

}  // namespace kv

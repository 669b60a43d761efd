#include "Foundation/GlobalDataManager.h"

#include "Shell/AppDelegate.h"
#include "device/DeviceInfo.h"
#include "foundation/Bundle.h"
#include "foundation/Crypto.h"
#include "foundation/Format.h"
#include "foundation/Keychain.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"

namespace kv {

namespace {

// Where the device identifier lives: the keychain outlasts the app's files.
constexpr const char* kDeviceIdAccount = "kovantoDeviceIdentifier";
constexpr const char* kDeviceIdService = "kovantoDevice";

}  // namespace

std::shared_ptr<GlobalDataManager> GlobalDataManager::shared() {
    return SharedInstance<GlobalDataManager>::get();
}

std::string GlobalDataManager::imei() {
    if (!imei_) {
        auto stored = Keychain::password(kDeviceIdAccount, kDeviceIdService);
        if (!stored || stored->empty()) {
            stored = uuidString();
            Keychain::setPassword(*stored, kDeviceIdAccount, kDeviceIdService);
        }
        imei_ = *stored;
    }
    return *imei_;
}

std::string GlobalDataManager::token() {
    const std::string deviceToken = AppDelegate::shared()->deviceToken;
    return deviceToken.empty() ? imei() : deviceToken;
}

std::string GlobalDataManager::model() const {
    return DeviceInfo::current().machine;
}

std::string GlobalDataManager::client_ver() const {
    return kv::format("%@", Bundle::main().shortVersion());
}

std::string GlobalDataManager::systemName() const {
    return DeviceInfo::current().systemName;
}

std::string GlobalDataManager::systemVersion() const {
    return DeviceInfo::current().systemVersion;
}

GlobalDataManager::Coordinate GlobalDataManager::userCoordinate() const {
    const std::string cached = UserDefaults::standard()->stringForKey(kCachedUserLocationCoordinateKey);
    if (cached.empty()) return {};
    const std::vector<std::string> parts = split(cached, ",");
    return {Value(parts.front()).doubleValue(), Value(parts.back()).doubleValue()};
}

void GlobalDataManager::setUserCoordinate(Coordinate coordinate) {
    userCoordinate_ = coordinate;
}

void GlobalDataManager::resetUserLocation() {
    // With a cached position no new one is asked for. Asking the location
    // service for one comes with the device layer.
    if (!UserDefaults::standard()->stringForKey(kCachedUserLocationCoordinateKey).empty()) {
        userCoordinate_ = userCoordinate();
    }
}

}  // namespace kv

/*
 * Supplies the device facts and keeps one cached position of the member in the user defaults.
 * resetUserLocation prefers that cache; without it the location manager is made and started, and
 * its listener writes the first position to the cache, from which userCoordinate reads. The
 * identifier is looked for in memory, then in the keychain, and is made new when neither has it;
 * token falls back on it.
 */
#include "Foundation/GlobalDataManager.h"

#include "Foundation/Tool.h"
#include "Shell/AppDelegate.h"
#include "device/DeviceInfo.h"
#include "device/Location.h"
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

constexpr const char* kLocationPurpose = "将根据您的位置获取您所在的城市";
constexpr const char* kLocationUnavailableTitle = "定位服务不可用";
constexpr const char* kLocationRestrictedMessage = "由于某些限制，如家长控制、活跃限制等，暂不能获取您的位置。";
constexpr const char* kLocationDeniedMessage = "请在系统设置中允许Kovanto获取您的位置";
constexpr const char* kLocationAlertButton = "确认";
constexpr double kLocationDistanceFilter = 1000;  // metres

}  // namespace

// Takes a single position per start: both outcomes, a position or an error, stop the updates. It
// holds a plain reference to its owner, which in turn owns the listener, so nothing else may keep
// it beyond the owner's life.
class GlobalDataManager::LocationListener final : public LocationManagerDelegate {
  public:
    explicit LocationListener(GlobalDataManager& owner) : owner_(owner) {}

    void locationManagerDidUpdateToLocation(LocationManager& manager, const Location& newLocation,
                                            const Location&) override {
        const LocationCoordinate2D& at = newLocation.coordinate;
        owner_.userCoordinate_ = {at.latitude, at.longitude};
        manager.stopUpdatingLocation();
        auto defaults = UserDefaults::standard();
        // userCoordinate splits this text at the comma, so writer and reader must change together.
        // For 39.9 and 116.4 it stores "39.900000,116.400000", latitude first.
        defaults->setObject(Value(kv::format("%f,%f", at.latitude, at.longitude)),
                            kCachedUserLocationCoordinateKey);
        defaults->synchronize();
    }

    void locationManagerDidFailWithError(LocationManager& manager, const Error&) override {
        manager.stopUpdatingLocation();
    }

  private:
    GlobalDataManager& owner_;
};

std::shared_ptr<GlobalDataManager> GlobalDataManager::shared() {
    return SharedInstance<GlobalDataManager>::get();
}

std::string GlobalDataManager::imei() {
    // The keychain is asked only while imei_ is unset. An empty entry counts as missing and is
    // replaced by a new identifier, which goes to the keychain before it is returned.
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
    // Nothing is kept here, so a later call picks up the push token as soon as the delegate has
    // one.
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
    // Parsed afresh from the defaults on each call: "39.900000,116.400000" gives 39.9 from the
    // front part and 116.4 from the back part.
    const std::vector<std::string> parts = split(cached, ",");
    return {Value(parts.front()).doubleValue(), Value(parts.back()).doubleValue()};
}

void GlobalDataManager::setUserCoordinate(Coordinate coordinate) {
    userCoordinate_ = coordinate;
}

const std::shared_ptr<LocationManager>& GlobalDataManager::locationManager() {
    if (!locationManager_) {
        locationManager_ = LocationManager::make();
        // The manager does not own its delegate, so locationListener_ must hold the listener, or
        // it would be gone when this function ends.
        locationListener_ = std::make_shared<LocationListener>(*this);
        locationManager_->setDelegate(locationListener_);
        locationManager_->desiredAccuracy = kLocationAccuracyBest;
        locationManager_->distanceFilter = kLocationDistanceFilter;
        locationManager_->purpose = kLocationPurpose;
    }
    return locationManager_;
}

void GlobalDataManager::resetUserLocation() {
    // With a cached position no new one is asked for.
    if (!UserDefaults::standard()->stringForKey(kCachedUserLocationCoordinateKey).empty()) {
        userCoordinate_ = userCoordinate();
        return;
    }
    // With the location service switched off the call ends silently; the alerts below cover only
    // restricted or denied access.
    if (!LocationManager::locationServicesEnabled()) return;
    switch (LocationManager::authorizationStatus()) {
        case AuthorizationStatus::NotDetermined:
        case AuthorizationStatus::AuthorizedAlways:
            locationManager()->startUpdatingLocation();
            break;
        case AuthorizationStatus::Restricted:
            Tool::alertWithTitle(kLocationUnavailableTitle, kLocationRestrictedMessage, kLocationAlertButton,
                                 std::nullopt);
            break;
        case AuthorizationStatus::Denied:
            Tool::alertWithTitle(kLocationUnavailableTitle, kLocationDeniedMessage, kLocationAlertButton,
                                 std::nullopt);
            break;
        case AuthorizationStatus::AuthorizedWhenInUse:
            break;
    }
}

}  // namespace kv

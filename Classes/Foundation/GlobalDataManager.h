// The process-wide device facts that go with every API request (device id,
// push token, model, system, app version), the member's last cached position,
// and the settings the server sends at launch.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace kv {

class LocationManager;

class GlobalDataManager {
  public:
    struct Coordinate {
        double latitude = 0;
        double longitude = 0;
    };

    static std::shared_ptr<GlobalDataManager> shared();

    // The persistent device identifier, made once per installation and kept
    // after the first read.
    std::string imei();
    void setImei(std::string imei) { imei_ = std::move(imei); }
    // The push token text of the application delegate, else the device identifier.
    std::string token();
    std::string platform() const { return "iphone"; }
    // The machine name the system reports for the hardware.
    std::string model() const;
    std::string client_ver() const;
    std::string systemName() const;
    std::string systemVersion() const;

    // Read from the cached position "kCachedUserLocationCoordinateKey" ("%f,%f");
    // (0, 0) when there is none.
    Coordinate userCoordinate() const;
    void setUserCoordinate(Coordinate coordinate);
    // After a login: takes the cached position when there is one, else asks
    // the location service for one (or tells the member why it cannot). The
    // first position is cached; an error stops the updates and keeps the cache.
    void resetUserLocation();
    // Made on first use: best accuracy, 1 km distance filter, the purpose text.
    const std::shared_ptr<LocationManager>& locationManager();

    // Settings of the launch answer, kept for the life of the process.
    const std::optional<std::string>& phoneNumberVerifyRegex() const { return phoneNumberVerifyRegex_; }
    void setPhoneNumberVerifyRegex(std::optional<std::string> v) { phoneNumberVerifyRegex_ = std::move(v); }
    const std::optional<std::string>& securityCodeVerifyRegex() const { return securityCodeVerifyRegex_; }
    void setSecurityCodeVerifyRegex(std::optional<std::string> v) { securityCodeVerifyRegex_ = std::move(v); }
    const std::optional<std::string>& SMSInviteText() const { return SMSInviteText_; }
    void setSMSInviteText(std::optional<std::string> v) { SMSInviteText_ = std::move(v); }

    // While set, API types 103 to 105 go to this address instead of their table path.
    const std::optional<std::string>& urlAppendString() const { return urlAppendString_; }
    void setUrlAppendString(std::optional<std::string> v) { urlAppendString_ = std::move(v); }

  private:
    class LocationListener;

    std::optional<std::string> imei_;
    std::shared_ptr<LocationManager> locationManager_;
    // Heard by the manager without ownership; lives as long as this holder.
    std::shared_ptr<LocationListener> locationListener_;
    Coordinate userCoordinate_;
    std::optional<std::string> phoneNumberVerifyRegex_;
    std::optional<std::string> securityCodeVerifyRegex_;
    std::optional<std::string> SMSInviteText_;
    std::optional<std::string> urlAppendString_;
};

// The user-defaults key of the cached position.
inline constexpr const char* kCachedUserLocationCoordinateKey = "kCachedUserLocationCoordinateKey";

}  // namespace kv

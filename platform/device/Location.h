// The phone's location service. `LocationManager` is what screens hold: they
// set accuracy, distance filter and purpose, start and stop updates and hear
// positions and errors through their delegate, always on the main queue.
// `LocationServices` is the device behind every manager: whether the service
// is switched on, the app's authorisation, what the user answers when asked,
// and where the phone is. Tests, `kovanto --location` and the script step set
// it; nothing is measured.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

struct LocationCoordinate2D {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const LocationCoordinate2D&) const = default;
    // Latitude in -90..90 and longitude in -180..180, both finite.
    bool isValid() const;
};

// Metres along the earth's surface between two coordinates (great circle on
// a sphere of the earth's mean radius).
double distanceBetween(LocationCoordinate2D a, LocationCoordinate2D b);

struct Location {
    LocationCoordinate2D coordinate;
    double horizontalAccuracy = 5;  // metres; negative marks an invalid fix
    Date timestamp;
    double distanceFromLocation(const Location& other) const {
        return distanceBetween(coordinate, other.coordinate);
    }
};

// The numbers are the platform's: screens compare them as integers.
enum class AuthorizationStatus {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    AuthorizedAlways = 3,  // "authorised" before system version 8
    AuthorizedWhenInUse = 4,
};

inline constexpr const char kLocationErrorDomain[] = "kCLErrorDomain";
enum LocationErrorCode : long {
    kLocationErrorLocationUnknown = 0,
    kLocationErrorDenied = 1,
    kLocationErrorNetwork = 2,
    kLocationErrorGeocodeFoundNoResult = 8,
    kLocationErrorGeocodeCanceled = 10,
};
// The error the platform reports for a code, with its Chinese description.
Error locationError(long code);

// Desired accuracies in metres, as the platform names them.
inline constexpr double kLocationAccuracyBest = -1;
inline constexpr double kLocationAccuracyNearestTenMeters = 10;
inline constexpr double kLocationAccuracyHundredMeters = 100;
inline constexpr double kLocationAccuracyKilometer = 1000;
// No distance filter: every new position is reported.
inline constexpr double kDistanceFilterNone = -1;

class LocationManager;

// Every method is optional. Called on the main queue only.
class LocationManagerDelegate {
  public:
    virtual ~LocationManagerDelegate() = default;
    virtual void locationManagerDidUpdateToLocation(LocationManager&, const Location& /*newLocation*/,
                                                    const Location& /*oldLocation*/) {}
    virtual void locationManagerDidFailWithError(LocationManager&, const Error&) {}
    virtual void locationManagerDidChangeAuthorizationStatus(LocationManager&, AuthorizationStatus) {}
};

class LocationManager : public std::enable_shared_from_this<LocationManager> {
  public:
    static std::shared_ptr<LocationManager> make();
    ~LocationManager();

    // The device's switch and the app's authorisation, as they stand now.
    static bool locationServicesEnabled();
    static AuthorizationStatus authorizationStatus();

    // Held without ownership: a delegate that has gone hears nothing.
    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }

    double desiredAccuracy = kLocationAccuracyHundredMeters;
    // A new position is reported only when it lies at least this many metres
    // from the last one reported; kDistanceFilterNone reports every one.
    double distanceFilter = kDistanceFilterNone;
    // The text the permission question shows.
    std::string purpose;

    // Starting asks the user first when the app's authorisation is not yet
    // determined. Once authorised, the current position (when the phone has
    // one) reaches the delegate on a later turn, even when it is the last one
    // reported, and each later move that passes the distance filter follows. Off, restricted or denied: an error
    // "denied"; authorised but no position: an error "location unknown".
    // Updates keep running after an error until stopped.
    void startUpdatingLocation();
    // Reports queued but not yet delivered are dropped.
    void stopUpdatingLocation();
    bool isUpdatingLocation() const { return updating_; }

    // Ask for permission (system version 8 on). Only a not-determined
    // authorisation asks; the answer reaches the delegate on a later turn.
    void requestWhenInUseAuthorization();
    void requestAlwaysAuthorization();

    // The last position reported to this manager.
    const std::optional<Location>& location() const { return lastReported_; }

  private:
    friend class LocationServices;
    LocationManager() = default;
    void deliverCurrent();
    void deliverError(long code);
    void deliverAuthorization(AuthorizationStatus status);
    void ask(AuthorizationStatus granted);

    std::weak_ptr<LocationManagerDelegate> delegate_;
    std::optional<Location> lastReported_;
    bool updating_ = false;
    // Bumped by start and stop, so a report queued before either is dropped.
    unsigned generation_ = 0;
    // False until the first fix after a start is queued: that one always goes.
    bool filterNextFix_ = false;
};

// What the user answers when the app asks for the location.
enum class LocationPromptAnswer { Allow, Deny };

class LocationServices {
  public:
    static std::shared_ptr<LocationServices> shared();

    bool servicesEnabled() const { return enabled_; }
    // Switching the service off fails every running manager with "denied".
    void setServicesEnabled(bool enabled);

    AuthorizationStatus authorizationStatus() const { return status_; }
    // Running managers hear the change; a refusal fails them with "denied",
    // a grant delivers the current position.
    void setAuthorizationStatus(AuthorizationStatus status);

    LocationPromptAnswer promptAnswer() const { return promptAnswer_; }
    void setPromptAnswer(LocationPromptAnswer answer) { promptAnswer_ = answer; }
    // Every purpose text shown in a permission question, in order.
    const std::vector<std::string>& promptsShown() const { return prompts_; }

    // Where the phone is; nullopt when it cannot tell. Setting a position
    // moves the phone: running, authorised managers hear it (distance filter
    // applied). An invalid coordinate is refused.
    const std::optional<Location>& currentLocation() const { return current_; }
    bool setCurrentCoordinate(LocationCoordinate2D coordinate, double accuracy = 5);
    void clearCurrentLocation() { current_.reset(); }

    // Every running manager hears the error (kLocationErrorDomain code).
    void failWithError(long code);

    // The command-line and script form: "LAT,LON" (authorised, at that
    // place), "denied" (the user refused), "restricted" (parental controls),
    // "undetermined" (never asked), "off" (service switched off) or "fail"
    // (running managers hear "location unknown").
    struct Setting {
        enum class Kind { At, Denied, Restricted, Undetermined, Off, Fail } kind = Kind::At;
        LocationCoordinate2D coordinate;
    };
    static Result<Setting> parseSetting(std::string_view setting);
    Status applySetting(std::string_view setting);

    // For the managers.
    void add(const std::shared_ptr<LocationManager>& manager);
    // One question at a time: false while one is already on screen.
    bool beginPrompt(const std::string& purpose);
    void endPrompt() { asking_ = false; }

  private:
    std::vector<std::shared_ptr<LocationManager>> runningManagers();

    bool enabled_ = true;
    AuthorizationStatus status_ = AuthorizationStatus::NotDetermined;
    LocationPromptAnswer promptAnswer_ = LocationPromptAnswer::Allow;
    std::optional<Location> current_;
    std::vector<std::string> prompts_;
    std::vector<std::weak_ptr<LocationManager>> managers_;
    bool asking_ = false;
};

}  // namespace kv

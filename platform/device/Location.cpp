/*
 * Plays the phone's location hardware and its permission prompt. LocationServices holds the shared
 * state (service switch, authorisation, prompt, current fix) and a weak list of managers; a change
 * there is passed to the managers it concerns, which tell their delegates. Delegate calls are made
 * from blocks on the main queue, not inside the call that caused them. Fix and error blocks carry
 * the manager's generation, so a stop or a new start drops those still waiting.
 */
#include "device/Location.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "foundation/Clock.h"
#include "foundation/Dispatch.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"

namespace kv {

namespace {

constexpr double kEarthMeanRadius = 6371008.8;  // metres

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

Location noLocation() {
    Location none;
    // A negative accuracy marks a location that is none; the first report of a manager passes it
    // as the old location.
    none.horizontalAccuracy = -1;
    return none;
}

bool authorised(AuthorizationStatus status) {
    return status == AuthorizationStatus::AuthorizedAlways || status == AuthorizationStatus::AuthorizedWhenInUse;
}

// Reads a whole decimal number; nullopt for anything else ("1e", "", "12abc").
std::optional<double> wholeNumber(std::string_view text) {
    // strtod needs a terminated string, which a view does not promise.
    const std::string owned = trimWhitespace(text);
    if (owned.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(owned.c_str(), &end);
    // Stopping before the end refuses "12abc", and the finite check refuses "inf" and "nan", which
    // strtod accepts. Fractions such as "31.23" are fine.
    if (end != owned.c_str() + owned.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

bool LocationCoordinate2D::isValid() const {
    return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= -90 && latitude <= 90 &&
           longitude >= -180 && longitude <= 180;
}

double distanceBetween(LocationCoordinate2D a, LocationCoordinate2D b) {
    // Haversine: well conditioned for the short distances the screens show.
    const double dLat = radians(b.latitude - a.latitude);
    // Needs no wrapping at the date line: from 179 to -179 the difference is -358 degrees, and the
    // squared sine of its half equals that of 1 degree, so the short way of 2 degrees comes out.
    const double dLon = radians(b.longitude - a.longitude);
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(radians(a.latitude)) * std::cos(radians(b.latitude)) * std::sin(dLon / 2) *
                         std::sin(dLon / 2);
    // Rounding may lift h just above 1 for opposite points of the globe, where asin would give
    // NaN. One degree of latitude comes to about 111,195 m.
    return 2 * kEarthMeanRadius * std::asin(std::sqrt(std::min(1.0, h)));
}

Error locationError(long code) {
    return Error(kLocationErrorDomain, code,
                 "操作无法完成。（kCLErrorDomain错误" + std::to_string(code) + "。）");
}

// LocationManager

std::shared_ptr<LocationManager> LocationManager::make() {
    std::shared_ptr<LocationManager> manager(new LocationManager);
    // Listed from the beginning, so the manager hears of authorisation changes even before its
    // first start.
    LocationServices::shared()->add(manager);
    return manager;
}

LocationManager::~LocationManager() = default;

bool LocationManager::locationServicesEnabled() {
    return LocationServices::shared()->servicesEnabled();
}

AuthorizationStatus LocationManager::authorizationStatus() {
    return LocationServices::shared()->authorizationStatus();
}

void LocationManager::startUpdatingLocation() {
    updating_ = true;
    // Reports queued under an earlier start are dropped; those queued below capture the new
    // number.
    ++generation_;
    // A start always reports where the phone is, however little it moved.
    filterNextFix_ = false;
    auto services = LocationServices::shared();
    // add() ignores a manager it already lists; a services object created since make() would not
    // know this one.
    services->add(shared_from_this());
    if (!services->servicesEnabled()) {
        deliverError(kLocationErrorDenied);
        return;
    }
    switch (services->authorizationStatus()) {
        // No report is queued yet. The answer arrives through setAuthorizationStatus(), which then
        // sends a fix or an error to the managers that are updating.
        case AuthorizationStatus::NotDetermined:
            // Before system version 8 starting is what asks; from 8 on an app
            // that forgot to ask would wait for ever, so it asks here too.
            ask(AuthorizationStatus::AuthorizedAlways);
            break;
        case AuthorizationStatus::Restricted:
        case AuthorizationStatus::Denied:
            deliverError(kLocationErrorDenied);
            break;
        case AuthorizationStatus::AuthorizedAlways:
        case AuthorizationStatus::AuthorizedWhenInUse:
            deliverCurrent();
            break;
    }
}

void LocationManager::stopUpdatingLocation() {
    updating_ = false;
    // Clearing updating_ alone would let an old report through if a new start came before it ran.
    ++generation_;
}

void LocationManager::requestWhenInUseAuthorization() {
    ask(AuthorizationStatus::AuthorizedWhenInUse);
}

void LocationManager::requestAlwaysAuthorization() {
    ask(AuthorizationStatus::AuthorizedAlways);
}

// The first to ask decides what a yes grants: if one manager asks for when-in-use and another for
// always before the answer, both end up with when-in-use.
void LocationManager::ask(AuthorizationStatus granted) {
    auto services = LocationServices::shared();
    if (services->authorizationStatus() != AuthorizationStatus::NotDetermined) return;
    if (!services->beginPrompt(purpose)) return;  // the question on screen answers for this one too
    // The user answers on a later turn; the answer applies to every manager.
    dispatch::main([weakServices = std::weak_ptr<LocationServices>(services), granted] {
        auto services = weakServices.lock();
        if (!services) return;
        // Comes before the check below, so the prompt is ended even when its answer is no longer
        // needed.
        services->endPrompt();
        // A status set while the question was up stands; the answer does not overwrite it.
        if (services->authorizationStatus() != AuthorizationStatus::NotDetermined) return;
        services->setAuthorizationStatus(services->promptAnswer() == LocationPromptAnswer::Allow
                                             ? granted
                                             : AuthorizationStatus::Denied);
    });
}

void LocationManager::deliverCurrent() {
    auto services = LocationServices::shared();
    const std::optional<Location> current = services->currentLocation();
    if (!current) {
        deliverError(kLocationErrorLocationUnknown);
        return;
    }
    // Distance is measured from the last reported fix, not the last one seen, so small moves add
    // up: with a filter of 100 m, a step of 60 m is held back and a second one the same way, 120 m
    // in all, is reported. A negative filter lets everything through.
    if (filterNextFix_ && lastReported_ && distanceFilter >= 0 &&
        lastReported_->distanceFromLocation(*current) < distanceFilter)
        return;
    filterNextFix_ = true;
    dispatch::main([weak = weak_from_this(), generation = generation_, fix = *current] {
        auto self = weak.lock();
        // Checked when the block runs, since the manager may have been stopped, restarted or
        // released after it was queued.
        if (!self || !self->updating_ || self->generation_ != generation) return;
        const Location old = self->lastReported_.value_or(noLocation());
        // Stored before the delegate is called, so whatever the delegate triggers already measures
        // from this fix.
        self->lastReported_ = fix;
        if (auto delegate = self->delegate()) delegate->locationManagerDidUpdateToLocation(*self, fix, old);
    });
}

void LocationManager::deliverError(long code) {
    // An error does not end updating: updating_ stays set, and a later fix is still reported.
    dispatch::main([weak = weak_from_this(), generation = generation_, code] {
        auto self = weak.lock();
        if (!self || !self->updating_ || self->generation_ != generation) return;
        if (auto delegate = self->delegate()) delegate->locationManagerDidFailWithError(*self, locationError(code));
    });
}

void LocationManager::deliverAuthorization(AuthorizationStatus status) {
    // Called on the main queue by LocationServices, in order with the others.
    if (auto delegate = this->delegate()) delegate->locationManagerDidChangeAuthorizationStatus(*this, status);
}

// LocationServices

std::shared_ptr<LocationServices> LocationServices::shared() {
    return SharedInstance<LocationServices>::get();
}

void LocationServices::add(const std::shared_ptr<LocationManager>& manager) {
    // The walk also drops managers that no longer exist. It stops at a match, so expired ones may
    // remain behind it, and users of the list must lock each pointer and test it.
    for (auto it = managers_.begin(); it != managers_.end();) {
        auto held = it->lock();
        if (!held) {
            it = managers_.erase(it);
            continue;
        }
        if (held == manager) return;
        ++it;
    }
    managers_.push_back(manager);
}

std::vector<std::shared_ptr<LocationManager>> LocationServices::runningManagers() {
    // Strong pointers keep the managers alive while the caller goes through them.
    std::vector<std::shared_ptr<LocationManager>> running;
    for (const auto& weak : managers_)
        if (auto manager = weak.lock(); manager && manager->updating_) running.push_back(manager);
    return running;
}

bool LocationServices::beginPrompt(const std::string& purpose) {
    // One question at a time: false tells the caller that another is still unanswered, and its
    // purpose is not recorded.
    if (asking_) return false;
    asking_ = true;
    prompts_.push_back(purpose);
    return true;
}

void LocationServices::setServicesEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Switching on reports nothing by itself; the next fix, authorisation change or start does.
    if (!enabled)
        for (const auto& manager : runningManagers()) manager->deliverError(kLocationErrorDenied);
}

void LocationServices::setAuthorizationStatus(AuthorizationStatus status) {
    if (status_ == status) return;
    status_ = status;
    // Not runningManagers(): a manager that is not updating is told of the new status as well.
    std::vector<std::shared_ptr<LocationManager>> all;
    for (const auto& weak : managers_)
        if (auto manager = weak.lock()) all.push_back(manager);
    for (const auto& manager : all) {
        // Queued ahead of the fix or error below, so the delegate learns of the new status first.
        dispatch::main([weak = std::weak_ptr<LocationManager>(manager), status] {
            if (auto self = weak.lock()) self->deliverAuthorization(status);
        });
        if (!manager->updating_ || !enabled_) continue;
        // A return to not determined sends neither a fix nor an error, as the question is open
        // again.
        if (authorised(status))
            manager->deliverCurrent();
        else if (status != AuthorizationStatus::NotDetermined)
            manager->deliverError(kLocationErrorDenied);
    }
}

bool LocationServices::setCurrentCoordinate(LocationCoordinate2D coordinate, double accuracy) {
    // False is for bad input alone; a good fix that nobody may hear of yet still gives true.
    if (!coordinate.isValid() || !std::isfinite(accuracy) || accuracy < 0) return false;
    Location fix;
    fix.coordinate = coordinate;
    fix.horizontalAccuracy = accuracy;
    fix.timestamp = now();
    // Kept even when the service is off or not authorised, so deliverCurrent() can report it once
    // a manager may have it.
    current_ = fix;
    if (!enabled_ || !authorised(status_)) return true;
    for (const auto& manager : runningManagers()) manager->deliverCurrent();
    return true;
}

void LocationServices::failWithError(long code) {
    // Goes to the updating managers whatever the switch and the authorisation say.
    for (const auto& manager : runningManagers()) manager->deliverError(code);
}

Result<LocationServices::Setting> LocationServices::parseSetting(std::string_view setting) {
    // Blanks around the text are dropped, but the words must match in lower case. For "31.23,
    // 121.47" the comma splits it into "31.23" and " 121.47", and wholeNumber() trims the second.
    // With a second comma the longitude does not parse and the setting is refused.
    const std::string text = trimWhitespace(setting);
    if (text == "off") return Setting{Setting::Kind::Off, {}};
    if (text == "denied") return Setting{Setting::Kind::Denied, {}};
    if (text == "restricted") return Setting{Setting::Kind::Restricted, {}};
    if (text == "undetermined") return Setting{Setting::Kind::Undetermined, {}};
    if (text == "fail") return Setting{Setting::Kind::Fail, {}};
    const std::size_t comma = text.find(',');
    const std::optional<double> latitude =
        comma == std::string::npos ? std::nullopt : wholeNumber(std::string_view(text).substr(0, comma));
    const std::optional<double> longitude =
        comma == std::string::npos ? std::nullopt : wholeNumber(std::string_view(text).substr(comma + 1));
    if (!latitude || !longitude || !LocationCoordinate2D{*latitude, *longitude}.isValid())
        return Error(kLocationErrorDomain, kLocationErrorLocationUnknown,
                     "a location is LAT,LON (latitude -90 to 90, longitude -180 to 180), denied, restricted, "
                     "undetermined, off or fail, not '" +
                         text + "'");
    return Setting{Setting::Kind::At, {*latitude, *longitude}};
}

Status LocationServices::applySetting(std::string_view text) {
    // Parsed in full before anything is touched, so a bad setting changes no state.
    Result<Setting> setting = parseSetting(text);
    if (!setting) return setting.error();
    switch (setting->kind) {
        case Setting::Kind::Off:
            // Status and prompt answer stay as they were, ready for when the service is on again.
            setServicesEnabled(false);
            break;
        case Setting::Kind::Denied:
            // Switched on first, because setAuthorizationStatus() sends no fix or error while the
            // service is off.
            setServicesEnabled(true);
            setPromptAnswer(LocationPromptAnswer::Deny);
            setAuthorizationStatus(AuthorizationStatus::Denied);
            break;
        case Setting::Kind::Restricted:
            setServicesEnabled(true);
            setAuthorizationStatus(AuthorizationStatus::Restricted);
            break;
        // The prompt answer is left alone: after "denied" the next question is refused, after a
        // coordinate it is allowed.
        case Setting::Kind::Undetermined:
            setServicesEnabled(true);
            setAuthorizationStatus(AuthorizationStatus::NotDetermined);
            break;
        case Setting::Kind::Fail:
            failWithError(kLocationErrorLocationUnknown);
            break;
        case Setting::Kind::At:
            setServicesEnabled(true);
            setPromptAnswer(LocationPromptAnswer::Allow);
            setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
            // Last, because a fix is passed on only when the service is on and authorised.
            setCurrentCoordinate(setting->coordinate);
            break;
    }
    return {};
}

}  // namespace kv

/*
 * Answers reverse lookups from a table in memory. PlaceTable checks a whole JSON text before it
 * replaces its places, and turns to the bundle when it is first read with nothing set. Geocoder
 * holds one pending completion at a time and queues the answer on the main queue; a generation
 * number tells a queued answer whether it is still the one awaited.
 */
#include "device/Geocoder.h"

#include <limits>

#include "foundation/Bundle.h"
#include "foundation/Dispatch.h"
#include "foundation/FileManager.h"
#include "foundation/Json.h"
#include "foundation/Singleton.h"

namespace kv {

std::shared_ptr<PlaceTable> PlaceTable::shared() {
    return SharedInstance<PlaceTable>::get();
}

Status PlaceTable::loadJSON(std::string_view json) {
    Result<Value> parsed = parseJSON(json);
    if (!parsed) return parsed.error();
    if (!parsed->isArray()) return Error(kLocationErrorDomain, kLocationErrorNetwork, "places must be a JSON array");
    std::vector<Placemark> places;
    for (const Value& entry : parsed->asArray()) {
        const Value& lat = entry["latitude"];
        const Value& lon = entry["longitude"];
        Placemark place;
        place.coordinate = {lat.doubleValue(), lon.doubleValue()};
        // A range check alone is not enough, since 0, 0 is a valid coordinate: both values must
        // really be numbers. The message counts entries from 1.
        if (!entry.isDictionary() || !lat.isNumber() || !lon.isNumber() || !place.coordinate.isValid())
            return Error(kLocationErrorDomain, kLocationErrorNetwork,
                         "place " + std::to_string(places.size() + 1) + " has no valid latitude and longitude");
        place.name = entry["name"].stringValue();
        place.administrativeArea = entry["province"].stringValue();
        place.locality = entry["city"].stringValue();
        place.subLocality = entry["district"].stringValue();
        place.thoroughfare = entry["street"].stringValue();
        place.subThoroughfare = entry["number"].stringValue();
        if (entry.contains("radius")) place.radius = entry["radius"].doubleValue();
        places.push_back(std::move(place));
    }
    // Reached when all entries have passed, so an error above leaves the old table as it was.
    setPlaces(std::move(places));
    return {};
}

Status PlaceTable::loadFile(const std::string& path) {
    Result<std::string> text = FileManager::readText(path);
    if (!text) return text.error();
    return loadJSON(*text);
}

void PlaceTable::setPlaces(std::vector<Placemark> places) {
    places_ = std::move(places);
    // Set for an empty list too, which keeps places() from filling it from the bundle.
    loaded_ = true;
}

const std::vector<Placemark>& PlaceTable::places() {
    if (!loaded_) {
        // Marked before the attempt, so a missing or unreadable file is not tried again on the
        // next call.
        loaded_ = true;
        if (auto path = Bundle::main().pathForResource("places", "json")) (void)loadFile(*path);
    }
    return places_;
}

std::optional<Placemark> PlaceTable::lookup(LocationCoordinate2D coordinate) {
    const Placemark* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const Placemark& place : places()) {
        const double d = distanceBetween(coordinate, place.coordinate);
        // Each place is held to its own radius: 300 m from A (radius 200) and 500 m from B (radius
        // 1000), B answers. Of two equally near places the first in the table wins.
        if (d <= place.radius && d < bestDistance) {
            best = &place;
            bestDistance = d;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

std::shared_ptr<Geocoder> Geocoder::make() {
    return std::shared_ptr<Geocoder>(new Geocoder);
}

Geocoder::~Geocoder() {
    // The queued answer can no longer lock its weak pointer by now, so the pending completion must
    // be called from here.
    cancelGeocode();
}

void Geocoder::reverseGeocodeLocation(const Location& location, GeocodeCompletion completion) {
    cancelGeocode();
    // An empty completion would make pending_ look like no lookup at all.
    if (!completion) completion = [](const std::vector<Placemark>&, const Error*) {};
    pending_ = std::move(completion);
    const unsigned generation = ++generation_;
    // The lookup is made now, so a table changed before the answer arrives
    // does not change it.
    std::optional<Placemark> found;
    long code = kLocationErrorNetwork;
    if (location.coordinate.isValid()) {
        found = PlaceTable::shared()->lookup(location.coordinate);
        code = kLocationErrorGeocodeFoundNoResult;
    }
    dispatch::main([weak = weak_from_this(), generation, found, code] {
        auto self = weak.lock();
        if (!self || self->generation_ != generation || !self->pending_) return;
        // Taken out before the call, so the completion finds the geocoder idle and may start
        // another lookup.
        GeocodeCompletion done = std::move(self->pending_);
        self->pending_ = nullptr;
        if (found) {
            done({*found}, nullptr);
        } else {
            const Error error = locationError(code);
            done({}, &error);
        }
    });
}

void Geocoder::cancelGeocode() {
    if (!pending_) return;
    // Makes the answer already queued for this lookup stale, so it cannot answer a later one.
    ++generation_;
    GeocodeCompletion done = std::move(pending_);
    pending_ = nullptr;
    const Error error = locationError(kLocationErrorGeocodeCanceled);
    done({}, &error);
}

}  // namespace kv

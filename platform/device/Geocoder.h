// Reverse geocoding: the place names of a coordinate. The phone asks a map
// service; here the places come from a table (JSON) that tests, the sandbox
// or the bundle's "places.json" give, and the nearest place within its radius
// answers. The completion runs exactly once, on a later turn of the main queue.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/Location.h"
#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

struct Placemark {
    LocationCoordinate2D coordinate;
    std::string name;
    std::string administrativeArea;  // province
    std::string locality;            // city
    std::string subLocality;         // district
    std::string thoroughfare;        // street
    std::string subThoroughfare;     // house number
    double radius = 1000;            // metres around the coordinate it answers for
};

// The places a reverse lookup can answer with. A process-wide table that the
// test fixture resets; until something is set it is read once from the
// bundle resource "places.json" (no file: no places).
class PlaceTable {
  public:
    static std::shared_ptr<PlaceTable> shared();

    // A JSON array of objects: "latitude", "longitude", "name", "province",
    // "city", "district", "street", "number" and optional "radius" (metres).
    // Entries without a valid coordinate are an error; nothing is replaced then.
    Status loadJSON(std::string_view json);
    Status loadFile(const std::string& path);
    void setPlaces(std::vector<Placemark> places);
    const std::vector<Placemark>& places();

    // The nearest place whose radius covers the coordinate.
    std::optional<Placemark> lookup(LocationCoordinate2D coordinate);

  private:
    bool loaded_ = false;
    std::vector<Placemark> places_;
};

using GeocodeCompletion = std::function<void(const std::vector<Placemark>& placemarks, const Error* error)>;

class Geocoder : public std::enable_shared_from_this<Geocoder> {
  public:
    static std::shared_ptr<Geocoder> make();
    // A lookup still pending completes with "canceled", so none is lost.
    ~Geocoder();

    // Answers with one placemark, or with no placemark and an error: found no
    // result (8) for a place outside the table, network (2) for an invalid
    // coordinate. A lookup while one is pending cancels the pending one first.
    void reverseGeocodeLocation(const Location& location, GeocodeCompletion completion);
    // The pending lookup completes at once with the error "canceled" (10).
    void cancelGeocode();
    bool isGeocoding() const { return static_cast<bool>(pending_); }

  private:
    Geocoder() = default;
    GeocodeCompletion pending_;
    unsigned generation_ = 0;
};

}  // namespace kv

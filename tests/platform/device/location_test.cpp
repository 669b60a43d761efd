// The location service as screens use it: what starting updates leads to in
// each state of the device (switch, authorisation, the user's answer, a known
// position), the distance filter, stop dropping what was queued, errors, the
// command-line form of a location, great-circle distances, and reverse
// geocoding from the place table with its completion run exactly once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/Geocoder.h"
#include "device/Location.h"
#include "foundation/Format.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"

namespace kv {
namespace {

using Lines = std::vector<std::string>;

// Turns each callback into a short line so that a test can compare a whole sequence at once.
// Coordinates are rounded to four decimals, the precision used in the expected texts.
class RecordingDelegate : public LocationManagerDelegate {
  public:
    void locationManagerDidUpdateToLocation(LocationManager&, const Location& fix, const Location& old) override {
        // A negative accuracy in the old location marks that there was no earlier fix, and the
        // line then ends in "first".
        events.push_back(format("update %.4f,%.4f", fix.coordinate.latitude, fix.coordinate.longitude) +
                         (old.horizontalAccuracy < 0 ? " first" : ""));
    }
    void locationManagerDidFailWithError(LocationManager&, const Error& error) override {
        events.push_back("error " + std::to_string(error.code));
    }
    void locationManagerDidChangeAuthorizationStatus(LocationManager&, AuthorizationStatus status) override {
        events.push_back("auth " + std::to_string(static_cast<int>(status)));
    }
    Lines events;
};

// Both pointers are held together because the manager does not keep its delegate alive. If the
// test dropped the delegate, reports would go nowhere.
struct Started {
    std::shared_ptr<LocationManager> manager;
    std::shared_ptr<RecordingDelegate> delegate;
};

// The filter and the purpose text are set before updates start, so they already apply to the first
// fix and to any question put to the user.
Started startManager(double distanceFilter = kDistanceFilterNone) {
    Started s{LocationManager::make(), std::make_shared<RecordingDelegate>()};
    s.manager->setDelegate(s.delegate);
    s.manager->distanceFilter = distanceFilter;
    s.manager->purpose = "将根据您的位置获取您所在的城市";
    s.manager->startUpdatingLocation();
    return s;
}

constexpr LocationCoordinate2D kShanghai{31.2304, 121.4737};

// Rows differ in the switch, the status, the user's answer and whether a position is known. Just
// one status leads to a question, so the answer column has no effect in the other rows.
TEST(Location, StartingLeadsToWhatTheDeviceStateAllows) {
    struct Case {
        const char* name;
        bool enabled;
        AuthorizationStatus status;
        LocationPromptAnswer answer;
        bool hasPosition;
        Lines expected;
        AuthorizationStatus after;
    };
    using A = AuthorizationStatus;
    // "auth 3" and "auth 2" are the numeric values of AuthorizedAlways and Denied, as the last
    // column shows. When the user is asked, the status change is reported first, then the fix or
    // the error. A switched-off service gives the error alone and leaves the status undetermined.
    const Case cases[] = {
        {"authorised with a position", true, A::AuthorizedAlways, LocationPromptAnswer::Allow, true,
         {"update 31.2304,121.4737 first"}, A::AuthorizedAlways},
        {"in use only counts as authorised", true, A::AuthorizedWhenInUse, LocationPromptAnswer::Allow, true,
         {"update 31.2304,121.4737 first"}, A::AuthorizedWhenInUse},
        {"asked and allowed", true, A::NotDetermined, LocationPromptAnswer::Allow, true,
         {"auth 3", "update 31.2304,121.4737 first"}, A::AuthorizedAlways},
        {"asked and refused", true, A::NotDetermined, LocationPromptAnswer::Deny, true, {"auth 2", "error 1"},
         A::Denied},
        {"denied", true, A::Denied, LocationPromptAnswer::Allow, true, {"error 1"}, A::Denied},
        {"restricted", true, A::Restricted, LocationPromptAnswer::Allow, true, {"error 1"}, A::Restricted},
        {"service off, nobody is asked", false, A::NotDetermined, LocationPromptAnswer::Allow, true, {"error 1"},
         A::NotDetermined},
        {"authorised but nowhere", true, A::AuthorizedAlways, LocationPromptAnswer::Allow, false, {"error 0"},
         A::AuthorizedAlways},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto services = LocationServices::shared();
        services->setServicesEnabled(c.enabled);
        services->setAuthorizationStatus(c.status);
        services->setPromptAnswer(c.answer);
        services->clearCurrentLocation();
        if (c.hasPosition) {
            ASSERT_TRUE(services->setCurrentCoordinate(kShanghai));
        }
        // Lets anything the setup has queued run out before the manager exists, so the events
        // below come from starting it.
        RunLoop::main().runUntilIdle();

        Started s = startManager();
        EXPECT_TRUE(s.delegate->events.empty()) << "nothing is reported before a later turn";
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(s.delegate->events, c.expected);
        EXPECT_EQ(LocationManager::authorizationStatus(), c.after);
        // The condition groups as (undetermined and enabled) ? 1 : 0, so one prompt is expected in
        // the two "asked" rows and none in the other six.
        EXPECT_EQ(services->promptsShown().size(), c.status == A::NotDetermined && c.enabled ? 1u : 0u);
        EXPECT_TRUE(s.manager->isUpdatingLocation()) << "errors do not stop updates";
        // The next row must not inherit the prompts or the status that this one left behind.
        resetAllSingletons();
    }
}

TEST(Location, MovesPassTheDistanceFilterAndStopDropsQueuedReports) {
    auto services = LocationServices::shared();
    services->setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
    services->setCurrentCoordinate(kShanghai);
    // With a filter of 1000 m, the starting position is reported as the first fix and becomes the
    // point that later moves are measured from.
    Started s = startManager(1000);
    RunLoop::main().runUntilIdle();

    // 0.005 degrees of latitude is about 556 m, 0.01 about 1112 m.
    services->setCurrentCoordinate({kShanghai.latitude + 0.005, kShanghai.longitude});
    RunLoop::main().runUntilIdle();
    services->setCurrentCoordinate({kShanghai.latitude + 0.01, kShanghai.longitude});
    RunLoop::main().runUntilIdle();
    // The move of 556 m is held back and the one of 1112 m passes. The second step is itself just
    // 556 m long, so the distance must be taken from the last reported fix and not from the last
    // position seen.
    EXPECT_EQ(s.delegate->events, (Lines{"update 31.2304,121.4737 first", "update 31.2404,121.4737"}));
    ASSERT_TRUE(s.manager->location());
    EXPECT_DOUBLE_EQ(s.manager->location()->coordinate.latitude, kShanghai.latitude + 0.01);

    // Queued, then stopped before the turn: never delivered.
    services->setCurrentCoordinate({kShanghai.latitude + 0.05, kShanghai.longitude});
    // The move is already queued at this point, and it is far enough to pass the filter. Only the
    // stop keeps it from the delegate. The failure on the next line finds no running manager, so
    // the count stays at two.
    s.manager->stopUpdatingLocation();
    services->failWithError(kLocationErrorNetwork);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(s.delegate->events.size(), 2u);

    // Started again, it reports where the phone is now.
    s.manager->startUpdatingLocation();
    services->failWithError(kLocationErrorNetwork);
    RunLoop::main().runUntilIdle();
    // 31.2804 is 31.2304 + 0.05, the move made just before the stop. The line has no "first", so
    // the earlier fix is still known after a restart. The error was raised after the start and
    // comes after the fix.
    EXPECT_EQ(s.delegate->events, (Lines{"update 31.2304,121.4737 first", "update 31.2404,121.4737",
                                         "update 31.2804,121.4737", "error 2"}));

    // A restart where the phone has not moved still reports the position once.
    s.manager->stopUpdatingLocation();
    s.manager->startUpdatingLocation();
    RunLoop::main().runUntilIdle();
    // This is 0.0001 degrees from the position just reported, about 11 m, so the filter holds it
    // back. The fifth and last event is the repeat of 31.2804 caused by the restart.
    services->setCurrentCoordinate({kShanghai.latitude + 0.0501, kShanghai.longitude});
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(s.delegate->events.size(), 5u);
    EXPECT_EQ(s.delegate->events.back(), "update 31.2804,121.4737");
}

// No call is made on the manager after the start: what it reports later comes from changes to the
// service alone.
TEST(Location, ChangesOfTheDeviceReachRunningManagers) {
    auto services = LocationServices::shared();
    services->setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
    Started s = startManager();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(s.delegate->events, (Lines{"error 0"})) << "no position yet";

    // Three changes are made before the loop runs, and all of them must arrive in order. The fix
    // queued first is still delivered although permission is withdrawn right after it. The denial
    // gives "auth 2" and an error, and the switch gives a second error.
    services->setCurrentCoordinate(kShanghai);
    services->setAuthorizationStatus(AuthorizationStatus::Denied);
    services->setServicesEnabled(false);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(s.delegate->events, (Lines{"error 0", "update 31.2304,121.4737 first", "auth 2", "error 1", "error 1"}));

    // Latitude may not go beyond 90 nor longitude beyond 180. Each refused call breaks one of the
    // two limits while the other value is fine.
    EXPECT_FALSE(services->setCurrentCoordinate({91, 0}));
    EXPECT_FALSE(services->setCurrentCoordinate({0, 180.5}));
    EXPECT_EQ(services->currentLocation()->coordinate, kShanghai) << "a refused position changes nothing";
}

TEST(Location, RequestsAskOnlyWhileUndeterminedAndGoneDelegatesHearNothing) {
    auto services = LocationServices::shared();
    auto manager = LocationManager::make();
    auto delegate = std::make_shared<RecordingDelegate>();
    manager->setDelegate(delegate);
    manager->purpose = "将根据您的位置获取地址信息";
    // The user's answer is not set here, so the test relies on a fresh service being undetermined
    // and answering Allow.
    manager->requestWhenInUseAuthorization();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::AuthorizedWhenInUse);
    // The status is already decided, so this neither asks again nor widens the permission from
    // "when in use" to "always". The prompt list below still has a single entry, showing the
    // purpose text of the manager that asked.
    manager->requestAlwaysAuthorization();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::AuthorizedWhenInUse);
    EXPECT_EQ(services->promptsShown(), (Lines{"将根据您的位置获取地址信息"}));
    EXPECT_EQ(delegate->events, (Lines{"auth 4"})) << "a manager that is not running still hears the answer";

    services->setCurrentCoordinate(kShanghai);
    manager->startUpdatingLocation();
    // This is the last strong reference, and it goes while a report is still queued. The manager
    // must cope with a delegate that has vanished between queueing and delivery.
    delegate.reset();
    RunLoop::main().runUntilIdle();  // nothing to call, nothing crashes
    EXPECT_TRUE(manager->location()) << "the report is still taken";
}

// The second manager starts while the first one's question is still open. It must share that
// answer instead of asking again, and both hear the status change before their first fix.
TEST(Location, TwoManagersStartingTogetherAskOnce) {
    LocationServices::shared()->setCurrentCoordinate(kShanghai);
    Started first = startManager();
    Started second = startManager();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(LocationServices::shared()->promptsShown().size(), 1u);
    EXPECT_EQ(first.delegate->events, (Lines{"auth 3", "update 31.2304,121.4737 first"}));
    EXPECT_EQ(second.delegate->events, first.delegate->events);
}

TEST(Location, GreatCircleDistances) {
    struct Case {
        LocationCoordinate2D a, b;
        double metres, tolerance;
    };
    // The rows agree on one sphere: half a turn is 20015114 m, and divided by 180 that is about
    // 111195 m for each degree. Across the date line, 179.5 to -179.5 must count as one degree and
    // not 359. The antipodes and poles test the far end of the formula, where rounding could push
    // it out of its domain.
    const Case cases[] = {
        {{0, 0}, {0, 0}, 0, 1e-9},
        {{0, 0}, {1, 0}, 111195, 1},                // one degree of a meridian
        {{0, 179.5}, {0, -179.5}, 111195, 1},       // across the date line
        {{39.9042, 116.4074}, {31.2304, 121.4737}, 1067000, 2000},  // Beijing to Shanghai
        {{90, 0}, {-90, 0}, 20015114, 1},          // pole to pole
        {{0, 0}, {0, 180}, 20015114, 1},           // antipodes
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(distanceBetween(c.a, c.b), c.metres, c.tolerance);
        EXPECT_NEAR(distanceBetween(c.b, c.a), c.metres, c.tolerance) << "symmetric";
    }
    Location store, me;
    store.coordinate = {31.2304, 121.4737};
    // Moves north by 1000 / 111195, about 0.009 degrees, which is 1000 m along the meridian. Going
    // north avoids the shrinking of a degree of longitude away from the equator.
    me.coordinate = {31.2304 + 1000.0 / 111195, 121.4737};
    EXPECT_NEAR(me.distanceFromLocation(store), 1000, 0.5);
}

TEST(Location, CommandLineSettings) {
    struct Case {
        const char* text;
        bool ok;
        bool enabled;
        AuthorizationStatus status;
    };
    using A = AuthorizationStatus;
    // A pair of coordinates also grants permission, while the words set a state. Spaces around the
    // numbers are allowed. Refused are values out of range, one or three parts, words, "nan" and
    // empty text, and those rows expect the state of a fresh service: enabled and undetermined.
    const Case cases[] = {
        {"31.2304,121.4737", true, true, A::AuthorizedAlways},
        {" -33.86 , 151.21 ", true, true, A::AuthorizedAlways},
        {"denied", true, true, A::Denied},
        {"restricted", true, true, A::Restricted},
        {"undetermined", true, true, A::NotDetermined},
        {"fail", true, true, A::NotDetermined},
        {"off", true, false, A::NotDetermined},
        {"91,0", false, true, A::NotDetermined},
        {"0,-181", false, true, A::NotDetermined},
        {"31.2", false, true, A::NotDetermined},
        {"31.2,121.4,5", false, true, A::NotDetermined},
        {"north,east", false, true, A::NotDetermined},
        {"nan,1", false, true, A::NotDetermined},
        {"", false, true, A::NotDetermined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto services = LocationServices::shared();
        const Status status = services->applySetting(c.text);
        EXPECT_EQ(status.ok(), c.ok);
        if (!c.ok) {
            // A refused setting has to tell the user the accepted form, so the message is checked
            // for it and not for its full wording.
            EXPECT_NE(status.error().localizedDescription.find("LAT,LON"), std::string::npos);
            EXPECT_FALSE(services->currentLocation()) << "a refused setting changes nothing";
        }
        EXPECT_EQ(services->servicesEnabled(), c.enabled);
        EXPECT_EQ(services->authorizationStatus(), c.status);
        resetAllSingletons();
    }
    // A denied device refuses when asked, too.
    ASSERT_TRUE(LocationServices::shared()->applySetting("denied"));
    // The setting changes the prepared answer as well as the status, so a later question could not
    // undo the denial.
    EXPECT_EQ(LocationServices::shared()->promptAnswer(), LocationPromptAnswer::Deny);
    resetAllSingletons();

    // "fail": a manager locating now hears "location unknown", once.
    struct Failures : LocationManagerDelegate {
        void locationManagerDidFailWithError(LocationManager&, const Error& error) override { codes.push_back(error.code); }
        std::vector<long> codes;
    };
    auto delegate = std::make_shared<Failures>();
    auto manager = LocationManager::make();
    manager->setDelegate(delegate);
    // The coordinates both grant permission and give a position, so the manager starts without an
    // error. The code recorded below can then come only from "fail".
    ASSERT_TRUE(LocationServices::shared()->applySetting("31.2304,121.4737"));
    manager->startUpdatingLocation();
    RunLoop::main().runUntilIdle();
    ASSERT_TRUE(LocationServices::shared()->applySetting("fail"));
    RunLoop::main().runUntilIdle();
    // The braces make a vector with one element holding the code. With round brackets the code
    // would be taken as a length.
    EXPECT_EQ(delegate->codes, std::vector<long>{kLocationErrorLocationUnknown});
}

// Geocoding

constexpr const char* kPlaces = R"([
  {"latitude": 31.2304, "longitude": 121.4737, "name": "人民广场", "province": "上海市", "city": "上海市",
   "district": "黄浦区", "street": "人民大道", "number": "200", "radius": 3000},
  {"latitude": 31.2400, "longitude": 121.4900, "name": "外滩", "province": "上海市", "city": "上海市",
   "district": "黄浦区", "street": "中山东一路", "number": "1"},
  {"latitude": 39.9042, "longitude": 116.4074, "name": "天安门", "province": "北京市", "city": "北京市",
   "district": "东城区", "street": "长安街", "number": "1"}
])";

// The counter reveals a completion that runs twice or not at all. The error starts at -1, which
// here means that none was reported.
struct Answer {
    int calls = 0;
    std::string place;
    long error = -1;
};

// The returned completion holds a reference, so the answer must outlive any lookup still pending,
// including one answered when the geocoder is destroyed. The error pointer is null on success, so
// it is tested before use. On success the fields of the first placemark are joined with "|", which
// lets one string check them all.
GeocodeCompletion recordInto(Answer& answer) {
    return [&answer](const std::vector<Placemark>& placemarks, const Error* error) {
        ++answer.calls;
        if (!placemarks.empty())
            answer.place = placemarks[0].name + "|" + placemarks[0].administrativeArea + "|" +
                           placemarks[0].locality + "|" + placemarks[0].subLocality + "|" +
                           placemarks[0].thoroughfare + "|" + placemarks[0].subThoroughfare;
        if (error) answer.error = error->code;
    };
}

// Builds a location from coordinates alone; the other fields keep their defaults.
Location at(double latitude, double longitude) {
    Location location;
    location.coordinate = {latitude, longitude};
    return location;
}

TEST(Geocoder, AnswersTheNearestPlaceWithinItsRadius) {
    ASSERT_TRUE(PlaceTable::shared()->loadJSON(kPlaces));
    struct Case {
        double latitude, longitude;
        const char* place;
        long error;
    };
    // The radius is applied before the nearest place is chosen. In the third row the Bund is
    // closer, about 1.9 km against 2.2 km, but it is outside its 1000 m, so the square with its
    // 3000 m answers. The fifth row is some 66 km from the nearest entry and finds nothing. A
    // latitude of 95 is not a position at all and gives a different error.
    const Case cases[] = {
        {31.2304, 121.4737, "人民广场|上海市|上海市|黄浦区|人民大道|200", -1},
        {31.2399, 121.4899, "外滩|上海市|上海市|黄浦区|中山东一路|1", -1},  // nearer the Bund, inside both
        {31.2500, 121.4737, "人民广场|上海市|上海市|黄浦区|人民大道|200", -1},  // 2.2 km: only the wide one
        {39.9100, 116.4074, "天安门|北京市|北京市|东城区|长安街|1", -1},           // 645 m, radius 1000
        {40.5, 116.4, "", kLocationErrorGeocodeFoundNoResult},
        {95, 0, "", kLocationErrorNetwork},
    };
    // One geocoder serves all rows, which works because each lookup is finished before the next
    // begins and so none is replaced.
    auto geocoder = Geocoder::make();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.latitude) + "," + std::to_string(c.longitude));
        Answer answer;
        geocoder->reverseGeocodeLocation(at(c.latitude, c.longitude), recordInto(answer));
        // The lookup counts as running from the moment of the call, even though the answer is not
        // delivered until the loop turns.
        EXPECT_TRUE(geocoder->isGeocoding());
        EXPECT_EQ(answer.calls, 0) << "answers come on a later turn";
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.place, c.place);
        EXPECT_EQ(answer.error, c.error);
    }
}

TEST(Geocoder, EveryLookupCompletesExactlyOnce) {
    ASSERT_TRUE(PlaceTable::shared()->loadJSON(kPlaces));
    auto geocoder = Geocoder::make();
    Answer first, second, third;
    geocoder->reverseGeocodeLocation(at(31.2304, 121.4737), recordInto(first));
    // A geocoder handles one lookup at a time. Starting this one ends the first, whose completion
    // runs inside this call, before the loop has turned.
    geocoder->reverseGeocodeLocation(at(39.9042, 116.4074), recordInto(second));
    EXPECT_EQ(first.calls, 1) << "replaced: cancelled at once";
    EXPECT_EQ(first.error, kLocationErrorGeocodeCanceled);
    geocoder->cancelGeocode();
    // The second cancel finds nothing pending and must do nothing. If it answered again, the count
    // for the second lookup would be two.
    geocoder->cancelGeocode();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.error, kLocationErrorGeocodeCanceled);

    geocoder->reverseGeocodeLocation(at(31.2304, 121.4737), recordInto(third));
    // Destroying the geocoder runs the pending completion at once. The loop is run afterwards to
    // show that the work still queued for that lookup does not answer a second time or reach into
    // the destroyed object.
    geocoder.reset();
    EXPECT_EQ(third.calls, 1) << "a geocoder that goes answers its pending lookup";
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(third.calls, 1);
    EXPECT_EQ(first.calls, 1);
}

TEST(Geocoder, WithoutATableTheBundlesPlacesAnswer) {
    // What `kovanto --location 31.2304,121.4737` finds in the sandbox.
    ASSERT_FALSE(PlaceTable::shared()->places().empty());
    auto geocoder = Geocoder::make();
    Answer answer;
    geocoder->reverseGeocodeLocation(at(31.2310, 121.4740), recordInto(answer));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(answer.place, "人民广场|上海市|上海市|黄浦区|人民大道|200");
}

TEST(Geocoder, ABadTableIsRefusedWhole) {
    auto table = PlaceTable::shared();
    // Loads three good places first, so that each refusal below has something to leave untouched.
    ASSERT_TRUE(table->loadJSON(kPlaces));
    // The cases are an object in place of a list, a missing longitude, a latitude out of range,
    // numbers given as strings, entries that are not objects, and text that is not JSON. The
    // strings "31" and "121" would be a valid position if they were converted, so the row shows
    // that they are not.
    const char* bad[] = {
        "{}",
        "[{\"latitude\": 31, \"name\": \"no longitude\"}]",
        "[{\"latitude\": 131, \"longitude\": 1}]",
        "[{\"latitude\": \"31\", \"longitude\": \"121\"}]",
        "[1, 2]",
        "not json",
    };
    for (const char* json : bad) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(table->loadJSON(json));
        // Three places must remain after each attempt: a refused table neither clears the old one
        // nor adds part of itself.
        EXPECT_EQ(table->places().size(), 3u);
    }
}

}  // namespace
}  // namespace kv

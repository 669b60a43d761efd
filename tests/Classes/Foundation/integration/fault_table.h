// The ways a request fails that a member meets on any screen, and the text
// each gives the screens that show the error's own text: one table that every
// screen's fault test runs through, so that no road is tested with a few of
// them only.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Foundation/ErrorText.h"
#include "api_client_support.h"
#include "Foundation/ApiTypes.h"
#include "foundation/Value.h"
#include "net/HttpOperation.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/Toast.h"

namespace kv::test {

struct Fault {
    enum class Kind {
        NoConnection,  // nothing listens at the service's address
        Answer,        // the service answers `answer`
        TicketExpiry  // the service says the login ticket expired: the login screen asks
    };
    const char* name;
    Kind kind;
    ScriptedAnswer answer;
    // What a screen that shows the error's text shows: its description, or
    // the general text when the failure came without one.
    std::string errorText;
};

inline std::vector<Fault> faultTable() {
    using Kind = Fault::Kind;
    return {
        {"no connection", Kind::NoConnection, {}, "亲，网络不给力哦~"},
        // The HTTP layer's own error, with a text a member reads.
        {"status 500", Kind::Answer, ScriptedAnswer::statusCode(500), kGeneralErrorText},
        {"an HTML page", Kind::Answer, ScriptedAnswer::html(), "网络不给力哦，亲~"},
        {"an unreadable body", Kind::Answer, ScriptedAnswer::truncatedJson(), "网络不给力哦，亲~"},
        {"flg 0 with a message", Kind::Answer, ScriptedAnswer::envelope(Value::dictionary(), 0, "分享已经结束了"),
         "分享已经结束了"},
        {"flg 0 without a message", Kind::Answer, ScriptedAnswer::json(R"({"flg":0,"res":{}})"), kGeneralErrorText},
        {"the service's 1000", Kind::Answer, ScriptedAnswer::envelope(Value::dictionary(), 1000, "内容不符合规定"),
         "内容不符合规定"},
        {"ticket expiry", Kind::TicketExpiry, ScriptedAnswer::envelope(Value::dictionary(), 2, "登录已过期，请重新登录"),
         ""},
    };
}

// The fault from now on for requests of `type` (every request, for no connection).
inline void applyFault(const Fault& fault, ApiServer& server, int type) {
    if (fault.kind == Fault::Kind::NoConnection) {
        NetController::setApiBaseAddress(refusingBaseUrl());
        return;
    }
    server.answer(type, fault.answer);
}
// The service back, answering `type` with `good`.
inline void restoreService(ApiServer& server, int type, const ScriptedAnswer& good) {
    NetController::setApiBaseAddress(server.baseUrl());
    server.answer(type, good);
}

// Runs the loop until `done` holds. Every request on its way gets its answer
// with the manual clock standing; only then does the clock step on
// (animations, delayed loads), up to `clockLimit`. Work off the main thread (a
// photo's compression) takes real time however far the clock went, so the
// loop goes on running after that; the real-time limit only keeps a broken
// test from hanging.
inline bool clockUntil(Driver& driver, const std::function<bool()>& done, double clockLimit = 30) {
    const auto start = std::chrono::steady_clock::now();
    double spent = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(90)) {
        driver.runUntilIdle();
        RunLoop::main().runUntil([&] { return done() || HttpOperation::inFlightCount() == 0; }, 60);
        driver.runUntilIdle();
        if (RunLoop::main().runUntil(done, 0.01)) return true;
        if (spent < clockLimit) {
            RunLoop::main().advance(0.1);
            spent += 0.1;
        }
    }
    return done();
}

// After a ticket expiry: the login screen asks; the same member (10001) logs
// in again on it while the service answers `type` with `good`, which the
// resent request gets. The good answer stands only once the expiry was
// answered, so the first request meets the expiry whenever it arrives.
inline void logInAgainAnswering(ApiServer& server, AppWindow& app, int type, const ScriptedAnswer& good) {
    const auto asks = [] { return UserModel::sharedUser()->presentedLoginViewController() != nullptr; };
    ASSERT_TRUE(clockUntil(*app.driver, asks)) << "the login screen asks";
    server.answer(type, good);
    auto screen = app.loginScreen();
    ASSERT_TRUE(screen);
    server.answerOnce(ApiType::Login, ScriptedAnswer::envelope(Value::dictionary(
                                          {{"ticket", "T2"},
                                           {"tm", "20240101120000"},
                                           {"user", Value::dictionary({{"userid", "10001"},
                                                                       {"username", "member10001"},
                                                                       {"true_name", "小林"}})}})));
    app.submitLogin(*screen, "member10001", "pw");
    ASSERT_TRUE(clockUntil(*app.driver, [asks] { return !asks(); })) << "the login screen closes";
    AppWindow::settleAnimations();
    EXPECT_EQ(UserModel::sharedUser()->ticket(), std::optional<std::string>("T2"));
}

// The app's own window with a member (10001) logged in, a finger on it, and
// the loopback service answering the screens' requests.
class FaultRoadTest : public ApiClientFixture {
  protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        server->setDefaultAnswer(ScriptedAnswer::envelope());
        logInStored("10001", "T1");
        app = std::make_unique<AppWindow>();
    }
    void TearDown() override {
        app.reset();
        ApiClientFixture::TearDown();
    }
    void failWith(const Fault& fault, int type) { applyFault(fault, *server, type); }
    void restore(int type, const ScriptedAnswer& good) { restoreService(*server, type, good); }
    void logInAgainAnswering(int type, const ScriptedAnswer& good) {
        test::logInAgainAnswering(*server, *app, type, good);
    }
    bool until(const std::function<bool()>& done) { return clockUntil(*app->driver, done); }
    static std::shared_ptr<NavigationController> navigation() {
        return AppDelegate::shared()->navigationController();
    }
    // Back to the app's first screen, as the table's next case starts there.
    void leave() {
        navigation()->popToRootViewControllerAnimated(false);
        RunLoop::main().advance(1);
        app->driver->settle();
    }

    // A screen that loads as it opens, met by every fault of the table: the
    // member reads the fault's text in one alert (or the
    // screen's own tip, for a screen that says so in a tip), the loading ends
    // with nothing of an answer shown, and the member's next try by finger
    // shows the good answer. After a ticket expiry the login screen asks and
    // the resent request shows the good answer, with no alert.
    struct LoadRoad {
        int type;                                            // the request the screen sends as it loads
        std::function<ScriptedAnswer(const std::string&)> good;  // a good answer naming the id given
        std::function<void(const std::string&)> open;       // brings up the screen that asks for the id
        std::function<bool(const std::string&)> shows;       // the screen shows the answer naming the id
        std::function<bool()> showsNothing;
        std::function<bool()> loadingEnded;                  // no overlay, no spinner
        std::function<void()> retry;                         // the member's next try, by finger
        std::function<void()> leave;                         // back where `open` starts
        std::string tip = {};                                // the screen's own tip for every failure
        // Where the screen's tip shows, for a screen whose tip is not the
        // window's (a toast on the screen itself); the window's tip otherwise.
        std::function<std::string()> tipShown = {};
        // For a screen that shows the error's text in an alert of its own
        // (not the app's shared one): its message ("" while none shows). The
        // member closes it by finger.
        std::function<std::string()> ownAlert = {};
        // A screen that says nothing of a failed load: the member sees it
        // empty, with no tip and no alert.
        bool saysNothing = false;
    };
    void runLoadRoad(const LoadRoad& road, int firstId) {
        const auto shownTip = [&] { return road.tipShown ? road.tipShown() : tipText(); };
        int next = firstId;
        for (const Fault& fault : faultTable()) {
            SCOPED_TRACE(fault.name);
            const std::string id = std::to_string(next++);
            failWith(fault, road.type);
            const std::size_t alerts = NetController::shownAlerts().size();
            const std::size_t sent = server->requestsOfType(road.type).size();
            road.open(id);
            if (fault.kind == Fault::Kind::TicketExpiry) {
                logInAgainAnswering(road.type, road.good(id));
                EXPECT_TRUE(until([&] { return road.shows(id); })) << "the resent request shows the answer";
                EXPECT_TRUE(until(road.loadingEnded));
                EXPECT_EQ(NetController::shownAlerts().size(), alerts) << "no alert";
            } else {
                const bool sharedAlert = road.tip.empty() && !road.ownAlert && !road.saysNothing;
                if (road.saysNothing) {
                    // Nothing to read: the loading's end below is all the member sees.
                } else if (road.ownAlert) {
                    EXPECT_TRUE(until([&] { return road.ownAlert() == fault.errorText; })) << road.ownAlert();
                    closeAlert();
                } else if (sharedAlert) {
                    ASSERT_TRUE(until([&] { return NetController::shownAlerts().size() > alerts; }));
                    EXPECT_EQ(NetController::shownAlerts().back().message, fault.errorText);
                } else {
                    EXPECT_TRUE(until([&] { return shownTip() == road.tip; })) << shownTip();
                }
                EXPECT_TRUE(until(road.loadingEnded)) << "the loading ends";
                EXPECT_TRUE(road.showsNothing());
                if (fault.kind == Fault::Kind::Answer) {
                    EXPECT_EQ(server->requestsOfType(road.type).size(), sent + 1) << "one load";
                }
                if (!road.tip.empty()) {
                    EXPECT_TRUE(until([&] { return shownTip().empty(); })) << "the tip goes";
                }
                RunLoop::main().advance(1);
                app->driver->settle();
                EXPECT_EQ(NetController::shownAlerts().size(), alerts + (sharedAlert ? 1 : 0))
                    << (sharedAlert ? "one alert" : "no alert of the app's besides");
                if (auto more = driving::topAlert())
                    ADD_FAILURE() << "an alert more: " << more->title() << " / " << more->message();
                // The member's next try works.
                restore(road.type, road.good(id));
                road.retry();
                EXPECT_TRUE(until([&] { return road.shows(id); })) << "the next try shows the answer";
                EXPECT_TRUE(until(road.loadingEnded));
            }
            road.leave();
        }
    }
    // A form the member sends by finger, met by every fault of the table:
    // the member reads what went wrong (`told`), the loading ends with the
    // form still there and nothing reported as done, one request went out, and
    // the next tap on the same form sends again and shows the good answer, so
    // nothing stayed locked. After a ticket expiry the login screen asks and
    // the resent request shows the good answer, with no alert.
    struct FormRoad {
        int type;                                // the request the form sends
        ScriptedAnswer good;
        std::function<void()> open;              // brings up the form, filled as a finger fills it
        std::function<void()> send;              // the member's tap that sends it
        std::function<bool()> succeeded;         // the screen shows the good answer
        std::function<bool()> loadingEnded;      // no overlay, no spinner
        std::function<std::string()> told;       // the failure's text as it shows now ("" while none does)
        std::function<void()> dismiss;           // the member closes what told it (or nothing to close)
        std::function<void()> leave;             // closes what the success showed, back where `open` starts
        // The failure's text for a fault; the fault's own text by default.
        std::function<std::string(const Fault&)> expected = {};
        // Alerts the app's shared alert records for one failure (a screen
        // that shows the error through it), besides what `told` reads.
        std::size_t recordedAlerts = 0;
    };
    void runFormRoad(const FormRoad& road) {
        for (const Fault& fault : faultTable()) {
            SCOPED_TRACE(fault.name);
            road.open();
            failWith(fault, road.type);
            const std::size_t alerts = NetController::shownAlerts().size();
            const std::size_t sent = server->requestsOfType(road.type).size();
            road.send();
            if (fault.kind == Fault::Kind::TicketExpiry) {
                logInAgainAnswering(road.type, road.good);
                EXPECT_TRUE(until(road.succeeded)) << "the resent request shows the answer";
                EXPECT_TRUE(until(road.loadingEnded));
                EXPECT_EQ(NetController::shownAlerts().size(), alerts) << "no alert";
            } else {
                const std::string text = road.expected ? road.expected(fault) : fault.errorText;
                EXPECT_TRUE(until([&] { return road.told() == text; })) << road.told();
                EXPECT_TRUE(until(road.loadingEnded)) << "the loading ends";
                EXPECT_FALSE(road.succeeded()) << "no success is reported";
                if (fault.kind == Fault::Kind::Answer) {
                    EXPECT_EQ(server->requestsOfType(road.type).size(), sent + 1) << "one request";
                }
                road.dismiss();
                RunLoop::main().advance(1);
                app->driver->settle();
                EXPECT_EQ(NetController::shownAlerts().size(), alerts + road.recordedAlerts);
                if (auto more = driving::topAlert())
                    ADD_FAILURE() << "an alert more: " << more->title() << " / " << more->message();
                // The same form takes the next tap, and that one works.
                restore(road.type, road.good);
                road.send();
                EXPECT_TRUE(until(road.succeeded)) << "the next tap shows the answer";
                EXPECT_TRUE(until(road.loadingEnded));
            }
            road.leave();
        }
    }
    // For a form that shows no loading of its own: its loading has ended once
    // its answer came back, with no overlay on `view`.
    static bool answeredWithNoOverlay(View& view) {
        return HttpOperation::inFlightCount() == 0 && ProgressOverlay::allOverlaysFor(view).empty();
    }
    // For a form that says nothing of a failure: no alert, whatever the fault
    // (`told` reads the alert on top; the road finds any alert besides).
    static std::string nothingTold(const Fault&) { return {}; }

    // The button a finger taps for the screen's right bar item (a form's ✓).
    static std::shared_ptr<Button> rightBarButton(ViewController& screen) {
        for (const auto& item : screen.navigationItem()->rightBarButtonItems())
            if (auto button = std::dynamic_pointer_cast<Button>(item->customView())) return button;
        return nullptr;
    }
    // The message of the alert showing on top ("" with none), and its closing by finger.
    static std::string alertMessage() {
        auto alert = driving::topAlert();
        return alert ? alert->message() : std::string();
    }
    // Whether the alert on top has this title.
    static bool alertTitled(const std::string& title) {
        auto alert = driving::topAlert();
        return alert && alert->title() == title;
    }
    void closeAlert() {
        auto alert = driving::topAlert();
        if (!alert) return;
        // Its button takes a finger once the alert has come in.
        app->driver->settle();
        EXPECT_TRUE(driving::pressAlertButtonAtIndex(*app->driver, 0).ok());
        EXPECT_TRUE(until([&] { return driving::topAlert() != alert; })) << "the alert goes";
    }
    // The message the app's shared alert recorded last since `from`.
    static std::string recordedAlertSince(std::size_t from) {
        const auto shown = NetController::shownAlerts();
        return shown.size() > from ? shown.back().message : std::string();
    }
    // The text of the toast a screen shows on its own view ("" while none does).
    static std::string toastOn(View& view) {
        for (const auto& shown : Toast::toastsOn(view))
            if (!shown->isActivity()) return shown->text();
        return {};
    }
    // The text of the tip showing over the window, if one shows.
    std::string tipText() const {
        auto tip = ProgressOverlay::overlayFor(*app->window);
        return tip ? tip->labelText() : std::string();
    }
    std::unique_ptr<AppWindow> app;
};

}  // namespace kv::test

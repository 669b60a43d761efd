// The fixture of the every-screen walks that tap: a registered screen
// opened afresh, the things a finger can tap on it found (and found again on
// the next fresh opening), where a finger lands on them, and the road a
// member takes to put photos into a screen's strip: the tap that brings up
// the photo picker (straight, or through "相册"), then a picture tapped in
// it; the same picture twice, then another.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../../../support/ControlNeighbours.h"
#include "every_screen_support.h"
#include "foundation/Dispatch.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "ui/ImagePicker.h"
#include "ui/Window.h"

namespace kv::test {

// A screen opened again may take this long to stand as before: its answers.
inline constexpr double kAnswerWait = 0.5;
inline constexpr int kAnswerWaits = 4;
// The pictures a finger picks into a strip, from the sample photos.
inline constexpr const char* kPickedPictures[] = {"mug.jpg", "mug.jpg", "plant.png"};

// Every registered screen, then those reached by their road.
inline std::vector<std::string> everyScreen() {
    std::vector<std::string> names = ScreenRegistry::shared().classNames();
    const auto& roads = RegisteredScreen::screensByRoad();
    names.insert(names.end(), roads.begin(), roads.end());
    return names;
}
inline bool isRoad(const std::string& name) {
    const auto& roads = RegisteredScreen::screensByRoad();
    return std::find(roads.begin(), roads.end(), name) != roads.end();
}

class WalkedScreen : public RegisteredScreen {
  protected:
    void SetUp() override {
        RegisteredScreen::SetUp();
        ImagePickerController::setPhotoFolder(std::string(KV_SOURCE_DIR) + "/tests/support/photos");
    }
    // A world as a fresh start of the app and the service leaves it: the
    // app's window, its shared instances, its files (the database where a
    // praise or a draft is kept), the run loop and the loopback server (which
    // remembers what members wrote) made anew, the same member logged in. What one run
    // leaves never reaches the next.
    void freshWorld() {
        app.reset();
        session_.reset();
        net.reset();
        SharedInstance<NetController>::reset();
        screen_.reset();
        appsOwn_.clear();
        dispatch::resetForTests();
        resetAllSingletons();
        RunLoop::main().resetForTests();
        const std::string home = testHome() + "/run-" + std::to_string(++worlds_);
        std::filesystem::create_directories(home);
        AppHome::setPath(home);
        RunLoop::main().useManualClock();
        // The service as it starts (it remembers what members wrote), and the
        // app's client of it.
        SandboxAppTest::SetUp();
        session_ = CFactoryClass::init();
        ASSERT_TRUE(LocationServices::shared()->applySetting(tourPlace()).ok());
        ImagePickerController::setPhotoFolder(std::string(KV_SOURCE_DIR) + "/tests/support/photos");
        showApp();
        noteTheAppsOwnViews();
    }
    // The screen opened in a fresh world.
    ::testing::AssertionResult openAnew(const std::string& name) {
        freshWorld();
        if (HasFatalFailure()) return ::testing::AssertionFailure() << "no fresh world";
        return isRoad(name) ? openByRoad(name) : openAfresh(name);
    }
    int worlds_ = 0;

    void TearDown() override {
        ImagePickerController::setPhotoFolder("");
        RegisteredScreen::TearDown();
    }

    bool reaches(Point at, const View& view) {
        auto window = finger().windowAt(at);
        if (!window) return false;
        auto hit = window->hitTest(window->convertPointFrom(at, nullptr), nullptr);
        return hit && (hit.get() == &view || hit->isDescendantOf(&view));
    }
    static bool onKeys(const View& v) {
        for (const View* at = &v; at; at = at->superview())
            if (at->className() == "KeyboardView" || at->className() == "SystemKeyboardView") return true;
        return false;
    }
    // The walk of the shown screen, the drawn keyboard's keys left out (they
    // have their own tests).
    std::vector<Tappable> walkTappables() {
        auto found = tappables(finger());
        std::erase_if(found, [](const Tappable& t) { return onKeys(*t.view); });
        return found;
    }
    std::vector<NeighbourPair> walkPairs() {
        auto pairs = neighbouringTappables(finger());
        std::erase_if(pairs,
                      [](const NeighbourPair& p) { return onKeys(*p.first.view) || onKeys(*p.second.view); });
        return pairs;
    }
    // Where a finger lands on the thing: off its centre, a little left and
    // below; the centre where nothing of it is reached there.
    std::optional<Point> touchFor(const Tappable& t) {
        const Rect& f = t.frame;
        for (const Point at :
             {Point{f.minX() + f.size.width * 0.4, f.minY() + f.size.height * 0.62}, f.center()})
            if (reaches(at, *t.view)) return at;
        return std::nullopt;
    }
    // The two touches for a pair: 20 points apart across the gap, each moved
    // deeper into its own view, away from the other, where something lies
    // over the view's edge; nullopt where a finger reaches one of them
    // nowhere on that line.
    std::optional<std::pair<Point, Point>> touchesFor(const NeighbourPair& pair) {
        auto [at1, at2] = pointsAcrossTheGap(pair.first.frame, pair.second.frame);
        const auto deeper = [&](Point& at, const Point& other, const Tappable& target) {
            const double dx = at.x - other.x, dy = at.y - other.y;
            const double length = std::hypot(dx, dy);
            for (double step = 0;; step += 2) {
                const Point moved =
                    length > 0 ? Point{at.x + dx / length * step, at.y + dy / length * step} : at;
                if (!target.frame.contains(moved)) return false;
                if (reaches(moved, *target.view)) {
                    at = moved;
                    return true;
                }
                if (length == 0) return false;
            }
        };
        const Point start1 = at1;
        if (!deeper(at1, at2, pair.first) || !deeper(at2, start1, pair.second)) return std::nullopt;
        return std::pair{at1, at2};
    }
    // The thing as it stood when the screen first opened, found again on a
    // fresh opening: the one nearest where it stood, of its name and kind.
    template <typename T, typename Walk, typename Same, typename Off>
    std::optional<T> findAgain(const T& wanted, Walk walk, Same same, Off off) {
        std::optional<T> found;
        const auto look = [&] {
            double nearest = 0;
            for (const auto& t : walk()) {
                if (!same(t, wanted)) continue;
                if (!found || off(t, wanted) < nearest) {
                    found = t;
                    nearest = off(t, wanted);
                }
            }
        };
        look();
        for (int wait = 0; !found && wait < kAnswerWaits; ++wait) {
            finger().advance(kAnswerWait);
            finger().settle();
            look();
        }
        return found;
    }
    std::optional<Tappable> findTappable(const Tappable& wanted) {
        return findAgain(
            wanted, [&] { return walkTappables(); },
            [](const Tappable& a, const Tappable& b) {
                return a.name == b.name && a.segment == b.segment &&
                       a.view->className() == b.view->className();
            },
            [](const Tappable& a, const Tappable& b) {
                return std::hypot(a.frame.minX() - b.frame.minX(), a.frame.minY() - b.frame.minY());
            });
    }
    std::optional<NeighbourPair> findPair(const NeighbourPair& wanted) {
        return findAgain(
            wanted, [&] { return walkPairs(); },
            [](const NeighbourPair& a, const NeighbourPair& b) {
                return a.first.name == b.first.name && a.second.name == b.second.name &&
                       a.first.segment == b.first.segment && a.second.segment == b.second.segment &&
                       a.first.view->className() == b.first.view->className() &&
                       a.second.view->className() == b.second.view->className();
            },
            [](const NeighbourPair& a, const NeighbourPair& b) {
                return std::hypot(a.first.frame.minX() - b.first.frame.minX(),
                                  a.first.frame.minY() - b.first.frame.minY()) +
                       std::hypot(a.second.frame.minX() - b.second.frame.minX(),
                                  a.second.frame.minY() - b.second.frame.minY());
            });
    }

    // --- Photos ---------------------------------------------------------------------
    // Whether what the last tap brought up is the way to the photos: the
    // picker itself, or "相册" to tap.
    bool photosOffered() {
        if (std::dynamic_pointer_cast<ImagePickerController>(topScreen())) return true;
        auto album = finger().findByText("相册");
        return album && finger().canTakeFinger(*album).ok();
    }
    // The screen opened afresh with photos put in as a member puts them: the
    // tap on `aim`, "相册" where it is offered, a picture of the picker.
    // Up to two seconds on the clock: what a tap brings up may come after
    // the keys have gone or an answer has come.
    bool waitForPhotosOffered() {
        for (int step = 0; step < 8; ++step) {
            test::waitForAnswers(*server);
            finger().settle();
            if (photosOffered()) return true;
            finger().advance(0.25);
        }
        return false;
    }
    static bool whyNot(const std::string& why) {
        std::cout << "  photos not put in: " << why << "\n";
        return false;
    }
    bool openWithPhotos(const std::string& name, const Tappable& aim) {
        if (const auto opened = openAnew(name); !opened) return whyNot(opened.message());
        Driver& driver = finger();
        for (const char* picture : kPickedPictures) {
            const auto found = findTappable(aim);
            if (!found) return whyNot(std::string("the way to the photos not found again for ") + picture);
            const auto at = touchFor(*found);
            if (!at) return whyNot("no finger reaches the way to the photos");
            driver.waitSinceLastTap(Driver::kMemberPace);
            driver.advance(kAnswerWait);
            (void)driver.tapAt(*at);
            waitForPhotosOffered();
            if (auto album = driver.findByText("相册"); album && driver.canTakeFinger(*album).ok()) {
                if (!driver.tap(*album).ok()) return whyNot("相册 took no finger");
                driver.settle();
            }
            std::shared_ptr<View> thumb;
            if (!driver.waitUntil(
                    [&] { return (thumb = driver.findByAccessibilityLabel(picture)) != nullptr; }, 2)) {
                std::string shown;
                for (const auto& t : driver.readTexts()) shown += " \"" + t + "\"";
                return whyNot(std::string("the picker never offered ") + picture + "; the screen shows" +
                              shown);
            }
            if (const Status tapped = driver.tap(*thumb); !tapped.ok())
                return whyNot(std::string("the picture took no finger: ") +
                              tapped.error().localizedDescription);
            driver.waitUntil([&] { return !driver.findByAccessibilityLabel(picture); }, 2);
            test::waitForAnswers(*server);
            driver.settle();
        }
        return true;
    }
    // The first thing outside the lists whose tap offers the photos, each
    // kind tapped alone on a fresh opening; nullopt when none does.
    std::optional<Tappable> photoRoad(const std::string& name) {
        if (!openAfresh(name)) return std::nullopt;
        std::vector<Tappable> tried;
        for (const Tappable& t : walkTappables()) {
            if (rowOfView(*t.view)) continue;
            bool alike = false;
            for (const Tappable& other : tried)
                alike = alike || (other.name == t.name && other.view->className() == t.view->className() &&
                                  other.view->superview() == t.view->superview());
            if (alike) continue;
            tried.push_back(t);
        }
        for (const Tappable& wanted : tried) {
            if (!openAnew(name)) return std::nullopt;
            const auto found = findTappable(wanted);
            const auto at = found ? touchFor(*found) : std::nullopt;
            if (!at) continue;
            finger().waitSinceLastTap(Driver::kMemberPace);
            finger().advance(kAnswerWait);
            (void)finger().tapAt(*at);
            if (waitForPhotosOffered()) return wanted;
        }
        return std::nullopt;
    }
    static bool rowOfView(const View& view) {
        for (const View* v = &view; v && !v->isWindow(); v = v->superview())
            if (dynamic_cast<const TableViewCell*>(v) || dynamic_cast<const CollectionViewCell*>(v))
                return true;
        return false;
    }
};

}  // namespace kv::test

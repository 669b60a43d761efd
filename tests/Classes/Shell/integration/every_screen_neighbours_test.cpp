// Every screen the app registers, opened by class name with the sample world
// (with the keys its first opening in the tours gives it), and every pair of
// neighbours the walk of it finds (controls, and rows of lists that take a
// choice, less than 30 points apart; the drawn keyboard's keys have their own
// test): the member taps the first, then the second 0.2 s later, the two
// touches 20 points apart across the gap. Where the first tap left the screen
// as it stood (the same screen on top, nothing come over either point, and
// at each point the same view, or the same row of the same list reading the
// same, where it stood), the window drops nothing and the second acts: a
// control runs its actions (touch-down, as stars do, touch-up inside, a
// change of value, or editing begun in a field), a tap recognizer watching
// it recognizes, or the list posts its change of selection. Pairs whose
// first tap changed the screen are counted apart, the screen opened afresh
// after each; each screen prints its counts ("[ every screen ]").
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../../support/ControlNeighbours.h"
#include "every_screen_support.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ScreenRegistry.h"
#include "device/Location.h"
#include "foundation/NotificationCenter.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/GestureRecognizer.h"
#include "ui/ProgressOverlay.h"
#include "ui/TableView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

namespace kv::test {
namespace {

inline constexpr double kApart = 0.2;  // seconds between the two touches
// A screen opened again may take this long to stand as before: its answers.
inline constexpr double kAnswerWait = 0.5;
inline constexpr int kAnswerWaits = 4;

// Screens the walk cannot open by class name, and why: none today, every
// registered screen opens by its name with the tours' keys.
const std::map<std::string, std::string, std::less<>>& screensNotWalked() {
    static const std::map<std::string, std::string, std::less<>> why = {};
    return why;
}

// What a finger meets at a point of the window: the topmost view, where it
// stands, and, in a list's row, that row as the member reads it.
using Met = Window::Under;
Met metAt(Window& window, Point at) {
    Met met;
    if (auto hit = window.hitTest(window.convertPointFrom(at, nullptr), nullptr))
        met = {hit, hit.get(), hit->convertRectTo(hit->bounds(), nullptr), TableView::seenRowOf(*hit),
               hit->className()};
    return met;
}
// Whether the member sees the same thing there: the same view where it stood,
// or the same row of the same list, reading the same, where it stood.
bool standsAsItStood(const Met& before, const Met& now) {
    if (before.row && now.row && *before.row == *now.row && before.kind == now.kind) return true;
    return before.raw && before.raw == now.raw && !before.view.expired() && before.frame == now.frame;
}

// Whether a finger at the point reaches the view (or a view inside it).
bool reaches(Window& window, Point at, const View& view) {
    auto hit = window.hitTest(window.convertPointFrom(at, nullptr), nullptr);
    return hit && (hit.get() == &view || hit->isDescendantOf(&view));
}
// The two touches for a pair: 20 points apart across the gap, each moved
// deeper into its own view, away from the other, where something lies over
// the view's edge (a header over a list's first row); nullopt where a finger
// reaches one of them nowhere on that line.
std::optional<std::pair<Point, Point>> touchesFor(Window& window, const NeighbourPair& pair) {
    auto [at1, at2] = pointsAcrossTheGap(pair.first.frame, pair.second.frame);
    const auto deeper = [&](Point& at, const Point& other, const Tappable& target) {
        const double dx = at.x - other.x, dy = at.y - other.y;
        const double length = std::hypot(dx, dy);
        for (double step = 0;; step += 2) {
            const Point moved = length > 0 ? Point{at.x + dx / length * step, at.y + dy / length * step} : at;
            if (!target.frame.contains(moved)) return false;
            if (reaches(window, moved, *target.view)) {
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

// Listens for the second target acting: the control under the finger, a tap
// recognizer of a view it lies in, or the row it lies in.
class ActsProbe {
  public:
    explicit ActsProbe(const std::shared_ptr<View>& hit) {
        for (View* v = hit.get(); v && !v->isWindow(); v = v->superview()) {
            if (auto* control = dynamic_cast<Control*>(v)) {
                auto held = std::static_pointer_cast<Control>(control->shared_from_this());
                const auto token =
                    held->addTarget([this](Control&) { ++acted; },
                                    ControlEvents::TouchDown | ControlEvents::TouchUpInside |
                                        ControlEvents::ValueChanged | ControlEvents::EditingDidBegin);
                undo_.push_back([held, token] { held->removeTarget(token); });
                return;
            }
            bool watched = false;
            for (const auto& gesture : v->gestureRecognizers()) {
                if (!gesture->isEnabled() || !dynamic_cast<TapGestureRecognizer*>(gesture.get())) continue;
                const auto token = gesture->addTarget([this](GestureRecognizer& g) {
                    if (g.state() == kGestureRecognized) ++acted;
                });
                undo_.push_back([gesture, token] { gesture->removeTarget(token); });
                watched = true;
            }
            if (watched) return;
            if (dynamic_cast<TableViewCell*>(v)) {
                if (auto seen = TableView::seenRowOf(*v)) {
                    // The list posts as itself, a TableView.
                    auto list = std::dynamic_pointer_cast<TableView>(seen->list.lock());
                    const auto token = NotificationCenter::defaultCenter().addObserver(
                        this, kTableViewSelectionDidChangeNotification,
                        [this](const Notification&) { ++acted; }, static_cast<const void*>(list.get()));
                    undo_.push_back([token] { NotificationCenter::defaultCenter().removeObserver(token); });
                    return;
                }
            }
        }
    }
    ~ActsProbe() {
        for (auto& undo : undo_) undo();
    }
    ActsProbe(const ActsProbe&) = delete;
    ActsProbe& operator=(const ActsProbe&) = delete;
    int acted = 0;

  private:
    std::vector<std::function<void()>> undo_;
};

class EveryScreen : public RegisteredScreen, public ::testing::WithParamInterface<std::string> {
  protected:
    // The walk of the shown screen, the drawn keyboard's keys left out.
    std::vector<NeighbourPair> walk() {
        auto pairs = neighbouringTappables(finger());
        const auto onKeys = [](const View& v) {
            for (const View* at = &v; at; at = at->superview())
                if (at->className() == "KeyboardView") return true;
            return false;
        };
        std::erase_if(
            pairs, [&](const NeighbourPair& p) { return onKeys(*p.first.view) || onKeys(*p.second.view); });
        return pairs;
    }
};

TEST_P(EveryScreen, ANeighbourTappedRightAfterActsWhereTheFirstTapLeftTheScreenStanding) {
    const std::string& name = GetParam();
    if (auto why = screensNotWalked().find(name); why != screensNotWalked().end())
        GTEST_SKIP() << why->second;
    showApp();
    noteTheAppsOwnViews();
    ASSERT_TRUE(openAfresh(name));
    const auto found = walk();
    std::size_t checked = 0, changed = 0, notFound = 0, covered = 0;
    std::vector<std::string> changes;
    bool fresh = true;
    for (const NeighbourPair& wanted : found) {
        if (!fresh) {
            ASSERT_TRUE(openAfresh(name));
        }
        // The pair on the screen as it stands now (opened afresh, its views are
        // new): the two reading the same, nearest where they stood (a screen
        // the app keeps may open scrolled). Its answers may still be coming.
        std::optional<NeighbourPair> pair;
        const auto findIt = [&] {
            double nearest = 0;
            for (const auto& p : walk()) {
                if (p.first.name != wanted.first.name || p.second.name != wanted.second.name) continue;
                const double off = std::hypot(p.first.frame.minX() - wanted.first.frame.minX(),
                                              p.first.frame.minY() - wanted.first.frame.minY()) +
                                   std::hypot(p.second.frame.minX() - wanted.second.frame.minX(),
                                              p.second.frame.minY() - wanted.second.frame.minY());
                if (!pair || off < nearest) {
                    pair = p;
                    nearest = off;
                }
            }
        };
        findIt();
        for (int wait = 0; !pair && wait < kAnswerWaits; ++wait) {
            finger().advance(kAnswerWait);
            finger().settle();
            findIt();
        }
        if (!pair) {
            changes.push_back("not found again: " + ::testing::PrintToString(wanted));
            ++notFound;
            fresh = false;
            continue;
        }
        const auto touches = touchesFor(*app->window, *pair);
        if (!touches) {
            ++covered;
            changes.push_back("covered where they meet: " + ::testing::PrintToString(*pair));
            continue;
        }
        const auto [at1, at2] = *touches;
        Driver& driver = finger();
        driver.waitSinceLastTap(Driver::kMemberPace);
        const auto top = topScreen();
        const Met first = metAt(*app->window, at1);
        const Met second = metAt(*app->window, at2);
        const std::uint64_t dropped = app->window->droppedTouchCount();
        ASSERT_TRUE(driver.tapAt(at1).ok());
        driver.advance(kApart - Driver::kTapHold);
        // What the first tap asked is answered before the second lands (the
        // manual clock stands still meanwhile): where the loopback answer
        // comes in real time it must not decide which of the two taps it
        // falls between.
        test::waitForAnswers(*server);
        fresh = false;
        // Did the first tap leave the screen as it stood, the second where it was?
        // (A list reloaded in place stands as it stood: its rows are new views.)
        const Met secondNow = metAt(*app->window, at2);
        auto hit = secondNow.view.lock();
        const auto tappablesNow = tappables(driver);
        std::string change;
        if (topScreen() != top) {
            change = "another screen";
        } else if (!standsAsItStood(first, metAt(*app->window, at1))) {
            change = "changed under the first tap";
        } else if (!hit || !standsAsItStood(second, secondNow)) {
            change = "the second changed or moved";
        } else if (std::none_of(tappablesNow.begin(), tappablesNow.end(), [&](const Tappable& t) {
                       return t.name == pair->second.name && t.frame == pair->second.frame;
                   })) {
            change = "the second takes no finger now";
        }
        if (!change.empty()) {
            ++changed;
            changes.push_back(change + ": " + ::testing::PrintToString(*pair));
            continue;
        }
        ++checked;
        ActsProbe probe(hit);
        (void)driver.tapAt(at2);  // the driver reports a dropped tap as an error; counted below
        EXPECT_EQ(app->window->droppedTouchCount(), dropped)
            << "the window dropped the neighbour's tap: " << *pair;
        EXPECT_GT(probe.acted, 0) << "the neighbour did not act: " << *pair;
        driver.settle();
        test::waitForAnswers(*server);
        fresh = topScreen() == screen_ && standsAsItStood(first, metAt(*app->window, at1)) &&
                standsAsItStood(second, metAt(*app->window, at2)) && AlertView::visibleAlerts().empty();
    }
    std::cout << "[ every screen ] " << name << ": " << found.size() << " pairs, " << checked << " checked, "
              << changed << " changed the screen, " << notFound << " not found again, " << covered
              << " covered where they meet\n";
    for (const auto& c : changes) std::cout << "  " << c << "\n";
}

INSTANTIATE_TEST_SUITE_P(Registered, EveryScreen, ::testing::ValuesIn(ScreenRegistry::shared().classNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace kv::test

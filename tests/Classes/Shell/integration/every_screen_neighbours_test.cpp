// Every screen the app registers, opened by class name with the sample world
// (with the keys its first opening in the tours gives it), tapped twice in
// quick succession as a nervous finger does, and judged by what is drawn:
//  - every row of a list that takes a tap, and every control inside a row,
//    tapped twice 0.15 s apart at one point, off its centre;
//  - every pair of neighbours the walk of the screen finds (controls, and
//    rows of lists that take a choice, less than 30 points apart; the drawn
//    keyboard's keys have their own test), the second 0.2 s after the first,
//    the two touches 20 points apart across the gap.
// Before each tap the test reads what a member sees under each point: the
// thing a finger meets there (the row of a list the point lies in, else the
// view it lands on), where it is drawn, the texts drawn in it, and the pixels
// of its pictures; a control is the control where it stands, what it shows
// (a star lit, a title set to the value chosen) being its state. Where the second tap's point shows
// another thing than it showed as the first tap came down (another screen,
// a pop-up over it, another photo slid in, a row that reads otherwise, a
// thing moved), nothing may act on the second tap. Where it shows the same
// thing, unmoved, the second acts (a control runs its actions, a tap
// recognizer recognizes, the list posts its change of selection), unless it
// is the very thing the first tap hit and the service has answered what that
// tap sent. A pair whose first point changed while the second's stood is
// counted apart. Each screen prints its counts ("[ every screen ]").
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../../../support/ControlNeighbours.h"
#include "every_screen_support.h"
#include "Foundation/ScreenRegistry.h"
#include "foundation/NotificationCenter.h"
#include "ui/AlertView.h"
#include "ui/CollectionView.h"
#include "ui/GestureRecognizer.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"
#include "ui/Renderer.h"
#include "ui/TableView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextInput.h"
#include "ui/Window.h"

namespace kv::test {
namespace {

inline constexpr double kApart = 0.2;        // seconds between a pair's two touches
inline constexpr double kDoubleApart = 0.15;  // between a double tap's two, at one point
// A screen opened again may take this long to stand as before: its answers.
inline constexpr double kAnswerWait = 0.5;
inline constexpr int kAnswerWaits = 4;

// Screens the walk cannot open by class name, and why: none today, every
// registered screen opens by its name with the tours' keys.
const std::map<std::string, std::string, std::less<>>& screensNotWalked() {
    static const std::map<std::string, std::string, std::less<>> why = {};
    return why;
}

bool isRowView(const View& view) {
    return dynamic_cast<const TableViewCell*>(&view) || dynamic_cast<const CollectionViewCell*>(&view);
}
bool insideARow(const View& view) {
    for (const View* v = &view; v && !v->isWindow(); v = v->superview())
        if (isRowView(*v)) return true;
    return false;
}
bool insideAControl(const View& view, const View& upTo) {
    for (const View* v = &view; v; v = v->superview()) {
        if (dynamic_cast<const Control*>(v)) return true;
        if (v == &upTo) break;
    }
    return false;
}

// What a member sees at a point: the thing a finger meets there, where it is
// drawn, its texts and its pictures' pixels, each where it stands in it.
struct DrawnThing {
    Rect where;
    std::string kind;  // what kind of view the thing is
    std::vector<std::pair<std::string, Rect>> texts;
    std::vector<std::pair<std::uint64_t, Rect>> pictures;
    bool pictureOnly() const { return texts.empty() && !pictures.empty(); }
    bool operator==(const DrawnThing&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DrawnThing& d) {
    out << d.kind << " at " << d.where.minX() << "," << d.where.minY() << " " << d.where.size.width << "x"
        << d.where.size.height << ":";
    for (const auto& [text, at] : d.texts) out << " \"" << text << "\"";
    return out << " " << d.pictures.size() << " pictures";
}

// Where the view is drawn now: while it moves (a screen sliding in or out),
// where its animation shows it, not where it is headed.
Rect drawnOnScreen(const View& view) {
    AffineTransform toScreen;
    for (const View* v = &view; v; v = v->superview()) {
        const Layer& layer = *v->layer();
        const std::optional<LayerPresentation> shown = Layer::presentationOf(layer);
        toScreen = toScreen.concat(
            shown ? Layer::transformFor(shown->bounds.value_or(layer.bounds()), layer.anchorPoint(),
                                        shown->transform.value_or(layer.affineTransform()),
                                        shown->position.value_or(layer.position()))
                  : layer.transformToSuperlayer());
    }
    return toScreen.apply(view.bounds());
}

// What a finger meets at the point, for a failure's message.
std::string hitAt(Driver& driver, Point at) {
    auto window = driver.windowAt(at);
    auto hit = window ? window->hitTest(window->convertPointFrom(at, nullptr), nullptr) : nullptr;
    if (!hit) return "nothing";
    const Rect r = hit->convertRectTo(hit->bounds(), nullptr);
    return hit->className() + " " + std::to_string(reinterpret_cast<std::uintptr_t>(hit.get()) % 100000) + " at " +
           std::to_string(int(r.minX())) + "," + std::to_string(int(r.minY())) + " " +
           std::to_string(int(r.size.width)) + "x" + std::to_string(int(r.size.height));
}

class EveryScreen : public RegisteredScreen, public ::testing::WithParamInterface<std::string> {
  protected:
    // The thing a finger meets at the point now: the row it lies in, else
    // the view it lands on, in whichever window takes a touch there.
    std::shared_ptr<View> thingAt(Point at) {
        auto window = finger().windowAt(at);
        if (!window) return nullptr;
        auto hit = window->hitTest(window->convertPointFrom(at, nullptr), nullptr);
        for (View* v = hit.get(); v && !v->isWindow(); v = v->superview())
            if (isRowView(*v)) return v->shared_from_this();
        return hit;
    }
    DrawnThing drawnAt(Point at) {
        DrawnThing drawn;
        auto thing = thingAt(at);
        if (!thing) return drawn;
        drawn.where = drawnOnScreen(*thing);
        drawn.kind = thing->className();
        // A control is the control where it stands: what it shows (a title
        // set to the value chosen, a star lit, a tab selected) is its state.
        if (dynamic_cast<const Control*>(thing.get())) return drawn;
        const auto inThing = [&](const View& v) { return &v == thing.get() || v.isDescendantOf(thing.get()); };
        const auto relative = [&](const Rect& r) {
            return Rect{r.minX() - drawn.where.minX(), r.minY() - drawn.where.minY(), r.size.width, r.size.height};
        };
        for (const ScreenText& shown : finger().visibleTexts())
            if (shown.view && inThing(*shown.view)) drawn.texts.emplace_back(shown.text, relative(shown.frame));
        for (const auto& view : finger().findAll([&](const View& v) {
                 const auto* picture = dynamic_cast<const ImageView*>(&v);
                 return picture && picture->image() && inThing(v) && !insideAControl(v, *thing);
             })) {
            const Rect frame = view->convertRectTo(view->bounds(), nullptr);
            if (auto pixels = kv::snapshot(*view, 1)) drawn.pictures.emplace_back(pixels->pixelDigest(), relative(frame));
        }
        std::sort(drawn.texts.begin(), drawn.texts.end(),
                  [](const auto& a, const auto& b) { return std::pair{a.second.minY(), a.second.minX()} < std::pair{b.second.minY(), b.second.minX()}; });
        std::sort(drawn.pictures.begin(), drawn.pictures.end(),
                  [](const auto& a, const auto& b) { return std::pair{a.second.minY(), a.second.minX()} < std::pair{b.second.minY(), b.second.minX()}; });
        return drawn;
    }
    bool reaches(Point at, const View& view) {
        auto window = finger().windowAt(at);
        if (!window) return false;
        auto hit = window->hitTest(window->convertPointFrom(at, nullptr), nullptr);
        return hit && (hit.get() == &view || hit->isDescendantOf(&view));
    }
    // The service's requests so far (pictures left out).
    std::size_t asked() {
        const auto all = server->requests();
        return std::count_if(all.begin(), all.end(), [](const RecordedRequest& r) { return r.apiType >= 0; });
    }
    // The walk of the shown screen, the drawn keyboard's keys left out.
    std::vector<Tappable> walkTappables() {
        auto found = tappables(finger());
        std::erase_if(found, [](const Tappable& t) { return onKeys(*t.view); });
        return found;
    }
    std::vector<NeighbourPair> walkPairs() {
        auto pairs = neighbouringTappables(finger());
        std::erase_if(pairs, [](const NeighbourPair& p) { return onKeys(*p.first.view) || onKeys(*p.second.view); });
        return pairs;
    }
    static bool onKeys(const View& v) {
        for (const View* at = &v; at; at = at->superview())
            if (at->className() == "KeyboardView" || at->className() == "SystemKeyboardView") return true;
        return false;
    }
    // The two touches for a pair: 20 points apart across the gap, each moved
    // deeper into its own view, away from the other, where something lies
    // over the view's edge (a header over a list's first row); nullopt where
    // a finger reaches one of them nowhere on that line.
    std::optional<std::pair<Point, Point>> touchesFor(const NeighbourPair& pair) {
        auto [at1, at2] = pointsAcrossTheGap(pair.first.frame, pair.second.frame);
        const auto deeper = [&](Point& at, const Point& other, const Tappable& target) {
            const double dx = at.x - other.x, dy = at.y - other.y;
            const double length = std::hypot(dx, dy);
            for (double step = 0;; step += 2) {
                const Point moved = length > 0 ? Point{at.x + dx / length * step, at.y + dy / length * step} : at;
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
    // Where a finger lands on the thing: off its centre, a little left and
    // below; the centre where nothing of it is reached there.
    std::optional<Point> touchFor(const Tappable& t) {
        const Rect& f = t.frame;
        for (const Point at : {Point{f.minX() + f.size.width * 0.4, f.minY() + f.size.height * 0.62}, f.center()})
            if (reaches(at, *t.view)) return at;
        return std::nullopt;
    }
    // The screen as it stood when opened, again: the thing nearest where it
    // stood reading as it read (a screen the app keeps may open scrolled).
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
};

// Listens for the thing under the second touch acting: the control under
// the finger, a tap recognizer of a view it lies in, the row it lies in, or,
// on the drawn keys, the text being typed.
class ActsProbe {
  public:
    ActsProbe(const std::shared_ptr<View>& hit, Window& window) {
        for (View* v = hit.get(); v && !v->isWindow(); v = v->superview()) {
            if (v->className() == "SystemKeyboardView" || v->className() == "KeyboardView") {
                if (auto* typed = dynamic_cast<TextInput*>(window.firstResponder())) {
                    const std::string before = typed->text();
                    typing_ = [typed, before] { return typed->text() != before; };
                }
                watched = true;
                return;
            }
            if (auto* control = dynamic_cast<Control*>(v)) {
                auto held = std::static_pointer_cast<Control>(control->shared_from_this());
                const auto token =
                    held->addTarget([this](Control&) { ++acted_; },
                                    ControlEvents::TouchDown | ControlEvents::TouchUpInside |
                                        ControlEvents::ValueChanged | ControlEvents::EditingDidBegin);
                undo_.push_back([held, token] { held->removeTarget(token); });
                watched = true;
                return;
            }
            bool watching = false;
            for (const auto& gesture : v->gestureRecognizers()) {
                if (!gesture->isEnabled() || !dynamic_cast<TapGestureRecognizer*>(gesture.get())) continue;
                const auto token = gesture->addTarget([this](GestureRecognizer& g) {
                    if (g.state() == kGestureRecognized) ++acted_;
                });
                undo_.push_back([gesture, token] { gesture->removeTarget(token); });
                watching = true;
            }
            if (watching) {
                watched = true;
                return;
            }
            if (auto* cell = dynamic_cast<TableViewCell*>(v)) {
                for (View* up = cell->superview(); up; up = up->superview()) {
                    auto* list = dynamic_cast<TableView*>(up);
                    if (!list) continue;
                    // The list posts as itself, a TableView.
                    const auto token = NotificationCenter::defaultCenter().addObserver(
                        this, kTableViewSelectionDidChangeNotification, [this](const Notification&) { ++acted_; },
                        static_cast<const void*>(list));
                    undo_.push_back([token] { NotificationCenter::defaultCenter().removeObserver(token); });
                    watched = true;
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
    bool acted() const { return acted_ > 0 || (typing_ && typing_()); }
    bool watched = false;  // whether anything there can act on a tap

  private:
    int acted_ = 0;
    std::function<bool()> typing_;
    std::vector<std::function<void()>> undo_;
};

// What the test expects of a second tap, from what the member saw.
enum class Expect { Acts, Nothing, NotJudged };

struct Counts {
    std::size_t targets = 0, pictureOnly = 0, sameWords = 0, acts = 0, nothing = 0, notJudged = 0, notFound = 0,
                covered = 0;
};

// The second tap at `at`, judged as `expect` says: where the same thing
// stood, the window takes it and what is there acts; where another thing
// came, nothing there acts.
void tapTheSecond(Driver& driver, Point at, Expect expect, const std::string& what, Counts& counts) {
    const auto droppedSoFar = [&] {
        std::uint64_t dropped = 0;
        for (const auto& window : driver.windows()) dropped += window->droppedTouchCount();
        return dropped;
    };
    const std::uint64_t dropped = droppedSoFar();
    auto window = driver.windowAt(at);
    ASSERT_TRUE(window);
    ActsProbe probe(window->hitTest(window->convertPointFrom(at, nullptr), nullptr), *window);
    (void)driver.tapAt(at);
    if (expect == Expect::Acts) {
        ++counts.acts;
        EXPECT_EQ(droppedSoFar(), dropped) << "the window dropped the second tap on " << what;
        if (probe.watched) {
            EXPECT_TRUE(probe.acted()) << "the second tap did not act on " << what;
        }
    } else {
        ++counts.nothing;
        EXPECT_FALSE(probe.acted()) << "the second tap acted on what came under the finger: " << what;
    }
}

TEST_P(EveryScreen, ADoubleTapOnARowOrItsControlActsOnlyOnWhatStoodDrawnUnderTheFinger) {
    const std::string& name = GetParam();
    if (auto why = screensNotWalked().find(name); why != screensNotWalked().end())
        GTEST_SKIP() << why->second;
    showApp();
    noteTheAppsOwnViews();
    ASSERT_TRUE(openAfresh(name));
    std::vector<Tappable> targets = walkTappables();
    std::erase_if(targets, [](const Tappable& t) { return !insideARow(*t.view); });
    // The rows as drawn when the screen opened, for those reading like another.
    std::map<std::vector<std::string>, int> wordsSeen;
    for (const Tappable& t : targets) {
        const auto at = touchFor(t);
        std::vector<std::string> words;
        if (at)
            for (const auto& [text, where] : drawnAt(*at).texts) words.push_back(text);
        if (!words.empty() && isRowView(*t.view)) ++wordsSeen[words];
    }
    Counts counts;
    std::vector<std::string> notes;
    bool fresh = true;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const Tappable& wanted = targets[i];
        if (!fresh) {
            ASSERT_TRUE(openAfresh(name));
        }
        fresh = false;
        const auto target = findAgain(
            wanted, [&] { return walkTappables(); },
            [](const Tappable& a, const Tappable& b) { return a.name == b.name && a.view->className() == b.view->className(); },
            [](const Tappable& a, const Tappable& b) {
                return std::hypot(a.frame.minX() - b.frame.minX(), a.frame.minY() - b.frame.minY());
            });
        if (!target) {
            ++counts.notFound;
            notes.push_back("not found again: " + ::testing::PrintToString(wanted));
            continue;
        }
        const auto at = touchFor(*target);
        if (!at) {
            ++counts.covered;
            continue;
        }
        ++counts.targets;
        Driver& driver = finger();
        driver.waitSinceLastTap(Driver::kMemberPace);
        const DrawnThing before = drawnAt(*at);
        counts.pictureOnly += before.pictureOnly();
        std::vector<std::string> words;
        for (const auto& [text, where] : before.texts) words.push_back(text);
        const bool readsLikeAnother = isRowView(*target->view) && wordsSeen[words] > 1;
        counts.sameWords += readsLikeAnother;
        const std::size_t askedBefore = asked();
        ASSERT_TRUE(driver.tapAt(*at).ok());
        driver.advance((kDoubleApart - Driver::kTapHold) / 2);
        // What the first tap asked is answered before the second lands.
        test::waitForAnswers(*server);
        driver.advance((kDoubleApart - Driver::kTapHold) / 2);
        const DrawnThing now = drawnAt(*at);
        Expect expect = Expect::Acts;
        std::string why = "the same thing, unmoved";
        if (now != before) {
            expect = Expect::Nothing;
            why = "another thing: " + ::testing::PrintToString(now);
        } else if (asked() > askedBefore) {
            expect = Expect::Nothing;
            why = "the service answered what the first tap sent";
        }
        const std::string what = ::testing::PrintToString(*target) + " (" + why + "), drawn before: " +
                                 ::testing::PrintToString(before) + (readsLikeAnother ? ", reads like another row" : "");
        tapTheSecond(driver, *at, expect, what, counts);
        if (HasFatalFailure()) return;
        driver.settle();
        test::waitForAnswers(*server);
        fresh = topScreen() == screen_ && drawnAt(*at) == before && AlertView::visibleAlerts().empty();
    }
    std::cout << "[ every screen ] " << name << ": " << targets.size() << " rows and row controls, "
              << counts.targets << " double-tapped (" << counts.pictureOnly << " pictures only, " << counts.sameWords
              << " rows reading like another), " << counts.acts << " same thing: second acts, " << counts.nothing
              << " changed or answered: second acts on nothing, " << counts.notFound << " not found again, "
              << counts.covered << " no finger reaches\n";
    for (const auto& n : notes) std::cout << "  " << n << "\n";
}

TEST_P(EveryScreen, ANeighbourTappedRightAfterActsWhereWhatWasDrawnThereStood) {
    const std::string& name = GetParam();
    if (auto why = screensNotWalked().find(name); why != screensNotWalked().end())
        GTEST_SKIP() << why->second;
    showApp();
    noteTheAppsOwnViews();
    ASSERT_TRUE(openAfresh(name));
    const auto found = walkPairs();
    Counts counts;
    std::vector<std::string> notes;
    bool fresh = true;
    for (const NeighbourPair& wanted : found) {
        if (!fresh) {
            ASSERT_TRUE(openAfresh(name));
        }
        fresh = false;
        // The pair on the screen as it stands now (opened afresh, its views are new).
        const auto pair = findAgain(
            wanted, [&] { return walkPairs(); },
            [](const NeighbourPair& a, const NeighbourPair& b) {
                return a.first.name == b.first.name && a.second.name == b.second.name;
            },
            [](const NeighbourPair& a, const NeighbourPair& b) {
                return std::hypot(a.first.frame.minX() - b.first.frame.minX(),
                                  a.first.frame.minY() - b.first.frame.minY()) +
                       std::hypot(a.second.frame.minX() - b.second.frame.minX(),
                                  a.second.frame.minY() - b.second.frame.minY());
            });
        if (!pair) {
            ++counts.notFound;
            notes.push_back("not found again: " + ::testing::PrintToString(wanted));
            continue;
        }
        const auto touches = touchesFor(*pair);
        if (!touches) {
            ++counts.covered;
            notes.push_back("covered where they meet: " + ::testing::PrintToString(*pair));
            fresh = true;
            continue;
        }
        ++counts.targets;
        const auto [at1, at2] = *touches;
        Driver& driver = finger();
        driver.waitSinceLastTap(Driver::kMemberPace);
        const DrawnThing first = drawnAt(at1);
        const DrawnThing second = drawnAt(at2);
        const std::string hitBefore = hitAt(driver, at1) + " | " + hitAt(driver, at2);
        counts.pictureOnly += second.pictureOnly();
        ASSERT_TRUE(driver.tapAt(at1).ok());
        driver.advance(kApart - Driver::kTapHold);
        // What the first tap asked is answered before the second lands (the
        // manual clock stands still meanwhile): where the loopback answer
        // comes in real time it must not decide which of the two taps it
        // falls between.
        test::waitForAnswers(*server);
        const DrawnThing secondNow = drawnAt(at2);
        Expect expect = Expect::Acts;
        std::string why = "both stood as drawn";
        if (secondNow != second) {
            expect = Expect::Nothing;
            why = "another thing under the second: " + ::testing::PrintToString(secondNow);
        } else if (drawnAt(at1) != first) {
            expect = Expect::NotJudged;
            why = "the first changed under its own point";
        }
        const std::string what = ::testing::PrintToString(*pair) + " (" + why + "); met before: " + hitBefore +
                                 "; met now: " + hitAt(driver, at1) + " | " + hitAt(driver, at2);
        if (expect == Expect::NotJudged) {
            ++counts.notJudged;
            notes.push_back(what);
            continue;
        }
        tapTheSecond(driver, at2, expect, what, counts);
        if (HasFatalFailure()) return;
        driver.settle();
        test::waitForAnswers(*server);
        fresh = topScreen() == screen_ && drawnAt(at1) == first && drawnAt(at2) == second &&
                AlertView::visibleAlerts().empty();
    }
    std::cout << "[ every screen ] " << name << ": " << found.size() << " pairs, " << counts.targets
              << " tapped (" << counts.pictureOnly << " seconds on pictures only), " << counts.acts
              << " both stood: second acts, " << counts.nothing << " second's point changed: acts on nothing, "
              << counts.notJudged << " first's point changed alone, " << counts.notFound << " not found again, "
              << counts.covered << " covered where they meet\n";
    for (const auto& n : notes) std::cout << "  " << n << "\n";
}

INSTANTIATE_TEST_SUITE_P(Registered, EveryScreen, ::testing::ValuesIn(ScreenRegistry::shared().classNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace kv::test

// Every screen the app registers, opened by class name with the sample world
// (with the keys its first opening in the tours gives it), tapped by a
// nervous finger and judged by what a calm finger does on the same aims.
// Each run opens the screen anew; its outcome is what went out to the
// service (requests, fields, files, in order) and what the member sees once
// it has settled (the screens standing, texts, pictures' pixels, marks; see
// every_screen_outcomes.h). All runs are read at the same time after their
// first tap, so a tip shown by it has gone in each.
//  - A double tap (two taps 0.15 s apart at one point, off centre) on each
//    kind of thing a finger can tap (rows of each kind in each list, each
//    kind of control in a row kind, every other control, the controls of
//    photo strips once photos are in them) gives the outcome of one calm
//    tap there; two calm taps on a thing whose every tap counts (a stepper's
//    + and -, a pager's arrows, a view whose gesture asks for two taps).
//  - A neighbouring pair (the second 0.2 s after the first, the touches 20
//    points apart across the gap) gives the calm pair's outcome (1 s apart)
//    where the second aim, tapped calmly after the first, does what it does
//    tapped alone: the same requests and the same change on screen; else
//    (the first tap brought another photo, a pop-up or a screen under the
//    second point) the first's alone.
// Where a strip of photos can be filled (a tap leads to the photo picker,
// through "相册" or straight), the screen is walked again with photos put
// in by a finger, the same picture twice and another, and the walk takes
// the strip's controls.
// Cases are capped by kind, never by screen: one case per kind of thing,
// one pair per pair of kinds and direction. Each screen prints its counts
// ("[ every screen ]").
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../../../support/ControlNeighbours.h"
#include "Foundation/ScreenRegistry.h"
#include "every_screen_outcomes.h"
#include "every_screen_support.h"
#include "every_screen_walk.h"
#include "foundation/Clock.h"
#include "foundation/ClockSteps.h"
#include "ui/CollectionView.h"
#include "ui/ImagePicker.h"
#include "ui/ImageView.h"
#include "ui/TableView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TipLog.h"
#include "ui/Window.h"

namespace kv::test {
namespace {

inline constexpr double kDoubleApart = 0.15;  // a double tap's two touches, at one point
inline constexpr double kApart = 0.2;         // a neighbouring pair's
inline constexpr double kCalmApart = 1.0;     // a calm finger's
// Every run is read this long after its first tap: past every tip's time.
inline constexpr double kReadAfter = kCalmApart + 5.0;
// The looks after it at what changes by itself (a countdown's second, a flash).
inline constexpr double kRestlessLook = 0.5;
// The longest a screen shows one thing before changing it on its own (a
// banner's page), with its slide.
inline constexpr double kBannerTurn = 3.0;

// Screens the walk cannot open by class name, and why: none today, every
// registered screen opens by its name with the tours' keys.
const std::map<std::string, std::string, std::less<>>& screensNotWalked() {
    static const std::map<std::string, std::string, std::less<>> why = {};
    return why;
}

View* listOf(View& row) {
    for (View* v = row.superview(); v && !v->isWindow(); v = v->superview())
        if (dynamic_cast<TableView*>(v) || dynamic_cast<CollectionView*>(v)) return v;
    return nullptr;
}
bool showsWords(const View& view, const std::vector<ScreenText>& texts) {
    for (const auto& t : texts)
        if (t.view && (t.view.get() == &view || t.view->isDescendantOf(&view))) return true;
    return false;
}
bool markedRow(const View& row) {
    if (const auto* cell = dynamic_cast<const TableViewCell*>(&row))
        if (cell->isSelected() || cell->accessoryType() == TableViewCellAccessoryType::Checkmark) return true;
    if (const auto* cell = dynamic_cast<const CollectionViewCell*>(&row); cell && cell->isSelected())
        return true;
    std::function<bool(const View&)> chosen = [&](const View& v) {
        if (const auto* c = dynamic_cast<const Control*>(&v); c && c->isSelected()) return true;
        for (const auto& sub : v.subviews())
            if (chosen(*sub)) return true;
        return false;
    };
    return chosen(row);
}

// Whether every tap on the thing at the point counts, as the screen made
// it: a view that says so (a stepper's + and -, a pager's arrows) or one
// whose gesture asks for two taps.
bool everyTapCountsAt(Driver& driver, Point at) {
    auto window = driver.windowAt(at);
    auto hit = window ? window->hitTest(window->convertPointFrom(at, nullptr), nullptr) : nullptr;
    for (View* v = hit.get(); v && !v->isWindow(); v = v->superview()) {
        if (v->everyTapCounts()) return true;
        for (const auto& gesture : v->gestureRecognizers())
            if (const auto* tap = dynamic_cast<const TapGestureRecognizer*>(gesture.get());
                tap && gesture->isEnabled() && tap->numberOfTapsRequired() >= 2)
                return true;
    }
    return false;
}

// What the walk counts of a screen.
struct Counts {
    std::size_t tappables = 0, lists = 0, rows = 0, pictureRows = 0, markedRows = 0, strips = 0,
                stripControls = 0, cases = 0, judged = 0, calmSecondActs = 0, differ = 0, notFound = 0,
                covered = 0, openedOtherwise = 0, runs = 0;
};

// One run: taps at points, each `when` seconds after the first.
struct Touch {
    Point at;
    double when;
};

class EveryScreen : public WalkedScreen, public ::testing::WithParamInterface<std::string> {
  protected:
    void SetUp() override {
        WalkedScreen::SetUp();
        // The clock moves only once every answer on its way has landed, so
        // the clock time an answer lands at (and what it stamps: a request's
        // last time, a list's order) never depends on how fast the machine
        // runs, and two openings of a screen are the same.
        clock_steps::setBeforeMove([this] {
            if (server) test::waitForAnswers(*server);
        });
    }
    // --- Kinds: what the walk takes once --------------------------------------------
    // A thing's kind: for a row, its list, its class and whether it shows
    // pictures only or is marked; for a control in a row, the row's kind and
    // the control's class and place in it; for anything else, its class, its
    // name and what holds it (the deletes of a strip are one kind).
    std::string kindOf(const Tappable& t, const std::vector<ScreenText>& texts) {
        std::string kind;
        if (View* row = rowOf(*t.view)) {
            View* list = listOf(*row);
            const Rect listFrame = list ? list->convertRectTo(list->bounds(), nullptr) : Rect{};
            kind = "row of " + (list ? list->className() : std::string("?")) + " at " +
                   std::to_string(std::lround(listFrame.minX())) + "," +
                   std::to_string(std::lround(listFrame.minY())) + ": " + row->className();
            if (!showsWords(*row, texts) && showsAPicture(*row)) kind += " (pictures only)";
            if (markedRow(*row)) kind += " (marked)";
            if (t.view.get() != row) {
                const Rect in = t.view->convertRectTo(t.view->bounds(), row);
                kind += " > " + t.view->className() + " at " + std::to_string(std::lround(in.minX() / 10)) +
                        "," + std::to_string(std::lround(in.minY() / 10));
            }
        } else {
            kind = t.view->className() + " \"" + t.name + "\" in " +
                   (t.view->superview() ? t.view->superview()->className() : std::string("?"));
        }
        if (t.segment >= 0) kind += " segment " + std::to_string(t.segment);
        return kind;
    }

    // --- Runs ---------------------------------------------------------------------------
    // Opens the screen anew and puts photos in by the road found for it.
    using Opening = std::function<bool()>;
    Opening plainOpening(const std::string& name) {
        return [this, name] { return static_cast<bool>(openAnew(name)); };
    }
    // The texts a fresh opening shows before any tap, for telling an opening
    // that an earlier run left otherwise.
    // Texts that change on their own (a countdown) are left out: read again
    // half a second and a second later.
    // So are the tips: one lives a second or two on the clock, and when its
    // answer came during the opening's waits decides whether it still shows.
    std::vector<std::string> openingTexts() {
        const auto lasting = [this] {
            std::set<const View*> tips;
            for (const auto& e : tip_log::shownSince(0)) tips.insert(e.view.get());
            std::vector<std::string> words;
            for (const auto& t : finger().visibleTexts())
                if (!t.view || !tips.count(t.view.get())) words.push_back(t.text);
            return words;
        };
        std::vector<std::string> words = lasting();
        for (int later = 0; later < 2; ++later) {
            finger().advance(kRestlessLook);
            finger().settle();
            std::multiset<std::string> seen;
            for (const auto& t : lasting()) seen.insert(t);
            std::erase_if(words, [&](const std::string& w) { return !seen.count(w); });
        }
        return words;
    }

    // A run: the screen opened anew, the aims found again and touched as
    // `touches` gives them, then read once it has settled. Nullopt when the
    // aims are not found again, or the opening drew otherwise than the first.
    std::optional<Outcome> run(const Opening& open,
                               const std::function<std::optional<std::vector<Touch>>()>& touches,
                               Counts& counts) {
        ++counts.runs;
        if (!open()) {
            ADD_FAILURE() << "the screen did not open again";
            return std::nullopt;
        }
        if (const auto now = openingTexts(); !openedAs_.empty() && now != openedAs_) {
            if (counts.openedOtherwise++ == 0) {
                std::vector<std::string> was = openedAs_, is = now, gone, come;
                std::sort(was.begin(), was.end());
                std::sort(is.begin(), is.end());
                std::set_difference(was.begin(), was.end(), is.begin(), is.end(), std::back_inserter(gone));
                std::set_difference(is.begin(), is.end(), was.begin(), was.end(), std::back_inserter(come));
                std::cout << "  " << GetParam() << " opened otherwise than first:";
                for (const auto& t : gone) std::cout << " -\"" << t << "\"";
                for (const auto& t : come) std::cout << " +\"" << t << "\"";
                std::cout << "\n";
            }
            return std::nullopt;
        }
        const auto planned = touches();
        if (!planned) return std::nullopt;
        Driver& driver = finger();
        driver.waitSinceLastTap(Driver::kMemberPace);
        driver.advance(kAnswerWait);
        // What the opening sent has reached the server and been answered
        // before the taps' count begins: a request the opening sent late on
        // a loaded machine is no tap's.
        test::waitForAnswers(*server);
        driver.settle();
        test::waitForAnswers(*server);
        Outcome outcome;
        const std::size_t since = server->requests().size();
        const double start = currentClock().now();
        for (std::size_t i = 0; i < planned->size(); ++i) {
            const Touch& touch = (*planned)[i];
            if (const double wait = start + touch.when - currentClock().now(); wait > 0) driver.advance(wait);
            if (beforeTouch_) beforeTouch_(i, touch.at);
            (void)driver.tapAt(touch.at);
            // What the tap asked is answered before the next lands: the
            // loopback answer, coming in real time, never decides which of
            // two taps it falls between.
            test::waitForAnswers(*server);
        }
        if (const double wait = start + kReadAfter - currentClock().now(); wait > 0) driver.advance(wait);
        test::waitForAnswers(*server);
        driver.settle();
        test::waitForAnswers(*server);
        driver.settle();
        outcome.sent = sentSince(*server, since);
        outcome.requests = requestLines(outcome.sent);
        readScreen(driver, outcome);
        if (afterRun_) afterRun_();
        // What changes on its own while no finger touches the screen (a
        // countdown, a flashing picture, a banner turning its page) shows the
        // clock, not the taps: read again half a second later (a flash) and
        // past a banner's turn and its slide (a second's or a page's change),
        // and leave out what did not stay.
        std::multiset<std::string> stays;
        for (const auto& t : outcome.drawn) stays.insert(t.exact);
        for (const double step : {kRestlessLook, kBannerTurn}) {
            driver.advance(step);
            driver.settle();
            Outcome again;
            readScreen(driver, again);
            std::multiset<std::string> seen;
            for (const auto& t : again.drawn) seen.insert(t.exact);
            for (auto it = stays.begin(); it != stays.end();)
                it = seen.count(*it) ? std::next(it) : stays.erase(it);
        }
        std::erase_if(outcome.drawn, [&](const OutcomeThing& t) { return !stays.count(t.exact); });
        return outcome;
    }
    std::optional<std::vector<Touch>> touchesOf(const std::vector<std::pair<Tappable, double>>& aims) {
        std::vector<Touch> touches;
        for (const auto& [wanted, when] : aims) {
            const auto found = findTappable(wanted);
            if (!found) return std::nullopt;
            const auto at = touchFor(*found);
            if (!at) return std::nullopt;
            touches.push_back({*at, when});
        }
        return touches;
    }
    std::optional<std::vector<Touch>> pairTouches(const NeighbourPair& wanted, double apart, bool first,
                                                  bool second) {
        const auto found = findPair(wanted);
        if (!found) return std::nullopt;
        plannedPair_ = found;
        plannedItem_ = found->second.view->item();
        plannedScreen_ = topScreen();
        const View* row = rowOf(*found->second.view);
        plannedRowItem_ = row ? row->item() : std::string();
        const auto at = touchesFor(*found);
        if (!at) return std::nullopt;
        std::vector<Touch> touches;
        if (first) touches.push_back({at->first, 0});
        if (second) touches.push_back({at->second, apart});
        return touches;
    }

    // Judges a fast run against the calm finger's expected outcome; where
    // they differ, the calm run and the fast run are each made again on a
    // fresh opening and what two runs of the same taps vary in anyway is
    // left out. Returns whether they agree.
    bool judge(const Outcome& fast, const Outcome& expected,
               const std::function<std::optional<Outcome>()>& again,
               const std::function<std::optional<Outcome>()>& fastAgain, const std::string& what,
               Counts& counts) {
        ++counts.judged;
        if (sameOutcome(fast, expected)) return true;
        if (const auto twice = again()) {
            Outcome::Noise noise = noiseBetween(expected, *twice);
            Outcome f = withoutNoise(fast, noise), e = withoutNoise(expected, noise);
            if (sameOutcome(f, e)) return true;
            if (const auto fastTwice = fastAgain()) {
                const Outcome::Noise more = noiseBetween(fast, *fastTwice);
                noise.fields.insert(more.fields.begin(), more.fields.end());
                noise.drawn.insert(more.drawn.begin(), more.drawn.end());
                f = withoutNoise(fast, noise), e = withoutNoise(expected, noise);
                if (sameOutcome(f, e)) return true;
            }
            ++counts.differ;
            ADD_FAILURE() << GetParam() << ": " << what
                          << ": the fast finger's outcome is not the calm finger's" << differences(f, e);
            return false;
        }
        return true;
    }

    std::vector<std::string> openedAs_;
    std::function<void()> afterRun_;
    // Told of each touch of a run just before it lands: its place and point.
    std::function<void(std::size_t, Point)> beforeTouch_;
    // The pair as found on this run's opening, before its first touch, and
    // the item its second names then.
    std::optional<NeighbourPair> plannedPair_;
    std::string plannedItem_;
    std::weak_ptr<ViewController> plannedScreen_;
    std::string plannedRowItem_;
    // Whether the very control found for the run's second aim, outside a
    // list's rows and naming the item it named then, stands under the
    // finger: a tap there acts on that aim, whatever the first tap changed
    // of what it does (a tab that is no longer the shown one).
    bool sameControlUnderFinger(Point at) {
        if (!plannedPair_) return false;
        View& aim = *plannedPair_->second.view;
        return aim.window() && !rowOf(aim) && aim.item() == plannedItem_ && reaches(at, aim);
    }
    // Whether a control of the aim's kind in a row naming the aim's row's
    // item stands under the finger, on the screen the run began on: a tap
    // there acts on that record, whatever the first tap added to what it
    // does (a giver already named in the text before this one).
    bool sameItemUnderFinger(Point at) {
        if (!plannedPair_ || plannedRowItem_.empty() || topScreen() != plannedScreen_.lock()) return false;
        const View& aim = *plannedPair_->second.view;
        for (const Tappable& t : walkTappables()) {
            if (t.view->className() != aim.className() || !reaches(at, *t.view)) continue;
            if (const View* row = rowOf(*t.view); row && row->item() == plannedRowItem_) return true;
        }
        return false;
    }
    // Whether a thing of the aim's kind stands under the finger at the point:
    // what a member looking before he taps sees there. The very control he
    // aimed at, whatever it now reads (a region button that a location
    // filled in is still that button); else, outside a list, one of the
    // aim's name; in a list's row, one of its kind in a row of the aim's
    // kind, whatever the row now reads (its own count or face redrawn is
    // still the row he aimed at), on the screen that stood as the run began:
    // the same kind of row on a screen the first tap pushed is another.
    bool aimUnderFinger(const Tappable& aim, Point at) {
        if (plannedPair_ && plannedPair_->second.view->window() && reaches(at, *plannedPair_->second.view))
            return true;
        if (topScreen() != plannedScreen_.lock()) return false;
        const View* aimRow = rowOf(*aim.view);
        for (const Tappable& t : walkTappables()) {
            if (t.segment != aim.segment || t.view->className() != aim.view->className() ||
                !reaches(at, *t.view))
                continue;
            const View* row = rowOf(*t.view);
            if (aimRow ? row && row->className() == aimRow->className() : t.name == aim.name) return true;
        }
        return false;
    }
};

// The lists, rows and strips the screen shows now, for the counts.
void countWhatIsShown(Driver& driver, const std::vector<Tappable>& found, Counts& counts) {
    const auto texts = driver.visibleTexts();
    counts.lists +=
        driver
            .findAll([](const View& v) {
                return dynamic_cast<const TableView*>(&v) || dynamic_cast<const CollectionView*>(&v);
            })
            .size();
    for (const auto& row : driver.findAll([](const View& v) {
             return dynamic_cast<const TableViewCell*>(&v) || dynamic_cast<const CollectionViewCell*>(&v);
         })) {
        ++counts.rows;
        counts.pictureRows += !showsWords(*row, texts) && showsAPicture(*row);
        counts.markedRows += markedRow(*row);
    }
    for (const auto& [holder, held] : stripsAmong(found)) {
        ++counts.strips;
        counts.stripControls += held.size();
    }
}

// The photo road of a screen: a tap that brings up the photo picker,
// straight or through "相册", and what the picker shows to pick.
struct PhotoRoad {
    Tappable aim;
    std::string kind;
};

TEST_P(EveryScreen, ADoubleTapGivesWhatOneCalmTapGives) {
    const std::string& name = GetParam();
    if (auto why = screensNotWalked().find(name); why != screensNotWalked().end())
        GTEST_SKIP() << why->second;
    showApp();
    noteTheAppsOwnViews();
    Counts counts;
    std::vector<std::string> notes;
    std::set<std::string> kindsSeen;
    std::optional<PhotoRoad> road;
    // The walk of one opening (the screen as opened, then with photos in its strip).
    const auto walk = [&](const Opening& open, const std::string& label) {
        openedAs_.clear();
        if (!open()) {
            // Only the road with photos can fail here (a plain opening is
            // asserted by the runs); why is printed as the road is taken.
            notes.push_back(label + ": not walked, the photos could not be put in");
            return;
        }
        openedAs_ = openingTexts();
        const auto found = walkTappables();
        counts.tappables += found.size();
        countWhatIsShown(finger(), found, counts);
        const auto texts = finger().visibleTexts();
        std::vector<std::pair<Tappable, std::string>> cases;
        for (const Tappable& t : found) {
            const std::string kind = kindOf(t, texts);
            if (kindsSeen.insert(kind).second) cases.emplace_back(t, kind);
        }
        for (const auto& [aim, kind] : cases) {
            ++counts.cases;
            bool ledToPhotos = false;
            if (!road) {
                afterRun_ = [&] { ledToPhotos = photosOffered(); };
            }
            const auto once = run(
                open,
                [&] {
                    return touchesOf({{aim, 0}});
                },
                counts);
            afterRun_ = nullptr;
            if (!once) {
                ++counts.notFound;
                notes.push_back("not found again or opened otherwise: " + kind);
                continue;
            }
            if (ledToPhotos && !road) road = PhotoRoad{aim, kind};
            bool everyTap = false;
            const auto fastRun = [&] {
                return run(
                    open,
                    [&]() -> std::optional<std::vector<Touch>> {
                        auto touches = touchesOf({{aim, 0}, {aim, kDoubleApart}});
                        if (touches) {
                            touches->at(1).at = touches->at(0).at;
                            everyTap = everyTapCountsAt(finger(), touches->at(0).at);
                        }
                        return touches;
                    },
                    counts);
            };
            const auto fast = fastRun();
            if (!fast) {
                ++counts.notFound;
                continue;
            }
            const auto calm = [&]() -> std::optional<Outcome> {
                if (!everyTap)
                    return run(
                        open,
                        [&] {
                            return touchesOf({{aim, 0}});
                        },
                        counts);
                return run(
                    open,
                    [&]() -> std::optional<std::vector<Touch>> {
                        auto touches = touchesOf({{aim, 0}, {aim, kCalmApart}});
                        if (touches) touches->at(1).at = touches->at(0).at;
                        return touches;
                    },
                    counts);
            };
            const std::optional<Outcome> expected = everyTap ? calm() : once;
            if (!expected) continue;
            judge(*fast, *expected, calm, fastRun,
                  label + " double tap on " + kind + " (" + ::testing::PrintToString(aim) + ")" +
                      (everyTap ? ", every tap counts: two calm taps" : ", one calm tap"),
                  counts);
        }
    };
    walk(plainOpening(name), "as opened");
    // With photos put in by a finger: the road's tap, "相册" where it offers
    // it, a picture from the picker; the same picture twice, then another.
    if (road) {
        const Opening withPhotos = [this, name, aim = road->aim] { return openWithPhotos(name, aim); };
        walk(withPhotos, "with photos through " + road->kind);
    }
    std::cout << "[ every screen ] " << name << " double taps: " << counts.tappables << " tappables, "
              << counts.lists << " lists, " << counts.rows << " rows (" << counts.pictureRows
              << " pictures only, " << counts.markedRows << " marked), " << counts.strips << " strips ("
              << counts.stripControls
              << " controls), photo road: " << (road ? road->kind : std::string("none")) << ", "
              << counts.cases << " cases, " << counts.judged << " judged, " << counts.differ << " differ, "
              << counts.notFound << " not found again, " << counts.openedOtherwise
              << " openings drawn otherwise, " << counts.runs << " runs\n";
    for (const auto& n : notes) std::cout << "  " << n << "\n";
}

TEST_P(EveryScreen, ANeighbourTappedRightAfterGivesWhatACalmFingerGives) {
    const std::string& name = GetParam();
    if (auto why = screensNotWalked().find(name); why != screensNotWalked().end())
        GTEST_SKIP() << why->second;
    showApp();
    noteTheAppsOwnViews();
    const Opening open = plainOpening(name);
    ASSERT_TRUE(open());
    openedAs_ = openingTexts();
    const auto texts = finger().visibleTexts();
    const auto found = walkPairs();
    // One pair for each pair of kinds and direction.
    std::set<std::string> kindsSeen;
    std::vector<std::pair<NeighbourPair, std::string>> cases;
    // Where each case's fingers land: a tap alone is one aim at one point
    // (two points of a row may meet two of its buttons).
    std::map<std::string, std::pair<Point, Point>> pointsOf;
    std::vector<std::string> coveredPairs;
    for (const NeighbourPair& p : found) {
        const Point a = p.first.frame.center(), b = p.second.frame.center();
        const std::string kind = kindOf(p.first, texts) + " then " + kindOf(p.second, texts) + " toward " +
                                 std::to_string((b.x > a.x + 1) - (b.x < a.x - 1)) + "," +
                                 std::to_string((b.y > a.y + 1) - (b.y < a.y - 1));
        if (!kindsSeen.insert(kind).second) continue;
        const auto at = touchesFor(p);
        if (!at) {
            coveredPairs.push_back("covered where they meet: " + ::testing::PrintToString(p));
            continue;
        }
        cases.emplace_back(p, kind);
        pointsOf[kind] = *at;
    }
    Counts counts;
    counts.covered = coveredPairs.size();
    std::vector<std::string> notes = coveredPairs;
    const auto nothing = run(
        open, [] { return std::vector<Touch>{}; }, counts);
    ASSERT_TRUE(nothing) << "the screen opened otherwise the second time";
    std::map<std::string, std::optional<Outcome>> firstAlone, secondAlone;
    for (const auto& [pair, kind] : cases) {
        // KV_WALK_ONLY=<words of a kind> walks only the pairs whose kind holds them.
        if (const char* only = std::getenv("KV_WALK_ONLY"); only && kind.find(only) == std::string::npos)
            continue;
        ++counts.cases;
        const auto fastRun = [&] {
            return run(
                open, [&] { return pairTouches(pair, kApart, true, true); }, counts);
        };
        const auto fast = fastRun();
        // Whether the second aim still stands under the calm finger as it
        // comes down, or the first tap brought something over it.
        bool aimThere = false, sameControl = false;
        beforeTouch_ = [&](std::size_t i, Point at) {
            if (i != 1) return;
            aimThere = aimUnderFinger(pair.second, at);
            sameControl = sameControlUnderFinger(at) || sameItemUnderFinger(at);
        };
        const auto calm = run(
            open, [&] { return pairTouches(pair, kCalmApart, true, true); }, counts);
        beforeTouch_ = nullptr;
        const auto [point1, point2] = pointsOf.at(kind);
        const auto where = [](Point p) { return " at " + std::to_string(p.x) + "," + std::to_string(p.y); };
        const auto key1 = ::testing::PrintToString(pair.first) + where(point1),
                   key2 = ::testing::PrintToString(pair.second) + where(point2);
        if (!firstAlone.count(key1))
            firstAlone[key1] = run(
                open, [&] { return pairTouches(pair, kCalmApart, true, false); }, counts);
        if (!secondAlone.count(key2))
            secondAlone[key2] = run(
                open, [&] { return pairTouches(pair, kCalmApart, false, true); }, counts);
        const auto& alone1 = firstAlone[key1];
        const auto& alone2 = secondAlone[key2];
        if (!fast || !calm || !alone1 || !alone2) {
            ++counts.notFound;
            notes.push_back("not found again or opened otherwise: " + kind);
            continue;
        }
        // The second tapped calmly after the first lands on its aim: the very
        // control, one of its kind in a row of the same record, or one of its
        // kind that does what it does alone (the same requests, the same
        // screens, the same things drawn anew).
        const Effect calmSecond = effectBetween(*alone1, *calm),
                     secondAlone = effectBetween(*nothing, *alone2);
        const bool secondActsAsAlone =
            aimThere && (sameControl || sameAct(calmSecond, *calm, secondAlone, *alone2));
        if (std::getenv("KV_WALK_EFFECTS")) {
            std::cout << "  " << kind << (secondActsAsAlone ? ": acts as alone" : ": acts otherwise")
                      << (aimThere ? "" : " (its aim covered)") << "\n";
            for (const auto& [label, effect] :
                 {std::pair{"calm second", &calmSecond}, std::pair{"alone", &secondAlone}}) {
                std::cout << "    " << label << ": screens " << effect->screens << "; requests";
                for (const auto& r : effect->requests) std::cout << " {" << r << "}";
                std::cout << "; added";
                for (const auto& a : effect->added) std::cout << " {" << a << "}";
                std::cout << "\n";
            }
        }
        counts.calmSecondActs += secondActsAsAlone;
        const Outcome& expected = secondActsAsAlone ? *calm : *alone1;
        judge(
            *fast, expected,
            [&] {
                return run(
                    open, [&] { return pairTouches(pair, kCalmApart, true, secondActsAsAlone); }, counts);
            },
            fastRun,
            "pair " + kind + " (" + ::testing::PrintToString(pair) + "): " +
                (secondActsAsAlone ? "the calm second does what it does alone: the calm pair's outcome"
                                   : "the calm second does something else: the first's alone"),
            counts);
    }
    std::cout << "[ every screen ] " << name << " pairs: " << found.size() << " pairs, " << counts.cases
              << " cases, " << counts.judged << " judged (" << counts.calmSecondActs
              << " calm second acts as alone), " << counts.differ << " differ, " << counts.notFound
              << " not found again, " << counts.covered << " covered, " << counts.openedOtherwise
              << " openings drawn otherwise, " << counts.runs << " runs\n";
    for (const auto& n : notes) std::cout << "  " << n << "\n";
}

INSTANTIATE_TEST_SUITE_P(Registered, EveryScreen, ::testing::ValuesIn(everyScreen()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace kv::test

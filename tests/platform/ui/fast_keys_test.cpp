// A fast finger on the drawn keys: every key types, however close the last
// one was. Neighbouring keys (found by walking the keyboard's own layout,
// every plane) tapped 0.1 s apart at points inside them less than 30 points
// apart both type; shift, a letter and the same letter type both; random
// texts typed at random points inside the keys with random gaps read back
// exactly; keys typed while a screen moves behind the keyboard all type.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../../support/FingerTyping.h"
#include "TextTestSupport.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/ControllerTransition.h"
#include "ui/Driver.h"
#include "ui/KeyboardView.h"
#include "ui/NavigationController.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

namespace kv {
namespace {

using test::drawnKey;
using test::FingerOnKeys;
using test::keyFrame;

// A plane of the keyboard and how a finger reaches it from a fresh field.
struct Plane {
    const char* name;
    KeyboardType type = KeyboardType::Default;
    bool chinese = false;
    // Keys tapped to reach it.
    std::vector<const char*> turns = {};
    // Letters composed first, so the pinyin candidates show.
    const char* composing = "";
};

const std::vector<Plane>& planes() {
    static const std::vector<Plane> all = {
        {"letters"},
        {"capitals", KeyboardType::Default, false, {"⇧"}},
        {"digits and symbols", KeyboardType::Default, false, {"123"}},
        {"number pad", KeyboardType::NumberPad},
        {"decimal pad", KeyboardType::DecimalPad},
        {"phone pad", KeyboardType::PhonePad},
        {"pinyin with candidates", KeyboardType::Default, true, {}, "nihao"},
        {"pinyin punctuation", KeyboardType::Default, true, {"123"}},
    };
    return all;
}

// The keys a finger can tap now, the candidates showing among them.
std::vector<std::shared_ptr<Button>> tappableKeys() {
    std::vector<std::shared_ptr<Button>> out;
    auto* view = dynamic_cast<SystemKeyboardView*>(Keyboard::shared()->view().get());
    if (!view) return out;
    for (const auto& key : view->keys())
        if (key->isUserInteractionEnabled() && !key->currentTitle().empty()) out.push_back(key);
    for (const auto& c : view->candidates())
        if (!c->isHidden()) out.push_back(c);
    return out;
}

bool isCandidate(const View& key) {
    auto* view = dynamic_cast<SystemKeyboardView*>(Keyboard::shared()->view().get());
    if (!view) return false;
    for (const auto& c : view->candidates())
        if (c.get() == &key) return true;
    return false;
}

// Two keys that share an edge, and where the finger lands in each: near the
// edge they share, inside both.
struct Neighbours {
    std::string first, second;
    bool sideBySide = true;
    Point at, then;
};

// Every pair of keys sharing an edge on the keyboard as it stands: side by
// side in a row, or one row over the other (nothing between them), in both
// orders. `random` picks the points inside them.
std::vector<Neighbours> neighbours(std::mt19937& random) {
    std::vector<Neighbours> out;
    const auto keys = tappableKeys();
    std::uniform_real_distribution<double> inset(1.5, 7), along(0.2, 0.8);
    for (const auto& a : keys) {
        for (const auto& b : keys) {
            if (a == b) continue;
            const Rect fa = keyFrame(*a), fb = keyFrame(*b);
            const double gapX = std::max(fa.minX(), fb.minX()) - std::min(fa.maxX(), fb.maxX());
            const double gapY = std::max(fa.minY(), fb.minY()) - std::min(fa.maxY(), fb.maxY());
            Neighbours n;
            n.first = a->currentTitle();
            n.second = b->currentTitle();
            if (gapY < 0 && gapX >= 0 && gapX <= 8) {
                // Side by side: at one height both keys span.
                const double top = std::max(fa.minY(), fb.minY()), bottom = std::min(fa.maxY(), fb.maxY());
                const double y = top + (bottom - top) * along(random);
                const bool aLeft = fa.minX() < fb.minX();
                n.at = {aLeft ? fa.maxX() - inset(random) : fa.minX() + inset(random), y};
                n.then = {aLeft ? fb.minX() + inset(random) : fb.maxX() - inset(random), y};
            } else if (gapX < 0 && gapY >= 0 && gapY <= 14) {
                // One row over the other: where both keys span across.
                const double left = std::max(fa.minX(), fb.minX()), right = std::min(fa.maxX(), fb.maxX());
                const double x = left + (right - left) * along(random);
                const bool aAbove = fa.minY() < fb.minY();
                n.sideBySide = false;
                n.at = {x, aAbove ? fa.maxY() - inset(random) : fa.minY() + inset(random)};
                n.then = {x, aAbove ? fb.minY() + inset(random) : fb.maxY() - inset(random)};
            } else {
                continue;
            }
            out.push_back(std::move(n));
        }
    }
    return out;
}

class FastKeys : public testing::WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A text view: its return key types a line, so every key types.
        text = std::make_shared<TextView>(Rect(20, 60, 280, 120));
        window->addSubview(text);
        driver = std::make_unique<Driver>(window);
    }
    void TearDown() override {
        window->endEditing(true);
        Keyboard::shared()->setInputLanguage("en-US");
        driver.reset();
        WindowTest::TearDown();
    }

    // A fresh field on `plane`, typed into by a finger at a member's pace, a
    // while after the last taps.
    void reach(const Plane& plane, const std::string& start) {
        window->endEditing(true);
        advance(1);
        Keyboard::shared()->setInputLanguage(plane.chinese ? "zh-Hans" : "en-US");
        text->setKeyboardType(plane.type);
        text->setText(start);
        ASSERT_TRUE(driver->tap(*text).ok());
        ASSERT_TRUE(Keyboard::shared()->isVisible());
        for (const char* turn : plane.turns) {
            auto key = drawnKey(turn);
            ASSERT_TRUE(key) << turn;
            ASSERT_TRUE(driver->tap(*key).ok()) << turn;
        }
        for (const char* c = plane.composing; *c; ++c) {
            auto key = drawnKey(std::string(1, *c));
            ASSERT_TRUE(key) << *c;
            ASSERT_TRUE(driver->tap(*key).ok()) << *c;
        }
        driver->settle();
    }

    // What the keyboard shows and the text reads: a tap that acted changes it.
    std::string state() const {
        std::string s = text->text() + "|";
        for (const auto& key : tappableKeys()) s += key->currentTitle() + " ";
        return s;
    }

    // The key under `at` takes the tap: what it types is typed (a character
    // key adds its title, the delete key takes the last character), and
    // whatever it is, the keyboard or the text changed and the window dropped
    // nothing.
    std::shared_ptr<View> keyAt(Point at) const {
        auto window = driver->windowAt(at);
        return window ? window->hitTest(window->convertPointFrom(at, nullptr), nullptr) : nullptr;
    }

    ::testing::AssertionResult tapActs(Point at, double after) {
        driver->waitSinceLastTap(after);
        auto window = driver->windowAt(at);
        if (!window) return ::testing::AssertionFailure() << "no window at the key";
        auto hit = keyAt(at);
        auto* key = dynamic_cast<Button*>(hit.get());
        if (!key) return ::testing::AssertionFailure() << "no key under the finger";
        const std::string title = key->currentTitle();
        const bool candidate = isCandidate(*key);
        const std::string before = text->text();
        const std::string shown = state();
        const auto dropped = window->droppedTouchCount();
        if (Status s = driver->tapAt(at); !s) return ::testing::AssertionFailure() << s.error().localizedDescription;
        if (window->droppedTouchCount() != dropped)
            return ::testing::AssertionFailure() << "the window dropped the tap on " << title;
        if (state() == shown) return ::testing::AssertionFailure() << "the tap on " << title << " did nothing";
        const bool character = !candidate && utf16Length(title) == 1 && title != "⇧" && title != "⌫";
        if (character && text->text() != before + title)
            return ::testing::AssertionFailure()
                   << title << " typed \"" << text->text() << "\" after \"" << before << "\"";
        if (title == "⌫" && !before.empty() &&
            text->text() != substringToIndex(before, utf16Length(before) - 1))
            return ::testing::AssertionFailure() << "⌫ left \"" << text->text() << "\" of \"" << before << "\"";
        return ::testing::AssertionSuccess();
    }

    std::shared_ptr<TextView> text;
    std::unique_ptr<Driver> driver;
};

// Every pair of neighbouring keys on every plane, one tapped 0.1 s after the
// other lifted, at points inside them less than 30 points apart: both type.
TEST_F(FastKeys, NeighbouringKeysTappedFastBothType) {
    std::mt19937 random(20261216);
    for (const Plane& plane : planes()) {
        reach(plane, "ab");
        const std::vector<Neighbours> pairs = neighbours(random);
        ASSERT_GE(pairs.size(), 8u) << plane.name;
        bool sawRowsOver = false;
        for (const Neighbours& pair : pairs) {
            SCOPED_TRACE(std::string(plane.name) + ": " + pair.first + " then " + pair.second +
                         (pair.sideBySide ? ", side by side" : ", one row over the other"));
            sawRowsOver = sawRowsOver || !pair.sideBySide;
            ASSERT_LT(std::hypot(pair.at.x - pair.then.x, pair.at.y - pair.then.y), 30);
            reach(plane, "ab");
            const auto second = keyAt(pair.then);
            EXPECT_TRUE(tapActs(pair.at, Driver::kMemberPace));
            if (keyAt(pair.then) != second) {
                // The first key turned the page: the second is on another plane.
                EXPECT_TRUE(pair.first == "123" || pair.first == "ABC") << "a key left its place";
                continue;
            }
            EXPECT_TRUE(tapActs(pair.then, test::kFingerKeyGap));
        }
        EXPECT_TRUE(sawRowsOver) << plane.name;
    }
}

// Shift, a letter, then the same letter again: the capital and the small one
// both type, the key under the finger being the same key turned small.
TEST_F(FastKeys, ShiftALetterAndTheSameLetterTypeBoth) {
    for (const char* word : {"Aa", "Oo", "Qq", "Mm", "Zz", "Pp"}) {
        for (const bool centred : {true, false}) {
            SCOPED_TRACE(std::string(word) + (centred ? " at the keys' centres" : " off centre"));
            reach(planes().front(), "");
            FingerOnKeys finger(*driver, 7);
            if (centred) finger.setReach(0, 0);
            finger.goOn();
            EXPECT_TRUE(finger.type(word));
            EXPECT_EQ(text->text(), word);
        }
    }
}

// A few hundred random texts over each plane's keys, typed at random points
// inside the keys, 0.08 to 0.25 s apart: the text reads exactly what was typed.
TEST_F(FastKeys, RandomTextsTypedAtRandomPointsReadBackExactly) {
    struct Alphabet {
        const char* name;
        Plane plane;
        std::vector<std::string> keys;
    };
    auto split = [](std::string_view line) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < utf16Length(line);) {
            const Range r = rangeOfComposedCharacterSequence(line, i);
            out.push_back(substringWithRange(line, r));
            i = r.end();
        }
        return out;
    };
    const std::vector<Alphabet> alphabets = {
        {"small letters and space", planes()[0], split("qwertyuiopasdfghjklzxcvbnm ")},
        {"letters of both cases", planes()[0], split("qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM")},
        {"digits and symbols", planes()[0], split("1234567890-/:;()$&@\".,?!'")},
        {"letters and digits", planes()[0], split("abcxyzAZ1290@.")},
        {"number pad", planes()[3], split("1234567890")},
        {"phone pad", planes()[5], split("1234567890+")},
        {"pinyin letters", {"pinyin", KeyboardType::Default, true}, split("qwertyuiopasdfghjklzxcvbnm")},
        {"pinyin punctuation", {"pinyin", KeyboardType::Default, true}, split("1234567890-/：；（）¥@“”。，、？！")},
    };
    std::mt19937 random(4242);
    for (const Alphabet& alphabet : alphabets) {
        for (int run = 0; run < 40; ++run) {
            std::uniform_int_distribution<std::size_t> length(2, 14), pick(0, alphabet.keys.size() - 1);
            std::string typed;
            for (std::size_t n = length(random); n > 0; --n) typed += alphabet.keys[pick(random)];
            SCOPED_TRACE(std::string(alphabet.name) + ": \"" + typed + "\"");
            reach(alphabet.plane, "");
            FingerOnKeys finger(*driver, static_cast<std::uint32_t>(random()));
            finger.setGaps(0.08, 0.25);
            finger.setReach(0, 0.97);
            finger.goOn();
            EXPECT_TRUE(finger.type(typed));
            EXPECT_EQ(text->text(), typed);
        }
    }
}

// Keys typed while a screen moves behind the keyboard (a push, a pop, a
// page flipping in its container), 0.07 to 0.12 s apart: every key types,
// while the moving screen takes no touch until it stands.
TEST_F(FastKeys, KeysTypeWhileAScreenMovesBehindTheKeyboard) {
    struct Move {
        const char* name;
        std::function<void(NavigationController&, ViewController& container)> start;
    };
    auto screen = [] {
        auto c = std::make_shared<ViewController>();
        c->view()->setBackgroundColor(Color::white());
        return c;
    };
    const std::vector<Move> moves = {
        {"a push", [&](NavigationController& nav, ViewController&) { nav.pushViewController(screen(), true); }},
        {"a pop",
         [&](NavigationController& nav, ViewController&) {
             nav.pushViewController(screen(), false);
             nav.popViewControllerAnimated(true);
         }},
        {"a flip",
         [&](NavigationController&, ViewController& container) {
             auto from = container.childViewControllers().front();
             auto to = screen();
             container.addChildViewController(to);
             from->willMoveToParentViewController(nullptr);
             container.transitionFromViewController(from, to, 0.5, ViewTransitionStyle::FlipFromLeft, {},
                                                    [from](bool) { from->removeFromParentViewController(); });
         }},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        auto container = screen();
        auto page = screen();
        container->addChildViewController(page);
        page->view()->setFrame(Rect(0, 200, 320, 100));
        container->view()->addSubview(page->view());
        page->didMoveToParentViewController(container.get());
        auto nav = NavigationController::initWithRootViewController(container);
        window->setRootViewController(nav);
        window->addSubview(text);
        reach(planes().front(), "");
        ASSERT_TRUE(text->isFirstResponder());
        move.start(*nav, *container);
        ASSERT_GT(ControllerTransition::timeUntilIdle(), 0);
        FingerOnKeys finger(*driver, 3);
        finger.setGaps(0.07, 0.12);
        finger.goOn();
        for (const char* key : {"a", "b", "c"}) {
            ASSERT_GT(ControllerTransition::timeUntilIdle(), 0) << "the screen stood before " << key;
            EXPECT_TRUE(finger.type(key, false));
        }
        EXPECT_EQ(text->text(), "abc");
        driver->settle();
        window->endEditing(true);
    }
}

}  // namespace
}  // namespace kv

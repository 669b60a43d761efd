// Typing on the drawn keys as a finger does: the keyboard's own keys tapped
// one by one, each at a point inside the key off its centre toward the key
// that comes next (a finger already moving on), a fast typist's 0.1 s after
// the last lift. The first key of a run comes at the driver's pace once the
// keys can take a finger (the member looks at the keys that came up); the
// shift key, "123" and "ABC" are tapped the same way where the text needs
// them. A seed varies the spread; the same text and seed land alike.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/Keyboard.h"
#include "ui/KeyboardView.h"
#include "ui/TextDriving.h"
#include "ui/TextInput.h"
#include "ui/View.h"
#include "ui/Window.h"

namespace kv::test {

// Seconds between a fast finger's keys, from one lift to the next touch.
inline constexpr double kFingerKeyGap = 0.1;

// The button titled `title` among `buttons` (key caps or candidates).
inline std::shared_ptr<View> titled(const std::vector<std::shared_ptr<Button>>& buttons, std::string_view title) {
    for (const auto& button : buttons)
        if (button->currentTitle() == title) return button;
    return nullptr;
}

// The key cap titled `title` on the keyboard that is up.
inline std::shared_ptr<View> drawnKey(std::string_view title) {
    auto* keys = dynamic_cast<SystemKeyboardView*>(Keyboard::shared()->view().get());
    return keys ? titled(keys->keys(), title) : nullptr;
}

// The candidate titled `word` in the pinyin keyboard's bar, while it shows.
inline std::shared_ptr<View> drawnCandidate(std::string_view word) {
    auto* keys = dynamic_cast<SystemKeyboardView*>(Keyboard::shared()->view().get());
    return keys ? titled(keys->candidates(), word) : nullptr;
}

// A key's frame on the screen.
inline Rect keyFrame(const View& key) {
    return key.convertRectTo(key.bounds(), nullptr);
}

// A point inside `key` off its centre toward `toward` (or any way when none,
// or the same key): `reach` (0..1) of the way to the key's edge, with a
// little of `aside` (-1..1) across. One point inside the edge at most.
inline Point offCentre(const Rect& key, std::optional<Point> toward, double reach, double aside, double angle) {
    const Point c = key.center();
    double dx = std::cos(angle), dy = std::sin(angle);
    if (toward && std::hypot(toward->x - c.x, toward->y - c.y) > 1) {
        const double d = std::hypot(toward->x - c.x, toward->y - c.y);
        dx = (toward->x - c.x) / d;
        dy = (toward->y - c.y) / d;
    }
    const double halfW = std::max(0.0, key.width() / 2 - 1);
    const double halfH = std::max(0.0, key.height() / 2 - 1);
    // How far the key reaches from its centre along the way.
    const double edge = std::min(std::abs(dx) > 1e-9 ? halfW / std::abs(dx) : 1e9,
                                 std::abs(dy) > 1e-9 ? halfH / std::abs(dy) : 1e9);
    Point p{c.x + dx * edge * reach, c.y + dy * edge * reach};
    // Across the way, a little.
    p.x += -dy * aside * halfW * 0.25;
    p.y += dx * aside * halfH * 0.25;
    p.x = std::clamp(p.x, c.x - halfW, c.x + halfW);
    p.y = std::clamp(p.y, c.y - halfH, c.y + halfH);
    return p;
}

// A finger typing on the drawn keys; one per run of typing.
class FingerOnKeys {
  public:
    explicit FingerOnKeys(Driver& driver, std::uint32_t seed = 1) : driver_(driver), random_(seed) {}

    // Taps `key` at `at` (window points) once the gap since the last lift has
    // passed; the first tap of the run comes at the driver's pace and waits
    // until the key can take a finger. Fails when nothing took the touch.
    ::testing::AssertionResult tapAt(const View& key, Point at, std::string_view what) {
        wait(key);
        return touch(at, what);
    }

    // Taps `key` off its centre toward `next` (the key the finger goes to
    // after), aimed at the keys as drawn when the finger comes down.
    ::testing::AssertionResult tap(const View& key, const View* next, std::string_view what) {
        wait(key);
        std::optional<Point> toward;
        if (next) toward = keyFrame(*next).center();
        std::uniform_real_distribution<double> reach(reachFrom_, reachTo_), aside(-1, 1), angle(0, 6.2832);
        const double r = reach(random_), a = aside(random_), g = angle(random_);
        return touch(offCentre(keyFrame(key), toward, r, a, g), what);
    }

  private:
    // The gap since the last lift (the driver's pace before the first key,
    // which waits until the keys can take a finger); the keys laid out as
    // they are drawn then.
    void wait(const View& key) {
        double gap = gapFrom_;
        if (gapTo_ > gapFrom_) gap = std::uniform_real_distribution<double>(gapFrom_, gapTo_)(random_);
        driver_.waitSinceLastTap(first_ ? driver_.pace() : gap);
        if (first_ && !driver_.canTakeFinger(key).ok()) {
            (void)driver_.waitUntil([&] { return driver_.canTakeFinger(key).ok(); });
        }
        first_ = false;
        if (auto keys = Keyboard::shared()->view()) keys->layoutIfNeeded();
        gap_ = gap;
    }

    ::testing::AssertionResult touch(Point at, std::string_view what) {
        const double gap = gap_;
        std::shared_ptr<Window> window = driver_.windowAt(at);
        if (!window) return ::testing::AssertionFailure() << "no window under the key " << what;
        const std::uint64_t dropped = window->droppedTouchCount();
        if (Status s = driver_.tapAt(at); !s)
            return ::testing::AssertionFailure() << "the key " << what << ": " << s.error().localizedDescription;
        if (window->droppedTouchCount() != dropped)
            return ::testing::AssertionFailure()
                   << "the window dropped the key " << what << " tapped at (" << at.x << ", " << at.y << "), "
                   << gap << " s after the last lift";
        return ::testing::AssertionSuccess();
    }

  public:
    // Types `text` key by key, turning to the plane each character is on.
    // The loop settles after (unless `settleAfter` is false: a screen still
    // moving goes on moving).
    ::testing::AssertionResult type(std::string_view text, bool settleAfter = true) {
        return put(text, settleAfter, false);
    }

    // Types `text` as a member writes it: each character the drawn keys
    // carry on one of their planes tapped on its key, as `type` does; the
    // rest (Chinese chosen from the candidates, an emoji, a character the
    // keys lack, which comes pasted) committed whole. On the pinyin keyboard
    // small letters compose, so letters meant as they stand come committed.
    ::testing::AssertionResult write(std::string_view text, bool settleAfter = true) {
        if (!dynamic_cast<SystemKeyboardView*>(Keyboard::shared()->view().get()))
            return ::testing::AssertionFailure() << "no drawn keys are up to write " << text;
        return put(text, settleAfter, true);
    }

    // Each gap drawn between `from` and `to` seconds.
    void setGaps(double from, double to) {
        gapFrom_ = from;
        gapTo_ = to;
    }
    // How far off centre a finger lands, as a share of the way to the key's edge.
    void setReach(double from, double to) {
        reachFrom_ = from;
        reachTo_ = to;
    }
    // The next key comes at the gap, not at the driver's pace.
    void goOn() { first_ = false; }
    std::mt19937& random() { return random_; }

  private:
    // Each character's key title: a space is the space key, a line break the return key.
    static std::vector<std::string> characterTitles(std::string_view text) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < utf16Length(text);) {
            Range r = rangeOfComposedCharacterSequence(text, i);
            if (!r.found() || r.length == 0) break;
            out.push_back(substringWithRange(text, r));
            i = r.end();
        }
        return out;
    }

    // One loop for both: what has a key is tapped on it; with `committing`,
    // what has none (or composes) is committed whole, else it is a failure.
    ::testing::AssertionResult put(std::string_view text, bool settleAfter, bool committing) {
        const std::vector<std::string> characters = characterTitles(text);
        std::string committed;
        auto commit = [&]() -> ::testing::AssertionResult {
            if (committed.empty()) return ::testing::AssertionSuccess();
            Status s = driving::typeText(committed);
            if (!s) return ::testing::AssertionFailure() << "committing " << committed << ": " << s.error().localizedDescription;
            committed.clear();
            return ::testing::AssertionSuccess();
        };
        for (std::size_t i = 0; i < characters.size(); ++i) {
            std::shared_ptr<View> key;
            if (!committing || onKeys(characters[i])) {
                key = keyFor(characters[i]);
                if (!key) {
                    if (auto turned = turnTo(characters[i]); !turned) return turned;
                    key = keyFor(characters[i]);
                }
            }
            if (!key) {
                if (!committing) return ::testing::AssertionFailure() << "no drawn key " << characters[i];
                committed += characters[i];
                continue;
            }
            if (auto done = commit(); !done) return done;
            std::shared_ptr<View> next = i + 1 < characters.size() ? keyFor(characters[i + 1]) : nullptr;
            if (auto tapped = tap(*key, next.get(), characters[i]); !tapped) return tapped;
        }
        if (auto done = commit(); !done) return done;
        if (settleAfter) driver_.settle();
        return ::testing::AssertionSuccess();
    }

    // Whether a key may carry the character: printable ASCII or a line
    // break, but no small letter on the pinyin keyboard, where it composes.
    static bool onKeys(const std::string& character) {
        if (character.size() != 1) return false;
        const char c = character[0];
        if (std::islower(static_cast<unsigned char>(c)) && Keyboard::shared()->inputLanguage() == "zh-Hans") return false;
        return (c >= 0x20 && c < 0x7f) || c == '\n';
    }

    static std::shared_ptr<View> keyFor(const std::string& character) {
        if (character == " ") {
            if (auto space = drawnKey("space")) return space;
            return drawnKey("空格");
        }
        if (character == "\n") {
            // The return key, titled for what the input's return does.
            const TextInput* input = Keyboard::shared()->client();
            const bool chinese = Keyboard::shared()->inputLanguage() == "zh-Hans";
            return drawnKey(returnKeyTitle(input ? input->returnKeyType() : ReturnKeyType::Default, chinese));
        }
        return drawnKey(character);
    }

    // The shift key, "123" or "ABC", as the character needs, tapped as keys.
    ::testing::AssertionResult turnTo(const std::string& character) {
        const bool upper = character.size() == 1 && std::isupper(static_cast<unsigned char>(character[0]));
        const bool lower = character.size() == 1 && std::islower(static_cast<unsigned char>(character[0]));
        // A letter is on the letters plane, small or shifted; the rest on the digit page.
        const std::vector<const char*> turns =
            upper || lower ? std::vector<const char*>{"ABC", "⇧"} : std::vector<const char*>{"123", "ABC"};
        for (const char* turn : turns) {
            if (keyFor(character)) break;
            auto key = drawnKey(turn);
            if (!key) continue;
            // The finger goes on to the character's key when it shows now.
            if (auto tapped = tap(*key, nullptr, turn); !tapped) return tapped;
        }
        return ::testing::AssertionSuccess();
    }

    Driver& driver_;
    std::mt19937 random_;
    double gap_ = kFingerKeyGap;
    double gapFrom_ = kFingerKeyGap;
    double gapTo_ = kFingerKeyGap;
    double reachFrom_ = 0.15;
    double reachTo_ = 0.6;
    bool first_ = true;
};

// The spread follows the text unless a test names its own seed.
inline std::uint32_t spreadSeed(std::string_view text, std::uint32_t seed) {
    return seed ? seed : static_cast<std::uint32_t>(std::hash<std::string_view>{}(text)) | 1u;
}

// Taps the keys of `text` one by one as a fast finger does, turning to the
// shift key, the digit page and back where the text needs them.
inline ::testing::AssertionResult tapKeys(Driver& driver, std::string_view text, std::uint32_t seed = 0) {
    FingerOnKeys finger(driver, spreadSeed(text, seed));
    return finger.type(text);
}

// Writes `text` into the input that has the keys: the keys' characters tapped
// as a fast finger taps them, Chinese and emoji committed whole.
inline ::testing::AssertionResult writeOnKeys(Driver& driver, std::string_view text, std::uint32_t seed = 0) {
    FingerOnKeys finger(driver, spreadSeed(text, seed));
    return finger.write(text);
}

// Taps the input, as a finger does, then writes `text` into it.
inline ::testing::AssertionResult writeInto(Driver& driver, const View& input, std::string_view text) {
    if (Status s = driver.tap(input); !s)
        return ::testing::AssertionFailure() << "the input: " << s.error().localizedDescription;
    return writeOnKeys(driver, text);
}

}  // namespace kv::test

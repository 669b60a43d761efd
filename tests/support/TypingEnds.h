// The finger steps of a form whose typing a member ends: the form reached by
// taps, a field tapped and typed into with the drawn keys, the typing ended the
// way the screen says (a touch beside the fields, the return key, a key or a
// control by its title, a drag), then what the member must find: the keyboard down,
// no field with a letter more, the typed text kept, and the control that lay
// under the keys acting on the member's next tap, 0.4 s after the keys went.
// One row a form; each folder keeps its rows in a table.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FingerTyping.h"
#include "TestEnvironment.h"
#include "foundation/RunLoop.h"
#include "media/Bitmap.h"
#include "net/HttpOperation.h"
#include "ui/Image.h"
#include "ui/AlertDriving.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/Keyboard.h"
#include "ui/TextView.h"
#include "ui/KeyboardView.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/TextInput.h"
#include "ui/View.h"
#include "ui/Window.h"

namespace kv::test {

// How the member ends typing.
enum class TypingEndWay {
    TouchAt,  // a tap at `touch` (window points), beside the fields
    Return,   // the drawn return key, whatever its title
    Titled,   // a tap on what shows `title` (a "Done" key, a bar button)
    Drag,     // a finger dragged by `dragBy` from `touch` (or `touchFound`)
};

struct TypingEndRow {
    std::string name;
    // Brings the form on screen by taps from where the member is.
    std::function<void(Driver&)> reach;
    // The field the finger types into, on the form that is up.
    std::function<std::shared_ptr<View>(Driver&)> field;
    // Typed with the drawn keys: lower-case letters and digits.
    std::string keys;
    TypingEndWay how = TypingEndWay::TouchAt;
    Point touch;
    // Where to touch, found once the typing is done (the page may have moved
    // up over the keyboard); `touch` when empty.
    std::function<Point(Driver&)> touchFound;
    std::string title;
    // The control the keyboard lay over, which the member taps next; found
    // without waiting, unless the member must first close what the typing's
    // end put up (an answer's alert).
    std::function<std::shared_ptr<View>(Driver&)> under;
    // What that tap did (a screen opened, a field focused, a request sent);
    // when empty, the window must at least draw something else than before.
    std::function<::testing::AssertionResult(Driver&)> acted = {};
    // Whether the field keeps what was typed once the keys went (a bar that
    // empties itself as its keyboard hides does not).
    bool keepsText = true;
    // How far the finger moves, for a drag, and how fast (points a second):
    // a fast one leaves a list gliding, and a tap on a gliding list stops it.
    Point dragBy{};
    double dragSpeed = 300;
};

inline std::ostream& operator<<(std::ostream& out, const TypingEndRow& row) {
    return out << row.name;
}

// The text field of the alert on top (a letter prompt), for a row's `field`.
inline std::shared_ptr<View> topAlertField(Driver&) {
    auto alert = driving::topAlert();
    return alert ? alert->textFieldAtIndex(0) : nullptr;
}

// The return key titled Done, in the keyboard's language.
inline std::shared_ptr<View> drawnDoneKey() {
    return drawnKey(returnKeyTitle(ReturnKeyType::Done, Keyboard::shared()->inputLanguage() == "zh-Hans"));
}

// The drawn return key of the keyboard that is up, as `input` titles it.
inline ::testing::AssertionResult pressDrawnReturn(Driver& driver, const TextInput* input) {
    const bool chinese = Keyboard::shared()->inputLanguage() == "zh-Hans";
    auto key = drawnKey(returnKeyTitle(input ? input->returnKeyType() : ReturnKeyType::Default, chinese));
    if (!key) return ::testing::AssertionFailure() << "no drawn return key";
    if (Status s = driver.tap(*key); !s)
        return ::testing::AssertionFailure() << "the return key: " << s.error().localizedDescription;
    return ::testing::AssertionSuccess();
}

// Taps the drawn delete key until `input` is empty.
inline ::testing::AssertionResult eraseWithKeys(Driver& driver, const TextInput& input) {
    for (int taps = 0; !input.text().empty(); ++taps) {
        auto key = drawnKey("⌫");
        if (!key || taps > 2000) return ::testing::AssertionFailure() << "no drawn delete key";
        if (Status s = driver.tap(*key); !s)
            return ::testing::AssertionFailure() << "the delete key: " << s.error().localizedDescription;
    }
    driver.settle();
    return ::testing::AssertionSuccess();
}

// What a row's tap on the control under the keys may have done.
namespace acts {

// The tapped field took the keys.
inline std::function<::testing::AssertionResult(Driver&)> focuses(
    std::function<std::shared_ptr<View>(Driver&)> field) {
    return [field](Driver& driver) -> ::testing::AssertionResult {
        auto view = field(driver);
        if (!view || !view->isFirstResponder() || !Keyboard::shared()->isVisible())
            return ::testing::AssertionFailure() << "the field under the keys did not take them";
        return ::testing::AssertionSuccess();
    };
}

// Something the state says came true (a screen on top, a request sent), as
// the member waits for it: the clock moves on up to 5 s, the answers land.
inline std::function<::testing::AssertionResult(Driver&)> until(std::string what, std::function<bool()> state) {
    return [what, state](Driver& driver) -> ::testing::AssertionResult {
        for (int step = 0; step < 50; ++step) {
            if (state()) return ::testing::AssertionSuccess();
            driver.advance(0.1);
            driver.settle();
        }
        if (driver.waitUntil(state, 10)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "after the tap, not " << what;
    };
}

// The text shows (an alert, a tip, a picker's rows).
inline std::function<::testing::AssertionResult(Driver&)> shows(std::string text) {
    return [text](Driver& driver) -> ::testing::AssertionResult {
        if (driver.seenText(text)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "after the tap, no \"" << text << "\"";
    };
}

// The tapped control opened the bar: `field` took the keys and the bar's
// hint reads `hint` (a reply names whom it answers).
inline std::function<::testing::AssertionResult(Driver&)> opensBarReading(
    std::function<std::shared_ptr<View>(Driver&)> field, std::function<std::string()> shown, std::string hint) {
    return [field, shown, hint](Driver& driver) -> ::testing::AssertionResult {
        if (auto focused = focuses(field)(driver); !focused) return focused;
        if (const std::string read = shown(); read != hint)
            return ::testing::AssertionFailure() << "the bar reads \"" << read << "\", not \"" << hint << "\"";
        return ::testing::AssertionSuccess();
    };
}

// As `focuses`, once the answers on their way (a sent comment, the list it
// brings again) have landed: nothing they do takes the keys away again.
inline std::function<::testing::AssertionResult(Driver&)> focusesOnceAnswered(
    std::function<std::shared_ptr<View>(Driver&)> field) {
    return [field](Driver& driver) -> ::testing::AssertionResult {
        (void)driver.waitUntil([] { return HttpOperation::inFlightCount() == 0; });
        driver.settle();
        return focuses(field)(driver);
    };
}

}  // namespace acts

// The row of a comment bar ended by its "发送": "hao" typed on the drawn keys;
// the bar empties once the comment went, unless `keepsText`.
inline TypingEndRow sendRow(std::string name, std::function<void(Driver&)> reach,
                            std::function<std::shared_ptr<View>(Driver&)> field,
                            std::function<std::shared_ptr<View>(Driver&)> under,
                            std::function<::testing::AssertionResult(Driver&)> acted, bool keepsText = false) {
    return {std::move(name), std::move(reach), std::move(field), "hao",     TypingEndWay::Titled, Point{}, {},
            "发送",          std::move(under), std::move(acted), keepsText};
}

// Whether two pictures of the window differ anywhere.
inline bool picturesDiffer(const ImagePtr& a, const ImagePtr& b) {
    if (!a || !b) return a != b;
    const Bitmap& x = a->uprightBitmap();
    const Bitmap& y = b->uprightBitmap();
    if (x.width() != y.width() || x.height() != y.height()) return true;
    const std::size_t words = static_cast<std::size_t>(x.width()) * static_cast<std::size_t>(x.height());
    return !std::equal(x.pixels(), x.pixels() + words, y.pixels());
}

// Where an input stands: its view, or, inside a list's row, that row and the
// input's place in it. A reload may hand a row's cell to another row; what
// was typed belongs to the row, not to the cell that showed it.
inline std::string inputPlace(const View& input) {
    std::string inRow;
    for (const View* v = &input; v && v->superview(); v = v->superview()) {
        if (const auto* cell = dynamic_cast<const TableViewCell*>(v)) {
            for (View* t = cell->superview(); t; t = t->superview()) {
                auto* table = dynamic_cast<TableView*>(t);
                if (!table) continue;
                if (auto row = table->indexPathForCell(*cell))
                    return std::to_string(reinterpret_cast<std::uintptr_t>(table)) + " row " +
                           std::to_string(row->section) + "." + std::to_string(row->row) + inRow;
                break;
            }
            break;
        }
        const auto& siblings = v->superview()->subviews();
        const auto at = std::find_if(siblings.begin(), siblings.end(), [v](const auto& s) { return s.get() == v; });
        inRow = "/" + std::to_string(at - siblings.begin()) + inRow;
    }
    return std::to_string(reinterpret_cast<std::uintptr_t>(&input));
}

// The text of every text input on screen, by where it stands.
inline std::map<std::string, std::string> inputTexts(Driver& driver) {
    std::map<std::string, std::string> texts;
    for (const auto& view : driver.findAll([](const View& v) { return dynamic_cast<const TextInput*>(&v); }))
        texts[inputPlace(*view)] = dynamic_cast<const TextInput*>(view.get())->text();
    return texts;
}

// The line being typed stands above the keys: a text view's caret line, or
// the whole of a one-line field, so the member sees what he types; nor has a
// list or page that holds it scrolled it out past its top edge.
inline ::testing::AssertionResult typedLineInSight(const View& field) {
    auto keyboard = Keyboard::shared();
    if (!keyboard->isVisible()) return ::testing::AssertionSuccess();
    const double keysTop = keyboard->frame().minY();
    const auto* text = dynamic_cast<const TextView*>(&field);
    const Rect line = text ? text->convertRectTo(text->caretRect(), nullptr) : field.convertRectTo(field.bounds(), nullptr);
    if (line.maxY() > keysTop + 0.5)
        return ::testing::AssertionFailure() << "the line being typed lies under the keys: y " << line.minY() << "-"
                                             << line.maxY() << ", the keys from " << keysTop;
    for (const View* v = field.superview(); v && v->superview(); v = v->superview()) {
        if (!dynamic_cast<const ScrollView*>(v)) continue;
        const double top = v->convertRectTo(v->bounds(), nullptr).minY();
        if (line.minY() < top - 0.5)
            return ::testing::AssertionFailure() << "the line being typed at y " << line.minY() << "-" << line.maxY()
                                                 << " has scrolled past the top of its list or page, at " << top;
    }
    return ::testing::AssertionSuccess();
}

// The row's finger steps and what the member must find afterwards; the form
// is pictured while typed into (NAME-typing.png) and after (NAME.png).
inline ::testing::AssertionResult endsTyping(Driver& driver, const TypingEndRow& row) {
    row.reach(driver);
    driver.settle();
    auto field = row.field(driver);
    if (!field) return ::testing::AssertionFailure() << "no field to type into";
    if (Status s = driver.tap(*field); !s)
        return ::testing::AssertionFailure() << "the field: " << s.error().localizedDescription;
    driver.settle();
    if (!Keyboard::shared()->isVisible())
        return ::testing::AssertionFailure() << "no keyboard after a tap on the field";
    auto* input = dynamic_cast<TextInput*>(field.get());
    const std::string before = input ? input->text() : std::string();
    if (auto typed = tapKeys(driver, row.keys); !typed) return typed;
    const auto typedTexts = inputTexts(driver);
    const std::string typedPlace = inputPlace(*field);
    (void)driver.screenshot(outputDirectory() + "/" + row.name + "-typing.png");
    if (auto typedInSight = typedLineInSight(*field); !typedInSight) return typedInSight;
    if (input && input->text() != before + row.keys)
        return ::testing::AssertionFailure()
               << "the keys typed \"" << input->text() << "\", not \"" << before << row.keys << "\"";
    Status ended;
    switch (row.how) {
        case TypingEndWay::TouchAt:
            ended = driver.tapAt(row.touchFound ? row.touchFound(driver) : row.touch);
            break;
        case TypingEndWay::Return: {
            if (auto pressed = pressDrawnReturn(driver, input); !pressed) return pressed;
            break;
        }
        case TypingEndWay::Titled:
            ended = driver.tap(row.title);
            break;
        case TypingEndWay::Drag:
            ended = driver.drag(row.touchFound ? row.touchFound(driver) : row.touch, row.dragBy, row.dragSpeed);
            break;
    }
    if (!ended)
        return ::testing::AssertionFailure() << "ending the typing: " << ended.error().localizedDescription;
    // What the typing's end sent is answered as a quick service answers, the
    // clock standing still: a send's overlay that waits for its answer is
    // the send's, not the screen's. A row that holds its answer goes on
    // without it.
    (void)RunLoop::main().runUntil(
        [&] {
            driver.runUntilIdle();
            return HttpOperation::inFlightCount() == 0;
        },
        5);
    // The member's next tap comes at a member's pace: the clock moves on to
    // it and no further, whatever the screen still holds or animates.
    driver.advance(Driver::kMemberPace);
    (void)driver.screenshot(outputDirectory() + "/" + row.name + ".png");
    if (Keyboard::shared()->isVisible()) return ::testing::AssertionFailure() << "the keyboard is still up";
    const auto endedTexts = inputTexts(driver);
    for (const auto& [place, text] : endedTexts) {
        if (!row.keepsText && place == typedPlace) continue;
        auto was = typedTexts.find(place);
        if (was != typedTexts.end() && was->second != text)
            return ::testing::AssertionFailure() << "a field went from \"" << was->second << "\" to \""
                                                 << text << "\" after the typing ended";
    }
    if (row.keepsText && input) {
        const auto kept = endedTexts.find(typedPlace);
        const std::string shown = kept != endedTexts.end() ? kept->second : input->text();
        if (shown != before + row.keys)
            return ::testing::AssertionFailure() << "the typed text became \"" << shown << "\"";
    }
    auto under = row.under(driver);
    if (!under) return ::testing::AssertionFailure() << "the control that lay under the keyboard is gone";
    const ImagePtr beforeTap = row.acted ? nullptr : driver.snapshot();
    driver.markTips();
    // The member's next tap comes 0.4 s after the one that ended the typing
    // and must act where it lands: a control still covered, disabled or
    // moving then, or a tap the window drops, fails here.
    driver.waitSinceLastTap(Driver::kMemberPace);
    if (Status s = driver.canTakeFinger(*under); !s)
        return ::testing::AssertionFailure() << "the control under the keyboard, " << Driver::kMemberPace
                                             << " s after the keys went: " << s.error().localizedDescription;
    if (Status s = driver.tapAfter(Driver::kMemberPace, *under); !s)
        return ::testing::AssertionFailure()
               << "the control under the keyboard: " << s.error().localizedDescription;
    if (!row.acted) {
        // Looked at while what the tap started shows, before a tip runs out.
        driver.advance(0.3);
        if (!picturesDiffer(beforeTap, driver.snapshot()))
            return ::testing::AssertionFailure() << "the control under the keyboard, tapped " << Driver::kMemberPace
                                                 << " s after, changed nothing on screen";
    }
    driver.settle();
    if (row.acted) {
        if (auto acted = row.acted(driver); !acted)
            return ::testing::AssertionFailure() << "the control under the keyboard, tapped "
                                                 << Driver::kMemberPace << " s after: " << acted.message();
    }
    return ::testing::AssertionSuccess();
}

// Every row of a folder's table, each from the page where the member starts:
// the alerts and sheets the row left are closed, then `backToStart` (run after each row,
// whatever its outcome) leaves that page with no keyboard up.
inline void expectEachRowEndsTyping(Driver& driver, const std::vector<TypingEndRow>& rows,
                                    const std::function<void()>& backToStart) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(endsTyping(driver, row));
        for (const auto& window : driver.windows()) window->endEditing(true);
        // What the next tap put up (a form's check, an answer) is closed.
        driver.settle();
        while (auto alert = driving::topAlert()) {
            const long index = alert->cancelButtonIndex() >= 0 ? alert->cancelButtonIndex() : 0;
            if (!driving::pressAlertButtonAtIndex(driver, index).ok()) break;
            driver.settle();
        }
        while (auto sheet = driving::topSheet()) {
            const long index = sheet->cancelButtonIndex() >= 0 ? sheet->cancelButtonIndex() : 0;
            if (!driving::pressSheetButtonAtIndex(driver, index).ok()) break;
            driver.settle();
        }
        backToStart();
        driver.settle();
    }
}

}  // namespace kv::test

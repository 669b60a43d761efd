// The finger steps of a form whose typing a member ends: the form reached by
// taps, a field tapped and typed into with the drawn keys, the typing ended the
// way the screen says (a touch beside the fields, the return key, a key or a
// control by its title), then what the member must find: the keyboard down,
// the control that lay under it taking a finger, no field with a letter more,
// the typed text kept. One row a form; each folder keeps its rows in a table.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TestEnvironment.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/Keyboard.h"
#include "ui/KeyboardView.h"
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
    // The control the keyboard lay over, which must take a finger afterwards.
    std::function<std::shared_ptr<View>(Driver&)> under;
};

inline std::ostream& operator<<(std::ostream& out, const TypingEndRow& row) {
    return out << row.name;
}

// The text field of the alert on top (a letter prompt), for a row's `field`.
inline std::shared_ptr<View> topAlertField(Driver&) {
    auto alert = driving::topAlert();
    return alert ? alert->textFieldAtIndex(0) : nullptr;
}

// The key cap titled `title` on the keyboard that is up.
inline std::shared_ptr<View> drawnKey(std::string_view title) {
    auto keyboard = Keyboard::shared()->view();
    auto* keys = dynamic_cast<SystemKeyboardView*>(keyboard.get());
    if (!keys) return nullptr;
    for (const auto& key : keys->keys())
        if (key->currentTitle() == title) return key;
    return nullptr;
}

// The return key titled Done, in the keyboard's language.
inline std::shared_ptr<View> drawnDoneKey() {
    return drawnKey(returnKeyTitle(ReturnKeyType::Done, Keyboard::shared()->inputLanguage() == "zh-Hans"));
}

// Taps the keys of `text` one by one, turning to the digit page and back as a
// member does.
inline ::testing::AssertionResult tapKeys(Driver& driver, std::string_view text) {
    for (char c : text) {
        const std::string title(1, c);
        auto key = drawnKey(title);
        for (const char* page : {"123", "ABC"}) {
            if (key) break;
            if (auto turn = drawnKey(page)) {
                if (Status s = driver.tap(*turn); !s)
                    return ::testing::AssertionFailure() << page << ": " << s.error().localizedDescription;
                key = drawnKey(title);
            }
        }
        if (!key) return ::testing::AssertionFailure() << "no drawn key " << title;
        if (Status s = driver.tap(*key); !s)
            return ::testing::AssertionFailure()
                   << "the key " << title << ": " << s.error().localizedDescription;
    }
    driver.settle();
    return ::testing::AssertionSuccess();
}

// The text of every text input on screen, by view.
inline std::map<const View*, std::string> inputTexts(Driver& driver) {
    std::map<const View*, std::string> texts;
    for (const auto& view : driver.findAll([](const View& v) { return dynamic_cast<const TextInput*>(&v); }))
        texts[view.get()] = dynamic_cast<const TextInput*>(view.get())->text();
    return texts;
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
    (void)driver.screenshot(outputDirectory() + "/" + row.name + "-typing.png");
    if (input && input->text() != before + row.keys)
        return ::testing::AssertionFailure()
               << "the keys typed \"" << input->text() << "\", not \"" << before << row.keys << "\"";
    Status ended;
    switch (row.how) {
        case TypingEndWay::TouchAt:
            ended = driver.tapAt(row.touchFound ? row.touchFound(driver) : row.touch);
            break;
        case TypingEndWay::Return: {
            const bool chinese = Keyboard::shared()->inputLanguage() == "zh-Hans";
            auto key =
                drawnKey(returnKeyTitle(input ? input->returnKeyType() : ReturnKeyType::Default, chinese));
            if (!key) return ::testing::AssertionFailure() << "no drawn return key";
            ended = driver.tap(*key);
            break;
        }
        case TypingEndWay::Titled:
            ended = driver.tap(row.title);
            break;
    }
    if (!ended)
        return ::testing::AssertionFailure() << "ending the typing: " << ended.error().localizedDescription;
    driver.settle();
    (void)driver.screenshot(outputDirectory() + "/" + row.name + ".png");
    if (Keyboard::shared()->isVisible()) return ::testing::AssertionFailure() << "the keyboard is still up";
    for (const auto& [view, text] : inputTexts(driver)) {
        auto was = typedTexts.find(view);
        if (was != typedTexts.end() && was->second != text)
            return ::testing::AssertionFailure() << "a field went from \"" << was->second << "\" to \""
                                                 << text << "\" after the typing ended";
    }
    if (input && input->text() != before + row.keys)
        return ::testing::AssertionFailure() << "the typed text became \"" << input->text() << "\"";
    auto under = row.under(driver);
    if (!under) return ::testing::AssertionFailure() << "the control that lay under the keyboard is gone";
    if (Status s = driver.canTakeFinger(*under); !s)
        return ::testing::AssertionFailure()
               << "the control under the keyboard: " << s.error().localizedDescription;
    return ::testing::AssertionSuccess();
}

// Every row of a folder's table, each from the page where the member starts:
// `backToStart` (run after each row, whatever its outcome) leaves that page
// with no keyboard up.
inline void expectEachRowEndsTyping(Driver& driver, const std::vector<TypingEndRow>& rows,
                                    const std::function<void()>& backToStart) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(endsTyping(driver, row));
        for (const auto& window : driver.windows()) window->endEditing(true);
        backToStart();
        driver.settle();
    }
}

}  // namespace kv::test

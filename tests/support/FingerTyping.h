// Typing on the drawn keys as a finger does: the keyboard's own keys tapped
// one by one, turning to the digit page and back where the text needs it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/Keyboard.h"
#include "ui/KeyboardView.h"
#include "ui/View.h"

namespace kv::test {

// The key cap titled `title` on the keyboard that is up.
inline std::shared_ptr<View> drawnKey(std::string_view title) {
    auto keyboard = Keyboard::shared()->view();
    auto* keys = dynamic_cast<SystemKeyboardView*>(keyboard.get());
    if (!keys) return nullptr;
    for (const auto& key : keys->keys())
        if (key->currentTitle() == title) return key;
    return nullptr;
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

}  // namespace kv::test

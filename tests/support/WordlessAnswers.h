// Answers that carry no words of their own, for the screens that show an
// alert from an answer's text: a refusal must read the general text, a
// success the screen's own words, and no alert may show only its button.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Foundation/ErrorText.h"
#include "foundation/Text.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Driver.h"

namespace kv::test {

// What the answer is to the screen: a refusal, a success, or (not an
// envelope at all) whichever the screen takes it for.
enum class AnswerMeaning { Refusal, Success, ScreensChoice };

struct WordlessAnswer {
    const char* name;
    const char* body;  // the answer's JSON text
    AnswerMeaning meaning;
};

inline constexpr WordlessAnswer kWordlessAnswers[] = {
    {"a bare list", "[]", AnswerMeaning::ScreensChoice},
    {"an empty object", "{}", AnswerMeaning::Refusal},
    {"a refusal without msg", R"({"flg":0})", AnswerMeaning::Refusal},
    {"a success without msg", R"({"flg":1,"res":{}})", AnswerMeaning::Success},
};

// The alert on top has words, drawn where a member reads them; a refusal's
// are the general text, a success's are `successWords` when given.
inline ::testing::AssertionResult alertHasWords(const Driver& driver, AnswerMeaning meaning,
                                                const std::string& successWords = {}) {
    auto alert = driving::topAlert();
    if (!alert) return ::testing::AssertionFailure() << "no alert";
    if (trimWhitespaceAndNewlines(alert->title() + alert->message()).empty())
        return ::testing::AssertionFailure() << "an alert without words";
    const std::string expected = meaning == AnswerMeaning::Refusal   ? std::string(kGeneralErrorText)
                                 : meaning == AnswerMeaning::Success ? successWords
                                                                     : std::string();
    if (!expected.empty() && alert->message() != expected)
        return ::testing::AssertionFailure() << "it reads \"" << alert->message() << "\", not \"" << expected << "\"";
    const std::string& shown = alert->message().empty() ? alert->title() : alert->message();
    if (!driver.showsText(shown)) return ::testing::AssertionFailure() << "\"" << shown << "\" is not drawn";
    return ::testing::AssertionSuccess();
}

}  // namespace kv::test

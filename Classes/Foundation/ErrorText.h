// What a member reads after an answer, decided in this one place: the
// service's (or the error's) own words, and when it sent none, the general
// "something went wrong" after a failure, or the screen's own success words
// after a success. No alert, tip or toast is ever empty.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/Error.h"
#include "foundation/Text.h"
#include "foundation/Value.h"

namespace kv {

inline constexpr char kGeneralErrorText[] = "好像有点小问题，要不再试试？";

// The words said, or `whenSilent` when they are empty or blank.
inline std::string shownText(std::string_view said, std::string_view whenSilent) {
    if (trimWhitespaceAndNewlines(said).empty()) return std::string(whenSilent);
    return std::string(said);
}

inline std::string errorText(const std::optional<Error>& error) {
    return shownText(error ? std::string_view(error->localizedDescription) : std::string_view(),
                     kGeneralErrorText);
}

// The text of a successful answer ("msg" as the service sent it, a text or a
// number), or the screen's success words when it sent none.
inline std::string successText(const Value& said, std::string_view successWords) {
    return shownText(said.isNull() ? std::string() : said.stringValue(), successWords);
}

// The message of an alert: with neither title nor message it would show
// nothing but its button, so it says the general text.
inline std::string alertMessage(std::string_view title, std::string_view message) {
    if (!trimWhitespaceAndNewlines(title).empty()) return std::string(message);
    return shownText(message, kGeneralErrorText);
}

}  // namespace kv

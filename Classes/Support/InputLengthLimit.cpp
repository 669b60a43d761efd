/*
 * Works out the counter shown beside a length-limited text and the shortened text when it runs
 * over.
 */
#include "Support/InputLengthLimit.h"

#include "foundation/Text.h"
#include "ui/Keyboard.h"
#include "ui/TextInput.h"

namespace kv {

InputLengthLimit::Counter InputLengthLimit::counter(std::size_t length) const {
    // Taken at exactly the limit too, so "0" is never shown and the subtraction below cannot wrap
    // around.
    if (length >= limit) return {replaceAll(limitMessage, "%ld", std::to_string(limit)), true};
    // With a limit of 500, length 490 gives "10" in grey and 491 gives "9" in red.
    return {std::to_string(limit - length), length + 10 > limit};
}

std::optional<std::string> InputLengthLimit::cut(const TextInput& input) const {
    if (input.markedTextRange()) return std::nullopt;
    if (utf16Length(input.text()) <= limit) return std::nullopt;
    return cutToUtf16Length(input.text(), limit);
}

bool InputLengthLimit::showsCutMessage() { return Keyboard::shared()->inputLanguage() == "zh-Hans"; }

}  // namespace kv

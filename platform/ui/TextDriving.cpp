/*
 * Turns text and key presses into calls on the input that the visible keyboard serves, and teaches
 * the Driver to read the text of several view classes. Each typing helper looks the input up
 * through keyboardClient() and returns its error when there is none. Composition goes through
 * setMarkedText() and is finished by an insertText() that commits the chosen text.
 */
#include "ui/TextDriving.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Text.h"
#include "ui/BadgeView.h"
#include "ui/Driver.h"
#include "ui/EmojiLabel.h"
#include "ui/Keyboard.h"
#include "ui/MarkupLabel.h"
#include "ui/TextField.h"
#include "ui/TextInput.h"
#include "ui/TextView.h"
#include "ui/WebView.h"

namespace kv::driving {

namespace {

// A keyboard that is hidden, or up without a client, gives the same error, so a returned pointer
// is never null. Callers fetch it again for each step instead of keeping it.
Result<TextInput*> keyboardClient() {
    std::shared_ptr<Keyboard> keyboard = Keyboard::shared();
    TextInput* input = keyboard->isVisible() ? keyboard->client() : nullptr;
    if (!input) return Error{kFoundationErrorDomain, 1, "no keyboard is up: nothing takes typing"};
    return input;
}

// The text split into whole characters.
std::vector<std::string> characters(std::string_view text) {
    // Positions count UTF-16 units, not bytes: an emoji stored as a surrogate pair moves the index
    // by 2 but adds one entry.
    std::vector<std::string> out;
    const std::size_t length = utf16Length(text);
    for (std::size_t i = 0; i < length;) {
        Range c = rangeOfComposedCharacterSequence(text, i);
        // An empty or missing range would leave the index where it is and loop forever.
        if (!c.found() || c.length == 0) break;
        out.push_back(substringWithRange(text, c));
        i = c.end();
    }
    return out;
}

std::optional<std::string> nonEmpty(std::string s) {
    // Empty text becomes "no text", so a reader never reports an empty string.
    if (s.empty()) return std::nullopt;
    return s;
}

}  // namespace

void registerTextReaders() {
    // Safe to call for every view made: the flag lets the registrations run just once.
    static std::once_flag once;
    std::call_once(once, [] {
        Driver::registerTextReader("TextField", [](const View& v) -> std::optional<std::string> {
            auto* f = dynamic_cast<const TextField*>(&v);
            if (!f) return std::nullopt;
            // displayedText() gives bullets for a secure field, so the reader never returns the
            // secret itself.
            return nonEmpty(f->hasText() ? f->displayedText() : f->placeholder());
        });
        Driver::registerTextReader("TextView", [](const View& v) -> std::optional<std::string> {
            auto* t = dynamic_cast<const TextView*>(&v);
            return t ? nonEmpty(t->text()) : std::nullopt;
        });
        Driver::registerTextReader("MarkupLabel", [](const View& v) -> std::optional<std::string> {
            auto* m = dynamic_cast<const MarkupLabel*>(&v);
            return m ? nonEmpty(m->plainText()) : std::nullopt;
        });
        Driver::registerTextReader("BadgeView", [](const View& v) -> std::optional<std::string> {
            auto* b = dynamic_cast<const BadgeView*>(&v);
            return b ? nonEmpty(b->badgeText()) : std::nullopt;
        });
        Driver::registerTextReader("WebView", [](const View& v) -> std::optional<std::string> {
            auto* w = dynamic_cast<const WebView*>(&v);
            return w ? nonEmpty(w->pageTitle()) : std::nullopt;
        });
        Driver::registerTextReader("EmojiLabel", [](const View& v) -> std::optional<std::string> {
            auto* e = dynamic_cast<const EmojiLabel*>(&v);
            return e ? nonEmpty(e->text()) : std::nullopt;
        });
    });
}

Status typeInto(Driver& driver, const View& input, std::string_view text) {
    if (Status s = driver.tap(input); !s) return s;
    return typeText(text);
}

Status typeText(std::string_view text) {
    // When the keyboard goes away midway, the rest is not typed and the error is returned;
    // characters already inserted stay.
    for (const std::string& c : characters(text)) {
        // The focus may move while typing (return moves to the next field).
        auto input = keyboardClient();
        if (!input) return input.error();
        (*input)->insertText(c);
    }
    return {};
}

Status typeMarked(std::string_view keys) {
    auto input = keyboardClient();
    if (!input) return input.error();
    std::string marked;
    for (const std::string& c : characters(keys)) {
        // Each step passes the whole composition so far, with the caret at its end: "ni" sends "n"
        // with caret 1, then "ni" with caret 2.
        marked += c;
        (*input)->setMarkedText(marked, Range{utf16Length(marked), 0});
    }
    return {};
}

Status typeComposed(std::string_view keys, std::string_view committed) {
    if (Status s = typeMarked(keys); !s) return s;
    // Looked up afresh, since handling the marked text may have changed the focus.
    auto input = keyboardClient();
    if (!input) return input.error();
    (*input)->insertText(committed);
    return {};
}

Status pressReturn() {
    auto input = keyboardClient();
    if (!input) return input.error();
    (*input)->insertText("\n");
    return {};
}

Status pressBackspace(int times) {
    // A count of zero or less presses nothing and succeeds, even with no keyboard up.
    for (int i = 0; i < times; ++i) {
        auto input = keyboardClient();
        if (!input) return input.error();
        (*input)->deleteBackward();
    }
    return {};
}

Status clearText() {
    auto input = keyboardClient();
    if (!input) return input.error();
    // An open composition is ended first, so that the selection below covers plain text only.
    if ((*input)->markedTextRange()) (*input)->unmarkText();
    (*input)->setSelectedRange(Range{0, utf16Length((*input)->text())});
    (*input)->deleteBackward();
    return {};
}

}  // namespace kv::driving

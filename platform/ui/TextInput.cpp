/*
 * Keeps a UTF-8 string together with a selection, a composition and a held span, which are
 * measured in UTF-16 units and have to be moved together whenever the string changes. Typing,
 * deleting and composing work out a range and pass it to one routine that asks the owner, edits,
 * fixes the ranges and then notifies. Edits from code take separate paths that skip the question
 * and the change report but still redraw and update the candidate bar. The session functions wrap
 * the view's change of focus, so that the owner's hooks and the shared keyboard hear of it in a
 * fixed order.
 */
#include "ui/TextInput.h"

#include <cairo.h>

#include <algorithm>

#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "ui/InputInSight.h"
#include "ui/Keyboard.h"
#include "ui/KeyboardView.h"
#include "ui/View.h"

namespace kv {

namespace {

// The range clamped to the text and widened to whole code points.
Range clampRange(std::string_view text, Range r) {
    // A range that is not found becomes an empty one at the end of the text. Limiting the length
    // to what is left after the start also keeps a huge length from overflowing the sum.
    const std::size_t length = utf16Length(text);
    std::size_t start = r.found() ? std::min(r.location, length) : length;
    std::size_t end = std::min(start + std::min(r.length, length - start), length);
    // Offsets inside a surrogate pair move back to the pair's start.
    start = utf16OffsetFromByte(text, byteOffsetFromUtf16(text, start));
    std::size_t endByte = byteOffsetFromUtf16(text, end);
    std::size_t endBack = utf16OffsetFromByte(text, endByte);
    // In "a😀b" the range {1,1} ends at 2, inside the pair; the byte round trip gives 1, so the end
    // becomes 3 and the result is {1,2}.
    if (endBack < end) {
        // `end` fell inside a pair: take the whole pair.
        end = endBack + 2 <= length ? endBack + 2 : length;
    }
    return Range{start, end - start};
}

std::string replaced(std::string_view text, Range r, std::string_view replacement) {
    // The range counts UTF-16 units but the string is cut in bytes: {1,2} in "a😀b" is bytes 1 to
    // 5.
    Range bytes = byteRangeFromUtf16(text, r);
    std::string out;
    out.reserve(text.size() + replacement.size());
    out.append(text.substr(0, bytes.location));
    out.append(replacement);
    out.append(text.substr(bytes.end()));
    return out;
}

// The keyboard's candidate bar follows the composition, whoever typed it.
void keyboardHears(TextInput& input) {
    // Another input may hold the keyboard, or a custom view may stand in its place; neither should
    // react to this text, so both cases drop out.
    if (!input.isEditing() || !SharedInstance<Keyboard>::exists()) return;
    std::shared_ptr<Keyboard> keyboard = Keyboard::shared();
    if (keyboard->client() != &input) return;
    if (auto keys = std::dynamic_pointer_cast<SystemKeyboardView>(keyboard->view())) keys->compositionChanged();
}

}  // namespace

void drawTextCaret(cairo_t* cr, Point top, double height) {
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0, 122 / 255.0, 1, 1);
    cairo_rectangle(cr, top.x, top.y, 2, height);
    cairo_fill(cr);
    cairo_restore(cr);
}

TextInput::~TextInput() {
    // The derived object is already gone here and textInputView() is pure virtual, so the keyboard
    // gets just the pointer.
    if (editing_ && SharedInstance<Keyboard>::exists()) Keyboard::shared()->inputDestroyed(this);
}

void TextInput::setKeyboardType(KeyboardType type) {
    keyboardType_ = type;
}

void TextInput::setSecureTextEntry(bool secure) {
    if (secure_ == secure) return;
    secure_ = secure;
    // The stored text is the same, but the characters drawn differ, so a redraw is needed.
    textStorageDidChange();
}

void TextInput::reloadInputViews() {
    if (!editing_) return;
    Keyboard::shared()->inputViewsChanged(*this, textInputView());
}

// A composition stays marked when the caret moves, so the next insertText still replaces the
// marked range and not this selection.
void TextInput::setSelectedRange(Range range) {
    selection_ = clampRange(text_, range);
    textStorageDidChange();
}

std::string TextInput::markedText() const {
    return marked_ ? substringWithRange(text_, *marked_) : std::string();
}

bool TextInput::shouldChangeText(Range, const std::string&) {
    return true;
}

// Expects a range already clamped to the current text. The owner's textDidChange comes last
// because it may read or set the text, and by then text, marks and selection agree. Composing "ni"
// at the end of "ab" with {2,0} gives the mark {2,2} and the caret 4.
bool TextInput::applyEdit(Range range, const std::string& replacement, bool keepMarked,
                          Range markedSelection) {
    if (!shouldChangeText(range, replacement)) return false;
    text_ = replaced(text_, range, replacement);
    const std::size_t insertedLength = utf16Length(replacement);
    spanSeesEdit(range, insertedLength);
    if (keepMarked && insertedLength > 0) {
        marked_ = Range{range.location, insertedLength};
        Range inside = clampRange(replacement, markedSelection);
        selection_ = Range{range.location + inside.location, inside.length};
    } else {
        marked_.reset();
        selection_ = Range{range.location + insertedLength, 0};
    }
    textStorageDidChange();
    keyboardHears(*this);
    textDidChange();
    return true;
}

void TextInput::insertText(std::string_view text) {
    // The hooks run owner code that may drop the last reference to the view; this one holds it
    // until the call returns.
    std::shared_ptr<View> keep = textInputView().weak_from_this().lock();
    if (text == "\n") {
        // Return first commits a composition, as the platform's keyboards do.
        if (marked_) unmarkText();
        if (handleReturnKey()) return;
    }
    Range range = marked_ ? *marked_ : clampRange(text_, selection_);
    if (!applyEdit(range, std::string(text), false, {})) {
        // A refused commit leaves the composition's letters as plain text.
        if (marked_) {
            marked_.reset();
            textStorageDidChange();
            keyboardHears(*this);
        }
    }
}

void TextInput::deleteBackward() {
    std::shared_ptr<View> keep = textInputView().weak_from_this().lock();
    if (marked_) {
        std::string composing = markedText();
        // Shortening "nih" passes "ni" with the caret at 2. Removing the last letter passes an
        // empty text, which ends the composition.
        std::string shorter = deleteLastCharacter(composing);
        setMarkedText(shorter, Range{utf16Length(shorter), 0});
        return;
    }
    Range selection = clampRange(text_, selection_);
    Range range = selection;
    if (range.length == 0) {
        if (range.location == 0) return;
        // The whole character before the caret, never half an emoji.
        range = rangeOfComposedCharacterSequence(text_, range.location - 1);
        if (!range.found()) return;
    }
    applyEdit(range, std::string(), false, {});
}

void TextInput::setMarkedText(std::string_view text, Range selectedRange) {
    std::shared_ptr<View> keep = textInputView().weak_from_this().lock();
    Range range = marked_ ? *marked_ : clampRange(text_, selection_);
    // With nothing marked or selected there is nothing to remove, so the owner is not asked.
    if (text.empty() && !marked_ && range.length == 0) return;
    applyEdit(range, std::string(text), true, selectedRange);
}

void TextInput::unmarkText() {
    std::shared_ptr<View> keep = textInputView().weak_from_this().lock();
    if (!marked_) return;
    marked_.reset();
    // The caret stays where the selection inside the composition ended, which need not be the end
    // of the composition.
    selection_ = Range{selection_.end(), 0};
    textStorageDidChange();
    keyboardHears(*this);
    textDidChange();
}

void TextInput::replaceTextFromCode(std::string text) {
    if (span_) {
        // Code names no range: the edit is what differs between the texts,
        // read from the front (code appends, as a face key does).
        const std::size_t shorter = std::min(text.size(), text_.size());
        // Bytes are compared, so a match can stop inside a character: "é" and "è" share their
        // first byte. Both scans step back over continuation bytes to a character boundary.
        std::size_t front = 0;
        while (front < shorter && text[front] == text_[front]) ++front;
        while (front > 0 && front < text_.size() && (static_cast<unsigned char>(text_[front]) & 0xC0) == 0x80) --front;
        // The tail may not reach into the matched front, hence the limit of shorter - front. From
        // "aa" to "aaa" the front takes 2 and the tail 0, which reads as one unit added at 2.
        std::size_t back = 0;
        while (back < shorter - front && text[text.size() - 1 - back] == text_[text_.size() - 1 - back]) ++back;
        while (back > 0 && (static_cast<unsigned char>(text_[text_.size() - back]) & 0xC0) == 0x80) --back;
        const std::string_view old(text_);
        spanSeesEdit(Range{utf16Length(old.substr(0, front)), utf16Length(old.substr(front, old.size() - back - front))},
                     utf16Length(std::string_view(text).substr(front, text.size() - back - front)));
    }
    // The old text is replaced only now, as the span's offsets above are measured in it.
    text_ = std::move(text);
    marked_.reset();
    selection_ = Range{utf16Length(text_), 0};
    textStorageDidChange();
    keyboardHears(*this);
}

void TextInput::holdSpan(Range range) {
    span_ = clampRange(text_, range);
}

// Takes the range as it stood before the edit. With a span {5,3}, replacing {1,2} by 4 units moves
// it to 7; typing at 5 pushes it right, typing at 8 leaves it, and an edit of {6,1} drops it.
void TextInput::spanSeesEdit(Range range, std::size_t inserted) {
    if (!span_) return;
    if (range.location >= span_->end()) return;
    if (range.end() <= span_->location) {
        span_->location = span_->location - range.length + inserted;
        return;
    }
    span_.reset();
}

void TextInput::removeTextFromCode(Range range) {
    range = clampRange(text_, range);
    if (range.length == 0) return;
    text_ = replaced(text_, range, {});
    // What stood after the range moves back; what stood inside it goes.
    auto shifted = [&](std::size_t at) {
        // After removing {2,3}, offset 1 stays, 4 falls back to 2 and 7 becomes 4. A selection
        // {3,4} therefore ends up as {2,2}.
        if (at <= range.location) return at;
        return at >= range.end() ? at - range.length : range.location;
    };
    const std::size_t caret = shifted(selection_.location);
    selection_ = Range{caret, shifted(selection_.end()) - caret};
    if (marked_) {
        const std::size_t from = shifted(marked_->location), to = shifted(marked_->end());
        if (to > from)
            marked_ = Range{from, to - from};
        else
            marked_.reset();
    }
    spanSeesEdit(range, 0);
    textStorageDidChange();
    keyboardHears(*this);
}

// --- Editing session ----------------------------------------------------------------------------

bool TextInput::beginEditingSession(const std::function<bool()>& becomeInWindow) {
    View& view = textInputView();
    // Both are checked, because a session can still be open after its view has lost the focus.
    if (editing_ && view.isFirstResponder()) return true;
    if (!view.window() || !shouldBeginEditing()) return false;
    std::shared_ptr<Keyboard> keyboard = Keyboard::shared();
    // The handover opens before the focus moves and is closed again if the window refuses.
    keyboard->beginHandover();
    if (!becomeInWindow()) {
        keyboard->endHandover();
        return false;
    }
    editing_ = true;
    selection_ = Range{utf16Length(text_), 0};
    // didBeginEditing may destroy the view and this input with it, so no member is read afterwards
    // until this has been checked. The view must be owned by a shared_ptr, or it counts as gone
    // from the start.
    std::weak_ptr<View> alive = view.weak_from_this();
    if (keyboardShowsBeforeDidBegin()) {
        keyboard->inputDidBegin(*this, view);
        didBeginEditing();
    } else {
        didBeginEditing();
        if (!alive.expired()) keyboard->inputDidBegin(*this, view);
    }
    // The hook may also have ended the session again, hence the second test.
    if (!alive.expired() && editing_) input_in_sight::typingBegan(view);
    return true;
}

bool TextInput::endEditingSession(const std::function<bool()>& resignInWindow) {
    View& view = textInputView();
    if (!editing_) return resignInWindow();
    if (!shouldEndEditing()) {
        // The window may take the focus anyway (a forced end of editing, the
        // view leaving its window): finish the session then.
        std::weak_ptr<View> weak = view.weak_from_this();
        // Runs later from the loop, once the caller has settled the focus. Locking the view keeps
        // it alive while the session finishes, and a session that has ended meanwhile or kept its
        // focus is left alone.
        RunLoop::main().post([weak, this] {
            auto v = weak.lock();
            if (v && editing_ && !v->isFirstResponder()) finishEndingSession();
        });
        return false;
    }
    if (marked_) {
        // Leaving commits the composition as it stands; limits applied on
        // change see the committed text.
        unmarkText();
    }
    // If the window refuses, the session goes on, though the composition is already committed.
    if (!resignInWindow()) return false;
    finishEndingSession();
    return true;
}

// The flag drops first, so the hooks see isEditing() as false. On the forced path no commit came
// before, so the marks are cleared here and the letters stay as plain text without a change
// report.
void TextInput::finishEndingSession() {
    editing_ = false;
    marked_.reset();
    textStorageDidChange();
    didEndEditing();
    Keyboard::shared()->inputDidEnd(*this);
}

}  // namespace kv

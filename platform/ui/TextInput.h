// What the keyboard and the driver type into: the editable text of text fields
// and text views, with a selection, a marked (composing) range for input
// methods such as pinyin, the keyboard traits, a replaceable input view and
// the editing session that shows and hides the keyboard.
//
// Every keystroke asks the owner first (the delegate's should-change question)
// with the exact UTF-16 range it replaces and the replacement text:
//  - insertText replaces the marked text if there is any, else the selection;
//  - setMarkedText replaces the marked text (or the selection) with the new
//    composition, which stays marked;
//  - deleteBackward removes the selection, else the whole character before the
//    caret; during a composition it shortens the marked text instead;
//  - unmarkText commits the composition as it stands (the text is unchanged,
//    so nobody is asked), and reports a change, so that limits applied on
//    change see the committed text.
// Only edits made this way count as the user's; setting the text in code
// reports nothing, as on the platform.
//
// A held span is a stretch of the text the owner follows through the edits
// that come after, the user's and code's alike: an edit before it moves it,
// an edit inside or across it lets it go (its text is no longer what was
// held). It lets an owner tell text that stood there from text typed since.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Text.h"
#include "ui/Geometry.h"

typedef struct _cairo cairo_t;

namespace kv {

class View;

// The blinking bar both inputs draw at the caret (drawn steadily here).
void drawTextCaret(cairo_t* cr, Point top, double height);

enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
    DecimalPad,
};

enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };

class TextInput {
  public:
    virtual ~TextInput();

    // --- Traits ---------------------------------------------------------------------
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type);
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);

    // A view shown in the keyboard's place (the emoticon keyboard); null for
    // the system keyboard. While editing, reloadInputViews() swaps it in.
    const std::shared_ptr<View>& inputView() const { return inputView_; }
    void setInputView(std::shared_ptr<View> view) { inputView_ = std::move(view); }
    void reloadInputViews();

    // --- Text -------------------------------------------------------------------------
    // The text includes a composition in progress.
    const std::string& text() const { return text_; }
    bool hasText() const { return !text_.empty(); }
    // UTF-16 units; the caret is an empty range. Clamped to the text and moved
    // off the middle of a character.
    Range selectedRange() const { return selection_; }
    void setSelectedRange(Range range);
    std::optional<Range> markedTextRange() const { return marked_; }
    std::string markedText() const;
    bool isEditing() const { return editing_; }

    // --- A held span (see above) ------------------------------------------------------
    void holdSpan(Range range);
    void releaseSpan() { span_.reset(); }
    // Where the held span stands now; nothing once an edit touched it.
    std::optional<Range> heldSpan() const { return span_; }
    // Code removes `range`: no question, no change report; a composition, the
    // caret and a held span elsewhere keep standing on the same text.
    void removeTextFromCode(Range range);

    // --- Keystrokes (the keyboard, the driver) -------------------------------------
    // "\n" is the return key: a text field handles it, a text view inserts it.
    void insertText(std::string_view text);
    void deleteBackward();
    // `selectedRange` is the caret or selection inside the marked text. An
    // empty text ends the composition and removes it.
    void setMarkedText(std::string_view text, Range selectedRange);
    void unmarkText();

  protected:
    // The view that takes the input (the text field or text view itself).
    virtual View& textInputView() = 0;
    // The delegate's question; the default allows every change.
    virtual bool shouldChangeText(Range range, const std::string& replacement);
    // After a change by the user (also a commit of the composition).
    virtual void textDidChange() {}
    // After any change of the stored text, selection or marks: redraw here.
    virtual void textStorageDidChange() {}
    // The return key; true when handled (fields), false to insert "\n".
    virtual bool handleReturnKey() { return false; }

    // The editing session, used by becomeFirstResponder/resignFirstResponder of
    // the view. `becomeInWindow` / `resignInWindow` call the view base's
    // responder functions. The hooks say what the platform tells whom.
    bool beginEditingSession(const std::function<bool()>& becomeInWindow);
    bool endEditingSession(const std::function<bool()>& resignInWindow);
    virtual bool shouldBeginEditing() { return true; }
    virtual bool shouldEndEditing() { return true; }
    virtual void didBeginEditing() {}
    virtual void didEndEditing() {}
    // Text views hear of the keyboard before their did-begin, as on the platform.
    virtual bool keyboardShowsBeforeDidBegin() const { return false; }

    // Code sets the text: no question, no change report; marks end and the
    // caret goes to the end.
    void replaceTextFromCode(std::string text);

  private:
    // Replaces `range` after asking; true when it was applied.
    bool applyEdit(Range range, const std::string& replacement, bool keepMarked, Range markedSelection);
    // The held span after `range` of the text was replaced by `inserted` UTF-16 units.
    void spanSeesEdit(Range range, std::size_t inserted);
    void finishEndingSession();

    std::string text_;
    Range selection_{0, 0};
    std::optional<Range> marked_;
    std::optional<Range> span_;
    std::shared_ptr<View> inputView_;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    bool secure_ = false;
    bool editing_ = false;
};

}  // namespace kv

// A scrolling, multi-line editable text: font, colour, alignment, editable and
// selectable flags, the text container's inset, a delegate that is asked
// before every edit (so a screen can catch "\n", the return key) and told
// after it, and the platform's per-view notifications. The content size
// follows the text, so the view scrolls when the text is taller than it.
//
// Typing goes through TextInput; see there for the ranges the delegate sees.
// As on the platform, a text view hears of the keyboard (will-show) before
// its did-begin-editing.
#pragma once

#include <string>

#include "ui/ScrollView.h"
#include "ui/TextInput.h"
#include "ui/TextLayout.h"

namespace kv {

class TextView;

// Posted with the text view as the object.
inline constexpr const char kTextViewTextDidBeginEditingNotification[] =
    "UITextViewTextDidBeginEditingNotification";
inline constexpr const char kTextViewTextDidChangeNotification[] = "UITextViewTextDidChangeNotification";
inline constexpr const char kTextViewTextDidEndEditingNotification[] =
    "UITextViewTextDidEndEditingNotification";

// Every answer defaults to yes. Also the scroll view's delegate. Held without
// ownership: the owner clears the delegate before it goes.
class TextViewDelegate : public ScrollViewDelegate {
  public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual void textViewDidEndEditing(TextView&) {}
    // `range` in UTF-16 units of the current text; `text` replaces it ("\n" for return).
    virtual bool textViewShouldChangeTextInRange(TextView&, Range /*range*/, const std::string& /*text*/) {
        return true;
    }
    virtual void textViewDidChange(TextView&) {}
};

class TextView : public ScrollView, public TextInput {
  public:
    // Lines keep this far from the sides inside the container inset.
    static constexpr double kLineFragmentPadding = 5;

    TextView();
    explicit TextView(const Rect& frame);

    void setText(std::string text);
    // The system font at 12 points unless set, as on the platform.
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    bool isEditable() const { return editable_; }
    // A view that stops being editable while editing ends editing.
    void setEditable(bool editable);
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    // Top 8, bottom 8 unless set.
    const EdgeInsets& textContainerInset() const { return inset_; }
    void setTextContainerInset(const EdgeInsets& inset);

    TextViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TextViewDelegate* delegate);

    // The text's height within a width, insets included: what the content needs.
    double heightForWidth(double width) const;
    // The same for another text in this view's font and insets (one line when empty).
    double heightForText(std::string_view text, double width) const;
    // Where the caret sits, in content coordinates.
    Rect caretRect() const;

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    // The width asked for, the height of the text.
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void draw(cairo_t* cr, const Rect& dirty) override;

  protected:
    View& textInputView() override { return *this; }
    bool shouldChangeText(Range range, const std::string& replacement) override;
    void textDidChange() override;
    void textStorageDidChange() override;
    bool shouldBeginEditing() override;
    bool shouldEndEditing() override;
    void didBeginEditing() override;
    void didEndEditing() override;
    bool keyboardShowsBeforeDidBegin() const override { return true; }

  private:
    void setup();
    TextStyle textStyle() const;
    void updateContentSize();

    Font font_ = Font::system(12);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    EdgeInsets inset_{8, 0, 8, 0};
    TextViewDelegate* delegate_ = nullptr;
    bool editable_ = true;
    bool selectable_ = true;
};

}  // namespace kv

// A multi-line input that grows with its text from a minimum to a maximum
// number of lines (then scrolls), telling its delegate before and after each
// height change (animated over animationDuration when asked), with a
// placeholder shown while it is empty. It wraps an inner text view, which
// does the editing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/TextView.h"

namespace kv {

class GrowingTextView;
class Label;

// Every callback is optional. The two optional answers say "no answer" with
// nullopt, as a delegate that does not implement them: then return inserts a
// line break. Held without ownership: the owner clears the delegate before it goes.
class GrowingTextViewDelegate {
  public:
    virtual ~GrowingTextViewDelegate() = default;
    virtual bool growingTextViewShouldBeginEditing(GrowingTextView&) { return true; }
    virtual bool growingTextViewShouldEndEditing(GrowingTextView&) { return true; }
    virtual void growingTextViewDidBeginEditing(GrowingTextView&) {}
    virtual void growingTextViewDidEndEditing(GrowingTextView&) {}
    // An answer here decides every edit, return included.
    virtual std::optional<bool> growingTextViewShouldChangeTextInRange(GrowingTextView&, Range /*range*/,
                                                                       const std::string& /*text*/) {
        return std::nullopt;
    }
    virtual void growingTextViewDidChange(GrowingTextView&) {}
    // `height`: the inner text's new height (the view adds its content insets).
    virtual void growingTextViewWillChangeHeight(GrowingTextView&, double /*height*/) {}
    virtual void growingTextViewDidChangeHeight(GrowingTextView&, double /*height*/) {}
    // Asked for return when the edit question got no answer: true ends
    // editing instead of a line break, false lets the line break in.
    virtual std::optional<bool> growingTextViewShouldReturn(GrowingTextView&) { return std::nullopt; }
};

class GrowingTextView : public View, private TextViewDelegate {
  public:
    explicit GrowingTextView(const Rect& frame);
    ~GrowingTextView() override;

    const std::shared_ptr<TextView>& internalTextView() const { return textView_; }

    const std::string& text() const { return textView_->text(); }
    void setText(std::string text);
    // Removes `range` of the text from code, a composition elsewhere kept (TextInput::removeTextFromCode).
    void removeText(Range range);
    bool hasText() const { return textView_->hasText(); }
    void setFont(const Font& font);
    const Font& font() const { return textView_->font(); }
    void setTextColor(const Color& color) { textView_->setTextColor(color); }
    void setTextAlignment(TextAlignment alignment) { textView_->setTextAlignment(alignment); }
    bool isEditable() const { return textView_->isEditable(); }
    void setEditable(bool editable) { textView_->setEditable(editable); }
    void setReturnKeyType(ReturnKeyType type) { textView_->setReturnKeyType(type); }
    void setKeyboardType(KeyboardType type) { textView_->setKeyboardType(type); }

    const std::string& placeholder() const;
    void setPlaceholder(std::string placeholder);
    void setPlaceholderColor(const Color& color);

    // Lines (1 and 3 unless set); each sets the matching height.
    int minNumberOfLines() const { return minLines_; }
    void setMinNumberOfLines(int lines);
    int maxNumberOfLines() const { return maxLines_; }
    void setMaxNumberOfLines(int lines);
    double minHeight() const { return minHeight_; }
    double maxHeight() const { return maxHeight_; }
    bool animateHeightChange() const { return animate_; }
    void setAnimateHeightChange(bool animate) { animate_ = animate; }
    double animationDuration() const { return duration_; }
    void setAnimationDuration(double seconds) { duration_ = seconds; }
    // Room around the inner text view.
    const EdgeInsets& contentInset() const { return inset_; }
    void setContentInset(const EdgeInsets& inset);
    // The inner text view scrolls once the text is taller than the maximum.
    bool isScrollable() const { return scrollable_; }
    void setScrollable(bool on);

    GrowingTextViewDelegate* delegate() const { return delegate_; }
    void setDelegate(GrowingTextViewDelegate* delegate) { delegate_ = delegate; }

    // Measures the text again and changes the height when it must.
    void refreshHeight();

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;
    void layoutSubviews() override;

  private:
    double heightForLines(int lines) const;
    double measuredHeight() const;
    void resizeTo(double height);
    void updatePlaceholder();

    // The inner text view's delegate.
    bool textViewShouldBeginEditing(TextView&) override;
    bool textViewShouldEndEditing(TextView&) override;
    void textViewDidBeginEditing(TextView&) override;
    void textViewDidEndEditing(TextView&) override;
    bool textViewShouldChangeTextInRange(TextView&, Range range, const std::string& text) override;
    void textViewDidChange(TextView&) override;

    std::shared_ptr<TextView> textView_;
    std::shared_ptr<Label> placeholder_;
    GrowingTextViewDelegate* delegate_ = nullptr;
    EdgeInsets inset_;
    int minLines_ = 1;
    int maxLines_ = 3;
    double minHeight_ = 0;
    double maxHeight_ = 0;
    double duration_ = 0.1;
    bool animate_ = true;
    bool scrollable_ = true;
};

}  // namespace kv

// A one-line editable text: placeholder, border styles, a background image,
// left and right views and a clear button with their display modes, keyboard
// traits, secure entry, vertical alignment, a delegate that is asked before
// every edit, and the editing events and notifications of the platform.
//
// A tap makes it the first responder, which brings up the keyboard. Typing goes
// through TextInput (insertText, setMarkedText, deleteBackward); the delegate's
// should-change question sees the exact UTF-16 range and replacement. After a
// user's change it sends EditingChanged and posts the text-did-change
// notification; setText from code does neither.
#pragma once

#include <memory>
#include <string>

#include "ui/Control.h"
#include "ui/Image.h"
#include "ui/TextInput.h"
#include "ui/TextLayout.h"

namespace kv {

class Button;
class TextField;

// Posted with the field as the object.
inline constexpr const char kTextFieldTextDidBeginEditingNotification[] =
    "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char kTextFieldTextDidChangeNotification[] = "UITextFieldTextDidChangeNotification";
inline constexpr const char kTextFieldTextDidEndEditingNotification[] =
    "UITextFieldTextDidEndEditingNotification";

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };

// When an overlay view (left, right, clear button) shows.
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// Every answer defaults to yes. Held without ownership: the owner clears the
// delegate before it goes.
class TextFieldDelegate {
  public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // `range` in UTF-16 units of the current text; `replacement` replaces it.
    virtual bool textFieldShouldChangeCharactersInRange(TextField&, Range /*range*/,
                                                        const std::string& /*replacement*/) {
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

class TextField : public Control, public TextInput {
  public:
    TextField();
    explicit TextField(const Rect& frame);
    ~TextField() override;

    // --- Text --------------------------------------------------------------------------
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    // 70% grey unless set.
    const Color& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(const Color& color);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);

    // --- Look ----------------------------------------------------------------------------
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);
    // Drawn stretched over the bounds; not with the rounded-rect style.
    const ImagePtr& background() const { return background_; }
    void setBackground(ImagePtr image);
    const std::shared_ptr<View>& leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> view);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(TextFieldViewMode mode);
    const std::shared_ptr<View>& rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> view);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode mode);
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode mode);
    // The clear button (a subview while it shows).
    const std::shared_ptr<Button>& clearButton() const { return clearButton_; }

    TextFieldDelegate* delegate() const { return delegate_; }
    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }

    // --- Placement, overridable ----------------------------------------------------------------
    virtual Rect borderRectForBounds(const Rect& bounds) const;
    virtual Rect textRectForBounds(const Rect& bounds) const;
    virtual Rect placeholderRectForBounds(const Rect& bounds) const;
    virtual Rect editingRectForBounds(const Rect& bounds) const;
    virtual Rect clearButtonRectForBounds(const Rect& bounds) const;
    virtual Rect leftViewRectForBounds(const Rect& bounds) const;
    virtual Rect rightViewRectForBounds(const Rect& bounds) const;

    // The characters drawn: bullets for secure entry.
    std::string displayedText() const;

    // --- Responder and view -----------------------------------------------------------------
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void draw(cairo_t* cr, const Rect& dirty) override;

  protected:
    View& textInputView() override { return *this; }
    bool shouldChangeText(Range range, const std::string& replacement) override;
    void textDidChange() override;
    void textStorageDidChange() override;
    bool handleReturnKey() override;
    bool shouldBeginEditing() override;
    bool shouldEndEditing() override;
    void didBeginEditing() override;
    void didEndEditing() override;
    void stateDidChange() override;

  private:
    void setup();
    bool shows(TextFieldViewMode mode) const;
    bool clearButtonShows() const;
    void clearTapped();
    void placeOverlayView(const std::shared_ptr<View>& view, bool show, const Rect& rect);
    TextStyle textStyle() const;

    std::string placeholder_;
    Color placeholderColor_ = Color::white(0.7);
    Font font_ = Font::system(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    ImagePtr background_;
    std::shared_ptr<View> leftView_;
    std::shared_ptr<View> rightView_;
    std::shared_ptr<Button> clearButton_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    TextFieldDelegate* delegate_ = nullptr;
};

}  // namespace kv

// The multi-line text box of the forms: while it is empty and not being
// edited it shows a hint in a light colour, which goes away when editing
// begins and comes back when editing ends with nothing typed. Reading its
// text while the hint shows gives "".
#pragma once

#include <memory>
#include <string>

#include "foundation/NotificationCenter.h"
#include "ui/TextView.h"

namespace kv {

class PlaceHolderTextView : public TextView {
  public:
    PlaceHolderTextView();
    explicit PlaceHolderTextView(const Rect& frame);
    static std::shared_ptr<PlaceHolderTextView> initWithFrame(const Rect& frame);

    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    const Color& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(const Color& color) { placeholderColor_ = color; }
    const Color& realTextColor() const { return realTextColor_; }
    void setRealTextColor(const Color& color) { realTextColor_ = color; }

    // What the box types into: "" while the hint shows.
    std::string text() const;
    void setText(std::string text);
    // What the text view holds, the hint included.
    const std::string& realText() const { return TextView::text(); }
    // While the hint shows, only the placeholder colour is applied; any other
    // colour is kept for typed text.
    void setTextColor(const Color& color);
    bool showsPlaceholder() const { return realText() == placeholder_; }

    // The editing notification handlers.
    void beginEditing();
    void endEditing();
    using TextView::endEditing;  // the view's endEditing(force) stays reachable

  private:
    void awakeFromNib();

    std::string placeholder_;
    Color placeholderColor_ = Color::lightGray();
    Color realTextColor_ = Color::black();
    ObserverSet observers_;
};

}  // namespace kv

// The base of gesture recognisers as far as views need it: attachment to one
// view and an enabled flag. Minimal on purpose: the gestures code extends this
// class (states, touch handling, delegate, require-to-fail) and the window
// routes touches through the recognisers of the hit view and its ancestors.
#pragma once

namespace kv {

class View;

class GestureRecognizer {
  public:
    GestureRecognizer() = default;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;
    virtual ~GestureRecognizer();

    // The view it is attached to; null when detached (or the view is gone).
    View* view() const { return view_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

  protected:
    // After the recogniser was attached to a view or detached (null).
    virtual void didChangeView(View* view);

  private:
    friend class View;
    View* view_ = nullptr;
    bool enabled_ = true;
};

}  // namespace kv

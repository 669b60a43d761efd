// The one level-upgrade banner, as far as the app shell shows it: a dark-grey
// overlay (alpha 0.7) holding the banner over the application window, and its
// removal. The rewards subsystem draws the banner's content.
#pragma once

#include <memory>

namespace kv {

class View;

class GradeUpdateView {
  public:
    // Made once; any thread.
    static std::shared_ptr<GradeUpdateView> sharedInstance();

    // Puts the overlay over the key window (once; again after viewHide).
    void updataGrade();
    // Removes the overlay from the window.
    void viewHide();

    // The overlay while it shows, else nullptr.
    std::shared_ptr<View> overlay() const;

  private:
    std::shared_ptr<View> overlay_;
};

}  // namespace kv

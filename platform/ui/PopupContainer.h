// The modal pop-up container: one for the app. It dims the key window, shows a
// card (the caller's view) in the middle with a small pop, optionally with a
// round close button at its corner (it moves with the card) and closing on a
// tap outside, and closes when code hides it. Showing another card replaces the one shown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/View.h"

namespace kv {

class Backdrop;
class Button;

class PopupContainer : public std::enable_shared_from_this<PopupContainer> {
  public:
    static constexpr double kAnimationDuration = 0.2;

    static std::shared_ptr<PopupContainer> shared();

    void showWithContentView(std::shared_ptr<View> content, bool animated = true);
    // `completion` runs once, when the card is gone (at once when none shows).
    void hide(bool animated = true, std::function<void()> completion = {});
    bool isShowing() const { return showing_; }
    const std::shared_ptr<View>& contentView() const { return content_; }
    // The close button of the card shown now (null when it has none).
    std::shared_ptr<Button> closeButton() const;

    // On unless set.
    bool showCloseButton() const { return showCloseButton_; }
    void setShowCloseButton(bool on) { showCloseButton_ = on; }
    bool tapOutsideToDismiss() const { return tapOutside_; }
    void setTapOutsideToDismiss(bool on) { tapOutside_ = on; }
    // Kept for the screens: there is no device rotation here.
    bool shouldRotate() const { return shouldRotate_; }
    void setShouldRotate(bool on) { shouldRotate_ = on; }
    const Color& modalBackgroundColor() const { return dim_; }
    void setModalBackgroundColor(const Color& color) { dim_ = color; }

  private:
    void removeNow();
    void followCard();

    std::weak_ptr<Backdrop> backdrop_;
    std::shared_ptr<View> content_;
    std::shared_ptr<Button> close_;
    std::function<void(View&, Point)> cardWatcher_;
    Color dim_ = Color(0, 0, 0, 0.5);
    std::uint64_t generation_ = 0;
    bool showing_ = false;
    bool hiding_ = false;
    bool showCloseButton_ = true;
    bool tapOutside_ = true;
    bool shouldRotate_ = true;
};

}  // namespace kv

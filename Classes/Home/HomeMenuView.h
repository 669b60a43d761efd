// A full-screen pop-out menu over the top screen: a blurred background down
// to the tab bar fades in and up to five buttons fly in from both sides to
// fixed places. A button zooms out, closes the menu and runs its action; a
// tap elsewhere flies the buttons back out. Owners hook blocks to showing
// and hiding. Nothing shows it yet; the app delegate keeps a slot for it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ui/Image.h"
#include "ui/View.h"

namespace kv {

class Button;
class ImageView;
class RVBlurView;
class ViewController;

class HomeMenuView : public View {
  public:
    using Block = std::function<void()>;
    static constexpr std::size_t kCapacity = 5;

    static std::shared_ptr<HomeMenuView> initWithFrame(const Rect& frame);
    explicit HomeMenuView(const Rect& frame);

    // The places of button i, shown and hidden, on a screen of that height
    // (taller than 560: 50 lower), and its delay.
    static Point insideItemsPoint(std::size_t index, double screenHeight);
    static Point outsideItemsPoint(std::size_t index, double screenHeight);
    static double delayInterval(std::size_t index);

    // Adds a button (none beyond the fifth: the menu has five places).
    std::shared_ptr<Button> addMenuButtonWithTitle(const std::string& title, ImagePtr iconImage,
                                                   const std::function<void(Button&)>& configItemBlock,
                                                   Block buttonActionBlock);
    void show();
    void dismissWithSelectedButton(const std::shared_ptr<Button>& button);
    void dismissSelfWithAnimationDuration(double duration);
    void configButtonsFrameAsReadyForShow();
    void didMoveToSuperview() override;

    // The top screen: the key window's root, through its presented screens.
    static std::shared_ptr<ViewController> topViewController();
    // A picture of the top screen's view above the tab bar.
    static ImagePtr getAppSplashImage();

    Block executeBlockWhenToShow;
    Block executeBlockWhenHidden;
    Block executeBlockAfterHidden;
    bool isShowing = false;
    std::shared_ptr<ImageView> backgroundView;
    std::vector<std::shared_ptr<Button>> buttonItems;
    const std::shared_ptr<RVBlurView>& blurView();

  private:
    void showMuenItems();
    void handleBackgroundImageViewWhenShows();
    void fadeInOrFadeOutBackgroundImageViewWithFlag(bool flag, double duration);
    void hiddenMenuItemsWithTimeDuration(double duration, Block finished);
    double screenHeight() const;

    std::vector<Block> actions_;
    std::shared_ptr<RVBlurView> blurView_;
    bool blurInserted_ = false;
    std::mutex counterLock_;
};

}  // namespace kv

// The guide: three full-screen pictures swiped through, a page indicator that
// floats on the application window while the guide is shown, and a start
// button on the last page. Closing it after a version's first launch leads a
// user without a channel to the channel chooser.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/ScrollView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class Label;
class PageControl;

class WelComeViewController : public ViewController, public ScrollViewDelegate {
  public:
    static std::shared_ptr<WelComeViewController> init();

    // Title of the start button; "开始体验" when empty. Set before presenting.
    std::string buttonTitle;
    // Set when opened again from the about page: closing then only closes.
    bool isFirstLoad = false;

    const std::shared_ptr<ScrollView>& mainScorllView();
    std::shared_ptr<Button> startButton();
    // The page indicator on the window; null once the guide closed.
    const std::shared_ptr<PageControl>& pageControl() const { return pageControl_; }

    // The picture name of a page (1..3) for a screen of the given height.
    static std::string pictureName(int page, double screenHeight);

    void startBtnAction();
    void pageTurn();

    void loadView() override;
    void viewDidLoad() override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewWillBeginDecelerating(ScrollView& scrollView) override;

  private:
    std::shared_ptr<ScrollView> mainScorllView_;
    std::weak_ptr<Button> startButton_;
    std::shared_ptr<Button> startButtonHeld_;
    std::shared_ptr<PageControl> pageControl_;
    std::shared_ptr<Label> laber_;
    bool closing_ = false;
};

}  // namespace kv

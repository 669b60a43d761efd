// The main screen's tab controller: one controller per tab shown above the
// app's own tab bar; a tap asks the delegate first, and a second tap on the
// selected tab takes its navigation stack back to the root.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "Shell/TavorTabBar.h"
#include "ui/ViewController.h"

namespace kv {

class TavorTabBarController;

class TavorTabBarControllerDelegate {
  public:
    virtual ~TavorTabBarControllerDelegate() = default;
    // Asked before a tapped tab is selected; false keeps the current tab.
    virtual bool tabBarControllerShouldSelectViewController(TavorTabBarController& /*tabs*/,
                                                            ViewController& /*controller*/) {
        return true;
    }
    // Told after a tab's view was put on screen.
    virtual void tabBarControllerDidSelectViewController(TavorTabBarController& /*tabs*/,
                                                         ViewController& /*controller*/) {}
};

class TavorTabBarController : public ViewController, public TavorTabBarDelegate {
  public:
    static constexpr double kBarHideDuration = 0.3;

    static std::shared_ptr<TavorTabBarController> initWithViewControllers(
        std::vector<std::shared_ptr<ViewController>> viewControllers,
        std::vector<std::shared_ptr<Button>> tabBarItemButtons);
    // The bar's buttons are made from image dictionaries.
    static std::shared_ptr<TavorTabBarController> initWithViewControllers(
        std::vector<std::shared_ptr<ViewController>> viewControllers,
        const std::vector<TabImageDic>& imageArray);

    TavorTabBarController();
    ~TavorTabBarController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return viewControllers_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
    const std::shared_ptr<TavorTabBar>& tabBar() const { return tabBar_; }

    std::size_t selectedIndex() const { return selectedIndex_; }
    // Shows the tab at its root screen, without asking the delegate.
    void setSelectedIndex(std::size_t index);
    // Null when the selected index names no controller.
    std::shared_ptr<ViewController> selectedViewController() const;

    // Not owned; the owner clears it before it goes.
    TavorTabBarControllerDelegate* delegate = nullptr;

    // The last value given to hidesTabBar.
    bool tabBarHidden() const { return tabBarHidden_; }
    // Slides the bar off the bottom (or back), the selected tab's view following its top edge.
    void hidesTabBar(bool hide, bool animated);

    // The controller's view, and the view inside it that holds the selected tab's view.
    const std::shared_ptr<View>& containerView() const { return containerView_; }
    const std::shared_ptr<View>& transitionView() const { return transitionView_; }

    // A controller with a tab made from an image dictionary; an index beyond the count does nothing.
    void insertViewController(const std::shared_ptr<ViewController>& controller, const TabImageDic& imageDic,
                              std::size_t index);
    void removeViewControllerAtIndex(std::size_t index);
    // Transparent: the tabs' content reaches under the bar.
    void setTabBarTransparent(bool transparent);
    // Selects or deselects the selected tab's button of the application's tab bar.
    void changeCurrentTabBarButtonSelectionState(bool selected);

    void loadView() override;
    void viewDidLoad() override;

    bool tabBarShouldSelectIndex(TavorTabBar& bar, std::size_t index) override;
    void tabBarDidSelectIndex(TavorTabBar& bar, std::size_t index) override;

  private:
    void adoptTabBar(std::shared_ptr<TavorTabBar> bar);
    void displayViewAtIndex(std::size_t index);

    std::vector<std::shared_ptr<ViewController>> viewControllers_;
    std::shared_ptr<TavorTabBar> tabBar_;
    std::shared_ptr<View> containerView_;
    std::shared_ptr<View> transitionView_;
    std::size_t selectedIndex_ = 0;
    bool tabBarHidden_ = false;
};

// The first TavorTabBarController up the controller's parent chain, or null.
TavorTabBarController* tavorTabBarController(const ViewController& controller);

}  // namespace kv

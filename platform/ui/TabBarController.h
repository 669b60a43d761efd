// Tabs: a list of controllers of which the selected one fills the view above
// a 49-point tab bar. Selection by code (setSelectedIndex) or by a tap on the
// bar, which asks the delegate first and tells it after; a tap on the selected
// tab takes a navigation controller back to its root. The bar can be hidden
// (animated), and it hides while the selected navigation controller shows a
// controller that hides the bottom bar when pushed.
//
// Switching tabs: old viewWillDisappear, new viewWillAppear, old
// viewDidDisappear, new viewDidAppear, all at once (tab switches do not
// animate). Only the selected controller's view is in the tab controller's
// view; the others keep their state (a navigation stack stays as it was).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "ui/TabBar.h"
#include "ui/ViewController.h"

namespace kv {

class TabBarController;

class TabBarControllerDelegate {
  public:
    virtual ~TabBarControllerDelegate() = default;
    // Asked before a tapped tab is selected; false keeps the selection.
    virtual bool shouldSelectViewController(TabBarController& /*tabs*/, ViewController& /*controller*/) {
        return true;
    }
    // Told after a tap selected a tab (also the already selected one).
    virtual void didSelectViewController(TabBarController& /*tabs*/, ViewController& /*controller*/) {}
};

class TabBarController : public ViewController {
  public:
    static constexpr double kBarHideDuration = 0.3;
    static constexpr std::size_t kNoSelection = static_cast<std::size_t>(-1);

    TabBarController();
    ~TabBarController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return controllers_; }
    // Null entries and repeats are dropped. The selection stays on the same
    // controller when it is still there, else moves to the first tab.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);

    // kNoSelection without controllers.
    std::size_t selectedIndex() const { return selected_; }
    // Selects by code: no delegate call. An index out of range does nothing.
    void setSelectedIndex(std::size_t index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const ViewController* controller);

    // Not owned; the owner clears it before it goes.
    TabBarControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(TabBarControllerDelegate* delegate) { delegate_ = delegate; }

    // Made with the controller, so its look can be set before the view loads.
    const std::shared_ptr<TabBar>& tabBar() const { return bar_; }
    // Hidden by code; animated, the bar slides down off the screen over kBarHideDuration.
    bool isTabBarHidden() const { return hiddenByCode_; }
    void setTabBarHidden(bool hidden, bool animated = false);
    // Whether the bar is on screen now (hidden neither by code nor by a push).
    bool isTabBarVisible() const { return !barOff_; }
    // The height the bar takes at the bottom: TabBar::kHeight, or 0 while hidden.
    double tabBarHeight() const;
    // Where the selected controller's view goes, in this controller's view.
    Rect contentFrame() const;

    // A tap on tab `index`, as the bar's buttons report it: the delegate gate,
    // the selection (a second tap on a navigation tab pops it to its root),
    // then the delegate's did-select.
    void tabTapped(std::size_t index);

    // Told by a child: its tab bar item was replaced, or (a navigation
    // controller) whether it hides the bottom bar changed.
    void tabBarItemsChanged();
    void childBottomBarChanged(bool animated);

    void loadView() override;
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }

  protected:
    std::vector<ViewController*> childViewControllersForAppearance() const override;
    void appearanceWillChange(bool appearing, bool animated) override;

  private:
    class ContainerView;

    void showSelected(const std::shared_ptr<ViewController>& old);
    void layoutContainer();
    void applyBarPosition(bool animated);
    Rect barFrame() const;

    std::vector<std::shared_ptr<ViewController>> controllers_;
    std::size_t selected_ = kNoSelection;
    std::shared_ptr<TabBar> bar_;
    std::weak_ptr<ViewController> shown_;
    TabBarControllerDelegate* delegate_ = nullptr;
    bool hiddenByCode_ = false;
    bool barOff_ = false;  // where the bar was last put
};

}  // namespace kv

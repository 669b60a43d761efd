// A stack of controllers shown one at a time under a navigation bar: push,
// pop, pop to the root or to a given controller, animated (sliding over
// kTransitionDuration on the run loop's clock) or at once, with a delegate told
// before and after a controller is shown.
//
// The bar's look comes from the appearance registry (see NavigationBar.h),
// also from settings made only inside this controller's class or a parent's.
//
// Layout (the platform's from system version 7 on, with an opaque bar): the
// bar sits under the 20-point status bar strip at y 20 and its background
// fills that strip too; the top controller's view starts under the bar, at
// y 64, and fills the rest of the navigation controller's view. With the bar
// hidden it fills the whole view. Inside a tab bar controller the tab bar is
// hidden while any controller of the stack hides the bottom bar when pushed.
//
// Life cycle: the stack's controllers are the children. A push calls the new
// one's willMoveToParent at once and didMoveToParent after the transition; a
// pop calls willMoveToParent(nullptr) at once and removes the child (so
// didMoveToParent(nullptr)) after it. On screen: delegate willShow, old
// viewWillDisappear, new viewWillAppear, ... old viewDidDisappear, new
// viewDidAppear, delegate didShow. A new change while a transition runs first
// ends the running one. Off screen the stack changes without appearance calls;
// the delegate hears of the top controller when the navigation controller appears.
#pragma once

#include <memory>
#include <vector>

#include "ui/NavigationBar.h"
#include "ui/ViewController.h"

namespace kv {

class NavigationController;

class NavigationControllerDelegate {
  public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController& /*navigation*/, ViewController& /*controller*/,
                                        bool /*animated*/) {}
    virtual void didShowViewController(NavigationController& /*navigation*/, ViewController& /*controller*/,
                                       bool /*animated*/) {}
};

class NavigationController : public ViewController {
  public:
    static constexpr double kTransitionDuration = 0.35;
    static constexpr double kBarHideDuration = 0.2;

    static std::shared_ptr<NavigationController> initWithRootViewController(
        std::shared_ptr<ViewController> root);

    NavigationController();
    ~NavigationController() override;

    // --- The stack -------------------------------------------------------------------
    // Bottom (root) to top.
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    // Replaces the stack; the new top is shown as a push (or as a pop when it
    // was in the stack already). Null entries and repeats are dropped.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    std::shared_ptr<ViewController> topViewController() const;
    // The controller presented over the top of the stack (the top of its
    // chain), or else the top controller.
    std::shared_ptr<ViewController> visibleViewController() const;

    // Refused (false) for null, a controller already in a container or
    // presented, and another navigation controller.
    bool pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    // The popped controller; null when only the root is left.
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    // The popped controllers, bottom to top; empty when `controller` is the
    // top already or not in the stack.
    std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller,
                                                                     bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    // A push or pop whose animation still runs.
    bool isTransitioning() const;

    // Not owned; the owner clears it before it goes.
    NavigationControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(NavigationControllerDelegate* delegate) { delegate_ = delegate; }

    // --- The bar ---------------------------------------------------------------------------
    // Made with the controller, so its look can be set before the view loads.
    const std::shared_ptr<NavigationBar>& navigationBar() const { return bar_; }
    bool isNavigationBarHidden() const { return barHidden_; }
    // Animated, the bar slides up off the screen (or back) over kBarHideDuration.
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // Where the top controller's view goes, in this controller's view.
    Rect contentFrame() const;

    // --- Internals the containers share --------------------------------------------------
    // Whether the stack wants the tab bar of an enclosing tab bar controller hidden.
    bool hidesBottomBar() const;

    void loadView() override;
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }

  protected:
    std::vector<ViewController*> childViewControllersForAppearance() const override;
    void appearanceWillChange(bool appearing, bool animated) override;
    void appearanceDidEnd(bool appeared, bool animated) override;

  private:
    class ContainerView;
    enum class Direction { Push, Pop };

    // Shows the stack's new top in place of the shown one; `added` get
    // didMoveToParent and `leaving` leave the controller when it ends.
    void showTop(bool animated, Direction direction, std::vector<std::shared_ptr<ViewController>> added,
                 std::vector<std::shared_ptr<ViewController>> leaving);
    void layoutContainer();
    void updateBarItems();
    void updateBottomBar(bool animated);
    Rect barFrame(bool hidden) const;
    double statusBarOffset() const;
    void settleTransition();
    // Tells the bar which controller classes it sits in (for the appearance registry).
    void updateAppearanceContainers();
    void announceWillShow(const std::shared_ptr<ViewController>& top, bool animated);
    void announceDidShow(const std::shared_ptr<ViewController>& top, bool animated);

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<ControllerTransition> transition_;
    // The controller the view shows (the top unless a change is pending).
    std::weak_ptr<ViewController> shown_;
    // The top the delegate last heard of as shown; told again when another
    // top appears with this controller.
    std::weak_ptr<ViewController> announced_;
    bool announcePending_ = false;
    NavigationControllerDelegate* delegate_ = nullptr;
    bool barHidden_ = false;
};

}  // namespace kv

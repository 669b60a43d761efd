// A screen's controller: it owns the screen's root view (made on first use),
// hears the view's life cycle (load, will/did appear and disappear, unload
// under memory pressure), holds the title and the items the navigation and tab
// bars show, contains child controllers and presents other controllers modally.
//
// Controllers are owned by std::shared_ptr and made with std::make_shared<T>().
// Ownership runs downwards: a parent owns its children, a presenting controller
// owns the one it presents, a window owns its root. The links upwards
// (parentViewController, presentingViewController) are plain pointers that are
// cleared when the owner lets go.
//
// Appearance: every controller is Disappeared, Appearing, Appeared or
// Disappearing. beginAppearanceTransition/endAppearanceTransition move it and
// call viewWillAppear..viewDidDisappear; a call that does not change the state
// calls nothing, so the callbacks always pair up. Containers call these for
// their children. A child whose parent forwards appearance automatically (the
// default) also appears when its view enters the window while the parent is on
// screen, and disappears when its view leaves it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Geometry.h"
#include "ui/Responder.h"
#include "ui/View.h"

namespace kv {

class ControllerTransition;

class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;

enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

// How transitionFromViewController shows the change.
enum class ViewTransitionStyle { None, CrossDissolve, FlipFromLeft, FlipFromRight };

class ViewController : public Responder,
                       public ViewControllerWindowHooks,
                       public std::enable_shared_from_this<ViewController> {
  public:
    using Completion = std::function<void()>;

    // Seconds an animated modal presentation or dismissal takes.
    static constexpr double kModalTransitionDuration = 0.4;

    ViewController();
    ~ViewController() override;

    // The dynamic class name without namespaces ("NavigationController").
    const std::string& className() const;

    // --- The view ------------------------------------------------------------------
    // Loads the view when it is not loaded (loadView, then viewDidLoad).
    const std::shared_ptr<View>& view();
    // The view without loading it (null when not loaded).
    const std::shared_ptr<View>& viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return view_ != nullptr; }
    // Replaces the view without the load callbacks; null unloads it silently.
    void setView(std::shared_ptr<View> view);

    // Makes the view; the default is a plain, clear view of the screen's size
    // that follows its superview's size. An override calls setView().
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}

    // Memory pressure. The default unloads the view when it is loaded and not
    // in a window (viewWillUnload, the view goes, viewDidUnload); the next
    // view() loads it again. Overrides call the base.
    virtual void didReceiveMemoryWarning();
    virtual void viewWillUnload() {}
    virtual void viewDidUnload() {}
    // Tells every live controller, parents before their children (the
    // application calls this when the system runs short of memory).
    static void broadcastMemoryWarning();

    // --- Appearance ------------------------------------------------------------------
    // Containers (and the window, for its root) call these around showing or
    // hiding a controller's view. Appearing loads the view. Calls that do not
    // change the state are ignored; appearing during a disappearance (and the
    // other way round) turns it around.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    AppearanceState appearanceState() const { return appearance_; }
    // Appeared or appearing.
    bool isOnScreen() const;
    // Whether appearance reaches the children on its own: those whose views
    // are inside this controller's view, and a child whose view enters or
    // leaves the window while this one is on screen. Containers that call
    // the children's transitions themselves answer false.
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }

    // --- Title and bar items ---------------------------------------------------------
    const std::string& title() const { return title_; }
    // Also the title of the navigation item and the tab bar item.
    void setTitle(std::string title);
    // Made on first use, titled with the controller's title.
    const std::shared_ptr<NavigationItem>& navigationItem();
    const std::shared_ptr<TabBarItem>& tabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem> item);
    // Pushed onto a navigation controller inside a tab bar controller, this
    // controller (and every one pushed above it) hides the tab bar.
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }

    // --- Child containment ---------------------------------------------------------
    ViewController* parentViewController() const { return parent_; }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    // Calls child->willMoveToParentViewController(this) (after taking it from
    // a former parent); the caller adds the view and then calls
    // child->didMoveToParentViewController(this). Refuses this controller and its ancestors.
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    // Calls didMoveToParentViewController(nullptr) after leaving; the caller
    // calls willMoveToParentViewController(nullptr) first and removes the view.
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* /*parent*/) {}
    virtual void didMoveToParentViewController(ViewController* /*parent*/) {}
    // The nearest navigation / tab bar controller up the parent chain (not
    // through presentations, as on the platform).
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;

    // Swaps two children of this controller: `to` (already a child) takes the
    // place of `from` in from's superview. from disappears and to appears;
    // `animations` runs at the start; after `duration` (at once when 0)
    // from's view leaves and `completion` runs with finished = true. The
    // caller handles containment (willMove before, removeFromParent after).
    // Refused (false, nothing runs) when either is not a child or from's view
    // is not in a view.
    bool transitionFromViewController(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, double duration,
                                      ViewTransitionStyle style, std::function<void()> animations,
                                      std::function<void(bool finished)> completion);

    // --- Modal presentation ------------------------------------------------------------
    // Presents `controller` over everything in this controller's window: its
    // view fills the window above the presenter's. The presenter is the top of
    // this controller's parent chain; when that already presents a controller,
    // or is not in a window, or `controller` is already shown somewhere, the
    // call is refused (false; completion does not run). The presenter
    // disappears, the new one appears; `completion` runs once the transition
    // has ended (kModalTransitionDuration when animated, else at once). Then
    // the presenter's view leaves the window until the dismissal (a view held
    // by another view stays, covered). A presentation or dismissal while
    // another still runs ends the running one first.
    bool presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               Completion completion = {});
    // Dismisses the controller this one (or the top of its parent chain)
    // presents, with every controller presented above it; without one,
    // dismisses the presented controller this one belongs to. Only the top of
    // the chain is seen leaving; the presenter appears. `completion` runs once
    // (at once when there is nothing to dismiss).
    void dismissViewControllerAnimated(bool animated, Completion completion = {});
    // The controller presented by this one or by the top of its parent chain.
    const std::shared_ptr<ViewController>& presentedViewController() const;
    // The presenter of this controller, or of the nearest presented ancestor.
    ViewController* presentingViewController() const;

    // --- Responder chain ------------------------------------------------------------------
    // The presenter for a presented controller; else the view's superview
    // (the window for a window's root).
    Responder* nextResponder() const override;

    // --- Class tests ------------------------------------------------------------------------
    template <class T>
    bool isKindOf() const {
        return dynamic_cast<const T*>(this) != nullptr;
    }

  protected:
    // The children that follow this controller's appearance. By default (with
    // automatic forwarding) those whose loaded views lie inside this
    // controller's view; containers return their visible child.
    virtual std::vector<ViewController*> childViewControllersForAppearance() const;
    // Run around this controller's own appearance callbacks: will before
    // viewWillAppear/viewWillDisappear (containers end their own transitions
    // here so the children settle first), did after the children's did-calls.
    virtual void appearanceWillChange(bool /*appearing*/, bool /*animated*/) {}
    virtual void appearanceDidEnd(bool /*appeared*/, bool /*animated*/) {}

  private:
    // Where a presenter's view was before a full-screen presentation took it
    // out of the window (kept by the presented controller).
    struct PresenterHome {
        std::weak_ptr<View> superview;
        Rect frame;
        bool wasOnScreen = false;  // only then does it appear again on dismissal
    };

    void rootViewWillMoveToWindow(View* newWindow) override;
    void rootViewDidMoveToWindow() override;
    // The top of the parent chain (this one when it has no parent).
    ViewController* rootOfParentChain();
    const ViewController* rootOfParentChain() const;
    void unloadView();
    void applyTitleToItems();

    std::shared_ptr<View> view_;
    ViewController* parent_ = nullptr;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    ViewController* presenting_ = nullptr;
    PresenterHome presenterHome_;
    std::shared_ptr<ControllerTransition> childTransition_;

    std::string title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    bool hidesBottomBarWhenPushed_ = false;

    AppearanceState appearance_ = AppearanceState::Disappeared;
    bool appearanceAnimated_ = false;
    // Set between a window move's will and did when the move began our transition.
    bool movedIn_ = false;
    bool movedOut_ = false;
    bool loading_ = false;
};

// The first controller of type T in `list` (bottom of a stack first), or null.
template <class T>
std::shared_ptr<T> findViewController(const std::vector<std::shared_ptr<ViewController>>& list) {
    for (const auto& c : list) {
        if (auto t = std::dynamic_pointer_cast<T>(c)) return t;
    }
    return nullptr;
}

// The last controller of type T in `list` (nearest the top of a stack), or null.
template <class T>
std::shared_ptr<T> findLastViewController(const std::vector<std::shared_ptr<ViewController>>& list) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (auto t = std::dynamic_pointer_cast<T>(*it)) return t;
    }
    return nullptr;
}

}  // namespace kv

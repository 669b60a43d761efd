/*
 * Runs a controller's life: its view is made on first use and can be dropped on a memory warning,
 * and its appearance state moves through paired begin and end calls that pass down to children.
 * Two structures hang off it, the parent and child tree and the presenter and presented chain.
 * Both own downwards through shared pointers and point back up with plain ones, which have to be
 * cleared by hand. Modal calls act on the root of the parent tree, and the block given to
 * ControllerTransition::start does the second half of each move: end callbacks, removal of views,
 * clearing of links.
 */
#include "ui/ViewController.h"

#include <algorithm>
#include <utility>

#include "foundation/Log.h"
#include "ui/Animation.h"
#include "ui/ControllerTransition.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/PresentationStyle.h"
#include "ui/Screen.h"
#include "ui/TabBarController.h"
#include "ui/TabBarItem.h"

namespace kv {

namespace {

// Every live controller in the order they were made, for memory warnings.
// Main thread only, like all controllers.
std::vector<ViewController*>& liveControllers() {
    static std::vector<ViewController*> controllers;
    return controllers;
}

// The one modal transition in flight. A new presentation or dismissal settles
// it first, so the chain is never changed half way.
std::weak_ptr<ControllerTransition>& modalTransition() {
    static std::weak_ptr<ControllerTransition> transition;
    return transition;
}

// Takes strong references before a loop that runs callbacks, since one callback may release or
// remove a controller the loop has yet to reach. A controller that no shared pointer owns is left
// out.
std::vector<std::shared_ptr<ViewController>> lockAll(const std::vector<ViewController*>& raw) {
    std::vector<std::shared_ptr<ViewController>> out;
    out.reserve(raw.size());
    for (ViewController* c : raw) {
        if (auto strong = c->weak_from_this().lock()) out.push_back(std::move(strong));
    }
    return out;
}

}  // namespace

ViewController::ViewController() {
    // A plain pointer has to do here, because no shared pointer owns the object yet during
    // construction. The destructor takes it out again.
    liveControllers().push_back(this);
}

ViewController::~ViewController() {
    // Clears each plain pointer back to this object that the view, the children and the presented
    // controller hold, since other owners may keep them alive longer than this controller.
    std::erase(liveControllers(), this);
    if (view_ && view_->viewControllerResponder() == this) view_->setViewControllerResponder(nullptr);
    for (auto& child : children_) child->parent_ = nullptr;
    if (presented_) presented_->presenting_ = nullptr;
}

const std::string& ViewController::className() const {
    // typeid of the dereferenced object gives the dynamic type, so a subclass gets its own name;
    // called from a base constructor it would still give the base's.
    return classNameOf(typeid(*this));
}

// --- The view ------------------------------------------------------------------------------

const std::shared_ptr<View>& ViewController::view() {
    // loading_ stops recursion: a loadView that calls view() gets the pointer as it stands,
    // possibly null, instead of loading again. It is cleared before viewDidLoad, which can use
    // view() freely. After unloadView the next call loads afresh.
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        // A loadView that makes nothing still leaves the controller a view.
        if (!view_) ViewController::loadView();
        loading_ = false;
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    if (view == view_) return;
    // The old view is released only if it still names this controller, so a claim another
    // controller has made on it since is kept.
    if (view_ && view_->viewControllerResponder() == this) view_->setViewControllerResponder(nullptr);
    view_ = std::move(view);
    if (view_) view_->setViewControllerResponder(this);
}

void ViewController::loadView() {
    auto view = std::make_shared<View>(Screen::bounds());
    view->setAutoresizingMask(Autoresizing::FlexibleSize);
    setView(std::move(view));
}

void ViewController::didReceiveMemoryWarning() {
    // Only a view nobody can see goes, and only a screen's (a controller with
    // no children): containers keep theirs, so their children and selection
    // survive the warning.
    if (!view_ || loading_ || view_->window() || !children_.empty()) return;
    // Having no window is not proof enough: transitionFromViewController begins the new child's
    // appearance before its view is inserted, and unloading then would pull the view out from
    // under the transition.
    if (appearance_ != AppearanceState::Disappeared) return;
    unloadView();
}

void ViewController::unloadView() {
    viewWillUnload();
    // view_ is emptied before the view leaves its superview, so code that runs during the removal
    // already finds the controller without one. viewWillUnload above is the last callback that can
    // still reach it.
    std::shared_ptr<View> old = std::move(view_);
    view_.reset();
    if (old->viewControllerResponder() == this) old->setViewControllerResponder(nullptr);
    // Out of any container view too, so a stale copy never comes back on screen.
    old->removeFromSuperview();
    // Drops this reference before viewDidUnload, so a view with no other owner is already
    // destroyed when that callback runs.
    old.reset();
    viewDidUnload();
}

void ViewController::broadcastMemoryWarning() {
    // Works on a copy because handlers may create or destroy controllers, which changes the live
    // list. Controllers made during the broadcast are not told.
    const std::vector<ViewController*> snapshot = liveControllers();
    for (ViewController* c : snapshot) {
        // One handled earlier may have released others.
        if (std::find(liveControllers().begin(), liveControllers().end(), c) == liveControllers().end())
            continue;
        // Holds the controller while its own handler runs, in case the handler drops the last
        // other reference.
        auto keep = c->weak_from_this().lock();
        c->didReceiveMemoryWarning();
    }
}

// --- Appearance ----------------------------------------------------------------------------

bool ViewController::isOnScreen() const {
    // Disappearing counts as off screen, so a controller on its way out accepts a new begin with
    // appearing true and turns round.
    return appearance_ == AppearanceState::Appearing || appearance_ == AppearanceState::Appeared;
}

// Picks the children that share this controller's appearance: those whose view is loaded and lies
// inside this one's. It reads view_ rather than calling view(), so asking loads nothing. A
// container that forwards appearance itself gets an empty list.
std::vector<ViewController*> ViewController::childViewControllersForAppearance() const {
    std::vector<ViewController*> out;
    if (!shouldAutomaticallyForwardAppearanceMethods() || !view_) return out;
    for (const auto& child : children_) {
        if (child->view_ && child->view_->isDescendantOf(view_.get())) out.push_back(child.get());
    }
    return out;
}

// A second begin in the same direction is ignored, so the will callbacks are not doubled. The
// opposite direction is accepted midway: Appearing goes straight to Disappearing, and that round
// ends in viewDidDisappear without a viewDidAppear.
void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    auto keep = weak_from_this().lock();
    if (appearing) {
        if (isOnScreen()) return;
        appearanceWillChange(true, animated);
        // Loads the view now, so viewDidLoad comes before viewWillAppear and the child list below
        // has a view to test against.
        view();
        appearance_ = AppearanceState::Appearing;
        // Kept for endAppearanceTransition, which takes no argument and hands the same flag to the
        // did callback.
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (!isOnScreen()) return;
        appearanceWillChange(false, animated);
        appearance_ = AppearanceState::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // Parents hear before children. The list is built after the callback above, so a child whose
    // view was put in place there is included; one that has already begun returns at once.
    for (auto& child : lockAll(childViewControllersForAppearance())) {
        child->beginAppearanceTransition(appearing, animated);
    }
}

// Finishes whichever direction is open. With none open it returns without a callback, so a surplus
// end does nothing.
void ViewController::endAppearanceTransition() {
    auto keep = weak_from_this().lock();
    // Read before the callbacks, because one of them may begin another transition and overwrite
    // the field.
    const bool animated = appearanceAnimated_;
    bool appeared = false;
    if (appearance_ == AppearanceState::Appearing) {
        appeared = true;
        appearance_ = AppearanceState::Appeared;
        viewDidAppear(animated);
    } else if (appearance_ == AppearanceState::Disappearing) {
        appearance_ = AppearanceState::Disappeared;
        viewDidDisappear(animated);
    } else {
        return;
    }
    for (auto& child : lockAll(childViewControllersForAppearance())) child->endAppearanceTransition();
    appearanceDidEnd(appeared, animated);
}

// Covers a child whose view is put into or taken out of a window directly, without its container
// calling begin and end. With an Appeared parent, adding the child's view gives viewWillAppear
// before the move and viewDidAppear after it. Controllers without a parent are left to whoever
// shows them.
void ViewController::rootViewWillMoveToWindow(View* newWindow) {
    // These flags record that this hook did the begin, so the did hook ends only what was begun
    // here.
    movedIn_ = movedOut_ = false;
    ViewController* parent = parent_;
    if (!parent || !parent->shouldAutomaticallyForwardAppearanceMethods()) return;
    if (newWindow) {
        // A container that has already begun the child's appearance has moved it out of
        // Disappeared, so the callbacks are not sent twice. The isOnScreen test below does the
        // same on the way out.
        if (appearance_ == AppearanceState::Disappeared && parent->isOnScreen()) {
            movedIn_ = true;
            beginAppearanceTransition(true, false);
        }
    } else if (isOnScreen()) {
        movedOut_ = true;
        beginAppearanceTransition(false, false);
    }
}

void ViewController::rootViewDidMoveToWindow() {
    if (movedIn_) {
        movedIn_ = false;
        // While the parent is still appearing, its own end finishes ours.
        if (appearance_ == AppearanceState::Appearing && parent_ &&
            parent_->appearance_ == AppearanceState::Appeared) {
            endAppearanceTransition();
        }
    }
    if (movedOut_) {
        movedOut_ = false;
        // Unlike the way in, this does not wait for the parent: the view has left the window, so
        // the disappearance ends now unless a callback has changed the state.
        if (appearance_ == AppearanceState::Disappearing) endAppearanceTransition();
    }
}

// --- Title and bar items -----------------------------------------------------------------

void ViewController::setTitle(std::string title) {
    title_ = std::move(title);
    applyTitleToItems();
}

// Updates only items that already exist. The getters below pass title_ to an item they create, so
// a title set earlier is not lost.
void ViewController::applyTitleToItems() {
    if (navigationItem_) navigationItem_->setTitle(title_);
    if (tabBarItem_) tabBarItem_->setTitle(title_);
}

const std::shared_ptr<NavigationItem>& ViewController::navigationItem() {
    if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>(title_);
    return navigationItem_;
}

const std::shared_ptr<TabBarItem>& ViewController::tabBarItem() {
    if (!tabBarItem_) tabBarItem_ = TabBarItem::initWithTitle(title_, nullptr);
    return tabBarItem_;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) {
    tabBarItem_ = std::move(item);
    // Only a direct parent is told. A controller inside a navigation controller inside the tabs
    // changes its own item without a refresh.
    if (auto* tabs = dynamic_cast<TabBarController*>(parent_)) tabs->tabBarItemsChanged();
}

// --- Child containment -------------------------------------------------------------------

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    // Null and a controller that is already a child are ignored without a callback.
    if (!child || child->parent_ == this) return;
    // Starting at this controller refuses itself as well as its ancestors. A cycle would make the
    // loops that climb parent_ run for ever.
    for (const ViewController* p = this; p; p = p->parent_) {
        if (p == child.get()) return;
    }
    std::shared_ptr<ViewController> keep = child;
    if (child->parent_) child->removeFromParentViewController();
    // Runs while the child still has no parent. Only the will callback is sent here, and removal
    // sends only the did callback.
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = this;
}

void ViewController::removeFromParentViewController() {
    if (!parent_) return;
    // The parent may hold the last reference.
    auto keep = weak_from_this().lock();
    ViewController* parent = parent_;
    // Both links are gone before didMoveToParentViewController runs. The child's view is not
    // touched and stays in its superview until someone removes it.
    parent_ = nullptr;
    std::erase_if(parent->children_,
                  [this](const std::shared_ptr<ViewController>& c) { return c.get() == this; });
    didMoveToParentViewController(nullptr);
}

// Finds the nearest enclosing one. The search starts at the parent, so a navigation controller
// does not return itself.
NavigationController* ViewController::navigationController() const {
    for (ViewController* p = parent_; p; p = p->parent_) {
        if (auto* nav = dynamic_cast<NavigationController*>(p)) return nav;
    }
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (ViewController* p = parent_; p; p = p->parent_) {
        if (auto* tabs = dynamic_cast<TabBarController*>(p)) return tabs;
    }
    return nullptr;
}

// Modal links are kept on this controller, so a page deep in a container and the container itself
// present and dismiss through the same one.
ViewController* ViewController::rootOfParentChain() {
    ViewController* c = this;
    while (c->parent_) c = c->parent_;
    return c;
}

const ViewController* ViewController::rootOfParentChain() const {
    const ViewController* c = this;
    while (c->parent_) c = c->parent_;
    return c;
}

bool ViewController::transitionFromViewController(const std::shared_ptr<ViewController>& from,
                                                  const std::shared_ptr<ViewController>& to, double duration,
                                                  ViewTransitionStyle style, std::function<void()> animations,
                                                  std::function<void(bool finished)> completion) {
    // Refusals come before any state changes. Both controllers stay children throughout: this
    // swaps views only, and parent links are left to the caller.
    if (!from || !to || from == to || from->parent_ != this || to->parent_ != this) {
        logWarn("transitionFromViewController: both controllers must be children of the container");
        return false;
    }
    // Reads view_ directly, since calling view() would load a view only to find it has no
    // superview.
    if (!from->view_ || !from->view_->superview()) {
        logWarn("transitionFromViewController: the old child's view is not in a view");
        return false;
    }
    ControllerTransition::settle(childTransition_);
    auto keepSelf = weak_from_this().lock();
    std::shared_ptr<View> container = from->view_->superview()->shared_from_this();
    std::shared_ptr<View> fromView = from->view_;
    std::shared_ptr<View> toView = to->view();
    const bool animated = duration > 0;
    // The children follow this container on screen; begun before the view
    // moves, so the window hooks leave them to this transition.
    const bool tellAppearance = isOnScreen() && shouldAutomaticallyForwardAppearanceMethods();
    if (tellAppearance) {
        from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
    }
    // Goes directly above the old view, so a dissolve fades in over a page that stays opaque.
    container->insertSubviewAbove(toView, fromView.get());
    // Zero means no midway swap was scheduled, and the end block then leaves the hidden flags
    // alone.
    RunLoop::CallId edgeOn = 0;
    const bool fromWasHidden = fromView->isHidden();
    if (animated && style == ViewTransitionStyle::CrossDissolve) {
        toView->setAlpha(0);
    } else if (animated && style != ViewTransitionStyle::None) {
        // The container turns like a card: the old page shows until it stands
        // edge-on, the new one after, never the two over each other.
        toView->setHidden(true);
        // The changes block is empty because the pages are swapped by the separate call below, at
        // half time: a duration of 0.5 swaps them at 0.25.
        View::transition(container, duration,
                         style == ViewTransitionStyle::FlipFromLeft
                             ? AnimationOptions::TransitionFlipFromLeft
                             : AnimationOptions::TransitionFlipFromRight,
                         {});
        edgeOn = RunLoop::main().performAfter(
            duration / 2,
            [fromView, toView] {
                fromView->setHidden(true);
                toView->setHidden(false);
            },
            toView.get(), RunLoopMode::Common);
    }
    ControllerTransition::animateViews(animated ? duration : 0, [&] {
        if (animated && style == ViewTransitionStyle::CrossDissolve) toView->setAlpha(1);
        if (animations) animations();
    });
    // The block holds both controllers and views, so they live until the end. It uses the
    // tellAppearance decided at the start, so the end calls match the begin calls even if the
    // container's state has changed since.
    childTransition_ = ControllerTransition::start(
        animated ? duration : 0, [from, to, fromView, toView, edgeOn, fromWasHidden, tellAppearance,
                                  completion = std::move(completion)] {
            // If the transition ends before half time the swap is still waiting, so it is
            // cancelled and its result set here. The old view gets its earlier hidden flag back,
            // or it would stay invisible when shown again.
            if (edgeOn) {
                RunLoop::main().cancel(edgeOn);
                toView->setHidden(false);
                fromView->setHidden(fromWasHidden);
            }
            // The caller's animations may already have taken the old view out.
            if (fromView->superview()) fromView->removeFromSuperview();
            if (tellAppearance) {
                from->endAppearanceTransition();
                to->endAppearanceTransition();
            }
            if (completion) completion(true);
        },
        {container});
    return true;
}

// --- Modal presentation ----------------------------------------------------------------

namespace {

// Serves as a test as well as a cast: non-null means the controller is shown over its presenter,
// which then stays in the window and gets no appearance callbacks.
PresentedOverContext* overContext(ViewController& controller) {
    return dynamic_cast<PresentedOverContext*>(&controller);
}

}  // namespace

const std::shared_ptr<ViewController>& ViewController::presentedViewController() const {
    return rootOfParentChain()->presented_;
}

// Climbs from this controller to the first one that was itself presented, so a child of a
// presented container finds the container's presenter.
ViewController* ViewController::presentingViewController() const {
    for (const ViewController* c = this; c; c = c->parent_) {
        if (c->presenting_) return c->presenting_;
    }
    return nullptr;
}

bool ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           Completion completion) {
    // Has to come before the checks: a dismissal in flight clears presenting_ and presented_ only
    // in its end block, and until then the tests below would refuse the new controller.
    ControllerTransition::settle(modalTransition());
    ViewController* presenter = rootOfParentChain();
    auto keepPresenter = presenter->weak_from_this().lock();
    // Only a controller without a parent can be presented; a child is shown by presenting its
    // outermost container.
    if (!controller || controller->parent_ || controller->presenting_ || controller.get() == presenter) {
        logWarn("presentViewController: the controller is already shown elsewhere");
        return false;
    }
    // Each presenter holds one presented controller. To stack another, the call goes to the one
    // already presented.
    if (presenter->presented_) {
        logWarn("presentViewController: " + presenter->className() + " is already presenting " +
                presenter->presented_->className());
        return false;
    }
    View* window = presenter->view_ ? presenter->view_->window() : nullptr;
    if (!window) {
        logWarn("presentViewController: " + presenter->className() + " is not in a window");
        return false;
    }
    if (controller->view_ && controller->view_->window()) {
        logWarn("presentViewController: the controller's view is already on screen");
        return false;
    }
    presenter->presented_ = controller;
    controller->presenting_ = presenter;
    // Remembers where the presenter's view goes on dismissal. The on-screen flag is read here,
    // before the begin call below turns the presenter to Disappearing.
    controller->presenterHome_ = {presenter->view_->superview()->weak_from_this(), presenter->view_->frame(),
                                  presenter->isOnScreen()};

    const bool over = overContext(*controller) != nullptr;
    // Loads the view after the links are set, so viewDidLoad can already ask for
    // presentingViewController().
    const std::shared_ptr<View>& view = controller->view();
    if (over) {
        // The controller chooses its own frame within the window's bounds, and nothing is slid in
        // here.
        view->setFrame(overContext(*controller)->frameForPresentation(window->bounds()));
        window->addSubview(view);
        controller->beginAppearanceTransition(true, animated);
    } else {
        view->setFrame(window->bounds());
        view->setAutoresizingMask(Autoresizing::FlexibleSize);
        // The presented view comes in from below the screen.
        if (animated) view->setFrame(window->bounds().offsetBy(0, window->bounds().height()));
        window->addSubview(view);
        presenter->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
        // In a window 480 points high the view starts at y = 480 and ends at y = 0; without
        // animation it is already at 0.
        ControllerTransition::animateViews(animated ? kModalTransitionDuration : 0,
                                           [&] { view->setFrame(window->bounds()); });
    }

    std::weak_ptr<ViewController> weakPresenter = keepPresenter;
    std::weak_ptr<View> weakWindow = window->weak_from_this();
    // The screen coming in and the one it covers move; the keyboard and the
    // window's overlays do not.
    std::vector<std::weak_ptr<View>> moving{view, presenter->view_};
    // The presenter and window are held weakly, so a running transition does not keep them alive.
    // The presented controller is held strongly, so its end call is sure to reach it.
    modalTransition() = ControllerTransition::start(
        animated ? kModalTransitionDuration : 0,
        [weakPresenter, weakWindow, controller, completion = std::move(completion)] {
            auto presenter = weakPresenter.lock();
            controller->endAppearanceTransition();
            if (presenter && !overContext(*controller)) {
                presenter->endAppearanceTransition();
                // A full-screen presentation takes the presenter's view out of
                // the window until it is dismissed. A view some other view
                // holds (a controller outside any container) stays where it
                // is, covered, so that view's layout is left alone.
                auto window = weakWindow.lock();
                // Checks that the presentation still stands, because the callbacks above may have
                // altered the chain.
                if (presenter->presented_ == controller && presenter->view_ && window &&
                    presenter->view_->superview() == window.get()) {
                    presenter->view_->removeFromSuperview();
                }
            }
            if (completion) completion();
        });
    return true;
}

void ViewController::dismissViewControllerAnimated(bool animated, Completion completion) {
    ControllerTransition::settle(modalTransition());
    ViewController* root = rootOfParentChain();
    // A controller that presents something dismisses that; otherwise it is dismissed itself. With
    // A presenting B and B presenting C, a call on A removes B and C, while a call on B or on C
    // removes only C.
    ViewController* presenter = root->presented_ ? root : root->presenting_;
    if (!presenter) {
        // Nothing to dismiss; the caller still hears that it is done.
        if (completion) completion();
        return;
    }
    auto keepPresenter = presenter->weak_from_this().lock();
    // The chain from the first dismissed controller to the top one.
    std::vector<std::shared_ptr<ViewController>> chain;
    // Both ways of choosing the presenter leave its presented_ set, so the chain has at least one
    // entry and back() and front() are valid.
    for (auto c = presenter->presented_; c; c = c->presented_) chain.push_back(c);
    std::shared_ptr<ViewController> top = chain.back();
    const std::shared_ptr<ViewController>& first = chain.front();

    // The presenter's view goes back where it was, under the leaving view.
    std::shared_ptr<View> topView = top->view_;
    std::shared_ptr<View> home = first->presenterHome_.superview.lock();
    const std::shared_ptr<View>& presenterView = presenter->view();
    // No superview means a full-screen presentation took the view out. The recorded home is
    // preferred; if it no longer exists, the superview of the leaving view stands in.
    if (!presenterView->superview()) {
        if (!home && topView)
            home = topView->superview() ? topView->superview()->shared_from_this() : nullptr;
        if (home) {
            presenterView->setFrame(first->presenterHome_.frame);
            if (topView && topView->superview() == home.get()) {
                home->insertSubviewBelow(presenterView, topView.get());
            } else {
                home->addSubview(presenterView);
            }
        }
    }
    // Only the top of the chain is on screen; the ones under it left earlier.
    // Over a presenter that never left, nothing appears again.
    const bool presenterAppears = first->presenterHome_.wasOnScreen &&
                                  !overContext(*first);
    // Begun once the presenter's view is back in place. The leaving controller hears first, then
    // the returning one.
    top->beginAppearanceTransition(false, animated);
    if (presenterAppears) presenter->beginAppearanceTransition(true, animated);
    if (topView && topView->superview() && !overContext(*top)) {
        // The mirror of the way in: from y = 0 in a superview 480 points high, the view slides to
        // y = 480.
        const Rect out = topView->frame().offsetBy(0, topView->superview()->bounds().height());
        ControllerTransition::animateViews(animated ? kModalTransitionDuration : 0,
                                           [&] { topView->setFrame(out); });
    }

    std::weak_ptr<ViewController> weakPresenter = keepPresenter;
    modalTransition() = ControllerTransition::start(
        animated ? kModalTransitionDuration : 0, [weakPresenter, presenterAppears, chain = std::move(chain),
                                                  top, completion = std::move(completion)]() mutable {
            auto presenter = weakPresenter.lock();
            if (presenter && presenterAppears) presenter->endAppearanceTransition();
            top->endAppearanceTransition();
            for (auto& c : chain) {
                // Several views of the chain can be in the window at once, since an over-context
                // presentation leaves the view beneath it there.
                if (c->view_ && c->view_->superview()) c->view_->removeFromSuperview();
            }
            if (presenter && presenter->presented_ == chain.front()) presenter->presented_.reset();
            for (auto& c : chain) {
                // Clearing both links lets a dismissed controller be presented again. The chain
                // vector still owns every entry, so none is destroyed while the loop runs.
                c->presenting_ = nullptr;
                c->presented_.reset();
            }
            if (completion) completion();
            // The dismissed controllers go after the caller has heard.
            chain.clear();
        },
        {topView, presenterView});
}

// --- Responder chain ----------------------------------------------------------------------

Responder* ViewController::nextResponder() const {
    // A presented controller passes events to its presenter, others to the view that holds theirs.
    // Reading view_ directly keeps a walk along the chain from loading a view.
    if (presenting_) return presenting_;
    return view_ ? view_->superview() : nullptr;
}

}  // namespace kv

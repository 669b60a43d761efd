/*
 * Keeps a stack of child controllers and shows the view of the top one in a container view beneath
 * the bar. A stack change settles the running transition, edits stack_, and hands showTop the
 * controllers that came and went. showTop compares the new top with shown_, swaps the views and
 * starts a transition whose completion finishes the appearance calls and parent changes. Without a
 * loaded view only the stack, the children and the bar change; loadView or appearanceWillChange
 * later brings the view in line. barHidden_ drives both barFrame and contentFrame, so bar and
 * content agree on the layout.
 */
#include "ui/NavigationController.h"

#include <algorithm>
#include <utility>

#include "foundation/Log.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/ControllerTransition.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/TabBarController.h"

namespace kv {

namespace {

// How far the covered view moves along while the new one slides over it.
constexpr double kUnderlapShift = 0.3;

// Matches by address, not by any notion of equality, so two controllers of the same class stay
// distinct entries.
bool contains(const std::vector<std::shared_ptr<ViewController>>& list, const ViewController* c) {
    return std::any_of(list.begin(), list.end(), [c](const auto& x) { return x.get() == c; });
}

}  // namespace

// The navigation controller's view: it lays out the bar and the shown controller's view.
class NavigationController::ContainerView : public View {
  public:
    explicit ContainerView(NavigationController* owner) : View(Screen::bounds()), owner_(owner) {}
    void layoutSubviews() override {
        // The view is shared and can outlive its controller; a layout pass after that finds owner_
        // null and does nothing.
        if (owner_) owner_->layoutContainer();
    }
    // A plain pointer, because the controller holds this view and a shared pointer back would keep
    // both alive. The controller's destructor clears it.
    NavigationController* owner_;
};

std::shared_ptr<NavigationController> NavigationController::initWithRootViewController(
    std::shared_ptr<ViewController> root) {
    auto nav = std::make_shared<NavigationController>();
    // The push waits until the shared pointer exists, since weak_from_this, which showTop uses, is
    // still empty inside a constructor. A null or refused root leaves an empty stack.
    if (root) nav->pushViewController(root, false);
    return nav;
}

NavigationController::NavigationController() : bar_(std::make_shared<NavigationBar>()) {
    // Captures a bare this, so the destructor has to take the action back: navigationBar() hands
    // out shared ownership and the bar may live longer than the controller.
    bar_->setBackAction([this] { popViewControllerAnimated(true); });
}

NavigationController::~NavigationController() {
    bar_->setBackAction(nullptr);
    // The cast gives null when no view was loaded or when a subclass installed another kind of
    // view; then there is no back pointer to clear.
    if (auto* container = dynamic_cast<ContainerView*>(viewIfLoaded().get())) container->owner_ = nullptr;
}

// --- The stack ------------------------------------------------------------------------------

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    std::shared_ptr<ViewController> shown = presentedViewController();
    if (!shown) return topViewController();
    while (shown->presentedViewController()) shown = shown->presentedViewController();
    return shown;
}

bool NavigationController::isTransitioning() const {
    return transition_ && transition_->isRunning();
}

// Runs before a change reads or edits stack_. Ending the earlier transition lets its completion
// call the delegate and the controllers, and those calls may alter the stack themselves.
void NavigationController::settleTransition() {
    ControllerTransition::settle(transition_);
}

bool NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller,
                                              bool animated) {
    // The parent test also refuses a controller that is already in this stack, because its entries
    // are children of this controller.
    if (!controller || controller->parentViewController() || controller->presentingViewController() ||
        controller.get() == this) {
        logWarn("pushViewController: the controller is already shown elsewhere");
        return false;
    }
    if (controller->isKindOf<NavigationController>()) {
        logWarn("pushViewController: a navigation controller cannot be pushed");
        return false;
    }
    settleTransition();
    // Only the first half of the parent change happens here. The controller goes to showTop as
    // added, which calls didMoveToParentViewController once the new top is in place.
    addChildViewController(controller);
    stack_.push_back(controller);
    showTop(animated, Direction::Push, {controller}, {});
    return true;
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    settleTransition();
    // Checked after settling, so the size is that of the stack the pop will really edit. An empty
    // stack and a lone root both give null and stay as they are.
    if (stack_.size() < 2) return nullptr;
    std::shared_ptr<ViewController> popped = stack_.back();
    stack_.pop_back();
    // Announces the departure but keeps the controller as a child: showTop removes it in the
    // completion, so it still has its parent while its view slides away.
    popped->willMoveToParentViewController(nullptr);
    showTop(animated, Direction::Pop, {}, {popped});
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const ViewController* controller, bool animated) {
    settleTransition();
    auto it =
        std::find_if(stack_.begin(), stack_.end(), [&](const auto& c) { return c.get() == controller; });
    if (it == stack_.end()) {
        logWarn("popToViewController: the controller is not in the stack");
        return {};
    }
    // Copies the tail before the erase, which would destroy these entries. With A, B, C, D on the
    // stack and B as the target, popped becomes C, D and the stack keeps A, B.
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    if (popped.empty()) return {};
    stack_.erase(it + 1, stack_.end());
    // Told from the top down, D before C in that example, while the returned list stays in stack
    // order.
    for (auto p = popped.rbegin(); p != popped.rend(); ++p) (*p)->willMoveToParentViewController(nullptr);
    showTop(animated, Direction::Pop, {}, popped);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(
    bool animated) {
    if (stack_.empty()) return {};
    // With the root alone on the stack the tail above it is empty, so this returns an empty list
    // without calling showTop.
    return popToViewController(stack_.front().get(), animated);
}

// Splits the change into controllers that leave, that arrive and that stay. With A, B, C on the
// stack, setting A, D makes B and C leave, adds D and runs as a push; setting A, B makes only C
// leave and runs as a pop.
void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                              bool animated) {
    settleTransition();
    std::vector<std::shared_ptr<ViewController>> list;
    for (auto& c : controllers) {
        // The first occurrence of a repeat wins, so A, B, A becomes A, B with B on top. This
        // controller itself is skipped without a log line too.
        if (!c || contains(list, c.get()) || c.get() == this) continue;
        // The presented test applies to newcomers only; an entry already in the stack passes it. A
        // refused entry is left out and the others still go in.
        if (c->isKindOf<NavigationController>() ||
            (!contains(stack_, c.get()) && c->presentingViewController())) {
            logWarn("setViewControllers: " + c->className() + " cannot be put in the stack");
            continue;
        }
        list.push_back(c);
    }
    // Both lists, and the direction below, compare against the old stack_, so they have to be
    // worked out before the new list is moved into it.
    std::vector<std::shared_ptr<ViewController>> leaving;
    std::vector<std::shared_ptr<ViewController>> added;
    for (auto& c : stack_) {
        if (!contains(list, c.get())) leaving.push_back(c);
    }
    for (auto& c : list) {
        if (!contains(stack_, c.get())) added.push_back(c);
    }
    for (auto& c : leaving) c->willMoveToParentViewController(nullptr);
    for (auto& c : added) addChildViewController(c);
    // The empty test comes first because back() on an empty vector is undefined. Emptying the
    // stack counts as a pop with no new top.
    const Direction direction =
        list.empty() || contains(stack_, list.back().get()) ? Direction::Pop : Direction::Push;
    stack_ = std::move(list);
    showTop(animated, direction, std::move(added), std::move(leaving));
}

// --- Showing the top ---------------------------------------------------------------------

void NavigationController::announceWillShow(const std::shared_ptr<ViewController>& top, bool animated) {
    if (delegate_ && top) delegate_->willShowViewController(*this, *top, animated);
}

void NavigationController::announceDidShow(const std::shared_ptr<ViewController>& top, bool animated) {
    // Recorded even without a delegate, so a delegate set later is not told of this top again
    // merely because the navigation controller reappears.
    announced_ = top;
    if (delegate_ && top) delegate_->didShowViewController(*this, *top, animated);
}

// Expects stack_ to hold the new order already and takes the old screen from shown_, not from the
// stack. Views are swapped first, then appearance calls begin, then frames are set or animated;
// the completion mirrors this by removing the old view, ending the appearance calls and finishing
// the parent changes.
void NavigationController::showTop(bool animated, Direction direction,
                                   std::vector<std::shared_ptr<ViewController>> added,
                                   std::vector<std::shared_ptr<ViewController>> leaving) {
    std::shared_ptr<ViewController> top = topViewController();
    std::shared_ptr<ViewController> old = shown_.lock();
    const std::shared_ptr<View>& container = viewIfLoaded();
    // The tops also match when only lower entries change: going from A, B, C to B, C leaves C's
    // view untouched and just updates the bar items and the children.
    if (!container || old == top) {
        // Nothing to show now: the stack changes, the view catches up when it
        // loads or appears.
        updateBarItems();
        updateBottomBar(false);
        for (auto& c : added) c->didMoveToParentViewController(this);
        for (auto& c : leaving) c->removeFromParentViewController();
        return;
    }
    const bool onScreen = isOnScreen();
    // A slide needs two screens and a window. The first push onto an empty stack, or emptying the
    // stack, therefore happens at once even when animation was asked for.
    animated = animated && onScreen && old && top && container->window();
    // The new view loads before anyone hears of the change.
    std::shared_ptr<View> newView = top ? top->view() : nullptr;
    if (onScreen) announceWillShow(top, animated);
    updateBarItems();
    updateBottomBar(animated);

    std::shared_ptr<View> oldView = old ? old->viewIfLoaded() : nullptr;
    // If the old view has been moved to another superview it is no longer this controller's to
    // slide or remove, so it is dropped here.
    if (oldView && oldView->superview() != container.get()) oldView.reset();
    // Where the leaving view rests: it goes back there once it has slid away,
    // so a bar the next screen hides or shows does not resize (and so scroll)
    // a screen nobody sees.
    const Rect oldFrame = oldView ? oldView->frame() : Rect{};
    if (newView) {
        newView->setAutoresizingMask(Autoresizing::FlexibleSize);
        // A new screen is sized before its appearance steps; one shown again
        // keeps the frame it left with until they have put the bar back.
        if (direction == Direction::Push) newView->setFrame(contentFrame());
        // A push slides over the old view, a pop uncovers the one under it.
        if (direction == Direction::Pop && oldView) {
            container->insertSubviewBelow(newView, oldView.get());
        } else {
            // Also taken by a pop that has no old view to go under. In both branches the new view
            // ends up beneath the bar.
            container->insertSubviewBelow(newView, bar_.get());
        }
    }
    // Set before the appearance calls, which run controller code: a layout pass or a bar change
    // made from there must already find the new top.
    shown_ = top;
    if (onScreen) {
        // Automatic forwarding is off for this class, so these calls are made by hand. Each begin
        // has its matching end in the completion, guarded by the same onScreen value.
        if (old) old->beginAppearanceTransition(false, animated);
        if (top) top->beginAppearanceTransition(true, animated);
    }
    // The frame the bar leaves once the screens' appearance steps have hidden
    // or shown it.
    const Rect content = contentFrame();
    if (newView) newView->setFrame(content);
    if (animated && newView && oldView) {
        const double w = content.width();
        const bool push = direction == Direction::Push;
        // With a width of 320, a push starts the new view at x 320 and moves the old one to -96. A
        // pop starts the uncovered view at -96 and moves the old one out to 320.
        newView->setFrame(content.offsetBy(push ? w : -w * kUnderlapShift, 0));
        ControllerTransition::animateViews(kTransitionDuration, [&] {
            newView->setFrame(content);
            oldView->setFrame(oldFrame.offsetBy(push ? -w * kUnderlapShift : w, 0));
        });
    }

    // The screen that moves: this stack and the containers around it (a tab
    // bar hiding with a push), not the keyboard or what stands over them.
    ViewController* outermost = this;
    while (outermost->parentViewController()) outermost = outermost->parentViewController();
    std::vector<std::weak_ptr<View>> moving{container};
    if (outermost != this && outermost->viewIfLoaded()) moving.push_back(outermost->viewIfLoaded());
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // An unanimated change takes the same route with duration 0, so the closing steps exist once.
    // The closure holds the controller weakly, since transition_ belongs to it, but holds the old
    // and new screens strongly so they last until the end.
    transition_ = ControllerTransition::start(
        animated ? kTransitionDuration : 0, [weakSelf, old, top, oldView, oldFrame, onScreen, animated,
                                             added = std::move(added), leaving = std::move(leaving)] {
            auto self = std::static_pointer_cast<NavigationController>(weakSelf.lock());
            if (!self) return;
            // Removes the old view only if it is still in this container and is not the view the
            // new top shows.
            if (oldView && oldView->superview() == self->viewIfLoaded().get() &&
                (!top || oldView != top->viewIfLoaded())) {
                oldView->removeFromSuperview();
                oldView->setFrame(oldFrame);
            }
            if (onScreen) {
                if (old) old->endAppearanceTransition();
                if (top) top->endAppearanceTransition();
                self->announceDidShow(top, animated);
            }
            for (auto& c : added) c->didMoveToParentViewController(self.get());
            // Comes last, so leaving controllers still have their parent during the end of their
            // appearance calls and the delegate's didShow.
            for (auto& c : leaving) c->removeFromParentViewController();
        },
        std::move(moving));
}

// Names the one child that should follow this controller's own appearance changes. Controllers
// lower in the stack are left out, and so is a shown one whose view is unloaded or sits outside
// the container.
std::vector<ViewController*> NavigationController::childViewControllersForAppearance() const {
    auto shown = shown_.lock();
    if (!shown || !viewIfLoaded() || !shown->viewIfLoaded() ||
        !shown->viewIfLoaded()->isDescendantOf(viewIfLoaded().get())) {
        return {};
    }
    return {shown.get()};
}

void NavigationController::appearanceWillChange(bool appearing, bool animated) {
    settleTransition();
    if (!appearing) return;
    // Repeated at each appearance because the controller may have gained or changed parents since
    // its view loaded.
    updateAppearanceContainers();
    // view() may run loadView, which sets shown_, so shown_ is read only after this line.
    const std::shared_ptr<View>& container = view();
    std::shared_ptr<ViewController> top = topViewController();
    std::shared_ptr<ViewController> shown = shown_.lock();
    // The stack may have changed (or the top's view gone) while off screen.
    if (shown != top ||
        (top && (!top->viewIfLoaded() || top->viewIfLoaded()->superview() != container.get()))) {
        if (shown && shown != top && shown->viewIfLoaded() &&
            shown->viewIfLoaded()->superview() == container.get()) {
            shown->viewIfLoaded()->removeFromSuperview();
        }
        if (top) {
            const std::shared_ptr<View>& v = top->view();
            v->setAutoresizingMask(Autoresizing::FlexibleSize);
            v->setFrame(contentFrame());
            container->insertSubviewBelow(v, bar_.get());
        }
        shown_ = top;
    }
    updateBarItems();
    updateBottomBar(false);
    // Compares with the last top announced: coming back on screen with the same top stays silent,
    // while a top changed off screen gets willShow here and didShow from appearanceDidEnd.
    announcePending_ = top && announced_.lock() != top;
    if (announcePending_) announceWillShow(top, animated);
}

void NavigationController::appearanceDidEnd(bool appeared, bool animated) {
    // A flag left set here does no harm later, as the next appearanceWillChange computes it
    // afresh.
    if (!appeared || !announcePending_) return;
    announcePending_ = false;
    announceDidShow(shown_.lock(), animated);
}

// --- The view and the bar -----------------------------------------------------------------

void NavigationController::updateAppearanceContainers() {
    // Listed from the inside out. A subclass named Foo within a parent named Bar gives Foo,
    // NavigationController, Bar; the base name is added so settings made for the plain class reach
    // subclasses too.
    std::vector<std::string> names{className()};
    if (className() != "NavigationController") names.push_back("NavigationController");
    for (ViewController* p = parentViewController(); p; p = p->parentViewController()) {
        names.push_back(p->className());
    }
    bar_->setAppearanceContainers(std::move(names));
}

void NavigationController::loadView() {
    updateAppearanceContainers();
    auto container = std::make_shared<ContainerView>(this);
    container->setAutoresizingMask(Autoresizing::FlexibleSize);
    // Comes before the frames are computed, because barFrame and contentFrame measure the loaded
    // view and fall back to the screen size without one.
    setView(container);
    bar_->setFrame(barFrame(barHidden_));
    bar_->setHidden(barHidden_);
    // The bar must be a subview before the top's view can be inserted below it.
    container->addSubview(bar_);
    updateBarItems();
    if (auto top = topViewController()) {
        const std::shared_ptr<View>& v = top->view();
        v->setAutoresizingMask(Autoresizing::FlexibleSize);
        v->setFrame(contentFrame());
        container->insertSubviewBelow(v, bar_.get());
        // Marks the top as shown, so a later showTop with the same top has no views to swap.
        shown_ = top;
    }
}

double NavigationController::statusBarOffset() const {
    return Application::shared()->isStatusBarHidden() ? 0 : kStatusBarHeight;
}

Rect NavigationController::barFrame(bool hidden) const {
    const double w = viewIfLoaded() ? viewIfLoaded()->bounds().width() : Screen::size().width;
    // Hidden, the bar waits just above the top edge, where it slides to.
    return Rect(0, hidden ? -NavigationBar::kHeight : statusBarOffset(), w, NavigationBar::kHeight);
}

// Follows barHidden_, the state the bar is heading for, not the bar's current frame. In a 320 by
// 568 view with bar and status bar shown, the content starts at y 64 and is 504 high; with the bar
// hidden it gets all 568. A view shorter than the bar area gives height 0, not a negative one.
Rect NavigationController::contentFrame() const {
    const Rect b = viewIfLoaded() ? viewIfLoaded()->bounds() : Rect(Point{}, Screen::size());
    const double top = barHidden_ ? 0 : statusBarOffset() + NavigationBar::kHeight;
    return Rect(0, top, b.width(), std::max(0.0, b.height() - top));
}

void NavigationController::layoutContainer() {
    // The bar is placed even during a transition, which moves only the two screens.
    bar_->setFrame(barFrame(barHidden_));
    // While a transition runs, it places the views itself.
    if (isTransitioning()) return;
    auto shown = shown_.lock();
    if (shown && shown->viewIfLoaded() && shown->viewIfLoaded()->superview() == viewIfLoaded().get()) {
        shown->viewIfLoaded()->setFrame(contentFrame());
    }
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    if (hidden == barHidden_) return;
    // Stored first, since barFrame, contentFrame and the completion below all read the new state
    // from it.
    barHidden_ = hidden;
    if (!isViewLoaded()) {
        bar_->setHidden(hidden);
        return;
    }
    animated = animated && viewIfLoaded()->window();
    // A bar about to slide in has to be visible from the first frame; one sliding out is hidden
    // only after the animation.
    if (!hidden) bar_->setHidden(false);
    auto apply = [this] {
        bar_->setFrame(barFrame(barHidden_));
        auto shown = shown_.lock();
        if (!isTransitioning() && shown && shown->viewIfLoaded() &&
            shown->viewIfLoaded()->superview() == viewIfLoaded().get()) {
            shown->viewIfLoaded()->setFrame(contentFrame());
        }
    };
    if (!animated) {
        apply();
        bar_->setHidden(hidden);
        return;
    }
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    View::animate(kBarHideDuration, apply, [weakSelf](bool) {
        auto self = std::static_pointer_cast<NavigationController>(weakSelf.lock());
        // Reads the flag again at the end: if the bar was shown once more while it slid away,
        // barHidden_ is false and it stays visible.
        if (self && self->barHidden_) self->bar_->setHidden(true);
    });
}

void NavigationController::updateBarItems() {
    std::vector<std::shared_ptr<NavigationItem>> items;
    items.reserve(stack_.size());
    // Passes the items of the whole stack, root first, because the back button is drawn from the
    // item beneath the top.
    for (auto& c : stack_) items.push_back(c->navigationItem());
    bar_->setItems(std::move(items));
}

bool NavigationController::hidesBottomBar() const {
    // The root is never pushed, so its own wish does not count.
    return std::any_of(stack_.begin() + (stack_.empty() ? 0 : 1), stack_.end(),
                       [](const auto& c) { return c->hidesBottomBarWhenPushed(); });
}

void NavigationController::updateBottomBar(bool animated) {
    // Only a direct tab bar parent is told, and merely that something changed, so stack_ must
    // already be up to date.
    if (auto* tabs = dynamic_cast<TabBarController*>(parentViewController()))
        tabs->childBottomBarChanged(animated);
}

}  // namespace kv

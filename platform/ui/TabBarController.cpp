/*
 * Holds a list of child controllers and shows the view of the selected one behind a tab bar. Taps
 * and calls from code both change the selection through setSelectedIndex(), and showSelected()
 * then swaps the views. selected_ is the wanted tab, while shown_ is the controller whose view was
 * last put into the container, so the two can differ until a swap catches up. Whether the bar is
 * off is settled in applyBarPosition(), and the frames of the bar and the content follow from that
 * flag.
 */
#include "ui/TabBarController.h"

#include <algorithm>
#include <utility>

#include "ui/Animation.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TabBarItem.h"

namespace kv {

namespace {

bool contains(const std::vector<std::shared_ptr<ViewController>>& list, const ViewController* c) {
    return std::any_of(list.begin(), list.end(), [c](const auto& x) { return x.get() == c; });
}

}  // namespace

// The tab controller's view: it lays out the selected view and the bar.
class TabBarController::ContainerView : public View {
  public:
    explicit ContainerView(TabBarController* owner) : View(Screen::bounds()), owner_(owner) {}
    void layoutSubviews() override {
        if (owner_) owner_->layoutContainer();
    }
    // A raw pointer, cleared by the controller's destructor because the view may outlive the
    // controller.
    TabBarController* owner_;
};

TabBarController::TabBarController() : bar_(std::make_shared<TabBar>()) {
    bar_->setTapHandler([this](std::size_t index) { tabTapped(index); });
}

TabBarController::~TabBarController() {
    // The handler captures this, and others may still hold the bar.
    bar_->setTapHandler(nullptr);
    if (auto* container = dynamic_cast<ContainerView*>(viewIfLoaded().get())) container->owner_ = nullptr;
}

// --- Controllers and selection ---------------------------------------------------------------

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    // An index outside the list, as when the list is empty, gives null.
    return selected_ < controllers_.size() ? controllers_[selected_] : nullptr;
}

// Nulls, repeats and this controller itself are dropped from the new list. Children that stay are
// not added again, and those leaving are told first but removed last.
void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool) {
    std::vector<std::shared_ptr<ViewController>> list;
    for (auto& c : controllers) {
        if (!c || c.get() == this || contains(list, c.get())) continue;
        list.push_back(c);
    }
    // Read before the list is replaced, so the selection follows the controller and not the index.
    // With B selected in A, B, C, the list B, C selects index 0, still B; the list A, C has no B
    // and falls back to A.
    std::shared_ptr<ViewController> wasSelected = selectedViewController();
    std::vector<std::shared_ptr<ViewController>> leaving;
    for (auto& c : controllers_) {
        if (!contains(list, c.get())) leaving.push_back(c);
    }
    for (auto& c : leaving) c->willMoveToParentViewController(nullptr);
    for (auto& c : list) {
        if (c->parentViewController() != this) {
            addChildViewController(c);
            c->didMoveToParentViewController(this);
        }
    }
    controllers_ = std::move(list);
    auto it = std::find(controllers_.begin(), controllers_.end(), wasSelected);
    if (it != controllers_.end()) {
        selected_ = static_cast<std::size_t>(it - controllers_.begin());
    } else {
        selected_ = controllers_.empty() ? kNoSelection : 0;
    }
    tabBarItemsChanged();
    showSelected(shown_.lock());
    // Done after showSelected(), so that a leaving controller is still a child while its view is
    // taken out and its disappearance ends.
    for (auto& c : leaving) c->removeFromParentViewController();
}

void TabBarController::setSelectedIndex(std::size_t index) {
    if (index >= controllers_.size() || index == selected_) return;
    selected_ = index;
    bar_->setSelectedItem(controllers_[index]->tabBarItem());
    // Passes what is in the container, which need not be the previously selected tab.
    showSelected(shown_.lock());
}

// A null or unknown controller leaves the selection as it is.
void TabBarController::setSelectedViewController(const ViewController* controller) {
    auto it = std::find_if(controllers_.begin(), controllers_.end(),
                           [controller](const auto& c) { return c.get() == controller; });
    if (it != controllers_.end()) setSelectedIndex(static_cast<std::size_t>(it - controllers_.begin()));
}

void TabBarController::tabTapped(std::size_t index) {
    if (index >= controllers_.size()) return;
    // Delegate calls may release this controller or replace the list, so both it and the chosen
    // child are held to the end.
    auto keep = weak_from_this().lock();
    std::shared_ptr<ViewController> chosen = controllers_[index];
    if (delegate_ && !delegate_->shouldSelectViewController(*this, *chosen)) return;
    // The delegate is asked and told for a tap on the current tab as well; there a navigation
    // controller goes back to its root instead of a switch.
    if (index == selected_) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(chosen))
            nav->popToRootViewControllerAnimated(true);
    } else {
        setSelectedIndex(index);
    }
    if (delegate_) delegate_->didSelectViewController(*this, *chosen);
}

void TabBarController::tabBarItemsChanged() {
    std::vector<std::shared_ptr<TabBarItem>> items;
    items.reserve(controllers_.size());
    for (auto& c : controllers_) items.push_back(c->tabBarItem());
    bar_->setItems(std::move(items));
    auto selected = selectedViewController();
    // Has to follow setItems(), because the bar accepts only an item it already holds as selected.
    bar_->setSelectedItem(selected ? selected->tabBarItem() : nullptr);
}

void TabBarController::showSelected(const std::shared_ptr<ViewController>& old) {
    std::shared_ptr<ViewController> now = selectedViewController();
    const std::shared_ptr<View>& container = viewIfLoaded();
    // Nothing to swap yet; loadView() puts in whatever is selected when it runs.
    if (!container) return;
    if (old == now) {
        // The view stays, but the selected controller may now want the bar shown or hidden.
        applyBarPosition(false);
        return;
    }
    const bool onScreen = isOnScreen();
    // The new view loads before anyone hears of the change.
    if (now) now->view();
    if (onScreen) {
        if (old) old->beginAppearanceTransition(false, false);
        if (now) now->beginAppearanceTransition(true, false);
    }
    // The old view is removed only if it is still in this container, not when it has been moved
    // elsewhere.
    if (old && old->viewIfLoaded() && old->viewIfLoaded()->superview() == container.get()) {
        old->viewIfLoaded()->removeFromSuperview();
    }
    // Set before applyBarPosition(), whose layout step places the view of shown_.
    shown_ = now;
    if (now) {
        const std::shared_ptr<View>& v = now->view();
        v->setAutoresizingMask(Autoresizing::FlexibleSize);
        container->insertSubviewBelow(v, bar_.get());
    }
    applyBarPosition(false);
    // Needed because applyBarPosition() returns early when the bar's state is unchanged and would
    // leave the new view without its frame.
    if (now) now->view()->setFrame(contentFrame());
    if (onScreen) {
        if (old) old->endAppearanceTransition();
        if (now) now->endAppearanceTransition();
    }
}

// Names the shown controller only while its view really sits under the container; otherwise the
// list is empty.
std::vector<ViewController*> TabBarController::childViewControllersForAppearance() const {
    auto shown = shown_.lock();
    if (!shown || !viewIfLoaded() || !shown->viewIfLoaded() ||
        !shown->viewIfLoaded()->isDescendantOf(viewIfLoaded().get())) {
        return {};
    }
    return {shown.get()};
}

void TabBarController::appearanceWillChange(bool appearing, bool) {
    if (!appearing) return;
    const std::shared_ptr<View>& container = view();
    std::shared_ptr<ViewController> now = selectedViewController();
    std::shared_ptr<ViewController> shown = shown_.lock();
    // The selected view may have gone (or the selection changed) while off screen.
    if (now &&
        (shown != now || !now->viewIfLoaded() || now->viewIfLoaded()->superview() != container.get())) {
        // Takes out the view of a former selection before the current one goes in.
        if (shown && shown->viewIfLoaded() && shown->viewIfLoaded()->superview() == container.get()) {
            shown->viewIfLoaded()->removeFromSuperview();
        }
        const std::shared_ptr<View>& v = now->view();
        v->setAutoresizingMask(Autoresizing::FlexibleSize);
        container->insertSubviewBelow(v, bar_.get());
        shown_ = now;
    }
    applyBarPosition(false);
    if (now) now->view()->setFrame(contentFrame());
}

// --- The view and the bar ------------------------------------------------------------------

void TabBarController::loadView() {
    auto container = std::make_shared<ContainerView>(this);
    container->setAutoresizingMask(Autoresizing::FlexibleSize);
    // Comes first because barFrame() and contentFrame() measure the loaded view and use the screen
    // size without one.
    setView(container);
    // Starts from the setting made by code alone; applyBarPosition() below adds the wish of a
    // selected navigation controller.
    barOff_ = hiddenByCode_;
    bar_->setFrame(barFrame());
    bar_->setHidden(barOff_);
    container->addSubview(bar_);
    tabBarItemsChanged();
    if (auto now = selectedViewController()) {
        const std::shared_ptr<View>& v = now->view();
        v->setAutoresizingMask(Autoresizing::FlexibleSize);
        container->insertSubviewBelow(v, bar_.get());
        shown_ = now;
    }
    applyBarPosition(false);
    // Lays out even when applyBarPosition() found nothing to change.
    layoutContainer();
}

Rect TabBarController::barFrame() const {
    const Rect b = viewIfLoaded() ? viewIfLoaded()->bounds() : Rect(Point{}, Screen::size());
    // Hidden, the bar waits just below the bottom edge, where it slides to.
    return Rect(0, barOff_ ? b.height() : b.height() - TabBar::kHeight, b.width(), TabBar::kHeight);
}

Rect TabBarController::contentFrame() const {
    const Rect b = viewIfLoaded() ? viewIfLoaded()->bounds() : Rect(Point{}, Screen::size());
    // The content is 519 high above the bar and 568 without it; the lower limit of 0 covers views
    // shorter than the bar.
    return Rect(0, 0, b.width(), std::max(0.0, b.height() - tabBarHeight()));
}

double TabBarController::tabBarHeight() const {
    return barOff_ ? 0 : TabBar::kHeight;
}

void TabBarController::layoutContainer() {
    bar_->setFrame(barFrame());
    auto shown = shown_.lock();
    if (shown && shown->viewIfLoaded() && shown->viewIfLoaded()->superview() == viewIfLoaded().get()) {
        shown->viewIfLoaded()->setFrame(contentFrame());
    }
}

// Stores only the caller's wish. Passing false does not bring the bar back while the selected
// navigation controller hides it.
void TabBarController::setTabBarHidden(bool hidden, bool animated) {
    if (hidden == hiddenByCode_) return;
    hiddenByCode_ = hidden;
    applyBarPosition(animated);
}

void TabBarController::childBottomBarChanged(bool animated) {
    applyBarPosition(animated);
}

void TabBarController::applyBarPosition(bool animated) {
    auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController());
    const bool off = hiddenByCode_ || (nav && nav->hidesBottomBar());
    // Makes repeated calls cheap; the callers rely on this and set frames themselves where they
    // need them.
    if (off == barOff_) return;
    barOff_ = off;
    if (!isViewLoaded()) return;
    // Outside a window the change is applied at once.
    animated = animated && viewIfLoaded()->window();
    // Unhidden before it slides in, whereas on the way out it is hidden only after the slide, so
    // it is visible in both directions.
    if (!off) bar_->setHidden(false);
    auto apply = [this] { layoutContainer(); };
    if (!animated) {
        apply();
        bar_->setHidden(off);
        return;
    }
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    View::animate(kBarHideDuration, apply, [weakSelf](bool) {
        auto self = std::static_pointer_cast<TabBarController>(weakSelf.lock());
        // The flag is read again because the bar may have been called back during the slide, and
        // this late completion must not hide it then. The controller may also be gone by now.
        if (self && self->barOff_) self->bar_->setHidden(true);
    });
}

}  // namespace kv

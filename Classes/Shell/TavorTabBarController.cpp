/*
 * Shows one child controller's page at a time and keeps that page, selectedIndex_ and the bar in
 * step. Controllers and buttons are paired by position, so an insertion or removal goes to both
 * lists. A tap arrives from the bar as tabBarShouldSelectIndex and then tabBarDidSelectIndex,
 * while setSelectedIndex switches the page first and then has the bar redraw. Both ways end in
 * displayViewAtIndex, which takes a repeated index as a request to return to the root of that
 * tab's stack.
 */
#include "Shell/TavorTabBarController.h"

#include "Shell/AppDelegate.h"
#include "ui/Animation.h"
#include "ui/Color.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

namespace kv {

// The container exists before the view is loaded, so the factories can size the bar from it. On a
// screen 568 points high the page area gets 519.
TavorTabBarController::TavorTabBarController()
    : containerView_(std::make_shared<View>(Screen::bounds())), transitionView_(std::make_shared<View>()) {
    const double w = containerView_->bounds().size.width;
    const double h = containerView_->bounds().size.height;
    transitionView_->setFrame(Rect(0, 0, w, h - TavorTabBar::kHeight));
    transitionView_->setBackgroundColor(Color::groupTableViewBackground());
}

TavorTabBarController::~TavorTabBarController() {
    // The bar holds a raw pointer to this controller and can outlive it through another
    // shared_ptr. The comparison spares a delegate that someone else has set.
    if (tabBar_ && tabBar_->ldelegate == this) tabBar_->ldelegate = nullptr;
}

namespace {

// The bar along the bottom of the container.
Rect barFrameIn(const Rect& bounds) {
    return Rect(0, bounds.size.height - TavorTabBar::kHeight, bounds.size.width, TavorTabBar::kHeight);
}

}  // namespace

std::shared_ptr<TavorTabBarController> TavorTabBarController::initWithViewControllers(
    std::vector<std::shared_ptr<ViewController>> viewControllers,
    std::vector<std::shared_ptr<Button>> tabBarItemButtons) {
    auto tabs = std::make_shared<TavorTabBarController>();
    tabs->setViewControllers(std::move(viewControllers));
    tabs->adoptTabBar(
        TavorTabBar::initWithFrame(barFrameIn(tabs->containerView_->bounds()), std::move(tabBarItemButtons)));
    return tabs;
}

std::shared_ptr<TavorTabBarController> TavorTabBarController::initWithViewControllers(
    std::vector<std::shared_ptr<ViewController>> viewControllers,
    const std::vector<TabImageDic>& imageArray) {
    auto tabs = std::make_shared<TavorTabBarController>();
    tabs->setViewControllers(std::move(viewControllers));
    tabs->adoptTabBar(TavorTabBar::initWithFrame(barFrameIn(tabs->containerView_->bounds()), imageArray));
    return tabs;
}

void TavorTabBarController::adoptTabBar(std::shared_ptr<TavorTabBar> bar) {
    tabBar_ = std::move(bar);
    tabBar_->ldelegate = this;
}

void TavorTabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
    std::erase(controllers, nullptr);
    viewControllers_ = std::move(controllers);
}

std::shared_ptr<ViewController> TavorTabBarController::selectedViewController() const {
    return selectedIndex_ < viewControllers_.size() ? viewControllers_[selectedIndex_] : nullptr;
}

void TavorTabBarController::loadView() {
    containerView_->addSubview(transitionView_);
    // Added after the page area, so the bar stays in front when setTabBarTransparent lets the two
    // overlap.
    if (tabBar_) containerView_->addSubview(tabBar_);
    setView(containerView_);
}

void TavorTabBarController::viewDidLoad() {
    ViewController::viewDidLoad();
    setSelectedIndex(0);
}

// The redraw calls back through tabBarDidSelectIndex with the same index. That second pass finds
// the page already shown and pops a navigation controller, so setSelectedIndex(2) ends at the root
// of tab 2. The delegate is not asked for leave on this way.
void TavorTabBarController::setSelectedIndex(std::size_t index) {
    displayViewAtIndex(index);
    if (tabBar_) tabBar_->selectTabAtIndex(index);
}

void TavorTabBarController::displayViewAtIndex(std::size_t index) {
    if (index >= viewControllers_.size()) return;
    std::shared_ptr<ViewController> c = viewControllers_[index];
    // The check for subviews lets the first display through when the index already matches but no
    // page is shown yet.
    if (index == selectedIndex_ && !transitionView_->subviews().empty()) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(c))
            nav->popToRootViewControllerAnimated(true);
        return;
    }
    selectedIndex_ = index;
    // Copied: removing a view changes the list.
    const std::vector<std::shared_ptr<View>> shown = transitionView_->subviews();
    for (const auto& v : shown) v->removeFromSuperview();
    const std::shared_ptr<View>& v = c->view();
    v->setFrame(transitionView_->bounds());
    // Must be read before addChildViewController, which makes this the parent. Tabs left earlier
    // stay children, as just their views are taken out, so coming back to one sends no second
    // didMoveToParentViewController.
    const bool adopted = c->parentViewController() != this;
    addChildViewController(c);
    transitionView_->addSubview(v);
    if (adopted) c->didMoveToParentViewController(this);
    if (delegate) delegate->tabBarControllerDidSelectViewController(*this, *c);
}

void TavorTabBarController::hidesTabBar(bool hide, bool animated) {
    tabBarHidden_ = hide;
    if (!tabBar_) return;
    const double height =
        isViewLoaded() ? viewIfLoaded()->frame().size.height : containerView_->frame().size.height;
    // Serves as both the bar's top and the page's height, so the page ends where the bar begins:
    // with a height of 568, 568 when hidden and 519 when shown.
    const double target = hide ? height : height - TavorTabBar::kHeight;
    if (tabBar_->frame().origin.y == target) return;
    auto bar = tabBar_;
    auto content = transitionView_;
    auto changes = [bar, content, target] {
        Rect barFrame = bar->frame();
        barFrame.origin.y = target;
        bar->setFrame(barFrame);
        Rect contentFrame = content->frame();
        contentFrame.size.height = target;
        content->setFrame(contentFrame);
    };
    if (animated) {
        // The page above only grows or shrinks at its foot while the bar
        // slides (after a back, as the page has come to rest): it keeps
        // taking the member's taps meanwhile.
        View::animate(kBarHideDuration, 0, AnimationOptions::AllowUserInteraction, changes);
    } else {
        changes();
    }
}

bool TavorTabBarController::tabBarShouldSelectIndex(TavorTabBar& /*bar*/, std::size_t index) {
    // A button without a controller may be selected too; the bar redraws, and displayViewAtIndex
    // then leaves the page as it is.
    if (!delegate || index >= viewControllers_.size()) return true;
    return delegate->tabBarControllerShouldSelectViewController(*this, *viewControllers_[index]);
}

void TavorTabBarController::tabBarDidSelectIndex(TavorTabBar& /*bar*/, std::size_t index) {
    displayViewAtIndex(index);
}

void TavorTabBarController::insertViewController(const std::shared_ptr<ViewController>& controller,
                                                 const TabImageDic& imageDic, std::size_t index) {
    if (!controller || index > viewControllers_.size()) return;
    viewControllers_.insert(viewControllers_.begin() + static_cast<std::ptrdiff_t>(index), controller);
    // The selection keeps naming the tab that is shown.
    if (index <= selectedIndex_ && !transitionView_->subviews().empty()) ++selectedIndex_;
    if (tabBar_) tabBar_->insertTabWithImageDic(imageDic, index);
}

void TavorTabBarController::removeViewControllerAtIndex(std::size_t index) {
    if (index >= viewControllers_.size()) return;
    // This copy keeps the controller alive while it is detached and erased from the list.
    std::shared_ptr<ViewController> c = viewControllers_[index];
    if (const auto& v = c->viewIfLoaded()) v->removeFromSuperview();
    if (c->parentViewController() == this) {
        c->willMoveToParentViewController(nullptr);
        c->removeFromParentViewController();
    }
    viewControllers_.erase(viewControllers_.begin() + static_cast<std::ptrdiff_t>(index));
    // With tab 2 shown, removing tab 0 makes it tab 1. Removing the shown tab keeps the number and
    // leaves the page area empty until the next display.
    if (index < selectedIndex_) --selectedIndex_;
    if (tabBar_) tabBar_->removeTabAtIndex(index);
}

void TavorTabBarController::setTabBarTransparent(bool transparent) {
    const Rect bounds = containerView_->bounds();
    if (transparent) {
        // The page then takes the full height and runs on beneath the bar.
        transitionView_->setFrame(bounds);
    } else {
        transitionView_->setFrame(
            Rect(0, 0, view()->frame().size.width, bounds.size.height - TavorTabBar::kHeight));
    }
}

// Works on the tab controller held by the app delegate and sets just the button's selected flag,
// with no redraw and no call to a delegate. The index is checked because buttons and controllers
// are separate lists.
void TavorTabBarController::changeCurrentTabBarButtonSelectionState(bool selected) {
    auto app = AppDelegate::shared();
    auto tabs = app ? app->tab() : nullptr;
    if (!tabs || !tabs->tabBar()) return;
    const auto& buttons = tabs->tabBar()->buttons();
    if (tabs->selectedIndex() < buttons.size()) buttons[tabs->selectedIndex()]->setSelected(selected);
}

// Starts at the parent, so a tab controller passed in does not find itself. The nearest one wins;
// the pointer is not owned, and is null when there is none.
TavorTabBarController* tavorTabBarController(const ViewController& controller) {
    for (ViewController* p = controller.parentViewController(); p; p = p->parentViewController()) {
        if (auto* tabs = dynamic_cast<TavorTabBarController*>(p)) return tabs;
    }
    return nullptr;
}

}  // namespace kv

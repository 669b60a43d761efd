/*
 * Shows a pop-out menu over the view of the topmost presented controller and runs the action of
 * the tapped button. An owner creates it through initWithFrame, adds buttons, then calls show(),
 * which attaches the menu, fades in the background and flies the buttons in. Two paths close it, a
 * tap on a button and a tap elsewhere; both clear isShowing first, run the hidden blocks and end
 * by detaching the menu, which keeps its buttons for another show(). buttonItems and actions_ run
 * in parallel, so one index finds a button, its places, its delay and its action. The menu must be
 * held by a shared_ptr, because its callbacks take weak references through shared_from_this.
 */
#include "Home/HomeMenuView.h"

#include "Foundation/ImageTransforms.h"
#include "Foundation/Tool.h"
#include "Shell/AppDelegate.h"
#include "Shell/RVBlurView.h"
#include "Shell/TavorTabBarController.h"
#include "foundation/Dispatch.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/ImageView.h"
#include "ui/Screen.h"
#include "Shell/TavorTabBar.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace kv {
namespace {

// A button has the same y in both tables, so it flies in and out horizontally. Even indexes wait
// on the left and odd ones on the right. The three tables must have kCapacity entries, since the
// lookups wrap the index by that number.
const Point kInside[] = {{33, 44}, {185, 109}, {52, 221}, {195, 250}, {33, 320}};
const Point kOutside[] = {{-80, 44}, {420, 109}, {-70, 221}, {330, 250}, {-90, 320}};
const double kDelays[] = {0, 0, 0.1, 0.1, 0.1};

// Falls back to 49 while there is no tab controller or it has no bar, so the background can be
// sized at any time.
double tabBarHeight() {
    auto tabs = AppDelegate::shared()->tab();
    return tabs && tabs->tabBar() ? tabs->tabBar()->frame().size.height : 49;
}

}  // namespace

// The tap recognizer is attached here and not in the constructor, because a weak pointer to the
// menu exists only after make_shared returns. Holding it weakly keeps the menu from owning itself
// through its own recognizer.
std::shared_ptr<HomeMenuView> HomeMenuView::initWithFrame(const Rect& frame) {
    auto menu = std::make_shared<HomeMenuView>(frame);
    std::weak_ptr<HomeMenuView> weak = menu;
    menu->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto shown = weak.lock()) shown->dismissSelfWithAnimationDuration(0.3);
    }));
    return menu;
}

// The background starts transparent and ends where the tab bar begins: a top view 568 high with a
// bar of 49 gives a background 519 high. The given frame decides the size only when no top view is
// loaded yet; viewIfLoaded keeps the constructor from forcing one to load.
HomeMenuView::HomeMenuView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::clear());
    Rect background = Rect{0, 0, frame.size.width, frame.size.height};
    if (auto top = topViewController(); top && top->viewIfLoaded()) background = top->view()->bounds();
    background.size.height -= tabBarHeight();
    backgroundView = std::make_shared<ImageView>(background);
    backgroundView->setAlpha(0);
    addSubview(backgroundView);
}

// On a screen 568 high, button 3 lands at (195, 300); on one 480 high it lands at (195, 250). The
// outside places shift by the same 50, which keeps the flight level.
Point HomeMenuView::insideItemsPoint(std::size_t index, double height) {
    const Point point = kInside[index % kCapacity];
    return Point{point.x, point.y + (height > 560 ? 50 : 0)};
}

Point HomeMenuView::outsideItemsPoint(std::size_t index, double height) {
    const Point point = kOutside[index % kCapacity];
    return Point{point.x, point.y + (height > 560 ? 50 : 0)};
}

double HomeMenuView::delayInterval(std::size_t index) { return kDelays[index % kCapacity]; }

double HomeMenuView::screenHeight() const { return Screen::bounds().size.height; }

// Created on first use with the size the background has then, and reused for later showings.
const std::shared_ptr<RVBlurView>& HomeMenuView::blurView() {
    if (!blurView_) {
        blurView_ = RVBlurView::initWithFrame(backgroundView->bounds());
        blurView_->setUserInteractionEnabled(true);
    }
    return blurView_;
}

std::shared_ptr<Button> HomeMenuView::addMenuButtonWithTitle(const std::string& title, ImagePtr iconImage,
                                                             const std::function<void(Button&)>& configItemBlock,
                                                             Block buttonActionBlock) {
    // The place tables hold five: a sixth button would have nowhere to go.
    if (buttonItems.size() >= kCapacity) return nullptr;
    // The caller's block runs before the frame, image and title are set, so those three override
    // whatever the block did to them. Without an icon the button is 80 by 80.
    auto button = std::make_shared<Button>(ButtonType::Custom);
    if (configItemBlock) configItemBlock(*button);
    const Size size = iconImage ? iconImage->size() : Size{80, 80};
    button->setFrame(Rect{0, 0, size.width, size.height});
    button->setBackgroundImage(iconImage);
    button->setTitle(title);
    button->setAccessibilityLabel(title);
    std::weak_ptr<HomeMenuView> weak = std::static_pointer_cast<HomeMenuView>(shared_from_this());
    std::weak_ptr<Button> weakButton = button;
    // The button stores this closure, so it holds both the menu and the button weakly; a strong
    // reference to either would form a cycle and keep them alive.
    button->addTarget([weak, weakButton](auto&&...) {
        auto menu = weak.lock();
        auto tapped = weakButton.lock();
        if (menu && tapped) menu->dismissWithSelectedButton(tapped);
    }, ControlEvents::TouchUpInside);
    // These two pushes must stay together: dismissWithSelectedButton finds the action by the
    // button's index. An empty action is stored too, which keeps the indexes aligned.
    buttonItems.push_back(button);
    actions_.push_back(std::move(buttonActionBlock));
    addSubview(button);
    return button;
}

void HomeMenuView::didMoveToSuperview() {
    View::didMoveToSuperview();
    configButtonsFrameAsReadyForShow();
}

// Parks the buttons offscreen as soon as the menu is attached. Height 0 gives the places without
// the 50 shift, which is enough for hiding; showMuenItems sets the start again with the real
// height before it animates.
void HomeMenuView::configButtonsFrameAsReadyForShow() {
    for (std::size_t i = 0; i < buttonItems.size(); ++i) {
        const Point outside = outsideItemsPoint(i, 0);
        const Size size = buttonItems[i]->frame().size;
        buttonItems[i]->setFrame(Rect{outside.x, outside.y, size.width, size.height});
    }
}

// Follows the chain of presented screens to its end, so the menu covers a modal screen too.
// Returns null without a key window or root controller.
std::shared_ptr<ViewController> HomeMenuView::topViewController() {
    auto window = Application::shared()->keyWindow();
    std::shared_ptr<ViewController> top = window ? window->rootViewController() : nullptr;
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
}

ImagePtr HomeMenuView::getAppSplashImage() {
    auto top = topViewController();
    if (!top) return nullptr;
    return qv_screenshot(*top->view());
}

void HomeMenuView::show() {
    if (isShowing) return;
    isShowing = true;
    auto top = topViewController();
    if (!top) return;
    View& host = *top->view();
    // A menu left over from before makes way.
    for (const auto& view : std::vector<std::shared_ptr<View>>(host.subviews())) {
        // The loop walks a copy of the subviews, because removing a view changes the host's own
        // list.
        if (view.get() != this && std::dynamic_pointer_cast<HomeMenuView>(view)) view->removeFromSuperview();
    }
    // The frame given at creation is replaced by the host's bounds, so the menu catches taps over
    // the whole screen.
    setFrame(host.bounds());
    host.addSubview(shared_from_this());
    // The live blur softens the screen underneath, not the menu's own empty background.
    blurView()->setViewToBlur(top->view());
    handleBackgroundImageViewWhenShows();
    if (executeBlockWhenToShow) executeBlockWhenToShow();
    showMuenItems();
}

// From system version 7 the live blur view is used. Older systems get a still picture of the
// screen, blurred once for each showing.
void HomeMenuView::handleBackgroundImageViewWhenShows() {
    if (Tool::DeviceSystemMajorVersion() >= 7) {
        // The blur view stays inside the background between showings, so it is inserted just once.
        if (!blurInserted_) {
            blurInserted_ = true;
            backgroundView->insertSubview(blurView(), 0);
        }
        fadeInOrFadeOutBackgroundImageViewWithFlag(true, 0.2);
        return;
    }
    ImagePtr snapshot = getAppSplashImage();
    const Rect oval = backgroundView->frame();
    std::weak_ptr<HomeMenuView> weak = std::static_pointer_cast<HomeMenuView>(shared_from_this());
    // The blur is computed on a background queue to keep the screen responsive, then handed to the
    // main queue, where views may be changed. The fade-in waits for the picture, and nothing
    // happens if the menu is gone by then.
    dispatch::global([weak, snapshot, oval] {
        const Path exclusion = Path::ellipse(oval);
        ImagePtr blurred = boxblurImageWithBlur(snapshot, 1.0, &exclusion);
        dispatch::main([weak, blurred] {
            auto menu = weak.lock();
            if (!menu) return;
            menu->backgroundView->setImage(blurred);
            menu->fadeInOrFadeOutBackgroundImageViewWithFlag(true, 0.2);
        });
    });
}

// The closure holds the background itself, not the menu, so the fade does not depend on the menu
// staying alive.
void HomeMenuView::fadeInOrFadeOutBackgroundImageViewWithFlag(bool flag, double duration) {
    auto background = backgroundView;
    View::animate(duration, [background, flag] { background->setAlpha(flag ? 1 : 0); });
}

// Moves each button from its outside to its inside place. The delays let the first two leave at
// once and the other three 0.1 seconds later.
void HomeMenuView::showMuenItems() {
    const double height = screenHeight();
    for (std::size_t i = 0; i < buttonItems.size(); ++i) {
        auto button = buttonItems[i];
        const Point target = insideItemsPoint(i, height);
        const Size size = button->frame().size;
        const Point start = outsideItemsPoint(i, height);
        button->setFrame(Rect{start.x, start.y, size.width, size.height});
        const Rect to{target.x, target.y, size.width, size.height};
        // Version 7 itself takes the second branch, although it already has the live blur: an
        // ease-in flight, then a bounce once the button arrives.
        if (Tool::DeviceSystemMajorVersion() > 7) {
            View::animateWithSpring(0.3, delayInterval(i), 0.7, 0.5, AnimationOptions::CurveLinear,
                                    [button, to] { button->setFrame(to); });
        } else {
            View::animate(0.2, delayInterval(i), AnimationOptions::CurveEaseIn, [button, to] { button->setFrame(to); },
                          [button](bool) {
                              auto bounce = KeyframeAnimation::make("transform.scale");
                              // The scale starts and ends at 1.0, so the button keeps its normal
                              // size when the animation is removed.
                              bounce->values = {1.0, 1.1, 0.9, 1.05, 0.95, 1.0};
                              bounce->duration = 0.3;
                              button->layer()->addAnimation(bounce, "bounceAnimation");
                          });
        }
    }
}

// Flies the buttons out and calls finished once, after the last of them has arrived. An empty menu
// has no animation to wait for, so it finishes at once. If the menu is destroyed meanwhile,
// finished is not called.
void HomeMenuView::hiddenMenuItemsWithTimeDuration(double duration, Block finished) {
    if (buttonItems.empty()) {
        if (finished) finished();
        return;
    }
    const double height = screenHeight();
    // The completions share this counter. With five buttons and a duration of 0.3, two arrive
    // after 0.3 seconds and three after 0.4; the one that raises the count to 5 finishes the job,
    // whichever it is.
    auto arrived = std::make_shared<std::size_t>(0);
    const std::size_t count = buttonItems.size();
    std::weak_ptr<HomeMenuView> weak = std::static_pointer_cast<HomeMenuView>(shared_from_this());
    for (std::size_t i = 0; i < count; ++i) {
        auto button = buttonItems[i];
        const Point target = outsideItemsPoint(i, height);
        const Rect to{target.x, target.y, button->frame().size.width, button->frame().size.height};
        View::animate(duration, delayInterval(i), AnimationOptions::CurveEaseOut, [button, to] { button->setFrame(to); },
                      [weak, arrived, count, finished](bool) {
                          auto menu = weak.lock();
                          if (!menu) return;
                          bool last = false;
                          {
                              std::lock_guard<std::mutex> lock(menu->counterLock_);
                              last = ++*arrived == count;
                          }
                          if (last && finished) finished();
                      });
    }
}

// Clearing isShowing first makes a second tap during the flight return at once. The duration
// applies to the buttons; the background fades in 0.3 seconds regardless. The menu is detached
// only after the flight, or the buttons would vanish midway.
void HomeMenuView::dismissSelfWithAnimationDuration(double duration) {
    if (!isShowing) return;
    isShowing = false;
    if (executeBlockWhenHidden) executeBlockWhenHidden();
    fadeInOrFadeOutBackgroundImageViewWithFlag(false, 0.3);
    std::weak_ptr<HomeMenuView> weak = std::static_pointer_cast<HomeMenuView>(shared_from_this());
    hiddenMenuItemsWithTimeDuration(duration, [weak] {
        auto menu = weak.lock();
        if (!menu) return;
        if (menu->executeBlockAfterHidden) menu->executeBlockAfterHidden();
        menu->removeFromSuperview();
    });
}

void HomeMenuView::dismissWithSelectedButton(const std::shared_ptr<Button>& button) {
    // One close at a time: a second tap while closing does nothing.
    if (!isShowing) return;
    isShowing = false;
    if (executeBlockWhenHidden) executeBlockWhenHidden();
    // Starts one past the last index, meaning not found; a button that is not in the list then
    // gets an empty action.
    std::size_t chosen = buttonItems.size();
    for (std::size_t i = 0; i < buttonItems.size(); ++i) {
        if (buttonItems[i] == button) {
            chosen = i;
        } else {
            buttonItems[i]->setHidden(true);
        }
    }
    // Three times the size around the same center. An 80 by 80 button at (33, 44) has its center
    // at (73, 84) and grows to 240 by 240 at (-47, -36).
    const Rect normal = button->frame();
    const Rect grown{normal.midX() - normal.size.width * 1.5, normal.midY() - normal.size.height * 1.5,
                     normal.size.width * 3, normal.size.height * 3};
    auto background = backgroundView;
    Block action = chosen < actions_.size() ? actions_[chosen] : Block();
    std::weak_ptr<HomeMenuView> weak = std::static_pointer_cast<HomeMenuView>(shared_from_this());
    View::animate(
        0.3, 0, AnimationOptions::CurveEaseOut,
        [button, grown, background] {
            button->setFrame(grown);
            button->setAlpha(0);
            background->setAlpha(0);
        },
        [weak, button, normal, action](bool) {
            auto menu = weak.lock();
            if (!menu) return;
            if (menu->executeBlockAfterHidden) menu->executeBlockAfterHidden();
            // Undoes the zoom, the hiding and the transparency, so that the next show() finds the
            // buttons as they were. The action runs after this reset and before the menu leaves
            // its superview.
            button->setFrame(normal);
            for (const auto& item : menu->buttonItems) {
                item->setHidden(false);
                item->setAlpha(1);
            }
            if (action) action();
            menu->removeFromSuperview();
        });
}

}  // namespace kv

/*
 * Slides a left menu over a content controller, by call or by pan. Both ways of opening run the
 * same preparation, which raises the menu container, inserts the blur cover and the closing
 * button, and parks the menu beyond the left edge. After that an animation or the finger moves the
 * menu, with the opacity view and the blur fading along. visibleType picks the handler for each
 * pan event and gets its resting value only once the menu has settled, mostly in animation
 * completions. showType tells whether the current stroke is the one opening the menu.
 */
#include "Shell/RVSideMenu.h"

#include <utility>

#include "Home/SharePlateViewController.h"
#include "Shell/RVBlurView.h"
#include "foundation/UserDefaults.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/PanGestureRecognizer.h"

namespace kv {

namespace {

// Release speed (points per second) that decides a pan however far it got.
constexpr double kFlickVelocity = 400;

// The cast is unchecked, so the pointer must come from an RVSideMenu's own weak_from_this, as it
// does throughout this code. The result is empty once the menu is gone, and callbacks then do
// nothing.
std::shared_ptr<RVSideMenu> lockMenu(const std::weak_ptr<ViewController>& weak) {
    return std::static_pointer_cast<RVSideMenu>(weak.lock());
}

}  // namespace

std::shared_ptr<RVSideMenu> RVSideMenu::init() {
    return std::make_shared<RVSideMenu>();
}

// Both controllers must be in place before the view loads, because viewDidLoad is where they
// become children and their views are added.
std::shared_ptr<RVSideMenu> RVSideMenu::initWithContentViewController(
    std::shared_ptr<ViewController> contentViewController,
    std::shared_ptr<ViewController> leftMenuViewController,
    std::shared_ptr<ViewController> /*rightMenuViewController*/) {
    auto menu = init();
    menu->contentViewController = std::move(contentViewController);
    menu->leftMenuViewController = std::move(leftMenuViewController);
    return menu;
}

RVSideMenu::RVSideMenu()
    : menuViewContainer(std::make_shared<View>()), contentViewContainer(std::make_shared<View>()) {}

// The recognizer was given a plain pointer to this menu, and the menu view may be held elsewhere,
// so both are unhooked here. The observed view is remembered separately because
// leftMenuViewController may have been replaced since.
RVSideMenu::~RVSideMenu() {
    if (pan_) pan_->setDelegate(nullptr);
    if (auto observed = observedMenuView_.lock()) observed->onCenterChanged = nullptr;
}

View* RVSideMenu::menuView() const {
    return leftMenuViewController ? leftMenuViewController->view().get() : nullptr;
}

View* RVSideMenu::contentView() const {
    return contentViewController ? contentViewController->view().get() : nullptr;
}

// --- Load --------------------------------------------------------------------

void RVSideMenu::viewDidLoad() {
    ViewController::viewDidLoad();
    const std::shared_ptr<View>& root = view();
    root->setAutoresizingMask(Autoresizing::FlexibleSize);
    // The button and the recognizer belong to this menu and keep their callbacks, so a strong
    // pointer in those callbacks would form a cycle and the menu would never be freed.
    std::weak_ptr<ViewController> weak = weak_from_this();

    menuButton = std::make_shared<Button>(ButtonType::Custom);
    menuButton->addTarget(
        [weak](Control&) {
            if (auto self = lockMenu(weak)) self->hideMenuViewController();
        },
        ControlEvents::TouchUpInside);
    menuOpacityView = std::make_shared<View>();
    contentBlurView = std::make_shared<RVBlurView>();
    updateContentBlurViewImage();

    // The menu container goes in first and so lies under the content. It stays there, fully
    // transparent, until a show brings it to the front.
    root->addSubview(menuViewContainer);
    root->addSubview(contentViewContainer);
    menuViewContainer->setFrame(root->bounds());
    menuViewContainer->setAutoresizingMask(Autoresizing::FlexibleSize);

    if (leftMenuViewController) {
        addChildViewController(leftMenuViewController);
        const std::shared_ptr<View>& menu = leftMenuViewController->view();
        menu->setFrame({0, 0, leftMenuViewVisibleWidth, root->bounds().height()});
        menu->setCenter(leftMenuViewCenter(0));
        menuViewContainer->addSubview(menu);
        leftMenuViewController->didMoveToParentViewController(this);
        menu->setHidden(true);
    }

    contentViewContainer->setFrame(root->bounds());
    contentViewContainer->setAutoresizingMask(Autoresizing::FlexibleSize);
    if (contentViewController) {
        addChildViewController(contentViewController);
        const std::shared_ptr<View>& content = contentViewController->view();
        content->setFrame(root->bounds());
        contentViewContainer->addSubview(content);
        contentViewController->didMoveToParentViewController(this);
    }

    menuViewContainer->setAlpha(0);
    root->setMultipleTouchEnabled(false);

    pan_ = std::make_shared<PanGestureRecognizer>();
    pan_->addTarget([weak](GestureRecognizer& sender) {
        if (auto self = lockMenu(weak))
            self->panGestureRecognizerAction(static_cast<PanGestureRecognizer&>(sender));
    });
    pan_->setDelegate(this);
    pan_->setMaximumNumberOfTouches(1);
    root->addGestureRecognizer(pan_);

    addCenterKVO();
}

void RVSideMenu::addCenterKVO() {
    View* menu = menuView();
    if (!menu) return;
    // The menu never comes further right than its shown position.
    menu->onCenterChanged = [](View& moved, Point) {
        Rect frame = moved.frame();
        if (frame.origin.x > 0) {
            frame.origin.x = 0;
            moved.setFrame(frame);
        }
    };
    observedMenuView_ = leftMenuViewController->view();
}

void RVSideMenu::updateContentBlurViewImage() {
    if (contentBlur) {
        contentBlurView->blur = true;
        contentBlurView->tintColor = contentBlurViewTintColor;
    } else {
        contentBlurView->setBackgroundColor(Color::white(1.0, 0.8));
    }
}

// --- Small steps -----------------------------------------------------------------

bool RVSideMenu::shouldReceiveTouch(GestureRecognizer&, const Touch&) {
    return panGestureEnabled;
}

// A stroke the menu cannot follow (anywhere but the channel page, or leftwards
// with the menu closed) is heard here and still left to the view under the
// finger, so that a row swipes to its 删除.
bool RVSideMenu::shouldRecognizeSimultaneously(GestureRecognizer& recognizer, GestureRecognizer&) {
    if (!UserDefaults::standard()->boolForKey(kHaveEnterSharePlateViewControllerKey)) return true;
    auto* pan = dynamic_cast<PanGestureRecognizer*>(&recognizer);
    return pan && visibleType == kMenuHidden && pan->translationInView(view().get()).x <= 0;
}

void RVSideMenu::userInteractionEnabled(bool enabled) {
    view()->setUserInteractionEnabled(enabled);
}

// The type decides what the object must hold: the recognizer for a pan report, a view controller
// for the rest. A null pointer or an object of the other kind is dropped, so callers may pass the
// left controller without checking it.
void RVSideMenu::dealDelegateWithType(unsigned long type, DelegateObject object) {
    if (!delegate) return;
    if (type == kDidRecognizePanGesture) {
        auto* recognizer = std::get_if<PanGestureRecognizer*>(&object);
        if (recognizer && *recognizer) delegate->sideMenuDidRecognizePanGesture(*this, **recognizer);
        return;
    }
    auto* found = std::get_if<ViewController*>(&object);
    if (!found || !*found) return;
    ViewController& menu = **found;
    switch (type) {
        case kWillShowLeft:
            delegate->sideMenuWillShowLeftMenuViewController(*this, menu);
            break;
        case kDidShowLeft:
            delegate->sideMenuDidShowLeftMenuViewController(*this, menu);
            break;
        case kWillHideLeft:
            delegate->sideMenuWillHideLeftMenuViewController(*this, menu);
            break;
        case kDidHideLeft:
            delegate->sideMenuDidHideLeftMenuViewController(*this, menu);
            break;
        case kWillShowRight:
            delegate->sideMenuWillShowRightMenuViewController(*this, menu);
            break;
        case kDidShowRight:
            delegate->sideMenuDidShowRightMenuViewController(*this, menu);
            break;
        case kWillHideRight:
            delegate->sideMenuWillHideRightMenuViewController(*this, menu);
            break;
        case kDidHideRight:
            delegate->sideMenuDidHideRightMenuViewController(*this, menu);
            break;
        default:
            break;
    }
}

// Centres in the menu container. With a visible width of 200 and a height of 600, shown is (100,
// 300) and hidden is (-100, 300), which puts the menu's right edge exactly at 0. This holds while
// the menu is as wide as leftMenuViewVisibleWidth, as viewDidLoad makes it.
Point RVSideMenu::leftMenuViewCenter(unsigned long type) const {
    const double w = leftMenuViewVisibleWidth;
    const View* menu = menuView();
    const double h = menu ? menu->bounds().height() : 0;
    if (type == kLeftMenuVisible) return {w * 0.5, h * 0.5};
    if (type == kMenuHidden) return {w * -0.5, h * 0.5};
    return {0, 0};
}

// --- Preparing to show ------------------------------------------------------------

void RVSideMenu::prepareForPresentMenuViewController() {
    const std::shared_ptr<View>& root = view();
    // The content container covers the menu container from loading on, so without this the menu
    // would slide in unseen.
    root->bringSubviewToFront(menuViewContainer.get());
    if (View* window = root->window()) window->endEditing(true);
    addContentBlurView();
    addMenuButton();
    // A tap on this button hides the menu. It stays disabled until the menu has settled, so a hide
    // cannot start in the middle of a show.
    menuButton->setEnabled(false);
    menuViewContainer->setAlpha(1.0);
    contentBlurView->setAlpha(contentBlurViewMinAlpha);
}

void RVSideMenu::addContentBlurView() {
    // A cover still in place keeps its old picture. The closing paths therefore remove it, so that
    // the next show inserts it again and takes a new one.
    if (contentBlurView->superview()) return;
    contentBlurView->setFrame(contentViewContainer->bounds());
    contentBlurView->setAutoresizingMask(Autoresizing::FlexibleSize);
    contentBlurView->setAutoresizesSubviews(false);
    const View* content = contentView();
    // The target has to be set before the insertion, since the cover looks for it on entering its
    // superview. Left unset, it would fall back to the superview, the container that holds the
    // cover itself.
    if (content) contentBlurView->setViewToBlur(contentViewController->view());
    contentViewContainer->insertSubviewAbove(contentBlurView, content);
}

void RVSideMenu::addMenuButton() {
    if (menuButton->superview()) return;
    menuButton->setFrame(menuViewContainer->bounds());
    menuButton->setAutoresizingMask(Autoresizing::FlexibleSize);
    // At the bottom of the container the button fills the area beside the menu without covering
    // the menu's own controls.
    menuViewContainer->insertSubview(menuButton, 0);
}

void RVSideMenu::addMenuOpacityView(unsigned long type) {
    View* menu = menuView();
    if (type != kLeftMenuVisible || !menu) return;
    // The frame is renewed on each show, even when the view is already in place, so that it
    // follows a menu whose size has changed. The origin set here does not last: the caller moves
    // the centre onto the menu's.
    menuOpacityView->setFrame(menu->bounds());
    if (menuOpacityView->superview()) return;
    menuOpacityView->setAutoresizingMask(Autoresizing::FlexibleSize);
    // Directly above the button means below the menu, as the button was inserted at the bottom.
    // The button must already be in the container at this point.
    menuViewContainer->insertSubviewAbove(menuOpacityView, menuButton.get());
}

void RVSideMenu::updateMenuOperateViewBackgroundColor(unsigned long type) {
    if (type == kLeftMenuVisible) menuOpacityView->setBackgroundColor(menuOpacityViewLeftBackgroundColor);
}

void RVSideMenu::prepareForPresentLeftViewController() {
    // This has to run before addMenuOpacityView, which places its view relative to the button
    // inserted here.
    prepareForPresentMenuViewController();
    menuOpacityView->setAlpha(menuOpacityViewLeftMinAlpha);
    addMenuOpacityView(kLeftMenuVisible);
    updateMenuOperateViewBackgroundColor(kLeftMenuVisible);
    View* menu = menuView();
    if (!menu) return;
    menu->setHidden(false);
    // Every show starts from beyond the left edge, because the closing paths leave the hidden menu
    // centred at its shown position.
    menu->setCenter(leftMenuViewCenter(kMenuHidden));
    menuOpacityView->setCenter(menu->center());
}

void RVSideMenu::prepareForPanPresentLeftViewController() {
    prepareForPresentLeftViewController();
    // Marks the running stroke as the one that opened the menu. Without it panFromClosed ignores
    // the stroke's later movement and its release.
    showType = 1;
}

// --- Show and hide -------------------------------------------------------------------

void RVSideMenu::presentLeftViewController() {
    if (!leftMenuViewController) return;
    dealDelegateWithType(kWillShowLeft, leftMenuViewController.get());
    prepareForPresentLeftViewController();
    // visibleType still has its old value while the menu slides in, so a pan begun now would be
    // handled as one on a closed menu. Touches come back in the completion.
    userInteractionEnabled(false);
    View* menu = menuView();
    View::animate(
        animationDuration,
        [&] {
            menu->setCenter(leftMenuViewCenter(kLeftMenuVisible));
            menuOpacityView->setCenter(menu->center());
            menuOpacityView->setAlpha(menuOpacityViewLeftMaxAlpha);
            contentBlurView->setAlpha(contentBlurViewMaxAlpha);
        },
        [weak = weak_from_this()](bool) {
            auto self = lockMenu(weak);
            if (!self) return;
            self->userInteractionEnabled(true);
            // The state is settled before the delegate hears of it, so a listener that reads
            // visibleType or hides the menu at once finds it shown.
            self->visibleType = kLeftMenuVisible;
            self->menuButton->setEnabled(true);
            self->dealDelegateWithType(kDidShowLeft, self->leftMenuViewController.get());
        });
}

void RVSideMenu::hideMenuViewController() {
    // Hiding what is already hidden would leave the menu "hiding" for good,
    // and pans would then be ignored until the next show.
    if (visibleType == kMenuHidden) return;
    if (visibleType == kLeftMenuVisible) dealDelegateWithType(kWillHideLeft, leftMenuViewController.get());
    const unsigned long was = visibleType;
    menuButton->removeFromSuperview();
    // Pans are handled only for the hidden and the shown state, so this value makes strokes pass
    // without effect during the slide.
    visibleType = kMenuHiding;
    View* menu = menuView();
    // A second call during the slide ends here. The state stays kMenuHiding until the first call's
    // completion sets it to kMenuHidden.
    if (was != kLeftMenuVisible || !menu) return;

    const Point c = menu->center();
    const double wv = menu->bounds().width();
    // Touches stay on: the container may be used again while the menu slides away.
    View::animate(
        animationDuration,
        [&] {
            // The slide covers the menu's own width: 200 wide and centred at 100, it ends centred
            // at -100.
            menu->setCenter({c.x - wv, c.y});
            menuOpacityView->setCenter(menu->center());
            menuOpacityView->setAlpha(menuOpacityViewLeftMinAlpha);
            contentBlurView->setAlpha(0);
        },
        [weak = weak_from_this(), c](bool) {
            auto self = lockMenu(weak);
            if (!self) return;
            View* menu = self->menuView();
            // The container turns transparent before the centre goes back to its shown position,
            // so the menu does not flash up there.
            self->menuViewContainer->setAlpha(0);
            menu->setCenter(c);
            menu->setHidden(true);
            self->visibleType = kMenuHidden;
            self->contentBlurView->removeFromSuperview();
            self->dealDelegateWithType(kDidHideLeft, self->leftMenuViewController.get());
        });
}

// --- Pan -----------------------------------------------------------------------------------

void RVSideMenu::panGestureRecognizerAction(PanGestureRecognizer& recognizer) {
    dealDelegateWithType(kDidRecognizePanGesture, &recognizer);
    // Only the channel page lets a swipe open or drag the menu.
    if (!UserDefaults::standard()->boolForKey(kHaveEnterSharePlateViewControllerKey)) return;
    const View* root = view().get();
    // Location and speed are taken in the root view, which stays still, and not in the menu, which
    // moves under the finger.
    const Point location = recognizer.locationInView(root);
    const View* menu = menuView();
    const Rect menuFrame = menu ? menu->frame() : Rect();
    const double vx = recognizer.velocityInView(root).x;
    // An opening stroke keeps visibleType at kMenuHidden until it is released and settled, so its
    // events from Began to Ended all go to the same handler.
    if (visibleType == kMenuHidden) {
        panFromClosed(recognizer, location, menuFrame, vx);
    } else if (visibleType == kLeftMenuVisible) {
        panFromOpen(recognizer, location, menuFrame, vx);
    }
}

void RVSideMenu::trackPan(Point location, const Rect& menuFrame) {
    View* menu = menuView();
    if (!menu) return;
    // The share of the menu that is out: with a width of 200 and a right edge at 50 it is 0.25, so
    // both fades stand a quarter of the way from minimum to maximum. The frame was read before
    // this step's move, so the fades trail the finger by one event.
    const double r = menuFrame.maxX() / leftMenuViewVisibleWidth;
    menuOpacityView->setAlpha(menuOpacityViewLeftMinAlpha +
                              r * (menuOpacityViewLeftMaxAlpha - menuOpacityViewLeftMinAlpha));
    contentBlurView->setAlpha(contentBlurViewMinAlpha +
                              r * (contentBlurViewMaxAlpha - contentBlurViewMinAlpha));
    const Point c = menu->center();
    // Adds only the distance since the last event, which is why originalPoint is renewed below: a
    // finger going from 30 to 42 moves the menu by 12. The observer may hold the menu back at the
    // left edge, so the opacity view copies the resulting centre instead of computing its own.
    menu->setCenter({c.x + location.x - originalPoint.x, c.y});
    menuOpacityView->setCenter(menu->center());
    originalPoint = location;
}

// Slides a released menu to its fully shown place. It needs a menu view, as the animation uses it
// unchecked. `notify` is true when the stroke opened the menu, and false when a menu that was
// already open merely returns.
void RVSideMenu::settleShown(const Rect& menuFrame, bool notify) {
    View* menu = menuView();
    const Point shown{leftMenuViewVisibleWidth * 0.5, menuFrame.midY()};
    userInteractionEnabled(false);
    View::animate(
        animationDuration,
        [&] {
            menu->setCenter(shown);
            menuOpacityView->setCenter(shown);
            menuOpacityView->setAlpha(menuOpacityViewLeftMaxAlpha);
            contentBlurView->setAlpha(contentBlurViewMaxAlpha);
        },
        [weak = weak_from_this(), notify](bool) {
            auto self = lockMenu(weak);
            if (!self) return;
            self->userInteractionEnabled(true);
            self->menuButton->setEnabled(true);
            self->visibleType = kLeftMenuVisible;
            if (notify) self->dealDelegateWithType(kDidShowLeft, self->leftMenuViewController.get());
        });
}

void RVSideMenu::panFromClosed(PanGestureRecognizer& recognizer, Point location, const Rect& menuFrame,
                               double vx) {
    const double w = leftMenuViewVisibleWidth;
    switch (recognizer.state()) {
        case GestureState::Began:
            originalPoint = location;
            // Only a stroke that begins rightwards opens the menu. Any other clears showType, so a
            // value left by an earlier stroke cannot make this one drag the menu.
            if (recognizer.translationInView(view().get()).x > 0 && leftMenuViewController) {
                dealDelegateWithType(kWillShowLeft, leftMenuViewController.get());
                prepareForPanPresentLeftViewController();
            } else {
                showType = 0;
            }
            break;
        case GestureState::Changed:
            if (showType == 1) trackPan(location, menuFrame);
            break;
        case GestureState::Ended:
        case GestureState::Cancelled: {
            if (showType != 1) break;
            const double m = menuFrame.maxX();
            // Dragged all the way out, the menu already rests in place, so there is nothing to
            // animate and the state is set at once.
            if (m == w) {
                menuButton->setEnabled(true);
                visibleType = kLeftMenuVisible;
                dealDelegateWithType(kDidShowLeft, leftMenuViewController.get());
            } else if ((0.5 * w <= m && m < w) || vx > kFlickVelocity) {
                settleShown(menuFrame, true);
            } else {
                // Not far enough and not fast enough: the menu slides back, unannounced.
                View* menu = menuView();
                const double midY = menuFrame.midY();
                // visibleType is still kMenuHidden during the slide back, so a new stroke would
                // open the menu against the running animation if touches stayed on.
                userInteractionEnabled(false);
                menuButton->removeFromSuperview();
                View::animate(
                    animationDuration,
                    [&] {
                        menu->setCenter({w * -0.5, midY});
                        menuOpacityView->setCenter({w * -0.5, midY});
                        menuOpacityView->setAlpha(menuOpacityViewLeftMinAlpha);
                        contentBlurView->setAlpha(contentBlurViewMinAlpha);
                    },
                    [weak = weak_from_this(), w, midY](bool) {
                        auto self = lockMenu(weak);
                        if (!self) return;
                        View* menu = self->menuView();
                        self->userInteractionEnabled(true);
                        self->menuViewContainer->setAlpha(0);
                        menu->setCenter({w * 0.5, midY});
                        menu->setHidden(true);
                        self->visibleType = kMenuHidden;
                        self->contentBlurView->removeFromSuperview();
                    });
            }
            break;
        }
        default:
            break;
    }
}

void RVSideMenu::panFromOpen(PanGestureRecognizer& recognizer, Point location, const Rect& menuFrame,
                             double vx) {
    switch (recognizer.state()) {
        case GestureState::Began:
            originalPoint = location;
            // Sent as soon as a stroke begins on the open menu, whatever its direction. Whether
            // the menu really closes is decided at the release.
            dealDelegateWithType(kWillHideLeft, leftMenuViewController.get());
            break;
        case GestureState::Changed:
            trackPan(location, menuFrame);
            break;
        case GestureState::Ended:
        case GestureState::Cancelled:
            // With a width of 200, a release at 90 closes the menu and one at 110 lets it return,
            // unless it moves left faster than the flick speed. Exactly half, 100, counts as open,
            // as it does when opening.
            if (vx < -kFlickVelocity || menuFrame.maxX() < 0.5 * leftMenuViewVisibleWidth) {
                View* menu = menuView();
                userInteractionEnabled(false);
                View::animate(
                    animationDuration,
                    [&] {
                        menu->setCenter(leftMenuViewCenter(kMenuHidden));
                        menuOpacityView->setCenter(menu->center());
                        menuOpacityView->setAlpha(menuOpacityViewLeftMinAlpha);
                        contentBlurView->setAlpha(contentBlurViewMinAlpha);
                    },
                    [weak = weak_from_this()](bool) {
                        auto self = lockMenu(weak);
                        if (!self) return;
                        View* menu = self->menuView();
                        self->menuButton->removeFromSuperview();
                        // Made invisible first, then centred for the shown position and hidden.
                        // The delegate is told last, when the cover is gone and visibleType is
                        // final.
                        self->menuViewContainer->setAlpha(0);
                        menu->setCenter(self->leftMenuViewCenter(kLeftMenuVisible));
                        menu->setHidden(true);
                        self->visibleType = kMenuHidden;
                        self->contentBlurView->removeFromSuperview();
                        self->userInteractionEnabled(true);
                        self->dealDelegateWithType(kDidHideLeft, self->leftMenuViewController.get());
                    });
            } else {
                settleShown(menuFrame, false);
            }
            break;
        default:
            break;
    }
}

// --- Finding the container ---------------------------------------------------------

std::shared_ptr<RVSideMenu> sideMenuViewController(const ViewController& controller) {
    for (ViewController* p = controller.parentViewController(); p; p = p->parentViewController()) {
        if (auto* menu = dynamic_cast<RVSideMenu*>(p))
            return std::static_pointer_cast<RVSideMenu>(menu->weak_from_this().lock());
        // A controller that is its own parent would keep this loop running for ever.
        if (p->parentViewController() == p) break;
    }
    return nullptr;
}

}  // namespace kv

// The window's root container: one content controller full screen and a left
// menu that slides in over it from the left edge, by request or by a one-finger
// pan, with a blurred cover over the content and a tap-anywhere button that
// closes it. Controllers inside find it with sideMenuViewController().
#pragma once

#include <memory>
#include <variant>

#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/GestureRecognizer.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class PanGestureRecognizer;
class RVBlurView;
class RVSideMenu;

// What the container tells its delegate; every call is optional. The
// right-menu calls exist for delegates written against the full interface;
// this container has no right menu and never sends them.
class RVSideMenuDelegate {
  public:
    virtual ~RVSideMenuDelegate() = default;
    virtual void sideMenuDidRecognizePanGesture(RVSideMenu&, PanGestureRecognizer&) {}
    virtual void sideMenuWillShowLeftMenuViewController(RVSideMenu&, ViewController&) {}
    virtual void sideMenuDidShowLeftMenuViewController(RVSideMenu&, ViewController&) {}
    virtual void sideMenuWillHideLeftMenuViewController(RVSideMenu&, ViewController&) {}
    virtual void sideMenuDidHideLeftMenuViewController(RVSideMenu&, ViewController&) {}
    virtual void sideMenuWillShowRightMenuViewController(RVSideMenu&, ViewController&) {}
    virtual void sideMenuDidShowRightMenuViewController(RVSideMenu&, ViewController&) {}
    virtual void sideMenuWillHideRightMenuViewController(RVSideMenu&, ViewController&) {}
    virtual void sideMenuDidHideRightMenuViewController(RVSideMenu&, ViewController&) {}
};

class RVSideMenu : public ViewController, public GestureRecognizerDelegate {
  public:
    // Menu states (visibleType).
    static constexpr unsigned long kMenuHidden = 0;
    static constexpr unsigned long kLeftMenuVisible = 1;
    static constexpr unsigned long kMenuHiding = 3;

    // Delegate notifications (dealDelegateWithType): 0 the pan, 1..4 will/did
    // show and will/did hide of the left menu, 5..8 the same of the right one.
    enum DelegateType : unsigned long {
        kDidRecognizePanGesture = 0,
        kWillShowLeft = 1,
        kDidShowLeft = 2,
        kWillHideLeft = 3,
        kDidHideLeft = 4,
        kWillShowRight = 5,
        kDidShowRight = 6,
        kWillHideRight = 7,
        kDidHideRight = 8,
    };
    using DelegateObject = std::variant<std::monostate, PanGestureRecognizer*, ViewController*>;

    static std::shared_ptr<RVSideMenu> init();
    // The right menu is accepted and ignored: only a left menu is ever shown.
    static std::shared_ptr<RVSideMenu> initWithContentViewController(
        std::shared_ptr<ViewController> contentViewController,
        std::shared_ptr<ViewController> leftMenuViewController,
        std::shared_ptr<ViewController> rightMenuViewController = nullptr);

    RVSideMenu();  // with the defaults below
    ~RVSideMenu() override;

    std::shared_ptr<ViewController> contentViewController;
    // Null: nothing opens.
    std::shared_ptr<ViewController> leftMenuViewController;
    // Not owned; the owner clears it before it goes.
    RVSideMenuDelegate* delegate = nullptr;
    bool panGestureEnabled = true;
    double animationDuration = 0.35;
    // Chooses the cover's look: a tinted blur, or a translucent white ground.
    bool contentBlur = false;
    Color contentBlurViewTintColor = Color::black();
    double contentBlurViewMinAlpha = 0.0;
    double contentBlurViewMaxAlpha = 1.0;
    // Width of the menu view and how far it comes out, points.
    double leftMenuViewVisibleWidth = 240.0;
    Color menuOpacityViewLeftBackgroundColor = Color::black();
    double menuOpacityViewLeftMinAlpha = 0.75;
    double menuOpacityViewLeftMaxAlpha = 0.8;
    unsigned long visibleType = kMenuHidden;
    // 1 while a pan from the closed state brings the menu out.
    unsigned long showType = 0;
    // The finger at the previous pan event, in the container's view.
    Point originalPoint;
    std::shared_ptr<View> menuViewContainer;
    std::shared_ptr<View> contentViewContainer;
    std::shared_ptr<Button> menuButton;
    std::shared_ptr<View> menuOpacityView;
    std::shared_ptr<RVBlurView> contentBlurView;

    void viewDidLoad() override;

    // Slides the left menu out (animated); nothing without a left menu.
    void presentLeftViewController();
    // Slides the visible menu away (animated); ignored while no menu shows.
    void hideMenuViewController();
    // The pan recogniser's action.
    void panGestureRecognizerAction(PanGestureRecognizer& recognizer);
    // The pan takes touches only while panGestureEnabled.
    bool shouldReceiveTouch(GestureRecognizer&, const Touch&) override;
    bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override;
    // Switches touches of the container's view.
    void userInteractionEnabled(bool enabled);
    // Sends one notification when there is a delegate and an object of the
    // kind the type needs.
    void dealDelegateWithType(unsigned long type, DelegateObject object);

    // Steps of the show, hide and pan.
    void prepareForPresentMenuViewController();
    void prepareForPresentLeftViewController();
    void prepareForPanPresentLeftViewController();
    void addMenuButton();
    void addMenuOpacityView(unsigned long type);
    void addContentBlurView();
    void updateMenuOperateViewBackgroundColor(unsigned long type);
    void updateContentBlurViewImage();
    // Shown (1) or hidden (0) centre of the menu view; (0, 0) for other types.
    Point leftMenuViewCenter(unsigned long type) const;
    void addCenterKVO();

    // The container's pan recogniser, made at load.
    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }

  private:
    View* menuView() const;
    View* contentView() const;
    void panFromClosed(PanGestureRecognizer& recognizer, Point location, const Rect& menuFrame, double vx);
    void panFromOpen(PanGestureRecognizer& recognizer, Point location, const Rect& menuFrame, double vx);
    // Moves the menu with the finger and shades cover and backing by how far it is out.
    void trackPan(Point location, const Rect& menuFrame);
    // Animates the menu to the shown position and marks it visible; `notify` sends did-show.
    void settleShown(const Rect& menuFrame, bool notify);

    std::shared_ptr<PanGestureRecognizer> pan_;
    // The menu view the centre observer was put on, to take it off again.
    std::weak_ptr<View> observedMenuView_;
};

// The nearest RVSideMenu up the parent chain, starting at the controller's
// parent; null outside one.
std::shared_ptr<RVSideMenu> sideMenuViewController(const ViewController& controller);

}  // namespace kv

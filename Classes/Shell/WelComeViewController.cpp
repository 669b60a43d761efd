/*
 * Builds a paged guide in code and closes it once. Loading the view creates the scroll view, which
 * also puts the page indicator on the key window, and then the start button. Scrolling and the
 * indicator drive each other: a scroll sets the current page, and a change on the indicator
 * scrolls to its page. The button and a long drag past the end both finish in startBtnAction,
 * which takes the indicator down, dismisses the guide and then posts the follow-up notifications.
 */
#include "Shell/WelComeViewController.h"

#include <cmath>

#include "Foundation/CUserInfoDTO.h"
#include "Foundation/UIViewDraw.h"
#include "foundation/Format.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "ui/Appearance.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace kv {

namespace {
// Sets the content width, the picture names asked for, the indicator's pages and the place of the
// start button, so a new page also needs its own picture.
constexpr int kPageCount = 3;
constexpr const char* kDefaultButtonTitle = "开始体验";
// A drag released this far past the last page closes the guide.
constexpr double kCloseOvershoot = 50;
}  // namespace

std::shared_ptr<WelComeViewController> WelComeViewController::init() {
    return std::make_shared<WelComeViewController>();
}

// Only a height of exactly 568 gets the suffix: page 2 gives "welcome_page_2-568h" there and
// "welcome_page_2" at any other height.
std::string WelComeViewController::pictureName(int page, double screenHeight) {
    return kv::format("welcome_page_%d%@", page, screenHeight == 568 ? "-568h" : "");
}

// Builds the pages and the indicator on the first call and returns the same scroll view
// afterwards. It reads the view's bounds, so loadView calls it only after the base class's
// loadView has run.
const std::shared_ptr<ScrollView>& WelComeViewController::mainScorllView() {
    if (mainScorllView_) return mainScorllView_;
    const Rect bounds = view()->bounds();
    auto scroll = std::make_shared<ScrollView>(bounds);
    scroll->setContentSize({bounds.size.width * kPageCount, bounds.size.height});
    scroll->setBackgroundColor(Color::clear());
    scroll->setPagingEnabled(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    const double screenHeight = Screen::size().height;
    for (int page = 1; page <= kPageCount; ++page) {
        // Pages lie side by side: at a width of 320, page 3 starts at x = 640.
        auto picture = std::make_shared<ImageView>(
            Rect{(page - 1) * bounds.size.width, 0, bounds.size.width, bounds.size.height});
        picture->setImage(Image::named(pictureName(page, screenHeight)));
        scroll->addSubview(picture);
    }
    mainScorllView_ = scroll;

    auto indicator = std::make_shared<PageControl>(
        Rect{110, bounds.size.height - (screenHeight < 500 ? 50 : 100), 100, 48});
    indicator->setNumberOfPages(kPageCount);
    indicator->setBounds({0, 0, 33.0 * kPageCount - 33, 10});
    indicator->layer()->setCornerRadius(10);
    indicator->setBackgroundColor(Color::clear());
    indicator->setEnabled(true);
    indicator->setCurrentPage(0);
    indicator->setCurrentPageIndicatorTintColor(Color::gray());
    indicator->setPageIndicatorTintColor(Color::lightGray());
    // On the window, so it stays above the presented guide's pages.
    if (auto window = Application::shared()->keyWindow()) window->addOverlay(indicator);
    // The controller owns the indicator and the indicator keeps this handler, so a strong capture
    // would make a cycle that keeps both alive.
    std::weak_ptr<WelComeViewController> weak =
        std::static_pointer_cast<WelComeViewController>(shared_from_this());
    indicator->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->pageTurn();
        },
        ControlEvents::ValueChanged);
    pageControl_ = indicator;
    return mainScorllView_;
}

std::shared_ptr<Button> WelComeViewController::startButton() {
    if (auto existing = startButton_.lock()) return existing;
    // The title is read only while the button is built; a later change to buttonTitle does not
    // reach an existing button.
    if (buttonTitle.empty()) buttonTitle = kDefaultButtonTitle;
    std::weak_ptr<WelComeViewController> weak =
        std::static_pointer_cast<WelComeViewController>(shared_from_this());
    auto button = UIViewDraw::buttonWithOrigin(
        Point{0, 0}, Color::white(), buttonTitle,
        [weak](Control&) {
            if (auto self = weak.lock()) self->startBtnAction();
        },
        "", "", "");
    button->setFrame({0, 0, 150, 35});
    button->setBackgroundColor(Color::rgb(255, 99, 58));
    button->layer()->setCornerRadius(3.5);
    startButton_ = button;
    startButtonHeld_ = button;  // until the scroll view holds it
    return button;
}

void WelComeViewController::loadView() {
    ViewController::loadView();
    const std::shared_ptr<View>& root = viewIfLoaded();
    root->addSubview(mainScorllView());
    auto button = startButton();
    mainScorllView_->addSubview(button);
    startButtonHeld_.reset();
    // With a 320 x 568 view and screen the centre is x = 320 * 2.5 = 800, y = 568 - 125 = 443; on
    // a screen 480 high it is y = 480 - 82 = 398.
    const double height = root->bounds().size.height;
    // The middle of the last page.
    button->setCenter({root->bounds().size.width * (kPageCount - 0.5),
                       Screen::size().height > 500 ? height - 125 : height - (30 + 22 + 30)});
}

void WelComeViewController::viewDidLoad() {
    laber_ = std::make_shared<Label>(Rect{});
    mainScorllView()->addSubview(laber_);
    Appearance::set("NPPopup", "popupColor", Color::white());
    mainScorllView()->setDelegate(this);
}

// Adding half a page rounds to the nearest one: at a width of 320, offset 150 gives page 0 and
// offset 170 gives page 1. A small pull before the first page still truncates to 0.
void WelComeViewController::scrollViewDidScroll(ScrollView& scrollView) {
    const double width = scrollView.bounds().size.width;
    // The indicator is null once the guide is closing, and a width of zero would divide by zero
    // below.
    if (!pageControl_ || width <= 0) return;
    const double page = std::trunc((scrollView.contentOffset().x + width / 2) / width);
    pageControl_->setCurrentPage(static_cast<int>(page));
}

void WelComeViewController::pageTurn() {
    if (!pageControl_ || !mainScorllView_) return;
    const Size size = mainScorllView_->bounds().size;
    mainScorllView_->scrollRectToVisible(
        {pageControl_->currentPage() * size.width, 0, size.width, size.height}, true);
}

// The limit is measured from the last page's own offset: at a width of 320 the release must lie
// beyond 640 + 50 = 690.
void WelComeViewController::scrollViewWillBeginDecelerating(ScrollView& scrollView) {
    const double width = scrollView.bounds().size.width;
    if (scrollView.contentOffset().x > width * (kPageCount - 1) + kCloseOvershoot) startBtnAction();
}

void WelComeViewController::startBtnAction() {
    // The button and a drag past the end may both ask; the guide closes once.
    if (closing_) return;
    closing_ = true;
    // Detached first, so scrolling that goes on during the close no longer calls back into this
    // controller.
    if (mainScorllView_) mainScorllView_->setDelegate(nullptr);
    if (pageControl_) {
        // The indicator sits on the window, not in this controller's view, so dismissing the guide
        // would not take it away.
        pageControl_->removeFromSuperview();
        pageControl_.reset();
    }
    // The strong reference keeps the controller alive until the completion has run, which reads
    // isFirstLoad and passes the controller as the notifications' sender.
    auto self = std::static_pointer_cast<WelComeViewController>(shared_from_this());
    dismissViewControllerAnimated(false, [self] {
        if (self->isFirstLoad) return;
        // Without a session, or with getChannelState() false, both posts are skipped, but the
        // defaults key below is still set.
        auto session = CUserInfoDTO::instance();
        if (session && session->getChannelState()) {
            NotificationCenter::defaultCenter().post("showChooseView", self.get());
            NotificationCenter::defaultCenter().post("refrashLeftSideView", self.get());
        }
        (void)UserDefaults::standard()->setBool(true, "newUserFirstLoginKey");
    });
}

}  // namespace kv

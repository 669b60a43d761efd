/*
 * Holds the tag home's screens in one container: viewDidLoad shows the shares home, and picking a
 * category swaps in the list of all donations, filtered by keyword and region code. Child screens
 * and bar buttons are created by their accessors on first use and then kept. searchEareTitleView
 * has to run before a region name can be displayed, so the methods that use areaLabel test it
 * first. Regions are picked by name, and regionCodeOf looks up the code that the list takes.
 */
#include "Home/HomeViewController.h"

#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Foundation/WeakCall.h"
#include "Home/SharePlateViewController.h"
#include "Shell/CustomedNavigationBarViewController.h"
#include "Support/SearchDonationAddPeopleVC.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

namespace kv {

std::shared_ptr<HomeViewController> HomeViewController::sharedHomePageViewController() {
    return SharedInstance<HomeViewController>::get();
}

HomeViewController::HomeViewController() = default;

const std::shared_ptr<HomeDonadtionsViewController>& HomeViewController::homeDonations() {
    if (!homeDonations_) homeDonations_ = HomeDonadtionsViewController::init();
    return homeDonations_;
}

const std::shared_ptr<AllDonationsViewController>& HomeViewController::allDonationsVC() {
    if (!allDonationsVC_) allDonationsVC_ = std::make_shared<AllDonationsViewController>();
    return allDonationsVC_;
}

namespace {

// A child screen, made on first use and kept.
template <class Screen>
const std::shared_ptr<Screen>& made(std::shared_ptr<Screen>& slot) {
    // The slot is passed by reference, so the new screen lands in the container's own member and
    // the next call finds it there.
    if (!slot) slot = std::make_shared<Screen>();
    return slot;
}

}  // namespace

const std::shared_ptr<AllRequestsViewController>& HomeViewController::allRequestsVC() { return made(allRequestsVC_); }
const std::shared_ptr<AllSuccessfulDonationsViewController>& HomeViewController::allSuccessfulDonationsVC() {
    return made(allSuccessfulDonationsVC_);
}
const std::shared_ptr<AllExhibitionDonationsViewController>& HomeViewController::allexhibitionDonationsVC() {
    return made(allexhibitionDonationsVC_);
}
const std::shared_ptr<bananThemeViewController>& HomeViewController::allbananVC() { return made(allbananVC_); }
const std::shared_ptr<ThemeActivitiesViewController>& HomeViewController::allActivitiesVC() {
    return made(allActivitiesVC_);
}

void HomeViewController::addViewControllerAsChildViewController(const std::shared_ptr<ViewController>& screen) {
    // The child gets its size here, but its view is not added to the container's;
    // setMainViewForChildViewController does that.
    screen->view()->setFrame(view()->bounds());
    addChildViewController(screen);
}

void HomeViewController::configManagedViewControllers() {
    // The flag is static, so the four screens are attached once for the whole process, not once
    // per container. The accessors called below also create the screens that do not exist yet.
    static bool configured = false;
    if (configured) return;
    configured = true;
    addViewControllerAsChildViewController(allRequestsVC());
    addViewControllerAsChildViewController(allSuccessfulDonationsVC());
    addViewControllerAsChildViewController(allbananVC());
    addViewControllerAsChildViewController(allexhibitionDonationsVC());
}

const std::shared_ptr<BarButtonItem>& HomeViewController::rightBarButtonItem() {
    if (!rightBarButtonItem_) {
        auto button = std::make_shared<Button>(Rect{0, 0, 55, 30});
        button->setTitle(std::string("分类"));
        button->setTitleColor(Color::white());
        button->titleLabel()->setFont(Font::system(19));
        rightBarButtonItem_ = BarButtonItem::initWithCustomView(button);
    }
    return rightBarButtonItem_;
}

const std::shared_ptr<Button>& HomeViewController::leftBarButton() {
    if (!leftBarButton_) {
        // The look of the app's own drawer button.
        leftBarButton_ = SharePlateViewController::drawerButton({0, 0, 40, 40});
        leftBarButton_->addTarget(weakCall(*this, &HomeViewController::toggleDrawerButtonAction),
                                  ControlEvents::TouchUpInside);
    }
    return leftBarButton_;
}

std::shared_ptr<Button> HomeViewController::rightBarButton() const {
    // Nothing is created here: the result is null until rightBarButtonItem() has made the item,
    // which is why classFicationsearch calls that accessor first.
    return rightBarButtonItem_ ? std::dynamic_pointer_cast<Button>(rightBarButtonItem_->customView()) : nullptr;
}

void HomeViewController::setNavigationLeftButtonTitle(const std::string& title) {
    auto left = navigationItem()->leftBarButtonItem();
    // Without a left item, or with one whose view is not a Button, the title is dropped silently.
    if (auto button = left ? std::dynamic_pointer_cast<Button>(left->customView()) : nullptr) button->setTitle(title);
}

void HomeViewController::isRightNagationBarHidden(bool hidden) {
    // The view inside the item is hidden and the item stays, so the same button comes back with
    // its last title and width.
    if (auto view = rightBarButtonItem()->customView()) view->setHidden(hidden);
}

void HomeViewController::searchEareTitleView() {
    areaButton = std::make_shared<Button>(Rect{128, 0, 30, 30});
    areaButton->setBackgroundColor(Color::clear());
    areaButton->setImage(Image::named("selectCity_down"));
    // The container owns this button, so a strong capture would make the two keep each other
    // alive.
    std::weak_ptr<ViewController> weak = shared_from_this();
    areaButton->addTarget(
        [weak](Control&) {
            if (auto self = std::dynamic_pointer_cast<HomeViewController>(weak.lock())) self->createDonationOrRequestButtonAction();
        },
        ControlEvents::TouchUpInside);
    titleLabel = std::make_shared<Label>(Rect{12, 0, 70, 30});
    titleLabel->setBackgroundColor(Color::clear());
    titleLabel->setTextAlignment(TextAlignment::Center);
    titleLabel->setText("所有分享");
    areaLabel = std::make_shared<Label>(Rect{86, 0, 50, 30});
    areaLabel->setBackgroundColor(Color::clear());
    areaLabel->setTextAlignment(TextAlignment::Center);
    areaLabel->setFont(Font::system(12));
    areaLabel->setText("区域不限");
    setTitleView = std::make_shared<View>(Rect{105, 0, 157, 30});
    setTitleView->setBackgroundColor(Color::clear());
    setTitleView->addSubview(titleLabel);
    setTitleView->addSubview(areaButton);
    setTitleView->addSubview(areaLabel);
    navigationItem()->setTitleView(setTitleView);
}

void HomeViewController::classFicationsearch(const std::string& name) {
    auto item = rightBarButtonItem();
    if (auto button = rightBarButton()) {
        // A short name keeps the narrow button with the larger type.
        const bool shortName = utf16Length(name) < 3;
        // The length is counted in UTF-16 units. "数码" has 2 and gets 55 points with size 19; "运动鞋"
        // has 3 and gets 80 with size 17. "全部" is measured before "分类" replaces it, but both are 2
        // long, so the width still fits.
        Rect frame = button->frame();
        frame.size.width = shortName ? 55 : 80;
        button->setFrame(frame);
        button->titleLabel()->setFont(Font::system(shortName ? 19 : 17));
        button->setTitle(name == "全部" ? std::string("分类") : name);
    }
    // "全部" means no filter, so it becomes an empty optional and not a word to search for. The list
    // gets the keyword before it is shown.
    keyword = name == "全部" ? std::nullopt : std::optional<std::string>(name);
    allDonationsVC()->setKeyword(keyword);
    navigationItem()->setRightBarButtonItem(item);
    isRightNagationBarHidden(false);
    setMainViewForChildViewController(allDonationsVC());
}

void HomeViewController::createDonationOrRequestButtonAction() {
    auto picker = DonationAddressViewController::init();
    picker->setSuperVC(std::dynamic_pointer_cast<HomeViewController>(shared_from_this()));
    // The picker starts from the name now in the title; before the title view exists it gets an
    // empty text.
    picker->setSelectedTagText(areaLabel ? areaLabel->text() : std::string());
    std::weak_ptr<ViewController> weak = shared_from_this();
    // The container is held weakly and tested when the choice arrives. A name the database does
    // not know gives an empty code, which is passed on to the list as it is.
    picker->setFinishBlock([weak](const std::string& names) {
        auto self = std::dynamic_pointer_cast<HomeViewController>(weak.lock());
        if (!self) return;
        if (self->areaLabel) self->areaLabel->setText(names);
        // A direct choice filters the list only; the session's city stays.
        self->allDonationsVC()->setCityID(regionCodeOf(names));
    });
    presentViewController(CustomedNavigationBarViewController::initWithRootViewController(picker), true);
}

void HomeViewController::gotoSearchViewController() {
    if (auto* navigation = navigationController()) navigation->pushViewController(SearchDonationAddPeopleVC::init(), true);
}

void HomeViewController::toggleDrawerButtonAction() {
    // The accessor creates the exhibition list if it was not used before. The action then hides
    // that list's message view and ends any editing in it.
    auto exhibition = allexhibitionDonationsVC();
    exhibition->setHiddenSendMessageView(true);
    exhibition->view()->endEditing(true);
}

void HomeViewController::postMessage() {
    static const char kPoster[] = "This is posterone!";
    NotificationCenter::defaultCenter().post(kPosterNotification, kPoster);
}

void HomeViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::clear());
    auto shares = homeDonations();
    // Being a child is what lets setMainViewForChildViewController take this view away later,
    // since it clears the views of the container's children.
    addChildViewController(shares);
    shares->view()->setFrame(view()->bounds());
    view()->addSubview(shares->view());
    navigationItem()->setTitle("分享");
    // The container's own category button, kept through every child shown.
    navigationItem()->setRightBarButtonItem(rightBarButtonItem());
}

void HomeViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    auto* navigation = navigationController();
    if (!navigation) return;
    navigation->setNavigationBarHidden(false, true);
    // The emptiness test must come first, because front() on an empty vector is undefined. Only
    // the root page of the stack gets the drawer button, and a left item already set is kept.
    const bool first = !navigation->viewControllers().empty() && navigation->viewControllers().front().get() == this;
    if (first && !navigationItem()->leftBarButtonItem())
        navigationItem()->setLeftBarButtonItem(BarButtonItem::initWithCustomView(leftBarButton()));
}

void HomeViewController::setMainViewForChildViewController(const std::shared_ptr<ViewController>& screen) {
    // The views of all children are cleared, whichever was showing, so this does not depend on
    // currentChildViewController. The new screen is sized again because the container's bounds may
    // have changed since it was made.
    for (const auto& child : childViewControllers()) child->view()->removeFromSuperview();
    screen->view()->setFrame(view()->bounds());
    view()->addSubview(screen->view());
    currentChildViewController = screen;
}

std::string HomeViewController::regionCodeOf(const std::string& regionName) {
    // The name is quoted as a value: a name with a quote in it finds nothing and runs nothing.
    const Array rows = ShareDatabaseManager::sharedDBManager()->queryEntity(
        "TM_ADDRESS", Value("where ADDR_NAME == " + sqlQuote(Value(regionName))));
    // An unknown name gives an empty code; if several rows share the name, the first one returned
    // is used.
    if (rows.empty()) return {};
    return rows.front()["ADDR_CODE"].stringValue();
}

void HomeViewController::DonationCityName(const std::string& cityName) {
    if (areaLabel) areaLabel->setText(cityName);
    // One lookup serves both the list and the session. The session receives the code, not the
    // name, and an unknown name hands an empty code to both.
    const std::string code = regionCodeOf(cityName);
    allDonationsVC()->setCityID(code);
    CUserInfoDTO::instance()->setCityName(Value(code));
}

}  // namespace kv

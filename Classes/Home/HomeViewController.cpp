#include "Home/HomeViewController.h"

#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ShareDatabaseManager.h"
#include "foundation/Singleton.h"
#include "ui/Color.h"
#include "ui/NavigationController.h"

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

void HomeViewController::classFicationsearch(const std::string& name) {
    keyword = name == "全部" ? std::nullopt : std::optional<std::string>(name);
    allDonationsVC()->setKeyword(keyword);
    setMainViewForChildViewController(allDonationsVC());
}

void HomeViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::clear());
    auto shares = homeDonations();
    addChildViewController(shares);
    shares->view()->setFrame(view()->bounds());
    view()->addSubview(shares->view());
    navigationItem()->setTitle("分享");
    // The shares home's bar items stand for the container's.
    if (auto right = shares->navigationItem()->rightBarButtonItem()) navigationItem()->setRightBarButtonItem(right);
}

void HomeViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, true);
    if (auto right = homeDonations()->navigationItem()->rightBarButtonItem()) navigationItem()->setRightBarButtonItem(right);
}

void HomeViewController::setMainViewForChildViewController(const std::shared_ptr<ViewController>& screen) {
    for (const auto& child : childViewControllers()) child->view()->removeFromSuperview();
    screen->view()->setFrame(view()->bounds());
    view()->addSubview(screen->view());
    currentChildViewController = screen;
}

std::string HomeViewController::regionCodeOf(const std::string& regionName) {
    // The name is quoted as a value: a name with a quote in it finds nothing and runs nothing.
    const Array rows = ShareDatabaseManager::sharedDBManager()->queryEntity(
        "TM_ADDRESS", Value("where ADDR_NAME == " + sqlQuote(Value(regionName))));
    if (rows.empty()) return {};
    return rows.front()["ADDR_CODE"].stringValue();
}

void HomeViewController::DonationCityName(const std::string& cityName) {
    const std::string code = regionCodeOf(cityName);
    allDonationsVC()->setCityID(code);
    CUserInfoDTO::instance()->setCityName(Value(code));
}

}  // namespace kv

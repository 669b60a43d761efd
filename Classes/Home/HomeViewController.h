// The container of the tag home family: the shares home first, the other
// lists of the family made when first asked for, and the family's city and
// category filters. One per process.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Activities/ThemeActivitiesViewController.h"
#include "Addresses/DonationAddressViewController.h"
#include "Home/AllListsViewControllers.h"
#include "Home/HomeDonadtionsViewController.h"
#include "Publishing/ClassificationViewController.h"
#include "ui/ViewController.h"

namespace kv {

class BarButtonItem;
class Button;
class Label;

// A bare holder of a channel page.
class HomeChannelViewController : public ViewController {
  public:
    std::shared_ptr<ViewController> sharePlateVC;
};

class HomeViewController : public ViewController, public DonationCityDelegate, public CategorySearchHost {
  public:
    // The notification the drawer listens to.
    static constexpr const char* kPosterNotification = "PosterOne";

    static std::shared_ptr<HomeViewController> sharedHomePageViewController();
    HomeViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    const std::shared_ptr<HomeDonadtionsViewController>& homeDonations();
    // The other lists, made when first asked for and kept.
    const std::shared_ptr<AllDonationsViewController>& allDonationsVC();
    const std::shared_ptr<AllRequestsViewController>& allRequestsVC();
    const std::shared_ptr<AllSuccessfulDonationsViewController>& allSuccessfulDonationsVC();
    const std::shared_ptr<AllExhibitionDonationsViewController>& allexhibitionDonationsVC();
    const std::shared_ptr<bananThemeViewController>& allbananVC();
    const std::shared_ptr<ThemeActivitiesViewController>& allActivitiesVC();
    // Sizes the screen's view to the container and adds it as a child, unshown.
    void addViewControllerAsChildViewController(const std::shared_ptr<ViewController>& screen);
    // Once per process: the requests, successful shares, theme and exhibition lists as children.
    void configManagedViewControllers();

    // The category button of the bar, made on first use.
    const std::shared_ptr<BarButtonItem>& rightBarButtonItem();
    std::shared_ptr<Button> rightBarButton() const;
    // The drawer toggle, the left bar item while the container is the first
    // page of its stack (where a drawer holds it); pushed, the way back stays.
    const std::shared_ptr<Button>& leftBarButton();
    void setNavigationLeftButtonTitle(const std::string& title);
    void isRightNagationBarHidden(bool hidden);
    // The title "所有分享" with the area's name and its button.
    void searchEareTitleView();

    // The category chooser's answer: "全部" clears the keyword and titles the
    // button "分类"; the button fits the name; the all-shares list shows.
    void classFicationsearch(const std::string& name) override;
    // Makes a screen the shown child.
    void setMainViewForChildViewController(const std::shared_ptr<ViewController>& screen);
    // The region picker, presented: a direct choice filters the all-shares list.
    void createDonationOrRequestButtonAction();
    void gotoSearchViewController();
    // Closes the exhibition list's message bar.
    void toggleDrawerButtonAction();
    void postMessage();
    // The region picker's city: its region code filters the all-shares list
    // and goes to the session cache, where the shares home reads it as
    // "cityId"; an unknown name gives none.
    void DonationCityName(const std::string& cityName) override;
    static std::string regionCodeOf(const std::string& regionName);

    std::shared_ptr<ViewController> currentChildViewController;
    std::optional<std::string> keyword;
    std::shared_ptr<View> setTitleView;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<Label> areaLabel;
    std::shared_ptr<Button> areaButton;

  private:
    std::shared_ptr<HomeDonadtionsViewController> homeDonations_;
    std::shared_ptr<AllDonationsViewController> allDonationsVC_;
    std::shared_ptr<AllRequestsViewController> allRequestsVC_;
    std::shared_ptr<AllSuccessfulDonationsViewController> allSuccessfulDonationsVC_;
    std::shared_ptr<AllExhibitionDonationsViewController> allexhibitionDonationsVC_;
    std::shared_ptr<bananThemeViewController> allbananVC_;
    std::shared_ptr<ThemeActivitiesViewController> allActivitiesVC_;
    std::shared_ptr<BarButtonItem> rightBarButtonItem_;
    std::shared_ptr<Button> leftBarButton_;
};

}  // namespace kv

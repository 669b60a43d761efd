// The container of the tag home family: the shares home first, the other
// lists of the family made when first asked for, and the family's city and
// category filters. One per process.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Foundation/TitledViewController.h"
#include "Home/AllListsViewControllers.h"
#include "Home/HomeDonadtionsViewController.h"
#include "Publishing/ClassificationViewController.h"
#include "ui/ViewController.h"

namespace kv {

class Label;

// A bare holder of a channel page.
class HomeChannelViewController : public ViewController {
  public:
    std::shared_ptr<ViewController> sharePlateVC;
};

class HomeViewController : public ViewController, public CategorySearchHost {
  public:
    static std::shared_ptr<HomeViewController> sharedHomePageViewController();
    HomeViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    const std::shared_ptr<HomeDonadtionsViewController>& homeDonations();
    // The other lists, made when first asked for and kept.
    const std::shared_ptr<AllDonationsViewController>& allDonationsVC();
    // The category chooser's answer: "全部" clears the keyword; the all-shares list shows.
    void classFicationsearch(const std::string& name) override;
    // Makes a screen the shown child.
    void setMainViewForChildViewController(const std::shared_ptr<ViewController>& screen);
    // The region picker's city: its region code goes to the session cache,
    // where the shares home reads it as "cityId"; an unknown name gives none.
    void DonationCityName(const std::string& cityName);
    static std::string regionCodeOf(const std::string& regionName);

    std::shared_ptr<ViewController> currentChildViewController;
    std::optional<std::string> keyword;

  private:
    std::shared_ptr<HomeDonadtionsViewController> homeDonations_;
    std::shared_ptr<AllDonationsViewController> allDonationsVC_;
};

}  // namespace kv

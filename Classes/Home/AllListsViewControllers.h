// The lists the tag home container owns, as far as the container uses them:
// all shares (filtered by region code and category), all requests, the
// successful shares, the bask exhibition, the theme page and the theme
// activities. Titled screens until the home lists are built; each list
// keeps the fetcher it will load through.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Foundation/TitledViewController.h"
#include "Home/HomePageItemController.h"
#include "Home/bananThemeViewController.h"

namespace kv {

class View;

// A list of the family that fetches through a `HomePageItemController` of its data type.
class HomeFetchedListViewController : public TitledViewController {
  public:
    HomeFetchedListViewController(std::string title, long dataType)
        : TitledViewController(std::move(title)), dataType(dataType) {}
    const long dataType;
    std::shared_ptr<HomePageItemController> itemFetchController = HomePageItemController::init();
};

class AllDonationsViewController : public HomeFetchedListViewController {
  public:
    AllDonationsViewController() : HomeFetchedListViewController("所有分享", 0) {}
    void setCityID(std::string code) { cityID = std::move(code); }
    void setKeyword(std::optional<std::string> name) { keyword = std::move(name); }
    std::string cityID;
    std::optional<std::string> keyword;
};

class AllRequestsViewController : public HomeFetchedListViewController {
  public:
    AllRequestsViewController() : HomeFetchedListViewController("所有求助", 1) {}
};

class AllSuccessfulDonationsViewController : public HomeFetchedListViewController {
  public:
    AllSuccessfulDonationsViewController() : HomeFetchedListViewController("成功分享", 2) {}
};

class AllExhibitionDonationsViewController : public TitledViewController {
  public:
    AllExhibitionDonationsViewController() : TitledViewController("晒单") {}
    // The message input the container hides.
    std::shared_ptr<View> sendMessageView;
};

class ThemeActivitiesViewController : public TitledViewController {
  public:
    ThemeActivitiesViewController() : TitledViewController("主题活动") {}
};

}  // namespace kv

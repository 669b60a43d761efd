// The lists the tag home container owns: all shares (with "HOME" banners, a
// city filter and the sort-to-top refresh), all requests, the successful
// shares, and, in their own files, the bask posts and the theme list. Each
// shows its cached rows at once, loads the first page from the service once
// per process a little later, and refreshes or pages by pulling; a failed
// load keeps the rows and ends the pull (the all-shares list also says so).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/ItemTableViewController.h"
#include "Home/AllExhibitionDonationsViewController.h"
#include "Home/HomePageItemController.h"
#include "Home/bananThemeViewController.h"
#include "foundation/NotificationCenter.h"

namespace kv {

class CycleScrollView;
class Label;
class TemplateModel;
class View;

// The process-wide once-tokens of the lists' delayed first loads, banners
// and banner slide-in (reset with the other singletons).
struct HomeListOnceTokens {
    bool sharesFirstLoad = false, requestsFirstLoad = false, successesFirstLoad = false;
    bool bannerRequest = false, bannerSlideIn = false;
    static HomeListOnceTokens& shared();
};

// A list of the family that fetches through a `HomePageItemController` of its data type.
class HomeFetchedListViewController : public ItemTableViewController {
  public:
    HomeFetchedListViewController(std::string title, long dataType, double firstLoadDelay, double rowHeight)
        : dataType(dataType), firstLoadDelay(firstLoadDelay), rowHeight(rowHeight) {
        setTitle(std::move(title));
    }
    ~HomeFetchedListViewController() override;
    const long dataType;
    const double firstLoadDelay;
    const double rowHeight;
    std::shared_ptr<HomePageItemController> itemFetchController = HomePageItemController::init();

    void viewDidLoad() override;
    // The cache at once (no), or the first page from the service (yes).
    virtual void loadViewDataForFirstTime(bool first);
    void refreshData() override;
    void loadMoreData() override;

    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForRow(TableView&, const IndexPath&) override { return rowHeight; }
    void didSelectRow(TableView& table, const IndexPath& indexPath) override;

  protected:
    // A pull or city page the service did not answer: the rows stay as they are.
    virtual void pullFailed() {}
    // The login gate a row tap passes before its detail opens.
    virtual void authorize(std::function<void(bool)> finished);
    // The once-token of this list's delayed first load.
    virtual bool& firstLoadToken() = 0;
    // The detail screen of a row's record.
    virtual std::shared_ptr<ViewController> detailFor(const std::shared_ptr<Record>& record) = 0;
    // Hands the fetcher's answer to the list; `answered` false for a load
    // the service did not answer.
    void show(const std::vector<std::shared_ptr<Record>>& records, bool answered = true);
    // Whether the last load was answered: only then do no rows mean an empty list.
    bool lastLoadAnswered = false;
    // What a pull's answer does: the rows shown, a failure told.
    HomePageItemController::ResultBlock pulled();
};

class AllDonationsViewController : public HomeFetchedListViewController {
  public:
    static std::shared_ptr<AllDonationsViewController> init() { return std::make_shared<AllDonationsViewController>(); }
    AllDonationsViewController() : HomeFetchedListViewController("所有分享", 0, 2.0, 150) {}
    void setCityID(std::string code) { cityID = std::move(code); }
    void setKeyword(std::optional<std::string> name) { keyword = std::move(name); }
    std::string cityID;
    std::optional<std::string> keyword;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // With a city the city's first page stands in for the shares' first load.
    void loadViewDataForFirstTime(bool first) override;
    void refreshData() override;
    void loadMoreData() override;
    void sortRefresh();
    void loadTemplateDataFromNet();
    std::shared_ptr<View> tableViewHeaderViewWithTemplateArray(const std::vector<std::shared_ptr<TemplateModel>>& list);
    void handelTemplateTapActionWithTamplateModel(const std::shared_ptr<TemplateModel>& templateModel);
    // The keyword search (API type 78); nothing sends it.
    void searchShare(const std::string& query, long page);
    long numberOfRows(TableView& table, long section) override;
    const std::shared_ptr<Label>& searchEmptyDonationLabel();

    bool didLoadedBannerTemplateData = false;
    std::shared_ptr<View> tableViewHeaderView;
    std::shared_ptr<ScrollView> bannerPanelView;
    std::string updatetime;
    long currentPage = 0;

  protected:
    bool& firstLoadToken() override { return HomeListOnceTokens::shared().sharesFirstLoad; }
    std::shared_ptr<ViewController> detailFor(const std::shared_ptr<Record>& record) override;
    // The member is told; the rows stay.
    void pullFailed() override;

  private:
    void requestCity(bool next);
    std::shared_ptr<Label> searchEmptyDonationLabel_;
    ObserverSet observers_;
};

class AllRequestsViewController : public HomeFetchedListViewController {
  public:
    AllRequestsViewController() : HomeFetchedListViewController("所有求助", 1, 4.0, 168) {}

  protected:
    bool& firstLoadToken() override { return HomeListOnceTokens::shared().requestsFirstLoad; }
    std::shared_ptr<ViewController> detailFor(const std::shared_ptr<Record>& record) override;
};

class AllSuccessfulDonationsViewController : public HomeFetchedListViewController {
  public:
    AllSuccessfulDonationsViewController() : HomeFetchedListViewController("成功分享", 2, 5.0, 187) {}
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    // A hand-over: the share and its receiver.
    std::string itemForRow(TableView& table, const IndexPath& indexPath) override;

  protected:
    // The gate without the reachability check.
    void authorize(std::function<void(bool)> finished) override;
    bool& firstLoadToken() override { return HomeListOnceTokens::shared().successesFirstLoad; }
    std::shared_ptr<ViewController> detailFor(const std::shared_ptr<Record>& record) override;
};

}  // namespace kv

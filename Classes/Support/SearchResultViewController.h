// The result pages of a search: "物品" lists the channel's shares (API 166)
// or, in wish mode, the wishes (API 138) ten to a page with a count header;
// "人物" lists the members found (API 34), searched once per keyword.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/PullingDelegate.h"
#include "Friends/SearchResultUserModel.h"
#include "Support/PagedTabs.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class ChannelPlateListModel;
class Label;
class WishTableListModel;

// The base of the result screen: the two tabs over their pages, the items
// list with its count header, empty label and pull engine.
class ItemTableViewDonationOrPeople : public ViewController,
                                      public TableViewDataSource,
                                      public TableViewDelegate,
                                      public PullingDelegateProtocol {
  public:
    explicit ItemTableViewDonationOrPeople(int pullingDirection = 0);
    ~ItemTableViewDonationOrPeople() override;

    const std::shared_ptr<TableView>& tableView();
    const std::shared_ptr<Label>& searchTableHeaderView();
    const std::shared_ptr<Label>& searchEmptyTipsLabel();
    const std::shared_ptr<PullingDelegate>& pullingDelegate();
    std::unique_ptr<PagedTabs> tabs;
    int currentPullingDelegateDirection = 0;
    int currentPage = 0;
    bool pageControlUsed = false;

    void viewDidLoad() override;
    void keyTargetButtonAction();
    void keySearchPeopleListBtnAction();
    // The page for a search type: people for "searchPeople", else items.
    void addBasicView(const std::string& type);
    void btnActionShow();
    // On the main queue: the list, the header and the empty label, then the
    // end of the pull.
    void reloadData();
    // On the main queue: only the end of the pull, for an answer that brought nothing.
    void endPull();
    virtual void refreshData() {}
    virtual void loadMoreData() {}
    bool reloadWithPullingType(int type) override;
    virtual long rowCount() const { return 0; }
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;
    // Set once a search has answered: until then no rows means nothing is
    // known, and the empty label does not say 暂无数据.
    bool answered = false;

  private:
    std::shared_ptr<TableView> tableView_;
    std::shared_ptr<Label> header_;
    std::shared_ptr<Label> empty_;
    std::shared_ptr<PullingDelegate> pulling_;
};

class SearchPeopleViewController : public ViewController,
                                   public TableViewDataSource,
                                   public TableViewDelegate,
                                   public PullingDelegateProtocol {
  public:
    static constexpr double kRowHeight = 70;
    static constexpr int kPageSize = 10;
    static std::shared_ptr<SearchPeopleViewController> init() {
        return std::make_shared<SearchPeopleViewController>();
    }
    ~SearchPeopleViewController() override;

    std::string keyword;
    // The keyword of the last first-page search, so a keyword is searched once.
    std::optional<std::string> searchedKeyword;
    SearchResultUserModel::List dataSource;
    long pageCount = 1;
    int currentPullingDelegateDirection = 0;
    std::weak_ptr<ViewController> SearchPeopleID;
    std::function<void()> searchPeopleCloseKeyBoBlock;
    void setKeyword(std::string k) { keyword = std::move(k); }
    void setSearchPeopleCloseKeyBoBlock(std::function<void()> b) { searchPeopleCloseKeyBoBlock = std::move(b); }

    const std::shared_ptr<TableView>& tableView();
    const std::shared_ptr<PullingDelegate>& pullingDelegate();

    void viewDidLoad() override;
    void searchForKeyword(const std::string& k);
    void search() { refreshData(); }
    void searchChanceForKeyword(const std::string& k);
    void refreshData();
    void loadMoreData();
    void reloadData();
    bool reloadWithPullingType(int type) override;
    bool isLoading() const { return pending_ > 0; }

    long numberOfRows(TableView&, long) override { return static_cast<long>(dataSource.size()); }
    // A member by id.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override;
    double heightForRow(TableView&, const IndexPath&) override { return kRowHeight; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;
    void scrollViewWillBeginDragging(ScrollView&) override;

  private:
    void request(const std::string& k, long page, bool replace);
    std::shared_ptr<TableView> tableView_;
    std::shared_ptr<PullingDelegate> pulling_;
    int pending_ = 0;
};

class SearchResultViewController : public ItemTableViewDonationOrPeople {
  public:
    static constexpr int kPageSize = 10;
    SearchResultViewController();

    std::string keyword;
    std::string searchType = "searchDonation";
    // The last result page that came, from 1.
    long _currentPage = 1;
    std::shared_ptr<SearchPeopleViewController> searchPeopleViewCtr;
    std::function<void()> searchResultCloseKeyBoBlock;
    void setSearchResultCloseKeyBoBlock(std::function<void()> b) { searchResultCloseKeyBoBlock = std::move(b); }

    // Share rows (donationType "8" is a sale) or wish rows.
    std::vector<std::shared_ptr<ChannelPlateListModel>> shares;
    std::vector<std::shared_ptr<WishTableListModel>> wishes;
    bool isLoading() const { return pending_ > 0; }

    void viewDidLoad() override;
    void searchForKeyword(const std::string& k);
    void search();
    void refreshData() override;
    void loadMoreData() override;
    void searchShare(const std::string& k, long page);
    void searchWish(const std::string& k, long page);
    void loadScrollViewWithPage(int page);
    long rowCount() const override;
    // One record of a wish search answer.
    static std::shared_ptr<WishTableListModel> wishFromSearch(const Value& element);

    long numberOfRows(TableView&, long) override { return rowCount(); }
    // A wish or a share by its id.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override;
    double heightForRow(TableView&, const IndexPath&) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    void willDisplayCell(TableView&, TableViewCell& cell, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewWillBeginDragging(ScrollView&) override;
    void scrollViewDidEndDecelerating(ScrollView&) override;

  private:
    bool isWish() const { return searchType == "WISH"; }
    void request(int apiType, const Value& parameters, long page);
    int pending_ = 0;
};

}  // namespace kv

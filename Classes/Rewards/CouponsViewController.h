// The two-page coupon screen: the current coupons and the coupon history,
// each a list of texts kept in the user defaults like the search history,
// under tabs over swipeable pages. Its rows are blank for now.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Support/PagedTabs.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewController.h"

namespace kv {

class SearchViewController;

inline constexpr const char kCurrentlyCoupons[] = "currentlyCoupons";
inline constexpr const char kCouponsHistory[] = "couponsHistory";

// A blank coupon row.
class CouponsTableViewCell : public TableViewCell {
  public:
    explicit CouponsTableViewCell(const std::string& reuseIdentifier);
};

class CouponsViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    static constexpr int kCurrentPage = 0;
    static constexpr int kHistoryPage = 1;
    static constexpr double kRowHeight = 120;

    static std::shared_ptr<CouponsViewController> initWithNibName(const std::string& /*nibName*/) {
        return std::make_shared<CouponsViewController>();
    }
    CouponsViewController();
    ~CouponsViewController() override;

    std::unique_ptr<PagedTabs> tabs;
    std::shared_ptr<TableView> couponsTableView;
    std::shared_ptr<TableView> couponsPopleTableView;
    // Runs when a swipe begins, so the enclosing screen can close its keyboard.
    std::function<void()> closeKeyBoBlock;
    int currentPage = kCurrentPage;

    std::vector<std::string>& coupons();
    std::vector<std::string>& couponsPople();
    // Front of the history list for "searchPeople", else of the current list.
    void addCouponsRecord(const std::string& text, const std::string& kind);
    void saveCouponsRecord(const std::string& kind);
    void clearCoupons();
    void clearPopleCoupons();
    void reloadData();

    void searchDonationBtn();
    void searchPeopleBtn();
    void btnActionShow();
    SearchViewController* searchViewController() const { return _searchViewController; }

    void viewDidLoad() override;
    // Keeps the enclosing search screen; leaving it (parent null) forgets it.
    void didMoveToParentViewController(ViewController* parent) override;

    long numberOfRows(TableView& table, long section) override;
    // An entry by its words; the row after the last is the list's end.
    std::string itemForRow(TableView& table, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForRow(TableView& table, const IndexPath& indexPath) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ScrollView& scrollView) override;

  private:
    std::optional<std::vector<std::string>> coupons_;
    std::optional<std::vector<std::string>> couponsPople_;
    SearchViewController* _searchViewController = nullptr;
};

}  // namespace kv

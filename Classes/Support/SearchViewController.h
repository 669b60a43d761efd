// The search screen: a keyword field in the navigation bar, and below it the
// search history before a search and the result pages after it. Every search
// goes through searchShare: (the search button, the history rows, the preset
// keyword of a tag). Wish mode ("WISH") searches wishes only.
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

class Button;
class ImageView;
class SearchPeopleViewController;
class SearchResultViewController;
class SearchHistoryViewController;
class TextField;

inline constexpr const char kSearchDonation[] = "searchDonation";
inline constexpr const char kSearchPeople[] = "searchPeople";
inline constexpr const char kSearchWish[] = "WISH";
// The user-defaults keys of the two histories.
inline constexpr const char kHistoryRecordsKey[] = "kHistoryRecords";
inline constexpr const char kHistoryPopleRecordsKey[] = "kHistoryPopleRecords";

class SearchViewController : public ViewController {
  public:
    static std::shared_ptr<SearchViewController> initWithNibName(const std::string& /*nibName*/) {
        return std::make_shared<SearchViewController>();
    }
    SearchViewController();

    std::shared_ptr<View> _navTitleView;
    std::shared_ptr<TextField> _searchTextField;
    std::shared_ptr<ImageView> _searchTextFieldBackgroundView;
    std::shared_ptr<View> _contentView;
    std::shared_ptr<Button> searchRightBut;

    std::shared_ptr<SearchHistoryViewController> _searchHistoryViewController;
    std::shared_ptr<SearchResultViewController> _searchResultViewController;
    std::shared_ptr<SearchPeopleViewController> _searchPeopleViewController;
    std::shared_ptr<ViewController> _currentDisplayViewController;

    // "searchDonation", "searchPeople" or "WISH"; nothing until the history
    // sets it or the first search defaults it.
    std::optional<std::string> searchType;
    // Searched once the screen has loaded, then emptied.
    std::string searchHotType;
    // Non-empty: every search is a wish search.
    std::string searchWishType;
    void setSearchType(std::string type) { searchType = std::move(type); }
    void setSearchHotType(std::string keyword) { searchHotType = std::move(keyword); }
    void setSearchWishType(std::string type) { searchWishType = std::move(type); }

    void viewDidLoad() override;
    void setupChildViewController();
    void switchToChildViewController(const std::shared_ptr<ViewController>& child);
    // The one search entry.
    void searchShare(const std::string& keyword);
    void searchButtonDidPressed();
    void searchTextViewValueChanged();
    void dismissKeyboard();
};

// The last row of a history list: the button that clears it.
class SearchHistoryViewCell : public TableViewCell {
  public:
    explicit SearchHistoryViewCell(const std::string& reuseIdentifier);
    std::shared_ptr<Button> deleteHistoryBtn;
};

class SearchHistoryViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    SearchHistoryViewController();
    ~SearchHistoryViewController() override;

    // Newest first, each keyword once; loaded from user defaults on first use.
    std::vector<std::string>& history();
    std::vector<std::string>& historyPople();
    void addHistoryRecord(const std::string& keyword, const std::string& type);
    void saveHistoryRecord(const std::string& type);
    void clearHistory();
    void clearPopleHistory();
    void reloadData();
    void searchDonationBtn();
    void searchPeopleBtn();
    void btnActionShow();
    int currentPage = 0;
    bool pageControlUsed = false;

    std::unique_ptr<PagedTabs> tabs;
    std::shared_ptr<TableView> _historyTableView;
    std::shared_ptr<TableView> _historyPopleTableView;
    SearchViewController* _searchViewController = nullptr;
    std::function<void()> closeKeyBoBlock;
    void setCloseKeyBoBlock(std::function<void()> block) { closeKeyBoBlock = std::move(block); }

    void viewDidLoad() override;
    void didMoveToParentViewController(ViewController* parent) override;
    long numberOfRows(TableView&, long) override;
    // A keyword by its words (each is listed once); the last row clears.
    std::string itemForRow(TableView&, const IndexPath&) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewWillBeginDragging(ScrollView&) override;
    void scrollViewDidEndDecelerating(ScrollView&) override;

  private:
    std::vector<std::string>& listFor(const std::string& type);
    std::optional<std::vector<std::string>> history_;
    std::optional<std::vector<std::string>> historyPople_;
};

// The search bar of the search screens: Cancel on the left (back to the
// opener) and the rounded field background as the title view.
inline constexpr double kSearchBarWidth = 170;
void installSearchBar(ViewController& screen, std::shared_ptr<View>& titleView, std::shared_ptr<ImageView>& background);

// A row of a keyword list: system font 15, indented, white, with the thin
// line at `lineY`.
std::shared_ptr<TableViewCell> keywordCell(TableView& table, const std::string& identifier, double lineY,
                                           TableViewCellSelectionStyle selection);

// A keyword list in user defaults, newest first and without repeats: a
// keyword already present keeps its place.
std::vector<std::string> loadKeywords(const std::string& key);
void saveKeywords(const std::vector<std::string>& keywords, const std::string& key);
// True when it was added.
bool addKeyword(std::vector<std::string>& keywords, const std::string& keyword);

}  // namespace kv

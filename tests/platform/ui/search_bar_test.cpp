// The search bar with its results table, as the contact and city screens use
// them, typed into through the keyboard: editing dims the list, text lays the
// results table over it (filled from the screen's own data source, asked
// whether to reload for each text), the delegate's should-change refuses an
// edit, and "取消" ends the search with the table, dim and text gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControllerTestSupport.h"
#include "foundation/Text.h"
#include "ui/Driver.h"
#include "ui/Renderer.h"
#include "ui/SearchBar.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextDriving.h"

namespace kv {
namespace {

// Drives a search bar and its results table through keyboard typing, with one screen object acting
// as data source and delegate for both tables. Callbacks compare the table's address with `table`
// to pick the full city list or the matches. A typed edit first passes the should-change check,
// then the did-change callback rebuilds `results`, and the results table reads those rows if the
// reload question is answered with true. The callbacks also record changes, picked rows and the
// end of the search, which the tests compare with the state of the controller.
class CityScreen : public ViewController,
                   public TableViewDataSource,
                   public TableViewDelegate,
                   public SearchBarDelegate,
                   public SearchDisplayDelegate {
  public:
    void viewDidLoad() override {
        table = std::make_shared<TableView>(TableViewStyle::Plain);
        table->setFrame(view()->bounds());
        table->setDataSource(this);
        table->setDelegate(this);
        auto bar = std::make_shared<SearchBar>(Rect(0, 0, 320, SearchBar::kHeight));
        bar->setPlaceholder("输入搜索关键词");
        bar->setDelegate(this);
        // As the table's header view the bar lies above the first row and moves with the list's
        // content.
        table->setTableHeaderView(bar);
        view()->addSubview(table);
        search = std::make_unique<SearchDisplayController>(bar, *this);
        search->setDelegate(this);
        search->setSearchResultsDataSource(this);
        search->setSearchResultsDelegate(this);
    }
    // The view tree holds the table and the bar as well, and the base class's view is destroyed
    // after this class's members. The pointers back to this screen are therefore cleared while
    // `table` and `search` still exist. Both are set in viewDidLoad, so that must have run before
    // the screen is destroyed.
    ~CityScreen() override {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
        search->searchBar()->setDelegate(nullptr);
    }

    // A table other than the main one counts as the results table; cellForRow and didSelectRow
    // follow the same rule.
    long numberOfRows(TableView& t, long) override {
        return static_cast<long>(&t == table.get() ? cities.size() : results.size());
    }
    std::shared_ptr<TableViewCell> cellForRow(TableView& t, const IndexPath& p) override {
        auto cell = t.dequeueReusableCell("AddressPickCell");
        if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "AddressPickCell");
        // The text is set on new and reused cells alike, since a reused one still shows its former
        // row. Both branches name vectors of the same type, so the choice copies neither.
        cell->textLabel()->setText((&t == table.get() ? cities : results)[static_cast<std::size_t>(p.row)]);
        return cell;
    }
    void didSelectRow(TableView& t, const IndexPath& p) override {
        if (&t != table.get()) picked.push_back(results[static_cast<std::size_t>(p.row)]);
    }

    // Digits are refused; each change searches.
    bool searchBarShouldChangeTextInRange(SearchBar&, Range, const std::string& text) override {
        // Looks at the newly typed text, not at the whole field. An empty string holds no digit
        // and passes, and the bytes of a Chinese character in UTF-8 are never ASCII digits.
        return text.find_first_of("0123456789") == std::string::npos;
    }
    void searchBarTextDidChange(SearchBar&, const std::string& text) override {
        changes.push_back(text);
        results.clear();
        // A substring match: "广" finds 广州市 and 广元市, "州" finds 广州市, 杭州市 and 苏州市. Empty text needs
        // its own check because find("") succeeds in any string and would list the seven cities.
        for (const auto& city : cities)
            if (!text.empty() && city.find(text) != std::string::npos) results.push_back(city);
    }
    bool searchDisplayControllerShouldReloadTableForSearchString(SearchDisplayController&,
                                                                const std::string& text) override {
        // The empty check must come first, as back() on an empty string is undefined. Refusing a
        // trailing 'x' gives the second test a text whose reload is turned down.
        return text.empty() || text.back() != 'x';
    }
    void searchDisplayControllerDidEndSearch(SearchDisplayController&) override { ended = true; }

    std::shared_ptr<TableView> table;
    std::unique_ptr<SearchDisplayController> search;
    std::vector<std::string> cities{"北京市", "上海市", "广州市", "深圳市", "杭州市", "广元市", "苏州市"};
    std::vector<std::string> results, changes, picked;
    bool ended = false;
};

class SearchBarTest : public testing::ControllerTest {};

TEST_F(SearchBarTest, TheResultsTableComesWithTextAndGoesWithCancel) {
    auto screen = std::make_shared<CityScreen>();
    show(screen);
    runTurn();
    Driver driver(window);
    SearchDisplayController& search = *screen->search;
    // Typing an empty string puts the field into editing without a change, which separates the dim
    // from the results table.
    ASSERT_TRUE(driving::typeInto(driver, *search.searchBar()->textField(), ""));
    EXPECT_TRUE(search.isActive());
    EXPECT_FALSE(search.showsResults()) << "no text yet: only the dim";
    EXPECT_TRUE(search.searchBar()->showsCancelButton());

    ASSERT_TRUE(driving::typeText("广"));
    runTurn();
    EXPECT_TRUE(search.showsResults());
    EXPECT_EQ(search.searchResultsTableView()->numberOfRows(0), 2);
    EXPECT_TRUE(driver.showsText("广元市"));
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("search_bar_results.png")));

    ASSERT_TRUE(driving::typeText("7"));
    EXPECT_EQ(search.searchBar()->text(), "广") << "should-change refused the digit";
    // Still one entry, so the refused digit did not reach the did-change callback.
    EXPECT_EQ(screen->changes, (std::vector<std::string>{"广"}));

    // 广州市 is also a row of the main list, but didSelectRow records picks from the results table
    // alone, so this shows which table got the tap.
    ASSERT_TRUE(driver.tap("广州市"));
    EXPECT_EQ(screen->picked, (std::vector<std::string>{"广州市"}));

    // One backspace has to remove the whole character, which is several bytes in UTF-8, to leave
    // the field empty.
    ASSERT_TRUE(driving::pressBackspace());
    runTurn();
    EXPECT_FALSE(search.showsResults()) << "emptied: back to the dim";
    EXPECT_TRUE(search.isActive());

    ASSERT_TRUE(driver.tap(*search.searchBar()->cancelButton()));
    runTurn();
    EXPECT_FALSE(search.isActive());
    EXPECT_TRUE(screen->ended);
    EXPECT_FALSE(search.showsResults());
    EXPECT_EQ(search.searchBar()->text(), "");
    EXPECT_FALSE(search.searchBar()->isFirstResponder());
    EXPECT_TRUE(driver.showsText("北京市")) << "the list is back";
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("search_bar_ended.png")));
}

TEST_F(SearchBarTest, TheDelegateDecidesWhetherTheResultsReload) {
    auto screen = std::make_shared<CityScreen>();
    show(screen);
    runTurn();
    Driver driver(window);
    SearchDisplayController& search = *screen->search;
    ASSERT_TRUE(driving::typeInto(driver, *search.searchBar()->textField(), "州"));
    runTurn();
    EXPECT_EQ(search.searchResultsTableView()->numberOfRows(0), 3);
    ASSERT_TRUE(driving::typeText("x"));
    runTurn();
    // The table now shows three rows while `results` is empty. Nothing added after this may tap a
    // row or make the table ask for a cell, as both would index the empty vector.
    EXPECT_TRUE(screen->results.empty());
    EXPECT_TRUE(search.showsResults());
    EXPECT_TRUE(driver.showsText("杭州市")) << "not reloaded: the old rows stay";
}

}  // namespace
}  // namespace kv

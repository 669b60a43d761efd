// The search road: the history (trimmed, once each, by the page showing,
// cleared with its key, wish mode), the result pages (count header, paging
// on success only, a pull-down that replaces, back from a detail), the people
// page searched once per keyword, failures that end loading, and the channel
// entry's tag grid.
#include "../../../support/ShotLayout.h"
#include "../../../support/TypingEnds.h"
#include "support_screen_support.h"

#include <algorithm>

#include "Foundation/CUserInfoDTO.h"
#include "Home/ChannelPlateListModel.h"
#include "Home/PlateChannelModel.h"
#include "Shell/UserModel.h"
#include "Support/SearchDonationAddPeopleVC.h"
#include "Support/SearchResultViewController.h"
#include "Support/SearchViewController.h"
#include "Wishes/WishTableListModel.h"
#include "foundation/UserDefaults.h"
#include "media/Bitmap.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/ListDriving.h"
#include "ui/ScrollView.h"
#include "ui/TextDriving.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"

namespace kv::support_test {
namespace {

// One result row as the service nests it: the counts at the top, the donor under donatorInfo, the
// item under shareInfo. Only the id, title and donationType vary; the donor, counts and times are
// the same in each row.
Value share(const std::string& id, const std::string& title, const std::string& donationType = "1") {
    return Value::dictionary(
        {{"commetNum", "2"},
         {"praiseNum", "3"},
         {"donatorInfo", Value::dictionary({{"nickName", "小王"}, {"userId", "20002"}, {"img", ""}})},
         {"shareInfo", Value::dictionary({{"id", id}, {"title", title}, {"donationType", donationType},
                                          {"createTm", "20240101100000000"}, {"updateTm", "20240101100000000"}})}});
}

// Ids and titles are the prefix plus the index, so sharePage(10, "a") holds a0 to a9 and pages
// with different prefixes share no id. A count of 0 still gives a channelShares array, which makes
// it a successful answer without rows and not a failure.
Value sharePage(int count, const std::string& prefix) {
    Array rows;
    for (int i = 0; i < count; ++i) rows.push_back(share(prefix + std::to_string(i), "物品" + prefix + std::to_string(i)));
    return Value::dictionary({{"channelShares", Value(rows)}});
}

// helperInfo is a plain string here where userInfo is a dictionary; the wish mode test relies on
// that to check that such a helper leaves help_img empty.
Value wish(const std::string& id, const std::string& title) {
    return Value::dictionary({{"wishSimpleInfo", Value::dictionary({{"requestId", id}, {"title", title}})},
                              {"userInfo", Value::dictionary({{"true_name", "小李"}, {"userid", "3"}})},
                              {"helperInfo", "none"}});
}

// Ids are counted up before use and start over in each call, so the first member is 30001 every
// time. members({"小周"}) and members({"小吴"}) therefore carry the same userid, and the people list
// is still expected to hold both as two rows.
Value members(std::initializer_list<const char*> names) {
    Array rows;
    int id = 30000;
    for (const char* name : names)
        rows.push_back(Value::dictionary({{"userid", std::to_string(++id)}, {"true_name", name}, {"username", name}}));
    // The member answer is a bare array, unlike the share answer, which wraps its rows in a
    // dictionary.
    return Value(rows);
}

// The helpers assert with gtest's ASSERT macros, which return from the helper alone: after a
// failed helper the test's own body runs on, so the first failure reported is the one to read.
class Search : public SupportScreenFixture {
  protected:
    void SetUp() override {
        SupportScreenFixture::SetUp();
        // The session cache the launch makes: it keeps the search's channel.
        factory = CFactoryClass::init();
        // The tests compare whole history lists, so a keyword left in the shared defaults by an
        // earlier test would break them. Both lists go, the items' and the people's.
        UserDefaults::standard()->removeObjectForKey(kHistoryRecordsKey);
        UserDefaults::standard()->removeObjectForKey(kHistoryPopleRecordsKey);
        CUserInfoDTO::instance()->setSearchId(Value("c7"));
        // These are standing answers: they serve each request of their type until a test replaces
        // them with answer(), while answerOnce() takes a single request and then the standing one
        // is back. A test that scripts nothing gets a0 to a9 for any page it asks.
        server->answer(ApiType::SearchChannelShares, ScriptedAnswer::envelope(sharePage(10, "a")));
        server->answer(ApiType::SearchMembers, ScriptedAnswer::envelope(members({"小周"})));
    }
    // Kept as a member so that this reference lasts through the test and is not dropped when SetUp
    // returns.
    std::shared_ptr<CFactoryClass> factory;
    // The mode is set before the push, so the screen already has it when it comes up. An empty
    // mode is the ordinary search for items and people; "WISH" searches wishes.
    std::shared_ptr<SearchViewController> openSearch(const std::string& wishMode = "") {
        auto screen = SearchViewController::initWithNibName("SearchViewController");
        screen->setSearchWishType(wishMode);
        push(screen);
        return screen;
    }
    // A finger types the keyword into the search field and presses the
    // keyboard's "Search" key (a "\n" ending the text is that press).
    void type(SearchViewController& screen, const std::string& text) {
        // The tap comes first because clearText() names no field: it works on the one being
        // edited. Clearing matters as the field still holds the previous keyword when a test types
        // several in a row.
        ASSERT_TRUE(driver->tap(*screen._searchTextField).ok());
        ASSERT_TRUE(driving::clearText().ok());
        ASSERT_TRUE(test::writeOnKeys(*driver, text));
        // The key is tapped only when the text has not pressed it already. "  旧书 \n" ends with the
        // press and has put the keyboard away, so there would be no key left to tap; "台灯" needs
        // the tap.
        if (!hasSuffix(text, "\n")) {
            const auto pressed = driver->tap("Search");
            ASSERT_TRUE(pressed.ok()) << pressed.error().localizedDescription;
        }
        EXPECT_FALSE(screen._searchTextField->isFirstResponder()) << "the search key puts the keyboard away";
        driver->settle();
    }
    // A finger empties the search field with the keyboard: the history shows.
    void emptyField(SearchViewController& screen) {
        ASSERT_TRUE(driver->tap(*screen._searchTextField).ok());
        ASSERT_TRUE(driving::clearText().ok());
        // The flip back to the history gets a second of the driver's time before the page showing
        // is checked.
        driver->advance(1);
        ASSERT_TRUE(until([&] { return screen._currentDisplayViewController == screen._searchHistoryViewController; }));
    }
    // A finger pulls the items list up past its end (down past its top with
    // `down`); the service must be asked.
    void pullUp(SearchResultViewController& r, bool down = false) {
        // Counted before the pull, so the wait below ends on a new request and not on one that an
        // earlier search or pull left in the log.
        const std::size_t before = server->requestsOfType(ApiType::SearchChannelShares).size();
        // The kv:: in the second branch is needed: inside this class the plain name pullUp finds
        // this method, which hides the namespace's function of that name.
        if (down)
            kv::pullDown(*r.tableView(), 90);
        else
            kv::pullUp(*r.tableView(), 90);
        // The request is awaited before the idle state. Asked the other way round, isLoading()
        // could still be false because the pull had not started its load, and the helper would
        // return too early.
        ASSERT_TRUE(until([&] { return server->requestsOfType(ApiType::SearchChannelShares).size() > before; }));
        waitIdle(r);
        // The list has to come to rest before the next pull, which would otherwise start from a
        // moving offset.
        settleScrolling(*r.tableView());
    }
    SearchResultViewController& results(SearchViewController& screen) { return *screen._searchResultViewController; }
    void waitIdle(SearchResultViewController& r) {
        ASSERT_TRUE(until([&] { return !r.isLoading(); }));
        settle();
        driver->settle();
    }
    // A missing key and a stored empty array both come back as an empty vector. A test that must
    // tell them apart, as the clearing test does, reads the defaults itself and asks isNil().
    static std::vector<std::string> stored(const char* key) {
        std::vector<std::string> out;
        const Value v = UserDefaults::standard()->objectForKey(key);
        if (v.isArray())
            for (const auto& e : v.asArray()) out.push_back(e.stringValue());
        return out;
    }
    // One entry for each request, in the order the service logged them. A field that was not sent
    // reads "?", which keeps it apart from one sent empty, such as the "" wish mode sends as its
    // query.
    std::vector<std::string> sent(int type, const char* field) {
        std::vector<std::string> out;
        for (const auto& r : server->requestsOfType(type)) out.push_back(r.field(field).value_or("?"));
        return out;
    }
};

TEST_F(Search, TheHistoryKeepsTrimmedKeywordsOnceEachInTheListOfThePageShowing) {
    auto screen = openSearch();
    shot("search-empty");
    // Blanks on both sides: the list below holds "旧书" without them, and the third search finds it
    // there as a known keyword.
    type(*screen, "  旧书 \n");
    type(*screen, "台灯");
    type(*screen, "旧书");
    // The newest keyword stands first: 旧书 is recorded, then 台灯 goes in front of it. The second 旧书
    // neither adds an entry nor moves the old one up, which leaves 台灯, 旧书.
    EXPECT_EQ(stored(kHistoryRecordsKey), (std::vector<std::string>{"台灯", "旧书"})) << "a known keyword keeps its place";
    // Only blanks, so nothing is left after trimming: the history stays at two entries and the
    // service at the three requests of the searches before.
    type(*screen, "   ");
    EXPECT_EQ(stored(kHistoryRecordsKey).size(), 2u);
    ASSERT_TRUE(until([&] { return server->requestsOfType(ApiType::SearchChannelShares).size() == 3; }));
    // Requests sent at once may reach the service in any order.
    auto keywords = sent(ApiType::SearchChannelShares, "keyWord");
    // Sorting takes the arrival order out of the comparison but keeps repeats, so 旧书 must appear
    // twice: a keyword already in the history is still searched again.
    std::sort(keywords.begin(), keywords.end());
    EXPECT_EQ(keywords, (std::vector<std::string>{"台灯", "旧书", "旧书"}));
    EXPECT_EQ(sent(ApiType::SearchChannelShares, "channelId").front(), "c7");

    // Emptying the field shows the history; its people page makes the next
    // keyword a people search.
    emptyField(*screen);
    ASSERT_TRUE(driver->tap("人物").ok());
    driver->advance(1);
    shot("search-history");
    type(*screen, "小周");
    ASSERT_TRUE(until([&] { return !server->requestsOfType(ApiType::SearchMembers).empty(); }));
    EXPECT_EQ(stored(kHistoryPopleRecordsKey), (std::vector<std::string>{"小周"}));
    EXPECT_EQ(stored(kHistoryRecordsKey).size(), 2u);
    // Gives a stray share request time to arrive before the count, so that the three found below
    // are the three from the earlier searches.
    settle();
    EXPECT_EQ(server->requestsOfType(ApiType::SearchChannelShares).size(), 3u) << "a people search asks no shares";
}

// With the history showing under the keys, a finger dragging the history
// list ends the typing: the keyboard goes, the field stays empty and
// "清除搜索记录" takes a finger.
TEST_F(Search, DraggingTheHistoryEndsTheTyping) {
    auto screen = openSearch();
    type(*screen, "jiu");
    ASSERT_TRUE(driver->tap(*screen->_searchTextField).ok());
    driver->settle();
    // One press for each letter of "jiu". The key is looked up anew on each turn, and the field is
    // empty after the third.
    for (int i = 0; i < 3; ++i) {
        auto erase = test::drawnKey("⌫");
        ASSERT_TRUE(erase);
        ASSERT_TRUE(driver->tap(*erase).ok());
    }
    driver->advance(1);
    ASSERT_TRUE(until([&] { return screen->_currentDisplayViewController == screen->_searchHistoryViewController; }));
    // The keyboard must still be up here; otherwise the checks after the drag would pass without
    // the drag having ended anything.
    ASSERT_TRUE(Keyboard::shared()->isVisible());
    auto& history = *screen->_searchHistoryViewController;
    // The clear row is found before the drag and only asked afterwards whether a finger can reach
    // it. It is not pressed, so the history stays as it is.
    auto clear = driver->findByText("清除搜索记录");
    ASSERT_TRUE(clear);
    ASSERT_TRUE(driver->drag(*history._historyTableView, Point{0, 40}, 300).ok());
    driver->settle();
    EXPECT_FALSE(Keyboard::shared()->isVisible());
    EXPECT_FALSE(screen->_searchTextField->isFirstResponder());
    EXPECT_EQ(screen->_searchTextField->text(), "");
    EXPECT_TRUE(driver->canTakeFinger(*clear).ok());
}

TEST_F(Search, AFailedSearchIsStillInTheHistoryAndClearingRemovesTheKey) {
    // A standing answer, so both searches of this test fail: 书架 here and 台灯 after the clearing.
    server->answer(ApiType::SearchChannelShares, ScriptedAnswer::drop());
    auto screen = openSearch();
    type(*screen, "书架");
    EXPECT_EQ(stored(kHistoryRecordsKey), (std::vector<std::string>{"书架"})) << "recorded before any answer";
    waitIdle(results(*screen));
    // The failure's alert is closed first, since the next step needs a finger on the search field
    // below it.
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    auto& history = *screen->_searchHistoryViewController;
    emptyField(*screen);
    ASSERT_TRUE(driver->tap("清除搜索记录").ok());
    // Clearing removes the key itself; an empty array left behind would fail this check. With
    // nothing to list, the history table is hidden as well.
    EXPECT_TRUE(UserDefaults::standard()->objectForKey(kHistoryRecordsKey).isNil());
    EXPECT_TRUE(history._historyTableView->isHidden());
    type(*screen, "台灯");
    waitIdle(results(*screen));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    // The search after the clearing failed too, yet its keyword brings the table back.
    emptyField(*screen);
    EXPECT_FALSE(history._historyTableView->isHidden());
    EXPECT_TRUE(driver->showsText("台灯"));
    EXPECT_EQ(history.numberOfRows(*history._historyTableView, 0), 2) << "the keyword and its clear row";
}

TEST_F(Search, WishModeSearchesWishesAndRecordsInTheShareList) {
    server->answer(ApiType::SearchWishes, ScriptedAnswer::envelope(Value::dictionary(
                                              {{"wishes", Value::array({wish("w1", "想要一本字典"), wish("w2", "想要台灯")})}})));
    auto screen = openSearch("WISH");
    // The people page is chosen on purpose: in wish mode the search still goes to the wishes, and
    // the keyword still lands in the items' history and not in the people's.
    ASSERT_TRUE(driver->tap("人物").ok());
    type(*screen, "全部");
    waitIdle(results(*screen));
    // 全部 is a word for the member, not for the service: the history records it as typed while the
    // query goes out empty.
    EXPECT_EQ(sent(ApiType::SearchWishes, "query"), (std::vector<std::string>{""})) << "全部 asks for everything";
    EXPECT_TRUE(server->requestsOfType(ApiType::SearchChannelShares).empty());
    EXPECT_EQ(stored(kHistoryRecordsKey), (std::vector<std::string>{"全部"}));
    ASSERT_EQ(results(*screen).wishes.size(), 2u);
    EXPECT_EQ(results(*screen).wishes[0]->title, "想要一本字典");
    EXPECT_EQ(results(*screen).wishes[0]->help_img, "") << "a helper that is no dictionary gives no picture";
    EXPECT_TRUE(driver->showsText("   共有2条搜索结果"));
    shot("search-wishes");
}

// A page number moves only when its answer succeeds, so a failed pull can be repeated without
// skipping rows. The test follows the page numbers sent through failures, two good pages, a visit
// to a detail, an empty page and a pull-down.
TEST_F(Search, ResultPagesCountLoadedRowsAndMoveOnlyOnSuccess) {
    auto screen = openSearch();
    type(*screen, "书");
    auto& r = results(*screen);
    waitIdle(r);
    EXPECT_TRUE(driver->showsText("   共有10条搜索结果"));
    shot("search-results");

    // Three ways to fail: no answer at all, an answer cut off in its JSON, and a well-formed
    // envelope that refuses with a message. Each must show an alert, end the overlay and leave the
    // page and the rows alone.
    for (auto failure : {ScriptedAnswer::drop(), ScriptedAnswer::truncatedJson(),
                         ScriptedAnswer::envelope(Value::dictionary(), 0, "搜索太频繁")}) {
        server->answerOnce(ApiType::SearchChannelShares, failure);
        pullUp(r);
        ASSERT_TRUE(driving::topAlert()) << "the error is shown";
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        EXPECT_FALSE(overlayOn(*r.view()));
        // Page 1 is still the last one loaded, so the next pull asks page 2 again.
        EXPECT_EQ(r._currentPage, 1);
        EXPECT_EQ(r.shares.size(), 10u);
    }
    // Each pull above reached the service: the failures ended the pull.
    server->answerOnce(ApiType::SearchChannelShares, ScriptedAnswer::envelope(sharePage(10, "b")));
    pullUp(r);
    server->answerOnce(ApiType::SearchChannelShares, ScriptedAnswer::envelope(sharePage(10, "c")));
    pullUp(r);
    // 10 rows from the first search plus b and c make 30. The answers carry no total, so the
    // header can only be counting the rows loaded.
    EXPECT_EQ(r.searchTableHeaderView()->text(), "   共有30条搜索结果");
    // Page 1 is the search itself, the next three 2s are the failed pulls, the fourth 2 is the
    // page b that succeeded, and 3 is the page c.
    EXPECT_EQ(sent(ApiType::SearchChannelShares, "sPage"),
              (std::vector<std::string>{"1", "2", "2", "2", "2", "3"}));
    EXPECT_EQ(sent(ApiType::SearchChannelShares, "pageSize").front(), "10");

    // Back from a detail the next pull-up asks the page after the last.
    server->answer(ApiType::DonationDetail, ScriptedAnswer::envelope());
    tapRow(*r.tableView(), {0, 0});
    ASSERT_TRUE(until([&] { return top() != screen.get(); }));
    EXPECT_EQ(top()->className(), "moreShareDetailViewController");
    navigation->popViewControllerAnimated(false);
    driver->advance(1);
    // An empty page is a success without rows: page 4 is asked because 3 was the last loaded, and
    // the 30 rows stay.
    server->answerOnce(ApiType::SearchChannelShares, ScriptedAnswer::envelope(sharePage(0, "d")));
    pullUp(r);
    EXPECT_EQ(sent(ApiType::SearchChannelShares, "sPage").back(), "4");
    EXPECT_EQ(r.shares.size(), 30u);

    // A pull-down asks page 1 and replaces the list.
    server->answerOnce(ApiType::SearchChannelShares, ScriptedAnswer::envelope(sharePage(0, "e")));
    pullUp(r, true);
    EXPECT_EQ(sent(ApiType::SearchChannelShares, "sPage").back(), "1");
    EXPECT_TRUE(r.shares.empty());
    EXPECT_TRUE(driver->showsText("暂无数据"));
    EXPECT_TRUE(driver->showsText("   共有0条搜索结果"));
}

TEST_F(Search, ThePeoplePageSearchesOnceAKeywordAndItsOwnPullsPage) {
    auto screen = openSearch();
    type(*screen, "小");
    auto& r = results(*screen);
    waitIdle(r);
    // Searching with the items page showing asks for no members; the people search waits until its
    // page is shown.
    EXPECT_TRUE(server->requestsOfType(ApiType::SearchMembers).empty());
    ASSERT_TRUE(driver->tap("人物").ok());
    driver->advance(1);
    ASSERT_TRUE(until([&] { return server->requestsOfType(ApiType::SearchMembers).size() == 1; }));
    auto& people = *r.searchPeopleViewCtr;
    ASSERT_TRUE(until([&] { return people.dataSource.size() == 1; }));
    EXPECT_TRUE(driver->showsText("小周"));
    test::layoutNote("support-search-people", std::string(67, '.'), test::kDottedRule);
    shot("search-people");
    {
        // The row's own dotted line runs whole just above the row line, dot after
        // dot, not under it with a few stray dots left of the line's inset.
        driver->settle();
        auto cell = people.tableView()->cellForRow({0, 0});
        ASSERT_TRUE(cell);
        // Converted to window coordinates, because the snapshot read below is of the whole screen
        // and not of the cell.
        const Rect row = cell->convertRectTo(cell->bounds(), nullptr);
        const ImagePtr picture = driver->snapshot();
        const Bitmap& bitmap = picture->uprightBitmap();
        // Pixels for each point. The row's place is in points and the bitmap is read in pixels, so
        // each bound below is multiplied by it.
        const double scale = bitmap.width() / picture->size().width;
        // Tells whether column x has a pixel darker than near white, in the lowest colour byte,
        // from 60 points below the row's top to 1 point above its bottom. The last point is left
        // out so that the row line itself does not count.
        const auto marked = [&](int x) {
            for (int y = static_cast<int>((row.minY() + 60) * scale); y < static_cast<int>((row.maxY() - 1) * scale); ++y)
                if ((bitmap.pixel(x, y) & 0xFF) < 245) return true;
            return false;
        };
        // Counts runs of marked columns, not columns: a dot several pixels wide adds one, when the
        // scan enters it. A solid line would be a single run and give 1, so more than 30 needs
        // real gaps between the marks.
        int dots = 0;
        bool inDot = false;
        for (int x = static_cast<int>(20 * scale); x < static_cast<int>(300 * scale); ++x) {
            const bool now = marked(x);
            if (now && !inDot) ++dots;
            inDot = now;
        }
        EXPECT_GT(dots, 30) << "a dotted line across the row";
    }
    // Scrolling either list, and coming back to the page, asks nothing more.
    ASSERT_TRUE(dragScrollView(*people.tableView(), Point{0, -30}, Point{0, 0}));
    settleScrolling(*people.tableView());
    ASSERT_TRUE(driver->tap("物品").ok());
    driver->advance(1);
    ASSERT_TRUE(dragScrollView(*r.tableView(), Point{0, -30}, Point{0, 0}));
    settleScrolling(*r.tableView());
    ASSERT_TRUE(driver->tap("人物").ok());
    driver->advance(1);
    settle();
    // Still the one request from the page's first showing: the keyword has not changed, so coming
    // back to the page does not search it again.
    EXPECT_EQ(server->requestsOfType(ApiType::SearchMembers).size(), 1u);

    // The member pulls the people list up past its end: a lost answer, then the next page.
    server->answerOnce(ApiType::SearchMembers, ScriptedAnswer::drop());
    // The fixture's pullUp is not used here, because it waits for share requests and this list
    // asks for members.
    kv::pullUp(*people.tableView(), 90);
    // Both conditions are needed: the count shows that the pull reached the service, and only then
    // does an idle list mean that the lost answer has been dealt with.
    ASSERT_TRUE(until([&] { return server->requestsOfType(ApiType::SearchMembers).size() == 2 && !people.isLoading(); }));
    settle();
    driver->settle();
    server->answerOnce(ApiType::SearchMembers, ScriptedAnswer::envelope(members({"小吴"})));
    kv::pullUp(*people.tableView(), 90);
    ASSERT_TRUE(until([&] { return people.dataSource.size() == 2; }));
    // The first showing asked page 1, the lost pull page 2, and the next pull page 2 again, as a
    // lost answer does not move the page.
    EXPECT_EQ(sent(ApiType::SearchMembers, "sPage"), (std::vector<std::string>{"1", "2", "2"}));

    // A new keyword is searched when the page shows.
    type(*screen, "王");
    waitIdle(r);
    ASSERT_TRUE(driver->tap("人物").ok());
    driver->advance(1);
    ASSERT_TRUE(until([&] { return server->requestsOfType(ApiType::SearchMembers).size() == 4; }));
    // The people list had reached page 2 for the old keyword; a new one starts over at 1.
    EXPECT_EQ(sent(ApiType::SearchMembers, "sPage").back(), "1");

    // A member opens the share circle, from the new keyword's rows: the old
    // rows may still show while its answer is out.
    ASSERT_TRUE(until([&] { return !people.isLoading() && driver->showsText("小周"); }));
    settle();
    ASSERT_TRUE(driver->tap("小周").ok());
    ASSERT_TRUE(until([&] { return top()->className() == "OtherCommuntiyViewController"; }));
}

TEST_F(Search, WithoutAMemberThePeoplePageShowsNoOverlay) {
    // Without the ticket the people search sends no request, so no answer will come to take an
    // overlay down; neither the people page nor the results around it may be left with one.
    UserModel::sharedUser()->resetUserTicket();
    auto screen = openSearch();
    ASSERT_TRUE(driver->tap("人物").ok());
    type(*screen, "小周");
    auto& people = *results(*screen).searchPeopleViewCtr;
    ASSERT_TRUE(until([&] { return !people.isLoading(); }));
    EXPECT_FALSE(overlayOn(*people.view()));
    EXPECT_FALSE(overlayOn(*results(*screen).view()));
    EXPECT_TRUE(server->requestsOfType(ApiType::SearchMembers).empty());
}

TEST_F(Search, TheChannelEntryLaysOutItsTagsAndScopesLaterSearches) {
    struct Case {
        int categories;
        Point all;
        double contentHeight;
    };
    // The grid has three columns, 107 points apart, with rows 37 apart from y = 23. With 7
    // categories 全部 is the eighth button, index 7: third row, second column, {107, 97}. With 6 it
    // is index 6 and starts that row at {0, 97}. Without categories there is no button, so {-1,
    // -1} is not compared.
    const Case cases[] = {{7, {107, 97}, 97 + 460}, {6, {0, 97}, 97 + 460}, {0, {-1, -1}, 23 + 460}};
    for (const auto& c : cases) {
        Array list;
        for (int i = 0; i < c.categories; ++i)
            list.push_back(Value::dictionary({{"id", std::to_string(i)}, {"stuffName", "类" + std::to_string(i)}}));
        server->answerOnce(ApiType::ChannelCategories, ScriptedAnswer::envelope(Value(list)));
        auto entry = SearchDonationAddPeopleVC::init();
        auto plate = std::make_shared<PlateChannelModel>();
        // A different id for each case, c7, c6 and c0, so the check below shows that opening the
        // entry makes its channel the one later searches use.
        plate->channelId = "c" + std::to_string(c.categories);
        entry->setPlateModel(plate);
        const std::size_t before = server->requestsOfType(ApiType::ChannelCategories).size();
        push(entry);
        ASSERT_TRUE(until([&] { return server->requestsOfType(ApiType::ChannelCategories).size() > before; }));
        ASSERT_TRUE(until([&] { return !overlayOn(*entry->view()); }));
        settle();
        driver->settle();
        EXPECT_TRUE(entry->boolNw);
        EXPECT_EQ(CUserInfoDTO::instance()->getSearchId().stringValue(), "c" + std::to_string(c.categories));
        if (c.categories == 0) {
            EXPECT_TRUE(entry->tagButtons.empty()) << "no categories give no buttons, not even 全部";
        } else {
            // One more than the categories: 全部 is added after them, as the last button.
            ASSERT_EQ(entry->tagButtons.size(), static_cast<std::size_t>(c.categories) + 1);
            EXPECT_EQ(entry->tagButtons.back()->currentTitle(), "全部");
            EXPECT_EQ(entry->tagButtons.back()->frame().origin, c.all);
            // Index 4 is the second row's second column in both cases with buttons, and is a
            // category in each.
            EXPECT_EQ(entry->tagButtons[4]->frame().origin, (Point{107, 60}));
        }
        // Back to the root so that the next case pushes its entry on the same stack.
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(Search, AFailedCategoryRequestShowsTheResourceTagsAndATagSearchesAtOnce) {
    // An envelope that refuses with a message, unlike the successful empty list in the test above:
    // this one brings the alert and the built-in tags, where an empty list brings no buttons.
    server->answerOnce(ApiType::ChannelCategories, ScriptedAnswer::envelope(Value::array(), 0, "频道不存在"));
    auto entry = SearchDonationAddPeopleVC::init();
    push(entry);
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->message(), "频道不存在");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    EXPECT_FALSE(entry->boolNw);
    ASSERT_EQ(entry->tagButtons.size(), resourceTags().size() + 1);
    EXPECT_EQ(entry->tagButtons.front()->currentTitle(), resourceTags().front());
    shot("search-entry");
    // No keyboard and no search key: the tap on the tag alone sends its title as the keyword and
    // records it in the items' history.
    ASSERT_TRUE(driver->tap(*entry->tagButtons.front()).ok());
    ASSERT_TRUE(until([&] { return !server->requestsOfType(ApiType::SearchChannelShares).empty(); }));
    EXPECT_EQ(sent(ApiType::SearchChannelShares, "keyWord").front(), resourceTags().front());
    EXPECT_EQ(stored(kHistoryRecordsKey), (std::vector<std::string>{resourceTags().front()}));
}

// A plain TEST without the fixture: the controller is built directly, needs no service, and has
// viewDidLoad called by hand before its tags view is used.
TEST(SearchStart, HotTagsWrapAroundTheList) {
    SearchStartViewController start;
    const auto& tags = resourceTags();
    ASSERT_GE(tags.size(), 4u);
    start.viewDidLoad();
    // The plain start, one that wraps, and one beyond twice the list. With 10 tags these are 0, 9
    // and 21, and the three buttons show tags 0 1 2, then 9 0 1, then 1 2 3.
    const std::size_t starts[] = {0, tags.size() - 1, tags.size() * 2 + 1};
    for (std::size_t s : starts) {
        start.reloadTags(s);
        for (std::size_t i = 0; i < 3; ++i) {
            // The buttons carry the view tags 1 to 3, so slot i is looked up as i + 1; 0 is the
            // tag of a view that was given none.
            auto button = std::dynamic_pointer_cast<Button>(start._tagsView->viewWithTag(static_cast<long>(i + 1)));
            ASSERT_TRUE(button);
            EXPECT_EQ(button->currentTitle(), tags[(i + s) % tags.size()]) << s << " " << i;
        }
    }
}

}  // namespace
}  // namespace kv::support_test

// The tag share home against the loopback server: offline with and without
// stored columns and pages, an answer for a tag the member has left, the
// column editor's taps (the first tile stays, unique numbers, the bar rebuilt
// only after a change), and the list fetcher's cache answers.
#include <functional>
#include <string>
#include <vector>

#include "Foundation/CFileOperate.h"
#include "Home/HomeColumns.h"
#include "Home/HomeDonadtionsViewController.h"
#include "Activities/ActivitysMOdel.h"
#include "Home/HomePageItemController.h"
#include "Items/DonationModel.h"
#include "foundation/FileManager.h"
#include "home_support.h"
#include "ui/Button.h"

namespace kv::test {
namespace {

// Scripts the loopback server's answers, drives the tag share home or its list fetcher, and checks
// what is shown, stored and sent. The two helpers below build payloads: column entries, the first
// marked "unchanged" and later ones "canchange", and pages of shares. Screen tests script their
// answers first and then open the screen, since opening already sends the column request. Fetcher
// tests skip the screen and count callbacks, settling afterwards so that a second answer would be
// noticed.
Value tagList(std::initializer_list<const char*> names) {
    Value list = Value::array();
    bool first = true;
    for (const char* name : names) {
        list.append(HomeColumns::entry(name, first ? "unchanged" : "canchange"));
        first = false;
    }
    return list;
}

// Builds one page of shares whose titles derive from their ids, so id "1" is shown as "分享1" and a
// test can tell from a title which scripted page is on screen. The records share one update time.
Value sharePage(std::initializer_list<const char*> ids) {
    Value page = Value::array();
    for (const char* id : ids) {
        page.append(Value::dictionary({{"donationInfo", Value::dictionary({{"id", id}, {"title", std::string("分享") + id},
                                                                          {"updateTm", "20241101000000000"}})}}));
    }
    return page;
}

class TagHome : public HomeLoopbackTest {
  protected:
    // Pushes the screen, waits until the column request has reached the server, then lets the
    // answer, or its failure, take effect and runs the clock one second further. Answers for the
    // first load must be scripted before this call.
    void open() {
        screen = pushTagHome();
        waitFor([&] { return !server->requestsOfType(ApiType::ShareTags).empty(); });
        settle();
        RunLoop::main().advance(1);
    }
    // Reads the records of the current slot only, so the result follows the column the member is
    // on and says nothing about pages loaded for other columns.
    std::vector<std::string> shownTitles() const {
        std::vector<std::string> titles;
        for (const auto& record : screen->pageArrays[screen->currentSlot()]) titles.push_back(record->title);
        return titles;
    }
    std::shared_ptr<HomeDonadtionsViewController> screen;
};

// With the column request dropped and nothing stored there are no column names to work from, so no
// column bar is created and no page request goes out.
TEST_F(TagHome, OfflineItShowsTheStoredColumnsAndPagesOrNothing) {
    // Without files: only the bar buttons.
    server->answerOnce(ApiType::ShareTags, ScriptedAnswer::drop());
    open();
    EXPECT_TRUE(screen->upArray.empty());
    EXPECT_FALSE(screen->topView);
    EXPECT_TRUE(server->requestsOfType(ApiType::TagShareList).empty());
}

TEST_F(TagHome, OfflineWithAnEarlierRunsFilesEveryPageShowsItsCache) {
    CFileOperate files;
    // The two files hold the same columns in opposite orders. The full list starts with 推荐 and the
    // member's own list with 图书, so the current tag below reveals which order was used.
    files.saveArrayToFile(tagList({"推荐", "图书"}), Value(kHomeAllItemFile));
    HomeColumns::save(tagList({"图书", "推荐"}), Value::array());
    FileManager::createDirectory(files.dataFilePath(Value("HomeTagCache")).stringValue(), true);
    // Only 图书 gets a stored page, so finding "分享1" on screen also proves that the page was looked
    // up by tag.
    files.saveArrayToFile(sharePage({"1"}), Value(HomeDonadtionsViewController::tagCacheName("图书")));
    server->answerOnce(ApiType::ShareTags, ScriptedAnswer::drop());
    // Any request without its own script fails too, so the title checked below can only have come
    // from the file.
    server->setDefaultAnswer(ScriptedAnswer::drop());
    open();
    ASSERT_EQ(screen->upArray.size(), 2u);
    EXPECT_EQ(screen->currentTag(), "图书") << "the member's order";
    EXPECT_EQ(shownTitles(), std::vector<std::string>{"分享1"});
}

TEST_F(TagHome, AnAnswerForATagTheMemberLeftIsDropped) {
    server->answerOnce(ApiType::ShareTags, ScriptedAnswer::envelope(tagList({"推荐", "图书", "数码"})));
    // Answers are scripted per tag name, because the columns ask through the same request type and
    // must get distinguishable pages.
    server->answerWhere(ApiType::TagShareList, {{"tagName", "推荐"}}, ScriptedAnswer::envelope(sharePage({"1"})));
    open();
    ASSERT_TRUE(waitFor([&] { return shownTitles() == std::vector<std::string>{"分享1"}; }));
    // 图书 answers late: the member is on 数码 and its page shows by then.
    auto late = std::make_shared<AnswerGate>();
    // The gate keeps this answer back until it is opened, which fixes the order of arrival: C
    // first, B second, whatever the timing of the requests.
    server->answerWhere(ApiType::TagShareList, {{"tagName", "图书"}},
                        ScriptedAnswer::envelope(sharePage({"B"})).heldBy(late));
    server->answerWhere(ApiType::TagShareList, {{"tagName", "数码"}}, ScriptedAnswer::envelope(sharePage({"C"})));
    ASSERT_EQ(screen->bArray.size(), 3u);
    ASSERT_TRUE(app->driver->tap(*screen->bArray[1]));
    ASSERT_TRUE(app->driver->tap(*screen->bArray[2]));
    // Both halves matter: the held answer proves the 图书 request was really sent, and the title
    // proves 数码 has finished loading before the late page is let through.
    ASSERT_TRUE(waitFor([&] { return late->held() == 1 && shownTitles() == std::vector<std::string>{"分享C"}; }));
    late->open();
    // Without this wait the checks below would pass merely because the late answer had not arrived
    // yet.
    ASSERT_TRUE(waitForAnswers());
    RunLoop::main().advance(1);
    EXPECT_EQ(screen->currentTag(), "数码");
    EXPECT_EQ(shownTitles(), std::vector<std::string>{"分享C"});
    EXPECT_EQ(HomeDonadtionsViewController::cachedPage("图书").size(), 1u) << "the late page is still cached";
    const auto first = server->requestsWhere(ApiType::TagShareList, {{"tagName", "推荐"}}).at(0);
    EXPECT_EQ(first.field("pageSize"), "20");
    EXPECT_EQ(first.field("maxTm"), "");
    EXPECT_EQ(first.field("minTm"), "");
}

// Follows one editor session through the drawn order of its tiles, then closes it and compares the
// stored columns and the bar with that order.
TEST_F(TagHome, EditorTapsMoveTilesButNeverTheFirstAndClosingRebuildsOnlyAfterAChange) {
    server->answerOnce(ApiType::ShareTags, ScriptedAnswer::envelope(tagList({"推荐", "图书", "数码", "家居", "服饰"})));
    open();
    ASSERT_EQ(screen->upButtons.size(), 5u);
    std::vector<long> numbers;
    for (const auto& tile : screen->upButtons) numbers.push_back(tile->tag());
    EXPECT_EQ(numbers, (std::vector<long>{0, 1, 2, 3, 4}));
    // The results step by 41: 121 for 0, 162 for 4 and 203 for 5. That fits rows of four tiles,
    // where a fifth one opens a new row.
    EXPECT_EQ(HomeDonadtionsViewController::lineY(4), 162);
    EXPECT_EQ(HomeDonadtionsViewController::lineY(5), 203);
    EXPECT_EQ(HomeDonadtionsViewController::lineY(0), 121);

    // Finds the control afresh by its label and settles after the tap, so the editor has stopped
    // moving before the next step. A fatal assertion in here leaves only the lambda, not the test.
    auto tapByLabel = [&](const char* label) {
        auto control = app->driver->findByAccessibilityLabel(label);
        ASSERT_TRUE(control) << label;
        ASSERT_TRUE(app->driver->tap(*control).ok()) << label;
        app->driver->settle();
    };
    // Returns the editor's texts in drawn order. The hint "点击增删 拖拽排序" is the divider: names before
    // it are shown columns, names after it are hidden ones.
    auto drawn = [&] {
        app->driver->settle();
        return drawnTextsIn(*app->driver, *screen->itemView);
    };
    // Opened and closed without a change, the editor keeps the bar's buttons.
    const auto buttonsBefore = screen->bArray;
    // The copy taken above holds the same button objects, so the equality after closing compares
    // identity. A rebuilt bar with equal titles would still fail it.
    tapByLabel("更换栏目");
    EXPECT_EQ(drawn(), (std::vector<std::string>{"     更换栏目", "推荐", "图书", "数码", "家居", "服饰", "点击增删 拖拽排序"}));
    tapByLabel("收起栏目");
    EXPECT_TRUE(drawn().empty()) << "the editor slides out of sight";
    EXPECT_TRUE(screen->bArray == buttonsBefore) << "the bar was rebuilt without a change";

    tapByLabel("更换栏目");
    // The first tile takes no finger; a touch on it anyway leaves it first.
    const Status first = app->driver->canTakeFinger(*screen->upButtons.front());
    // The refusal is checked by its error code as well, so a tap failing for some other reason
    // does not count as a disabled tile.
    ASSERT_FALSE(first.ok()) << "the first tile takes a finger";
    EXPECT_EQ(first.error().code, kDriverDisabled);
    (void)app->driver->tapNow(*screen->upButtons.front());
    ASSERT_TRUE(app->driver->tap(*screen->upButtons[1]).ok());  // 图书 goes below the line
    EXPECT_EQ(drawn(), (std::vector<std::string>{"     更换栏目", "推荐", "数码", "家居", "服饰", "点击增删 拖拽排序", "图书"}));
    // A tile coming back is appended, not returned to its old place: 图书 was second and is now last
    // among the shown ones.
    ASSERT_TRUE(app->driver->tap(*screen->downButtons.front()).ok());  // and back, as the last shown tile
    EXPECT_EQ(drawn(), (std::vector<std::string>{"     更换栏目", "推荐", "数码", "家居", "服饰", "图书", "点击增删 拖拽排序"}));
    // The same index as before now means another tile. With 图书 moved to the end, position 1 holds
    // 数码.
    ASSERT_TRUE(app->driver->tap(*screen->upButtons[1]).ok());  // 数码 goes below
    EXPECT_EQ(drawn(), (std::vector<std::string>{"     更换栏目", "推荐", "家居", "服饰", "图书", "点击增删 拖拽排序", "数码"}));
    app->driver->screenshot(outputDirectory() + "/home-tag-editor-tapped.png");
    tapByLabel("收起栏目");
    // Five columns less the one left below the line. 图书 went down and came back, so it is not
    // among the hidden ones.
    EXPECT_EQ(screen->upArray.size(), 4u);
    const HomeColumns stored = HomeColumns::stored();
    ASSERT_EQ(stored.hidden.size(), 1u);
    EXPECT_EQ(stored.hidden[0]["tagName"].stringValue(), "数码");
    // The bar is rebuilt with the shown columns in their new order.
    std::vector<std::string> bar;
    // The titles are read from what the buttons draw, so the check covers the visible bar and not
    // just the arrays behind it.
    for (const auto& button : screen->bArray) {
        for (const std::string& text : drawnTextsIn(*app->driver, *button)) bar.push_back(text);
    }
    EXPECT_EQ(bar, (std::vector<std::string>{"推荐", "家居", "服饰", "图书"}));
    EXPECT_EQ(screen->conFrame, 0);
}

TEST_F(TagHome, TheFetcherAnswersFromTheCacheOnceAndRefusesUnknownTypesAtOnce) {
    auto fetcher = HomePageItemController::init();
    int calls = 0;
    // 99 is a count no answer here gives, so a later 0 shows that the callback really delivered an
    // empty list.
    std::size_t lastCount = 99;
    std::vector<bool> answered;
    auto count = [&](const auto& records, bool ok) {
        ++calls;
        lastCount = records.size();
        answered.push_back(ok);
    };
    // Not a first load: the cache at once, nothing sent.
    fetcher->fetchItemsWhenViewAppearsWithDataType(0, false, count);
    // Checked without any waiting: the callback has to run before the call returns.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastCount, 0u);
    EXPECT_TRUE(server->requestsOfType(ApiType::TagShareList).empty());
    // A failed first load and an empty one answer with the cache, once each.
    // One at a time: two requests in flight may be answered in either order.
    for (const ScriptedAnswer& answer : {ScriptedAnswer::drop(), ScriptedAnswer::envelope(Value::array())}) {
        // Taken before the request, so the wait below ends on this round's own callback and not on
        // an earlier one.
        const int before = calls;
        server->answerOnce(ApiType::TagShareList, answer);
        fetcher->fetchItemsWhenViewAppearsWithDataType(0, true, count);
        ASSERT_TRUE(waitFor([&] { return calls > before; }));
    }
    settle();
    // One answer from the cache call and one from each of the two first loads. The flags keep that
    // order: true for the cache, false for the dropped connection, true for the empty page.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(answered, (std::vector<bool>{true, false, true})) << "a failure is told from an empty page";
    // A call the fetcher cannot serve answers once, at once, with nothing and
    // no, and sends nothing.
    const std::size_t requestsBefore = server->requestCount();
    struct Refused {
        const char* name;
        std::function<void(HomePageItemController::ResultBlock)> call;
    };
    // Type 3 is refused here only for refreshing and loading more; its first showing is served, as
    // the next test shows. The other rows use numbers outside the served types: 4, -1 and 7.
    const Refused refused[] = {
        {"refresh of theme activities", [&](auto done) { fetcher->refreshItemsWithDataType(3, done); }},
        {"more theme activities", [&](auto done) { fetcher->loadMoreItemsWithDataType(3, done); }},
        {"refresh of an unknown type", [&](auto done) { fetcher->refreshItemsWithDataType(4, done); }},
        {"more of a negative type", [&](auto done) { fetcher->loadMoreItemsWithDataType(-1, done); }},
        {"first showing of an unknown type", [&](auto done) { fetcher->fetchItemsWhenViewAppearsWithDataType(7, true, done); }},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        // The starting values are the opposite of what is expected, so a callback that never ran
        // cannot pass for a refusal.
        int answers = 0;
        bool ok = true;
        std::size_t rows = 99;
        r.call([&](const auto& records, bool answeredOk) {
            ++answers;
            ok = answeredOk;
            rows = records.size();
        });
        EXPECT_EQ(answers, 1) << "before the call returns";
        settle();
        EXPECT_EQ(answers, 1) << "and only once";
        EXPECT_FALSE(ok);
        EXPECT_EQ(rows, 0u);
    }
    // The total over all request types is compared, so a refused call may not send a request of
    // some other kind either.
    EXPECT_EQ(server->requestCount(), requestsBefore);
}

TEST_F(TagHome, ThemeActivitiesComeFromTheServiceOnEveryFirstShowingAndFailureReportsNone) {
    auto fetcher = HomePageItemController::init();
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        bool ok;
        std::vector<std::string> ids;
    };
    // The first case gives one id as a number and one as text, and both must arrive as text: 41
    // becomes "41". The other three fail in different ways but report alike, with no records and
    // false.
    const Case cases[] = {
        {"a page", ScriptedAnswer::envelope(Value::array({Value::dictionary({{"themeId", 41}, {"title", "春日换书会"}}),
                                                          Value::dictionary({{"themeId", "42"}, {"title", "旧衣新穿"}})})),
         true, {"41", "42"}},
        {"not a list", ScriptedAnswer::envelope(Value::dictionary()), false, {}},
        {"refused", ScriptedAnswer::envelope(Value::array(), 0, "忙"), false, {}},
        {"no connection", ScriptedAnswer::drop(), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->answerOnce(ApiType::ThemeActivityList, c.answer);
        int calls = 0;
        // Starts as the wrong answer for the case, so only the callback can make it right.
        bool answered = !c.ok;
        std::vector<std::string> ids;
        // The count before the call is also the index of the request about to be sent: 0 in the
        // first case, 1 in the second.
        const std::size_t sent = server->requestsOfType(ApiType::ThemeActivityList).size();
        // The flag does not matter: a not-first showing asks the service too.
        fetcher->fetchItemsWhenViewAppearsWithDataType(3, false, [&](const auto& records, bool ok) {
            ++calls;
            answered = ok;
            for (const auto& record : records) ids.push_back(items::orEmpty(std::dynamic_pointer_cast<ActivitysMOdel>(record)->themeId));
        });
        ASSERT_TRUE(waitFor([&] { return calls > 0; }));
        settle();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(answered, c.ok);
        EXPECT_EQ(ids, c.ids);
        const auto request = server->requestsOfType(ApiType::ThemeActivityList).at(sent);
        EXPECT_EQ(request.field("sPage"), "1");
        EXPECT_EQ(request.field("pageSize"), "15");
        EXPECT_EQ(request.field("state"), "");
    }
    // This is checked after one case has delivered two activities, so a successful page is not
    // kept either.
    EXPECT_TRUE(HomePageItemController::cachedItems(3).empty()) << "nothing is cached";
}

}  // namespace
}  // namespace kv::test

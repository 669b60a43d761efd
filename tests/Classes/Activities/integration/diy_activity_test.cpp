// The DIY activity page against the loopback service: the publish button by
// the activity's state, the shares paged in (the count follows the loaded
// shares, an empty page does not move the page number, a failed one keeps
// the list), the header laid out twice, the report form, and a pull-down
// whose answer fails: the rows stay, the spinner stops and the member is told.
#include <gtest/gtest.h>

#include "Activities/UserDIYActivityDetailVC.h"
#include "Foundation/ApiTypes.h"
#include "Home/TemplateModel.h"
#include "Items/DonationModel.h"
#include "Support/ComplainViewController.h"
#include "activities_support.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ListDriving.h"
#include "ui/TableView.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// Builds the service's list for positions from to from + count - 1, with ids 2100 + i and titles
// 手作i, so shares(10, 5) gives 手作10 to 手作14 and a count of 0 gives an empty page. The running
// number lets a test tell one page's rows from another's.
Value shares(int from, int count) {
    Value list = Value::array();
    for (int i = from; i < from + count; ++i)
        list.append(Value::dictionary(
            {{"donationInfo", Value::dictionary({{"id", std::to_string(2100 + i)}, {"title", "手作" + std::to_string(i)},
                                                  {"story", "亲手做的"}, {"state", "1"}, {"imgs", Value::array()}})},
             {"userInfo", Value::dictionary({{"userid", "10002"}, {"true_name", "阿梅"}})}}));
    return list;
}

class DiyActivity : public test::ActivitiesFixture {
  protected:
    // Puts up the page for a template in the given state with a first page of that many shares,
    // and returns once a request has been seen and the loading view is hidden. The wait is an
    // EXPECT because a gtest ASSERT cannot be used in a function that returns a value; callers
    // therefore wait again for the rows they need.
    std::shared_ptr<UserDIYActivityDetailVC> open(const std::string& state, int first) {
        auto diy = std::make_shared<TemplateModel>();
        diy->templateId = "7001";
        diy->state = state;
        diy->name = "冬日暖心手作";
        diy->organizer = "春苗助学会";
        diy->introduction = "亲手织一条围巾，发布在活动里送给需要的人。";
        // Queued before the push, so the answer is already there when the page asks for its first
        // shares.
        server->answerOnce(ApiType::DIYActivityShares, ScriptedAnswer::envelope(shares(0, first)));
        auto page = UserDIYActivityDetailVC::initWithItemModel(diy);
        push(page);
        EXPECT_TRUE(until([&] { return requests(ApiType::DIYActivityShares) >= 1 && page->commentLoadingView->isHidden(); }));
        return page;
    }
};

TEST_F(DiyActivity, TheButtonByStateAndTheSharesPagedIn) {
    // An empty state counts as ended just as OFF does.
    for (const char* state : {"OFF", ""}) {
        auto ended = open(state, 0);
        driver->settle();
        EXPECT_TRUE(driver->showsText("活动结束"));
        const Status finger = driver->canTakeFinger(*ended->actionButton);
        ASSERT_FALSE(finger.ok());
        // The error code shows that the button refuses the finger because it is disabled, not for
        // some other reason such as being out of reach.
        EXPECT_EQ(finger.error().code, kDriverDisabled) << finger.error().localizedDescription;
        // Back to the root without animation, so the next page is opened from the same stack as
        // this one.
        navigation->popToRootViewControllerAnimated(false);
    }
    auto page = open("ON", 10);
    ASSERT_TRUE(until([&] { return page->dataSource().size() == 10; }));
    driver->settle();
    EXPECT_TRUE(driver->showsText("我要发布"));
    EXPECT_TRUE(driver->canTakeFinger(*page->actionButton).ok());
    EXPECT_TRUE(driver->showsText("所有分享:10"));
    // sPage holds the page to ask for next: the request just answered carried 1, and its ten
    // shares moved the number on to 2.
    EXPECT_EQ(page->sPage, 2);
    const auto first = server->requestsOfType(ApiType::DIYActivityShares).back();
    EXPECT_EQ(first.field("templateId"), std::string("7001"));
    EXPECT_EQ(first.field("sPage"), std::string("1"));
    shot("diy_activity");
    // Each answer lays the header out again; it grows by nothing.
    const double height = page->headerView->frame().size.height;

    // The second page takes up the numbering at 10, and its five rows are appended: 10 + 5 = 15 in
    // both the data source and the label.
    server->answerOnce(ApiType::DIYActivityShares, ScriptedAnswer::envelope(shares(10, 5)));
    pullUp(*page->activityTableView, 80);
    ASSERT_TRUE(until([&] { return page->dataSource().size() == 15; }));
    EXPECT_EQ(page->commentCountLabel->text(), "所有分享:15");
    EXPECT_EQ(server->requestsOfType(ApiType::DIYActivityShares).back().field("sPage"), std::string("2"));
    // An empty page and a failed one: the list and the page number stay.
    for (const auto& answer : {ScriptedAnswer::envelope(Value::array()), ScriptedAnswer::drop()}) {
        // The loading view is hidden before the pull too, so the wait below also needs the request
        // count to rise above this figure; otherwise it could end before the pull had asked for
        // anything.
        const std::size_t before = requests(ApiType::DIYActivityShares);
        server->answerOnce(ApiType::DIYActivityShares, answer);
        RunLoop::main().advance(2);
        driver->settle();
        pullUp(*page->activityTableView, 80);
        ASSERT_TRUE(until([&] { return requests(ApiType::DIYActivityShares) > before && page->commentLoadingView->isHidden(); }));
        settle();
        EXPECT_EQ(page->dataSource().size(), 15u);
        // Two pages with rows took the number from 1 to 3. Neither the empty answer nor the
        // dropped one moves it, so the next pull would ask for page 3 again.
        EXPECT_EQ(page->sPage, 3);
    }
    // Compared exactly, without a tolerance, against the height measured after the first page.
    EXPECT_EQ(page->headerView->frame().size.height, height);

    ASSERT_TRUE(driver->tap(*page->rightBarButton).ok());
    ASSERT_TRUE(until([&] { return top<ComplainViewController>() != nullptr; }));
    auto form = top<ComplainViewController>();
    ASSERT_TRUE(form);
    // The form is filled from the template the page was opened with: key is its templateId, and
    // buserid carries the organizer's name rather than a numeric id.
    EXPECT_EQ(form->type, "ACT_DETAIL");
    EXPECT_EQ(form->key, "7001");
    EXPECT_EQ(form->buserid, "春苗助学会");
    EXPECT_EQ(form->index, ComplainViewController::kActivityTextIndex);
}

TEST_F(DiyActivity, AFailedPullDownKeepsTheSharesAndSaysSo) {
    auto page = open("ON", 1);
    ASSERT_TRUE(until([&] { return driver->showsText("手作0"); }));
    EXPECT_EQ(page->commentCountLabel->text(), "所有分享:1");
    // The service's reason where it gives one, the page's own words otherwise.
    struct Case {
        const char* what;
        ScriptedAnswer answer;
        // The words the member must see for this answer: the service's own text in the first case,
        // kRefreshFailedTip when res is empty or the connection drops.
        std::string told;
    };
    const Case cases[] = {
        {"the service refuses and says why", ScriptedAnswer::envelope(Value::dictionary(), 0, "活动数据维护中"),
         "活动数据维护中"},
        {"the service refuses without a word", ScriptedAnswer::json(R"({"flg":0,"res":""})"),
         UserDIYActivityDetailVC::kRefreshFailedTip},
        {"no connection", ScriptedAnswer::drop(), UserDIYActivityDetailVC::kRefreshFailedTip}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = requests(ApiType::DIYActivityShares);
        server->answerOnce(ApiType::DIYActivityShares, c.answer);
        pullDown(*page->activityTableView, 80);
        ASSERT_TRUE(until([&] { return requests(ApiType::DIYActivityShares) > before && page->commentLoadingView->isHidden(); }));
        // A pull-down starts over at page 1 instead of asking for the page after the loaded ones.
        EXPECT_EQ(server->requestsOfType(ApiType::DIYActivityShares).back().field("sPage"), std::string("1"));
        EXPECT_TRUE(driver->showsText(c.told));
        // Where the service gave a reason, the page's general words must not appear beside it.
        if (c.told != UserDIYActivityDetailVC::kRefreshFailedTip) {
            EXPECT_FALSE(driver->showsText(UserDIYActivityDetailVC::kRefreshFailedTip));
        }
        EXPECT_TRUE(driver->showsText("手作0")) << "the share shown before stays";
        EXPECT_EQ(page->commentCountLabel->text(), "所有分享:1");
        shot("diy_after_failed_refresh");
        // The last two cases expect the same words, so time is run on between cases; a message
        // still standing from one could otherwise pass for the next one's.
        RunLoop::main().advance(2);
        driver->settle();
    }
    // A pull-down that comes back replaces the list with the first page.
    server->answerOnce(ApiType::DIYActivityShares, ScriptedAnswer::envelope(shares(5, 2)));
    pullDown(*page->activityTableView, 80);
    // One old share and two new ones: a count of 2 rather than 3 shows that the old list was
    // replaced and not added to.
    ASSERT_TRUE(until([&] { return page->commentCountLabel->text() == "所有分享:2"; }));
    EXPECT_EQ(page->dataSource().front()->title, "手作5");
    EXPECT_FALSE(driver->showsText("手作0"));
}

}  // namespace
}  // namespace kv

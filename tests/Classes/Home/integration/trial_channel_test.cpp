// The trial-product channel: its first page, a pull-up that asks for the
// next page two seconds later by the clock (minTm = the last share's time),
// a pull-down that replaces, a second pull while one is out that sends
// nothing, and a failed load after which the member can pull again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Home/TrialprodShareViewController.h"
#include "home_support.h"
#include "ui/ListDriving.h"
#include "ui/TipLog.h"

namespace kv::test {
namespace {

// The second argument is the row's time: a fixed 16-digit prefix plus the id's first character, so
// "4" gives 20241101000000004. Ids must not be empty, and ids with the same first digit would
// share a time.
Value trialPage(std::initializer_list<const char*> ids) {
    Value shares = Value::array();
    for (const char* id : ids) shares.append(shareRow(id, std::string("2024110100000000") + id[0]));
    return Value::dictionary({{"channelShares", shares}});
}

// A test calls open() once, then compares what was sent, through trialRequests(), with what the
// screen holds, through ids(). The screen pointer is null until open() has set it, so ids() must
// not run earlier.
class TrialChannel : public HomeLoopbackTest {
  protected:
    void open(const ScriptedAnswer& first) {
        storeChoice("GOODS", "11", "闲置");
        showApp();
        // The channel page's own loads go first, so the trial's answer is its own.
        ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 1));
        // The answer serves one load only, so it has to be queued before the push that starts that
        // load; later loads need their own.
        server->answerOnce(ApiType::ChannelShares, first);
        screen = TrialprodShareViewController::init();
        screen->setChannelModel("11");
        AppDelegate::shared()->navigationController()->pushViewController(screen, false);
        RunLoop::main().advance(1);
        // The wait is for exactly one trial request, whatever its answer, so a scripted failure
        // passes here too and the tests count on from 1.
        ASSERT_TRUE(waitFor([&] { return trialRequests().size() == 1; }));
        settle();
        RunLoop::main().advance(1);
    }
    // Requests of the same type for another section are left out, so sizes and indexes in the
    // tests count trial loads alone.
    std::vector<RecordedRequest> trialRequests() const {
        std::vector<RecordedRequest> found;
        for (const auto& request : server->requestsOfType(ApiType::ChannelShares)) {
            if (request.field("sectionCode") == "TRIALPROD") found.push_back(request);
        }
        return found;
    }
    // Reads the screen's row data in order, not the drawn cells.
    std::vector<std::string> ids() const {
        std::vector<std::string> shown;
        for (const Value& row : screen->rows.asArray()) shown.push_back(row.valueForKeyPath("shareInfo.id").stringValue());
        return shown;
    }
    std::shared_ptr<TrialprodShareViewController> screen;
};

TEST_F(TrialChannel, PullsAskTwoSecondsLaterAndAppendOrReplace) {
    open(ScriptedAnswer::envelope(trialPage({"1", "2", "3", "4"})));
    // Taken by value because trialRequests() returns a temporary vector; a reference from at(0)
    // would dangle.
    const auto first = trialRequests().at(0);
    EXPECT_EQ(first.field("channelId"), "11");
    EXPECT_EQ(first.field("pageSize"), "10");
    EXPECT_EQ(first.field("minTm"), "");
    EXPECT_EQ(ids(), (std::vector<std::string>{"1", "2", "3", "4"}));
    ASSERT_TRUE(screen->headerView && screen->footerView);

    server->answerOnce(ApiType::ChannelShares, ScriptedAnswer::envelope(trialPage({"5"})));
    ASSERT_FALSE(std::isnan(pullUp(*screen->quiltView, 80)));
    EXPECT_TRUE(screen->reloading);
    // 1.9 seconds stop just short of the delay; the 0.2 after the second pull make 2.1 and let the
    // load go out.
    RunLoop::main().advance(1.9);
    settle();
    EXPECT_EQ(trialRequests().size(), 1u) << "nothing before two seconds";
    // A second pull while one is out triggers nothing.
    screen->pullingViewDidTriggerRefresh(*screen->footerView, 1);
    RunLoop::main().advance(0.2);
    ASSERT_TRUE(waitFor([&] { return trialRequests().size() == 2; }));
    settle();
    RunLoop::main().advance(1);
    EXPECT_EQ(trialRequests().size(), 2u);
    // The last row so far is "4", so its time is the one sent.
    EXPECT_EQ(trialRequests().at(1).field("minTm"), "20241101000000004");
    EXPECT_EQ(ids(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_FALSE(screen->reloading);

    settleScrolling(*screen->quiltView);
    server->answerOnce(ApiType::ChannelShares, ScriptedAnswer::envelope(trialPage({"9"})));
    ASSERT_FALSE(std::isnan(pullDown(*screen->quiltView, 80)));
    RunLoop::main().advance(2.1);
    ASSERT_TRUE(waitFor([&] { return trialRequests().size() == 3; }));
    settle();
    RunLoop::main().advance(1);
    // An empty minTm asks from the top again, as the first load did, although five rows were held.
    EXPECT_EQ(trialRequests().at(2).field("minTm"), "");
    EXPECT_EQ(ids(), std::vector<std::string>{"9"}) << "a refresh drops the older pages";
    app->driver->screenshot(outputDirectory() + "/home-trial-channel.png");
}

TEST_F(TrialChannel, AFailedLoadEndsTheLoadingSoTheMemberCanPullAgain) {
    open(ScriptedAnswer::envelope(trialPage({"1", "2"})));
    // First an answer that reports failure with a message, then a dropped connection. Both run on
    // one screen, so the second pass also shows that a pull works after a failure: the request
    // count goes from 1 to 2, then to 3.
    for (const ScriptedAnswer& failure : {ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"), ScriptedAnswer::drop()}) {
        const std::size_t before = trialRequests().size();
        server->answerOnce(ApiType::ChannelShares, failure);
        settleScrolling(*screen->quiltView);
        ASSERT_FALSE(std::isnan(pullDown(*screen->quiltView, 80)));
        RunLoop::main().advance(2.1);
        ASSERT_TRUE(waitFor([&] { return trialRequests().size() == before + 1; }));
        settle();
        RunLoop::main().advance(1);
        EXPECT_FALSE(screen->reloading);
        EXPECT_EQ(ids(), (std::vector<std::string>{"1", "2"})) << "a failure changes no rows";
    }
}

TEST_F(TrialChannel, AFailedFirstPageLeavesAnEmptyGridWithoutPullViewsAndSaysSo) {
    // Marked before open(), since the tip appears while the first page loads.
    const std::uint64_t tips = tip_log::mark();
    open(ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"));
    std::size_t told = 0;
    // Each matching tip adds 1 and other tips add 0, so a message shown twice would fail the
    // check.
    for (const tip_log::Entry& tip : tip_log::shownSince(tips)) told += tip.text == "忙";
    EXPECT_EQ(told, 1u) << "an empty grid alone would read as no trial shares; told once";
    EXPECT_TRUE(screen->rows.empty());
    EXPECT_FALSE(screen->headerView);
    EXPECT_FALSE(screen->reloading);
}

}  // namespace
}  // namespace kv::test

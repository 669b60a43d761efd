// The carbon-saving page and the member's carbon records against the
// loopback service, and the reward summary asked from another thread.
#include <gtest/gtest.h>

#include "Foundation/ApiTypes.h"
#include "Rewards/CarbonDischargeVC.h"
#include "Rewards/FlowersModel.h"
#include "Rewards/RewardRulePages.h"
#include "Rewards/SendFlowersModel.h"
#include "foundation/Dispatch.h"
#include "rewards_support.h"
#include "ui/Label.h"

namespace kv {
namespace {

using test::parse;
using test::ScriptedAnswer;

// Pairs are a title and a createTm, and carbon is fixed at 1.25, so a cell built from one of these
// rows reads 减少1.25kg. With no rows the answer still carries userCEDetail, as an empty array,
// which makes a successful page with nothing further on it.
Value records(std::initializer_list<std::pair<const char*, const char*>> rows) {
    Value list = Value::array();
    for (auto [title, time] : rows)
        list.append(Value::dictionary({{"title", title}, {"carbon", "1.25"}, {"createTm", time}}));
    return Value::dictionary({{"userCEDetail", list}});
}

class Carbon : public test::RewardsFixture {};

TEST_F(Carbon, ThePageShowsTheDaysFigureAsSentAndLeadsOn) {
    // One figure has decimals and the other has none, so the check catches reformatting as well as
    // a missing unit: "12" must come out as "12kg", not "12.00kg".
    for (const char* figure : {"0.35", "12"}) {
        auto row = std::make_shared<FlowersModel>();
        row->userCount = figure;
        // The shared store outlives the page. After the loop it still holds the second row, "12",
        // and the page opened below the loop is built from that.
        SaveDayCarbonDischarge::shared().setDayCarbonData(row);
        auto page = CarbonDischargeVC::initWithModel(row);
        push(page);
        EXPECT_EQ(page->displayCarbonCharge->text(), std::string(figure) + "kg");
        EXPECT_EQ(page->title(), "减少碳排放");
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
    auto page = CarbonDischargeVC::initWithModel(SaveDayCarbonDischarge::shared().dayCarbonData);
    push(page);
    shot("carbon_page");
    ASSERT_TRUE(driver->tap("如何计算碳排放").ok());
    ASSERT_TRUE(until([&] { return top<HowToCalculateVC>() != nullptr; }));
}

TEST_F(Carbon, RecordsPageByTheLastTimeAndTryAFailedPageOnceMore) {
    // One-shot answers are used up in the order they are queued: the first request is dropped and
    // its repeat gets the two rows.
    server->answerOnce(ApiType::CarbonRecords, ScriptedAnswer::drop());
    server->answerOnce(ApiType::CarbonRecords,
                       ScriptedAnswer::envelope(records({{"儿童自行车", "20150312093015123"}, {"冬衣", "20150311080000000"}})));
    auto list = MyDetailVC::init();
    push(list);
    ASSERT_TRUE(until([&] { return list->datascorceArr.size() == 2; }));
    auto sent = server->requestsOfType(ApiType::CarbonRecords);
    ASSERT_EQ(sent.size(), 2u) << "the failed first page is asked once more";
    EXPECT_EQ(sent[1].field("pageSize"), std::string("3"));
    // The first page leaves minTm out altogether. A field sent with an empty value would not equal
    // nullopt and would fail here.
    EXPECT_EQ(sent[1].field("minTm"), std::nullopt);
    auto cell = std::dynamic_pointer_cast<MyDetailTableViewCell>(list->myDetailTableView->cellForRow({0, 0}));
    ASSERT_TRUE(cell);
    // createTm is a run of digits, year first. In 20150312093015123 the month is 03 and the day
    // 12, so the cell shows 03-12 and drops the year and the time.
    EXPECT_EQ(cell->detailDateLaber->text(), "03-12");
    EXPECT_EQ(cell->detailDischargeCarbonLaber->text(), "减少1.25kg");
    shot("carbon_records");

    server->answer(ApiType::CarbonRecords, ScriptedAnswer::envelope(records({})));
    ASSERT_TRUE(pullUpList(*list->myDetailTableView));
    ASSERT_TRUE(until([&] { return server->requestsOfType(ApiType::CarbonRecords).size() == 3; }));
    sent = server->requestsOfType(ApiType::CarbonRecords);
    EXPECT_EQ(sent[2].field("pageSize"), std::string("2"));
    // Paging goes by the createTm of the last row held, the one from 11 March, not by the newest.
    // The step also drops from 3 on the first page to 2 here.
    EXPECT_EQ(sent[2].field("minTm"), std::string("20150311080000000"));
}

TEST_F(Carbon, TwoFailuresLeaveTheListEmptyAndAPullUpAsksTheFirstStepAgain) {
    server->answerOnce(ApiType::CarbonRecords, ScriptedAnswer::drop());
    server->answerOnce(ApiType::CarbonRecords, ScriptedAnswer::html());
    auto list = MyDetailVC::init();
    push(list);
    // The list stays empty in this test, so the wait has to go by the request count. A request can
    // be counted before its answer is handled, which is why answered() follows before the list is
    // checked.
    ASSERT_TRUE(until([&] { return server->requestsOfType(ApiType::CarbonRecords).size() == 2; }));
    ASSERT_TRUE(answered());
    EXPECT_TRUE(list->datascorceArr.empty());
    server->answer(ApiType::CarbonRecords, ScriptedAnswer::envelope(records({{"台灯", "20150301080000000"}})));
    ASSERT_TRUE(pullUpList(*list->myDetailTableView));
    ASSERT_TRUE(until([&] { return list->datascorceArr.size() == 1; }));
    const auto sent = server->requestsOfType(ApiType::CarbonRecords).back();
    EXPECT_EQ(sent.field("pageSize"), std::string("3"));
    EXPECT_EQ(sent.field("minTm"), std::nullopt) << "nothing to page from: the first page again";
}

TEST_F(Carbon, TheSummaryMayBeAskedFromAnotherThread) {
    server->answer(ApiType::FlowerData,
                   ScriptedAnswer::envelope(parse(R"({"userId":"10001","flowers":"12","beans":"128","userLevelDetail":{"level":"3"}})")));
    std::vector<std::shared_ptr<SendFlowersModel>> got;
    // The callback writes calls and got through references to these locals, so the test has to
    // wait for the callback before reading them or returning.
    int calls = 0;
    dispatch::global([&] {
        SendFlowersModel::requestSendFlowersDataSource(
            [&](const auto& list, bool success) {
                ++calls;
                EXPECT_TRUE(success);
                got = list;
            },
            Value::dictionary({{"userId", "10001"}}));
    });
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->flowers, 12);
    // The answer has no point, and the model reads that as 0. flowers arrives as the string "12"
    // and becomes a number, while beans stays an optional string.
    EXPECT_EQ(got[0]->point, 0);
    EXPECT_EQ(got[0]->beans.value_or(""), "128");
    EXPECT_EQ(got[0]->userLevelDetail["level"].integerValue(), 3);
    EXPECT_EQ(server->requestsOfType(ApiType::FlowerData).back().field("userId"), std::string("10001"));
}

}  // namespace
}  // namespace kv

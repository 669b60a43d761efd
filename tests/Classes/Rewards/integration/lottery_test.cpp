// The bean lottery against the loopback service: the lottery played, the
// reel icons fetched together and kept in record order when one fails, the
// draw table (a win to order, a win not to order, a win off the reels, a
// loss with one and with several icons), the new balance reaching the bean
// centre beneath, the failures of the list and the draw, the shake, and the
// prize claim's way back; the donors' avatar row.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Activities/CalendarDetailViewController.h"
#include "Foundation/ApiTypes.h"
#include "Rewards/RewardAddressForms.h"
#include "Items/ItemModel.h"
#include "Rewards/RunGameDetailModel.h"
#include "Rewards/RunGameMachine.h"
#include "Rewards/RunGameTableViewCell.h"
#include "Rewards/RunGameViewController.h"
#include "Rewards/ShareBeansMainVC.h"
#include "Addresses/ItemAddressModel.h"
#include "rewards_support.h"
#include "../../../support/WordlessAnswers.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"
#include "foundation/Text.h"

namespace kv {
namespace {

using test::parse;
using test::ScriptedAnswer;

// Served for each good icon, so the three prizes look alike on the reels. The tests therefore tell
// prizes apart by id and by reel index, not by what is drawn.
const std::string kPicture = std::string(KV_SOURCE_DIR) + "/tests/support/sandbox-data/pictures/personal/item_bag.png";

// One record of the lottery's goods list. The icon must be a full address; the name is derived
// from the id, so "p1" gives 奖品p1.
Value prize(const std::string& id, const std::string& icon) {
    return Value::dictionary({{"id", id}, {"name", "奖品" + id}, {"icon", icon}, {"img", ""}});
}

// Scripts the service for a playable lottery and drives it. A test calls answerDetail() before
// open(), because open() waits for the start button and that needs the list, the detail and the
// icons answered. draw() then works on the screen open() returned.
class Lottery : public test::RewardsFixture {
  protected:
    void SetUp() override {
        RewardsFixture::SetUp();
        // Two lotteries are listed so that the choice between them shows: the detail request is
        // expected to carry LOT2024, the last code, and not OLD.
        server->answer(ApiType::LotteryList,
                       ScriptedAnswer::envelope(parse(R"([{"id":"1","code":"OLD"},{"id":"2","code":"LOT2024"}])")));
        server->answerPath("/icons/a.png", ScriptedAnswer::file(kPicture));
        server->answerPath("/icons/b.png", ScriptedAnswer::file(kPicture));
        server->answerPath("/icons/c.png", ScriptedAnswer::file(kPicture));
    }
    // The base address already ends in a slash, so icon("a.png") ends in /icons/a.png, one of the
    // paths scripted in SetUp. A name without a scripted path, such as missing.png, gives an icon
    // that fails to load.
    std::string icon(const char* name) { return server->baseUrl() + "icons/" + name; }
    // Sets a balance of 128 beans and a price of 10 a draw, figures the tests later look for on
    // the labels. The order of the prizes given here is the record order, which decides the reel
    // indices as long as every icon loads.
    void answerDetail(const std::vector<Value>& prizes) {
        Value goods = Value::array();
        for (const auto& p : prizes) goods.append(p);
        server->answer(ApiType::LotteryDetail,
                       ScriptedAnswer::envelope(Value::dictionary(
                           {{"bean", "128"},
                            {"isCanLottery", "1"},
                            {"lotteryDetail", Value::dictionary({{"code", "LOT2024"}, {"beanCount", "10"}, {"lotteryGoods", goods}})}})));
    }
    // The wait is an EXPECT because a gtest ASSERT can't be used in a function that returns a
    // value. After a timeout the test still gets the screen back, with startButton possibly null.
    std::shared_ptr<RunGameViewController> open() {
        auto game = RunGameViewController::init();
        push(game);
        EXPECT_TRUE(until([&] { return game->startButton != nullptr; }));
        return game;
    }
    // Draws and lets the reels run until they rest; the machine that spun.
    std::shared_ptr<RunGameMachine> draw(const std::shared_ptr<RunGameViewController>& game, const Value& res) {
        // Answers a single draw, so each call in a loop of cases gets its own result and leaves
        // nothing behind for the next.
        server->answerOnce(ApiType::LotteryDraw, ScriptedAnswer::envelope(res));
        // Taken before the tap because the screen has a new machine, resting on icon 0, once the
        // result has been shown. Reading game->gameMachine afterwards could give that one and lose
        // the stops of the reels that spun.
        auto machine = game->gameMachine;
        const std::size_t before = requests(ApiType::LotteryDraw);
        EXPECT_TRUE(driver->tap(*game->startButton).ok());
        // Both conditions are needed: the request count rises as soon as the service is asked,
        // while mDict equals res only when the screen has taken in the answer. The count also
        // rules out an equal result left from an earlier draw.
        EXPECT_TRUE(until([&] { return requests(ApiType::LotteryDraw) > before && game->mDict == res; }));
        // At most 40 steps of half a second, 20 seconds of the manual clock, so reels that never
        // stop make the caller's checks fail instead of hanging the run.
        for (int i = 0; i < 40 && machine->isSliding(); ++i) driver->advance(0.5);
        return machine;
    }
};

TEST_F(Lottery, TheLastListedLotteryIsPlayedWithItsIconsInRecordOrder) {
    // The second icon fails: its prize has no reel, the others keep their order.
    answerDetail({prize("p1", icon("a.png")), prize("p2", icon("missing.png")), prize("p3", icon("c.png"))});
    auto game = open();
    EXPECT_EQ(game->goodsListTitleStr, "LOT2024");
    const auto detail = server->requestsOfType(ApiType::LotteryDetail).back();
    EXPECT_EQ(detail.field("code"), std::string("LOT2024"));
    EXPECT_EQ(detail.field("userId"), std::string("10001"));
    // The ids shrink together with the icons, so a reel index is not a record index: here index 1
    // means p3, because p2 lost its place. A win must be looked up in this list to find where the
    // reels stop.
    EXPECT_EQ(game->slotIdArr, (std::vector<std::string>{"p1", "p3"}));
    EXPECT_EQ(game->slotIcons.size(), 2u);
    EXPECT_TRUE(game->startButton->isEnabled());
    EXPECT_EQ(game->awareBeanNumL->text(), "每次抽奖消耗10颗分享豆");
    EXPECT_EQ(game->awareUseBeanNumL->text(), "128");
    // The prize list's caption sits between the two bottom buttons, touching neither.
    for (const auto& button : {game->awardButton, game->regulationButton})
        EXPECT_FALSE(game->awardListButton->frame().intersects(button->frame()));
    EXPECT_EQ(game->awardListButton->center().y, game->awardButton->center().y);
    shot("lottery");
}

TEST_F(Lottery, TheSampleLotterysIconsStandWholeInTheirReels) {
    // The sample world's lottery as the sandbox answers it, its icons served from its pictures.
    const std::string data = std::string(KV_SOURCE_DIR) + "/tests/support/sandbox-data/";
    std::ifstream file(data + "api/lottery/detail.json");
    // The extra parentheses round the first iterator keep this a variable; without them C++ would
    // read the line as the declaration of a function named text.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    // The marker ${SANDBOX} is 10 characters long, which is the length replaced below. The loop
    // searches from the start each time and ends when no marker is left, so the inserted address
    // must not contain the marker itself.
    for (std::size_t at; (at = text.find("${SANDBOX}")) != std::string::npos;)
        text.replace(at, 10, server->baseUrl());
    const Value answer = parse(text);
    std::vector<Value> goods;
    for (const Value& entry : answer["res"]["lotteryDetail"]["lotteryGoods"].asArray()) {
        // Cutting off the base address leaves a relative path that serves twice: with a slash in
        // front it is the path the service answers, and under the data folder it is the picture
        // file to send.
        const std::string path = entry["icon"].asString().substr(server->baseUrl().size());
        server->answerPath("/" + path, ScriptedAnswer::file(data + path));
        goods.push_back(entry);
    }
    answerDetail(goods);
    auto game = open();
    ASSERT_EQ(game->slotIcons.size(), goods.size());
    // Without this check an empty list of strips would skip both loops below and the test would
    // pass without having looked at a single icon.
    ASSERT_FALSE(game->gameMachine->strips().empty());
    for (const auto& strip : game->gameMachine->strips()) {
        for (const auto& row : strip->subviews()) {
            auto icon = std::dynamic_pointer_cast<ImageView>(row);
            ASSERT_TRUE(icon && icon->image());
            // Drawn at its own size and centred: a bigger picture would be cut at the reel's edges.
            EXPECT_LE(icon->image()->size().width, icon->bounds().size.width);
            EXPECT_LE(icon->image()->size().height, icon->bounds().size.height);
        }
    }
    shot("lottery_sample_icons");
}

// The cases run one after another on the same screen, as a member would play on, so each must
// leave the lottery on top and free of alerts before the next draw.
TEST_F(Lottery, TheDrawTable) {
    answerDetail({prize("p1", icon("a.png")), prize("p2", icon("b.png")), prize("p3", icon("c.png"))});
    auto game = open();
    ASSERT_EQ(game->slotIcons.size(), 3u);
    struct Case {
        const char* name;
        const char* res;
        // the stops of reels 1 and 2 (reel 0 is the prize, or free on a loss); -1: all on the prize
        long prizeIndex;
        bool prizePage;
    };
    // With p1, p2 and p3 all loaded, a reel index equals the record's place: a win of p3 stops at
    // 2 and a win of p2 at 1. The id zz is on no reel, so that win stops like a loss although its
    // alert announces a prize.
    const Case cases[] = {
        {"a win not to order", R"({"isLottery":"1","bean":"118","message":"恭喜抽中奖品p3","lotteryGoods":{"id":"p3","isOrder":"0"}})", 2, false},
        {"a loss", R"({"isLottery":"0","bean":"108","message":"很遗憾，没有抽中"})", -1, false},
        {"a win off the reels", R"({"isLottery":"1","bean":"98","message":"恭喜抽中神秘奖品","lotteryGoods":{"id":"zz","isOrder":"0"}})", -1, false},
        {"a win to order", R"({"isLottery":"1","bean":"88","lotteryDetailId":"d77","lotteryGoods":{"id":"p2","name":"保温杯","description":"<b>不锈钢</b>保温杯","isOrder":"1"}})", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at -1, a balance no case sends, so a notification that never comes fails the
        // comparison below.
        long announced = -1;
        auto token = NotificationCenter::defaultCenter().addObserver(this, kUpdateBeansNotification, [&](const Notification& n) {
            announced = n.userInfo[kUpdateBeansBalanceKey].integerValue();
        });
        const Value res = parse(c.res);
        auto machine = draw(game, res);
        // The observer writes to a local of this pass through a reference, so it has to be removed
        // before the pass ends.
        NotificationCenter::defaultCenter().removeObserver(token);
        EXPECT_EQ(announced, res["bean"].integerValue());
        const std::size_t m0 = machine->middleIcon(0), m1 = machine->middleIcon(1), m2 = machine->middleIcon(2);
        if (c.prizeIndex >= 0) {
            EXPECT_EQ(m0, static_cast<std::size_t>(c.prizeIndex));
            EXPECT_EQ(m1, static_cast<std::size_t>(c.prizeIndex));
            EXPECT_EQ(m2, static_cast<std::size_t>(c.prizeIndex));
        } else {
            // Reel 1 resting on icon 1 and reel 2 on icon 0 already differ, so three equal icons
            // can't appear wherever the free reel 0 stops. This needs at least two icons.
            EXPECT_EQ(m1, 1u);
            EXPECT_EQ(m2, 0u);
            EXPECT_FALSE(m0 == m1 && m1 == m2) << "a row that matches no prize";
        }
        if (c.prizePage) {
            ASSERT_TRUE(until([&] { return top<RunGamePushHaveAwardVC>() != nullptr; }));
            auto page = top<RunGamePushHaveAwardVC>();
            EXPECT_EQ(page->title(), "小小分享豆抽大奖");
            // The tags are expected as literal characters: the service's description must not be
            // interpreted as markup, even though the label is able to show it.
            EXPECT_EQ(page->haveAwardMsgRTLabel->plainText(), "<b>不锈钢</b>保温杯") << "the description stays text";
            shot("prize_won");
            ASSERT_TRUE(driver->tap("领取奖品").ok());
            ASSERT_TRUE(until([&] { return top<RunGameAddressVC>() != nullptr; }));
            EXPECT_EQ(top<RunGameAddressVC>()->runGameLotteryDetailIdStr, "d77");
            // Goes back past both the address form and the prize page in one step and without
            // animation, so the next case finds the lottery's start button on top.
            navigation->popToViewController(game.get(), false);
        } else {
            ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
            EXPECT_EQ(driving::topAlert()->message(), res["message"].stringValue());
            ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        }
        driver->advance(1);
        // A new machine rests on icon 0 for the next draw.
        EXPECT_EQ(game->gameMachine->middleIcon(0), 0u);
    }
    EXPECT_EQ(server->requestsOfType(ApiType::LotteryDraw).back().field("code"), std::string("LOT2024"));
}

// A draw the service answers without words still says how it ended: the
// member reaches the lottery from the bean centre and taps its start.
TEST_F(Lottery, ADrawAnsweredWithoutWordsSaysHowItEnded) {
    answerDetail({prize("p1", icon("a.png")), prize("p2", icon("b.png")), prize("p3", icon("c.png"))});
    server->answer(ApiType::BeanWays, ScriptedAnswer::envelope(Value::array()));
    auto centre = ShareBeansMainVC::init();
    // The centre is pushed directly here, without a screen before it to hand over the balance, so
    // the test sets it.
    centre->beans = 128;
    push(centre);
    ASSERT_TRUE(until([&] { return requests(ApiType::BeanWays) > 0; }));
    // The ways' answer reloads the list: the finger comes once it has, not
    // onto a row the reload replaces under it.
    ASSERT_TRUE(test::waitForAnswers(*server));
    driver->settle();
    ASSERT_TRUE(driver->tap("去抽奖,赢取丰厚大奖").ok());
    std::shared_ptr<RunGameViewController> game;
    ASSERT_TRUE(until([&] {
        game = top<RunGameViewController>();
        // The start button alone is not enough: the wins below name p2 and p3, so all three icons
        // must have arrived before the first draw.
        return game && game->startButton && game->slotIcons.size() == 3;
    }));
    struct Case {
        const char* name;
        const char* res;
        const char* words;
    };
    // A missing message, an empty one and one holding only a space all count as no words, and the
    // replacement text then depends on isLottery alone. None of the wins is to order, so all four
    // cases end in an alert and not on the prize page.
    const Case cases[] = {
        {"a loss without message", R"({"isLottery":"0","bean":"108"})", "很遗憾，没有抽中"},
        {"a loss with an empty message", R"({"isLottery":"0","bean":"98","message":" "})", "很遗憾，没有抽中"},
        {"a win without message", R"({"isLottery":"1","bean":"88","lotteryGoods":{"id":"p3","isOrder":"0"}})",
         "恭喜你，抽中了"},
        {"a win with an empty message",
         R"({"isLottery":"1","bean":"78","message":"","lotteryGoods":{"id":"p2","isOrder":"0"}})",
         "恭喜你，抽中了"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value res = parse(c.res);
        draw(game, res);
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        EXPECT_TRUE(test::alertHasWords(*driver, test::AnswerMeaning::Success, c.words));
        EXPECT_EQ(driving::topAlert()->title(), "温馨提示");
        if (std::string(c.name) == "a loss without message") shot("draw_lost_without_words");
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        driver->advance(1);
        driver->settle();
    }
    // This test draws nowhere else, so equality proves one request per case: neither closing an
    // alert nor the fallback text started another draw.
    EXPECT_EQ(requests(ApiType::LotteryDraw), std::size(cases));
}

TEST_F(Lottery, ALossWithOneIconStillSaysSo) {
    answerDetail({prize("p1", icon("a.png"))});
    auto game = open();
    auto machine = draw(game, parse(R"({"isLottery":"0","bean":"100","message":"很遗憾，没有抽中"})"));
    // With a single icon index 0 is the only possible stop, so the reels show three alike even on
    // a loss. The stops 1 and 0 of an ordinary loss would run off the list, and only the alert
    // tells the member he lost.
    for (std::size_t reel = 0; reel < 3; ++reel) EXPECT_EQ(machine->middleIcon(reel), 0u);
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->message(), "很遗憾，没有抽中");
}

TEST_F(Lottery, ANewBalanceReachesTheBeanCentreBeneath) {
    answerDetail({prize("p1", icon("a.png")), prize("p2", icon("b.png"))});
    auto centre = ShareBeansMainVC::init();
    centre->beans = 128;
    push(centre);
    auto game = open();
    // The centre was opened with 128 and is covered by the lottery while the draw answers 118.
    // Finding 118 on it after the pop shows that it took the new balance without being opened
    // again.
    draw(game, parse(R"({"isLottery":"0","bean":"118","message":"很遗憾"})"));
    navigation->popToViewController(centre.get(), false);
    driver->settle();
    EXPECT_TRUE(driver->showsText("118个分享豆"));
}

TEST_F(Lottery, FailuresOfTheListAndTheDraw) {
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        // Replaces only the next list answer; the good one from SetUp is used again afterwards,
        // which the open() in the second half relies on.
        server->answerOnce(ApiType::LotteryList, failure.answer);
        auto game = RunGameViewController::init();
        push(game);
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        EXPECT_EQ(driving::topAlert()->title(), "温馨提示");
        EXPECT_FALSE(game->startButton) << "no machine and no buttons";
        // The list's alert closes with 确认 while the draw's closes with 确定. The two words differ,
        // so the button must be pressed by the right one.
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
        navigation->popToRootViewControllerAnimated(false);
        driver->advance(1);
    }
    answerDetail({prize("p1", icon("a.png")), prize("p2", icon("b.png"))});
    auto game = open();
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        server->answerOnce(ApiType::LotteryDraw, failure.answer);
        ASSERT_TRUE(driver->tap(*game->startButton).ok());
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        EXPECT_FALSE(game->gameMachine->isSliding()) << "nothing spins";
        EXPECT_TRUE(game->startButton->isEnabled());
        // A failed draw must leave the shown balance alone: still 128, not 118 after taking off
        // the price of 10.
        EXPECT_EQ(game->awareUseBeanNumL->text(), "128");
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        driver->advance(1);
    }
}

TEST_F(Lottery, AShakeDrawsOnlyWhileTheReelsRest) {
    answerDetail({prize("p1", icon("a.png")), prize("p2", icon("b.png"))});
    auto game = open();
    // A standing answer, not a single one, because this test expects two draws: the first shake
    // and the one after the alert is closed.
    server->answer(ApiType::LotteryDraw, ScriptedAnswer::envelope(parse(R"({"isLottery":"0","bean":"118","message":"很遗憾"})")));
    ASSERT_TRUE(driver->shake().ok());
    // The manual clock stands while the answer comes: the reels are still turning.
    ASSERT_TRUE(waitFor([&] { return requests(ApiType::LotteryDraw) == 1 && game->gameMachine->isSliding(); }));
    ASSERT_TRUE(driver->shake().ok());
    EXPECT_TRUE(game->gameMachine->isSliding());
    // Gives a wrongly started request time to reach the service; counting straight after the shake
    // could miss it and pass by mistake.
    settle();
    EXPECT_EQ(requests(ApiType::LotteryDraw), 1u) << "a shake while the reels spin starts no draw";

    // The reels rest under the result's alert: a shake now would spend beans
    // on a draw behind it.
    for (int i = 0; i < 40 && game->gameMachine->isSliding(); ++i) driver->advance(0.5);
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    ASSERT_TRUE(driver->shake().ok());
    settle();
    driver->advance(1);
    EXPECT_EQ(requests(ApiType::LotteryDraw), 1u) << "a shake under the result's alert starts no draw";
    EXPECT_EQ(AlertView::visibleAlerts().size(), 1u);
    shot("lottery_shaken_under_result");
    // Once the result was read, a shake draws again.
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    driver->advance(1);
    ASSERT_TRUE(driver->shake().ok());
    EXPECT_TRUE(waitFor([&] { return requests(ApiType::LotteryDraw) == 2; }));
}

// A refused draw is read before the next: a shake 0.15 s after the one whose
// refusal came between them, and another later, draw nothing and stack no
// second alert; once it is closed, a shake draws again.
TEST_F(Lottery, AShakeBehindARefusalDrawsNothingUntilItIsClosed) {
    answerDetail({prize("p1", icon("a.png")), prize("p2", icon("b.png"))});
    auto game = open();
    server->answerOnce(ApiType::LotteryDraw, test::failures()[0].answer);
    ASSERT_TRUE(driver->shake().ok());
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->message(), "服务繁忙");
    driver->advance(0.15);
    ASSERT_TRUE(driver->shake().ok());
    // Two more seconds put the third shake well clear of the first, so it is the open alert that
    // must hold it back and not merely the short time between shakes.
    driver->advance(2);
    ASSERT_TRUE(driver->shake().ok());
    settle();
    driver->advance(1);
    EXPECT_EQ(requests(ApiType::LotteryDraw), 1u) << "a shake behind the refusal draws nothing";
    EXPECT_EQ(AlertView::visibleAlerts().size(), 1u) << "no second alert";
    EXPECT_FALSE(game->gameMachine->isSliding());
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    driver->advance(1);
    server->answer(ApiType::LotteryDraw, ScriptedAnswer::envelope(parse(R"({"isLottery":"0","bean":"118","message":"很遗憾"})")));
    ASSERT_TRUE(driver->shake().ok());
    EXPECT_TRUE(waitFor([&] { return requests(ApiType::LotteryDraw) == 2; }));
}

TEST_F(Lottery, AClaimGoesBackToTheLotteryOrElseToTheRoot) {
    server->answer(ApiType::PrizeAddress, ScriptedAnswer::envelope(Value::dictionary(), 1, "领取成功"));
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<ViewController>> below;  // above the root, under the form
        long landsAt;                                        // index in the stack afterwards; -1 the root
    };
    // Both screens are created outside the table because they are needed by name: the lottery
    // stands in the middle of the first stack, and the calendar is asked at the end whether it was
    // refreshed.
    auto lottery = RunGameViewController::init();
    auto calendar = CalendarDetailViewController::initWithItemModel(nullptr);
    // Counting the root as 0, the first stack is centre 1, lottery 2, prize page 3, form 4.
    // Landing at 2 means the lottery, which is below[2 - 1], as below leaves out the root.
    const Case cases[] = {
        {"personal centre, bean centre, lottery, prize page", {ShareBeansMainVC::init(), lottery, RunGamePushHaveAwardVC::init()}, 2},
        {"a calendar activity alone", {calendar}, -1},
    };
    server->answer(ApiType::LotteryDetail, ScriptedAnswer::envelope(Value::dictionary()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& screen : c.below) navigation->pushViewController(screen, false);
        auto form = RunGameAddressVC::init();
        form->runGameLotteryDetailIdStr = "d77";
        push(form);
        fillReceiverForm(*form, "漕溪北路88号");
        // A failed ASSERT inside fillReceiverForm returns only from that helper, so the test has
        // to stop itself here.
        if (HasFatalFailure()) return;
        // Two quick taps on ✓ while the claim is on its way: one claim.
        const std::size_t before = requests(ApiType::PrizeAddress);
        // Holds back the answer so that both taps fall while the claim is still out. Answered at
        // once, the form could be gone before the second tap and the double claim would go
        // untested.
        auto gate = std::make_shared<test::AnswerGate>();
        server->answerOnce(ApiType::PrizeAddress, ScriptedAnswer::envelope(Value::dictionary(), 1, "领取成功").heldBy(gate));
        auto done = rightBarButton(*form);
        ASSERT_TRUE(done);
        ASSERT_TRUE(driver->tap(*done).ok());
        ASSERT_TRUE(driver->tapNow(*done).ok());
        ASSERT_TRUE(until([&] { return gate->held() == 1; }));
        ASSERT_TRUE(test::waitForAnswers(*server));
        gate->open();
        ASSERT_TRUE(until([&] { return navigation->topViewController() != form; }));
        ASSERT_TRUE(answered());
        EXPECT_EQ(requests(ApiType::PrizeAddress), before + 1) << "a double tap claims once";
        const auto sent = server->requestsOfType(ApiType::PrizeAddress).back();
        EXPECT_EQ(sent.field("id"), std::string("d77"));
        EXPECT_EQ(sent.fields.size(), 12u);
        EXPECT_EQ(sent.field("provinceName"), std::string("浙江"));
        EXPECT_EQ(sent.field("districtName"), std::string("西湖区"));
        EXPECT_EQ(sent.field("address"), std::string("漕溪北路88号"));
        // The address form and the prize page must both be gone, otherwise a member could go back
        // and claim the same prize again.
        if (c.landsAt >= 0) EXPECT_EQ(navigation->topViewController(), c.below[static_cast<std::size_t>(c.landsAt) - 1]);
        else EXPECT_EQ(navigation->topViewController(), root);
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        EXPECT_EQ(driving::topAlert()->message(), "领取成功");
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        navigation->popToRootViewControllerAnimated(false);
        driver->advance(1);
    }
    EXPECT_EQ(calendar->refreshRequests, 0) << "the calendar below the form was not the one landed on";
}

TEST_F(Lottery, AFailedClaimSaysSoAndKeepsTheFormFilled) {
    auto form = RunGameAddressVC::init();
    form->runGameLotteryDetailIdStr = "d77";
    push(form);
    fillReceiverForm(*form, "漕溪北路88号");
    if (HasFatalFailure()) return;
    // Every kind of failure is tried on the same filled form, so each pass also shows that the one
    // before left it usable: same text, still on top, and no progress overlay covering ✓.
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        const std::size_t before = requests(ApiType::PrizeAddress);
        server->answerOnce(ApiType::PrizeAddress, failure.answer);
        ASSERT_TRUE(driver->tap(*rightBarButton(*form)).ok());
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        EXPECT_EQ(requests(ApiType::PrizeAddress), before + 1);
        EXPECT_EQ(driving::topAlert()->message(), "申请失败");
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        driver->settle();
        EXPECT_EQ(navigation->topViewController(), form);
        EXPECT_EQ(form->nameField->text(), "小林");
        EXPECT_FALSE(ProgressOverlay::overlayFor(*form->view()));
    }
}

TEST_F(Lottery, ThePrizeFormChecksAndCutsWholeCharacters) {
    auto form = RunGameAddressVC::init();
    push(form);
    struct Check {
        const char* name;
        const char* phone;
        const char* tip;
    };
    // Each row passes the checks of the rows before it and fails the next: no name, a name of 11,
    // then exactly 10 with no phone, then no region. Ten Chinese characters take 30 bytes, so the
    // limit counts characters, not bytes.
    const Check checks[] = {{"", "13800000000", "请输入收件人姓名"},
                            {"一二三四五六七八九十壹", "13800000000", "收件人姓名长度不能超过10"},
                            {"一二三四五六七八九十", "", "请输入正确的手机号"},
                            {"一二三四五六七八九十", "13800000000", "请选择收件人地址"}};
    for (const Check& c : checks) {
        SCOPED_TRACE(c.tip);
        retype(*form->nameField, c.name);
        retype(*form->phoneField, c.phone);
        expectRefusedWith(*form, c.tip, ApiType::PrizeAddress);
    }
    // 39 characters and an emoji of two units: the cut keeps the emoji whole or drops it.
    std::string text;
    // Each 字 is one unit but three bytes in UTF-8. With the emoji's two units the text reaches 41,
    // one over the limit of 40, so only the 39 characters stay: 117 bytes, with 1 left on the
    // counter.
    for (int i = 0; i < 39; ++i) text += "字";
    text += "😀";
    retype(*form->placeHolderTextView, text);
    EXPECT_FALSE(test::tapKeys(*driver, "abcdef")) << "the keyboard goes down at the limit";
    driver->settle();
    const std::string kept = form->placeHolderTextView->text();
    EXPECT_TRUE(isValidUtf8(kept));
    EXPECT_EQ(kept.substr(0, 39 * 3), text.substr(0, 39 * 3));
    EXPECT_EQ(kept.size(), 39u * 3) << "the emoji does not fit whole: it goes";
    EXPECT_EQ(form->counterLabel->text(), "1");
}

// Stands in for the screen that holds the avatar row and records which member it was asked to
// open, so a tap can be checked without a real personal centre.
struct Opened : CommentPersonalCenterOpening {
    std::vector<Value> members;
    void gotoCommentPersonalCenter(const Value& member) override { members.push_back(member); }
};

TEST_F(Lottery, TheAvatarRowLaysFiveARowAndATapAsksTheHoldingScreen) {
    std::vector<std::shared_ptr<ItemModel>> items;
    for (int i = 1; i <= 7; ++i) {
        auto item = ItemModel::init();
        item->itemOwner = std::make_shared<UserModel>();
        item->itemOwner->setUserId("20" + std::to_string(i));
        item->itemOwner->nickName = "会员" + std::to_string(i);
        item->itemOwner->setUserName("u" + std::to_string(i));
        items.push_back(item);
    }
    auto cell = std::make_shared<RunGameTableViewCell>();
    cell->setFrame({0, 0, 320, 106});
    cell->setItem(items);
    auto& avatars = cell->personScrollView->subviews();
    ASSERT_EQ(avatars.size(), 7u);
    EXPECT_EQ(cell->personScrollView->contentSize().height, 106);
    // Avatars stand 60 apart from a left margin of 15, so the fifth starts at 255 and the sixth
    // wraps to x 15. Each row is 53 high, which puts the sixth at y 63 and makes two rows 106.
    EXPECT_EQ(avatars[4]->frame().origin.x, 15 + 60 * 4);
    EXPECT_EQ(avatars[5]->frame().origin, (Point{15, 63}));
    EXPECT_EQ(avatars[5]->layer()->cornerRadius(), 23);

    auto parent = std::make_shared<Opened>();
    cell->parentController = parent;
    root->view()->addSubview(cell);
    driver->settle();
    ASSERT_TRUE(driver->tap(*avatars[5]).ok());
    ASSERT_EQ(parent->members.size(), 1u);
    // The items were numbered from 1 while the avatars count from 0, so avatars[5] belongs to
    // member 206, user u6.
    EXPECT_EQ(parent->members[0]["userid"].stringValue(), "206");
    EXPECT_EQ(parent->members[0]["true_name"].stringValue(), "u6");
    // A holder that has gone is not asked.
    parent.reset();
    ASSERT_TRUE(driver->tap(*avatars[0]).ok());
    // A new set of items replaces the row.
    cell->setItem({items[0]});
    EXPECT_EQ(cell->personScrollView->subviews().size(), 1u);
    EXPECT_EQ(cell->personScrollView->contentSize().height, 53);
}

}  // namespace
}  // namespace kv

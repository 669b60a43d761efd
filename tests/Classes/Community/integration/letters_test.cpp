// The letter dialogue and its requests against the loopback service: the
// thread id goes out as the service sent it (beyond 2^53 too), a reply shows
// unconfirmed and is confirmed on its own row, a letter push keeps replies
// still on their way, refused requests of every kind (flg other than 1, no
// connection, an unparsable answer), the black list, a refused letter
// delete, and the system messages' targets and cached page.
#include "community_screen_support.h"

#include "../../../support/FingerSending.h"

#include "Comments/BaseCommentViewController.h"
#include "Community/MessageDetailViewController.h"
#include "Community/SystemMessageTableView.h"
#include "Foundation/CFileOperate.h"
#include "Friends/BlackFriendsListViewController.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Personal/AllMyShareViewController.h"
#include "Personal/MySupplyTableViewController.h"
#include "Support/SupportScreens.h"
#include "foundation/NotificationCenter.h"
#include "ui/AlertDriving.h"
#include "ui/GrowingTextView.h"
#include "ui/ListDriving.h"
#include "ui/NavigationItem.h"
#include "ui/TableView.h"
#include "ui/TapDriving.h"
#include "ui/TextDriving.h"

namespace kv::community_test {
namespace {

std::vector<ScriptedAnswer> failures() {
    return {ScriptedAnswer::envelope(Value(), 0, "服务忙"), ScriptedAnswer::drop(), ScriptedAnswer::truncatedJson()};
}

class Letters : public LetterDialogueFixture {
  protected:
    // The finger on the dialogue's right bar button, which opens the black-list sheet.
    void tapBarButton(MessageDetailViewController& screen) {
        auto control = driving::rightBarControl(*screen.navigationItem());
        ASSERT_TRUE(control);
        ASSERT_TRUE(driver->tap(*control).ok());
        driver->settle();
    }
    // The finger writes a reply in the bar and taps its "发送".
    void reply(MessageDetailViewController& screen, const std::string& text) {
        ASSERT_TRUE(test::writeAndSend(*driver, *screen.chatInputView->textView,
                                       *screen.chatInputView->sendButton, text));
    }
    // The finger taps the resend mark beside an unconfirmed reply's bubble.
    void resendFromBubble(MessageDetailViewController& screen, long row) {
        // The keyboard goes first: while it is up a tap beside it only ends the typing.
        if (screen.fullScreenBtn && !screen.fullScreenBtn->isHidden()) {
            ASSERT_TRUE(test::tapBeside(*driver, *screen.fullScreenBtn));
        }
        auto cell = std::dynamic_pointer_cast<MessageDetailTableViewwexoCell>(
            scrollTableToRow(*screen.messageTableView(), {0, row}, TableViewScrollPosition::Bottom));
        ASSERT_TRUE(cell && cell->reSendMessageButton);
        ASSERT_FALSE(cell->reSendMessageButton->isHidden()) << "row " << row << " shows no resend mark";
        const auto tapped = driver->tap(*cell->reSendMessageButton);
        ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
        driver->settle();
    }
    static std::vector<std::string> contents(const MessageDetailViewController& screen) {
        std::vector<std::string> out;
        for (const auto& r : screen.dataArray) out.push_back(r->content + (r->isSendSuccess ? "" : "*"));
        return out;
    }
};

TEST_F(Letters, TheThreadIdGoesOutAsTheServiceSentIt) {
    auto screen = open("9007199254740993");
    EXPECT_EQ(server->requestsOfType(13).front().field("subjectId"), "9007199254740993");
    EXPECT_EQ(screen->title(), "与小周对话");
    EXPECT_EQ(contents(*screen), (std::vector<std::string>{"你好", "在的"}));
    // The newest letter is the member's own: the other member is its receiver.
    EXPECT_EQ(screen->talkWithUserId, "10002");
    shot("letter-dialogue");
}

// Seven letters: the newest ends above the input bar when the dialogue
// opens and after a reply typed and sent; the member's own reply reads
// clearly on its light bubble.
TEST_F(Letters, TheNewestLetterIsInSightAndTheMembersOwnTextReads) {
    Array page;
    for (int i = 0; i < 7; ++i)
        page.push_back(letter(std::to_string(i + 1), i % 2 ? kMe : "10002", i % 2 ? "10002" : kMe,
                              "第" + std::to_string(i + 1) + "封信", "2024010110" + std::to_string(10 + i) + "00000"));
    server->answer(13, ScriptedAnswer::envelope(Value(page)));
    server->answer(14, ScriptedAnswer::envelope(Value::dictionary(), 1, "发送成功"));
    auto screen = open("5");
    driver->advance(1);
    EXPECT_TRUE(lastRowAboveBar(*screen->messageTableView(), *screen->chatInputView));
    ASSERT_TRUE(driving::typeInto(*driver, *screen->chatInputView->textView, "我的回信").ok());
    driver->settle();
    ASSERT_TRUE(driver->tap("发送").ok());
    ASSERT_TRUE(until([&] { return !screen->dataArray.empty() && screen->dataArray.back()->isSendSuccess &&
                                   screen->dataArray.back()->content == "我的回信"; }));
    driver->advance(1);
    EXPECT_TRUE(lastRowAboveBar(*screen->messageTableView(), *screen->chatInputView));
    auto cell = std::dynamic_pointer_cast<MessageDetailTableViewwexoCell>(
        screen->messageTableView()->cellForRow({0, static_cast<long>(screen->dataArray.size()) - 1}));
    ASSERT_TRUE(cell && cell->bodyTextView);
    EXPECT_GE(drawnContrast(*cell->bodyTextView), 4.5);
    shot("letter-newest-in-sight");
}

TEST_F(Letters, ATitleWithoutANameComesFromTheNewestLetter) {
    auto screen = open("77", "");
    EXPECT_EQ(screen->title(), "与小周对话");
}

TEST_F(Letters, ARepliesIsConfirmedOnItsOwnRowAndAPushKeepsTheUnconfirmed) {
    auto screen = open("5");
    // The first reply fails, the second succeeds: each row keeps its own state.
    server->answerOnce(14, ScriptedAnswer::envelope(Value(), 0, "失败"));
    reply(*screen, "  第一条  ");
    ASSERT_TRUE(until([&] { return server->requestsOfType(14).size() == 1; }));
    settle();
    auto confirmation = std::make_shared<kv::test::AnswerGate>();
    server->answerOnce(14, ScriptedAnswer::envelope(Value::dictionary(), 1, "发送成功").heldBy(confirmation));
    reply(*screen, "第二条");
    EXPECT_EQ(contents(*screen), (std::vector<std::string>{"你好", "在的", "第一条*", "第二条*"}));
    confirmation->open();
    EXPECT_EQ(server->requestsOfType(14).front().field("content"), "第一条");
    ASSERT_TRUE(until([&] { return server->requestsOfType(14).size() == 2; }));
    ASSERT_TRUE(until([&] { return contents(*screen).back() == "第二条"; }));
    EXPECT_EQ(contents(*screen)[2], "第一条*");
    shot("letter-unconfirmed");

    // A letter push reloads the newest page and keeps the reply on its way.
    const int pages = screen->newestPagesAnswered;
    NotificationCenter::defaultCenter().post("refreshDataMassages");
    ASSERT_TRUE(until([&] { return screen->newestPagesAnswered > pages; }));
    EXPECT_EQ(contents(*screen), (std::vector<std::string>{"你好", "在的", "第一条*"}));

    // Sent again from its bubble: confirmed.
    resendFromBubble(*screen, 2);
    ASSERT_TRUE(until([&] { return contents(*screen).back() == "第一条"; }));
    // Blank text sends nothing.
    const auto sent = server->requestsOfType(14).size();
    reply(*screen, "   ");
    settle();
    EXPECT_EQ(server->requestsOfType(14).size(), sent);
}

TEST_F(Letters, AFailedNewestPageShowsTheThreadsCachedPage) {
    auto screen = open("6");
    for (auto failure : failures()) {
        server->answerOnce(13, failure);
        const int pages = screen->newestPagesAnswered;
        // A letter push asks for the newest page again.
        NotificationCenter::defaultCenter().post("refreshDataMassages");
        ASSERT_TRUE(until([&] { return screen->newestPagesAnswered > pages; }));
        EXPECT_EQ(contents(*screen), (std::vector<std::string>{"你好", "在的"}));
    }
    // The cache belongs to the member: another member sees none of it.
    logInStored("20002", "t2");
    server->answerOnce(13, ScriptedAnswer::drop());
    const int pages = screen->newestPagesAnswered;
    NotificationCenter::defaultCenter().post("refreshDataMassages");
    ASSERT_TRUE(until([&] { return screen->newestPagesAnswered > pages; }));
    EXPECT_TRUE(screen->dataArray.empty());
}

TEST_F(Letters, ARefusedLetterDeletePutsTheLetterBack) {
    auto screen = open("8");
    for (auto failure : failures()) {
        server->answerOnce(49, failure);
        screen->deleteLetterAt(0);
        EXPECT_EQ(screen->dataArray.size(), 1u);
        ASSERT_TRUE(until([&] { return screen->dataArray.size() == 2u; }));
        EXPECT_EQ(screen->dataArray.front()->content, "你好");
        ASSERT_TRUE(until([&] { return driver->showsText("确认"); }));
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
        driver->settle();
    }
    EXPECT_EQ(server->requestsOfType(49).front().field("msgId"), "1");
    server->answerOnce(49, ScriptedAnswer::envelope(Value::dictionary(), 1, "删除成功"));
    screen->deleteLetterAt(0);
    ASSERT_TRUE(until([&] { return server->requestsOfType(49).size() == 4; }));
    settle();
    EXPECT_EQ(screen->dataArray.size(), 1u);
}

TEST_F(Letters, TheBlackListSheet) {
    auto screen = open("9");
    tapBarButton(*screen);
    EXPECT_TRUE(driver->showsText("加入黑名单"));
    shot("letter-black-list-sheet");
    // A refusal lets the member try again; the success comes last, as after
    // it the sheet sends nothing more.
    bool sheetShown = true;
    for (auto failure : failures()) {
        server->answerOnce(63, failure);
        if (!sheetShown) {
            tapBarButton(*screen);
        }
        sheetShown = false;
        ASSERT_TRUE(driver->tap("加入黑名单").ok());
        ASSERT_TRUE(until([&] { return driver->showsText("确定"); }));
        EXPECT_FALSE(driver->showsText("添加黑名单成功"));
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        driver->settle();
    }
    tapBarButton(*screen);
    ASSERT_TRUE(driver->tap("加入黑名单").ok());
    ASSERT_TRUE(until([&] { return server->requestsOfType(63).size() == failures().size() + 1; }));
    EXPECT_EQ(server->requestsOfType(63).back().field("blackUserId"), "10002");
    ASSERT_TRUE(until([&] { return driver->showsText("添加黑名单成功"); }));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    tapBarButton(*screen);
    ASSERT_TRUE(driver->tap("黑名单列表").ok());
    ASSERT_TRUE(until([&] {
        return std::dynamic_pointer_cast<BlackFriendsListViewController>(navigation->topViewController()) != nullptr;
    }));
}

TEST_F(Letters, LoggedOutRequestsReportFailureOnce) {
    // Nobody stored either: the id is not read back from the database.
    ShareDatabaseManager::sharedDBManager()->deleteRecord("User", "");
    UserModel::sharedUser()->setUserId(std::nullopt);
    int calls = 0;
    int successes = 0;
    auto count = [&](bool success) {
        ++calls;
        successes += success ? 1 : 0;
    };
    MessageListItemModel::getMessageHistoryFromNetWithMaxTm(std::nullopt, std::nullopt, "1", 20,
                                                            [&](bool success, const auto&) { count(success); });
    MessageListItemModel::getMessageListFromNetWithPageSize(20, 1, [&](bool success, const auto&) { count(success); });
    MessageListItemModel().sendRepalyMessageWithContent(
        "x", "1", [&](bool success, const auto&, const auto&) { count(success); });
    MessageListItemModel().upDateMessageStateWithFinishedBlock([&](bool success) { count(success); });
    settle();
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(server->requestCount(), 0u);
}

TEST_F(Letters, SystemMessagesOpenTheScreenTheyConcern) {
    struct Case {
        const char* type;
        std::function<bool(const std::shared_ptr<ViewController>&)> is;
    };
    auto is = [](auto probe) {
        return [probe](const std::shared_ptr<ViewController>& c) { return probe(c.get()); };
    };
    const std::vector<Case> cases{
        {"APP", is([](ViewController* c) { return dynamic_cast<moreShareDetailViewController*>(c) != nullptr; })},
        {"AUCTION", is([](ViewController* c) {
             auto* d = dynamic_cast<moreShareDetailViewController*>(c);
             return d && d->shareDetailType() == BaseCommentViewController::kAuctionDetailType;
         })},
        {"INFORM", is([](ViewController* c) { return dynamic_cast<ReportContents*>(c) != nullptr; })},
        {"DONEINFORM", is([](ViewController* c) { return dynamic_cast<ReportContents*>(c) != nullptr; })},
        {"WS", is([](ViewController* c) { return dynamic_cast<AllMyShareViewController*>(c) != nullptr; })},
        {"RS", is([](ViewController* c) { return dynamic_cast<AllMyShareViewController*>(c) != nullptr; })},
        {"NOOFFLINE", is([](ViewController* c) { return dynamic_cast<AllMyShareViewController*>(c) != nullptr; })},
        {"WR", is([](ViewController* c) { return dynamic_cast<MySupplyTableViewController*>(c) != nullptr; })},
        {"APPEAL", is([](ViewController* c) { return dynamic_cast<AppealContents*>(c) != nullptr; })},
        {"FB", is([](ViewController* c) { return dynamic_cast<OurInfoPlateViewController*>(c) != nullptr; })},
        {"OTHER", is([](ViewController* c) { return c == nullptr; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        MessageHistoryModel m;
        m.messageType = c.type;
        m.messageKey = "2001";
        EXPECT_TRUE(c.is(SystemMessageTableView::targetFor(m)));
    }
}

TEST_F(Letters, SystemMessagesTakeTheCachedPageOnlyForAnEmptyList) {
    Array page;
    for (int i = 0; i < 3; ++i)
        page.push_back(Value::dictionary({{"_type", Value("APP")},
                                          {"title", Value("通知 " + std::to_string(i))},
                                          {"createTm", Value("2024010" + std::to_string(i + 1) + "100000000")}}));
    server->answer(13, ScriptedAnswer::envelope(Value(page)));
    auto screen = SystemMessageTableView::initWithStyle();
    screen->setMessageID("3001");
    push(screen);
    ASSERT_TRUE(until([&] { return screen->pagesAnswered == 1; }));
    EXPECT_EQ(screen->dataArr.size(), 3u);
    EXPECT_EQ(server->requestsOfType(13).front().field("maxTm"), "");
    EXPECT_FALSE(server->requestsOfType(13).front().field("minTm"));
    shot("system-messages");
    for (auto failure : failures()) {
        server->answerOnce(13, failure);
        const int answered = screen->pagesAnswered;
        // The finger pulls the list down past its threshold for the earlier notices.
        ASSERT_TRUE(settleScrolling(*screen->tableView()));
        ASSERT_FALSE(std::isnan(pullDown(*screen->tableView(), 80))) << "the notices pull";
        ASSERT_TRUE(until([&] { return screen->pagesAnswered > answered; }));
        EXPECT_EQ(screen->dataArr.size(), 3u);
    }
    EXPECT_EQ(server->requestsOfType(13).back().field("minTm"), "20240101100000000");
}

}  // namespace
}  // namespace kv::community_test

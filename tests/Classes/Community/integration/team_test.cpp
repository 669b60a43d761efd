// The official team's store and conversation against the loopback service:
// pending notifications per member and their one fetch with the ids in
// arrival order, a refetch that stores nothing twice, an opening whose fetch
// fails keeping the pending rows, a reply with the team's automatic answer,
// a new push token that orphans nothing, refused requests, and the bubble of
// every kind of row.
#include "community_screen_support.h"

#include <algorithm>

#include "../../../support/FingerSending.h"

#include "Community/MessageDetailPublicViewController.h"
#include "Foundation/GlobalDataManager.h"
#include "Shell/UserModel.h"
#include "ui/AlertDriving.h"
#include "ui/GrowingTextView.h"
#include "ui/ImageView.h"
#include "ui/MarkupLabel.h"
#include "ui/TableView.h"
#include "ui/TextDriving.h"

namespace kv::community_test {
namespace {

Value teamMessage(const std::string& id, const std::string& type, const std::string& content) {
    return Value::dictionary({{"systemMsgId", Value(id)},
                              {"msgType", Value(type)},
                              {"content", Value(content)},
                              {"title", Value("标题 " + id)},
                              {"url", Value("http://127.0.0.1:9/page.html")},
                              {"keyWord", Value("2001")},
                              {"imgs", Value::array()},
                              {"createTm", Value("2024010112000" + id + "000")}});
}

std::vector<ScriptedAnswer> failures() {
    return {ScriptedAnswer::envelope(Value(), 0, "服务忙"), ScriptedAnswer::drop(), ScriptedAnswer::truncatedJson()};
}

class Team : public CommunityScreenFixture {
  protected:
    void SetUp() override {
        CommunityScreenFixture::SetUp();
        server->answer(87, ScriptedAnswer::envelope(Value::array(
                               {teamMessage("1", "MSG_TEXT", "欢迎"), teamMessage("2", "MSG_TL", "审核通过"),
                                teamMessage("3", "SHA", "分享有新进展")})));
    }
    // As the shell stores a team push.
    void arrive(const std::string& id) {
        auto record = MessagePublicModel::init();
        record->setIsSendSucceed(true);
        record->setKvteamId(id);
        record->setMsgType("MSG_TEXT");
        record->setMasterUserId("token");
        ASSERT_TRUE(record->insertIntoPushDatabase());
        record->selectPushDTB();
    }
    static long conversationRows() { return ShareDatabaseManager::sharedDBManager()->getRecordCount("KvTeamMassage"); }
    std::shared_ptr<MessageDetailPublicViewController> open() {
        auto team = MessageDetailPublicViewController::init();
        team->setMessagePublicVCTitle("Kovanto团队");
        team->setMessagePublicID(MessagePublicModel::kTeamAccountId);
        push(team);
        until([&] { return team->pendingFetchAnswered; });
        settle();
        driver->settle();
        return team;
    }
};

TEST_F(Team, PushesArePendingPerMemberAndFetchedInArrivalOrder) {
    pendingPush("20002", "77");
    for (const char* id : {"1", "2", "3"}) arrive(id);
    ASSERT_TRUE(until([&] { return server->requestsOfType(87).size() == 3; }));
    EXPECT_EQ(MessagePublicModel::pendingPushCount(), 3);
    // Each arrival asks for every pending id in arrival order; the requests
    // travel side by side, so the server may see them in any order.
    std::vector<std::string> asked;
    for (const auto& r : server->requestsOfType(87)) asked.push_back(r.field("systemMsgId").value_or(""));
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"1", "1,2", "1,2,3"}));
    // Every fetch answered the same three messages: each is stored once.
    ASSERT_TRUE(until([&] { return conversationRows() == 3; }));
    settle();
    EXPECT_EQ(conversationRows(), 3);
    EXPECT_EQ(MessagePublicModel::conversation().size(), 3u);
    // Another member's pending row is neither counted nor removed.
    MessagePublicModel().deleteFromPushDatabase();
    EXPECT_EQ(MessagePublicModel::pendingPushCount(), 0);
    EXPECT_EQ(ShareDatabaseManager::sharedDBManager()->getRecordCount("KvTeamPush"), 1);
}

TEST_F(Team, AnOpeningWhoseFetchFailsKeepsThePendingRows) {
    for (const char* id : {"1", "2"}) pendingPush(kMe, id);
    for (auto failure : failures()) {
        server->answerOnce(87, failure);
        auto team = open();
        EXPECT_FALSE(team->pendingFetchSucceeded);
        EXPECT_EQ(MessagePublicModel::pendingPushCount(), 2);
        navigation->popViewControllerAnimated(false);
        driver->settle();
    }
    auto team = open();
    EXPECT_TRUE(team->pendingFetchSucceeded);
    EXPECT_EQ(MessagePublicModel::pendingPushCount(), 0);
    // The fetched messages are the member's and are listed.
    ASSERT_TRUE(until([&] { return team->dataArray.size() == 3; }));
    shot("team-conversation");
}

TEST_F(Team, AReplyGivesTheReplyAndTheTeamsAnswer) {
    server->answer(39, ScriptedAnswer::envelope(Value::dictionary(), 1, "收到，谢谢你"));
    auto team = open();
    const auto before = team->dataArray.size();
    ASSERT_TRUE(
        test::writeAndSend(*driver, *team->messageTextView(), *team->sendMessageBtn(), "  你好团队 "));
    ASSERT_TRUE(until([&] { return team->dataArray.size() == before + 2; }));
    const auto& mine = team->dataArray[before];
    EXPECT_EQ(mine->messageContent, "你好团队");
    EXPECT_EQ(mine->msgType, "");
    EXPECT_EQ(team->dataArray.back()->messageContent, "收到，谢谢你");
    EXPECT_EQ(team->dataArray.back()->msgType, "MSG_TEXT");
    EXPECT_EQ(server->requestsOfType(39).front().field("kvteamId"), MessagePublicModel::kTeamAccountId);
    shot("team-reply");
    // A refused reply keeps its row and the text, and says why.
    for (auto failure : failures()) {
        server->answerOnce(39, failure);
        const auto rows = team->dataArray.size();
        ASSERT_TRUE(
            test::writeAndSend(*driver, *team->messageTextView(), *team->sendMessageBtn(), "再问一句"));
        ASSERT_TRUE(until([&] { return driver->showsText("确定"); }));
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        ASSERT_TRUE(until([&] { return team->dataArray.size() == rows + 1; }));
        EXPECT_EQ(team->messageTextView()->text(), "再问一句");
    }
}

// The member writes to the team with a finger: the reply and the team's
// answer end above the input bar, and the member's own text reads clearly
// on its light bubble.
TEST_F(Team, TheNewestNoticeIsInSightAndTheMembersOwnReplyReads) {
    server->answer(39, ScriptedAnswer::envelope(Value::dictionary(), 1, "收到，谢谢你"));
    for (const char* id : {"1", "2", "3"}) pendingPush(kMe, id);
    server->answer(87, ScriptedAnswer::envelope(Value::array(
                           {teamMessage("1", "MSG_TEXT", "欢迎"), teamMessage("2", "MSG_TEXT", "审核通过"),
                            teamMessage("3", "MSG_TEXT", "分享有新进展"), teamMessage("4", "MSG_TEXT", "活动开始了"),
                            teamMessage("5", "MSG_TEXT", "又有新消息"), teamMessage("6", "MSG_TEXT", "最后一条")})));
    auto team = open();
    ASSERT_TRUE(until([&] { return team->dataArray.size() >= 6; }));
    driver->advance(1);
    EXPECT_TRUE(lastRowAboveBar(*team->messagePublicTableView(), *team->sendMessageView()));
    ASSERT_TRUE(driving::typeInto(*driver, *team->messageTextView(), "你好团队").ok());
    driver->settle();
    const auto before = team->dataArray.size();
    ASSERT_TRUE(driver->tap("发送").ok());
    ASSERT_TRUE(until([&] { return team->dataArray.size() == before + 2; }));
    // The keyboard goes with the send (or a tap beside it) and the list stays at its end.
    if (!team->fullScreenBtn->isHidden()) {
        ASSERT_TRUE(driver->tap(*team->fullScreenBtn).ok());
    }
    driver->advance(1);
    EXPECT_TRUE(lastRowAboveBar(*team->messagePublicTableView(), *team->sendMessageView()));
    auto cell = std::dynamic_pointer_cast<MessagePublicTableViewCell>(
        team->messagePublicTableView()->cellForRow({0, static_cast<long>(before)}));
    ASSERT_TRUE(cell && cell->bodyTextView);
    EXPECT_GE(drawnContrast(*cell->bodyTextView), 4.5);
    shot("team-newest-in-sight");
}

TEST_F(Team, ANewPushTokenOrphansNoRows) {
    (void)UserDefaults::standard()->setObject(Value("aaaa"), "deviceTokenID");
    auto record = MessagePublicModel::init();
    record->setMasterUserId("aaaa");
    ASSERT_TRUE(record->insertIntoPushTeamDatabase(Value::dictionary(
        {{"id", Value("9")}, {"msgType", Value("ADMIN_DEFINED")}, {"aps", Value::dictionary({{"alert", Value("维护")}})}})));
    (void)UserDefaults::standard()->setObject(Value("bbbb"), "deviceTokenID");
    const auto rows = MessagePublicModel::conversation();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()->messageContent, "维护");
    // Clearing the conversation takes the member's rows only.
    logInStored("20002", "t2");
    EXPECT_TRUE(MessagePublicModel::conversation().empty());
    MessagePublicModel().deleteFromKvTeamMassagDatabase();
    logInStored(kMe, "t1");
    EXPECT_EQ(MessagePublicModel::conversation().size(), 1u);
}

TEST_F(Team, EveryKindOfRowHasItsBubble) {
    const std::string team = MessagePublicModel::deviceKey();
    struct Case {
        const char* type;
        std::string owner;
        std::shared_ptr<ImageView> MessagePublicTableViewCell::*bubble;
        bool teamAvatar;
    };
    const std::vector<Case> cases{
        {"MSG_TEXT", team, &MessagePublicTableViewCell::otherBubbleView, true},
        {"ADMIN_DEFINED", team, &MessagePublicTableViewCell::otherBubbleView, true},
        {"", team, &MessagePublicTableViewCell::otherBubbleView, true},
        {"MSG_TL", team, &MessagePublicTableViewCell::msg_tlBubbleView, true},
        {"SHA", team, &MessagePublicTableViewCell::msg_SHAView, true},
        {"REQ", team, &MessagePublicTableViewCell::msg_REQView, true},
        {"INFORM", team, &MessagePublicTableViewCell::msg_complainBubbleView, true},
        {"MSG_NEWS", team, &MessagePublicTableViewCell::msg_NewsBubbleView, false},
        {"", kMe, &MessagePublicTableViewCell::myselfBubbleView, false},
    };
    MessagePublicTableViewCell cell(TableViewCellStyle::Subtitle, "chatcell");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.owner == kMe ? " (mine)" : ""));
        auto r = std::make_shared<MessagePublicModel>();
        r->msgType = c.type;
        r->masterUserId = c.owner;
        r->messageContent = "内容 <b>不是标记</b>";
        r->title = "新闻标题";
        cell.setMessagePublicObject(r);
        EXPECT_EQ(cell.visibleBubble(), cell.*c.bubble);
        EXPECT_EQ(!cell.buddyAvatar->isHidden(), c.teamAvatar);
        int shown = 0;
        for (auto b : {cell.otherBubbleView, cell.myselfBubbleView, cell.msg_NewsBubbleView, cell.msg_tlBubbleView,
                       cell.msg_REQView, cell.msg_SHAView, cell.msg_complainBubbleView})
            shown += b->isHidden() ? 0 : 1;
        EXPECT_EQ(shown, 1);
    }
    // Notice widths: 190, a complaint 204.
    auto sha = std::make_shared<MessagePublicModel>();
    sha->msgType = "SHA";
    sha->masterUserId = team;
    sha->messageContent = "分享";
    cell.setMessagePublicObject(sha);
    EXPECT_DOUBLE_EQ(cell.msg_SHAView->frame().size.width, 190);
    auto inform = std::make_shared<MessagePublicModel>(*sha);
    inform->msgType = "INFORM";
    inform->messageContent = "投诉 <b>x</b>";
    cell.setMessagePublicObject(inform);
    EXPECT_DOUBLE_EQ(cell.msg_complainBubbleView->frame().size.width, 204);
    // The text is shown as written, not read as markup.
    EXPECT_NE(cell.reqMarkupLabel->plainText().find("<b>"), std::string::npos);
}

}  // namespace
}  // namespace kv::community_test

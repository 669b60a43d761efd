// The message centre against the loopback service: the "站内信" badge from
// the member's own unread chats, letter pushes and pending team
// notifications; the pager's page rules at its thresholds; what leaving the
// tab consumes; the letter threads' pages, their cache per member, the
// entry rows and a delete the service refuses.
#include "community_screen_support.h"
#include "../../../support/FingerBack.h"

#include "Community/FriendMessageViewController.h"
#include "Community/MessageDetailPublicViewController.h"
#include "ui/Image.h"
#include "Community/MyFriendsViewController.h"
#include "Community/UserMessageViewController.h"
#include "Friends/FriendListUserModel.h"
#include "foundation/Format.h"
#include "ui/AlertDriving.h"
#include "ui/BadgeView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ListDriving.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationItem.h"
#include "ui/TableView.h"

namespace kv::community_test {
namespace {

// Drives the message centre with a scripted finger and checks what it draws, stores and asks of
// the loopback service. Each test scripts its answers first, then calls open(), which pushes the
// centre and waits for the first page of threads; later steps tap, pull or scroll and wait on the
// lists' counters before looking at the result. The user defaults, the local database and the
// logged-in member are shared between the helpers and the centre, so a test changes the badge's
// sources or the member behind an open screen. Answers scripted for one use stand in front of the
// lasting ones, which serve again afterwards.
class MessageCentre : public CommunityScreenFixture {
  protected:
    void SetUp() override {
        CommunityScreenFixture::SetUp();
        // Request type 140 asks for letter threads. Three of them are the default; a test that
        // needs others scripts 140 again before open(), because open() already consumes the first
        // page.
        server->answer(140, ScriptedAnswer::envelope(Value(threads(3))));
    }
    std::shared_ptr<MyFriendsViewController> open() {
        auto centre = MyFriendsViewController::init();
        push(centre);
        // pagesAnswered also rises for a failed page, so this wait ends on a refusal too. Its
        // result is dropped: after a timeout the centre is returned all the same and the test's
        // own checks have to notice.
        until([&] { return centre->userMessageListVC()->pagesAnswered > 0; });
        return centre;
    }
    static void unreadChats(const std::string& owner, const std::string& jid, const std::string& count) {
        FriendListUserModel f;
        f.jidStr = jid;
        // The user id is the first three characters of the address, "AAA" for "AAA@localhost", so
        // chats meant to belong to different friends need addresses that differ there.
        f.setUserId(jid.substr(0, 3));
        f.unreadMessageCount = count;
        f.masterUserId = owner;
        // Rows are written as the current member's: switch for another's.
        const std::string me = UserModel::sharedUser()->userId().value_or("");
        UserModel::sharedUser()->setUserId(owner);
        ASSERT_TRUE(f.insertOrUpdateInDatabase());
        UserModel::sharedUser()->setUserId(me);
    }
    // The finger pulls a list down past its threshold and lets go.
    static void pullToRefresh(TableView& table) {
        // A list still moving from an earlier gesture would distort the pull, so it comes to rest
        // first. The pull reports NaN when the list did not follow the finger, which is why the
        // next check tests for that and not for a distance.
        ASSERT_TRUE(settleScrolling(table));
        ASSERT_FALSE(std::isnan(pullDown(table, 80))) << "the list pulls down";
    }
    // The finger presses the row that shows the thread for a second.
    void pressThread(UserMessageViewController& list, const MessageListItemModel::Ptr& thread) {
        // Finds the row by the identity of its model, not by its text, so the caller must pass the
        // very pointer held in messageList. Only cells on screen are searched; a thread scrolled
        // out of sight fails the assertion.
        std::shared_ptr<UserMessageTableViewCell> row;
        for (const auto& cell : list.tableView()->visibleCells())
            if (auto c = std::dynamic_pointer_cast<UserMessageTableViewCell>(cell);
                c && c->messageModel() == thread)
                row = c;
        ASSERT_TRUE(row) << "the thread's row is not in sight";
        ASSERT_TRUE(driver->longPress(*row, 1.2).ok());
        driver->settle();
    }
    static std::string badge(MyFriendsViewController& centre) {
        // Called for its effect, with the result dropped: the tests change the database and the
        // defaults behind the centre's back, and the text read from the field afterwards has to
        // reflect them.
        centre.chatBadgeView();
        return centre.chatBadgeView_->badgeText();
    }
};

// The badge is one sum over three sources, each tried alone and then together: 4 unread chats, 3
// letters and 2 team notifications give "9". A sum of zero gives empty text, not "0".
TEST_F(MessageCentre, TheLetterBadgeCountsTheMembersOwnUnreadsOnly) {
    auto centre = open();
    shot("centre-notices");
    struct Case {
        const char* name;
        std::string chats;  // the member's unread chats
        long letters;       // letter pushes
        int pushes;         // the member's pending team notifications
        std::string text;
    };
    // The cap lies between 99 and 100: 99 is still written out, 100 becomes "99+".
    const std::vector<Case> cases{
        {"nothing", "0", 0, 0, ""},           {"one chat", "1", 0, 0, "1"},
        {"99 chats", "99", 0, 0, "99"},       {"100 chats", "100", 0, 0, "99+"},
        {"letters alone", "0", 3, 0, "3"},    {"team alone", "0", 0, 2, "2"},
        {"all three", "4", 3, 2, "9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows left from the case before would add to this one's sum, so both tables are cleared
        // each round. The letter count needs no clearing, as it is overwritten below.
        ShareDatabaseManager::sharedDBManager()->deleteRecord("MyFriends", "");
        ShareDatabaseManager::sharedDBManager()->deleteRecord("KvTeamPush", "");
        unreadChats(kMe, "AAA@localhost", c.chats);
        // Another member on this phone: never counted.
        unreadChats("20002", "BBB@localhost", "7");
        pendingPush("20002", "1");
        // Each push gets its own id, so a count of 2 stores "100" and "101" as two separate rows.
        for (int i = 0; i < c.pushes; ++i) pendingPush(kMe, std::to_string(100 + i));
        (void)UserDefaults::standard()->setInteger(c.letters, "allNewMessageDetailCountKey");
        EXPECT_EQ(badge(*centre), c.text);
    }
}

TEST_F(MessageCentre, PagerThresholdsChooseThePage) {
    auto centre = open();
    // The title colour of a tab's button is how the test tells which page the pager has chosen.
    const Color selected = Color::rgb(232, 58, 22);
    struct Case {
        double x;
        bool letters;  // page 1 rules ran
    };
    // The bound is exclusive: 160 still means the notices, 160.5 already the letters. The order
    // alternates between the two pages, so every step has to change the page and none can pass on
    // the state left by the one before.
    for (const Case& c : std::vector<Case>{{320, true}, {160, false}, {160.5, true}, {0, false}}) {
        SCOPED_TRACE(c.x);
        (void)UserDefaults::standard()->setInteger(2, "allNewCountKey");
        // The offset is set directly because a finger could not stop exactly at 160 or 160.5.
        centre->scrollView->setContentOffset({c.x, 0});
        driver->settle();
        EXPECT_EQ(centre->messageBtn->titleColorForState(ControlState::Normal) == selected, c.letters);
        // The bar's right-hand items are absent on the letters page and present on the notices
        // page, so emptiness must equal the letters flag in both directions.
        EXPECT_EQ(centre->navigationItem()->rightBarButtonItems().empty(), c.letters);
        // No page consumes the friend-request count: only opening "新的朋友" does.
        EXPECT_EQ(UserDefaults::standard()->integerForKey("allNewCountKey"), 2);
    }
    // From 480 the third page, the friend book, is chosen; the letters' title goes black.
    centre->scrollView->setContentOffset({160, 0});
    centre->scrollView->setContentOffset({480, 0});
    driver->settle();
    EXPECT_NE(centre->messageBtn->titleColorForState(ControlState::Normal), selected);
    EXPECT_EQ(centre->friendBtn->titleColorForState(ControlState::Normal), selected);
    shot("centre-pager");
}

TEST_F(MessageCentre, TheNoticesTabClearsTheSnapshotTotal) {
    auto centre = open();
    // The centre opens on the notices, so the test goes to the letters first; the tap on "通知" is
    // then a real change of page. The counters are set only in between, which leaves that tap as
    // the one that must clear them.
    ASSERT_TRUE(driver->tap("站内信").ok());
    driver->settle();
    (void)UserDefaults::standard()->setInteger(3, "APNSSHARETOTAL");
    (void)UserDefaults::standard()->setInteger(3, "allNewShareCountKey");
    ASSERT_TRUE(driver->tap("通知").ok());
    driver->settle();
    EXPECT_EQ(UserDefaults::standard()->integerForKey("APNSSHARETOTAL"), 0);
    EXPECT_EQ(UserDefaults::standard()->integerForKey("allNewShareCountKey"), 0);
    EXPECT_DOUBLE_EQ(centre->scrollView->contentOffset().x, 0);
}

TEST_F(MessageCentre, LeavingConsumesTheLetterCounters) {
    auto centre = open();
    auto defaults = UserDefaults::standard();
    ASSERT_TRUE(driver->tap("站内信").ok());
    driver->settle();
    // The first round leaves with three stored letters, the second with none. Both must end in the
    // same state, so leaving with nothing to consume still sets the tag to 1. The second round
    // taps the entry row at once, since the centre comes back on its letters page.
    for (int n : {3, 0}) {
        SCOPED_TRACE(n);
        for (int i = 0; i < n; ++i) (void)defaults->setObject(Value("1"), kv::format("MessageDetailNew%d", i));
        (void)defaults->setInteger(n, "allNewMessageDetailCountKey");
        (void)defaults->setInteger(n, "MessageDetailAPSNTOTAL");
        (void)defaults->setInteger(0, "MessageDetailAPSNTOTALTag");
        // The member leaves the centre for the chat list.
        ASSERT_TRUE(driver->tap("即时消息").ok());
        ASSERT_TRUE(until([&] { return navigation->topViewController() != centre; }));
        driver->settle();
        // Checks three keys in both rounds, whatever n is: in the second round they must still be
        // empty.
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(defaults->stringForKey(kv::format("MessageDetailNew%d", i)).empty());
        EXPECT_EQ(defaults->integerForKey("allNewMessageDetailCountKey"), 0);
        EXPECT_EQ(defaults->integerForKey("MessageDetailAPSNTOTALTag"), 1);
        // Reads the field without calling chatBadgeView() first, unlike badge(), so the text must
        // already have been refreshed by leaving.
        EXPECT_EQ(centre->chatBadgeView_->badgeText(), "");
        // And comes back through the bar's back button, titled after the centre.
        const auto back = driver->tap("消息");
        ASSERT_TRUE(back.ok()) << back.error().localizedDescription;
        ASSERT_TRUE(until([&] { return navigation->topViewController() == centre; }));
        driver->settle();
    }
}

TEST_F(MessageCentre, ThreadPagesOfTwentyGoOnAndShorterOnesEnd) {
    // Answers are chosen by the sPage field, so a request for the wrong page cannot receive the
    // right threads. A full page of 20 keeps the paging going; 19 is one short and ends it.
    server->answerWhere(140, {{"sPage", "1"}}, ScriptedAnswer::envelope(Value(threads(20))));
    server->answerWhere(140, {{"sPage", "2"}}, ScriptedAnswer::envelope(Value(threads(19, 21))));
    auto centre = open();
    auto list = centre->userMessageListVC();
    // 20 threads plus the two fixed entry rows make 22. messageList holds the threads alone, hence
    // 20 + 19 = 39 further down.
    EXPECT_EQ(list->numberOfRows(*list->tableView(), 0), 22);
    ASSERT_TRUE(driver->tap("站内信").ok());
    driver->settle();
    // The finger pulls the threads up past the footer's threshold.
    const auto pullUpThreads = [&] {
        ASSERT_TRUE(settleScrolling(*list->tableView()));
        ASSERT_FALSE(std::isnan(pullUp(*list->tableView(), 80))) << "the threads pull up";
    };
    pullUpThreads();
    ASSERT_TRUE(until([&] { return list->pagesAnswered == 2; }));
    EXPECT_EQ(list->messageList.size(), 39u);
    EXPECT_TRUE(list->isFinishedLoadNetData);
    // After the end a pull-up asks nothing.
    settle();
    pullUpThreads();
    // Gives a third request time to reach the server; without the wait, its absence would prove
    // nothing.
    settle();
    std::vector<std::string> pages;
    for (const auto& r : server->requestsOfType(140)) pages.push_back(r.field("sPage").value_or(""));
    // Compares the whole sequence, so a repeated page or a request after the end shows up as an
    // extra element.
    EXPECT_EQ(pages, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(server->requestsOfType(140).front().field("pageSize"), "20");
}

TEST_F(MessageCentre, TheEntryRowsOpenTheChatListAndTheTeam) {
    auto centre = open();
    ASSERT_TRUE(driver->tap("站内信").ok());
    driver->settle();
    const auto tapped = driver->tap("即时消息");
    ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
    ASSERT_TRUE(until([&] { return navigation->topViewController()->title() == "聊天"; }));
    // The team's row can be tapped only once the chat list is gone and the centre is on top again.
    ASSERT_TRUE(test::goBack(*driver, *navigation));
    ASSERT_TRUE(driver->tap("Kovanto团队").ok());
    ASSERT_TRUE(until([&] {
        return std::dynamic_pointer_cast<MessageDetailPublicViewController>(navigation->topViewController()) != nullptr;
    }));
}

// The team's conversation reached from its "站内信" row draws the team's
// avatar from the member's team row, as when the chat list opens it.
TEST_F(MessageCentre, TheTeamOpenedFromItsEntryRowShowsTheTeamsAvatar) {
    const std::string avatar = server->baseUrl() + "pictures/team.png";
    server->answerPath("/pictures/team.png",
                       ScriptedAnswer::file(std::string(KV_SOURCE_DIR) +
                                            "/tests/support/sandbox-data/pictures/channel/avatar_team@2x.png"));
    // As the friend list stores the team: no chat address.
    FriendListUserModel team;
    team.true_name = "Kovanto团队";
    team.setUserId(std::string("10000"));
    team.symbol = "1";
    team.userImage = avatar;
    team.masterUserId = kMe;
    ASSERT_TRUE(team.insertOrUpdateInDatabase());
    // The pending id gives the opening something to fetch, and the answer to 87 below carries the
    // same id. The conversation then has a row on which an avatar can be drawn.
    pendingPush(kMe, "9001");
    server->answer(87, ScriptedAnswer::envelope(Value::array({Value::dictionary(
                           {{"systemMsgId", Value("9001")},
                            {"msgType", Value("MSG_TEXT")},
                            {"content", Value("本周末社区活动报名开始")},
                            {"createTm", Value("20240101120000000")}})})));
    open();
    ASSERT_TRUE(driver->tap("站内信").ok());
    driver->settle();
    ASSERT_TRUE(driver->tap("Kovanto团队").ok());
    std::shared_ptr<MessagePublicTableViewCell> row;
    // A row may show this image until the real picture arrives, so having an image is not enough:
    // the avatar must be visible and hold something other than the placeholder.
    const auto placeholder = Image::named("default_avatar");
    const bool drawn = until([&] {
        // Rows are searched afresh on each try, because they appear only after the fetch and the
        // picture comes later still.
        for (const auto& v : driver->findAll([](const View& v) {
                 return dynamic_cast<const MessagePublicTableViewCell*>(&v) != nullptr;
             })) {
            row = std::static_pointer_cast<MessagePublicTableViewCell>(v);
            if (!row->buddyAvatar->isHidden() && row->buddyAvatar->image() &&
                row->buddyAvatar->image() != placeholder)
                return true;
        }
        return false;
    });
    // Opening the team also leaves its picture's address in the defaults; this separates a wrong
    // address from a picture that was never drawn.
    EXPECT_EQ(UserDefaults::standard()->stringForKey("friendModeluserImage"), avatar);
    EXPECT_TRUE(drawn) << "the team's rows keep the placeholder avatar";
    shot("team-from-letters");
}

// A cut preview never ends inside an emoticon code: it ends before the code;
// a code that fits stays whole, and a bracket that starts no code is text.
TEST_F(MessageCentre, ACutLetterPreviewKeepsEmoticonCodesWhole) {
    struct Case {
        const char* letter;
        const char* shown;  // the line as drawn, or how it begins
        bool whole;         // the line is exactly that
    };
    // "关于求助" is the topic put in front for the REQ kind. In the first case the code does not fit,
    // so the line ends before its bracket; in the second it fits and stays whole. The third
    // bracket holds ordinary words, so the cut may fall inside it; its exact place depends on the
    // width, and only the beginning is given.
    const std::vector<Case> cases{
        {"谢谢你的毛线，已经收到啦[face101]", "关于求助谢谢你的毛线，已经收到啦…", true},
        {"收到啦[face101]", "关于求助收到啦[face101]", true},
        {"谢谢你的毛线，已经收到啦[备注：蓝色那团的线]", "关于求助谢谢你的毛线，已经收到啦[", false},
    };
    Array list;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Value row = thread(std::to_string(i + 1), "会员" + std::to_string(i + 1));
        row.set("msgType", Value("REQ"));
        row.set("lastMsg", Value(cases[i].letter));
        list.push_back(row);
    }
    server->answer(140, ScriptedAnswer::envelope(Value(list)));
    open();
    ASSERT_TRUE(driver->tap("站内信").ok());
    driver->settle();
    // Keeps the labels that begin with the topic, which leaves out other markup labels on the
    // screen.
    const auto previews = [&] {
        std::vector<std::string> texts;
        for (const auto& v : driver->findAll([](const View& v) { return dynamic_cast<const MarkupLabel*>(&v); })) {
            const std::string text = std::static_pointer_cast<MarkupLabel>(v)->plainText();
            if (text.rfind("关于求助", 0) == 0) texts.push_back(text);
        }
        return texts;
    };
    // Waits for all three previews, as comparing earlier could miss a row not yet drawn.
    ASSERT_TRUE(until([&] { return previews().size() == cases.size(); }));
    const auto shown = previews();
    for (const Case& c : cases) {
        const std::string want = c.shown;
        const bool found = std::any_of(shown.begin(), shown.end(), [&](const std::string& line) {
            // For a cut line the order of the tests matters: the length is checked before the
            // ellipsis length is subtracted, so the unsigned difference cannot wrap. It also makes
            // sure the "…" comes after the expected beginning and is not part of it. The ellipsis
            // takes several bytes, hence its size() and not 1.
            return c.whole ? line == want
                           : line.rfind(want, 0) == 0 && line.size() >= want.size() + std::string("…").size() &&
                                 line.compare(line.size() - std::string("…").size(), std::string::npos, "…") == 0;
        });
        EXPECT_TRUE(found) << c.letter << " is not shown as " << want << (c.whole ? "" : "…");
    }
    shot("letters-emoticon-preview");
}

// A letter longer than its row's line shows on one line ending in "…", its
// topic first; a short one shows whole.
TEST_F(MessageCentre, ALongLetterPreviewEndsInAnEllipsisOnOneLine) {
    // The SHA kind puts "关于分享" in front. Type and time are the same for each thread, so the two
    // rows differ only in id, name and letter.
    const auto topical = [](const std::string& id, const std::string& name, const std::string& letter) {
        return Value::dictionary({{"id", Value(id)},
                                  {"friendNickName", Value(name)},
                                  {"unReadCount", Value("0")},
                                  {"flag", Value("false")},
                                  {"msgType", Value("SHA")},
                                  {"lastMsg", Value(letter)},
                                  {"latestMessageCreateAt", Value("20240101120000000")}});
    };
    // The long letter carries a line break on purpose: the preview must lose it as well as being
    // cut.
    server->answer(140, ScriptedAnswer::envelope(Value::array(
                            {topical("1", "小周", "书还在吗？我想要那本《活着》，\n可以寄到杭州吗？谢谢你"),
                             topical("2", "阿芳", "好的")})));
    open();
    ASSERT_TRUE(driver->tap("站内信").ok());
    driver->settle();
    // Looks a label up by its beginning, since where the long one is cut depends on the row's
    // width. Returns null while no such label is drawn, which the wait below relies on.
    const auto preview = [&](const std::string& start) -> std::shared_ptr<MarkupLabel> {
        for (const auto& v : driver->findAll([](const View& v) { return dynamic_cast<const MarkupLabel*>(&v); })) {
            auto label = std::static_pointer_cast<MarkupLabel>(v);
            if (label->plainText().rfind(start, 0) == 0) return label;
        }
        return nullptr;
    };
    ASSERT_TRUE(until([&] { return preview("关于分享书还在吗") && preview("关于分享好的"); }));
    auto cut = preview("关于分享书还在吗");
    const std::string text = cut->plainText();
    // Guards the substr below: with text shorter than the ellipsis the unsigned position would
    // wrap and throw.
    ASSERT_GE(text.size(), std::string("…").size());
    EXPECT_EQ(text.substr(text.size() - std::string("…").size()), "…") << text;
    // If the text wrapped, the height it asks for would exceed the label's own; fitting within the
    // bounds is the proof of one line.
    EXPECT_LE(cut->optimumSize().height, cut->bounds().size.height) << "one line: " << text;
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(preview("关于分享好的")->plainText(), "关于分享好的");
    shot("letters-long-preview");
}

TEST_F(MessageCentre, NoThreadsLeavesTheTwoEntryRows) {
    // An empty array is a successful answer without threads, unlike the failures below, so the
    // list must still show its two fixed rows.
    server->answer(140, ScriptedAnswer::envelope(Value::array()));
    auto centre = open();
    auto list = centre->userMessageListVC();
    EXPECT_EQ(list->numberOfRows(*list->tableView(), 0), 2);
    ASSERT_TRUE(driver->tap("站内信").ok());
    driver->settle();
    EXPECT_TRUE(driver->showsText("即时消息"));
    EXPECT_TRUE(driver->showsText("Kovanto团队"));
}

TEST_F(MessageCentre, AFailedPageShowsOnlyThisMembersCachedThreads) {
    auto centre = open();
    auto list = centre->userMessageListVC();
    ASSERT_EQ(list->messageList.size(), 3u);
    // Another member on this phone whose first page fails sees nothing of ours.
    ASSERT_TRUE(driver->tap("站内信").ok());
    driver->settle();
    // The member changes while the list is open and still holds the first member's three threads,
    // so an empty list after the failure means they were actively dropped.
    logInStored("20002", "t2");
    for (auto failure : {ScriptedAnswer::envelope(Value(), 0), ScriptedAnswer::drop(), ScriptedAnswer::truncatedJson()}) {
        server->answerOnce(140, failure);
        // Taken anew each round: after the first failure the list is already empty, so waiting for
        // emptiness would pass before the next answer came.
        const int before = list->pagesAnswered;
        pullToRefresh(*list->tableView());
        ASSERT_TRUE(until([&] { return list->pagesAnswered > before; }));
        EXPECT_TRUE(list->messageList.empty());
    }
    // Back to the first member: the failure falls back to that member's page.
    logInStored(kMe, "t1");
    // The request is dropped, so the three threads expected below can only come from what was
    // stored for this member.
    server->answerOnce(140, ScriptedAnswer::drop());
    const int before = list->pagesAnswered;
    pullToRefresh(*list->tableView());
    ASSERT_TRUE(until([&] { return list->pagesAnswered > before; }));
    EXPECT_EQ(list->messageList.size(), 3u);
}

TEST_F(MessageCentre, ARefusedThreadDeletePutsTheThreadBack) {
    auto centre = open();
    auto list = centre->userMessageListVC();
    ASSERT_TRUE(driver->tap("站内信").ok());
    driver->settle();
    // The refusal is held until the row was seen gone.
    auto refusal = std::make_shared<kv::test::AnswerGate>();
    server->answerOnce(50, ScriptedAnswer::envelope(Value(), 0, "不能删除").heldBy(refusal));
    // Kept as a pointer, because the index is of no use once the row is gone. It also lets the
    // test require that the same object returns to position 1 and press it a second time.
    const auto second = list->messageList[1];
    pressThread(*list, second);
    EXPECT_TRUE(driver->showsText("亲，要删除:会员2 该主题包含未读消息吗？"));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    driver->settle();
    // The refusal is still held at this point, so the thread leaves the list before the service
    // has answered.
    EXPECT_EQ(list->messageList.size(), 2u);
    refusal->open();
    ASSERT_TRUE(until([&] { return list->messageList.size() == 3u; }));
    EXPECT_EQ(list->messageList[1], second);
    EXPECT_EQ(server->requestsOfType(50).front().field("subjectId"), "2");
    EXPECT_TRUE(until([&] { return driver->showsText("不能删除"); }));
    shot("thread-delete-refused");
    // The refusal's alert closes with "确认", whereas the question before the delete uses "确定". It
    // has to go before the row can be pressed again.
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());

    // Accepted: the thread stays away.
    server->answerOnce(50, ScriptedAnswer::envelope(Value::dictionary(), 1, "删除成功"));
    pressThread(*list, second);
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    // The refused delete is counted too, so the second request brings the total to 2.
    ASSERT_TRUE(until([&] { return server->requestsOfType(50).size() == 2; }));
    // The row is already gone when the request is sent, so a count of 2 means little yet; the wait
    // lets the answer arrive, after which a wrongly restored thread would show.
    settle();
    driver->settle();
    EXPECT_EQ(list->messageList.size(), 2u);
}

// Builds one notice in the service's form. Only kind, name and time vary, so differences between
// rows come from those alone.
Value notice(const std::string& type, const std::string& name, const std::string& tm) {
    return Value::dictionary({{"_type", Value(type)},
                              {"keyWord", Value("2001")},
                              {"createTm", Value(tm)},
                              {"userInfo", Value::dictionary({{"true_name", Value(name)}})},
                              {"shareInfo", Value::dictionary({{"donationType", Value("1")}})}});
}

TEST_F(MessageCentre, NoticesPageTheirReadMarkPerMemberAndKeepRowsOnFailure) {
    server->answer(173, ScriptedAnswer::envelope(Value::dictionary(
                            {{"replies", Value::array({notice("NORMAL", "小周", "20240102100000000"),
                                                       notice("ODD", "阿芳", "20240101100000000")})}})));
    auto centre = open();
    auto notices = centre->friendMessageVC();
    // open() waits for the letter threads only; the notices arrive through a request of their own
    // and need this wait.
    ASSERT_TRUE(until([&] { return notices->messageListArray.size() == 2; }));
    EXPECT_TRUE(driver->showsText("评论了你的分享"));
    // An unknown kind says nothing rather than another row's words.
    auto odd = std::dynamic_pointer_cast<FriendMessageTableViewCell>(
        notices->cellForRow(*notices->sysMessageTableView(), {0, 1}));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->messageInform->text(), "");
    // The mark is the time of the newest notice, here the first of the two, and not that of the
    // last row.
    EXPECT_EQ(FriendMessageUserModel::readMark(), "20240102100000000");
    EXPECT_EQ(server->requestsOfType(173).front().field("pageSize"), "10");
    shot("notices");
    // The mark goes with the next request; another member has none.
    for (auto failure : {ScriptedAnswer::envelope(Value(), 0), ScriptedAnswer::drop(), ScriptedAnswer::truncatedJson()}) {
        server->answerOnce(173, failure);
        const int loads = notices->loadsFinished;
        pullToRefresh(*notices->sysMessageTableView());
        ASSERT_TRUE(until([&] { return notices->loadsFinished > loads; }));
        // The same member is still logged in, so all three kinds of failure must leave both rows
        // standing.
        EXPECT_EQ(notices->messageListArray.size(), 2u);
    }
    // The mark stored after the first page travels as atMeTm, and the failed loads have not moved
    // it.
    EXPECT_EQ(server->requestsOfType(173).back().field("atMeTm"), "20240102100000000");
    logInStored("20002", "t2");
    EXPECT_EQ(FriendMessageUserModel::readMark(), "");
}

TEST_F(MessageCentre, AFailedClearAllSaysSo) {
    auto centre = open();
    for (auto failure : {ScriptedAnswer::envelope(Value(), 0), ScriptedAnswer::drop(), ScriptedAnswer::truncatedJson()}) {
        server->answerOnce(160, failure);
        // Requests pile up over the rounds, so each round waits for one more than it started with.
        const auto sent = server->requestsOfType(160).size();
        ASSERT_TRUE(driver->tap("一键清除").ok());
        driver->settle();
        EXPECT_TRUE(driver->showsText("你确定要清空所有通知吗?"));
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        ASSERT_TRUE(until([&] { return server->requestsOfType(160).size() > sent; }));
        EXPECT_TRUE(driver->waitForText("清除失败"));
        settle();
        driver->settle();
    }
    // Cancelling sends nothing.
    const auto sent = server->requestsOfType(160).size();
    ASSERT_TRUE(driver->tap("一键清除").ok());
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "取消").ok());
    // A request sent in spite of the cancel would need time to arrive, so the count is compared
    // only after this wait.
    settle();
    EXPECT_EQ(server->requestsOfType(160).size(), sent);
}

}  // namespace
}  // namespace kv::community_test

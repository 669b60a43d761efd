// The friend book as a member uses it: lettered sections ("#" for Latin and
// nameless names, before the letters) and the index, the new-friends badge,
// the acceptance mark that starts a refresh, rows that open the home page or
// the official team's conversation with the unread count cleared first, and
// the request counters cleared when the new-friends row opens. Also the
// friend list page: its dot, its rows and the raw times it stores.
#include "friends_screen_support.h"

#include "Community/MessageDetailPublicViewController.h"
#include "Community/ChatViewController.h"
#include "Friends/FriendListViewController.h"
#include "Friends/FriendPassBookViewController.h"
#include "Friends/FriendRows.h"
#include "Friends/VerifyAddFriendRequestsViewController.h"
#include "Personal/OtherUsersHomeVC.h"
#include "foundation/NotificationCenter.h"
#include "net/HttpOperation.h"
#include "foundation/UserDefaults.h"
#include "ui/BadgeView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

namespace kv::friends_test {
namespace {

class FriendBook : public FriendScreenFixture {
  protected:
    std::shared_ptr<FriendPassBookViewController> open() {
        auto page = FriendPassBookViewController::init();
        push(page);
        return page;
    }
    // The three sample friends, as stored and as the service sends them.
    void threeFriends() {
        storeFriend("zw@k", "张伟", "1");
        storeFriend("alice@k", "Alice", "2");
        storeFriend("n@k", "", "3");
        server->answer(38, friendsAnswer({friendEntry("1", "张伟", "zw@k"), friendEntry("2", "Alice", "alice@k"),
                                          friendEntry("3", "", "n@k")}));
    }
    static std::vector<std::string> namesIn(FriendPassBookViewController& page, long section) {
        std::vector<std::string> names;
        auto& table = *page.tableView();
        for (long r = 0; r < page.numberOfRows(table, section); ++r) {
            auto cell = std::dynamic_pointer_cast<FriendPassBookCell>(page.cellForRow(table, {section, r}));
            names.push_back(cell && cell->buddy() ? cell->buddy()->true_name.value_or("") : "?");
        }
        return names;
    }
};

TEST_F(FriendBook, SectionsFileLatinAndNamelessUnderHashBeforeTheLetters) {
    threeFriends();
    auto page = open();
    ASSERT_TRUE(until([&] { return server->requestsOfType(38).size() == 1; }));
    auto& table = *page->tableView();
    EXPECT_EQ(page->secLabelArray, (std::vector<std::string>{"#", "z"}));
    EXPECT_EQ(page->numberOfSections(table), 3);
    EXPECT_EQ(page->numberOfRows(table, 0), 1);
    EXPECT_EQ(namesIn(*page, 1), (std::vector<std::string>{"Alice", ""}));
    EXPECT_EQ(namesIn(*page, 2), (std::vector<std::string>{"张伟"}));
    EXPECT_EQ(page->sectionIndexTitles(table), (std::vector<std::string>{"#", "z"}));
    // Touching z in the index shows the z section, not "#".
    EXPECT_EQ(page->sectionForSectionIndexTitle(table, "z", 1), 2);
    EXPECT_EQ(page->titleForHeader(table, 2), "z");
    EXPECT_TRUE(driver->showsText("新的朋友"));
    EXPECT_TRUE(driver->showsText("张伟"));
    screenshot("book");
}

TEST_F(FriendBook, TheListReachesThePagesBottomWithNoBandBelow) {
    threeFriends();
    auto page = open();
    auto& table = *page->tableView();
    const Rect list = table.convertRectTo(table.bounds(), nullptr);
    const Rect shown = page->view()->convertRectTo(page->view()->bounds(), nullptr);
    EXPECT_DOUBLE_EQ(list.maxY(), shown.maxY());
}

TEST_F(FriendBook, AFriendWithANewInitialGetsItsSectionOnTheNextReload) {
    threeFriends();
    auto page = open();
    ASSERT_TRUE(until([&] { return server->requestsOfType(38).size() == 1; }));
    // The service's list replaces the stored one when it lands: the new
    // friend is stored after it, as a friend made since would be.
    ASSERT_TRUE(until([&] { return kv::HttpOperation::inFlightCount() == 0; }));
    storeFriend("lm@k", "李明", "4");
    NotificationCenter::defaultCenter().post("refreshCathDataNotification");
    driver->settle();
    EXPECT_EQ(page->secLabelArray, (std::vector<std::string>{"#", "l", "z"}));
    EXPECT_EQ(namesIn(*page, 2), (std::vector<std::string>{"李明"}));
}

TEST_F(FriendBook, TheBadgeShowsTheRequestCount) {
    auto page = open();
    struct Case {
        long count;
        const char* text;
    };
    for (const Case c : {Case{0, ""}, Case{7, "7"}, Case{99, "99"}, Case{100, "99+"}}) {
        (void)UserDefaults::standard()->setInteger(c.count, "allNewCountKey");
        NotificationCenter::defaultCenter().post("refreshCathDataNotification");
        EXPECT_EQ(page->badges()->badgeText(), c.text) << c.count;
        EXPECT_EQ(page->newFriendCount, c.count);
    }
    EXPECT_EQ(newCounts(-1), "");
}

TEST_F(FriendBook, AnAcceptedRequestStartsARefreshAndTheMarkGoes) {
    storeFriend("a@k", "阿明", "1");
    server->answer(38, friendsAnswer({friendEntry("1", "阿明", "a@k"), friendEntry("2", "新朋友", "b@k")}));
    (void)UserDefaults::standard()->setObject(Value("NOTI_NEWFRIENDS_INFO_SUCCESS"), "NOTI_NEWFRIENDS_INFO_SUCCESS");
    auto page = open();
    EXPECT_TRUE(UserDefaults::standard()->objectForKey("NOTI_NEWFRIENDS_INFO_SUCCESS").isNil());
    ASSERT_TRUE(until([&] { return driver->showsText("新朋友"); }));
    EXPECT_EQ(page->userList.size(), 2u);
}

TEST_F(FriendBook, AFriendOpensTheHomePageAndTheTeamItsConversationUnreadClearedFirst) {
    storeFriend("a@k", "阿明", "1", "0", "4");
    storeFriend("10000@kovantoteam", "Kovanto团队", "10000", "1", "2");
    server->answer(38, ScriptedAnswer::envelope(Value(), 0));  // the stored rows stay
    auto page = open();
    ASSERT_TRUE(until([&] { return server->requestsOfType(38).size() >= 1; }));
    // The answer reloads the rows; a tap while it is on its way could lose its row.
    ASSERT_TRUE(until([&] { return kv::HttpOperation::inFlightCount() == 0; }));

    ASSERT_TRUE(driver->tap("阿明").ok());
    driver->settle();
    auto home = std::dynamic_pointer_cast<OtherUsersHomeVC>(navigation->topViewController());
    ASSERT_TRUE(home);
    EXPECT_EQ(home->userModel->userId(), "1");
    EXPECT_EQ(FriendBookUserModel::allocFromDatabaseWithJidStr("a@k", kMe)->unreadMessageCount, "0");
    screenshot("home-page");
    navigation->popViewControllerAnimated(false);
    driver->settle();

    ASSERT_TRUE(driver->tap("Kovanto团队").ok());
    driver->settle();
    auto team = std::dynamic_pointer_cast<MessageDetailPublicViewController>(navigation->topViewController());
    ASSERT_TRUE(team);
    EXPECT_EQ(team->title(), "Kovanto团队");
    EXPECT_EQ(team->messagePublicID, "10000");
    EXPECT_EQ(FriendBookUserModel::allocFromDatabaseWithJidStr("10000@kovantoteam", kMe)->unreadMessageCount, "0");
}

TEST_F(FriendBook, OpeningNewFriendsClearsEveryRequestKey) {
    auto defaults = UserDefaults::standard();
    for (int i = 0; i < 3; ++i) (void)defaults->setObject(Value("1"), "NEW" + std::to_string(i));
    (void)defaults->setObject(Value("1"), "NEW7");  // not the session's: stays
    (void)defaults->setInteger(2, "APSNTOTAL");
    (void)defaults->setInteger(3, "allNewCountKey");
    server->answer(45, ScriptedAnswer::envelope(Value::array({friendEntry("9", "求加好友", "r@k")})));
    open();
    // The list's own load first. Its answer reloads the table, and a tap whose
    // row is replaced between touch-down and touch-up selects nothing, so the
    // finger taps again until the row opens.
    ASSERT_TRUE(until([&] { return server->requestsOfType(38).size() == 1; }));
    ASSERT_TRUE(until([&] {
        if (std::dynamic_pointer_cast<VerifyAddFriendRequestsViewController>(navigation->topViewController())) return true;
        (void)driver->tapNow("新的朋友");
        return false;
    }));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(defaults->objectForKey("NEW" + std::to_string(i)).isNil()) << i;
    EXPECT_FALSE(defaults->objectForKey("NEW7").isNil());
    EXPECT_TRUE(defaults->objectForKey("allNewCountKey").isNil());
    EXPECT_TRUE(defaults->objectForKey("APSNTOTAL").isNil());
    EXPECT_EQ(defaults->integerForKey("NEWTag"), 1);
    ASSERT_TRUE(std::dynamic_pointer_cast<VerifyAddFriendRequestsViewController>(navigation->topViewController()));
    ASSERT_TRUE(until([&] { return driver->showsText("求加好友"); }));
    screenshot("new-friends");
}

TEST(FriendRowsTime, TheNewestMessageOfEitherDirectionWins) {
    auto message = [](bool out, const char* time) {
        auto m = std::make_shared<ChatMessageModel>();
        m->isOutGoing = out;
        m->timeStamp = time;
        return m;
    };
    // Sent ones first, then received ones, as the history query lists them.
    EXPECT_EQ(newestMessageTime({message(true, "20240101090000000"), message(false, "20240101100000000")}),
              "20240101100000000");
    EXPECT_EQ(newestMessageTime({message(true, "20240102090000000"), message(false, "20240101100000000")}),
              "20240102090000000");
    EXPECT_FALSE(newestMessageTime({}));
}

// --- The friend list page --------------------------------------------------------------------------

class FriendListPage : public FriendScreenFixture {};

TEST_F(FriendListPage, AnEmptyTableAsksTheServiceAndTheDotCountsRequests) {
    server->answer(38, friendsAnswer({friendEntry("1", "阿明", "a@k")}));
    auto defaults = UserDefaults::standard();
    (void)defaults->setObject(Value("1"), "NEW0");
    (void)defaults->setObject(Value("1"), "NEW1");
    (void)defaults->setInteger(1, "APSNTOTAL");
    (void)defaults->setInteger(2, "allNewCountKey");
    auto page = FriendListViewController::init();
    push(page);
    ASSERT_TRUE(until([&] { return driver->showsText("阿明"); }));
    auto dot = std::dynamic_pointer_cast<Label>(driver->findByTag(kNewFriendsMarkTag));
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->text(), "2");
    screenshot("friend-list");

    ASSERT_TRUE(driver->tap("新的朋友").ok());
    driver->settle();
    EXPECT_TRUE(defaults->objectForKey("NEW0").isNil());
    navigation->popViewControllerAnimated(false);
    driver->settle();
    EXPECT_FALSE(driver->findByTag(kNewFriendsMarkTag));
}

TEST_F(FriendListPage, AFriendOpensAChatAndItsTimeIsStoredRaw) {
    auto f = storeFriend("a@k", "阿明", "1", "0", "2");
    f->lastestMessageTimeStamp = "20230101120000000";
    ASSERT_TRUE(f->insertOrUpdateInDatabase());
    push(FriendListViewController::init());
    // Shown as a date, stored as the raw time.
    EXPECT_TRUE(driver->showsText("2023-01-01"));
    ASSERT_TRUE(driver->tap("阿明").ok());
    driver->settle();
    auto chat = std::dynamic_pointer_cast<ChatViewController>(navigation->topViewController());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->partnerJid(), "a@k");
    auto stored = FriendListUserModel::allocFromDatabaseWithUserId("1", kMe);
    EXPECT_EQ(stored->unreadMessageCount, "0");
    EXPECT_EQ(stored->lastestMessageTimeStamp, "20230101120000000");
}

}  // namespace
}  // namespace kv::friends_test

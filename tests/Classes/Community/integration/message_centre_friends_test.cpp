// The friend book as the message centre's third page, reached as a member
// reaches it: the "好友" segment or a swipe past "站内信", the new-friend
// badge on the segment, the add-friend button that only that page puts on
// the bar, and the two screens the page opens (the member search and the
// friend requests).
#include "community_screen_support.h"
#include "../../../support/FingerBack.h"

#include "Community/MyFriendsViewController.h"
#include "Community/UserMessageViewController.h"
#include "Friends/AddNewFriendViewController.h"
#include "Friends/FriendPassBookViewController.h"
#include "Friends/VerifyAddFriendRequestsViewController.h"
#include "ui/BadgeView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ListDriving.h"
#include "ui/NavigationItem.h"
#include "ui/TableView.h"

namespace kv::community_test {
namespace {

// Each test drives the real message centre on scripted answers. The helpers read what the member
// would see, the colour of a segment's title and the buttons on the bar, so the tests need no
// access to the centre's own record of its current page.
class MessageCentreFriends : public CommunityScreenFixture {
  protected:
    // The base set-up runs first because the answers below are given to its server. The two
    // friends' names are the texts the tests wait for to know that the book has loaded.
    void SetUp() override {
        CommunityScreenFixture::SetUp();
        server->answer(140, ScriptedAnswer::envelope(Value(threads(2))));
        server->answer(38, friendsAnswer({friendEntry("20001", "张伟", "zw@localhost"),
                                          friendEntry("20002", "Alice", "alice@localhost")}));
        // The request list is empty although two tests store a count of 3, so the number the
        // badges show there comes from the stored count and not from this answer.
        server->answer(45, ScriptedAnswer::envelope(Value::array()));
    }
    // Waits for the letters page to be answered before handing the centre back, so that a test
    // doesn't start tapping or swiping while that first load is still under way.
    std::shared_ptr<MyFriendsViewController> open() {
        auto centre = MyFriendsViewController::init();
        push(centre);
        until([&] { return centre->userMessageListVC()->pagesAnswered > 0; });
        return centre;
    }
    // A segment counts as selected by its exact title colour; if the screen's highlight colour
    // changes, this value must change with it.
    static bool selected(const Button& segment) {
        return segment.titleColorForState(ControlState::Normal) == Color::rgb(232, 58, 22);
    }
    // Bar items without a custom view are passed over, since the label is read from that view.
    static bool addFriendOnBar(MyFriendsViewController& centre) {
        for (const auto& item : centre.navigationItem()->rightBarButtonItems())
            if (item->customView() && item->customView()->accessibilityLabel() == "添加好友") return true;
        return false;
    }
};

TEST_F(MessageCentreFriends, TheFriendsSegmentShowsTheFriendBookWithItsAddButton) {
    (void)UserDefaults::standard()->setInteger(3, "allNewCountKey");
    // The count is already stored when the centre opens, as the badge is checked straight
    // afterwards without a wait.
    auto centre = open();
    EXPECT_EQ(centre->scrollView->contentSize().width, 3 * MyFriendsViewController::kPageWidth);
    EXPECT_EQ(centre->friendBadgeView_->badgeText(), "3") << "the requests waiting show on the segment";
    EXPECT_FALSE(driver->showsText("张伟")) << "the book is the third page, out of sight";
    ASSERT_TRUE(driver->tap("好友").ok());
    ASSERT_TRUE(until([&] { return driver->showsText("张伟"); }));
    // Pages lie side by side from offset 0, so the third one starts two page widths in.
    EXPECT_DOUBLE_EQ(centre->scrollView->contentOffset().x, 2 * MyFriendsViewController::kPageWidth);
    EXPECT_TRUE(selected(*centre->friendBtn));
    EXPECT_FALSE(selected(*centre->chatBtn));
    EXPECT_FALSE(selected(*centre->messageBtn));
    EXPECT_TRUE(driver->showsText("新的朋友"));
    EXPECT_TRUE(addFriendOnBar(*centre));
    shot("centre-friends");

    // The page's table ends where the centre's view ends: no band below, no row out of reach.
    auto book = centre->friendBookVC();
    // The two views have different bounds of their own, so both rectangles are converted to one
    // shared space before their bottom edges are compared.
    const Rect table = book->tableView()->convertRectTo(book->tableView()->bounds(), nullptr);
    const Rect page = centre->view()->convertRectTo(centre->view()->bounds(), nullptr);
    EXPECT_DOUBLE_EQ(table.maxY(), page.maxY());

    auto add = driver->findByAccessibilityLabel("添加好友");
    ASSERT_TRUE(add);
    ASSERT_TRUE(driver->tap(*add).ok());
    ASSERT_TRUE(until([&] { return std::dynamic_pointer_cast<AddNewFriendViewController>(navigation->topViewController()) != nullptr; }));
    // Back to the book first: the next tap needs its "新的朋友" row in sight.
    ASSERT_TRUE(test::goBack(*driver, *navigation));

    ASSERT_TRUE(driver->tap("新的朋友").ok());
    ASSERT_TRUE(until([&] {
        return std::dynamic_pointer_cast<VerifyAddFriendRequestsViewController>(navigation->topViewController()) != nullptr;
    }));
    EXPECT_EQ(UserDefaults::standard()->integerForKey("allNewCountKey"), 0) << "opening the requests consumes the count";
    ASSERT_TRUE(test::goBack(*driver, *navigation));
    EXPECT_EQ(centre->friendBadgeView_->badgeText(), "") << "the segment's badge follows when the centre shows again";
}

TEST_F(MessageCentreFriends, SwipingPastTheLettersReachesTheFriendsAndBackTheBarFollows) {
    auto centre = open();
    // swipePage gives the index of the page it lands on: here 0 to 1, then 1 to 2, and later back
    // to 1. A wrong landing stops the test, as the checks after it depend on the page.
    ASSERT_EQ(swipePage(*centre->scrollView, +1), 1);
    driver->settle();
    EXPECT_TRUE(selected(*centre->messageBtn));
    EXPECT_TRUE(centre->navigationItem()->rightBarButtonItems().empty());
    ASSERT_EQ(swipePage(*centre->scrollView, +1), 2);
    driver->settle();
    EXPECT_TRUE(selected(*centre->friendBtn));
    EXPECT_TRUE(addFriendOnBar(*centre));
    ASSERT_TRUE(until([&] { return driver->showsText("Alice"); }));
    ASSERT_EQ(swipePage(*centre->scrollView, -1), 1);
    driver->settle();
    EXPECT_FALSE(addFriendOnBar(*centre)) << "the add button belongs to the friend book only";
    ASSERT_TRUE(driver->tap("通知").ok());
    driver->settle();
    EXPECT_TRUE(driver->showsText("一键清除"));
    EXPECT_FALSE(addFriendOnBar(*centre));
}

// A look at "通知" (by its segment or by swiping back) leaves the waiting
// requests counted: the segment and the book's "新的朋友" row show the same
// number until the member opens "新的朋友".
TEST_F(MessageCentreFriends, TheRequestsStayCountedUntilNewFriendsIsOpened) {
    (void)UserDefaults::standard()->setInteger(3, "allNewCountKey");
    auto centre = open();
    auto book = centre->friendBookVC();
    // Both badges are compared at every step, and `when` names the step in the failure text, since
    // the same check runs five times.
    const auto bothShow = [&](const std::string& count, const std::string& when) {
        EXPECT_EQ(centre->friendBadgeView_->badgeText(), count) << when << ": the segment";
        EXPECT_EQ(book->badges()->badgeText(), count) << when << ": the 新的朋友 row";
    };
    ASSERT_TRUE(driver->tap("好友").ok());
    ASSERT_TRUE(until([&] { return driver->showsText("张伟"); }));
    bothShow("3", "on the book");
    ASSERT_TRUE(driver->tap("通知").ok());
    driver->settle();
    bothShow("3", "after a look at 通知");
    ASSERT_TRUE(driver->tap("好友").ok());
    driver->settle();
    // Two swipes, from page 2 over the letters to page 0, reach "通知" without touching its segment.
    ASSERT_EQ(swipePage(*centre->scrollView, -1), 1);
    ASSERT_EQ(swipePage(*centre->scrollView, -1), 0);
    driver->settle();
    bothShow("3", "after swiping back to 通知");
    shot("centre-requests-kept");
    ASSERT_TRUE(driver->tap("好友").ok());
    driver->settle();
    bothShow("3", "back on the book");
    // The stored number is checked too, since the badges alone could still read 3 after it had
    // been cleared.
    EXPECT_EQ(UserDefaults::standard()->integerForKey("allNewCountKey"), 3);

    ASSERT_TRUE(driver->tap("新的朋友").ok());
    ASSERT_TRUE(until([&] {
        return std::dynamic_pointer_cast<VerifyAddFriendRequestsViewController>(navigation->topViewController()) != nullptr;
    }));
    ASSERT_TRUE(test::goBack(*driver, *navigation));
    // With nothing waiting the badge text is empty, not "0".
    bothShow("", "after 新的朋友 was opened");
}

}  // namespace
}  // namespace kv::community_test

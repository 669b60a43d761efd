// The friend book where the member has it: tab "消息", its page "好友", inside
// the tab bar. A visit to another screen and back leaves the book ending above
// the tab bar, so its last friend still takes a finger.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../Foundation/integration/api_client_support.h"
#include "Community/MyFriendsViewController.h"
#include "Friends/FriendPassBookViewController.h"
#include "Shell/AppDelegate.h"
#include "Shell/TavorTabBarController.h"
#include "ui/ListDriving.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"

namespace kv::test {
namespace {

// Enough friends, each under its own letter, to fill more than a page; 张伟 is the last.
const char* const kFriends[] = {"Alice", "白雪", "陈静", "丁一", "方芳", "高飞", "黄河", "金星", "李雷",
                                "马丁", "牛顿", "彭湃", "钱多", "孙悟", "王五", "谢娜", "杨柳", "张伟"};

class FriendBookOnTheTabBar : public ApiClientFixture {
  protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        AppDelegate::shared()->configGlobalUIAppearance();
        server->setDefaultAnswer(ScriptedAnswer::envelope());
        Array friends;
        for (std::size_t i = 0; i < std::size(kFriends); ++i) {
            const std::string id = std::to_string(20001 + i);
            friends.push_back(Value::dictionary({{"userid", id},
                                                 {"username", "u" + id},
                                                 {"true_name", kFriends[i]},
                                                 {"jid", "f" + id + "@localhost"},
                                                 {"symbol", "0"}}));
        }
        server->answer(38, ScriptedAnswer::envelope(Value::dictionary({{"friends", Value(friends)}})));
        server->answer(45, ScriptedAnswer::envelope(Value::array()));
        logInStored("10001", "t1");
        app = std::make_unique<AppWindow>();
    }
    void TearDown() override {
        app.reset();
        ApiClientFixture::TearDown();
    }
    std::shared_ptr<NavigationController> messageStack() const {
        return std::dynamic_pointer_cast<NavigationController>(AppDelegate::shared()->tab()->selectedViewController());
    }
    // A finger moves the list up until it rests at its end.
    static void dragToTheEnd(TableView& table) {
        for (int stroke = 0; stroke < 8; ++stroke) {
            dragScrollView(table, Point{0, -300}, Point{0, 0});
            settleScrolling(table);
        }
    }
    std::unique_ptr<AppWindow> app;
};

TEST_F(FriendBookOnTheTabBar, AfterAVisitTheLastFriendStillTakesAFinger) {
    Driver& driver = *app->driver;
    ASSERT_TRUE(driver.tap("消息").ok());
    ASSERT_TRUE(driver.waitForText("站内信"));
    ASSERT_TRUE(driver.tap("好友").ok());
    ASSERT_TRUE(driver.waitForText("Alice"));
    auto stack = messageStack();
    ASSERT_TRUE(stack);
    auto centre = std::dynamic_pointer_cast<MyFriendsViewController>(stack->topViewController());
    ASSERT_TRUE(centre);

    // A friend's page, and back by the bar's back button.
    ASSERT_TRUE(driver.tap("Alice").ok());
    ASSERT_TRUE(driver.waitUntil([&] { return stack->viewControllers().size() == 2; }));
    driver.settle();
    // The bar's back arrow, top left.
    ASSERT_TRUE(driver.tapAt(Point{30, 42}).ok());
    ASSERT_TRUE(driver.waitUntil([&] { return stack->viewControllers().size() == 1; }));
    driver.settle();
    RunLoop::main().advance(1);
    driver.settle();

    TableView& table = *centre->friendBookVC()->tableView();
    dragToTheEnd(table);
    driver.settle();
    ASSERT_TRUE(driver.screenshot(outputDirectory() + "/community-friend-book-end-after-a-visit.png").ok());
    auto last = driver.findByText("张伟");
    ASSERT_TRUE(last) << "the last friend is on screen";
    ASSERT_TRUE(driver.tap(*last, 2).ok()) << "the last friend takes a finger";
    EXPECT_TRUE(driver.waitUntil([&] { return stack->viewControllers().size() == 2; })) << "his page opens";
}

}  // namespace
}  // namespace kv::test

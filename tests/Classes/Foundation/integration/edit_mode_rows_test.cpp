// Every list a member can delete rows from, inside the tab bar, with a row's
// "删除" brought out by a finger (the bar's edit button and the row's minus,
// or a swipe where the list has no edit button): the row's content moves
// aside, so nothing of it lies over 删除 or runs past the screen's edge,
// and its texts are drawn whole.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../../../support/EditModeRows.h"
#include "api_client_support.h"
#include "Foundation/ApiTypes.h"
#include "Friends/BlackFriendsListViewController.h"
#include "Items/RequestModel.h"
#include "Personal/MyHomeListViewController.h"
#include "Publishing/DraftBoxViewController.h"
#include "ui/BarButtonItem.h"
#include "Shell/TavorTabBarController.h"
#include "ui/ListDriving.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TableView.h"

namespace kv::test {
namespace {

Value endedShare(const std::string& id, const std::string& title) {
    return Value::dictionary(
        {{"shareInfo", Value::dictionary({{"id", id}, {"title", title}, {"state", "2"}, {"donationType", "1"},
                                          {"shareType", "GOODS"}, {"commetNum", "3"}, {"praiseNum", "12"},
                                          {"updateTm", "20241203120000000"}})},
         {"donatorInfo", Value::dictionary({{"nickName", "小林"}, {"userId", "10001"}})},
         {"auctionEndTime", ""}});
}

Value grantedApplication(const std::string& id, const std::string& title) {
    return Value::dictionary({{"donationId", id}, {"title", title}, {"applyState", "2"}, {"donationType", "1"},
                              {"reason", "孩子上小学了，想要一套课外书"}, {"createTm", "20241203120000000"},
                              {"donationCount", "2"}});
}

Value blocked(const std::string& id, const std::string& name) {
    return Value::dictionary(
        {{"blackUser", Value::dictionary({{"userid", id}, {"true_name", name}, {"username", "u" + id}})},
         {"createAt", "20241120100000000"}});
}

class EditModeRows : public ApiClientFixture {
  public:
    void SetUp() override {
        ApiClientFixture::SetUp();
        AppDelegate::shared()->configGlobalUIAppearance();
        server->setDefaultAnswer(ScriptedAnswer::envelope());
        server->answer(ApiType::MemberChannelShares,
                       ScriptedAnswer::envelope(Value::dictionary(
                           {{"hotCondition", "10"},
                            {"channelShares", Value::array({endedShare("2309", "九成新儿童自行车一辆"),
                                                            endedShare("2310", "小学课外读物十本")})}})));
        // Granted applications under 申请成功 only (state 2), as the service lists them.
        server->answer(ApiType::MyApplications, ScriptedAnswer::envelope(Value::array({})));
        server->answerWhere(ApiType::MyApplications, {{"state", "2"}},
                            ScriptedAnswer::envelope(Value::array({grantedApplication("3101", "全新电饭煲"),
                                                                   grantedApplication("3102", "儿童绘本十本")})));
        server->answer(ApiType::BlackList,
                       ScriptedAnswer::envelope(Value::array({blocked("1", "广告号"), blocked("2", "骗子")})));
        logInStored("10001", "t1");
        app = std::make_unique<AppWindow>();
    }
    void TearDown() override {
        app.reset();
        ApiClientFixture::TearDown();
    }
    Driver& finger() { return *app->driver; }
    // The screen goes on the shown tab's stack, as its opener pushes it.
    void pushOnTheTab(const std::shared_ptr<ViewController>& screen) {
        auto stack =
            std::dynamic_pointer_cast<NavigationController>(AppDelegate::shared()->tab()->selectedViewController());
        ASSERT_TRUE(stack);
        stack->pushViewController(screen, true);
        RunLoop::main().advance(1);
        finger().settle();
    }
    void tapText(const std::string& text) {
        ASSERT_TRUE(finger().waitForText(text)) << text;
        ASSERT_TRUE(finger().tap(text).ok()) << text;
        RunLoop::main().advance(0.5);
        finger().settle();
    }
    // The edit button on the screen's bar (its first right item).
    bool tapBarEditButton(ViewController& screen) {
        const auto& items = screen.navigationItem()->rightBarButtonItems();
        EXPECT_FALSE(items.empty());
        if (items.empty() || !items.front()->customView()) return false;
        EXPECT_TRUE(finger().tap(*items.front()->customView()).ok());
        RunLoop::main().advance(0.5);
        finger().settle();
        return true;
    }
    // The row's minus, at its left.
    void tapMinus(TableView& table, long row) {
        auto cell = table.cellForRow(IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell && cell->isEditing()) << "the list is in edit mode";
        ASSERT_TRUE(finger().tapAt(cell->convertPointTo({19, cell->bounds().height() / 2}, nullptr)).ok());
        RunLoop::main().advance(0.5);
        finger().settle();
    }
    // The member's own list of `type` on `tab`, its first row swiped left.
    TableView* swipeFirstRow(long type, const std::string& tab, const std::string& title) {
        auto screen = std::make_shared<MyHomeListViewController>();
        screen->setCurrentViewType(type);
        pushOnTheTab(screen);
        tapText(tab);
        EXPECT_TRUE(finger().waitForText(title));
        auto cell = screen->myHomeListTableView->cellForRow(IndexPath::forRow(0, 0));
        EXPECT_TRUE(cell);
        if (::testing::Test::HasFailure() || !cell) return nullptr;
        finger().waitSinceLastTap(Driver::kMemberPace);
        const auto swiped = finger().swipe(*cell, SwipeDirection::Left);
        EXPECT_TRUE(swiped.ok()) << swiped.error().localizedDescription;
        RunLoop::main().advance(0.5);
        finger().settle();
        return screen->myHomeListTableView.get();
    }
    std::unique_ptr<AppWindow> app;
};

struct Case {
    const char* name;
    // Brings the list's first row to its 删除 as a finger does; the list shown.
    std::function<TableView*(EditModeRows&)> bringOutDelete;
};

class EditModeRowsOf : public EditModeRows, public ::testing::WithParamInterface<Case> {};

TEST_P(EditModeRowsOf, TheRowMovesAsideForTheMinusAndDelete) {
    TableView* table = GetParam().bringOutDelete(*this);
    ASSERT_TRUE(table);
    ASSERT_FALSE(HasFailure());
    auto cell = table->cellForRow(IndexPath::forRow(0, 0));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(finger()
                    .screenshot(outputDirectory() + "/edit-mode-" + std::string(GetParam().name) + ".png")
                    .ok());
    EXPECT_TRUE(rowStandsClearOfDelete(*app->window, *cell));
}

const Case kCases[] = {
    {"ShareList",
     [](EditModeRows& t) -> TableView* {
         auto screen = std::make_shared<MyHomeListViewController>();
         screen->setCurrentViewType(MyHomeListViewController::kShares);
         t.pushOnTheTab(screen);
         t.tapText("已结束");
         EXPECT_TRUE(t.finger().waitForText("九成新儿童自行车一辆"));
         if (::testing::Test::HasFailure()) return nullptr;
         // The list's own edit button on the bar.
         EXPECT_TRUE(t.finger().tap(*screen->editButton).ok());
         RunLoop::main().advance(0.5);
         t.finger().settle();
         t.tapMinus(*screen->myHomeListTableView, 0);
         return screen->myHomeListTableView.get();
     }},
    // Cancelled shares and decided applications have no edit button: a
    // stroke to the left across the row is the member's only road.
    {"ShareListSwiped",
     [](EditModeRows& t) { return t.swipeFirstRow(MyHomeListViewController::kShares, "已结束", "九成新儿童自行车一辆"); }},
    {"ApplicationsSwiped",
     [](EditModeRows& t) { return t.swipeFirstRow(MyHomeListViewController::kApplications, "申请成功", "全新电饭煲"); }},
    {"BlackList",
     [](EditModeRows& t) -> TableView* {
         auto screen = BlackFriendsListViewController::initWithNibName();
         t.pushOnTheTab(screen);
         EXPECT_TRUE(t.finger().waitForText("广告号"));
         if (!t.tapBarEditButton(*screen)) return nullptr;
         t.tapMinus(*screen->blackFriendsTableView(), 0);
         return screen->blackFriendsTableView().get();
     }},
    {"DraftBox",
     [](EditModeRows& t) -> TableView* {
         for (const char* title : {"求一把旧雨伞", "求一本新华字典"}) {
             auto draft = RequestModel::init();
             draft->whoPays = "1";
             draft->itemOwner->setUserId(UserModel::sharedUser()->userId());
             draft->title = title;
             draft->story = "想要一个旧的，能用就行，下雨天接孩子放学用";
             draft->isDraftItem = true;
             EXPECT_TRUE(draft->cacheIntoDatabase());
         }
         auto screen = DraftBoxViewController::init();
         t.pushOnTheTab(screen);
         EXPECT_TRUE(t.finger().waitForText("求一把旧雨伞"));
         if (!t.tapBarEditButton(*screen)) return nullptr;
         t.tapMinus(*screen->mainTableView, 0);
         return screen->mainTableView.get();
     }},
};

INSTANTIATE_TEST_SUITE_P(Lists, EditModeRowsOf, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::test

// The personal home page against the loopback service: what an answer shows
// (the review-free mark, the unread badge, the credit score, the beans the
// shop gets), a failure keeping it, and where the shortcuts and the menu
// "全部" lead.
#include <gtest/gtest.h>

#include "../../Comments/integration/loopback_support.h"
#include "Foundation/ApiTypes.h"
#include "Personal/MyHomeListViewController.h"
#include "Personal/MyHomeViewController.h"
#include "Personal/myShareAndRelatedControllerViewController.h"
#include "Personal/shareAllTableViewController.h"
#include "Rewards/ExchangeThingVC.h"
#include "Rewards/ShareBeansMainVC.h"
#include "foundation/Json.h"
#include "ui/BadgeView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ProgressOverlay.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// Drives the signed-in member's home page through scripted answers and reads back what its views
// show. page() builds the body of a successful answer from four values, and a test scripts it
// before open() makes and pushes the screen, which then asks for the page. appearAgain() makes the
// same screen ask once more, so a later answer lands on top of what an earlier one left. The
// helpers and the tests share the fixture's screen, so open() has to run before appearAgain() or
// markShown(). The numbers travel as strings: 7 unread goes out as "7".
Value page(const std::string& avoidAudit, long unread, long reputation, long beans) {
    return parseJSON(R"({"isAvoidAudit":")" + avoidAudit + R"(","unred_msg_num":")" + std::to_string(unread) +
                     R"(","reputation":")" + std::to_string(reputation) + R"(","bean":")" + std::to_string(beans) +
                     R"(","props":{"popularity":"58","contribution":"96","active":"41","influence":"12"},
                        "userLevelDetail":{"level":"3"},"extUserInfo":{"fromCity":"杭州"},"loginType":"PHONE"})")
        .value();
}

class HomePageTest : public comments_test::LoopbackFixture {
  protected:
    // The screen goes first, while the window and the service of the base fixture still exist; the
    // base then takes those down.
    void TearDown() override {
        screen.reset();
        LoopbackFixture::TearDown();
    }
    // Sets the nickname before the screen is made from the shared user. The wait asks for a
    // recorded request as well as the end of loading, because "not loading" alone could also hold
    // before the page has asked.
    void open() {
        UserModel::sharedUser()->nickName = std::string("小林");
        screen = MyHomeViewController::initWithUserModel(UserModel::sharedUser());
        push(screen);
        ASSERT_TRUE(until([&] { return !api.requestsOfType(ApiType::MemberPage).empty() && !screen->isLoading(); }));
        EXPECT_FALSE(ProgressOverlay::overlayFor(*screen->view()));
    }
    // Calls viewWillAppear directly, so the screen stays on the stack and keeps its state. The
    // count taken beforehand ties the wait to this visit: with one request already recorded, it
    // ends only when there are exactly two and loading is over.
    void appearAgain() {
        const auto asked = api.requestsOfType(ApiType::MemberPage).size();
        screen->viewWillAppear(false);
        ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::MemberPage).size() == asked + 1 && !screen->isLoading(); }));
        driver->settle();
    }
    // A mark that was never made and one taken out of its superview both count as not shown.
    bool markShown() const { return screen->avoidAuditMark && screen->avoidAuditMark->superview(); }

    std::shared_ptr<MyHomeViewController> screen;
};

TEST_F(HomePageTest, EachAnswerShowsItsMarksAndAFailureKeepsThem) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        bool mark;
        const char* badge;
        const char* credit;
        const char* beans;
        const char* told = nullptr;  // the words of a failure
    };
    // The order of the cases matters, as they run on one screen. The first answer leaves the mark,
    // "7", "85" and "(56)"; the refused and the dropped one must leave exactly these. Only then
    // does a good answer replace them with no mark, an empty badge, "90" and "(3)". The last case
    // checks that an empty flag counts as not review-free.
    for (const Case& c :
         {Case{"review-free, 7 unread", ScriptedAnswer::envelope(page("true", 7, 85, 56)), true, "7", "85",
               "(56)"},
          Case{"refused", ScriptedAnswer::envelope(Value::dictionary(), 5, "忙"), true, "7", "85", "(56)",
               "忙"},
          Case{"dropped", ScriptedAnswer::drop(), true, "7", "85", "(56)", "亲，网络不给力哦~"},
          Case{"not review-free, none unread", ScriptedAnswer::envelope(page("false", 0, 90, 3)), false, "",
               "90", "(3)"},
          Case{"empty flag", ScriptedAnswer::envelope(page("", 0, 90, 3)), false, "", "90", "(3)"}}) {
        SCOPED_TRACE(c.name);
        api.answer(ApiType::MemberPage, c.answer);
        if (!screen)
            open();
        else
            appearAgain();
        EXPECT_EQ(markShown(), c.mark);
        EXPECT_EQ(screen->badegView->badgeText(), c.badge);
        if (*c.badge) {
            // The unread badge sits on the avatar's corner, wholly below the navigation bar.
            driver->settle();
            // The badge, the bar and the avatar have their own coordinate systems, so their bounds
            // are converted to the window's before they are compared.
            const Rect badge = screen->badegView->convertRectTo(screen->badegView->bounds(), window.get());
            const auto& bar = navigation->navigationBar();
            const Rect barRect = bar->convertRectTo(bar->bounds(), window.get());
            EXPECT_GE(badge.minY(), barRect.maxY()) << "the badge reaches up over the navigation bar";
            EXPECT_TRUE(badge.intersects(screen->headView->convertRectTo(screen->headView->bounds(), window.get())))
                << "the badge sits on the avatar";
        }
        EXPECT_EQ(screen->creditScoreButton->currentTitle(), c.credit);
        EXPECT_EQ(screen->beansLbl->text(), c.beans);
        // A failure keeps the marks and says it failed: they are not fresh.
        if (c.told) {
            EXPECT_TRUE(driver->showsText(c.told)) << c.told;
        }
        driver->advance(2);  // the tip goes before the next visit
    }
    EXPECT_TRUE(driver->showsText("贡献"));
    std::filesystem::create_directories(test::outputDirectory() + "/personal");
    ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/personal/home-page.png").ok());
    // The shop gets the beans shown in parentheses.
    screen->didSelectRow(*screen->personCenterTableView, {1, 0});
    driver->settle();
    auto shop = std::dynamic_pointer_cast<ExchangeThingVC>(navigation->topViewController());
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->beans(), 3);
}

TEST_F(HomePageTest, ShortcutsAndTheMenuOpenTheirLists) {
    api.answer(ApiType::MemberPage, ScriptedAnswer::envelope(page("false", 0, 90, 3)));
    open();
    struct Shortcut {
        const char* name;
        int viewType;
    };
    // Both shortcuts open the same screen class, so only ViewType tells them apart.
    for (const Shortcut& s : {Shortcut{"待发货", 1}, Shortcut{"待收货", 2}}) {
        ASSERT_TRUE(driver->tap(*driver->findByAccessibilityLabel(s.name)).ok());
        driver->settle();
        auto lists = std::dynamic_pointer_cast<myShareAndRelatedControllerViewController>(navigation->topViewController());
        ASSERT_TRUE(lists) << s.name;
        EXPECT_EQ(lists->ViewType, s.viewType);
        navigation->popToViewController(screen.get(), false);
        // Appearing again asks the page again and rebuilds the rows: wait for it before the next tap.
        ASSERT_TRUE(until([&] { return !screen->isLoading(); }));
    }
    ASSERT_TRUE(driver->tap(*driver->findByAccessibilityLabel("全部")).ok());
    driver->settle();
    auto menu = std::dynamic_pointer_cast<shareAllTableViewController>(navigation->topViewController());
    ASSERT_TRUE(menu);
    struct Row {
        const char* title;
        const char* opened;
        // -1 stands for a row that opens another class; the cast below fails for it and the value
        // is not compared.
        long listType;
    };
    for (const Row& r : {Row{"我的分享", "MyHomeListViewController", 0}, Row{"我的心愿", "myWishLishVC", -1},
                         Row{"我的申请", "MyHomeListViewController", 2}, Row{"我帮助的心愿", "MyHelpWishViewController", -1}}) {
        SCOPED_TRACE(r.title);
        ASSERT_TRUE(driver->tap(r.title).ok());
        driver->settle();
        EXPECT_EQ(navigation->topViewController()->className(), r.opened);
        if (auto list = std::dynamic_pointer_cast<MyHomeListViewController>(navigation->topViewController())) {
            EXPECT_EQ(list->currentViewType, r.listType);
        }
        // Goes back to the menu and not to the home page, so the next title is tapped on the same
        // menu.
        navigation->popToViewController(menu.get(), false);
        driver->settle();
    }
}

// The picture address is set on the shared user before open(), which makes the screen from that
// user and sets the nickname. The balance comes from the answer instead: "42" arrives as a string
// and reaches the overview as the number 42.
TEST_F(HomePageTest, TheShareBeanButtonOpensTheOverviewWithThisPagesBalanceAndMember) {
    api.answer(ApiType::MemberPage, ScriptedAnswer::envelope(page("false", 0, 90, 42)));
    UserModel::sharedUser()->userImage = std::string("http://127.0.0.1:1/avatar.png");
    open();
    ASSERT_TRUE(driver->tap(*screen->shareBeanButton).ok());
    driver->settle();
    auto overview = std::dynamic_pointer_cast<ShareBeansMainVC>(navigation->topViewController());
    ASSERT_TRUE(overview);
    EXPECT_EQ(overview->beans, 42);
    EXPECT_EQ(overview->name, "小林");
    EXPECT_EQ(overview->imgUrl, "http://127.0.0.1:1/avatar.png");
}

}  // namespace
}  // namespace kv

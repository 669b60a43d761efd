// The drawer (cached list, fixed rows, a pick stored and announced, the
// highlight by name), the publish sheet (its entries, the shared section
// codes and the form's channel all from the loaded header; nothing without
// one), and the chooser (the description re-measured per channel).
#include <string>
#include <vector>

#include "Home/LeftSideViewController.h"
#include "Home/SystemSectionCodeModel.h"
#include "Publishing/publishHistoryView.h"
#include "Publishing/publishShareViewController.h"
#include "home_support.h"
#include "../../../support/DoubleTaps.h"
#include "../../../support/FingerBack.h"
#include "../../../support/FingerPulls.h"
#include "ui/AlertDriving.h"
#include "ui/ActionSheet.h"
#include "ui/Label.h"
#include "ui/TapDriving.h"
#include "ui/Window.h"

namespace kv::test {
namespace {

// Works the running app by taps and pulls and reads the outcome from three places: the texts
// drawn, the navigation stack and the requests the server recorded. Stored choice, login and
// start-up answers are put in place before showApp, because the page begins its requests from
// there. Tests that open screens note the stack's depth or top and go back after each one, so that
// the next step starts from the same page.
class DrawerAndSheet : public HomeLoopbackTest {};

TEST_F(DrawerAndSheet, TheDrawerShowsTheCacheThenTheAnswerAndStoresAPick) {
    storeChoice("GOODS", "11", "闲置");
    logInStored("10001", "T1");
    // The page and the drawer each ask for the channel list; both answers wait at the gate.
    auto answer = std::make_shared<kv::test::AnswerGate>();
    // answerOnce serves one request, so the list is queued twice. Both copies are equal and hang
    // on one gate, so it does not matter which asker comes first, and a single open() releases
    // both.
    for (int asker = 0; asker < 2; ++asker) {
        server->answerOnce(ApiType::ChannelList, ScriptedAnswer::envelope(channelList(
                                                     {channelElement("GOODS", "11", "闲置"), channelElement("BOOK", "12", "图书")}))
                                                     .heldBy(answer));
    }
    showApp();
    auto drawer = std::dynamic_pointer_cast<LeftSideViewController>(AppDelegate::shared()->sideController()->leftMenuViewController);
    ASSERT_TRUE(drawer);
    auto stack = AppDelegate::shared()->navigationController();
    // An ASSERT inside a lambda leaves the lambda and not the test, so after a failure here the
    // lines behind the call still run.
    auto openDrawer = [&] {
        ASSERT_TRUE(app->driver->tap(*app->driver->findByAccessibilityLabel("频道")).ok());
        app->driver->settle();
    };
    openDrawer();
    // The gate is still shut, so no answer can have added rows yet.
    EXPECT_EQ(drawnTextsIn(*app->driver, *drawer->view()), (std::vector<std::string>{"爱在当下", "关于我们"}))
        << "no cache: the two fixed rows";
    answer->open();
    ASSERT_TRUE(waitFor([&] { return app->driver->showsText("图书"); }));
    EXPECT_EQ(drawnTextsIn(*app->driver, *drawer->view()), (std::vector<std::string>{"闲置", "图书", "爱在当下", "关于我们"}));

    // 图书 is stored and shown by the page; reopened, the drawer lights it by its name.
    const std::size_t headers = server->requestsOfType(ApiType::ChannelHeader).size();
    ASSERT_TRUE(app->driver->tap("图书").ok());
    // Start-up has already asked for a header. Waiting for one more than the number seen before
    // the tap ties the wait to the request that the pick causes.
    ASSERT_TRUE(waitForRequests(ApiType::ChannelHeader, headers + 1));
    EXPECT_EQ(server->requestsOfType(ApiType::ChannelHeader).back().field("channelCode"), "BOOK");
    ASSERT_TRUE(ChannelChoice::stored());
    EXPECT_EQ(ChannelChoice::stored()->channelId, "12");
    EXPECT_EQ(CUserInfoDTO::instance()->getChooseName().stringValue(), "图书");
    openDrawer();
    auto picked = std::dynamic_pointer_cast<Label>(app->driver->findByText("图书"));
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->textColor(), Color::white()) << "the picked channel is lit";
    // The other row is compared too, since a drawer that drew all its names in white would pass
    // the check above.
    EXPECT_NE(std::dynamic_pointer_cast<Label>(app->driver->findByText("闲置"))->textColor(), Color::white());
    app->driver->screenshot(outputDirectory() + "/home-drawer-picked.png");

    // The fixed rows open their screens over the page.
    struct Case {
        const char* row;
        const char* opens;
    };
    for (const Case& c : {Case{"爱在当下", "DiscoveryViewController"}, Case{"关于我们", "OurInfoPlateViewController"}}) {
        SCOPED_TRACE(c.row);
        // The drawer is still open from the check above in the first round and may have closed by
        // the second, so it is opened only when the row is not showing.
        if (!app->driver->showsText(c.row)) openDrawer();
        ASSERT_TRUE(app->driver->tap(c.row).ok());
        app->driver->settle();
        EXPECT_EQ(stack->topViewController()->className(), c.opens);
        ASSERT_TRUE(goBack(*app->driver, *stack));
    }
}

TEST_F(DrawerAndSheet, ThePublishSheetTakesEverythingFromTheLoadedHeaderAndNothingWithoutOne) {
    storeChoice("GOODS", "11", "闲置");
    logInStored("10001", "T1");
    // This refusal is good for one request. It leaves the page without a header for the first half
    // of the test, and the pull-down later meets the good header queued after it.
    server->answerOnce(ApiType::ChannelHeader, ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"));
    showApp();
    ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 1));
    ASSERT_FALSE(page->header());
    auto stack = AppDelegate::shared()->navigationController();
    // depth is the measure for the rest of the test: the same size means that nothing opened, and
    // depth + 1 means one form.
    const std::size_t depth = stack->viewControllers().size();
    // Without a header the bar's and the panel's buttons open nothing.
    for (const char* button : {"发布", "搜索", "分享达人", "版主"}) {
        auto control = app->driver->findByAccessibilityLabel(button);
        ASSERT_TRUE(control) << button;
        ASSERT_TRUE(app->driver->tap(*control).ok()) << button;
        app->driver->settle();
        EXPECT_FALSE(driving::topSheet()) << button << ": no header, no sheet";
        // ASSERT rather than EXPECT, because a screen pushed by one button would cover the buttons
        // of the following rounds.
        ASSERT_EQ(stack->viewControllers().size(), depth) << button << " opened " << stack->topViewController()->className();
    }

    // A pull-down loads the header; meanwhile the stored choice already names another channel.
    server->answerOnce(ApiType::ChannelHeader, ScriptedAnswer::envelope(channelHeader("GOODS", "11")));
    ASSERT_TRUE(pullList(*app->driver, *page->_tableView, false));
    ASSERT_TRUE(waitForRequests(ApiType::ChannelHeader, 2));
    ASSERT_TRUE(page->header());
    // Only the stored choice changes, while the page keeps its GOODS header. Code that read the
    // choice instead of the header would give BOOK and 12 in the checks below, where GOODS and 11
    // are expected.
    storeChoice("BOOK", "12", "图书");
    // The sheet offers every type but the whole channel, in the header's order, then cancel.
    auto openSheet = [&] {
        ASSERT_TRUE(app->driver->tap(*app->driver->findByAccessibilityLabel("发布")).ok());
        ASSERT_TRUE(app->driver->waitForTouchable("取消"));
    };
    openSheet();
    ASSERT_TRUE(driving::topSheet());
    EXPECT_EQ(drawnTextsIn(*app->driver, *driving::topSheet()), (std::vector<std::string>{"选择发布类型", "闲置", "竞拍", "故事", "取消"}));
    app->driver->screenshot(outputDirectory() + "/home-publish-sheet.png");
    auto codes = SystemSectionCodeModel::shareSystemSectionCodeModel();
    EXPECT_EQ(codes->currentchannel(), "GOODS");
    EXPECT_EQ(codes->channelId(), "11");
    struct Case {
        const char* row;
        const char* opens;
        long publicType;
        const char* code;
    };
    // The publicType and code columns are compared for a form that casts to
    // publishShareViewController. A publishHistoryView is checked for its class and its channel.
    const Case cases[] = {{"闲置", "publishShareViewController", 1, "OLDTHING"},
                          {"竞拍", "publishShareViewController", 3, "AUCTION"},
                          {"故事", "publishHistoryView", 0, "STORY"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The sheet opened for the checks above is still up in the first round. Pressing a row
        // takes it away, so later rounds open it anew.
        if (!driving::topSheet()) openSheet();
        ASSERT_TRUE(driving::pressSheetButton(*app->driver, c.row).ok());
        ASSERT_TRUE(waitFor([&] { return stack->viewControllers().size() == depth + 1; }));
        app->driver->settle();
        auto top = stack->viewControllers().back();
        ASSERT_EQ(top->className(), c.opens);
        if (auto form = std::dynamic_pointer_cast<publishShareViewController>(top)) {
            EXPECT_EQ(form->channelIdPublish, "11") << "the loaded channel, not the newer choice";
            EXPECT_EQ(form->publicType, c.publicType);
            EXPECT_EQ(form->setionCodePublish, c.code);
        }
        if (auto form = std::dynamic_pointer_cast<publishHistoryView>(top)) {
            EXPECT_EQ(form->channelIdPublish, "11");
        }
        ASSERT_TRUE(goBack(*app->driver, *stack));
    }
    // The cancel row closes the sheet and opens nothing.
    openSheet();
    ASSERT_TRUE(driving::pressSheetButton(*app->driver, "取消").ok());
    app->driver->settle();
    EXPECT_FALSE(driving::topSheet());
    EXPECT_FALSE(app->driver->showsText("选择发布类型"));
    EXPECT_EQ(stack->viewControllers().size(), depth);
}

// The chooser comes up as the guide of a first launch closes, over every window.
TEST_F(DrawerAndSheet, TheChoosersDescriptionTakesTheHeightItsChannelNeeds) {
    auto channel = [](const char* code, const char* id, const char* name, const std::string& detail) {
        Value element = channelElement(code, id, name);
        element.set("detailInfo", detail);
        return element;
    };
    // The 400 letters hold no space, so the label has to wrap inside an unbroken run as well as in
    // the Chinese words behind it.
    const std::string longDetail = std::string(400, 'x') + " 很长很长的介绍文字，需要好几行才能放下。";
    server->answer(ApiType::ChannelList,
                   ScriptedAnswer::envelope(channelList({channel("SHORT", "21", "短", "一行"), channel("LONG", "22", "长", longDetail)})));
    showApp();
    ASSERT_TRUE(waitForRequests(ApiType::ChannelList, 1));
    ASSERT_TRUE(closeFirstLaunchGuide());
    Driver screen;  // every window: the chooser has its own
    // Matches the whole text and gives 0 when it is not drawn, so a missing description fails the
    // comparisons below instead of passing for some height.
    auto drawnHeight = [&](const std::string& text) {
        for (const ScreenText& shown : screen.visibleTexts())
            if (shown.text == text) return shown.frame.size.height;
        return 0.0;
    };
    EXPECT_TRUE(screen.showsText("短")) << "the first channel is described first";
    const double first = drawnHeight("一行");
    EXPECT_GT(first, 0) << "the first description is drawn";
    EXPECT_FALSE(screen.findByTag(1002)) << "one button a channel";
    ASSERT_TRUE(screen.tap(*screen.findByAccessibilityLabel("长")).ok());
    screen.settle();
    EXPECT_TRUE(screen.showsText("长"));
    EXPECT_FALSE(screen.showsText("一行"));
    // If the single line is 20 points high, the long text has to be drawn higher than 60. A label
    // that kept the height of the first description would fail.
    EXPECT_GT(drawnHeight(longDetail), first * 3) << "the long description takes the lines it needs";
    screen.screenshot(outputDirectory() + "/home-chooser-long.png");

    const std::size_t headers = server->requestsOfType(ApiType::ChannelHeader).size();
    ASSERT_TRUE(screen.tap("确定").ok());
    ASSERT_TRUE(screen.waitUntilGone("进入你感兴趣的分类吧")) << "the chooser's window is let go";
    ASSERT_TRUE(waitForRequests(ApiType::ChannelHeader, headers + 1));
    // The first channel was described when the chooser came up, but 确定 has to take the one tapped
    // last, so the request and the stored choice both name LONG and not SHORT.
    EXPECT_EQ(server->requestsOfType(ApiType::ChannelHeader).back().field("channelCode"), "LONG");
    ASSERT_TRUE(ChannelChoice::stored());
    EXPECT_EQ(ChannelChoice::stored()->channelCode, "LONG");
}

// 搜索 tapped twice opens one search page: the first tap brings it in, the
// second, where the finger was, reaches nothing of it (its own search field
// lies there).
TEST_F(DrawerAndSheet, SearchTappedTwiceOpensOneScreen) {
    storeChoice("GOODS", "11", "闲置");
    logInStored("10001", "T1");
    showApp();
    // Without a header the search button opens nothing, as the publish sheet test checks, so the
    // taps have to wait until the page has one.
    ASSERT_TRUE(waitFor([&] { return page->header() != nullptr; }));
    auto stack = AppDelegate::shared()->navigationController();
    const std::size_t depth = stack->viewControllers().size();
    struct Timing {
        const char* name;
        bool oneTurn;
    };
    for (const Timing& timing : {Timing{"0.15 s apart", false}, Timing{"in one turn", true}}) {
        SCOPED_TRACE(timing.name);
        auto control = app->driver->findByAccessibilityLabel("搜索");
        ASSERT_TRUE(control);
        if (timing.oneTurn) {
            // The second round begins right after goBack, when the button may still be out of
            // reach. The pair of taps is held back until a finger can land on it.
            ASSERT_TRUE(app->driver->waitUntil([&] { return app->driver->canTakeFinger(*control).ok(); }));
            ASSERT_TRUE(driving::tapTwiceInOneTurn(*app->driver, *control).ok());
        } else {
            ASSERT_TRUE(doubleTap(*app->driver, *control));
        }
        app->driver->settle();
        // ASSERT, because a second search page would make the size depth + 2, and the single
        // goBack below would not bring the stack back for the next round.
        ASSERT_EQ(stack->viewControllers().size(), depth + 1) << "top: " << stack->topViewController()->className();
        EXPECT_EQ(stack->topViewController()->className(), "SearchDonationAddPeopleVC");
        ASSERT_TRUE(goBack(*app->driver, *stack));
    }
}

}  // namespace
}  // namespace kv::test

// The thanks page after a hand-over, the category chooser and the tips
// overlay, through the headless driver: what each shows for the cases at
// their edges and what a finger's choice hands on.
#include "Comments/ShareOutSheet.h"
#include "Foundation/ODActionSheet.h"
#include "Foundation/Tool.h"
#include "Foundation/USerDefalut.h"
#include "Items/DonationModel.h"
#include "Publishing/ClassificationViewController.h"
#include "Publishing/LabelsShadowLayerViewController.h"
#include "Publishing/ShareDonationViewController.h"
#include "Shell/CustomedNavigationBarViewController.h"
#include "Shell/ShareView.h"
#include "device/QQKit.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "publishing_fixture.h"
#include "ui/AlertController.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// Drives the pages a user meets around publishing. Pages are pushed or presented on the fixture's
// navigation controller, network answers are scripted before a page asks for them, and the run
// loop is advanced until the screen has settled. Choices are then read where they arrive: in the
// platform kits' records, in user defaults, in a host page or in a delegate. The kits and the
// alert list are shared across the process, so tests set the installed flags afresh and compare
// counts with those taken beforehand.
class AfterPublishPages : public test::PublishingScreens {
  protected:
    // The base fixture comes first. The installed flags live in shared kits and outlast a test,
    // and the sheet test ends with none installed, so they are all switched on again here.
    void SetUp() override {
        PublishingScreens::SetUp();
        installed(true, true, true);
    }
    static void installed(bool weChat, bool qq, bool weibo) {
        WeChatKit::shared()->setWXAppInstalled(weChat);
        QQKit::shared()->setQQInstalled(qq);
        WeiboKit::shared()->setWeiboAppInstalled(weibo);
    }
    // Everything is set before the push, so the page has its texts and its model when it is shown.
    // A null carbon value is not passed on at all, which is how the cases without a dictionary are
    // made. The id "2001" is read back later as the reward's id.
    std::shared_ptr<ShareDonationViewController> thanks(const std::string& headline, Value carbon = Value()) {
        auto page = ShareDonationViewController::init();
        page->setTitleStr(headline);
        if (!carbon.isNull()) page->setShowInfoMessage(carbon);
        auto share = DonationModel::init();
        share->itemLocalID = "2001";
        share->title = "马克杯";
        page->setDonationModel(share);
        return push(page);
    }
};

// --- Thanks page -------------------------------------------------------------------------------

TEST_F(AfterPublishPages, TheThanksPageTellsTheNextStepAndTheCarbon) {
    const std::string fixed = ShareDonationViewController::kFixedCarbonText;
    struct Case {
        const char* what;
        std::string headline;
        Value carbon;
        std::string notice;
        std::string carbonText;
    };
    // The notice follows the length of the headline: six characters give the letter notice and
    // seven the courier notice. Characters count, not bytes, as six of these already take 18 bytes
    // in UTF-8. The first headline has nine, so it gets the courier notice, and "已送出" has three,
    // so it gets the letter one.
    const std::vector<Case> cases{
        {"after a hand-over", "您已成功送出分享!", Value::dictionary({{"title", "马克杯"}, {"carbon", "0.8"}, {"bean", "5"}}),
         ShareDonationViewController::kCourierNotice,
         "同时感谢您为保护地球做出的贡献，您分享的马克杯可以减少碳排放0.8kg！小行为大公益，赶快向小伙伴们炫耀一下吧^_^"},
        {"no carbon dictionary", "您已成功送出分享!", Value(), ShareDonationViewController::kCourierNotice, fixed},
        // An empty amount keeps the page's own text.
        {"an empty amount", "已送出", Value::dictionary({{"title", "马克杯"}, {"carbon", ""}}),
         ShareDonationViewController::kLetterNotice, fixed},
        {"six characters", "一二三四五六", Value(), ShareDonationViewController::kLetterNotice, fixed},
        {"seven characters", "一二三四五六七", Value(), ShareDonationViewController::kCourierNotice, fixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = thanks(c.headline, c.carbon);
        EXPECT_TRUE(driver->showsText(c.headline));
        EXPECT_EQ(page->returnTitle->text(), c.notice);
        EXPECT_EQ(page->returnMessageLaber->text(), c.carbonText);
        // The box holds both texts; the share label and the button follow it.
        const Rect box = page->succussShareView->frame();
        EXPECT_GE(box.height(), page->returnMessageLaber->frame().maxY());
        // Both gaps are a fixed 20 points measured from the element above, so a longer carbon text
        // pushes the label and the button down instead of running under them.
        EXPECT_DOUBLE_EQ(page->shareThirdPartyLaber->frame().minY(), box.maxY() + 20);
        EXPECT_DOUBLE_EQ(page->returnHomeButton->frame().minY(), page->shareThirdPartyLaber->frame().maxY() + 20);
        popAll();
    }
}

TEST_F(AfterPublishPages, TheSheetOffersOnlyTheInstalledPlatformsAndNamesWeiboBySystem) {
    struct Case {
        const char* what;
        bool weChat, qq, weibo;
        unsigned system;
        std::vector<std::string> titles;
    };
    // The order is fixed and missing platforms leave no gap. WeChat brings two entries, 朋友圈 and
    // 微信好友, so Weibo with WeChat gives three titles. Weibo is called 新浪微博 on system 7 and 微博 on
    // system 8.
    const std::vector<Case> cases{
        {"all on system 7", true, true, true, 7, {"朋友圈", "新浪微博", "微信好友", "QQ空间"}},
        {"all on system 8", true, true, true, 8, {"朋友圈", "微博", "微信好友", "QQ空间"}},
        {"QQ only", false, true, false, 8, {"QQ空间"}},
        {"Weibo and WeChat", true, false, true, 7, {"朋友圈", "新浪微博", "微信好友"}},
        {"none", false, false, false, 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installed(c.weChat, c.qq, c.weibo);
        std::vector<std::string> titles;
        // The system version is passed in, so both names can be checked on whatever system the
        // test runs on.
        for (const auto& target : ShareDonationViewController::offeredTargets(c.system)) titles.push_back(target.title);
        EXPECT_EQ(titles, c.titles);
    }
}

TEST_F(AfterPublishPages, ATapOnTheShareLabelOpensTheSheetOfThisSystem) {
    auto page = thanks("您已成功送出分享!");
    ASSERT_TRUE(driver->tap(*page->shareThirdPartyLaber));
    // Gives the sheet's appearance time to run before the page is looked at.
    RunLoop::main().advance(1);
    driver->settle();
    ASSERT_TRUE(page->shareSheet);
    // The page reads the real system version here, so the test has to follow it: below 8 the sheet
    // is an icon sheet, from 8 on it is an alert. Just one branch runs on a given device.
    if (Tool::DeviceSystemMajorVersion() < 8) {
        ASSERT_TRUE(page->shareSheet->iconSheet());
        EXPECT_TRUE(page->shareSheet->iconSheet()->isSuccessShare());
        EXPECT_TRUE(driver->showsText("新浪微博"));
    } else {
        ASSERT_TRUE(page->shareSheet->alert());
        EXPECT_TRUE(driver->showsText("微博"));
    }
    // Three installed apps make four items, because WeChat counts twice.
    EXPECT_EQ(page->shareSheet->numberOfItemsInActionSheet(), 4);
}

TEST_F(AfterPublishPages, SharingWritesTheRewardContextAndMakesTheShareBarOnce) {
    auto page = thanks("您已成功送出分享!");
    // The kits keep the requests of earlier tests, so what follows is compared with these counts
    // and not with zero.
    const std::size_t weChatBefore = WeChatKit::shared()->sendRequests().size();
    const std::size_t qqBefore = QQKit::shared()->sends().size();
    // With all platforms installed the offered list has four entries, and index 3 is the last,
    // QQ空间. The call goes straight to the sheet's callback, so no sheet has to be open.
    page->DidTapOnItemAtIndex(3);
    EXPECT_EQ(USerDefalut::shareInstance()->shareBeansType().stringValue(), "SHA");
    // This is the itemLocalID that thanks() gave the share, so the reward is tied to the item just
    // published.
    EXPECT_EQ(USerDefalut::shareInstance()->beansTypeId().stringValue(), "2001");
    ASSERT_TRUE(page->shareV);
    // Held on to so that the second share can be shown to use the same object and not an equal new
    // one.
    const auto bar = page->shareV;
    EXPECT_TRUE(bar->isHidden());
    ASSERT_EQ(QQKit::shared()->sends().size(), qqBefore + 1);
    EXPECT_EQ(QQKit::shared()->sends().back().destination, QQDestination::QZone);
    EXPECT_EQ(WeChatKit::shared()->sendRequests().size(), weChatBefore) << "QZone goes through QQ only";
    page->DidTapOnItemAtIndex(0);
    EXPECT_EQ(page->shareV, bar) << "made once";
    EXPECT_EQ(QQKit::shared()->sends().size(), qqBefore + 1) << "moments go through WeChat";
    // Index 7 lies beyond the four entries and must be ignored without a send.
    page->DidTapOnItemAtIndex(7);
    EXPECT_EQ(QQKit::shared()->sends().size(), qqBefore + 1) << "no such platform";
}

TEST_F(AfterPublishPages, TheReturnButtonGoesBackPastTheOpeners) {
    // Plays the page that opened the publishing flow; the return must go past it and not stop
    // there.
    push(std::make_shared<ViewController>());
    auto page = thanks("您已成功送出分享!");
    ASSERT_TRUE(driver->tap(*page->returnHomeButton));
    RunLoop::main().advance(1);
    driver->settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// --- Category chooser ---------------------------------------------------------------------------

class Host : public ViewController, public CategorySearchHost {
  public:
    void classFicationsearch(const std::string& name) override { chosen.push_back(name); }
    // Names in the order chosen; an empty list means that the host was not called.
    std::vector<std::string> chosen;
};

// Gives the first count names as the server's list. The count must not exceed five, the length of
// the name table. Zero gives an empty array, not a null value.
Value categories(std::size_t count) {
    const char* names[] = {"图书教材", "衣物配饰", "数码电器", "母婴用品", "运动户外"};
    Value list = Value::array();
    for (std::size_t i = 0; i < count; ++i) list.append(Value::dictionary({{"stuffName", names[i]}}));
    return list;
}

TEST_F(AfterPublishPages, TheChooserLaysTheCategoriesOutThreeARowWithAllLast) {
    struct Case {
        std::size_t count;
        Point all;  // where "全部" stands; none for an empty list
        double contentHeight;
        std::size_t buttons;
    };
    // With three categories 全部 is the fourth button and opens the second row at x 35; with four it
    // is the fifth and stands one column further, at 35 + 98 = 133. Both need two rows, hence the
    // same height of 173. An empty list gets no 全部 either, and its point is not compared.
    const std::vector<Case> cases{{3, {35, 73}, 173, 4}, {4, {133, 73}, 173, 5}, {0, {-1, -1}, 120, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        api.answer(ApiType::ChannelCategories, ScriptedAnswer::envelope(categories(c.count)));
        auto chooser = ClassificationViewController::init();
        navigation->presentViewController(CustomedNavigationBarViewController::initWithRootViewController(chooser), false);
        // The request alone is not enough, since the buttons come after the answer. A content
        // height above zero shows that the layout has run, and for the empty list too, which ends
        // at 120. The scroll view is tested first because it may not exist yet.
        waitUntil([&] { return api.requestsOfType(ApiType::ChannelCategories).size() > 0 && chooser->scrollView &&
                               chooser->scrollView->contentSize().height > 0; });
        std::vector<std::shared_ptr<Button>> buttons;
        for (const auto& sub : chooser->scrollView->subviews())
            if (auto button = std::dynamic_pointer_cast<Button>(sub)) buttons.push_back(button);
        EXPECT_EQ(buttons.size(), c.buttons);
        EXPECT_DOUBLE_EQ(chooser->scrollView->contentSize().height, c.contentHeight);
        if (!buttons.empty()) {
            // Relies on the subviews standing in the order they were added, so the last button
            // found is the last one laid out.
            EXPECT_EQ(buttons.back()->titleForState(ControlState::Normal), "全部");
            EXPECT_EQ(buttons.back()->frame().origin, c.all);
        }
        chooser->backBarBtnDidTapped();
        RunLoop::main().advance(1);
        driver->settle();
        // Without this the next case would find this case's request still recorded, and the first
        // half of its wait would be met at once.
        api.clearRecords();
    }
}

TEST_F(AfterPublishPages, AChosenCategoryReachesTheHostAndAnyOtherHostGetsNothing) {
    api.answer(ApiType::ChannelCategories, ScriptedAnswer::envelope(categories(2)));
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "a host" : "no host of categories");
        auto host = std::make_shared<Host>();
        auto chooser = ClassificationViewController::init();
        // The second run hands over a plain view controller, which does not implement
        // CategorySearchHost. The Host object still exists then but is not attached, so its list
        // must stay empty.
        chooser->setSuperVC(answers ? std::static_pointer_cast<ViewController>(host) : std::make_shared<ViewController>());
        navigation->presentViewController(CustomedNavigationBarViewController::initWithRootViewController(chooser), false);
        waitUntil([&] { return driver->showsText("全部"); });
        ASSERT_TRUE(driver->tap("全部"));
        RunLoop::main().advance(1);
        driver->settle();
        EXPECT_EQ(host->chosen, answers ? std::vector<std::string>{"全部"} : std::vector<std::string>{});
        EXPECT_EQ(navigation->presentedViewController() != nullptr, !answers) << "a choice closes the chooser";
        // Nobody took the choice in this run, so the chooser is still open and has to be closed by
        // hand.
        if (!answers) chooser->backBarBtnDidTapped();
        RunLoop::main().advance(1);
        driver->settle();
    }
}

TEST_F(AfterPublishPages, AFailedCategoryListShowsTheErrorAndNoButton) {
    // A non-zero code with a message is a refused request; the message is what the user should
    // read.
    api.answer(ApiType::ChannelCategories, ScriptedAnswer::envelope(Value::dictionary(), 5, "分类暂不可用"));
    auto chooser = ClassificationViewController::init();
    navigation->presentViewController(CustomedNavigationBarViewController::initWithRootViewController(chooser), false);
    const std::size_t before = NetController::shownAlerts().size();
    waitUntil([&] { return NetController::shownAlerts().size() > before; });
    // The wait may end without a new alert. Stopping here keeps back() from reading an empty list
    // or an earlier test's alert.
    ASSERT_GT(NetController::shownAlerts().size(), before);
    EXPECT_EQ(NetController::shownAlerts().back().message, "分类暂不可用");
    for (const auto& sub : chooser->scrollView->subviews()) EXPECT_FALSE(std::dynamic_pointer_cast<Button>(sub));
}

// --- Tips overlay -------------------------------------------------------------------------------

class Listener : public LabelsShadowLayerViewControllerDelegate {
  public:
    // An empty index path is how the overlay says that the touch fell outside its rows, so the
    // optional is stored as it came.
    void LabelShadowDidSelectAtIndexPath(const std::optional<IndexPath>& indexPath) override {
        reports.push_back(indexPath);
    }
    std::vector<std::optional<IndexPath>> reports;
};

TEST_F(AfterPublishPages, TheOverlayReportsTheRowOrATouchOutside) {
    // Lives on the stack, while the overlay may outlive the test body on the navigation stack. The
    // delegate is therefore taken away again before the test ends.
    Listener listener;
    auto overlay = push(LabelsShadowLayerViewController::initWithTips({"发布分享", "发布求助", "晒分享", "第四条"}));
    overlay->setDelegate(&listener);
    EXPECT_TRUE(driver->showsText("我要发布"));
    EXPECT_DOUBLE_EQ(overlay->mainTableView()->frame().height(), 150);
    // Three rows fit under the header; the list does not scroll to a fourth.
    EXPECT_FALSE(overlay->mainTableView()->isScrollEnabled());
    // The fourth tip's row exists, but its middle lies below the 150-point frame and cannot be
    // scrolled into view.
    EXPECT_GT(overlay->mainTableView()->rectForRow(IndexPath{0, 3}).midY(), 150);
    ASSERT_TRUE(driver->tap("晒分享"));
    driver->settle();
    ASSERT_EQ(listener.reports.size(), 1u);
    ASSERT_TRUE(listener.reports[0]);
    EXPECT_EQ(listener.reports[0]->section, 0);
    // Rows count from zero, so the third tip, 晒分享, is row 2.
    EXPECT_EQ(listener.reports[0]->row, 2);
    // The row is deselected after the report, so it does not stay highlighted.
    EXPECT_FALSE(overlay->mainTableView()->indexPathForSelectedRow());
    ASSERT_TRUE(driver->tapAt({160, 400}));
    driver->settle();
    ASSERT_EQ(listener.reports.size(), 2u);
    EXPECT_FALSE(listener.reports[1]);
    overlay->setDelegate(nullptr);
}

TEST_F(AfterPublishPages, AnOverlayWithoutTipsShowsItsHeaderAlone) {
    auto overlay = push(LabelsShadowLayerViewController::initWithTips({}));
    EXPECT_TRUE(driver->showsText("我要发布"));
    // The header does not depend on the rows: the section stays, with none in it.
    EXPECT_EQ(overlay->mainTableView()->numberOfRows(0), 0);
}

}  // namespace
}  // namespace kv

// The bars of the tag home family. The shares home's column bar follows the
// pages a finger swipes: the indicator moves with the pager, the column
// reached turns green, and the 280-point bar scrolls so the green column
// stays in view, out to the last of eight columns and back; a pull on a
// column the service does not answer ends, so it can be pulled again. The
// container's own category button stays its right bar item through a
// category pick.
#include <cmath>
#include <string>
#include <vector>

#include "Home/HomeColumns.h"
#include "Home/HomeDonadtionsViewController.h"
#include "Home/HomeViewController.h"
#include "Publishing/ClassificationViewController.h"
#include "Shell/CustomedNavigationBarViewController.h"
#include "ui/NavigationItem.h"
#include "home_support.h"
#include "../../../support/DrawnWhole.h"
#include "../../../support/FingerPulls.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/ListDriving.h"
#include "ui/Renderer.h"
#include "media/Bitmap.h"

namespace kv::test {
namespace {

const char* const kColumns[] = {"推荐", "图书", "数码", "家居", "服饰", "母婴", "运动", "宠物"};

class TagBar : public HomeLoopbackTest {
  protected:
    void SetUp() override {
        HomeLoopbackTest::SetUp();
        Value tags = Value::array();
        for (const char* name : kColumns) {
            tags.append(HomeColumns::entry(name, tags.empty() ? "unchanged" : "canchange"));
        }
        server->answer(ApiType::ShareTags, ScriptedAnswer::envelope(tags));
        // Every column answers the same page: the bar, not the rows, is under test.
        server->answer(ApiType::TagShareList, ScriptedAnswer::envelope(Value::array()));
        if (withBanner) server->answer(ApiType::Templates, ScriptedAnswer::envelope(templateList({"ADV"})));
        screen = pushTagHome();
        ASSERT_TRUE(waitFor([&] { return screen->bArray.size() == std::size(kColumns); }));
        settle();
    }
    // The column whose title is green, or -1 when none or several are.
    long greenColumn() const {
        long green = -1;
        for (std::size_t i = 0; i < screen->bArray.size(); ++i) {
            if (screen->bArray[i]->titleColorForState(ControlState::Normal) != Color::rgb(137, 169, 53)) continue;
            if (green >= 0) return -1;
            green = static_cast<long>(i);
        }
        return green;
    }
    // Whether at least three quarters of the column's button show inside the bar.
    bool columnInView(long column) const {
        const double left = screen->topView->contentOffset().x;
        const Rect frame = screen->bArray.at(static_cast<std::size_t>(column))->frame();
        const double shown = std::min(frame.maxX(), left + 280) - std::max(frame.minX(), left);
        return shown >= frame.size.width * 0.75;
    }
    std::shared_ptr<HomeDonadtionsViewController> screen;
    bool withBanner = false;
};

// The column bar's white ends with its 35-point buttons: below them the page
// (a banner's top, or the list) shows across the whole width, as it does
// right of the bar under the column-editor button.
TEST_F(TagBar, BelowTheColumnButtonsThePageShowsAcrossTheWidth) {
    settle();
    app->driver->settle();
    const double scale = 2;
    const Bitmap picture = renderView(*app->window, scale);
    auto colourAt = [&](double x, double y) {
        const Point p = screen->view()->convertPointTo({x, y}, nullptr);
        return picture.colorAt(static_cast<int>(p.x * scale), static_cast<int>(p.y * scale));
    };
    const Rgba8 beside = colourAt(300, 41);
    for (double x : {20.0, 140.0, 260.0}) {
        SCOPED_TRACE(x);
        const Rgba8 under = colourAt(x, 41);
        EXPECT_TRUE(under.r == beside.r && under.g == beside.g && under.b == beside.b)
            << "under the bar (" << int(under.r) << "," << int(under.g) << "," << int(under.b) << ") beside it ("
            << int(beside.r) << "," << int(beside.g) << "," << int(beside.b) << ")";
    }
    const Rgba8 bar = colourAt(140, 10);
    EXPECT_EQ(int(bar.r) + bar.g + bar.b, 3 * 255) << "the bar itself stays white";
}

// With a banner on the column: a finger on the banner's top band, seen under
// the bar's clear lower edge, opens the banner as a finger lower on it does.
class TagBarOverABanner : public TagBar {
  protected:
    TagBarOverABanner() { withBanner = true; }
};

TEST_F(TagBarOverABanner, TheBannersTopBandUnderTheBarTakesAFinger) {
    ASSERT_TRUE(waitFor([&] { return !screen->bannerArray.empty(); }));
    settle();
    app->driver->settle();
    for (double y : {100.0, 40.0}) {
        SCOPED_TRACE(y);
        Application::shared()->forgetURLsOpenedOutside();
        ASSERT_TRUE(app->driver->tapAt(screen->view()->convertPointTo({140, y}, nullptr)).ok());
        settle();
        ASSERT_EQ(Application::shared()->urlsOpenedOutside().size(), 1u) << "the banner opens its page";
    }
    // The column buttons above the band still take their own fingers.
    ASSERT_TRUE(app->driver->tapAt(screen->view()->convertPointTo({120, 17}, nullptr)).ok());
    settle();
    EXPECT_EQ(greenColumn(), 1);
}

TEST_F(TagBar, SwipingThroughEightColumnsKeepsTheGreenColumnInTheBar) {
    const long last = static_cast<long>(std::size(kColumns)) - 1;
    std::vector<long> route;
    for (long page = 1; page <= last; ++page) route.push_back(page);
    for (long page = last - 1; page >= 0; --page) route.push_back(page);
    long page = 0;
    for (long target : route) {
        SCOPED_TRACE(kColumns[target]);
        page = swipePage(*screen->scroll, target > page ? 1 : -1);
        ASSERT_EQ(page, target);
        settle();
        EXPECT_EQ(greenColumn(), target) << "the column reached is the green one";
        EXPECT_TRUE(columnInView(target)) << "bar offset " << screen->topView->contentOffset().x;
        EXPECT_DOUBLE_EQ(screen->redImage->frame().origin.x, static_cast<double>(target) * 80);
        EXPECT_EQ(screen->currentTag(), kColumns[target]);
        if (target == 4) app->driver->screenshot(outputDirectory() + "/home-tag-bar-fifth-column.png");
    }
}

TEST_F(TagBar, DuringASwipeTheTitleTurnsGreenOnlyOnArrival) {
    // Halfway to the second column the first stays green; the indicator is halfway too.
    screen->scroll->setContentOffset(Point{160, 0});
    EXPECT_EQ(greenColumn(), 0);
    EXPECT_DOUBLE_EQ(screen->redImage->frame().origin.x, 40);
    screen->scroll->setContentOffset(Point{320, 0});
    EXPECT_EQ(greenColumn(), 1);
    // And back: the second stays green until the first is reached.
    screen->scroll->setContentOffset(Point{100, 0});
    EXPECT_EQ(greenColumn(), 1);
    screen->scroll->setContentOffset(Point{0, 0});
    EXPECT_EQ(greenColumn(), 0);
}

TEST_F(TagBar, AFailedPullOnAColumnEndsSoItCanBePulledAgain) {
    ASSERT_EQ(swipePage(*screen->scroll, 1), 1);
    settle();
    TableView& table = *screen->tableViewArray.at(static_cast<std::size_t>(screen->currentSlot()));
    std::size_t pages = server->requestsOfType(ApiType::TagShareListPage).size();
    for (bool up : {false, true}) {
        SCOPED_TRACE(up ? "pull-up" : "pull-down");
        server->answerOnce(ApiType::TagShareListPage, ScriptedAnswer::drop());
        settleScrolling(table);
        ASSERT_FALSE(std::isnan(up ? pullUp(table, 80) : pullDown(table, 80)));
        ASSERT_TRUE(waitForRequests(ApiType::TagShareListPage, ++pages));
        EXPECT_EQ(server->requestsOfType(ApiType::TagShareListPage).back().field("tagName"), "图书");
        settleScrolling(table);
        const long slot = screen->currentSlot();
        EXPECT_FALSE(screen->refreshViews[slot]->isLoading());
        EXPECT_FALSE(screen->loadViews[slot]->isLoading());
        EXPECT_FALSE(screen->reloading);
    }
}

// A pull-down that brings new shares, by a finger on the first column: as the
// answer lands the bar "新增3条分享" stands under the column bar; it stays
// 3.6 s, then leaves upward out of sight behind the column bar, which is drawn whole
// all along, pixel for pixel as before the pull.
TEST_F(TagBar, APullsNewSharesShowUnderTheColumnBarWhichStaysWhole) {
    const std::string words = "新增3条分享";
    Value page = Value::array({Value::dictionary(
        {{"donationInfo", Value::dictionary({{"id", "901"}, {"title", "旧台灯"}, {"updateTm", "20241101000000000"}})},
         {"relateToSHA", Value::dictionary({{"newDonationNum", "3"}})}})});
    auto gate = std::make_shared<AnswerGate>();
    server->answer(ApiType::TagShareListPage, ScriptedAnswer::envelope(page).heldBy(gate));
    Driver& driver = *app->driver;
    driver.settle();
    const double scale = 2;
    // The column bar as it stands: its white ground, its titles and the column-editor button.
    const Rect columnBar = screen->view()->convertRectTo(Rect{0, 0, 320, 35}, nullptr);
    auto columnBarPixels = [&] { return renderViewArea(*app->window, columnBar, scale); };
    const Bitmap before = columnBarPixels();
    TableView& table = *screen->tableViewArray.at(static_cast<std::size_t>(screen->currentSlot()));
    ASSERT_TRUE(pullList(driver, table, false));
    ASSERT_TRUE(waitFor([&] { return gate->held() == 1; }));
    gate->open();
    settle();  // the answer has landed; the clock stands where it landed
    // Half a second after the answer: the bar with its words, right under the column bar.
    RunLoop::main().advance(0.5);
    ASSERT_TRUE(drawnWhole(driver, words));
    auto label = driver.findByText(words);
    ASSERT_TRUE(label);
    const Rect ink = inkOnScreen(*label);
    EXPECT_GE(ink.minY(), columnBar.maxY()) << "the bar's words stand below the column bar";
    EXPECT_LE(ink.maxY(), columnBar.maxY() + 80) << "right under it";
    driver.screenshot(outputDirectory() + "/home-new-shares-bar.png");
    // What is drawn where the bar stands, and of the column bar, from here on.
    const Rect barPlace = screen->view()->convertRectTo(Rect{0, 40, 320, 40}, nullptr);
    const Bitmap barShown = renderViewArea(*app->window, barPlace, scale);
    const auto changedPixels = [](const Bitmap& a, const Bitmap& b) {
        if (a.width() != b.width() || a.height() != b.height()) return -1L;
        long changed = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) changed += a.colorAt(x, y) == b.colorAt(x, y) ? 0 : 1;
        return changed;
    };
    // It shows two seconds, stands through a pause of 0.6 s and one second
    // more, then goes up in 0.6 s: drawn as it stood until 3.6 s after the
    // answer, gone from its place by 4.2 s.
    enum class Bar { Standing, Going, Gone };
    struct Moment {
        double after;  // seconds after the answer
        Bar bar;
    };
    const Moment moments[] = {{0.5, Bar::Standing}, {1.5, Bar::Standing},  {2.5, Bar::Standing},
                              {3.2, Bar::Standing}, {3.55, Bar::Standing}, {3.8, Bar::Going},
                              {4.25, Bar::Gone},    {5.0, Bar::Gone}};
    // The place as drawn with no bar: the lists under it, as they stand.
    screen->barView->setHidden(true);
    const Bitmap noBar = renderViewArea(*app->window, barPlace, scale);
    screen->barView->setHidden(false);
    double now = 0.5;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.after);
        RunLoop::main().advance(m.after - now);
        now = m.after;
        EXPECT_EQ(changedPixels(columnBarPixels(), before), 0) << "pixels of the column bar changed";
        for (const char* column : {"推荐", "图书", "数码"}) EXPECT_TRUE(drawnWhole(driver, column)) << column;
        const Bitmap drawn = renderViewArea(*app->window, barPlace, scale);
        if (m.bar == Bar::Standing) {
            EXPECT_EQ(changedPixels(drawn, barShown), 0) << "the bar stands";
        } else if (m.bar == Bar::Gone) {
            EXPECT_EQ(changedPixels(drawn, noBar), 0) << "the bar has gone";
            EXPECT_FALSE(driver.showsText(words)) << "the bar's words are still drawn";
        }
    }
    EXPECT_GT(changedPixels(renderViewArea(*app->window, barPlace, scale), barShown), 0) << "the bar has left";
    EXPECT_FALSE(driver.showsText(words)) << "gone once it has left";
}

class ContainerBar : public HomeLoopbackTest {};

TEST_F(ContainerBar, TheCategoryButtonStaysAfterAPickAndTheNextAppearance) {
    server->answer(ApiType::ShareTags, ScriptedAnswer::envelope(Value::array({HomeColumns::entry("推荐", "unchanged")})));
    server->answer(ApiType::ChannelCategories,
                   ScriptedAnswer::envelope(Value::array({Value::dictionary({{"stuffName", "家居"}, {"code", "HOME"}}),
                                                          Value::dictionary({{"stuffName", "电子产品"}, {"code", "DIGI"}})})));
    storeChoice("GOODS", "11", "闲置");
    showApp();
    ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 1));
    auto container = std::make_shared<HomeViewController>();
    auto stack = AppDelegate::shared()->navigationController();
    stack->pushViewController(container, false);
    RunLoop::main().advance(1);
    EXPECT_EQ(container->navigationItem()->rightBarButtonItem(), container->rightBarButtonItem())
        << "the container's own item from the start";
    // The category chooser, presented as its opener presents it; a finger picks a category.
    auto chooser = ClassificationViewController::init();
    chooser->setSuperVC(container);
    container->presentViewController(CustomedNavigationBarViewController::initWithRootViewController(chooser), true);
    ASSERT_TRUE(waitFor([&] { return app->driver->findByText("电子产品") != nullptr; }));
    app->driver->settle();
    ASSERT_TRUE(app->driver->tap("电子产品").ok());
    app->driver->settle();
    ASSERT_FALSE(container->presentedViewController());
    // Another screen over it and back: the container appears again.
    stack->pushViewController(std::make_shared<ViewController>(), false);
    RunLoop::main().advance(1);
    stack->popViewControllerAnimated(false);
    app->driver->settle();
    EXPECT_EQ(container->navigationItem()->rightBarButtonItem(), container->rightBarButtonItem());
    EXPECT_TRUE(app->driver->showsText("电子产品")) << "the picked category names the button";
    EXPECT_EQ(container->currentChildViewController, container->allDonationsVC());
    app->driver->screenshot(outputDirectory() + "/home-container-category-kept.png");
}

}  // namespace
}  // namespace kv::test

// Typing in the Home comment bars ends by a touch beside the bar, with the
// drawn keys: the article's bar (爱在当下 from the drawer, then the article's
// row and its 评论) and the bask posts' bar (a post's 评论), whose 发送 ends
// it too. After it the
// keyboard is down, no letter went into the bar, and what lay under the keys
// (the article's 转发, the post's 评论) takes a finger.
#include "../../../support/TypingEnds.h"
#include "../../../support/Waiting.h"
#include "Home/AllExhibitionDonationsViewController.h"
#include "Home/DiscoveryViewController.h"
#include "Home/DrawerViewController.h"
#include "Home/ShareInfonewViewController.h"
#include "device/WeChatKit.h"
#include "home_support.h"
#include "../../Comments/integration/loopback_support.h"
#include "Home/HomeViewController.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/NavigationItem.h"
#include "ui/GrowingTextView.h"
#include "ui/ListDriving.h"
#include "ui/TableViewCell.h"
#include "ui/TextView.h"

namespace kv::test {
namespace {

std::shared_ptr<ViewController> topScreen() { return AppDelegate::shared()->navigationController()->topViewController(); }

template <class Screen>
std::shared_ptr<Screen> topAs() {
    return std::dynamic_pointer_cast<Screen>(topScreen());
}

// The first Button labelled `label` inside `inside`.
std::shared_ptr<Button> buttonLabelled(View& inside, const std::string& label) {
    if (auto button = std::dynamic_pointer_cast<Button>(inside.shared_from_this());
        button && button->accessibilityLabel() == label)
        return button;
    for (const auto& child : inside.subviews())
        if (auto found = buttonLabelled(*child, label)) return found;
    return nullptr;
}

// 阿芳's bask post of the picture book 阿梅 gave her, without comments.
Value baskPost(const std::string& id = "51") {
    return Value::dictionary(
        {{"displayShaInfo", Value::dictionary({{"content", "收到的绘本"}, {"createTm", "20241211120000000"},
                                               {"disShareId", id}, {"key", "k" + id}, {"fileNames", Value::array()},
                                               {"title", "绘本"}})},
         {"displayShaUser", Value::dictionary({{"true_name", "阿芳"}, {"userid", "10003"}, {"username", "138"}})},
         {"donatorInfo", Value::dictionary({{"true_name", "阿梅"}})},
         {"comments", Value::dictionary({{"comments", Value::array()}})}});
}

class HomeTypingEnds : public HomeLoopbackTest {
  protected:
    void SetUp() override {
        HomeLoopbackTest::SetUp();
        WeChatKit::shared()->setWXAppInstalled(true);  // the article's bar then has 转发
        storeChoice("GOODS", "11", "闲置");
        logInStored("10001", "T1");
        showApp();
        waitForRequests(ApiType::ChannelTemplates, 1);
    }
    void TearDown() override {
        WeChatKit::shared()->setWXAppInstalled(false);
        HomeLoopbackTest::TearDown();
    }
    // 频道, the drawer's 爱在当下, the article's row, its 评论.
    void reachArticleBar() {
        Value article = Value::dictionary({{"id", "88"}, {"_type", "1"}, {"title", "旧书新生"}, {"content", "孩子们挑书。"},
                                           {"createTm", "20241101120000000"}, {"state", "ON"}, {"imgs", Value::array()}});
        const Value relations = Value::dictionary({{"commentNum", "5"}, {"isRelation", "false"}, {"relationNum", "2"}});
        server->answer(ApiType::DiscoveryList,
                       ScriptedAnswer::envelope(Value::dictionary(
                           {{"infos", Value::array({Value::dictionary({{"detailInfo", article}, {"relateToInfo", relations}})})}})));
        server->answer(ApiType::Templates, ScriptedAnswer::envelope(templateList({"ADV"})));
        server->answer(ApiType::DiscoveryDetail,
                       ScriptedAnswer::envelope(Value::dictionary(
                           {{"detailInfo", article}, {"infoImgs", Value::array()}, {"relateToInfo", relations}})));
        ASSERT_TRUE(app->driver->tap(*app->driver->findByAccessibilityLabel("频道")).ok());
        RunLoop::main().advance(1);
        ASSERT_TRUE(app->driver->waitForTouchable("爱在当下"));
        ASSERT_TRUE(app->driver->tap("爱在当下").ok());
        RunLoop::main().advance(1);
        std::shared_ptr<DiscoveryViewController> list;
        // The banners come after the list and push its rows down: the finger waits for them.
        ASSERT_TRUE(waitFor([&] {
            return (list = topAs<DiscoveryViewController>()) && !list->loading && list->tableViewHeaderView;
        }));
        auto row = scrollTableToRow(*list->discoveryTable, IndexPath::forRow(0, 0));
        ASSERT_TRUE(row);
        ASSERT_TRUE(app->driver->tap(*row));
        std::shared_ptr<ShareInfonewViewController> page;
        ASSERT_TRUE(waitFor([&] { return (page = topAs<ShareInfonewViewController>()) && !page->loadingArticle; }));
        ASSERT_TRUE(app->driver->waitForTouchable("5评论"));
        ASSERT_TRUE(app->driver->tap(*page->commentButton).ok());
        settle();
    }
    // The bask posts on the home stack (nothing in the app opens them), the first post's 评论.
    void reachBaskBar(const Value& posts = Value::array({baskPost()})) {
        server->answer(ApiType::BaskExhibition, ScriptedAnswer::envelope(posts));
        AppDelegate::shared()->navigationController()->pushViewController(AllExhibitionDonationsViewController::init(),
                                                                          false);
        RunLoop::main().advance(1);
        ASSERT_TRUE(waitForRequests(ApiType::BaskExhibition, 1));
        auto comment = baskComment();
        ASSERT_TRUE(comment);
        ASSERT_TRUE(app->driver->tap(*comment).ok());
        settle();
    }
    // The 评论 of a post (the first unless told).
    static std::shared_ptr<View> baskComment(long row = 0) {
        auto bask = topAs<AllExhibitionDonationsViewController>();
        auto cell = bask ? scrollTableToRow(*bask->baskDisplayTableView(), IndexPath::forRow(row, 0)) : nullptr;
        return cell ? buttonLabelled(*cell, "评论") : nullptr;
    }
};

TEST_F(HomeTypingEnds, ATouchBesideOrSendOnEachCommentBarPutsTheKeyboardAway) {
    auto bar = [](Driver&) -> std::shared_ptr<View> {
        auto screen = std::dynamic_pointer_cast<SendMessageBaseViewController>(topScreen());
        return screen ? screen->messageTextView()->internalTextView() : nullptr;
    };
    // With the keys the bar went below the page and its text let them go.
    auto barGone = []() {
        auto screen = std::dynamic_pointer_cast<SendMessageBaseViewController>(topScreen());
        ASSERT_TRUE(screen);
        const auto& sendBar = screen->sendMessageView();
        EXPECT_TRUE(sendBar->isHidden() || sendBar->frame().minY() >= screen->view()->bounds().height())
            << "the bar still stands at y " << sendBar->frame().minY();
        EXPECT_FALSE(screen->messageTextView()->internalTextView()->isFirstResponder());
    };
    const std::vector<TypingEndRow> rows = {
        {"home-article-comment-beside", [this](Driver&) { reachArticleBar(); }, bar, "hao", TypingEndWay::TouchAt,
         Point{160, 200}, {}, "",
         [barGone](Driver&) -> std::shared_ptr<View> {
             barGone();
             return topAs<ShareInfonewViewController>()->shareButton;
         },
         acts::until("the share sheet up", [] {
             auto page = topAs<ShareInfonewViewController>();
             return page && page->shareSheet != nullptr;
         })},
        {"home-bask-comment-beside", [this](Driver&) { reachBaskBar(); }, bar, "hao", TypingEndWay::TouchAt,
         Point{160, 200}, {}, "",
         [barGone](Driver&) {
             barGone();
             return baskComment();
         },
         acts::focuses(bar)},
        // 发送 sends what was typed on the first of three posts and empties
        // the bar; the answer, landing with the clock still, draws the list
        // again, and the third post's 评论, under the former keys, opens the
        // bar on that post.
        sendRow(
            "home-bask-comment-send",
            [this](Driver&) { reachBaskBar(Value::array({baskPost("51"), baskPost("52"), baskPost("53")})); }, bar,
            [barGone](Driver&) {
                barGone();
                EXPECT_TRUE(waitForAnswers());
                return baskComment(2);
            },
            [bar](Driver& driver) -> ::testing::AssertionResult {
                if (auto focused = acts::focuses(bar)(driver); !focused) return focused;
                if (const long post = topAs<AllExhibitionDonationsViewController>()->cellTag; post != 2)
                    return ::testing::AssertionFailure() << "the bar comments on post " << post;
                return ::testing::AssertionSuccess();
            }),
    };
    server->answer(ApiType::PostComment, ScriptedAnswer::envelope());
    expectEachRowEndsTyping(*app->driver, rows, [] {
        AppDelegate::shared()->navigationController()->popToRootViewControllerAnimated(false);
        RunLoop::main().advance(1);
    });
    const auto sent = server->requestsOfType(ApiType::PostComment);
    ASSERT_EQ(sent.size(), 1u) << "a touch beside sends nothing, 发送 once";
    EXPECT_EQ(sent[0].field("content"), "hao");
    EXPECT_EQ(sent[0].field("key"), "51");
}

// The drawer keeps a bask list of its own (nothing in the app shows it: the
// test pushes it over the drawer). Typing in that list's bar ends when the
// drawer comes back on screen: the member's 返回 puts the keys and the bar
// away, and the drawer's row that lay under the keys answers the next tap.
class DrawerTypingEnds : public HomeTypingEnds, protected DrawerViewControllerDelegate {
  protected:
    void drawerViewControllerDidSelectRowAtIndexPath(DrawerViewController&, const IndexPath& path) override {
        picked.push_back(path);
    }
    void reachDrawersBaskBar() {
        server->answer(ApiType::BaskExhibition, ScriptedAnswer::envelope(Value::array({baskPost()})));
        drawer = DrawerViewController::init();
        drawer->delegate = this;
        auto stack = AppDelegate::shared()->navigationController();
        stack->pushViewController(drawer, false);
        RunLoop::main().advance(1);
        stack->pushViewController(drawer->exhibition, false);
        RunLoop::main().advance(1);
        ASSERT_TRUE(waitFor([&] { return drawer->exhibition->allBaskExhibitionDArr.size() == 1; }));
        settle();
        auto comment = baskComment();
        ASSERT_TRUE(comment);
        ASSERT_TRUE(app->driver->tap(*comment).ok());
        settle();
    }
    std::shared_ptr<View> drawerRow(const std::string& title) {
        for (const auto& text : app->driver->findAllByText(title))
            for (auto* up = text.get(); up; up = up->superview())
                if (auto* cell = dynamic_cast<TableViewCell*>(up)) return cell->shared_from_this();
        return nullptr;
    }
    std::shared_ptr<DrawerViewController> drawer;
    std::vector<IndexPath> picked;
};

TEST_F(DrawerTypingEnds, BackOnTheDrawerPutsItsBaskBarAwayAndItsRowTakesTheNextTap) {
    const TypingEndRow row{
        "home-drawer-bask-back",
        [this](Driver&) { reachDrawersBaskBar(); },
        [this](Driver&) -> std::shared_ptr<View> { return drawer->exhibition->messageTextView()->internalTextView(); },
        "hao",
        TypingEndWay::TouchAt,
        Point{},
        [this](Driver&) {
            // The list's own back arrow, else the bar's.
            auto item = drawer->exhibition->navigationItem()->leftBarButtonItem();
            std::shared_ptr<View> back = item ? item->view() : nullptr;
            if (!back) back = AppDelegate::shared()->navigationController()->navigationBar()->backButton();
            return back ? back->convertRectTo(back->bounds(), nullptr).center() : Point{};
        },
        "",
        [this](Driver&) -> std::shared_ptr<View> {
            EXPECT_EQ(topScreen(), drawer) << "返回 leads back to the drawer";
            EXPECT_TRUE(drawer->exhibition->sendMessageView()->isHidden()) << "the list's bar stays up";
            EXPECT_FALSE(drawer->exhibition->messageTextView()->internalTextView()->isFirstResponder());
            // 主题活动 is the drawer's lowest row, its lower part under the former keys.
            return drawerRow("主题活动");
        },
        acts::until("the drawer's 主题活动 passed on", [this] {
            return picked.size() == 1 && picked[0].section == 1 && picked[0].row == 1;
        })};
    EXPECT_TRUE(endsTyping(*app->driver, row));
    RunLoop::main().advance(1);
    EXPECT_TRUE(server->requestsOfType(ApiType::PostComment).empty()) << "nothing sent";
    drawer->delegate = nullptr;
}

// The tag home container as a drawer holds it, the first page of its stack,
// showing the bask posts (nothing in the app shows them there). The drawer
// toggle in its bar puts the bask list's comment bar away with the keyboard,
// whatever was typed, and sends nothing.
class HomeContainerTypingEnds : public comments_test::LoopbackFixture {
  protected:
    void SetUp() override {
        LoopbackFixture::SetUp();
        api.answer(ApiType::BaskExhibition, ScriptedAnswer::envelope(Value::array({baskPost()})));
        container = std::make_shared<HomeViewController>();
        navigation->setViewControllers({container}, false);
        driver->settle();
        container->addViewControllerAsChildViewController(container->allexhibitionDonationsVC());
        container->setMainViewForChildViewController(container->allexhibitionDonationsVC());
        ASSERT_TRUE(until([&] { return container->allexhibitionDonationsVC()->allBaskExhibitionDArr.size() == 1; }));
    }
    void TearDown() override {
        container.reset();
        LoopbackFixture::TearDown();
    }
    std::shared_ptr<View> baskComment() {
        auto cell = scrollTableToRow(*container->allexhibitionDonationsVC()->baskDisplayTableView(), {0, 0});
        driver->settle();
        return cell ? buttonLabelled(*cell, "评论") : nullptr;
    }
    std::shared_ptr<HomeViewController> container;
};

TEST_F(HomeContainerTypingEnds, TheDrawerTogglePutsTheBaskBarAwayWithTheKeyboard) {
    auto bask = container->allexhibitionDonationsVC();
    const test::TypingEndRow row{
        "home-container-drawer-toggle",
        [this](Driver&) {
            auto comment = baskComment();
            ASSERT_TRUE(comment);
            ASSERT_TRUE(driver->tap(*comment).ok());
            driver->settle();
        },
        [bask](Driver&) -> std::shared_ptr<View> { return bask->messageTextView()->internalTextView(); },
        "hao",
        test::TypingEndWay::TouchAt,
        Point{},
        [this](Driver&) {
            const auto& toggle = container->leftBarButton();
            return toggle->convertRectTo(toggle->bounds(), nullptr).center();
        },
        "",
        [this](Driver&) { return baskComment(); },
        test::acts::focuses(
            [bask](Driver&) -> std::shared_ptr<View> { return bask->messageTextView()->internalTextView(); })};
    EXPECT_TRUE(test::endsTyping(*driver, row));
    // The post's 评论 brought the bar back; the toggle puts it away again.
    const auto& toggle = container->leftBarButton();
    ASSERT_TRUE(driver->tapAt(toggle->convertRectTo(toggle->bounds(), nullptr).center()).ok());
    driver->settle();
    EXPECT_FALSE(Keyboard::shared()->isVisible());
    EXPECT_TRUE(bask->sendMessageView()->isHidden());
    EXPECT_FALSE(driver->showsText("hao")) << "the bar is not drawn";
    EXPECT_FALSE(driver->showsText("发送"));
    RunLoop::main().advance(1);
    EXPECT_TRUE(api.requestsOfType(ApiType::PostComment).empty()) << "nothing sent";
    // Pushed over another page, the container keeps the way back instead.
    auto pushed = std::make_shared<HomeViewController>();
    ASSERT_TRUE(navigation->pushViewController(pushed, false));
    driver->settle();
    EXPECT_FALSE(pushed->navigationItem()->leftBarButtonItem());
    auto back = navigation->navigationBar()->backButton();
    ASSERT_TRUE(back);
    EXPECT_TRUE(driver->canTakeFinger(*back).ok());
}

}  // namespace
}  // namespace kv::test

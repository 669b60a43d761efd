// A member's pace against the sample world of the sandbox, in the app's own
// window and tab bar: the next control a member taps 0.4 s after the last tap
// acts on that first touch, whatever the last tap changed (an alert's button,
// a guard's answer as a success or a refusal, a back, a bar leaving with the
// keyboard); the drawn keys typed 0.12 s apart right after an alert type every
// letter; a nervous double tap on 发送 of every bar that goes away with it
// sends once and opens nothing the bar covered, with a refusal between too.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "../../../support/DoubleTaps.h"
#include "../../../support/FingerTyping.h"
#include "../../../support/TypingEnds.h"
#include "../../../support/Waiting.h"
#include "../../Foundation/integration/api_client_support.h"
#include "Activities/CampaignDonationsMainVC.h"
#include "Comments/BaseCommentKeyBoardVC.h"
#include "Comments/CommentBaseVC.h"
#include "Comments/EmotionsModule.h"
#include "Comments/QSMessageInputView.h"
#include "Comments/SendMessageBaseViewController.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NetController.h"
#include "Foundation/ScreenRegistry.h"
#include "Home/ChannelPlateListModel.h"
#include "Home/ShareMasterViewController.h"
#include "Home/SharePlateViewController.h"
#include "Shell/AppDelegate.h"
#include "Shell/TavorTabBarController.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "foundation/TimeZone.h"
#include "foundation/UserDefaults.h"
#include "media/Bitmap.h"
#include "ui/ActionSheet.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Driver.h"
#include "ui/Keyboard.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/PopupContainer.h"
#include "ui/Renderer.h"
#include "ui/TextDriving.h"
#include "ui/TextInput.h"
#include "ui/TipLog.h"
#include "ui/Window.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

class MemberPace : public test::ApiClientFixture {
  public:
    void SetUp() override {
        ApiClientFixture::SetUp();
        RunLoop::main().useManualClock();
        TimeZone::setDevice(TimeZone::fixed(8 * 3600));
        // The sample world `make run` serves, chosen by the requests' fields.
        net.reset();
        SharedInstance<NetController>::reset();
        test::ApiServer::Options options;
        options.dataDir = std::string(KV_SOURCE_DIR) + "/tests/support/sandbox-data";
        server = std::make_unique<test::ApiServer>(options);
        ASSERT_TRUE(server->start());
        NetController::setApiBaseAddress(server->baseUrl());
        net = NetController::sharedNetController();
        if (!CUserInfoDTO::instance()) CUserInfoDTO::init();
        logInStored("10001", "sandbox-ticket-10001");
        auto user = UserModel::sharedUser();
        user->setUserName(std::string("13800000000"));
        user->xmppServerAddress = "127.0.0.1:9";  // no chat server here
        user->true_name = "小林";
        user->nickName = std::string("小林");
        ChannelChoice{"GOODSPLATE", "11", "闲置好物", "", ""}.store();
        app = std::make_unique<test::AppWindow>();
        driver = app->driver.get();
        ASSERT_TRUE(test::waitForAnswers());
        driver->settle();
    }
    void TearDown() override {
        if (driver) {
            driver->settle();
            while (driving::topAlert() && driving::pressAlertButtonAtIndex(*driver, 0).ok()) driver->settle();
        }
        app.reset();
        ApiClientFixture::TearDown();
    }

    std::shared_ptr<NavigationController> stack() const { return AppDelegate::shared()->navigationController(); }
    // A screen the tours open by name, pushed on the shown tab's stack, its first answers in.
    void open(const std::string& name, std::vector<std::pair<std::string, std::string>> arguments) {
        auto made = ScreenRegistry::shared().make(name, ScreenArguments(std::move(arguments)));
        ASSERT_TRUE(made.ok()) << name;
        stack()->pushViewController(made->controller, false);
        ASSERT_TRUE(test::waitForAnswers());
        driver->settle();
    }
    // The member's next tap: Driver::kMemberPace after the last one lifted,
    // on what lies there then. The control must take the finger at that
    // moment (a member does not wait longer) and the window must not drop it.
    ::testing::AssertionResult atPace(const View& control, double pace = Driver::kMemberPace) {
        driver->waitSinceLastTap(pace);
        if (Status why = driver->canTakeFinger(control); !why)
            return ::testing::AssertionFailure() << pace << " s after the last tap: " << why.error().localizedDescription;
        const std::uint64_t dropped = app->window->droppedTouchCount();
        if (Status s = driver->tapNow(control); !s) return ::testing::AssertionFailure() << s.error().localizedDescription;
        if (app->window->droppedTouchCount() != dropped) return ::testing::AssertionFailure() << "the window dropped the tap";
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult atPace(std::string_view text, double pace = Driver::kMemberPace) {
        auto control = driver->findByText(text);
        if (!control) control = driver->findByAccessibilityLabel(text);
        if (!control) return ::testing::AssertionFailure() << "nothing shows " << text;
        return atPace(*control, pace);
    }
    // An answer lands while the clock stands, as an answer on a quick line does.
    static ::testing::AssertionResult answered() {
        if (!test::waitForAnswers()) return ::testing::AssertionFailure() << "an answer never came";
        return ::testing::AssertionSuccess();
    }
    // The drawn keys of `word` at `pace`, the first `pace` after the last tap.
    ::testing::AssertionResult typeAtPace(const std::string& word, double pace) {
        for (char c : word) {
            auto key = test::drawnKey(std::string(1, c));
            if (!key) return ::testing::AssertionFailure() << "no drawn key " << c;
            if (auto tapped = atPace(*key, pace); !tapped) return tapped << " (the key " << c << ")";
        }
        return ::testing::AssertionSuccess();
    }
    std::shared_ptr<ViewController> top() const { return stack()->topViewController(); }

    using ApiClientFixture::server;
    std::unique_ptr<test::AppWindow> app;
    Driver* driver = nullptr;
};

// Each row: the road to a change made by the member's last tap, then the next
// control tapped 0.4 s after that tap, and what it must have done.
struct PaceRow {
    const char* name;
    std::function<void(MemberPace&)> run;
};

std::ostream& operator<<(std::ostream& out, const PaceRow& row) {
    return out << row.name;
}

// The way back a finger takes from the top screen: its own left bar button, else the bar's back button.
std::shared_ptr<View> backControl(ViewController& screen, NavigationController& stack) {
    auto item = screen.navigationItem()->leftBarButtonItem();
    if (!item && !screen.navigationItem()->leftBarButtonItems().empty())
        item = screen.navigationItem()->leftBarButtonItems().front();
    if (item && item->view()) return item->view();
    return stack.navigationBar()->backButton();
}

// The campaign of the sample world, its first answers in.
std::shared_ptr<CampaignDonationsMainVC> openCampaign(MemberPace& t) {
    t.open("CampaignDonationsMainVC", {{"id", "88"}});
    auto page = std::dynamic_pointer_cast<CampaignDonationsMainVC>(t.top());
    EXPECT_TRUE(page && t.driver->waitForText("我要捐赠"));
    return page;
}

// 赞 on the campaign, its answer in while the clock stands.
void praise(MemberPace& t, CampaignDonationsMainVC& page) {
    ASSERT_TRUE(t.driver->tap(*page.praiseButton).ok());
    ASSERT_TRUE(t.answered());
}

// The text of the input that has the keyboard.
std::string typedText() {
    TextInput* input = Keyboard::shared()->client();
    return input ? input->text() : std::string("(no input has the keyboard)");
}

const std::vector<PaceRow>& rows() {
    static const std::vector<PaceRow> all = {
        {"the channel panel's crown after a back",
         [](MemberPace& t) {
             auto introduction = t.driver->findByAccessibilityLabel("频道介绍");
             ASSERT_TRUE(introduction);
             ASSERT_TRUE(t.driver->tap(*introduction).ok());
             ASSERT_TRUE(t.driver->waitUntil([&] { return t.top() != t.stack()->viewControllers().front(); }));
             ASSERT_TRUE(t.answered());
             t.driver->settle();
             auto back = backControl(*t.top(), *t.stack());
             ASSERT_TRUE(back);
             ASSERT_TRUE(t.driver->tap(*back).ok());
             ASSERT_TRUE(t.atPace("分享达人"));
             EXPECT_TRUE(t.driver->waitUntil([&] { return std::dynamic_pointer_cast<ShareMasterViewController>(t.top()) != nullptr; }))
                 << "the masters never opened";
         }},
        {"the campaign's 我要捐赠 after a praise's success",
         [](MemberPace& t) {
             auto page = openCampaign(t);
             ASSERT_TRUE(page);
             praise(t, *page);
             ASSERT_TRUE(page->praiseButton->isSelected()) << "the praise was not taken";
             ASSERT_TRUE(t.atPace("我要捐赠"));
             EXPECT_TRUE(t.driver->waitForText("写下你的捐赠故事吧")) << "the gift never opened";
         }},
        {"the campaign's comment count after a praise's success",
         [](MemberPace& t) {
             auto page = openCampaign(t);
             ASSERT_TRUE(page);
             praise(t, *page);
             ASSERT_TRUE(t.atPace(*page->rightBarButton));
             EXPECT_TRUE(t.driver->waitUntil([&] { return t.top() != page; })) << "the comments never opened";
         }},
        {"the campaign's 我要捐赠 after a praise's refusal",
         [](MemberPace& t) {
             auto page = openCampaign(t);
             ASSERT_TRUE(page);
             t.server->answerOnce(ApiType::Praise, ScriptedAnswer::envelope(Value::dictionary(), 0, "操作太频繁"));
             praise(t, *page);
             ASSERT_FALSE(page->praiseButton->isSelected());
             // A refusal told in an alert is closed at the member's pace first.
             if (auto alert = driving::topAlert()) {
                 ASSERT_TRUE(t.atPace(*alert->buttonAtIndex(0)));
                 ASSERT_TRUE(t.driver->waitUntil([&] { return !driving::topAlert(); })) << "the alert's button did nothing";
             }
             ASSERT_TRUE(t.atPace("我要捐赠"));
             EXPECT_TRUE(t.driver->waitForText("写下你的捐赠故事吧")) << "the gift never opened";
         }},
        {"the drawn keys after the campaign's rules alert",
         [](MemberPace& t) {
             (void)UserDefaults::standard()->removeObjectForKey(CommentBaseVC::rulesShownKey());
             auto page = openCampaign(t);
             ASSERT_TRUE(page);
             ASSERT_TRUE(t.driver->tap(*page->messageTextView()).ok());
             ASSERT_TRUE(t.driver->waitForText("请您注意言辞"));
             ASSERT_TRUE(t.atPace("确认"));
             ASSERT_TRUE(t.typeAtPace("hello", 0.12));
             EXPECT_EQ(page->messageTextView()->text(), "hello");
         }},
        {"the drawn keys after the request's civility notice",
         [](MemberPace& t) {
             (void)UserDefaults::standard()->removeObjectForKey(CommentBaseVC::rulesShownKey());
             t.open("RequestDonationSDetailVC", {{"id", "3001"}});
             ASSERT_TRUE(t.driver->tap("评论").ok());
             ASSERT_TRUE(t.driver->waitForText("请您注意言辞"));
             ASSERT_TRUE(t.atPace("确认"));
             ASSERT_TRUE(t.typeAtPace("hello", 0.12));
             EXPECT_EQ(typedText(), "hello");
         }},
        {"the wish's 更多 after 发送 took the bar and the keyboard",
         [](MemberPace& t) {
             t.open("detailWishViewController", {{"id", "5001"}});
             ASSERT_TRUE(t.driver->tap(*t.driver->findByAccessibilityLabel("添加评论")).ok());
             t.driver->settle();
             if (t.driver->showsText("请您注意言辞")) {
                 ASSERT_TRUE(t.driver->tap("确认").ok());
             }
             ASSERT_TRUE(driving::typeText("还需要吗").ok());
             ASSERT_TRUE(t.driver->tap("发送").ok());
             ASSERT_TRUE(t.answered());
             ASSERT_TRUE(t.atPace("更多"));
             EXPECT_TRUE(t.driver->waitForText("取消")) << "the share sheet never opened";
         }},
        {"the calendar's 立即申请 after its card's close",
         [](MemberPace& t) {
             t.open("CalendarDetailViewController", {{"id", "301"}});
             ASSERT_TRUE(t.driver->tap("立即申请").ok());
             t.driver->settle();
             auto container = PopupContainer::shared();
             ASSERT_TRUE(container->isShowing() && container->closeButton());
             ASSERT_TRUE(t.driver->tap(*container->closeButton()).ok());
             ASSERT_TRUE(t.atPace("立即申请"));
             EXPECT_TRUE(t.driver->waitUntil([&] { return container->isShowing(); })) << "the card never came again";
             container->hide(false);
         }},
        {"删除成功!'s 确定, then 添加 after an alert's 确定",
         [](MemberPace& t) {
             t.open("DirectionTableViewController", {});
             ASSERT_TRUE(t.driver->tap("删除").ok());
             ASSERT_TRUE(t.driver->waitForText("是否确认删除"));
             ASSERT_TRUE(t.driver->tap("确认").ok());
             ASSERT_TRUE(t.answered());
             ASSERT_TRUE(t.driver->showsText("删除成功!") || t.driver->seenText("删除成功!"));
             ASSERT_TRUE(t.atPace("确定"));
             ASSERT_TRUE(t.driver->waitUntil([&] { return !driving::topAlert(); })) << "删除成功! stayed";
             const auto book = t.top();
             ASSERT_TRUE(t.atPace("添加"));
             EXPECT_TRUE(t.driver->waitUntil([&] { return t.top() != book; })) << "添加 opened nothing";
         }},
    };
    return all;
}

class MemberPaceRows : public MemberPace, public ::testing::WithParamInterface<PaceRow> {};

TEST_P(MemberPaceRows, TheNextTapActsOnItsFirstTouch) {
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Rows, MemberPaceRows, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<PaceRow>& info) { return "row" + std::to_string(info.index); });

// Every comment or letter bar of the app, one row a screen. The rows are the
// registered screens (and tab roots) that stand on one of the two input-bar
// bases; `TheRowsAreEveryBarTheAppRegisters` walks the screen registry and
// fails for a bar with no row. Each row reaches its screen and names the
// control a member taps to bring the bar up (a 评论 button, the field itself).
struct SendBarRow {
    const char* name;
    // The registered class the row stands for (null: a tab's root, reached by its tab).
    const char* screen;
    std::function<void(MemberPace&)> reach;
    // What the member taps to bring the bar up, on the screen reached.
    std::function<std::shared_ptr<View>(MemberPace&)> opener;
    int type = ApiType::PostComment;
    // Whether 发送 takes the bar away (a conversation's bar stays for the next letter).
    bool barGoes = true;
};

std::ostream& operator<<(std::ostream& out, const SendBarRow& row) {
    return out << row.name;
}

// The control a member sees by its words or, for a picture, its spoken name.
std::shared_ptr<View> shown(MemberPace& t, std::string_view words) {
    std::shared_ptr<View> found;
    t.driver->waitUntil([&] {
        found = t.driver->findByText(words);
        if (!found) found = t.driver->findByAccessibilityLabel(words);
        return found != nullptr;
    });
    return found;
}

template <class Screen>
std::shared_ptr<Screen> topAs(MemberPace& t) {
    return std::dynamic_pointer_cast<Screen>(t.top());
}

// A registered screen opened as the tours open it.
std::function<void(MemberPace&)> opened(std::string name, std::vector<std::pair<std::string, std::string>> arguments = {}) {
    return [name, arguments](MemberPace& t) { t.open(name, arguments); };
}
// The opener shown by its words.
std::function<std::shared_ptr<View>(MemberPace&)> words(std::string text) {
    return [text](MemberPace& t) { return shown(t, text); };
}
// The bar's own field, on either base.
std::shared_ptr<View> barField(MemberPace& t) {
    if (auto screen = topAs<BaseCommentKeyBoardVC>(t); screen && screen->chatInputView)
        return screen->chatInputView->textView;
    if (auto screen = topAs<SendMessageBaseViewController>(t)) return screen->messageTextView();
    return nullptr;
}
// The tab's root, by the tab's title, its first answers in.
std::function<void(MemberPace&)> tab(std::string title) {
    return [title](MemberPace& t) {
        ASSERT_TRUE(t.driver->tap(title).ok()) << title;
        ASSERT_TRUE(t.answered());
        t.driver->settle();
    };
}

const std::vector<SendBarRow>& sendBarRows() {
    static const std::vector<SendBarRow> all = {
        {"DiscoveryComments", "DiscoveryCommViewController", opened("DiscoveryCommViewController", {{"id", "88"}}), words("评论")},
        {"Article", "ShareInfonewViewController", opened("ShareInfonewViewController", {{"id", "88"}}), words("评论")},
        {"WishDetail", "detailWishViewController", opened("detailWishViewController", {{"id", "5001"}}), words("添加评论")},
        {"BaskPosts", "AllExhibitionDonationsViewController", opened("AllExhibitionDonationsViewController"), words("评论")},
        {"Campaign", "CampaignDonationsMainVC", opened("CampaignDonationsMainVC", {{"id", "88"}}), barField},
        {"CampaignComments", "CommentsVC", opened("CommentsVC", {{"id", "88"}}), words("写评论")},
        {"ShareDetail", "DonationDetailViewController", opened("DonationDetailViewController", {{"id", "2002"}}), words("评论")},
        {"ShareDetailMore", "MoreDonationDetailViewController",
         opened("MoreDonationDetailViewController", {{"id", "2002"}, {"createTm", "20241202103000000"}}), words("评论")},
        {"FinishedShare", "SuccessDonationDetailViewController", opened("SuccessDonationDetailViewController", {{"id", "2008"}}),
         words("评论")},
        {"FinishedShareMore", "MoreSuccessDonationDetailViewController",
         opened("MoreSuccessDonationDetailViewController", {{"id", "2007"}}), words("评论")},
        {"RequestDetail", "RequestDonationSDetailVC", opened("RequestDonationSDetailVC", {{"id", "3001"}}), words("评论")},
        {"OwnerDetail", "RequestDonationSDetailVC", opened("RequestDonationSDetailVC", {{"id", "30430"}}), words("评论")},
        {"RequestComments", "ApplyingDetailViewController", opened("ApplyingDetailViewController", {{"id", "3001"}}),
         words("评论")},
        {"ShareDetailWithPhotos", "moreShareDetailViewController", opened("moreShareDetailViewController", {{"id", "2001"}}),
         barField},
        {"SoldShare", "SellShareVC", opened("SellShareVC", {{"id", "3101"}}), barField},
        {"CalendarDetail", "CalendarDetailViewController", opened("CalendarDetailViewController", {{"id", "301"}}), barField},
        {"ActivityShareDetail", "DIYActivitysShareDetailVC", opened("DIYActivitysShareDetailVC", {{"id", "2003"}}), barField},
        {"CirclePost", "detailCircleMessageVC", opened("detailCircleMessageVC", {{"snapshotId", "9107"}}), words("评论")},
        {"FriendCircle", "FriendFeedinfoViewController", opened("FriendFeedinfoViewController"), words("     评论")},
        {"MemberCircle", "OtherCommuntiyViewController",
         opened("OtherCommuntiyViewController", {{"otherUserId", "10002"}, {"otherNickName", "阿梅"}}), words("评论")},
        {"Feed", nullptr, tab("分享圈"), words("评论")},
        {"FeedbackPost", "AboutUsDetailViewController", opened("AboutUsDetailViewController", {{"id", "fb1"}}), barField},
        {"Team", "MessageDetailPublicViewController", opened("MessageDetailPublicViewController"), barField,
         ApiType::Feedback},
        {"Letter", "MessageDetailViewController",
         [](MemberPace& t) {
             ASSERT_TRUE(t.driver->tap("消息").ok());
             ASSERT_TRUE(t.driver->waitForTouchable("站内信"));
             ASSERT_TRUE(t.driver->tap("站内信").ok());
             ASSERT_TRUE(t.driver->waitForTouchable("阿芳"));
             ASSERT_TRUE(t.driver->tap("阿芳").ok());
             ASSERT_TRUE(t.driver->waitUntil([&] { return topAs<BaseCommentKeyBoardVC>(t) != nullptr; }));
             ASSERT_TRUE(t.answered());
             t.driver->settle();
         },
         barField, ApiType::MessageReply, false},
    };
    return all;
}

// Bars the registry walk finds that have no row, and why.
const std::map<std::string, std::string>& barsWithoutARow() {
    static const std::map<std::string, std::string> why = {
        {"ChatViewController",
         "a chat message leaves the bar as it goes, before any answer (the chat server's stream, not the service)"},
        {"SharingCommunityViewController", "the second tab's root: its bar is the row Feed, reached by its tab"},
    };
    return why;
}

// The rows stand for every screen of the app whose view stands on one of the
// two input-bar bases: each registered screen is made (by the arguments its
// row opens it with, else none) and its class read.
TEST_F(MemberPace, TheSendBarRowsAreEveryBarTheAppRegisters) {
    std::set<std::string> named;
    for (const SendBarRow& row : sendBarRows())
        if (row.screen) named.insert(row.screen);
    const ScreenRegistry& registry = ScreenRegistry::shared();
    std::set<std::string> bars;
    for (const std::string& name : registry.classNames()) {
        auto made = registry.make(name, ScreenArguments());
        if (!made) continue;
        auto controller = made->controller;
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(controller))
            controller = navigation->viewControllers().empty() ? nullptr : navigation->viewControllers().front();
        if (std::dynamic_pointer_cast<BaseCommentKeyBoardVC>(controller) ||
            std::dynamic_pointer_cast<SendMessageBaseViewController>(controller))
            bars.insert(name);
    }
    for (const std::string& name : bars)
        EXPECT_TRUE(named.count(name) || barsWithoutARow().count(name)) << name << " has a bar and no row";
    // The tabs' roots, reached by their tabs: one row each that has a bar.
    std::size_t rootBars = 0;
    for (const auto& shown : AppDelegate::shared()->tab()->viewControllers()) {
        auto navigation = std::dynamic_pointer_cast<NavigationController>(shown);
        auto root = navigation && !navigation->viewControllers().empty() ? navigation->viewControllers().front() : shown;
        rootBars += std::dynamic_pointer_cast<BaseCommentKeyBoardVC>(root) ||
                    std::dynamic_pointer_cast<SendMessageBaseViewController>(root);
    }
    const auto tabRows = std::count_if(sendBarRows().begin(), sendBarRows().end(),
                                       [](const SendBarRow& row) { return row.screen == nullptr; });
    EXPECT_EQ(rootBars, static_cast<std::size_t>(tabRows)) << "a tab's root with a bar has no row";
    for (const std::string& name : named) EXPECT_TRUE(bars.count(name)) << "the row of " << name << " names no bar";
    std::cout << "[ bars ] " << bars.size() << " registered screens with a bar, " << sendBarRows().size() << " rows\n";
}

// The member's next tap on `control`, `pace` after the last, where a finger
// lands: inside it, off its centre. It must act (the window keeps it).
::testing::AssertionResult fingerOn(MemberPace& t, const View& control, double pace = Driver::kMemberPace) {
    t.driver->waitSinceLastTap(pace);
    if (Status why = t.driver->canTakeFinger(control); !why)
        return ::testing::AssertionFailure() << pace << " s after the last tap: " << why.error().localizedDescription;
    const Point at = test::offCentre(test::keyFrame(control), std::nullopt, 0.5, 0.6, 2.4);
    auto window = t.driver->windowAt(at);
    if (!window) return ::testing::AssertionFailure() << "no window under the finger";
    const std::uint64_t dropped = window->droppedTouchCount();
    if (Status s = t.driver->tapAt(at); !s) return ::testing::AssertionFailure() << s.error().localizedDescription;
    if (window->droppedTouchCount() != dropped) return ::testing::AssertionFailure() << "the window dropped the tap";
    return ::testing::AssertionSuccess();
}

// Once an answer is in: its alert closed at the member's pace, then the
// opener at his pace where the keys went with the bar. Whether it brought keys.
::testing::AssertionResult barBackAtPace(MemberPace& t, const SendBarRow& row) {
    while (auto alert = driving::topAlert()) {
        if (auto closed = fingerOn(t, *alert->buttonAtIndex(0)); !closed) return closed << " (the alert's button)";
        t.driver->settle();
    }
    if (Keyboard::shared()->isVisible()) return ::testing::AssertionSuccess();
    auto opener = row.opener(t);
    if (!opener) return ::testing::AssertionFailure() << "nothing brings the bar up";
    if (auto tapped = fingerOn(t, *opener); !tapped) return tapped << " (the opener)";
    t.driver->settle();
    if (!Keyboard::shared()->isVisible()) return ::testing::AssertionFailure() << "the opener tapped at the member's pace brought no keys";
    return ::testing::AssertionSuccess();
}

// The member brings the bar up: a tap on its opener (through the civility
// notice the first time). Whether the keys came up for it.
::testing::AssertionResult bringBarUp(MemberPace& t, const SendBarRow& row) {
    auto opener = row.opener(t);
    if (!opener) return ::testing::AssertionFailure() << "nothing brings the bar up";
    if (Status s = t.driver->tap(*opener); !s) return ::testing::AssertionFailure() << s.error().localizedDescription;
    t.driver->settle();
    if (t.driver->showsText("请您注意言辞")) {
        if (Status s = t.driver->tap("确认"); !s) return ::testing::AssertionFailure() << s.error().localizedDescription;
        t.driver->settle();
    }
    if (!Keyboard::shared()->isVisible()) return ::testing::AssertionFailure() << "no keys came up";
    return ::testing::AssertionSuccess();
}

// Between cases: the alerts closed, a bar still up put away, back to the tab's root.
void leave(MemberPace& t) {
    while (driving::topAlert() && driving::pressAlertButtonAtIndex(*t.driver, 0).ok()) t.driver->settle();
    if (auto bar = topAs<BaseCommentKeyBoardVC>(t))
        bar->fullScreenBtnDidTapped();
    else if (auto other = topAs<SendMessageBaseViewController>(t))
        other->fullScreenBtnDidTapped();
    t.driver->settle();
    t.stack()->popToRootViewControllerAnimated(false);
    t.driver->settle();
}

class SendBars : public MemberPace, public ::testing::WithParamInterface<SendBarRow> {};

// A nervous double tap on 发送, 0.15 s apart at the finger, with the answer
// after both taps, a success between them or a refusal between them: one
// comment goes, the refusal is told at most once, the second tap opens
// nothing that lay under the bar, and the member's next tap 0.4 s later
// brings the bar up again.
TEST_P(SendBars, ADoubleTapOnSendOpensNothingBeneathTheBar) {
    const SendBarRow& row = GetParam();
    for (const test::AnswerTiming timing : test::kEveryTiming) {
        SCOPED_TRACE(test::describe(timing));
        row.reach(*this);
        if (HasFatalFailure()) return;
        driver->settle();
        ASSERT_TRUE(bringBarUp(*this, row));
        const auto screen = top();
        ASSERT_TRUE(test::tapKeys(*driver, "hao"));
        auto send = driver->findByText("发送");
        ASSERT_TRUE(send);
        const std::size_t posts = server->requestsOfType(row.type).size();
        const std::uint64_t tips = tip_log::mark();
        const std::size_t alertsLogged = NetController::shownAlerts().size();
        auto gate = std::make_shared<test::AnswerGate>();
        server->answerOnce(row.type, test::heldAnswer(timing, ScriptedAnswer::envelope(),
                                                      ScriptedAnswer::envelope(Value::dictionary(), 0, "评论太频繁"), gate));
        ASSERT_TRUE(test::doubleTap(*driver, *send, *gate, timing));
        gate->open();
        ASSERT_TRUE(answered());
        driver->settle();
        EXPECT_EQ(server->requestsOfType(row.type).size(), posts + 1) << "a double tap sends once";
        // Whatever words the screen tells a success or a refusal with, it tells them once.
        std::vector<std::string> told;
        for (const tip_log::Entry& tip : tip_log::shownSince(tips)) told.push_back(tip.text);
        // The alerts up, or the client's error alerts where no presenter put
        // them on screen (where one did, they are the same).
        const auto logged = NetController::shownAlerts();
        if (logged.size() - alertsLogged > AlertView::visibleAlerts().size()) {
            for (std::size_t i = alertsLogged; i < logged.size(); ++i) told.push_back(logged[i].message);
        } else {
            for (const auto& alert : AlertView::visibleAlerts()) told.push_back(alert->title() + alert->message());
        }
        EXPECT_LE(told.size(), 1u) << "told more than once: " << ::testing::PrintToString(told);
        EXPECT_FALSE(driving::topSheet()) << "the second tap opened a menu";
        EXPECT_EQ(top(), screen) << "the second tap opened a screen";
        EXPECT_FALSE(screen->presentedViewController()) << "the second tap opened a screen over it";
        EXPECT_FALSE(PopupContainer::shared()->isShowing()) << "the second tap opened a pop-up";
        // The refusal's alert closed at the member's pace, then the opener at
        // his pace: it acts on its first touch.
        EXPECT_TRUE(barBackAtPace(*this, row));
        leave(*this);
    }
}

// The rows whose 发送 takes the bar away.
std::vector<SendBarRow> barsThatGo() {
    std::vector<SendBarRow> rows;
    std::copy_if(sendBarRows().begin(), sendBarRows().end(), std::back_inserter(rows),
                 [](const SendBarRow& row) { return row.barGoes; });
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Bars, SendBars, ::testing::ValuesIn(barsThatGo()),
                         [](const ::testing::TestParamInfo<SendBarRow>& info) { return info.param.name; });

class AnsweredBars : public MemberPace, public ::testing::WithParamInterface<SendBarRow> {
  public:
    void TearDown() override {
        Keyboard::shared()->setInputLanguage("en-US");
        MemberPace::TearDown();
    }
};

// How the member goes on in the bar he brought up again while his comment is
// away, and what he has typed since by the time the answer lands.
enum class GoingOn { Keys, FacePanel, Pinyin, Rewritten };

const char* describe(GoingOn way) {
    switch (way) {
        case GoingOn::Keys: return "typing on the keys";
        case GoingOn::FacePanel: return "choosing faces on the face panel";
        case GoingOn::Pinyin: return "composing on the pinyin keyboard";
        case GoingOn::Rewritten: return "rewriting the sent text";
    }
    return "";
}

// The bar as drawn: its frame in the window, and its pixels where it is in
// sight (none when it is hidden or parked below the screen).
struct DrawnBar {
    Rect frame;
    Bytes pixels;
    bool inSight() const { return !pixels.empty(); }
};

std::shared_ptr<View> barView(MemberPace& t) {
    if (auto screen = topAs<BaseCommentKeyBoardVC>(t); screen && screen->chatInputView) return screen->chatInputView;
    if (auto screen = topAs<SendMessageBaseViewController>(t)) return screen->sendMessageView();
    return nullptr;
}

DrawnBar drawnBar(MemberPace& t) {
    DrawnBar out;
    auto bar = barView(t);
    if (!bar) return out;
    out.frame = bar->convertRectTo(bar->bounds(), nullptr);
    auto shot = t.driver->snapshot();
    if (!shot || bar->isHidden() || !bar->window()) return out;
    const Rect seen = out.frame.intersection(Rect{0, 0, shot->size().width, shot->size().height});
    auto part = seen.width() >= 1 && seen.height() >= 1 ? shot->cropped(seen) : nullptr;
    if (!part) return out;
    if (auto png = part->pngData()) out.pixels = *png;
    return out;
}

// The bar's 发送, on either base.
std::shared_ptr<View> sendButton(MemberPace& t) {
    if (auto screen = topAs<BaseCommentKeyBoardVC>(t); screen && screen->chatInputView)
        return screen->chatInputView->sendButton;
    if (auto screen = topAs<SendMessageBaseViewController>(t)) return screen->sendMessageBtn();
    return nullptr;
}

// The colour 发送's title is drawn in, read from the window's pixels where the
// button stands: of those, the one farthest from their most common colour
// (the ground the title stands on).
std::optional<Rgba8> sendTitleInk(MemberPace& t) {
    auto send = sendButton(t);
    if (!send || !send->window() || send->isHidden()) return std::nullopt;
    const Bitmap drawn = renderViewArea(*send->window(), send->convertRectTo(send->bounds(), nullptr), 2);
    std::map<std::uint32_t, int> counts;
    auto key = [](Rgba8 c) { return (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b; };
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) ++counts[key(drawn.colorAt(x, y))];
    if (counts.empty()) return std::nullopt;
    const std::uint32_t ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                     return a.second < b.second;
                                 })->first;
    auto distance = [&](std::uint32_t c) {
        const int dr = int(c >> 16) - int(ground >> 16), dg = int((c >> 8) & 255) - int((ground >> 8) & 255),
                  db = int(c & 255) - int(ground & 255);
        return dr * dr + dg * dg + db * db;
    };
    std::uint32_t ink = ground;
    for (const auto& [colour, count] : counts)
        if (distance(colour) > distance(ink)) ink = colour;
    return Rgba8{std::uint8_t(ink >> 16), std::uint8_t((ink >> 8) & 255), std::uint8_t(ink & 255), 255};
}

std::string describe(const std::optional<Rgba8>& c) {
    if (!c) return "nothing drawn";
    return "rgb(" + std::to_string(c->r) + ", " + std::to_string(c->g) + ", " + std::to_string(c->b) + ")";
}

// The bar's face button, where one is drawn to take a finger.
std::shared_ptr<View> faceButton(MemberPace& t) {
    std::shared_ptr<View> button;
    if (auto screen = topAs<BaseCommentKeyBoardVC>(t); screen && screen->chatInputView)
        button = screen->chatInputView->emotionbutton;
    else if (auto other = topAs<SendMessageBaseViewController>(t))
        button = other->emotionBtn();
    return button && t.driver->canTakeFinger(*button).ok() ? button : nullptr;
}

// A face key as drawn on the face panel or the face keys.
std::shared_ptr<View> faceKey(MemberPace& t, int face) {
    return t.driver->findByAccessibilityLabel(EmotionsModule::token(face));
}

// The answer to a sent comment or letter is held; meanwhile the member brings
// the bar up again where it went away and goes on in it: on the keys, on the
// face panel, composing on the pinyin keyboard, or deleting the sent text and
// typing a new one that begins the same way. Then the answer lands, a
// success or a refusal: the bar stays in the input he chose, what he typed
// since stays, and a success takes only the text that went, where it still
// stands untouched; while the bar holds text to send, its 发送 is drawn as it
// was with "hao" in it before the send. Where the bar cannot be had while the comment is away
// (its field locked until the answer), the row sees the lock as drawn: the
// opener brings no keys, nothing typed reaches the bar and it stands where
// it stood.
TEST_P(AnsweredBars, ALateAnswerClearsOnlyWhatItAnswered) {
    const SendBarRow& row = GetParam();
    // A bar locked while the answer is held offers no way to go on in it:
    // its lock is seen once for each answer.
    bool locks = false;
    for (const GoingOn way : {GoingOn::Keys, GoingOn::FacePanel, GoingOn::Pinyin, GoingOn::Rewritten}) {
        if (locks) break;
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(std::string(describe(way)) + (refused ? ", a refusal" : ", a success"));
            row.reach(*this);
            if (HasFatalFailure()) return;
            driver->settle();
            ASSERT_TRUE(bringBarUp(*this, row));
            ASSERT_TRUE(test::tapKeys(*driver, "hao"));
            driver->settle();
            // 发送 as it is drawn while the bar holds text it sends.
            const std::optional<Rgba8> sendsInk = sendTitleInk(*this);
            ASSERT_TRUE(sendsInk) << "no 发送 drawn";
            auto gate = std::make_shared<test::AnswerGate>();
            server->answerOnce(row.type, (refused ? ScriptedAnswer::envelope(Value::dictionary(), 0, "评论太频繁")
                                                  : ScriptedAnswer::envelope())
                                             .heldBy(gate));
            ASSERT_TRUE(driver->tap("发送").ok());
            ASSERT_TRUE(driver->waitUntil([&] { return gate->held() == 1; })) << "the comment never went";
            driver->settle();
            const auto screen = top();
            // The bar gone with the keys, the member brings it up again at his pace.
            if (!Keyboard::shared()->isVisible()) {
                auto opener = row.opener(*this);
                ASSERT_TRUE(opener);
                driver->waitSinceLastTap(Driver::kMemberPace);
                (void)driver->tapNow(*opener);
                driver->settle();
            }
            TextInput* typing = Keyboard::shared()->isVisible() ? Keyboard::shared()->client() : nullptr;
            if (!typing) {
                locks = true;
                // Locked while the comment is away: the member taps the field
                // itself and types; no keys come, nothing typed reaches the
                // bar, and it stands where it stood, drawn as it was.
                const DrawnBar locked = drawnBar(*this);
                if (auto field = barField(*this); field && driver->canTakeFinger(*field).ok()) {
                    EXPECT_TRUE(fingerOn(*this, *field));
                }
                driver->settle();
                if (auto x = test::drawnKey("x")) {
                    EXPECT_TRUE(fingerOn(*this, *x, test::kFingerKeyGap));
                }
                driver->settle();
                EXPECT_FALSE(Keyboard::shared()->isVisible()) << "keys came up for the locked field";
                const DrawnBar after = drawnBar(*this);
                EXPECT_EQ(after.frame, locked.frame) << "the locked bar moved";
                EXPECT_TRUE(after.pixels == locked.pixels) << "the locked bar changed as drawn";
                EXPECT_EQ(top(), screen) << "a tap on the locked bar opened a screen";
                std::cout << "[ answered ] " << row.name << ": locked while the answer is held, "
                          << (locked.inSight() ? "the bar drawn as it stood" : "no bar brought into sight") << "\n";
                gate->open();
                ASSERT_TRUE(answered());
                driver->settle();
                // The answer in, the lock is gone: the opener at the member's
                // pace brings the bar and its keys.
                EXPECT_TRUE(barBackAtPace(*this, row));
                EXPECT_TRUE(drawnBar(*this).inSight()) << "the bar did not come back once the answer was in";
                leave(*this);
                continue;
            }
            // What the field holds while the answer is away (the sent text,
            // where the bar keeps it), and once it is in: a success's and a refusal's.
            const std::string held = typing->text();
            std::string expected;
            std::string refusedExpected;
            switch (way) {
                case GoingOn::Keys:
                    ASSERT_TRUE(test::tapKeys(*driver, "cd"));
                    expected = "cd";
                    refusedExpected = held + "cd";
                    break;
                case GoingOn::FacePanel: {
                    auto faces = faceButton(*this);
                    if (!faces) {
                        // A bar with no face button: none is drawn on it.
                        std::cout << "[ answered ] " << row.name << ": no face button on the bar\n";
                        auto drawn = driver->findByAccessibilityLabel("表情");
                        EXPECT_FALSE(drawn && driver->canTakeFinger(*drawn).ok()) << "a face button is drawn";
                        gate->open();
                        ASSERT_TRUE(answered());
                        leave(*this);
                        continue;
                    }
                    ASSERT_TRUE(fingerOn(*this, *faces));
                    driver->settle();
                    auto first = faceKey(*this, EmotionsModule::kFirstFace);
                    ASSERT_TRUE(first) << "no face panel came up";
                    ASSERT_TRUE(fingerOn(*this, *first));
                    driver->settle();
                    expected = EmotionsModule::token(EmotionsModule::kFirstFace);
                    refusedExpected = held + expected;
                    break;
                }
                case GoingOn::Pinyin: {
                    Keyboard::shared()->setInputLanguage("zh-Hans");
                    driver->settle();
                    ASSERT_TRUE(test::tapKeys(*driver, "ni"));
                    ASSERT_TRUE(test::drawnCandidate("你")) << "no candidates for ni";
                    expected = "ni";
                    refusedExpected = held + "ni";
                    break;
                }
                case GoingOn::Rewritten: {
                    test::FingerOnKeys finger(*driver);
                    for (std::size_t i = 0; i < utf16Length(held); ++i) {
                        auto erase = test::drawnKey("⌫");
                        ASSERT_TRUE(erase);
                        ASSERT_TRUE(finger.tap(*erase, erase.get(), "⌫"));
                    }
                    driver->settle();
                    ASSERT_EQ(typing->text(), "") << "the sent text was not deleted";
                    ASSERT_TRUE(test::tapKeys(*driver, "haox"));
                    expected = "haox";
                    refusedExpected = "haox";
                    break;
                }
            }
            ASSERT_EQ(typing->text(), refusedExpected) << "typing while the answer is held";
            gate->open();
            ASSERT_TRUE(answered());
            driver->settle();
            EXPECT_EQ(typing->text(), refused ? refusedExpected : expected)
                << (refused ? "a refusal changed the bar"
                            : "the answer took what was typed since, or left what went");
            // The bar holds text its 发送 sends: it is drawn so.
            if (!trimWhitespaceAndNewlines(typing->text()).empty()) {
                EXPECT_EQ(describe(sendTitleInk(*this)), describe(sendsInk))
                    << "发送 is not drawn as it is when the bar holds text to send";
            }
            EXPECT_EQ(top(), screen);
            // The bar is in the input the member chose: his next tap there acts on it.
            switch (way) {
                case GoingOn::Keys:
                case GoingOn::Rewritten:
                    EXPECT_TRUE(Keyboard::shared()->isVisible() && Keyboard::shared()->client() == typing)
                        << "the answer took away the keys of the bar opened since";
                    break;
                case GoingOn::FacePanel: {
                    auto second = faceKey(*this, EmotionsModule::kFirstFace + 1);
                    ASSERT_TRUE(second && driver->canTakeFinger(*second).ok()) << "the answer took the face panel away";
                    ASSERT_TRUE(fingerOn(*this, *second));
                    driver->settle();
                    EXPECT_EQ(typing->text(), (refused ? refusedExpected : expected) +
                                                  EmotionsModule::token(EmotionsModule::kFirstFace + 1))
                        << "the next face tap did not type a face";
                    EXPECT_EQ(top(), screen) << "the next face tap opened a screen";
                    EXPECT_FALSE(driving::topSheet()) << "the next face tap opened a menu";
                    break;
                }
                case GoingOn::Pinyin: {
                    ASSERT_TRUE(Keyboard::shared()->isVisible() && Keyboard::shared()->client() == typing)
                        << "the answer took away the pinyin keys";
                    auto ni = test::drawnCandidate("你");
                    ASSERT_TRUE(ni) << "the answer ended the composition";
                    ASSERT_TRUE(fingerOn(*this, *ni));
                    driver->settle();
                    EXPECT_EQ(typing->text(), refused ? held + "你" : "你") << "the candidate did not take the composition's place";
                    break;
                }
            }
            Keyboard::shared()->setInputLanguage("en-US");
            leave(*this);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bars, AnsweredBars, ::testing::ValuesIn(sendBarRows()),
                         [](const ::testing::TestParamInfo<SendBarRow>& info) { return info.param.name; });

}  // namespace
}  // namespace kv

// What a member does stays done in the sample world, for him: in the app's
// own window and tab bar, against the sandbox `make run` and the tours use,
// the member makes a write by finger (taps, the drawn keys) and reaches the
// screen that loads it again, as a member comes back to it; that screen
// shows it. A save by one member is never laid on another's pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../Classes/Foundation/integration/sandbox_app_support.h"
#include "../../support/FingerBack.h"
#include "../../support/FingerPulls.h"
#include "../../support/FingerRoad.h"
#include "../../support/FingerSending.h"
#include "../../support/FingerTyping.h"
#include "../../support/ShotLayout.h"
#include "../../support/TypingEnds.h"
#include "Addresses/DirectionFormViewController.h"
#include "Community/MessageDetailViewController.h"
#include "Foundation/CycleScrollView.h"
#include "Foundation/ScreenRegistry.h"
#include "Friends/FansListViewController.h"
#include "Friends/FriendFeedinfoCell.h"
#include "Friends/detailCircleMessageVC.h"
#include "Home/DiscoveryViewController.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Personal/MyFocusedItemsViewController.h"
#include "Shell/RegisterViewController.h"
#include "Shell/SettingForRegisteViewController.h"
#include "Shell/UserSettingsViewController.h"
#include "foundation/Dispatch.h"
#include "foundation/Singleton.h"
#include "ui/AlertDriving.h"
#include "ui/GrowingTextView.h"
#include "ui/ImageLoading.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TapDriving.h"

namespace kv::test {
namespace {

class RememberedOnScreen : public SandboxAppTest {
  protected:
    void SetUp() override {
        SandboxAppTest::SetUp();
        RunLoop::main().useManualClock();
    }
    std::shared_ptr<NavigationController> stack() const {
        return std::dynamic_pointer_cast<NavigationController>(AppDelegate::shared()->tab()->selectedViewController());
    }
    // Every answer in and drawn.
    void settleAnswers() {
        ASSERT_TRUE(waitForAnswers(*server));
        finger().settle();
        ASSERT_TRUE(waitForAnswers(*server));
        finger().settle();
    }
    ::testing::AssertionResult back() {
        auto navigation = stack();
        if (!navigation) return ::testing::AssertionFailure() << "no stack";
        return goBack(finger(), *navigation);
    }
    // Whether the texts a member can read now hold `part` (a bubble draws its
    // letters one by one, so they are read together).
    bool reads(const std::string& part) {
        std::string all;
        for (const std::string& text : finger().readTexts()) all += text;
        return all.find(part) != std::string::npos;
    }
    // A finger on the words `text` where they are drawn, on whatever control lies over them.
    ::testing::AssertionResult tapWords(const std::string& text) {
        finger().waitSinceLastTap(Driver::kMemberPace);
        for (const ScreenText& shown : finger().visibleTexts()) {
            if (shown.text != text) continue;
            const Rect at = inWindow(*shown.view);
            if (Status s = finger().tapAt({at.midX(), at.midY()}); !s)
                return ::testing::AssertionFailure() << text << ": " << s.error().localizedDescription;
            finger().settle();
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "nothing shows " << text;
    }
    // The list that shows `text`, pulled down afresh as a member does.
    ::testing::AssertionResult pullListShowing(const std::string& text) {
        std::shared_ptr<View> view = finger().findByText(text);
        for (View* v = view.get(); v; v = v->superview())
            if (auto* list = dynamic_cast<TableView*>(v)) {
                if (!pullList(finger(), *list, false)) return ::testing::AssertionFailure() << "the list took no pull";
                return ::testing::AssertionSuccess();
            }
        return ::testing::AssertionFailure() << "no list shows " << text;
    }
    // A text the screen shows, once its answers are in.
    ::testing::AssertionResult shows(const std::string& part) {
        if (finger().waitUntil([&] { return reads(part); }, 10)) return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << "\"" << part << "\" never shows; shown:";
        for (const std::string& text : finger().readTexts()) failure << " [" << text << "]";
        return failure;
    }
    // 分享圈, then 阿芳's praised post 9107 as a notice of it names it: the
    // notices' rows open nothing, so it is pushed on the tab's stack as the
    // notice's opener would.
    std::shared_ptr<detailCircleMessageVC> openPost() {
        EXPECT_TRUE(finger().tap("分享圈").ok());
        settleAnswers();
        auto made = ScreenRegistry::shared().make("detailCircleMessageVC", ScreenArguments(std::vector<std::pair<std::string, std::string>>{{"snapshotId", "9107"}}));
        EXPECT_TRUE(made.ok());
        if (!made.ok()) return nullptr;
        stack()->pushViewController(made->controller, true);
        auto post = waitForTop<detailCircleMessageVC>();
        if (post) finger().waitUntil([&] { return post->loadAnswers >= 1; });
        settleAnswers();
        return post;
    }
    // The banner `page` of the carousel on screen, swiped back to as a member
    // does, tapped where a finger lands on a picture: left of its middle.
    ::testing::AssertionResult tapBanner(long page) {
        Driver& driver = finger();
        auto carousel = std::dynamic_pointer_cast<CycleScrollView>(driver.findByClass("CycleScrollView"));
        if (!carousel) return ::testing::AssertionFailure() << "no banners";
        for (int tries = 0; tries < 3 && carousel->currentPageIndex != page; ++tries) {
            driver.waitSinceLastTap(Driver::kMemberPace);
            if (!driver.swipe(*carousel, SwipeDirection::Right).ok()) return ::testing::AssertionFailure() << "no swipe";
            driver.advance(1);
        }
        if (carousel->currentPageIndex != page) return ::testing::AssertionFailure() << "the banner never came";
        driver.waitSinceLastTap(Driver::kMemberPace);
        const Rect at = inWindow(*carousel);
        if (!driver.tapAt({at.minX() + at.width() * 0.3, at.minY() + at.height() * 0.6}).ok())
            return ::testing::AssertionFailure() << "the banner took no tap";
        return ::testing::AssertionSuccess();
    }
    // His address book: the settings from his centre's head, 我的地址.
    ::testing::AssertionResult openBook() {
        if (!openSettings()) return ::testing::AssertionFailure() << "no settings";
        if (!finger().tap("我的地址").ok()) return ::testing::AssertionFailure() << "我的地址";
        settleAnswers();
        return shows("林妈妈");
    }
    // Another member on this phone: the app as his last login left him.
    void showMember(const std::string& id, const std::string& name) {
        app.reset();
        net.reset();
        dispatch::resetForTests();
        resetAllSingletons();
        RunLoop::main().resetForTests();
        RunLoop::main().useManualClock();
        NetController::setApiBaseAddress(server->baseUrl());
        net = NetController::sharedNetController();
        AppDelegate::shared()->configGlobalUIAppearance();
        logIn(id, "sandbox-ticket-" + id);
        auto user = UserModel::sharedUser();
        user->nickName = name;
        user->true_name = name;
        logInStored(id, "sandbox-ticket-" + id);
        app = std::make_unique<AppWindow>();
        app->driver->settle();
    }
};

class MembersApart;
struct OtherMember {
    const char* id;
    const char* name;
    // How he comes to the phone after 小林's save.
    void (MembersApart::*arrive)();
};

class MembersApart : public RememberedOnScreen, public ::testing::WithParamInterface<OtherMember> {
  public:
    // His login left on the phone.
    void loggedInBefore() { showMember(GetParam().id, GetParam().name); }
    // 小林 logs out from his settings (设置, 退出登录); a guest taps 消息, and
    // from the login screen registers with the drawn keys: the number, the
    // SMS code, a password and return, then his first profile's phone and ✓.
    void registersByFinger() {
        Driver& driver = finger();
        ASSERT_TRUE(driver.tap("个人中心").ok());
        ASSERT_TRUE(driver.tap("  设置").ok());
        ASSERT_TRUE(driver.tap("退出登录").ok());
        ASSERT_TRUE(driver.waitUntil([] { return driving::topAlert() != nullptr; }));
        ASSERT_TRUE(driving::pressAlertButton(driver, "确认").ok());
        settleAnswers();
        ASSERT_TRUE(driver.waitForText("注销成功"));
        ASSERT_TRUE(driving::pressAlertButton(driver, "确定").ok());
        driver.settle();
        ASSERT_FALSE(UserModel::sharedUser()->isCurrentAuthorized());
        ASSERT_TRUE(driver.tap("消息").ok());
        ASSERT_TRUE(driver.waitForTouchable("注册新账号"));
        ASSERT_TRUE(driver.tap("注册新账号").ok());
        std::shared_ptr<RegisterViewController> form;
        ASSERT_TRUE(driver.waitUntil([&] {
            auto flow = UserModel::sharedUser()->presentedLoginViewController();
            auto* stack = flow ? flow->navigationController() : nullptr;
            return stack && (form = std::dynamic_pointer_cast<RegisterViewController>(stack->topViewController()));
        }));
        driver.settle();
        auto typeInto = [&](TextField& field, const std::string& keys) {
            ASSERT_TRUE(driver.tap(field).ok());
            ASSERT_TRUE(field.isFirstResponder());
            FingerOnKeys typing(driver);
            ASSERT_TRUE(typing.type(keys));
            EXPECT_EQ(field.text(), keys);
        };
        typeInto(*form->phoneNumberTextField, "13900000000");
        ASSERT_TRUE(driver.tap(*form->getPhoneCodelButton).ok());
        settleAnswers();
        ASSERT_TRUE(driver.waitUntil([] { return driving::topAlert() != nullptr; }));
        ASSERT_TRUE(closeAlerts(driver));
        typeInto(*form->phoneCodeTextField, "123456");
        typeInto(*form->passwordTextField, "Xin2024a");
        // The keys' return sends the form, as 立即注册 under them would.
        ASSERT_TRUE(pressDrawnReturn(driver, form->passwordTextField.get()));
        settleAnswers();
        std::shared_ptr<SettingForRegisteViewController> profile;
        ASSERT_TRUE(driver.waitUntil([&] {
            auto* stack = form->navigationController();
            return stack && (profile = std::dynamic_pointer_cast<SettingForRegisteViewController>(stack->topViewController()));
        })) << "no first profile after the registration";
        driver.settle();
        typeInto(*profile->telephoneTextField, "13900000000");
        ASSERT_TRUE(driver.tap(*profile->doneButton).ok());
        settleAnswers();
        ASSERT_TRUE(driver.waitUntil([] { return driving::topAlert() != nullptr; }));
        ASSERT_TRUE(driving::pressAlertButton(driver, "确认").ok());
        driver.settle();
        ASSERT_TRUE(driver.waitUntil([] { return !UserModel::sharedUser()->presentedLoginViewController(); }));
        ASSERT_EQ(UserModel::sharedUser()->userId().value_or(""), GetParam().id);
    }
};

// 小林 saves his name as "小林x" with the drawn keys: his own centre reads it
// at once. Then another member on the phone (阿梅, whose login was left on it,
// or 新朋友, who registers by finger after 小林 logs out) opens his centre: it
// reads his own name.
TEST_P(MembersApart, ANameSavedByOneMemberIsNotLaidOnAnothersCentre) {
    showApp();
    Driver& driver = finger();
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(driver.tap(*settings->nickNameTextField).ok());
    driver.settle();
    ASSERT_TRUE(tapKeys(driver, "x"));
    ASSERT_EQ(settings->nickNameTextField->text(), "小林x");
    ASSERT_TRUE(driver.tap(*settings->doneButton).ok());
    ASSERT_TRUE(shows("修改完成"));
    // The tip goes by itself after a moment and takes the settings with it.
    driver.advance(3);
    ASSERT_TRUE(driver.waitUntil([&] { return stack()->topViewController() != settings; }));
    settleAnswers();
    ASSERT_TRUE(shows("小林x")) << "his own centre after the save";

    const OtherMember& other = GetParam();
    ASSERT_NO_FATAL_FAILURE((this->*other.arrive)());
    ASSERT_TRUE(finger().tap("个人中心").ok());
    settleAnswers();
    EXPECT_TRUE(shows(other.name));
    EXPECT_FALSE(reads("小林x")) << other.name << "'s centre shows the name 小林 saved";
    shot(std::string("members-apart-") + other.id);
}

INSTANTIATE_TEST_SUITE_P(Rows, MembersApart,
                         ::testing::Values(OtherMember{"10002", "阿梅", &MembersApart::loggedInBefore},
                                           OtherMember{"10050", "新朋友", &MembersApart::registersByFinger}),
                         [](const auto& info) { return std::string("member") + info.param.id; });

// A friend's post with its praise and comments (API type).
constexpr int kPostDetail = 131;

// A screen where a member writes a comment, and his road to its comment bar
// from the tab bar.
class CommentsRemembered;
struct CommentScreen {
    const char* name;
    ::testing::AssertionResult (CommentsRemembered::*reachBar)();
    const char* typed;  // on the drawn keys
    int reload;         // the API type of the list the screen loads again
    // A comment the list held before, which the new one stands above (the
    // list runs from the newest), or nullptr.
    const char* older = nullptr;
};

class CommentsRemembered : public RememberedOnScreen, public ::testing::WithParamInterface<CommentScreen> {
  public:
    // 个人中心, the campaign among the banners under the member's lists, its
    // comments (the page's "N条评论"), 写评论.
    ::testing::AssertionResult campaignBar() {
        Driver& driver = finger();
        if (!driver.tap("个人中心").ok()) return ::testing::AssertionFailure() << "no 个人中心";
        settleAnswers();
        // The campaign is the last banner: one swipe back from the first.
        if (auto banner = tapBanner(2); !banner) return banner << " (the campaign's)";
        settleAnswers();
        if (!driver.waitForTouchable("3条评论")) return ::testing::AssertionFailure() << "no campaign page with its comments";
        if (!driver.tap("3条评论").ok()) return ::testing::AssertionFailure() << "3条评论";
        settleAnswers();
        if (!driver.tap("写评论").ok()) return ::testing::AssertionFailure() << "写评论";
        driver.settle();
        return ::testing::AssertionSuccess();
    }
    // 首页, the drawer's 爱在当下, the article, its "5评论", the list's 评论.
    ::testing::AssertionResult discoveryBar() {
        Driver& driver = finger();
        auto channels = driver.findByAccessibilityLabel("频道");
        if (!channels || !driver.tap(*channels).ok()) return ::testing::AssertionFailure() << "no drawer";
        if (!driver.tap("爱在当下").ok()) return ::testing::AssertionFailure() << "爱在当下";
        settleAnswers();
        if (!driver.tap("旧书新生：山区小学的新书架").ok()) return ::testing::AssertionFailure() << "the article";
        settleAnswers();
        if (!driver.tap("5评论").ok()) return ::testing::AssertionFailure() << "5评论";
        settleAnswers();
        if (!driver.tap("评论").ok()) return ::testing::AssertionFailure() << "评论";
        driver.settle();
        return ::testing::AssertionSuccess();
    }

    // A friend's post from the circle, its comment button under the post.
    ::testing::AssertionResult postBar() {
        auto post = openPost();
        if (!post) return ::testing::AssertionFailure() << "no post";
        if (!finger().tap(*post->headView->conmentView).ok()) return ::testing::AssertionFailure() << "评论";
        finger().settle();
        return ::testing::AssertionSuccess();
    }

  protected:
    // A row of the list on screen reads `part` (not the bar the member typed it in).
    bool listShows(const std::string& part) {
        for (const ScreenText& shown : finger().visibleTexts()) {
            if (shown.text.find(part) == std::string::npos) continue;
            for (View* v = shown.view.get(); v; v = v->superview())
                if (dynamic_cast<TableViewCell*>(v)) return true;
        }
        return false;
    }
    // The top of the shown list row reading `part`, if one does.
    std::optional<double> rowTop(const std::string& part) {
        for (const ScreenText& shown : finger().visibleTexts()) {
            if (shown.text.find(part) == std::string::npos) continue;
            for (View* v = shown.view.get(); v; v = v->superview())
                if (dynamic_cast<TableViewCell*>(v)) return shown.frame.origin.y;
        }
        return std::nullopt;
    }
};

// The member types a comment on the drawn keys and sends it; "评论成功", and
// the list the screen loads again holds it.
TEST_P(CommentsRemembered, ACommentSentIsInTheListTheScreenLoadsAgain) {
    const CommentScreen& screen = GetParam();
    showApp();
    ASSERT_TRUE((this->*screen.reachBar)());
    // The words on civility come with the first comment the member starts.
    if (driving::topAlert()) {
        ASSERT_TRUE(driving::pressAlertButton(finger(), "确认").ok());
    }
    ASSERT_TRUE(Keyboard::shared()->isVisible()) << "the comment bar took no keys";
    ASSERT_FALSE(listShows(screen.typed));
    const std::size_t lists = server->requestsOfType(screen.reload).size();
    FingerOnKeys keys(finger());
    ASSERT_TRUE(keys.type(screen.typed));
    finger().markTips();
    if (Status sent = finger().tap("发送"); !sent) {
        shot(std::string("remembered-comment-unsent-") + screen.name);
        FAIL() << sent.error().localizedDescription;
    }
    settleAnswers();
    EXPECT_TRUE(finger().sawTip("评论成功\n活跃度:+2贡献度:+1"));
    ASSERT_EQ(server->requestsOfType(ApiType::PostComment).size(), 1u);
    EXPECT_EQ(server->requestsOfType(ApiType::PostComment).back().field("content"), screen.typed);
    ASSERT_GT(server->requestsOfType(screen.reload).size(), lists) << "the list was not loaded again";
    EXPECT_TRUE(finger().waitUntil([&] { return listShows(screen.typed); }, 10))
        << "the comment is not in the list loaded again";
    if (screen.older) {
        // Where the screen put it, newest first, it stays.
        const auto mine = rowTop(screen.typed);
        const auto older = rowTop(screen.older);
        ASSERT_TRUE(mine && older) << "the comments are not both shown";
        EXPECT_LT(*mine, *older) << "the new comment moved under an older one";
    }
    shot(std::string("remembered-comment-") + screen.name);
}

INSTANTIATE_TEST_SUITE_P(Screens, CommentsRemembered,
                         ::testing::Values(CommentScreen{"campaign", &CommentsRemembered::campaignBar, "juanle", ApiType::CommentList},
                                           CommentScreen{"discovery", &CommentsRemembered::discoveryBar, "xiexie", ApiType::CommentList},
                                           CommentScreen{"post", &CommentsRemembered::postBar, "haowan", kPostDetail, "我要那把吉他！"}),
                         [](const auto& info) { return std::string(info.param.name); });

// 赞 under a friend's post: the post loads again, counts one more and shows
// the member's face first among its praisers.
TEST_F(RememberedOnScreen, APraiseShowsThePraiserFirstAmongThePraisers) {
    showApp();
    auto post = openPost();
    ASSERT_TRUE(post);
    ASSERT_TRUE(shows("... 12人"));
    const int loads = post->loadAnswers;
    ASSERT_TRUE(finger().tap(*post->headView->pariseView).ok());
    ASSERT_TRUE(finger().waitUntil([&] { return post->loadAnswers > loads; }));
    settleAnswers();
    EXPECT_TRUE(shows("... 13人"));
    // The faces in the praise row, left to right.
    auto row = post->detailTabelView->cellForRow({0, 0});
    ASSERT_TRUE(row);
    std::vector<std::shared_ptr<ImageView>> faces;
    for (const auto& view : row->contentView()->subviews())
        if (auto face = std::dynamic_pointer_cast<ImageView>(view); face && face->frame().width() == 18 && !face->isHidden())
            faces.push_back(face);
    std::sort(faces.begin(), faces.end(), [](const auto& a, const auto& b) { return a->frame().minX() < b->frame().minX(); });
    ASSERT_EQ(faces.size(), 8u);
    ASSERT_TRUE(finger().isVisible(*faces.front()));
    EXPECT_NE(currentImageURL(*faces.front()).value_or("").find("avatar_lin"), std::string::npos)
        << "the first face is " << currentImageURL(*faces.front()).value_or("none");
    shot("remembered-post-praised");
}

// 一键清除 → 确定 on the notices: the list loads again without them, and so it
// stays when the member comes back to it from his letters.
TEST_F(RememberedOnScreen, ClearedNoticesStayCleared) {
    showApp();
    Driver& driver = finger();
    ASSERT_TRUE(driver.tap("消息").ok());
    settleAnswers();
    ASSERT_TRUE(shows("陈静"));
    ASSERT_TRUE(driver.tap("一键清除").ok());
    ASSERT_TRUE(driver.waitUntil([] { return driving::topAlert() != nullptr; }));
    ASSERT_TRUE(driving::pressAlertButton(driver, "确定").ok());
    settleAnswers();
    EXPECT_FALSE(reads("陈静")) << "the notices came back at once";
    ASSERT_TRUE(driver.tap("站内信").ok());
    settleAnswers();
    ASSERT_TRUE(driver.tap("通知").ok());
    settleAnswers();
    EXPECT_FALSE(reads("陈静")) << "the notices came back";
    shot("remembered-notices-cleared");
}

// A reply typed with the drawn keys in 阿芳's letters: back on the letters it
// is her thread's last, and her dialogue opened again holds it.
TEST_F(RememberedOnScreen, ALetterRepliedToIsInTheThreadsAndTheDialogue) {
    showApp();
    Driver& driver = finger();
    ASSERT_TRUE(tapThrough(driver, {"消息", "站内信", "阿芳"}));
    auto dialogue = waitForTop<MessageDetailViewController>();
    ASSERT_TRUE(dialogue);
    settleAnswers();
    ASSERT_TRUE(driver.tap(*dialogue->chatInputView->textView->internalTextView()).ok());
    driver.settle();
    ASSERT_TRUE(tapKeys(driver, "haode"));
    ASSERT_TRUE(driver.tap("发送").ok());
    settleAnswers();
    ASSERT_TRUE(back());
    settleAnswers();
    ASSERT_TRUE(pullListShowing("阿芳"));
    settleAnswers();
    EXPECT_TRUE(shows("haode")) << "阿芳's thread's last letter";
    ASSERT_TRUE(driver.tap("阿芳").ok());
    dialogue = waitForTop<MessageDetailViewController>();
    ASSERT_TRUE(dialogue);
    settleAnswers();
    ASSERT_FALSE(dialogue->dataArray.empty());
    EXPECT_EQ(dialogue->dataArray.back()->content, "haode") << "the dialogue loaded again";
    EXPECT_TRUE(shows("haode"));
}

// 收藏 on an activity of 爱在当下 (首页's drawer): back on the list, pulled
// down afresh, the activity counts one collector more.
TEST_F(RememberedOnScreen, ACollectedActivityCountsOneCollectorMore) {
    showApp();
    Driver& driver = finger();
    auto channels = driver.findByAccessibilityLabel("频道");
    ASSERT_TRUE(channels);
    ASSERT_TRUE(driver.tap(*channels).ok());
    ASSERT_TRUE(driver.tap("爱在当下").ok());
    settleAnswers();
    ASSERT_TRUE(shows("36"));
    ASSERT_FALSE(reads("37"));
    ASSERT_TRUE(tapWords("周末旧物交换市集"));
    settleAnswers();
    ASSERT_TRUE(tapWords("收藏"));
    settleAnswers();
    ASSERT_TRUE(shows("已收藏"));
    ASSERT_TRUE(back());
    settleAnswers();
    ASSERT_TRUE(pullListShowing("周末旧物交换市集"));
    settleAnswers();
    EXPECT_TRUE(shows("37")) << "the activity's count of collectors";
    shot("remembered-activity-collected");
}

// The entries of the address book on screen, top to bottom: each entry's
// head ("NAME   PHONE") with where it stands, and where the marks
// "默认地址" stand.
struct BookOnScreen {
    std::vector<std::pair<std::string, double>> heads;
    std::vector<double> marks;
    // The one mark lies in the first entry: under its head, over the next.
    bool firstIsTheDefault() const {
        return heads.size() >= 2 && marks.size() == 1 && marks[0] > heads[0].second && marks[0] < heads[1].second;
    }
};

BookOnScreen bookOnScreen(Driver& driver) {
    BookOnScreen book;
    for (const ScreenText& t : driver.visibleTexts()) {
        const Rect at = t.view->convertRectTo(t.view->bounds(), nullptr);
        if (t.text.find("   1") != std::string::npos) book.heads.emplace_back(t.text, at.minY());
        if (t.text == "默认地址") book.marks.push_back(at.minY());
    }
    std::sort(book.heads.begin(), book.heads.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return book;
}

// 设为默认 on 林妈妈's entry: the book opened again lists her first, as the default.
TEST_F(RememberedOnScreen, ANewDefaultAddressIsTheBooksDefaultWhenItLoadsAgain) {
    showApp();
    Driver& driver = finger();
    ASSERT_TRUE(openBook());
    // The first 设为默认 is 林妈妈's, the row under the default 小林.
    ASSERT_TRUE(tapWords("设为默认"));
    settleAnswers();
    ASSERT_TRUE(back());
    ASSERT_TRUE(driver.tap("我的地址").ok());
    settleAnswers();
    // Top to bottom: the first entry is 林妈妈's, and the one marked.
    const BookOnScreen book = bookOnScreen(driver);
    ASSERT_GE(book.heads.size(), 2u);
    EXPECT_EQ(book.heads[0].first.rfind("林妈妈", 0), 0u) << "the first entry is " << book.heads[0].first;
    EXPECT_TRUE(book.firstIsTheDefault()) << "the default's mark is not on the first entry";
    shot("remembered-address-default");
}

// 添加 in the book: a name, a number, the region by the picker and the street,
// all with the drawn keys, then 确定. The book loaded again holds the entry,
// under the default 小林, who stays first and the one marked.
TEST_F(RememberedOnScreen, AnAddedAddressStandsUnderTheDefault) {
    showApp();
    Driver& driver = finger();
    ASSERT_TRUE(openBook());
    ASSERT_TRUE(tapWords("添加"));
    auto form = waitForTop<DirectionFormViewController>();
    ASSERT_TRUE(form);
    const auto typeInto = [&](View& field, const std::string& keys) {
        ASSERT_TRUE(driver.tap(field).ok());
        driver.settle();
        FingerOnKeys typing(driver);
        ASSERT_TRUE(typing.type(keys));
    };
    typeInto(*form->userNameField, "ayi");
    typeInto(*form->userPhoneNumberField, "13900000009");
    ASSERT_TRUE(driver.tap(*form->cityButton).ok());
    driver.settle();
    for (const char* region : {"浙江", "杭州", "西湖区"}) {
        ASSERT_TRUE(tapWords(region)) << region;
        driver.settle();
    }
    typeInto(*form->detailTextView, "wensan 8");
    ASSERT_TRUE(driver.tap(*form->determineButton).ok());
    settleAnswers();
    ASSERT_TRUE(driver.waitUntil([] { return driving::topAlert() != nullptr; }));
    ASSERT_TRUE(driving::pressAlertButton(driver, "确定").ok());
    settleAnswers();
    ASSERT_TRUE(shows("ayi"));
    const BookOnScreen book = bookOnScreen(driver);
    ASSERT_GE(book.heads.size(), 2u);
    EXPECT_EQ(book.heads[0].first.rfind("小林", 0), 0u) << "the first entry is " << book.heads[0].first;
    EXPECT_EQ(book.heads[1].first.rfind("ayi", 0), 0u) << "the second entry is " << book.heads[1].first;
    EXPECT_TRUE(book.firstIsTheDefault()) << "the default's mark is not on the first entry";
    shot("remembered-address-added");
}

// 关注 on 绿叶子's row in the fans list: the follows list, opened from the
// circle's header, holds her with the line under her name the fans list shows.
TEST_F(RememberedOnScreen, AFollowedMembersRowCarriesTheLineUnderHerName) {
    showApp();
    Driver& driver = finger();
    ASSERT_TRUE(driver.tap("分享圈").ok());
    settleAnswers();
    ASSERT_TRUE(tapWords("粉丝"));
    auto fans = waitForTop<FansListViewController>();
    ASSERT_TRUE(fans);
    settleAnswers();
    ASSERT_TRUE(shows("刚刚加入Kovanto"));
    long row = -1;
    for (std::size_t i = 0; i < fans->listArray.size(); ++i)
        if (fans->listArray[i]->userNameString == "绿叶子") row = static_cast<long>(i);
    ASSERT_GE(row, 0);
    auto cell = std::dynamic_pointer_cast<FansListTableViewCell>(fans->fansTableView()->cellForRow({0, row}));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver.tap(*cell->isFollowedBtn).ok());
    ASSERT_TRUE(driver.waitUntil([] { return driving::topAlert() != nullptr; }));
    ASSERT_TRUE(driving::pressAlertButtonAtIndex(driver, 0).ok());
    settleAnswers();
    ASSERT_TRUE(back());
    settleAnswers();
    ASSERT_TRUE(tapWords("关注"));
    ASSERT_TRUE(waitForTop<FansListViewController>());
    settleAnswers();
    ASSERT_TRUE(shows("绿叶子"));
    EXPECT_TRUE(shows("刚刚加入Kovanto")) << "her row in the follows list has no line under her name";
    shot("remembered-follow-row");
}

// A share a member follows from its detail, and his road to that detail from
// the tab bar.
class FollowRemembered;
struct FollowedShare {
    const char* name;
    ::testing::AssertionResult (FollowRemembered::*open)();    // from the tab bar or the page before
    ::testing::AssertionResult (FollowRemembered::*follow)();  // on the detail, by its own control
    ::testing::AssertionResult (FollowRemembered::*followed)();  // the detail shows it followed
    const char* title;                                         // as his favourites list it
};

class FollowRemembered : public RememberedOnScreen, public ::testing::WithParamInterface<FollowedShare> {
  public:
    // 首页, the drawer's 爱在当下, its first banner: 阿梅's bicycle in the
    // classic detail, with 关注 under the story.
    ::testing::AssertionResult bannerShare() {
        Driver& driver = finger();
        if (!top<DiscoveryViewController>()) {
            auto channels = driver.findByAccessibilityLabel("频道");
            if (!channels || !driver.tap(*channels).ok()) return ::testing::AssertionFailure() << "no drawer";
            if (!driver.tap("爱在当下").ok()) return ::testing::AssertionFailure() << "爱在当下";
            settleAnswers();
        }
        if (auto banner = tapBanner(0); !banner) return banner << " (the share's)";
        classic = waitForTop<MoreDonationDetailViewController>();
        if (!classic) return ::testing::AssertionFailure() << "no share detail from the banner";
        settleAnswers();
        return shows("九成新儿童自行车") ? ::testing::AssertionSuccess()
                                         : ::testing::AssertionFailure() << "the detail shows another share";
    }
    // The follow button beside the praise, a finger's width off its centre.
    ::testing::AssertionResult tapFollowButton() {
        finger().waitSinceLastTap(Driver::kMemberPace);
        const Rect at = inWindow(*classic->payFocuseButton);
        if (!finger().tapAt({at.maxX() - 12, at.minY() + at.height() * 0.35}).ok())
            return ::testing::AssertionFailure() << "关注 took no tap";
        settleAnswers();
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult followButtonSaysFollowed() {
        if (!reads("已关注")) return ::testing::AssertionFailure() << "the follow button does not read 已关注";
        if (!finger().isVisible(*classic->payFocuseButton)) return ::testing::AssertionFailure() << "the button is hidden";
        return ::testing::AssertionSuccess();
    }

    // 首页, the drawer's 闲置好物, 阿芳's pushchair row: the live detail, whose
    // more button offers 收藏.
    ::testing::AssertionResult channelShare() {
        Driver& driver = finger();
        if (!driver.findByText("阿芳")) {
            auto channels = driver.findByAccessibilityLabel("频道");
            if (!channels || !driver.tap(*channels).ok()) return ::testing::AssertionFailure() << "no drawer";
            if (!driver.tap("闲置好物").ok()) return ::testing::AssertionFailure() << "闲置好物";
            settleAnswers();
        }
        if (!tapWords("阿芳")) return ::testing::AssertionFailure() << "阿芳's row";
        live = waitForTop<moreShareDetailViewController>();
        if (!live) return ::testing::AssertionFailure() << "no share detail from the row";
        settleAnswers();
        return shows("九成新婴儿推车") ? ::testing::AssertionSuccess()
                                       : ::testing::AssertionFailure() << "the detail shows another share";
    }
    // The more button, then the entry that reads `entry`.
    ::testing::AssertionResult moreThen(const std::string& entry) {
        auto more = driving::rightBarControl(*live->navigationItem());
        if (!more) return ::testing::AssertionFailure() << "no more button";
        finger().waitSinceLastTap(Driver::kMemberPace);
        if (!finger().tap(*more).ok()) return ::testing::AssertionFailure() << "the more button took no tap";
        finger().settle();
        if (entry.empty()) return ::testing::AssertionSuccess();
        return tapWords(entry);
    }
    ::testing::AssertionResult collectByMore() {
        auto done = moreThen("收藏");
        settleAnswers();
        return done;
    }
    ::testing::AssertionResult moreOffersToUncollect() {
        if (auto opened = moreThen(""); !opened) return opened;
        const bool uncollect = reads("取消收藏");
        if (uncollect) {
            test::layoutNote(std::string("remembered-follow-") + GetParam().name, "已申请 0人",
                             "the drop menu stands on its own dark ground over the page while it is open");
            shot(std::string("remembered-follow-") + GetParam().name);
        }
        if (live->popover()) live->popover()->dismiss(false);
        finger().settle();
        if (!uncollect) return ::testing::AssertionFailure() << "the more menu offers 收藏 again";
        return ::testing::AssertionSuccess();
    }

  protected:
    std::shared_ptr<MoreDonationDetailViewController> classic;
    std::shared_ptr<moreShareDetailViewController> live;
};

// The member follows a share on its detail, goes back and opens it again by
// the same taps: it shows followed; his favourites (个人中心, 设置, 我的收藏)
// list it first.
TEST_P(FollowRemembered, AFollowedShareShowsFollowedWhenOpenedAgainAndInTheFavourites) {
    const FollowedShare& share = GetParam();
    showApp();
    ASSERT_TRUE((this->*share.open)());
    ASSERT_FALSE((this->*share.followed)()) << "followed before the tap";
    const std::size_t sent = server->requestsOfType(ApiType::FocusItem).size();
    ASSERT_TRUE((this->*share.follow)());
    ASSERT_EQ(server->requestsOfType(ApiType::FocusItem).size(), sent + 1);
    ASSERT_TRUE(back());
    settleAnswers();
    ASSERT_TRUE((this->*share.open)());
    EXPECT_TRUE((this->*share.followed)()) << "opened again";
    if (share.followed == &FollowRemembered::followButtonSaysFollowed) shot(std::string("remembered-follow-") + share.name);

    // Back to the tab bar, the way he came.
    Driver& driver = finger();
    const auto tabShown = [&] {
        auto tab = driver.findByText("个人中心");
        return tab && driver.canTakeFinger(*tab).ok();
    };
    for (int pages = 0; pages < 3 && !tabShown(); ++pages) {
        ASSERT_TRUE(back());
        settleAnswers();
    }
    ASSERT_TRUE(driver.tap("个人中心").ok());
    settleAnswers();
    ASSERT_TRUE(driver.tap("  设置").ok());
    driver.settle();
    ASSERT_TRUE(tapWords("我的收藏"));
    auto favourites = waitForTop<MyFocusedItemsViewController>();
    ASSERT_TRUE(favourites);
    settleAnswers();
    EXPECT_TRUE(shows(share.title)) << "his favourites";
    shot(std::string("remembered-favourites-") + share.name);
}

INSTANTIATE_TEST_SUITE_P(Details, FollowRemembered,
                         ::testing::Values(FollowedShare{"classic", &FollowRemembered::bannerShare,
                                                         &FollowRemembered::tapFollowButton,
                                                         &FollowRemembered::followButtonSaysFollowed, "九成新儿童自行车"},
                                           FollowedShare{"live", &FollowRemembered::channelShare,
                                                         &FollowRemembered::collectByMore,
                                                         &FollowRemembered::moreOffersToUncollect, "九成新婴儿推车"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::test

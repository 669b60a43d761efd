// The information article page against the loopback service: the article
// laid out by its pictures, the bottom bar by the installed share apps, the
// share sheet and what a chosen app gets, the comment written in the bar
// (sent once, the count raised, rewards told) and every way a comment or the
// article can fail.
#include <gtest/gtest.h>

#include <string>

#include "../../Comments/integration/loopback_support.h"
#include "Comments/DiscoveryCommViewController.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/USerDefalut.h"
#include "Home/DiscovryDetailImageViewController.h"
#include "Home/ShareInfonewViewController.h"
#include "device/DeviceInfo.h"
#include "device/QQKit.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"
#include "ui/ScrollView.h"
#include "ui/TextDriving.h"
#include "ui/Toast.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// Builds the answer to the article request with as many pictures as asked for; 0 gives an empty
// picture list, not a missing one. The pictures are captioned 图1, 图2 and so on. The fixed values
// come back in the tests: "5" comments is where "5评论" starts, id "88" is the key a comment is sent
// with, and both body texts are measured for the layout.
Value article(int pictures) {
    Value images = Value::array();
    for (int i = 0; i < pictures; ++i) {
        images.append(Value::dictionary({{"imgUrl", ""}, {"imgDetail", "图" + std::to_string(i + 1)}}));
    }
    return Value::dictionary(
        {{"detailInfo", Value::dictionary({{"id", "88"},
                                           {"title", "旧书新生"},
                                           {"content", "上个月，图书漂流频道的会员们一起为山区小学募集了三百多本课外书。"},
                                           {"contentAfter", "书架搭好的那天，孩子们排着队挑选自己的第一本书。"},
                                           {"createTm", "20241101120000000"},
                                           {"source", "Kovanto 公益"}})},
         {"infoImgs", images},
         {"relateToInfo", Value::dictionary({{"commentNum", "5"}, {"isRelation", "false"}, {"relationNum", "2"}})}});
}

// Opens the article page on the loopback service and works it as a member would. The tests go
// through open(), which leaves the page in `screen` with its article request finished, whether it
// succeeded or failed; the other helpers read or tap that page and need it open first.
class InformationPage : public comments_test::LoopbackFixture {
  protected:
    void SetUp() override {
        LoopbackFixture::SetUp();
        // The three kits are shared objects that outlive a test, so the installed apps are set
        // anew before each one: WeChat and Weibo present, QQ absent. A test wanting another mix
        // has to set it before open().
        installApps(true, false, true);
    }
    void TearDown() override {
        // The fixture's own hold on the page is let go first, so the page is not kept alive by
        // this member while the base fixture takes down its surroundings.
        screen.reset();
        LoopbackFixture::TearDown();
    }
    static void installApps(bool weChat, bool qq, bool weibo) {
        WeChatKit::shared()->setWXAppInstalled(weChat);
        QQKit::shared()->setQQInstalled(qq);
        WeiboKit::shared()->setWeiboAppInstalled(weibo);
    }
    // Pushes a new page for article 88 and returns once its request has been answered and handled.
    // The answer is queued before the push, since the page asks as it comes up. It returns void
    // because the ASSERT macros need that; a caller that goes on to use the article checks
    // detailModel itself.
    void open(const ScriptedAnswer& answer) {
        // Requests add up over a test, so the wait counts from here. In a loop of three openings
        // the third starts with 2 and waits for exactly 3; waiting for "at least one" would pass
        // at once on the earlier ones.
        const std::size_t before = api.requestsOfType(ApiType::DiscoveryDetail).size();
        api.answerOnce(ApiType::DiscoveryDetail, answer);
        auto entry = std::make_shared<DiscoveryModel>();
        entry->activityId = "88";
        screen = ShareInfonewViewController::init();
        screen->setDiscoveryModel(entry);
        push(screen);
        ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::DiscoveryDetail).size() == before + 1; }));
        // The server having seen the request does not mean the page has dealt with the answer, so
        // the page's own loading flag is waited for as well.
        ASSERT_TRUE(until([&] { return !screen->loadingArticle; }));
    }
    void shoot(const std::string& name) {
        ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/home-information-" + name + ".png").ok());
    }
    // Reads the comment count in the navigation bar, or an empty string when there is no bar item,
    // no custom view or no label. The label is found by position: the last subview of the custom
    // view's first subview. Another view added after the label would make this return an empty
    // string.
    std::string countText() {
        auto item = screen->navigationItem()->rightBarButtonItem();
        if (!item || !item->customView()) return "";
        auto label = std::dynamic_pointer_cast<Label>(item->customView()->subviews().at(0)->subviews().back());
        return label ? label->text() : "";
    }
    // Narrows the base fixture's helper to the page on show, so tests name only the text.
    bool toastSays(const std::string& text) { return LoopbackFixture::toastSays(*screen->view(), text); }
    // Opens the bar with "评论", types and sends.
    void writeComment(const std::string& text) {
        // The tap brings up the writing bar, and settling lets it reach its place before text is
        // typed into it. It relies on the comment button, which a page whose article failed does
        // not have.
        ASSERT_TRUE(driver->tap(*screen->commentButton).ok());
        driver->settle();
        typeAndSend(*screen, text);
    }

    std::shared_ptr<ShareInfonewViewController> screen;
};

TEST_F(InformationPage, TheArticleIsLaidOutByItsPictures) {
    // A number of pictures and which of the two picture controls the page must then have.
    struct Case {
        int pictures;
        bool pictureView;
        bool moreButton;
    };
    // The cases sit on both sides of each limit: the picture view appears from one picture on, the
    // button for more only from two.
    for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}}) {
        SCOPED_TRACE(c.pictures);
        open(ScriptedAnswer::envelope(article(c.pictures)));
        ASSERT_TRUE(screen->detailModel);
        EXPECT_EQ(screen->title(), "资讯详情");
        EXPECT_EQ(countText(), "5评论");
        EXPECT_EQ(static_cast<bool>(screen->pictureView), c.pictureView);
        EXPECT_EQ(static_cast<bool>(screen->moreImagesButton), c.moreButton);
        // The expected heights are measured with the page's own function, at the same width of 300
        // and the same font at size 16, so the sums below hold whatever the font's metrics are. A
        // change of width or font in the page has to be made here too.
        const double body = ShareInfonewViewController::getHeightWithString(
            *screen->detailModel->content, 300, Font::named("FZLTXHJW--GB1-0", 16));
        const double after = ShareInfonewViewController::getHeightWithString(
            *screen->detailModel->contentAfter, 300, Font::named("FZLTXHJW--GB1-0", 16));
        EXPECT_GT(body, 20) << "the body wraps over lines";
        // Besides the two texts the content has 350 points with a picture and 150 without. Texts
        // of 60 and 40 would thus give a height of 450 or 250.
        EXPECT_DOUBLE_EQ(screen->mainScrollView->contentSize().height, body + after + (c.pictures ? 350 : 150));
        // The second body text: under the picture, or straight under the first.
        auto second = std::dynamic_pointer_cast<Label>(screen->mainScrollView->subviews().back());
        // The second text is taken as the last subview of the scroll view, so this also depends on
        // the page adding it after everything else there.
        ASSERT_TRUE(second);
        // The second text starts 325 points below the end of the first text's height with a
        // picture and 75 without, so the picture moves it down by 250. With the content height
        // above, that leaves 25 points under the text with a picture and 75 without.
        EXPECT_DOUBLE_EQ(second->frame().origin.y, body + (c.pictures ? 325 : 75));
        // The source comes first, then the time cut to minutes: 20241101120000000 reads as
        // 2024-11-01 12:00, with seconds and milliseconds dropped.
        EXPECT_TRUE(driver->showsText("Kovanto 公益   2024-11-01 12:00"));
        shoot(std::to_string(c.pictures) + "-pictures");
        // The next case pushes its own page, so the stack goes back to its root first.
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(InformationPage, AnArticleThatFailsLeavesTheTitleOnlyAndSaysSo) {
    struct Case {
        ScriptedAnswer answer;
        const char* told;
    };
    // Three ways to fail, told in different words: an answer that carries a refusal shows the
    // service's own message, a dropped connection and an unreadable body each show a fixed text.
    // The two fixed texts differ only in word order, so they are easily mixed up.
    for (const auto& [failure, told] : {Case{ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"), "忙"},
                                        Case{ScriptedAnswer::drop(), "亲，网络不给力哦~"},
                                        Case{ScriptedAnswer::truncatedJson(), "网络不给力哦，亲~"}}) {
        open(failure);
        driver->advance(0.3);
        // A bare page alone would read as an empty article.
        EXPECT_TRUE(driver->showsText(told)) << told;
        EXPECT_TRUE(driver->showsText("资讯详情"));
        // The count in the navigation bar and the comment button exist only with an article, so a
        // failure must leave all three unset. The title is there in both cases.
        EXPECT_FALSE(screen->detailModel);
        EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem());
        EXPECT_FALSE(screen->commentButton);
        EXPECT_FALSE(driver->showsText("评论"));
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(InformationPage, TheBottomBarAndTheShareSheetFollowTheInstalledApps) {
    // Set before open() to replace the mix from SetUp. With no app to share to, the bar has no
    // share button and the comment button takes the full width: 300 points from x 10.
    installApps(false, false, false);
    open(ScriptedAnswer::envelope(article(2)));
    EXPECT_FALSE(screen->shareButton);
    ASSERT_TRUE(screen->commentButton);
    EXPECT_EQ(screen->commentButton->frame(), (Rect{10, 5, 300, 35}));
    shoot("no-share-apps");
    navigation->popToRootViewControllerAnimated(false);

    // The apps change only after the first page is gone, and a new page is opened to meet them.
    // The comment button then shrinks to 140 points and moves right to 166.6 to make room for
    // sharing.
    installApps(true, false, true);
    DeviceInfo::current().systemVersion = "8.1";
    open(ScriptedAnswer::envelope(article(2)));
    ASSERT_TRUE(screen->shareButton);
    EXPECT_EQ(screen->commentButton->frame(), (Rect{166.6, 5, 140, 35}));
    ASSERT_TRUE(driver->tap(*screen->shareButton).ok());
    driver->settle();
    // WeChat alone gives two tiles, friends and moments, and Weibo the third. With QQ absent its
    // tile is left out and the ones after it move up, which is why Weibo is at index 2 below.
    for (const char* title : {"微信好友", "朋友圈", "微博"}) EXPECT_TRUE(driver->showsText(title)) << title;
    EXPECT_FALSE(driver->showsText("QQ好友"));
    shoot("share-sheet");
    // Weibo may be asked to authorize first or be sent the message directly. Adding both lists
    // lets either count as reaching the app, and the total is compared with the one before the
    // tap.
    const std::size_t weibo = WeiboKit::shared()->authorizeRequests().size() + WeiboKit::shared()->sendMessageRequests().size();
    // The third tile is Weibo's.
    screen->DidTapOnItemAtIndex(2);
    driver->settle();
    EXPECT_GT(WeiboKit::shared()->authorizeRequests().size() + WeiboKit::shared()->sendMessageRequests().size(), weibo);
    // Choosing an app also notes in two shared objects what was shared, as type INFO with the
    // article's id.
    EXPECT_EQ(CUserInfoDTO::instance()->getShareDic(), Value::dictionary({{"type", "INFO"}, {"id", "88"}}));
    EXPECT_EQ(USerDefalut::shareInstance()->shareBeansType(), Value("INFO"));
    EXPECT_EQ(USerDefalut::shareInstance()->beansTypeId(), Value("88"));
    EXPECT_TRUE(screen->shareV);
}

TEST_F(InformationPage, CommentsRaiseTheCountAndTellTheRewards) {
    open(ScriptedAnswer::envelope(article(1)));
    EXPECT_TRUE(screen->sendMessageView()->isHidden()) << "no bar until a comment is written";
    // This is a standing answer, not a single one, because two comments are sent further down. Its
    // one reward, 2 of ACTIVE, is what the tip shows as "活跃度:+2".
    api.answer(ApiType::PostComment,
               ScriptedAnswer::envelope(Value::dictionary({{"actionProps", Value::array({Value::dictionary(
                                                                           {{"code", 1}, {"num", "2"}, {"prop", "ACTIVE"}})})}})));
    // Blanks are not sent.
    writeComment("   ");
    driver->settle();
    EXPECT_TRUE(api.requestsOfType(ApiType::PostComment).empty());
    // The blank comment left the bar open; it is closed so that the next writeComment can start
    // from the comment button again.
    screen->view()->endEditing(true);
    driver->settle();
    writeComment("写得真好");
    bool told = false;  // the tip is short: look for it while waiting
    // `told` is kept once true, because the tip may be gone by the time the count changes.
    // Checking the tip only after the wait could miss it.
    ASSERT_TRUE(until([&] {
        told = told || toastSays("评论成功\n活跃度:+2");
        return countText() == "6评论";
    }));
    EXPECT_TRUE(told);
    const auto sent = api.requestsOfType(ApiType::PostComment).at(0);
    // A comment names what it belongs to by type and key, here INFO and the article's id 88, next
    // to the text and the member's id.
    EXPECT_EQ(sent.field("type"), "INFO");
    EXPECT_EQ(sent.field("key"), "88");
    EXPECT_EQ(sent.field("content"), "写得真好");
    EXPECT_EQ(sent.field("userId"), "10001");
    EXPECT_EQ(sent.field("isApplied"), "0");
    EXPECT_GT(screen->sendMessageView()->frame().origin.y, screen->view()->bounds().size.height) << "the bar is out of sight";
    shoot("commented");
    writeComment("再来一条");
    // The article's answer says 5 throughout, so 7 can only come from the page adding one for each
    // comment that succeeded.
    ASSERT_TRUE(until([&] { return countText() == "7评论"; }));
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment).size(), 2u);
    // The count opens the article's comments.
    api.answer(ApiType::CommentList, ScriptedAnswer::envelope(Value::dictionary({{"comments", Value::array()}})));
    // The count is tapped by its current text, so this step needs both comments to have gone
    // through.
    ASSERT_TRUE(driver->tap("7评论").ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "DiscoveryCommViewController"; }));
    // Comparing the pointers checks that the comments page gets the very same model object, not
    // one with equal contents.
    EXPECT_EQ(std::dynamic_pointer_cast<DiscoveryCommViewController>(navigation->topViewController())->discoveryModel,
              screen->discoveryModel);
}

TEST_F(InformationPage, AFailedCommentIsToldAndKeptForAnotherTry) {
    open(ScriptedAnswer::envelope(article(0)));
    for (const ScriptedAnswer& failure : {ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"), ScriptedAnswer::drop(),
                                          ScriptedAnswer::truncatedJson()}) {
        // The count doubles as the round marker. At 0 the text is typed; in later rounds it must
        // still be in the bar from the failure before, so it is only sent again.
        const std::size_t before = api.requestsOfType(ApiType::PostComment).size();
        api.answerOnce(ApiType::PostComment, failure);
        if (before == 0) {
            writeComment("我也想捐书");
        } else {
            ASSERT_TRUE(driver->tap(*screen->commentButton).ok());
            driver->settle();
            EXPECT_EQ(screen->messageTextView()->text(), "我也想捐书") << "the text waits in the bar";
            ASSERT_TRUE(driver->tap(*screen->sendMessageBtn()).ok());
        }
        ASSERT_TRUE(until([&] { return toastSays("评论失败,请重新评论"); }));
        // Exactly one more request per tap: the page does not retry by itself, and a failed
        // comment leaves the count at 5.
        EXPECT_EQ(api.requestsOfType(ApiType::PostComment).size(), before + 1);
        EXPECT_EQ(countText(), "5评论");
        // Both must be usable again after a failure, and the next round depends on it: a send
        // button left disabled would stop the second try.
        EXPECT_TRUE(screen->sendMessageBtn()->isEnabled());
        EXPECT_TRUE(screen->messageTextView()->isEditable());
    }
}

// The page shows a single picture view even for four pictures, but the pager it opens has all four
// and begins at the first, as its title "1/4" tells.
TEST_F(InformationPage, ThePictureOpensThePagerWithEveryPicture) {
    open(ScriptedAnswer::envelope(article(4)));
    ASSERT_TRUE(driver->tap(*screen->pictureView).ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "DiscovryDetailImageViewController"; }));
    auto pager = std::dynamic_pointer_cast<DiscovryDetailImageViewController>(navigation->topViewController());
    EXPECT_EQ(pager->pageCount(), 4);
    EXPECT_EQ(pager->title(), "1/4");
}

}  // namespace
}  // namespace kv

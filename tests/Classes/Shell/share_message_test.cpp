// What goes out when a member shares: the message's cut content, its link
// tagged with the member, WeChat web pages or texts, Weibo texts, and the
// item shares of the share bar with their pictures and the one-shot sign.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Foundation/ImageModel.h"
#include "Foundation/SizeImageModel.h"
#include "Foundation/WebSiteAddress.h"
#include "Shell/Share.h"
#include "Shell/ShareView.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "foundation/Regex.h"
#include "foundation/Text.h"
#include "share_support.h"
#include "ui/Button.h"
#include "ui/Renderer.h"

namespace kv {
namespace {

using share_test::ShareFixture;

// The fixture's work hangs on gtest's SetUp and TearDown, so it surrounds each test. Tests that
// expect an exact number of requests, such as one after a single send, rely on the kits' lists
// being empty when they start.
class ShareMessage : public ::testing::Test, public ShareFixture {
  protected:
    void SetUp() override { setUpShare(); }
    void TearDown() override { tearDownShare(); }
};

// Repeats whole pieces, so count is neither bytes nor UTF-16 units: 100 times "分" is 300 bytes of
// UTF-8 but 100 units, and 33 times "分😀" is 99 units.
std::string repeat(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// Lengths count in UTF-16 units: up to 100 go whole, anything longer is cut to at most 40 without
// splitting a character. After 39 letters an emoji would end at unit 41, so 39 remain; after 38 it
// ends at 40 and stays. A flag takes four units, so after 39 characters it would reach 43 and is
// dropped whole. Thirteen "分😀" pairs make 39 units, which leaves room for one more "分".
TEST_F(ShareMessage, CutsLongContentToWholeCharacters) {
    const std::string smile = "😀";  // two UTF-16 units
    struct Case {
        const char* name;
        std::string content;
        std::string sent;
    } cases[] = {
        {"100 letters go whole", repeat("a", 100), repeat("a", 100)},
        {"101 letters go as 40", repeat("a", 101), repeat("a", 40)},
        {"100 Chinese go whole", repeat("分", 100), repeat("分", 100)},
        {"101 Chinese go as 40", repeat("享", 101), repeat("享", 40)},
        {"an emoji across the cut is left out", repeat("a", 39) + smile + repeat("b", 70), repeat("a", 39)},
        {"an emoji ending at the cut stays", repeat("a", 38) + smile + repeat("b", 70),
         repeat("a", 38) + smile},
        {"99 units of Chinese and emoji go whole", repeat("分" + smile, 33), repeat("分" + smile, 33)},
        {"102 units: 40 of them, the last emoji left out", repeat("分" + smile, 34),
         repeat("分" + smile, 13) + "分"},
        {"a flag is one character", repeat("中", 39) + "🇨🇳" + repeat("文", 70), repeat("中", 39)},
    };
    for (const Case& c : cases) {
        // The cut is made while the share is built, so it shows in content before anything is
        // sent.
        auto share = Share::initWithTitle("标题", c.content, nullptr, Value("http://k.example/d"), 0);
        EXPECT_EQ(share->content, c.sent) << c.name;
    }
}

// The content takes the link as it was given, while url gets the member's tag: "?x=1" stays as it
// is in one and becomes "?x=1&userId=1001" in the other.
TEST_F(ShareMessage, EmptyContentBecomesTheLinkAndMissingImageTheAppIcon) {
    auto share = Share::initWithTitle("标题", "", nullptr, Value("http://k.example/d?x=1"), 1);
    EXPECT_EQ(share->content, "http://k.example/d?x=1");
    EXPECT_EQ(share->url, "http://k.example/d?x=1&userId=1001");
    EXPECT_EQ(share->scene, 1);
    ASSERT_NE(share->image, nullptr);
    EXPECT_EQ(share->image, Image::named("Icon-72.png"));
}

// A link that already has a query gets only "&userId=1001". One without gets "?userId=1001"
// followed by type, id and a 14-digit random part. A null or empty link is replaced by the
// download address, whose "userId=" stays without a value.
TEST_F(ShareMessage, TagsTheLinkWithTheMember) {
    const std::string download = webSiteBaseAddress() + "mobileDownload?userId=";
    struct Case {
        Value link;
        std::string pattern;  // the whole link
    } cases[] = {
        {Value("http://k.example/page?a=1"), "http://k\\.example/page\\?a=1&userId=1001"},
        {Value("http://k.example/page"),
         "http://k\\.example/page\\?userId=1001&type=SHA&id=77&random=\\d{14}"},
        {Value(), "\\Q" + download + "\\E"},
        {Value(""), "\\Q" + download + "\\E"},
    };
    // The random digits differ from call to call, so the links are matched by pattern, and over
    // their whole length so that nothing extra can trail behind. The download address stands
    // between \Q and \E because its dots and question mark would otherwise act as operators.
    for (const Case& c : cases) {
        const std::string link = composeShareLink(c.link);
        auto regex = Regex::compile(c.pattern);
        ASSERT_TRUE(regex.ok()) << c.pattern;
        EXPECT_TRUE(regex->matchesWhole(link)) << link << " !~ " << c.pattern;
    }
}

// The missing title is the case tried here, because building a share already fills in empty
// content with the link and a missing picture with the app icon. Without a title the request turns
// into plain text that carries the content alone.
TEST_F(ShareMessage, SendsAWebPageOnlyWithTitleContentLinkAndImage) {
    const ImagePtr picture = Image::withColor(Color(1, 0, 0, 1), Size{10, 10});
    struct Case {
        const char* name;
        std::string title;
        std::string content;
        int scene;
        bool text;
    } cases[] = {
        {"everything: a web page to a chat", "标题", "内容", 0, false},
        {"everything: a web page to moments", "标题", "内容", 1, false},
        {"no title: the content as text", "", "内容", 0, true},
    };
    for (const Case& c : cases) {
        Share::initWithTitle(c.title, c.content, picture, Value("http://k.example/d"), c.scene)
            ->sendMsgToWX();
        const WeChatSendRequest& sent = lastWeChatSend();
        EXPECT_EQ(sent.bText, c.text) << c.name;
        EXPECT_EQ(sent.scene, c.scene == 1 ? WeChatScene::Timeline : WeChatScene::Session) << c.name;
        if (c.text) {
            EXPECT_EQ(sent.text, c.content) << c.name;
        } else {
            EXPECT_EQ(sent.message.title, c.title) << c.name;
            EXPECT_EQ(sent.message.description, c.content) << c.name;
            EXPECT_EQ(sent.message.thumbnail, picture) << c.name;
            // Only the start is compared, since this link has no query and so ends in the changing
            // random part.
            EXPECT_TRUE(hasPrefix(sent.message.url, "http://k.example/d?userId=1001&")) << sent.message.url;
        }
    }
}

// The warning does not stop the send: the kit still receives one request while the alert is up.
// The notice stands in the alert's title and its message is empty.
TEST_F(ShareMessage, WithoutWeChatWarnsAndStillHandsTheRequestOver) {
    WeChatKit::shared()->setWXAppInstalled(false);
    Share::initWithTitle("标题", "内容", nullptr, Value("http://k.example/d"), 0)->sendMsgToWX();
    settle();
    EXPECT_EQ(WeChatKit::shared()->sendRequests().size(), 1u);
    auto alert = driving::topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "您尚未安装微信");
    EXPECT_EQ(alert->message(), "");
    EXPECT_EQ(driving::alertButtonTitles(*alert), std::vector<std::string>{"以后再说"});
}

// The text is title, content, "详情" and a link, joined without separators. That link comes from the
// stored download address, not from the share's own, which is why other.example appears in no
// expected text. A stored link without a query gets just "?userId=1001", without the type, id and
// random parts that composeShareLink adds.
TEST_F(ShareMessage, WeiboTextUsesTheStoredDownloadLink) {
    const std::string download = webSiteBaseAddress() + "mobileDownload?userId=";
    struct Case {
        Value stored;
        std::string text;
    } cases[] = {
        {Value("http://k.example/app?c=2"), "标题内容详情http://k.example/app?c=2&userId=1001"},
        {Value("http://k.example/app"), "标题内容详情http://k.example/app?userId=1001"},
        {Value(), "标题内容详情" + download},
    };
    for (const Case& c : cases) {
        USerDefalut::shareInstance()->setWxDownUrl(c.stored);
        Share::initWithTitle("标题", "内容", nullptr, Value("http://other.example/x"), 0)->sendMsgToWB();
        const auto& sent = WeiboKit::shared()->sendMessageRequests();
        ASSERT_FALSE(sent.empty());
        // Requests pile up over the cases, so the last one belongs to the current case.
        EXPECT_EQ(sent.back().message.text, c.text);
        EXPECT_FALSE(sent.back().shouldOpenWeiboAppInstallPageIfNotInstalled);
        // The app icon stands in for the missing picture, as a PNG.
        const ImagePtr attached = Image::fromData(sent.back().message.imageData);
        ASSERT_NE(attached, nullptr);
        const ImagePtr icon = Image::named("Icon-72.png");
        // The attached picture was decoded anew from its bytes, so it is a different object from
        // the icon. Width times scale gives pixels, which agree even if the two images carry
        // different scales.
        EXPECT_EQ(attached->size().width * attached->scale(), icon->size().width * icon->scale());
    }
}

using ShareBar = ShareMessage;

// A file that does not exist and an empty address end alike. The icon counts as a picture, so the
// request stays a web page instead of falling back to text.
TEST_F(ShareBar, APictureThatFailsToLoadSendsTheAppIcon) {
    for (const std::string& address : {std::string("file:///no/such/picture.png"), std::string()}) {
        const WeChatSendRequest& sent = shareToChat(item("旧书", "送给需要的人", address));
        EXPECT_FALSE(sent.bText) << address;
        EXPECT_EQ(sent.message.thumbnail, Image::named("Icon-72.png")) << address;
    }
}

// "0" is a fresh sign and "1" a spent one. With a fresh sign, moments gets the promotion as both
// title and content, while a chat gets the promotion as title and the item's own title as content.
// Without it the item's title and story go out, with defaults where they are empty.
TEST_F(ShareBar, TheOneShotSignGivesThePromotionOnce) {
    const std::string promotion = "快来这里做公益吧,让爱心传递！";
    struct Case {
        const char* name;
        bool moments;
        bool sign;
        std::string title, story;
        std::string sentTitle, sentContent;
    } cases[] = {
        {"moments with the sign", true, true, "旧书", "故事", promotion, promotion},
        {"chat with the sign", false, true, "旧书", "故事", promotion, "旧书"},
        {"chat without", false, false, "旧书", "故事", "旧书", "故事"},
        {"empty title and story get defaults", true, false, "", "", "Kovanto", "赶快来Kovanto发分享吧!"},
    };
    for (const Case& c : cases) {
        auto model = item(c.title, c.story);
        // The bar is built before the sign is set, because building one spends a fresh sign. In
        // the opposite order the share below would find "1" and send the ordinary texts.
        auto bar = ShareView::initWithWidth(320, model);
        // A spent sign ("1") or a fresh one ("0") from the information page.
        cache->setShareSing(Value(c.sign ? "0" : "1"));
        const std::size_t before = WeChatKit::shared()->sendRequests().size();
        c.moments ? bar->weixiAcrossShare() : bar->weixiFriendShare();
        // The request may arrive only after the share call has returned, so the test waits for the
        // count to grow. It compares with the earlier count because requests from previous cases
        // remain in the list.
        ASSERT_TRUE(waitFor([&] { return WeChatKit::shared()->sendRequests().size() > before; })) << c.name;
        const WeChatSendRequest& sent = lastWeChatSend();
        EXPECT_EQ(sent.message.title, c.sentTitle) << c.name;
        EXPECT_EQ(sent.message.description, c.sentContent) << c.name;
        EXPECT_EQ(sent.scene, c.moments ? WeChatScene::Timeline : WeChatScene::Session) << c.name;
        EXPECT_EQ(cache->getShareSign().stringValue(), "1") << c.name;
        if (c.sign) {
            EXPECT_EQ(model->title, c.title) << c.name;  // the promotion leaves the item alone
        }
    }
}

// Building the bar writes the address into the item's firstImageUrl. It is read from
// imageOrignalPath or imageUrl depending on the class of the first record, and the second record
// is not used. The pictures must therefore be in the item before initWithWidth runs.
TEST_F(ShareBar, TakesThePictureAddressFromTheFirstPictureRecord) {
    auto uploaded = std::make_shared<ImageModel>();
    uploaded->imageOrignalPath = "http://k.example/img/1.jpg";
    auto sized = std::make_shared<SizeImageModel>();
    sized->imageUrl = "http://k.example/img/2.jpg";
    struct Case {
        std::shared_ptr<Record> first;
        std::string address;
    } cases[] = {{uploaded, "http://k.example/img/1.jpg"}, {sized, "http://k.example/img/2.jpg"}};
    for (const Case& c : cases) {
        auto model = item("旧书", "故事");
        model->itemImagesModelArray = {c.first, std::make_shared<ImageModel>()};
        auto bar = ShareView::initWithWidth(320, model);
        EXPECT_EQ(model->firstImageUrl, c.address);
        // The bar refers to the record weakly, so the item's array or another owner has to keep it
        // alive.
        EXPECT_EQ(bar->imgeModel.lock(), c.first);
    }
    // An item with its own address keeps it.
    auto model = item("旧书", "故事", "http://k.example/own.jpg");
    model->itemImagesModelArray = {uploaded};
    ShareView::initWithWidth(320, model);
    EXPECT_EQ(model->firstImageUrl, "http://k.example/own.jpg");
}

// Building a bar with a fresh sign replaces the story with the item's title in shareContent and
// marks the sign spent, so the next bar carries the story again. shareTitle is the item's title in
// either case; the promotion text appears only when something is shared.
TEST_F(ShareBar, TheBarSpendsTheSignOnItsContent) {
    CUserInfoDTO::instance()->setShareSing(Value("0"));
    auto bar = ShareView::initWithWidth(320, item("旧书", "故事"));
    EXPECT_EQ(bar->shareTitle, "旧书");
    EXPECT_EQ(bar->shareContent, "旧书");
    EXPECT_EQ(CUserInfoDTO::instance()->getShareSign().stringValue(), "1");
    auto next = ShareView::initWithWidth(320, item("旧书", "故事"));
    EXPECT_EQ(next->shareContent, "故事");
}

TEST_F(ShareBar, ItsButtonsShareToTheirPlatforms) {
    auto bar = ShareView::initWithWidth(320, item("旧书", "故事"));
    bar->setBackgroundColor(Color::rgb(60, 60, 60));
    // The driver taps what the window shows, so the bar joins the root's view, gets a frame and is
    // settled before the first tap.
    window->rootViewController()->view()->addSubview(bar);
    bar->setFrame(Rect(0, 200, 320, 100));
    settle();
    EXPECT_TRUE(renderToPNG(*bar, test::outputDirectory() + "/share_bar.png").ok());

    ASSERT_TRUE(driver->tap(*bar->WeiBoBut).ok());
    ASSERT_TRUE(waitFor([] { return !WeiboKit::shared()->sendMessageRequests().empty(); }));
    ASSERT_TRUE(driver->tap(*bar->FriendCircleBut).ok());
    // Each tap is followed by a wait for an exact total, so one share is complete before the next
    // button is pressed and the last request is known to come from that button.
    ASSERT_TRUE(waitFor([] { return WeChatKit::shared()->sendRequests().size() == 1; }));
    EXPECT_EQ(lastWeChatSend().scene, WeChatScene::Timeline);
    ASSERT_TRUE(driver->tap(*bar->WeiXinBut).ok());
    ASSERT_TRUE(waitFor([] { return WeChatKit::shared()->sendRequests().size() == 2; }));
    EXPECT_EQ(lastWeChatSend().scene, WeChatScene::Session);
}

}  // namespace
}  // namespace kv

// Sharing an item to QQ friends and QZone: what the news message carries and
// the texts of the kit's send codes.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/ImageModel.h"
#include "Foundation/NetController.h"
#include "Foundation/SizeImageModel.h"
#include "Shell/ShareQQ.h"
#include "Shell/SocialPlatformIds.h"
#include "device/QQKit.h"
#include "foundation/Text.h"
#include "share_support.h"

namespace kv {
namespace {

using share_test::ShareFixture;

// The API address is set after the shared setup and cleared before the shared teardown. The
// default preview picture's address is derived from it, so the tests below depend on this value.
class ShareToQQ : public ::testing::Test, public ShareFixture {
  protected:
    void SetUp() override {
        setUpShare();
        NetController::setApiBaseAddress("http://api.k.example:8080/service/");
    }
    void TearDown() override {
        NetController::setApiBaseAddress("");
        tearDownShare();
    }
    // Call it only after a share has sent something, since it takes the last element of the list.
    // The check is an EXPECT because gtest's ASSERT macros need a function that returns void.
    const QQSend& lastSend() {
        EXPECT_FALSE(QQKit::shared()->sends().empty());
        return QQKit::shared()->sends().back();
    }
};

// The anonymous namespace keeps this helper apart from others of the same name in the test
// program.
std::string repeat(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// Texts that are too long are replaced by the default, not cut. A title of 49 characters and a
// story of 399 go out whole; at 50 and 400 both defaults step in, as they do for empty texts.
TEST_F(ShareToQQ, KeepsTitleAndStoryOnlyWithinQQsLimits) {
    struct Case {
        std::string title, story, sentTitle, sentStory;
    } cases[] = {
        {"旧书", "送给需要的人", "旧书", "送给需要的人"},
        {repeat("书", 49), repeat("故", 399), repeat("书", 49), repeat("故", 399)},
        {repeat("书", 50), repeat("故", 400), "来自Kovanto", "Kovanto一个闲置物品的分享平台"},
        {"", "", "来自Kovanto", "Kovanto一个闲置物品的分享平台"},
        {repeat("书", 24) + "😀", "ok", repeat("书", 24) + "😀", "ok"},  // 26 units
    };
    for (const Case& c : cases) {
        ShareQQ::sharedInstance()->shareToFriends(item(c.title, c.story, "http://k.example/p.jpg"));
        const QQSend& sent = lastSend();
        EXPECT_EQ(sent.message.title, c.sentTitle);
        EXPECT_EQ(sent.message.description, c.sentStory);
        EXPECT_EQ(sent.destination, QQDestination::Friends);
    }
}

// The item's own address wins, then the path of a first ImageModel, then the default. A
// SizeImageModel is passed over here, although ShareView does take its imageUrl, and an ImageModel
// without a path also leads to the default.
TEST_F(ShareToQQ, PreviewIsThePictureAddressTheFirstUploadOrTheDefault) {
    auto uploaded = std::make_shared<ImageModel>();
    uploaded->imageOrignalPath = "http://k.example/up.jpg";
    auto sized = std::make_shared<SizeImageModel>();
    sized->imageUrl = "http://k.example/sized.jpg";
    // Scheme, host and port come from the API address and its "/service/" path is dropped.
    const std::string fallback = "http://api.k.example:8080/images/default.png";
    struct Case {
        std::string own;
        std::vector<std::shared_ptr<Record>> pictures;
        std::string preview;
    } cases[] = {
        {"http://k.example/own.jpg", {uploaded}, "http://k.example/own.jpg"},
        {"", {uploaded}, "http://k.example/up.jpg"},
        {"", {sized}, fallback},
        {"", {std::make_shared<ImageModel>()}, fallback},
        {"", {}, fallback},
    };
    for (const Case& c : cases) {
        auto model = item("旧书", "故事", c.own);
        model->itemImagesModelArray = c.pictures;
        ShareQQ::sharedInstance()->shareToQzone(model);
        EXPECT_EQ(lastSend().message.previewImageURL, c.preview);
        EXPECT_EQ(lastSend().destination, QQDestination::QZone);
        EXPECT_TRUE(hasPrefix(lastSend().message.url, "http")) << lastSend().message.url;
    }
    EXPECT_EQ(QQKit::shared()->registeredAppId(), kQQAppId);
}

// Codes 3, 4 and 5 share one text. Success (0) and a code without a text (7) both leave the screen
// without an alert.
TEST_F(ShareToQQ, ShowsTheTextOfEachFailedSend) {
    struct Case {
        int code;
        std::optional<std::string> text;
    } cases[] = {
        {-1, "发送失败"},
        {2, "API接口不支持"},
        {3, "发送参数错误"},
        {4, "发送参数错误"},
        {5, "发送参数错误"},
        {10000, "空间分享不支持纯文本分享，请使用图文分享"},
        {10001, "空间分享不支持纯图片分享，请使用图文分享"},
        {0, std::nullopt},
        {7, std::nullopt},
    };
    for (const Case& c : cases) {
        QQKit::shared()->setSendResultCode(c.code);
        ShareQQ::sharedInstance()->shareToFriends(item("旧书", "故事"));
        settle();
        auto alert = driving::topAlert();
        if (!c.text) {
            EXPECT_EQ(alert, nullptr) << c.code;
            continue;
        }
        ASSERT_NE(alert, nullptr) << c.code;
        EXPECT_EQ(alert->title(), "提示");
        EXPECT_EQ(alert->message(), *c.text);
        EXPECT_EQ(driving::alertButtonTitles(*alert), std::vector<std::string>{"取消"});
        // The alert is closed before the next case, or it would still be the top one when 0 and 7
        // expect none.
        ASSERT_TRUE(driving::pressAlertButton(*driver, "取消").ok());
        settle();
    }
}

// Here the notice stands in the alert's message, unlike the WeChat warning, which puts it in the
// title.
TEST_F(ShareToQQ, WithoutQQSaysSo) {
    QQKit::shared()->setQQInstalled(false);
    ShareQQ::sharedInstance()->shareToFriends(item("旧书", "故事"));
    settle();
    auto alert = driving::topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "未安装QQ");
}

}  // namespace
}  // namespace kv

// The share bar's pictures come from the web: only pictures larger than the
// limit on both sides are shrunk before they go to WeChat as the thumbnail.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../../support/ApiServer.h"
#include "../../../support/Waiting.h"
#include "../share_support.h"
#include "net/ImageLoader.h"

namespace kv {
namespace {

using test::ApiServer;
using test::ScriptedAnswer;

// Serves pictures from a loopback server, shares an item that points at them to a WeChat chat, and
// inspects the thumbnail in the request the kit was given. The server starts before the share
// setup and stops after its teardown, so it is there for as long as a share may load from it.
class SharePictures : public ::testing::Test, public share_test::ShareFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        setUpShare();
    }
    void TearDown() override {
        tearDownShare();
        server.stop();
    }
    std::string servePicture(const std::string& name, double width, double height) {
        ScriptedAnswer answer;
        answer.contentType = "image/png";
        answer.body = pngOfSize(width, height);
        server.answerPath("/pictures/" + name, answer);
        // The base address already ends in "/", so the path is joined without a leading one.
        return server.baseUrl() + "pictures/" + name;
    }
    ApiServer server;
};

TEST_F(SharePictures, ShrinksOnlyPicturesLargerThan200OnBothSides) {
    struct Case {
        double width, height, sentWidth, sentHeight;
    } cases[] = {
        {400, 100, 400, 100}, {100, 400, 100, 400}, {400, 300, 200, 150},
        {300, 400, 150, 200}, {201, 201, 200, 200}, {200, 300, 200, 300},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new name per row gives each picture its own address, so one loaded earlier cannot be
        // taken for it.
        const std::string picture = servePicture("p" + std::to_string(n++) + ".png", c.width, c.height);
        const WeChatSendRequest& sent = shareToChat(item("旧书", "送给需要的人", picture));
        ASSERT_FALSE(sent.bText);
        ASSERT_NE(sent.message.thumbnail, nullptr);
        EXPECT_DOUBLE_EQ(sent.message.thumbnail->size().width, c.sentWidth) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(sent.message.thumbnail->size().height, c.sentHeight) << c.width << "x" << c.height;
    }
}

TEST_F(SharePictures, APictureTheServerFailsGoesOutAsTheAppIcon) {
    server.answerPath("/pictures/gone.png", ScriptedAnswer::statusCode(404, "not found"));
    const WeChatSendRequest& sent =
        shareToChat(item("旧书", "送给需要的人", server.baseUrl() + "pictures/gone.png"));
    EXPECT_FALSE(sent.bText);
    // Compares the image objects themselves, not their pixels.
    EXPECT_EQ(sent.message.thumbnail, Image::named("Icon-72.png"));
}

}  // namespace
}  // namespace kv

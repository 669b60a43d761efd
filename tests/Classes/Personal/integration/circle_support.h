// A member's share circle in tests: a post and a page as the service sends
// them, three posts of 阿梅's, and a fixture that opens her circle.
#pragma once

#include <filesystem>
#include <string>

#include "../../Comments/integration/feed_support.h"
#include "Foundation/ApiTypes.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "device/QQKit.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"

namespace kv::personal_test {

// Builds the answers for a member's circle and drives its screen against them. A test takes posts,
// wraps them in a page and has the server answer with it; the fixture then pushes the screen and
// waits until the list has loaded. The screen stays in the fixture, so tests can act on it until
// TearDown releases it.
inline constexpr int kFollow = 169;
inline constexpr int kUnfollow = 170;

// A post of 阿梅's circle.
inline Value post(const std::string& id, const std::string& type, const std::string& author, int praisers,
                  const Array& comments, const std::string& when) {
    return comments_test::communityPost(id, type, author, "阿梅", "送给需要的人", when, praisers, comments);
}

// "hasSnapshot" follows from the posts, so an empty array also tells the screen that there is
// nothing to show. The flags are sent as the strings "true" and "false", not as booleans.
inline Value page(const Array& posts, const std::string& followed = "false",
                  const std::string& userType = "PERSON") {
    return Value::dictionary(
        {{"snapshots", Value(posts)},
         {"userInfo", Value::dictionary({{"img", ""}, {"stars", "4.56"}, {"userType", userType}})},
         {"isFollowed", followed},
         {"shopUrl", "http://shop.test/ 10002 "},
         {"hasSnapshot", posts.empty() ? "false" : "true"}});
}

inline Array threePosts(const std::string& author = "10002") {
    const Array comments = {Value::dictionary({{"content", "还在吗[face101]"},
                                               {"true_name", "小周"},
                                               {"userid", "10010"},
                                               {"createTm", "20241203100000000"}})};
    // The posts run from newest to oldest, one of each type, with 8, 0 and 1 praisers; only the
    // first has a comment.
    return {post("1", "SHA", author, 8, comments, "20241205100000000"),
            post("2", "WISH", author, 0, {}, "20241204100000000"),
            post("3", "AUCTION", author, 1, {}, "20241203100000000")};
}

class CircleFixture : public comments_test::LoopbackFixture {
  protected:
    // The app-installed flags sit on shared objects, so one set by a test would carry over into
    // the next. The screen is released before the base fixture is torn down.
    void TearDown() override {
        screen.reset();
        WeChatKit::shared()->setWXAppInstalled(false);
        QQKit::shared()->setQQInstalled(false);
        WeiboKit::shared()->setWeiboAppInstalled(false);
        LoopbackFixture::TearDown();
    }
    // No answer is set up here, so the test does that first. The default of 3 matches threePosts.
    // A failed ASSERT leaves only this function, not the calling test.
    void open(const std::string& userId = "10002", std::size_t expected = 3) {
        screen = OtherCommuntiyViewController::init();
        screen->otherUserId = userId;
        screen->otherNickName = "阿梅";
        push(screen);
        // Both conditions are needed: before the request goes out the screen may simply not be
        // loading yet, and once it is out the answer may still be pending.
        ASSERT_TRUE(until(
            [&] { return !api.requestsOfType(ApiType::CommunityPosts).empty() && !screen->isLoading(); }));
        ASSERT_EQ(screen->sharingList().size(), expected);
    }
    // Gives an empty string when no alert is up, so a comparison fails instead of dereferencing
    // null.
    std::string alertTitle() const {
        auto alert = driving::topAlert();
        return alert ? alert->title() : std::string();
    }
    void circleShot(const std::string& name) {
        std::filesystem::create_directories(test::outputDirectory() + "/personal");
        ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/personal/" + name + ".png").ok());
    }

    std::shared_ptr<OtherCommuntiyViewController> screen;
};

}  // namespace kv::personal_test

// Coming back from WeChat, Weibo and QQ, through the application's openURL
// with each kit's own answer URLs: result codes to their texts, the bean
// reward after a confirmed share against the loopback service, and login
// answers handed to the login screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../Foundation/integration/api_client_support.h"
#include "../share_support.h"
#include "Foundation/ApiTypes.h"
#include "Shell/AppDelegate.h"
#include "Shell/LoginViewController.h"
#include "Shell/Share.h"
#include "Shell/ShareQQ.h"
#include "Shell/SocialPlatformIds.h"
#include "device/QQKit.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "foundation/NotificationCenter.h"
#include "ui/Application.h"
#include "ui/ProgressOverlay.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// Feeds the answer URLs that the WeChat, Weibo and QQ kits build into the application's openURL
// and checks what the user then sees and what the loopback server receives. A share answer ends in
// an alert, in silence or, for code 0, in a ShareReward request whose reply supplies the text.
// Login answers take other paths: WeChat's code leads to a token request over HTTP, Weibo's goes
// out as a notification. The delegate and the kit registrations are in place before a test opens a
// URL, and both base fixtures are set up and torn down around them.
class ShareCallbacks : public test::ApiClientFixture, public share_test::ShareFixture {
  protected:
    using ShareFixture::waitFor;

    void SetUp() override {
        ApiClientFixture::SetUp();
        setUpShare();
        Application::shared()->setDelegate(AppDelegate::shared());
        WeChatKit::shared()->registerApp(kWeChatAppId);
        WeiboKit::shared()->registerApp(kWeiboAppKey);
        ShareQQ::sharedInstance()->TencentOAuth();
    }
    void TearDown() override {
        // The Weibo login test registers an observer whose closure refers to a local vector. The
        // center outlives the test, so the registration has to end here, before a later
        // notification could call into a vector that is gone.
        NotificationCenter::defaultCenter().removeObserver(this);
        tearDownShare();
        ApiClientFixture::TearDown();
    }

    static bool open(const std::string& url) { return Application::shared()->openURL(url); }

    // The alert on top as "title|message", or "" when none shows.
    std::string alertShown() {
        // Pending work is run first, so an empty result means that no alert came, not that it had
        // yet to appear.
        settle();
        auto alert = driving::topAlert();
        return alert ? alert->title() + "|" + alert->message() : std::string();
    }
    // Does nothing when no alert shows, so rows that expect silence can call it too. A failed
    // ASSERT here leaves only this helper, and the calling test goes on.
    void dismissAlert() {
        if (auto alert = driving::topAlert()) {
            ASSERT_TRUE(driving::pressAlertButtonAtIndex(*driver, 0).ok());
            ShareFixture::settle();
        }
    }
    // Both base fixtures have a settle, so an unqualified call would be ambiguous without this
    // one. It drains the API client's side first, then the share side.
    void settle() {
        ApiClientFixture::settle();
        ShareFixture::settle();
    }
};

struct Answer {
    const char* name;
    // A function rather than a string, so each URL is built when its row runs and not while the
    // table is being filled.
    std::function<std::string()> url;
    std::string alert;  // "title|message"; empty: none
};

TEST_F(ShareCallbacks, FailedSharesShowThePlatformsText) {
    const Answer answers[] = {
        {"WeChat error", [] { return WeChatKit::shared()->answerSend(-1); }, "分享结果|微信分享错误"},
        {"WeChat cancel", [] { return WeChatKit::shared()->answerSend(-2); }, "分享结果|您取消微信分享"},
        {"WeChat send failed", [] { return WeChatKit::shared()->answerSend(-3); }, "分享结果|微信发送失败"},
        {"WeChat refused", [] { return WeChatKit::shared()->answerSend(-4); }, "分享结果|微信授权失败"},
        {"WeChat unsupported", [] { return WeChatKit::shared()->answerSend(-5); }, "分享结果|微信不支持"},
        {"WeChat -6", [] { return WeChatKit::shared()->answerSend(-6); }, ""},
        {"WeChat 1", [] { return WeChatKit::shared()->answerSend(1); }, ""},
        {"Weibo cancel", [] { return WeiboKit::shared()->answerSend(-1); }, "分享结果|您取消微博分享"},
        {"Weibo send failed", [] { return WeiboKit::shared()->answerSend(-2); }, "分享结果|微博发送失败"},
        {"Weibo refused", [] { return WeiboKit::shared()->answerSend(-3); }, "分享结果|微博授权失败"},
        {"Weibo unsupported", [] { return WeiboKit::shared()->answerSend(-99); }, "分享结果|手机不支持分享"},
        {"Weibo -4", [] { return WeiboKit::shared()->answerSend(-4); }, ""},
        {"QQ cancel", [] { return QQKit::shared()->answerSend(-4); }, "|你取消了分享"},
        {"QQ unknown", [] { return QQKit::shared()->answerSend(1); }, "|未知错误"},
        {"QQ token", [] { return QQKit::shared()->answerSend(3); },
         "|token无效或用户未授权相应权限需要重新登录"},
        {"QQ no right", [] { return QQKit::shared()->answerSend(4); }, "|应用没有该api操作的权限"},
        {"QQ 2", [] { return QQKit::shared()->answerSend(2); }, ""},
    };
    // The rows share one application, so each alert is closed before the next URL is opened;
    // otherwise a row that expects silence, such as "WeChat -6", would read the alert of the row
    // before it. The EXPECTs let the remaining rows run after a mismatch.
    for (const Answer& a : answers) {
        EXPECT_TRUE(open(a.url())) << a.name;
        EXPECT_EQ(alertShown(), a.alert) << a.name;
        dismissAlert();
    }
    // The records are not cleared between rows, so this one check covers the whole table: no code
    // other than 0 asks for a reward.
    EXPECT_TRUE(server->requestsOfType(ApiType::ShareReward).empty());
}

TEST_F(ShareCallbacks, AConfirmedShareAsksOnceForTheRewardAndShowsWhatItEarned) {
    // Each entry adds its label and amount straight after the server's message, in this order:
    // CONTRIBUTION with 5 gives "贡献度:+5" and ACTIVE with 2 gives "活跃度:+2", hence
    // "获得豆子贡献度:+5活跃度:+2".
    const Value props =
        Value::array({Value::dictionary({{"code", "1"}, {"num", "5"}, {"prop", "CONTRIBUTION"}}),
                      Value::dictionary({{"code", "1"}, {"num", "2"}, {"prop", "ACTIVE"}})});
    server->answer(ApiType::ShareReward,
                   ScriptedAnswer::envelope(Value::dictionary({{"actionProps", props}}), 1, "获得豆子"));
    const Answer answers[] = {
        {"WeChat", [] { return WeChatKit::shared()->answerSend(0); },
         "微信分享成功|获得豆子贡献度:+5活跃度:+2"},
        {"Weibo", [] { return WeiboKit::shared()->answerSend(0); },
         "微博分享成功|获得豆子贡献度:+5活跃度:+2"},
        {"QQ", [] { return QQKit::shared()->answerSend(0); }, "分享成功|获得豆子贡献度:+5活跃度:+2"},
    };
    for (const Answer& a : answers) {
        // Without this the count below would grow with each platform, and the second row would
        // find two requests instead of one.
        server->clearRecords();
        ASSERT_TRUE(open(a.url())) << a.name;
        // No result alert before the reward's: the success is confirmed by the reward alone.
        EXPECT_EQ(driving::topAlert(), nullptr) << a.name;
        // The reward's reply arrives over a real connection, so the alert cannot be expected at
        // once; the condition settles the interface on each poll until it is up.
        ASSERT_TRUE(waitFor([&] {
            ShareFixture::settle();
            return driving::topAlert() != nullptr;
        })) << a.name;
        EXPECT_EQ(alertShown(), a.alert) << a.name;
        const auto requests = server->requestsOfType(ApiType::ShareReward);
        ASSERT_EQ(requests.size(), 1u) << a.name;
        EXPECT_EQ(requests[0].field("userId"), "1001") << a.name;
        EXPECT_EQ(requests[0].field("id"), "77");
        EXPECT_EQ(requests[0].field("type"), "SHA");
        dismissAlert();
        // Reading the alert settles both sides again, which gives a late duplicate the chance to
        // appear.
        EXPECT_EQ(alertShown(), "") << a.name << ": a second alert followed";
    }
}

TEST_F(ShareCallbacks, AFailedRewardRequestShowsOnlyATip) {
    // The envelope's status of 0 marks the refusal, where the confirmed share above uses 1; the
    // HTTP exchange itself succeeds in both.
    server->answer(ApiType::ShareReward,
                   ScriptedAnswer::envelope(Value::dictionary(), 0, "今日分享奖励已领完"));
    ASSERT_TRUE(open(WeChatKit::shared()->answerSend(0)));
    // This has to be an ASSERT, because the overlay is dereferenced right after it.
    ASSERT_TRUE(waitFor([&] {
        ShareFixture::settle();
        return ProgressOverlay::overlayFor(*window) != nullptr;
    }));
    EXPECT_EQ(ProgressOverlay::overlayFor(*window)->labelText(), "今日分享奖励已领完");
    EXPECT_EQ(alertShown(), "");
    EXPECT_EQ(server->requestsOfType(ApiType::ShareReward).size(), 1u);
}

TEST_F(ShareCallbacks, AnswersYesOnlyForThePlatformsSchemes) {
    struct Case {
        const char* name;
        std::string url;
        // What openURL is to return. The two platforms differ on an unknown answer under their own
        // scheme: QQ's is still claimed with true, WeChat's gives false.
        bool handled;
    } cases[] = {
        {"another app", "otherapp://response?x=1", false},
        {"an address", "http://k.example/share", false},
        {"QQ answer without a sign-in part", QQKit::shared()->answerSend(99), true},
        {"QQ scheme, nothing QQ knows", std::string("tencent") + kQQAppId + "://unknown", true},
        {"WeChat, nothing WeChat knows", std::string(kWeChatAppId) + "://nothing", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(open(c.url), c.handled) << c.name;
        EXPECT_EQ(alertShown(), "") << c.name;
    }
}

TEST_F(ShareCallbacks, AWeChatLoginAnswerReachesTheLoginScreensTokenStep) {
    // Points the token step at the loopback server, so that its request is recorded there.
    LoginViewController::setWeChatApiBaseAddress(server->baseUrl());
    WeChatKit::shared()->sendAuthReq("snsapi_userinfo", "kovanto");
    // A refused login is silent and asks nothing.
    ASSERT_TRUE(open(WeChatKit::shared()->answerAuth("", kWeChatErrAuthDeny)));
    EXPECT_EQ(alertShown(), "");

    ASSERT_TRUE(open(WeChatKit::shared()->answerAuth("CODE-42")));
    // Picked by path, since the token request goes to WeChat's own interface and not to one of the
    // ApiType calls.
    auto tokenRequests = [&] {
        std::vector<test::RecordedRequest> found;
        for (const auto& request : server->requests())
            if (request.path == "/sns/oauth2/access_token") found.push_back(request);
        return found;
    };
    ASSERT_TRUE(waitFor([&] { return !tokenRequests().empty(); }));
    const auto requests = tokenRequests();
    // The count spans both answers opened above, so it also shows that the refused login sent no
    // token request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].field("code"), "CODE-42");
    EXPECT_EQ(requests[0].field("appid"), kWeChatAppId);
    EXPECT_TRUE(server->requestsOfType(ApiType::ShareReward).empty());
}

TEST_F(ShareCallbacks, AWeiboLoginAnswerGoesToTheLoginScreenByNotification) {
    std::vector<std::pair<std::string, std::string>> heard;
    // The notification carries a bare pointer to the response, so the handler copies the two
    // strings out while it runs instead of keeping the pointer.
    NotificationCenter::defaultCenter().addObserver(this, "FETCHSINAUSERINFO", [&](const Notification& n) {
        const auto* response = static_cast<const WeiboResponse*>(n.object);
        ASSERT_NE(response, nullptr);
        heard.emplace_back(response->accessToken, response->userID);
    });
    ASSERT_TRUE(open(WeiboKit::shared()->answerAuthorize("WB-TOKEN", "5566")));
    // Checked without waiting: the notification is delivered before openURL returns.
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, std::string>>{{"WB-TOKEN", "5566"}}));
    EXPECT_EQ(alertShown(), "");

    ASSERT_TRUE(open(WeiboKit::shared()->answerAuthorize("", "", kWeiboStatusAuthDeny)));
    // Still the one entry from the accepted login: a refusal posts no notification and shows an
    // alert without a title, unlike WeChat's silent refusal.
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(alertShown(), "|新浪微博登录失败");
    EXPECT_TRUE(server->requestsOfType(ApiType::ShareReward).empty());
}

}  // namespace
}  // namespace kv

// The kits as recorders: what the app asks is kept in order with its details,
// requests refused by a missing app are still kept, the push service answers
// a tag request exactly once, and the fixture's reset leaves every kit fresh.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "device/Analytics.h"
#include "device/PushService.h"
#include "device/QQKit.h"
#include "device/SystemSound.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "ui/Color.h"
#include "ui/Image.h"

namespace kv {
namespace {

using Lines = std::vector<std::string>;

// Five requests or registrations are made and two of them return false, yet the expected log has
// five lines. A refused call must therefore be recorded before or regardless of the check that
// refuses it.
TEST(KitRecorders, WeChatKeepsRequestsInOrderAndFailsThemWithoutWeChat) {
    auto kit = WeChatKit::shared();
    // This call has to come before registerApp. The same call succeeds after it, so registration
    // is the one thing that differs between the two results.
    EXPECT_FALSE(kit->sendAuthReq("snsapi_userinfo", "Kovanto")) << "no app registered yet";
    ASSERT_TRUE(kit->registerApp("wx0123456789abcdef"));
    EXPECT_TRUE(kit->sendAuthReq("snsapi_userinfo", "Kovanto"));

    WeChatSendRequest page;
    page.bText = false;
    // The title and link show up in the log line. The description and the 2x3 thumbnail do not, so
    // they are checked further down on the kept request.
    page.message = {"标题", "描述", Image::withColor(Color::white(), {2, 3}), "http://h/p?id=1"};
    page.scene = WeChatScene::Timeline;
    EXPECT_TRUE(kit->sendReq(page));

    kit->setWXAppInstalled(false);
    // Neither bText nor scene is set here. The expected line "sendReq text scene=0" therefore also
    // pins the defaults of a new request: a text message with scene 0, while Timeline prints as 1.
    WeChatSendRequest text;
    text.text = "你好";
    EXPECT_FALSE(kit->sendReq(text)) << "WeChat is missing";

    EXPECT_EQ(
        kit->calls(),
        (Lines{"sendAuthReq scope=snsapi_userinfo state=Kovanto", "registerApp wx0123456789abcdef",
               "sendAuthReq scope=snsapi_userinfo state=Kovanto",
               "sendReq webpage scene=1 title=标题 url=http://h/p?id=1", "sendReq text scene=0 text=你好"}));
    // The count must be asserted before indexing, since a shorter list would make the next lines
    // read past its end. The text refused for the missing app is the second entry.
    ASSERT_EQ(kit->sendRequests().size(), 2u);
    const auto& kept = kit->sendRequests()[0];
    EXPECT_FALSE(kept.bText);
    EXPECT_EQ(kept.message.description, "描述");
    // This has to be an assertion that stops the test, because the next line dereferences the
    // thumbnail.
    ASSERT_TRUE(kept.message.thumbnail);
    EXPECT_EQ(kept.message.thumbnail->size().width, 2);
    EXPECT_EQ(kit->sendRequests()[1].text, "你好");
    // The count is two because the request made before registration is kept as well.
    EXPECT_EQ(kit->authRequests().size(), 2u);
}

// Both kinds of request go through sendRequest, and the argument type picks the overload. The log
// tells them apart as "authorize" and "sendMessage".
TEST(KitRecorders, WeiboKeepsDebugModeKeyAndRequests) {
    auto kit = WeiboKit::shared();
    kit->enableDebugMode(true);
    ASSERT_TRUE(kit->registerApp("1234567890"));
    EXPECT_TRUE(kit->sendRequest(WeiboAuthorizeRequest{"all", "http://kovanto.example/weibo"}));
    WeiboSendMessageRequest send;
    // The log gives the image as a byte count, so these four bytes appear there as "image=4
    // bytes". The kept request is where the data itself can be inspected.
    send.message = {"分享", Bytes{0x89, 'P', 'N', 'G'}};
    // The flag has no place in the log line, so it is set here and read back from the kept request
    // below.
    send.shouldOpenWeiboAppInstallPageIfNotInstalled = false;
    EXPECT_TRUE(kit->sendRequest(send));

    EXPECT_TRUE(kit->isDebugMode());
    EXPECT_EQ(kit->calls(), (Lines{"enableDebugMode YES", "registerApp 1234567890",
                                   "authorize scope=all redirectURI=http://kovanto.example/weibo",
                                   "sendMessage text=分享 image=4 bytes"}));
    ASSERT_EQ(kit->sendMessageRequests().size(), 1u);
    EXPECT_EQ(kit->sendMessageRequests()[0].message.imageData.size(), 4u);
    EXPECT_FALSE(kit->sendMessageRequests()[0].shouldOpenWeiboAppInstallPageIfNotInstalled);
}

// Each row sends the same news to both destinations and expects one code for both. The table fixes
// the order of the checks: a missing QQ first, then a missing registration, and the code set by
// the test when neither applies.
TEST(KitRecorders, QQSendCodeFollowsInstallationAndRegistration) {
    struct Case {
        const char* name;
        bool installed;
        bool registered;
        int setCode;
        int expected;
    };
    const std::vector<Case> cases = {
        {"sent", true, true, kQQSendSuccess, kQQSendSuccess},
        {"QQ missing", false, true, kQQSendSuccess, kQQSendQQNotInstalled},
        {"QQ missing wins over no registration", false, false, kQQSendSuccess, kQQSendQQNotInstalled},
        {"not registered", true, false, kQQSendSuccess, kQQSendAppNotRegistered},
        {"the code a test set", true, true, 10000, 10000},
    };
    const QQNewsMessage news{"http://h/d", "标题", "描述", "http://h/p.png"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset must come before the kit is fetched. Without it the sends of earlier rows
        // would pile up past two, and the registration made by the first rows would still be there
        // for "not registered".
        resetAllSingletons();
        auto kit = QQKit::shared();
        kit->setQQInstalled(c.installed);
        kit->setSendResultCode(c.setCode);
        // Rows without registration get a null handle and never call initWithAppId. The handle is
        // a local of the loop body, so it lives through both sends.
        auto auth = c.registered ? QQAuthorization::initWithAppId("100000001", {}) : nullptr;
        EXPECT_EQ(kit->sendReq(news), c.expected);
        EXPECT_EQ(kit->sendReqToQZone(news), c.expected);
        // Two entries are expected in the refused rows too: a send is kept along with the code it
        // returned, whatever that code was.
        ASSERT_EQ(kit->sends().size(), 2u);
        EXPECT_EQ(kit->sends()[0].destination, QQDestination::Friends);
        EXPECT_EQ(kit->sends()[1].destination, QQDestination::QZone);
        EXPECT_EQ(kit->sends()[1].message.previewImageURL, "http://h/p.png");
        EXPECT_EQ(kit->sends()[1].resultCode, c.expected);
    }
}

TEST(KitRecorders, PushServiceKeepsTheLaunchOrderAndAnswersTagsOnce) {
    auto push = PushService::shared();
    push->setTagsResultCode(6002);
    std::vector<std::string> answers;
    // The callback writes to a local by reference, so the run loop has to deliver the answer
    // before this test returns. It also reads the first tag, which needs a set that is not empty.
    push->setTags({"kovanto_notice"}, "42",
                  [&](int code, const std::set<std::string>& tags, const std::string& alias) {
                      answers.push_back(std::to_string(code) + " " + *tags.begin() + " " + alias);
                  });
    push->setTags({"kovanto_notice"}, "42");  // no callback: nothing to answer
    // The three flags are combined into one mask, which the log prints as the number 7.
    push->registerForRemoteNotificationTypes(RemoteNotificationType::Badge | RemoteNotificationType::Sound |
                                             RemoteNotificationType::Alert);
    push->setupWithOption(Value::dictionary({{kLaunchOptionsURLKey, "wx1://x"}}));
    // The log writes the token as two lower-case hex digits per byte, so the leading zero byte has
    // to survive: 00 1f ab becomes "001fab".
    push->registerDeviceToken(Bytes{0x00, 0x1f, 0xab});
    push->handleRemoteNotification(Value::dictionary({{"msgType", "FOLLOW"}}));

    EXPECT_TRUE(answers.empty()) << "the service answers later, not inside the call";
    RunLoop::main().advance(0);
    // The extra second gives a repeated answer, or one for the call without a callback, the chance
    // to arrive. The list must still hold a single entry.
    RunLoop::main().advance(1);
    EXPECT_EQ(answers, Lines{"6002 kovanto_notice 42"});

    EXPECT_EQ(push->calls(),
              (Lines{"setTags kovanto_notice alias=42", "setTags kovanto_notice alias=42",
                     "registerForRemoteNotificationTypes 7",
                     "setupWithOption {\"UIApplicationLaunchOptionsURLKey\":\"wx1://x\"}",
                     "registerDeviceToken 001fab", "handleRemoteNotification {\"msgType\":\"FOLLOW\"}"}));
    EXPECT_TRUE(push->isSetUp());
    EXPECT_EQ(push->alias(), "42");
    EXPECT_EQ(push->deviceToken(), (Bytes{0x00, 0x1f, 0xab}));
    // The payload is kept as a value next to its logged text, so its fields can be read by key.
    ASSERT_EQ(push->payloads().size(), 1u);
    EXPECT_EQ(push->payloads()[0]["msgType"].asString(), "FOLLOW");
}

// The page view is nested inside the event, so the expected log shows plain call order, with no
// grouping of begin and end pairs.
TEST(KitRecorders, AnalyticsKeepsEventsAndPagesInOrder) {
    auto analytics = Analytics::shared();
    analytics->startWithAppkey("KEY");
    analytics->setCrashReportEnabled(true);
    analytics->beginEvent("usetimetotal");
    analytics->beginLogPageView("首页");
    analytics->endLogPageView("首页");
    analytics->endEvent("usetimetotal");
    EXPECT_EQ(analytics->calls(),
              (Lines{"startWithAppkey KEY", "setCrashReportEnabled YES", "beginEvent usetimetotal",
                     "beginLogPageView 首页", "endLogPageView 首页", "endEvent usetimetotal"}));
    EXPECT_TRUE(analytics->isCrashReportEnabled());
}

TEST(KitRecorders, SystemSoundsArePlayedInOrderAndFilesGetTheirOwnIds) {
    auto sound = SystemSound::shared();
    const std::string file = test::testHome() + "/ding.caf";
    // The file has to exist on disk before an id is asked for: the same call with a path that was
    // never written must fail.
    ASSERT_TRUE(FileManager::writeAtomically(file, Bytes{1, 2, 3}).ok());

    const auto missing = sound->createSystemSoundID(test::testHome() + "/none.caf");
    EXPECT_FALSE(missing.ok());
    const auto id = sound->createSystemSoundID(file);
    ASSERT_TRUE(id.ok());
    // A created id must stay clear of 1002, which is played below without a file. Otherwise the
    // play list could not tell the two sounds apart, and pathOf(1002) would not be empty.
    EXPECT_NE(*id, 1002u);
    EXPECT_EQ(sound->pathOf(*id), file);
    EXPECT_EQ(sound->pathOf(1002), "");

    sound->play(1002);
    sound->play(*id);
    sound->play(1002);
    // 1002 appears twice: repeated plays are kept as separate entries and not merged.
    EXPECT_EQ(sound->played(), (std::vector<SystemSoundID>{1002, *id, 1002}));
}

// Each kit is first moved away from its fresh state, because a reset that did nothing would
// otherwise pass the checks below.
TEST(KitRecorders, TheFixtureResetLeavesEveryKitFresh) {
    WeChatKit::shared()->registerApp("wx0123456789abcdef");
    WeChatKit::shared()->setWXAppInstalled(false);
    WeiboKit::shared()->registerApp("1234567890");
    auto qq = QQAuthorization::initWithAppId("100000001", {});
    QQKit::shared()->setQQInstalled(false);
    PushService::shared()->setupWithOption(Value());
    Analytics::shared()->startWithAppkey("KEY");
    SystemSound::shared()->play(1002);

    resetAllSingletons();

    // Each lambda calls shared() when it runs, so it reads the kit as it is after the reset. The
    // written return type matters: a deduced one would return a copy, and the std::function would
    // hand out a reference to a temporary that is already gone.
    const std::vector<std::pair<const char*, std::function<const Lines&()>>> kits = {
        {"wechat", []() -> const Lines& { return WeChatKit::shared()->calls(); }},
        {"weibo", []() -> const Lines& { return WeiboKit::shared()->calls(); }},
        {"qq", []() -> const Lines& { return QQKit::shared()->calls(); }},
        {"push", []() -> const Lines& { return PushService::shared()->calls(); }},
        {"analytics", []() -> const Lines& { return Analytics::shared()->calls(); }},
        {"sound", []() -> const Lines& { return SystemSound::shared()->calls(); }},
    };
    for (const auto& [name, calls] : kits) EXPECT_TRUE(calls().empty()) << name;
    EXPECT_EQ(WeChatKit::shared()->appId(), "");
    EXPECT_TRUE(WeChatKit::shared()->isWXAppInstalled());
    EXPECT_EQ(WeiboKit::shared()->appKey(), "");
    EXPECT_EQ(QQKit::shared()->registeredAppId(), "");
    EXPECT_TRUE(QQKit::shared()->isQQInstalled());
    // The scheme carries the app id registered above. The handle qq is still in scope here, so it
    // is the reset, not the end of the handle, that must remove the registration.
    EXPECT_FALSE(QQAuthorization::canHandleURL("tencent100000001://auth?outcome=cancel"));
    EXPECT_FALSE(PushService::shared()->isSetUp());
}

}  // namespace
}  // namespace kv

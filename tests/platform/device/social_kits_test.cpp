// The WeChat, Weibo and QQ kits: answers made by the URL builders travel the
// application's open-URL road to the kit and reach the app's delegates as the
// right responses; damaged or foreign URLs are refused and reach nobody.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/QQKit.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "foundation/Format.h"
#include "foundation/Singleton.h"
#include "ui/Application.h"

namespace kv {
namespace {

// The registered ids reappear as URL schemes in the tests below: the WeChat id as it stands, the
// Weibo key after "wb" and the QQ id after "tencent".
constexpr const char kWeChatId[] = "wx0123456789abcdef";
constexpr const char kWeiboKey[] = "1234567890";
constexpr const char kQQId[] = "100000001";

// The app's side: hands every opened URL to each kit and writes down what the
// kits answer, one line per response.
class SocialDelegate : public ApplicationDelegate,
                       public WeChatDelegate,
                       public WeiboDelegate,
                       public QQApiDelegate,
                       public QQSessionDelegate {
  public:
    std::vector<std::string> heard;

    // The return value becomes the result of Application::openURL, so a URL that no kit claims
    // makes open() false in the tests.
    bool openURL(Application&, const std::string& url, const std::string&, const Value&) override {
        bool handled = WeChatKit::shared()->handleOpenURL(url, *this);
        // The kit call stands to the left of ||. With the operands swapped, an earlier true would
        // short-circuit and this kit would not see the URL, hiding a case where two kits claim the
        // same one.
        handled = WeiboKit::shared()->handleOpenURL(url, *this) || handled;
        handled = QQKit::shared()->handleOpenURL(url, *this) || handled;
        // QQ sign-in answers go through QQAuthorization rather than the kit object. canHandleURL
        // keeps its handler away from URLs that are not sign-in answers, such as a QQ send answer.
        if (QQAuthorization::canHandleURL(url)) handled = QQAuthorization::handleOpenURL(url) || handled;
        return handled;
    }

    // Shares its name with the QQ callback below; the parameter type selects the overload. Code
    // and state are written down for sign-ins alone, so a send answer compares by its error
    // number.
    void onResp(const WeChatResponse& r) override {
        if (r.kind == WeChatResponse::Kind::Auth) {
            heard.push_back(kv::format("wechat auth err=%d code=%s state=%s", r.errCode, r.code, r.state));
        } else {
            heard.push_back(kv::format("wechat send err=%d", r.errCode));
        }
    }
    void didReceiveWeiboResponse(const WeiboResponse& r) override {
        if (r.kind == WeiboResponse::Kind::Authorize) {
            heard.push_back(kv::format("weibo authorize status=%d token=%s uid=%s", r.statusCode,
                                       r.accessToken, r.userID));
        } else {
            heard.push_back(kv::format("weibo send status=%d", r.statusCode));
        }
    }
    void onResp(const QQResponse& r) override {
        heard.push_back(kv::format("qq resp type=%d result=%s", r.type, r.result));
    }
    void tencentDidLogin() override { heard.push_back("qq didLogin"); }
    void tencentDidNotLogin(bool cancelled) override {
        heard.push_back(cancelled ? "qq didNotLogin cancelled" : "qq didNotLogin");
    }
    void tencentDidNotNetWork() override { heard.push_back("qq noNetwork"); }
    void getUserInfoResponse(const QQUserInfoResponse& r) override {
        heard.push_back(kv::format("qq userInfo %d %d nickname=%@", r.retCode, r.detailRetCode,
                                   r.jsonResponse["nickname"]));
    }
};

class SocialKitsTest : public testing::Test {
  protected:
    // The delegate is installed before launch, and each app id is registered before a test opens a
    // URL, since the kits build and accept nothing without one. A failed ASSERT here makes the
    // framework skip the test body.
    void SetUp() override {
        delegate_ = std::make_shared<SocialDelegate>();
        Application::shared()->setDelegate(delegate_);
        ASSERT_TRUE(Application::shared()->launch());
        ASSERT_TRUE(WeChatKit::shared()->registerApp(kWeChatId));
        WeiboKit::shared()->enableDebugMode(true);
        ASSERT_TRUE(WeiboKit::shared()->registerApp(kWeiboKey));
        qq_ = QQAuthorization::initWithAppId(kQQId, delegate_);
    }

    bool open(const std::string& url) { return Application::shared()->openURL(url); }
    // Returned by reference so that a test can clear the list between steps and then compare the
    // whole of it.
    std::vector<std::string>& heard() { return delegate_->heard; }

    std::shared_ptr<SocialDelegate> delegate_;
    std::shared_ptr<QQAuthorization> qq_;
};

// The answer is a function rather than a finished URL, so the kit builds it inside the loop, from
// the state it has at that moment.
struct RoundTrip {
    const char* name;
    std::function<std::string()> answer;
    std::string expected;
};

TEST_F(SocialKitsTest, AnswersTravelTheOpenURLRoadToTheRightResponse) {
    // Gives the kit a state to echo. All three sign-in rows expect it, so answering one request
    // must not use the state up.
    WeChatKit::shared()->sendAuthReq("snsapi_userinfo", "Kovanto");
    // The refusal row passes "ignored" as the code and expects an empty one back: with an error,
    // the code is dropped. Error numbers come through unchanged, including -6, which the row names
    // as unknown.
    const std::vector<RoundTrip> cases = {
        {"wechat grant", [] { return WeChatKit::shared()->answerAuth("CODE-1"); },
         "wechat auth err=0 code=CODE-1 state=Kovanto"},
        // Codes and states are opaque text: separators inside must survive.
        {"wechat code with separators", [] { return WeChatKit::shared()->answerAuth("a&b=c d/é?#"); },
         "wechat auth err=0 code=a&b=c d/é?# state=Kovanto"},
        {"wechat refusal", [] { return WeChatKit::shared()->answerAuth("ignored", kWeChatErrAuthDeny); },
         "wechat auth err=-4 code= state=Kovanto"},
        {"wechat send ok", [] { return WeChatKit::shared()->answerSend(kWeChatSuccess); },
         "wechat send err=0"},
        {"wechat send cancelled", [] { return WeChatKit::shared()->answerSend(kWeChatErrUserCancel); },
         "wechat send err=-2"},
        {"wechat unknown code still reaches the app", [] { return WeChatKit::shared()->answerSend(-6); },
         "wechat send err=-6"},
        {"weibo grant", [] { return WeiboKit::shared()->answerAuthorize("TOKEN+/=", "5566"); },
         "weibo authorize status=0 token=TOKEN+/= uid=5566"},
        {"weibo refusal", [] { return WeiboKit::shared()->answerAuthorize("", "", kWeiboStatusAuthDeny); },
         "weibo authorize status=-3 token= uid="},
        {"weibo send ok", [] { return WeiboKit::shared()->answerSend(kWeiboStatusSuccess); },
         "weibo send status=0"},
        {"weibo send unsupported", [] { return WeiboKit::shared()->answerSend(kWeiboStatusUnsupport); },
         "weibo send status=-99"},
        {"qq send ok", [] { return QQKit::shared()->answerSend(0); }, "qq resp type=2 result=0"},
        {"qq send cancelled", [] { return QQKit::shared()->answerSend(-4); }, "qq resp type=2 result=-4"},
        {"qq sign-in", [] { return QQKit::shared()->answerAuthorize("QQTOKEN", "OPENID"); }, "qq didLogin"},
        {"qq sign-in cancelled",
         [] { return QQKit::shared()->answerAuthorizeFailure(QQKit::SignInFailure::Cancelled); },
         "qq didNotLogin cancelled"},
        {"qq sign-in failed",
         [] { return QQKit::shared()->answerAuthorizeFailure(QQKit::SignInFailure::Failed); },
         "qq didNotLogin"},
        {"qq no network",
         [] { return QQKit::shared()->answerAuthorizeFailure(QQKit::SignInFailure::NoNetwork); },
         "qq noNetwork"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first and comparing the whole list proves exactly one callback per URL. A
        // second kit reacting to the same URL would add a line and fail the case.
        heard().clear();
        const std::string url = c.answer();
        EXPECT_TRUE(open(url)) << url;
        EXPECT_EQ(heard(), std::vector<std::string>{c.expected}) << url;
    }
}

TEST_F(SocialKitsTest, DamagedOrForeignURLsAreRefusedAndReachNobody) {
    // The rows break one thing at a time: the scheme, the host part, a required parameter or a
    // number. Status values must be complete integers, so "1.5", "x" and an empty value fail, and
    // 99999999999 must be refused rather than wrapped, as it exceeds the 32-bit maximum of
    // 2147483647. A Weibo grant needs the user id as well as the token. The ids ending in f's or
    // 9's are well formed but belong to other apps.
    const std::vector<std::string> urls = {
        "",
        "wx0123456789abcdef",
        "://oauth?code=1",
        "http://oauth?code=1",
        "wx0123456789abcdef://oauth?code=1 2",
        "wx0123456789abcdef://oauth",
        "wx0123456789abcdef://oauth?code=&state=s",
        "wx0123456789abcdef://oauth?errCode=abc&code=1",
        "wx0123456789abcdef://platformId=wechat",
        "wx0123456789abcdef://platformId=wechat?errCode=",
        "wx0123456789abcdef://platformId=wechat?errCode=1.5",
        "wx0123456789abcdef://platformId=wechat?errCode=99999999999",
        "wx0123456789abcdef://pay?errCode=0",
        "wxffffffffffffffff://platformId=wechat?errCode=0",
        "wb1234567890://response?type=send",
        "wb1234567890://response?type=send&statusCode=x",
        "wb1234567890://response?type=pay&statusCode=0",
        "wb1234567890://response?type=authorize&statusCode=0",
        "wb1234567890://response?type=authorize&statusCode=0&accessToken=t",
        "wb1234567890://other?type=send&statusCode=0",
        "wb9999999999://response?type=send&statusCode=0",
        "tencent100000001://response?type=send",
        "tencent100000001://response?type=send&result=",
        "tencent100000001://response?type=other&result=0",
        "tencent100000001://auth",
        "tencent100000001://auth?outcome=maybe",
        "tencent999999999://auth?outcome=login&accessToken=t&openId=o",
        "tencent999999999://response?type=send&result=0",
        "%00://\x01",
    };
    for (const auto& url : urls) {
        EXPECT_FALSE(open(url)) << url;
    }
    // The streamed front() is evaluated only when the check fails, that is when the list has an
    // entry, so it does not touch an empty vector.
    EXPECT_TRUE(heard().empty()) << heard().front();
    // One refused URL carries accessToken=t under another app's scheme; this confirms that the
    // token was not stored despite the refusal.
    EXPECT_TRUE(qq_->accessToken().empty());
}

TEST_F(SocialKitsTest, SchemesMatchWithoutRegardToCase) {
    EXPECT_TRUE(open("WX0123456789ABCDEF://platformId=wechat?errCode=0"));
    EXPECT_TRUE(open("WB1234567890://response?type=send&statusCode=0"));
    EXPECT_EQ(heard(), (std::vector<std::string>{"wechat send err=0", "weibo send status=0"}));
}

TEST_F(SocialKitsTest, NothingIsAnsweredBeforeAnAppIsRegistered) {
    // Undoes the registrations made in SetUp. The application is a singleton too, so the delegate
    // has to be installed again; otherwise the URLs below would fail for lack of a delegate
    // instead of lack of a registration.
    resetAllSingletons();
    Application::shared()->setDelegate(delegate_);
    // With no registered id there is no scheme to build a URL from, and the builders report that
    // with an empty string.
    EXPECT_EQ(WeChatKit::shared()->answerSend(0), "");
    EXPECT_EQ(WeiboKit::shared()->answerSend(0), "");
    EXPECT_EQ(QQKit::shared()->answerSend(0), "");
    EXPECT_FALSE(open("wx0123456789abcdef://platformId=wechat?errCode=0"));
    EXPECT_FALSE(open("wb1234567890://response?type=send&statusCode=0"));
    EXPECT_FALSE(open("tencent100000001://response?type=send&result=0"));
    EXPECT_TRUE(heard().empty());
    // An id that is empty, or holds a blank or a slash, could not form a usable URL scheme, so
    // registration refuses it.
    EXPECT_FALSE(WeChatKit::shared()->registerApp(""));
    EXPECT_FALSE(WeChatKit::shared()->registerApp("wx 1"));
    EXPECT_FALSE(WeiboKit::shared()->registerApp("12/34"));
}

TEST_F(SocialKitsTest, QQSignInKeepsTheTokenAndAnswersTheProfileOnce) {
    EXPECT_TRUE(qq_->authorize({"get_simple_userinfo", "get_info"}, true));
    EXPECT_FALSE(qq_->getUserInfo()) << "no profile without a token";
    // A login that brings no token is the app's to judge, so it is delivered.
    EXPECT_TRUE(open("tencent100000001://auth?outcome=login"));
    // The login above was delivered but brought no token, so the profile request is still turned
    // down.
    EXPECT_FALSE(qq_->getUserInfo());
    // Drops the line left by the login without a token, so that the final comparison covers just
    // the grant and the profile.
    heard().clear();

    const std::string grant = QQKit::shared()->answerAuthorize("QQTOKEN", "OPENID");
    EXPECT_TRUE(QQAuthorization::canHandleURL(grant));
    // The two kinds of QQ answer share the "tencent" scheme, so canHandleURL must look beyond the
    // scheme to tell them apart.
    EXPECT_FALSE(QQAuthorization::canHandleURL(QQKit::shared()->answerSend(0)));
    EXPECT_TRUE(open(grant));
    EXPECT_EQ(qq_->accessToken(), "QQTOKEN");
    EXPECT_EQ(qq_->openId(), "OPENID");

    // A profile answer needs a pending request and consumes it. The three calls therefore give
    // false before getUserInfo(), true after it, and false again once the request has been
    // answered.
    EXPECT_FALSE(QQKit::shared()->answerUserInfo(0, 0, Value())) << "nothing asked yet";
    EXPECT_TRUE(qq_->getUserInfo());
    EXPECT_TRUE(QQKit::shared()->answerUserInfo(0, 0, Value::dictionary({{"nickname", "小明"}})));
    EXPECT_FALSE(QQKit::shared()->answerUserInfo(0, 0, Value())) << "answered twice";
    EXPECT_EQ(heard(), (std::vector<std::string>{"qq didLogin", "qq userInfo 0 0 nickname=小明"}));

    // The list grows through authorize(), not through opened answers or profile requests, so one
    // entry is expected after everything above. The second argument of authorize() shows up as
    // webAllowed.
    const auto& requests = QQKit::shared()->authorizeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].appId, kQQId);
    EXPECT_EQ(requests[0].permissions, (std::vector<std::string>{"get_simple_userinfo", "get_info"}));
    EXPECT_TRUE(requests[0].webAllowed);
}

TEST_F(SocialKitsTest, ANewQQSignInTakesOverAndADroppedOneHearsNothing) {
    ASSERT_TRUE(open(QQKit::shared()->answerAuthorize("T1", "O1")));
    // Leaves a profile request pending on the first object; the check after its destruction relies
    // on it.
    ASSERT_TRUE(qq_->getUserInfo());

    // The sign-in is started again: callbacks now reach the new object only.
    auto second = QQAuthorization::initWithAppId(kQQId, delegate_);
    ASSERT_TRUE(open(QQKit::shared()->answerAuthorize("T2", "O2")));
    // The first object keeps the token it already had, so a takeover redirects later answers
    // without wiping earlier ones.
    EXPECT_EQ(qq_->accessToken(), "T1");
    EXPECT_EQ(second->accessToken(), "T2");

    // The first object's profile request dies with it.
    qq_.reset();
    heard().clear();
    EXPECT_FALSE(QQKit::shared()->answerUserInfo(0, 0, Value()));
    EXPECT_TRUE(heard().empty());

    // A delegate that went away is not called into.
    second.reset();
    // A separate delegate, so that it can be destroyed while the fixture's one still routes URLs
    // for the application. The cancelled answer still counts as handled, and the empty list shows
    // that it was not redirected to the surviving delegate.
    auto gone = std::make_shared<SocialDelegate>();
    auto third = QQAuthorization::initWithAppId(kQQId, gone);
    gone.reset();
    EXPECT_TRUE(open(QQKit::shared()->answerAuthorizeFailure(QQKit::SignInFailure::Cancelled)));
    EXPECT_TRUE(heard().empty());
}

TEST_F(SocialKitsTest, WeChatAnswersCarryTheStateOfTheLatestAuthorisation) {
    // The two requests differ only in their state. The answer must echo "second", so the kit keeps
    // one current state and a new request replaces it.
    WeChatKit::shared()->sendAuthReq("snsapi_userinfo", "first");
    WeChatKit::shared()->sendAuthReq("snsapi_userinfo", "second");
    ASSERT_TRUE(open(WeChatKit::shared()->answerAuth("C")));
    EXPECT_EQ(heard(), std::vector<std::string>{"wechat auth err=0 code=C state=second"});
}

}  // namespace
}  // namespace kv

// Not yet run to the end: the first tap on the receiver form's ✓ sends nothing in
// this setting; enabled once each row reaches its control as a member does.
// Every control that sends a request, tapped as a nervous finger taps it: twice
// with the answer arriving between the taps, and twice in one turn, each send
// once and tell the member once; after a refusal the next tap sends again.
// One table over the sending controls, each reached as a member reaches it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../Addresses/integration/addresses_support.h"
#include "../../Shell/integration/login_flow_support.h"
#include "../../Shell/register_support.h"
#include "Activities/CommunityOrgVC.h"
#include "Addresses/DIYShareReceiverInfoVC.h"
#include "Addresses/MoreRecevicerInfoViewController.h"
#include "Addresses/ReceiverInfoViewController.h"
#include "Home/ActivityDetailViewController.h"
#include "Home/DiscoveryModel.h"
#include "Items/RequestModel.h"
#include "Shell/UserModel.h"
#include "Shell/RegisterViewController.h"
#include "Support/FeedbackViewController.h"
#include "Foundation/WebSiteAddress.h"
#include "ui/Image.h"
#include "Shell/BasicUserModel.h"
#include "foundation/TimeZone.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/TapDriving.h"
#include "ui/TextDriving.h"
#include "ui/Toast.h"

namespace kv {
namespace {

using test::AnswerGate;
using test::ScriptedAnswer;

// One sending control: how a member reaches it, the request it sends, the
// answers that make it succeed or be refused, and what a member sees of a
// success (the alerts or tips it leaves, counted).
struct SendingControl {
    const char* name;
    // Opens the screen; returns the control a finger taps.
    std::function<std::shared_ptr<View>()> reach;
    // The control's requests so far, and the answer its next request gets.
    std::function<std::size_t()> sent;
    std::function<void(const ScriptedAnswer&)> answerNext;
    ScriptedAnswer success;
    ScriptedAnswer refusal;
    // Seconds the screen takes after a success before its outcome shows (a delayed alert).
    double outcomeAfter;
    std::function<std::size_t()> outcomes;
    // Its second tap, once the first one's success is in, lands on the
    // control itself (nothing covers it): the case that sent twice while the
    // guard was let go at every answer.
    bool reachedAfterSuccess = false;
    // Its next tap after a success sends anew by design: the other way (collect,
    // then uncollect) or a new picture code once the last one shows.
    bool sendsAnewAfterASuccess = false;
};

// A request of the API type answered by `server`.
void byApiType(SendingControl& row, test::ApiServer& server, int type) {
    row.sent = [&server, type] { return server.requestsOfType(type).size(); };
    row.answerNext = [&server, type](const ScriptedAnswer& answer) { server.answerOnce(type, answer); };
}

// The three checks, on whatever setting the fixture gives.
class NervousFinger {
  public:
    NervousFinger(Driver& driver, std::function<void()> leave) : driver_(driver), leave_(std::move(leave)) {}

    void checkEveryWay(const SendingControl& row) {
        if (!row.sendsAnewAfterASuccess) answerBetweenTheTaps(row);
        twoTapsInOneTurn(row);
        refusalThenRetry(row);
    }

  private:
    // Until the requests arrived and every answer was handled; delayed steps
    // of the screens (a pop, an alert after two seconds) wait for the clock.
    void settleAnswers(const SendingControl& row, std::size_t count) {
        EXPECT_TRUE(test::waitUntil([&] { return row.sent() >= count; }));
        EXPECT_TRUE(test::waitForAnswers());
        RunLoop::main().runUntilIdle();
    }
    void dismissAlerts() {
        driver_.settle();
        while (!AlertView::visibleAlerts().empty()) {
            if (!driving::pressAlertButtonAtIndex(driver_, 0).ok()) break;
            driver_.settle();
        }
    }
    void leave() {
        driver_.advance(5);
        dismissAlerts();
        leave_();
        driver_.settle();
    }

    void sentOnceAndToldOnce(const SendingControl& row, std::size_t before) {
        driver_.advance(row.outcomeAfter);
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(row.sent(), before + 1);
        EXPECT_EQ(row.outcomes(), 1u);
        leave();
    }
    // The screen opened; the control's requests so far in `before`.
    std::shared_ptr<View> reach(const SendingControl& row, std::size_t& before) {
        auto control = row.reach();
        before = row.sent();
        return control;
    }

    // Two taps 0.15 s apart with the answer between them.
    void answerBetweenTheTaps(const SendingControl& row) {
        SCOPED_TRACE(std::string(row.name) + ": the answer between the taps");
        std::size_t before = 0;
        auto control = reach(row, before);
        ASSERT_NE(control, nullptr);
        auto gate = std::make_shared<AnswerGate>();
        ScriptedAnswer first = row.success;
        row.answerNext(first.heldBy(gate));
        ASSERT_TRUE(driver_.tap(*control).ok());
        ASSERT_TRUE(test::waitUntil([&] { return gate->held() == 1; }));
        gate->open();
        settleAnswers(row, before + 1);
        driver_.advance(0.15);
        const Status free = driver_.canTakeFinger(*control);
        if (row.reachedAfterSuccess) {
            EXPECT_TRUE(free.ok()) << "the second tap must reach the control itself: " << free.error().localizedDescription;
        }
        if (free.ok()) {
            row.answerNext(row.success);
            ASSERT_TRUE(driver_.tapNow(*control).ok());
            EXPECT_TRUE(test::waitForAnswers());
            RunLoop::main().runUntilIdle();
        }
        sentOnceAndToldOnce(row, before);
    }

    void twoTapsInOneTurn(const SendingControl& row) {
        SCOPED_TRACE(std::string(row.name) + ": two taps in one turn");
        std::size_t before = 0;
        auto control = reach(row, before);
        ASSERT_NE(control, nullptr);
        row.answerNext(row.success);
        row.answerNext(row.success);
        ASSERT_TRUE(driver_.tapNow(*control).ok());
        // Whatever the first tap put over the control may take this one.
        (void)driver_.tapNow(*control);
        settleAnswers(row, before + 1);
        sentOnceAndToldOnce(row, before);
    }

    void refusalThenRetry(const SendingControl& row) {
        SCOPED_TRACE(std::string(row.name) + ": a refusal, then the next tap");
        std::size_t before = 0;
        auto control = reach(row, before);
        ASSERT_NE(control, nullptr);
        row.answerNext(row.refusal);
        ASSERT_TRUE(driver_.tap(*control).ok());
        settleAnswers(row, before + 1);
        dismissAlerts();
        driver_.advance(2);
        row.answerNext(row.success);
        ASSERT_TRUE(driver_.tap(*control).ok());
        settleAnswers(row, before + 2);
        EXPECT_EQ(row.sent(), before + 2);
        leave();
    }

    Driver& driver_;
    std::function<void()> leave_;
};

Value store() {
    return Value::dictionary({{"store_id", "3301001"}, {"store_name", "文三路服务点"}, {"phone", "0571-88880001"},
                              {"service_time", "08:00-20:00"}, {"virtualAddr", "浙江杭州西湖区文三路90号"},
                              {"detailAddress", Value::dictionary({{"address", "文三路90号"}, {"provinceid", "33"},
                                                                   {"provincename", "浙江"}, {"cityid", "3301"},
                                                                   {"cityname", "杭州"}, {"countyid", "330106"},
                                                                   {"countyname", "西湖区"}})}});
}

Value rewards() {
    return Value::dictionary(
        {{"actionProps", Value::array({Value::dictionary({{"code", "1"}, {"num", "2"}, {"prop", "ACTIVE"}})})}});
}

ScriptedAnswer refused(const char* message) { return ScriptedAnswer::envelope(Value::dictionary(), 0, message); }

class SendGuard : public test::ReceiverFormsTest {
  protected:
    void SetUp() override {
        TimeZone::setDevice(TimeZone::fixed(8 * 3600));
        ReceiverFormsTest::SetUp();
        api.answer(ApiType::CityServiceTime, ScriptedAnswer::envelope(Value::dictionary(
                                                 {{"serviceTime", "08:00-18:00"}, {"currentTime", "2024-05-10 10:00:00"}})));
    }
    void TearDown() override {
        while (!AlertView::visibleAlerts().empty())
            if (!driving::pressAlertButtonAtIndex(*driver, 0).ok()) break;
        ReceiverFormsTest::TearDown();
        TimeZone::resetDevice();
    }
    double clockStart() const override { return 1715306400; }  // 2024-05-10 10:00 +0800

    SendingControl row(const char* name, int type, std::function<std::shared_ptr<View>()> reach,
                       ScriptedAnswer success, ScriptedAnswer refusal, double outcomeAfter,
                       std::function<std::size_t()> outcomes) {
        SendingControl made{name, std::move(reach), nullptr, nullptr, std::move(success), std::move(refusal),
                            outcomeAfter, std::move(outcomes)};
        byApiType(made, api, type);
        return made;
    }
    std::vector<SendingControl> rows();

    std::shared_ptr<ViewController> shown;
};

std::vector<SendingControl> SendGuard::rows() {
    auto toastsOnShown = [this] { return shown ? Toast::toastsOn(*shown->view()).size() : 0u; };
    auto alerts = [] { return AlertView::visibleAlerts().size(); };
    std::vector<SendingControl> table;

    // ✓ of the receiver form with a store chosen (the reward tip shows 2 s).
    table.push_back(row("receiver form ✓", ApiType::ApplyForShare,
                     [this] {
                         auto request = RequestModel::init();
                         request->title = share->title;
                         request->applyReason = std::string("孩子正好需要");
                         request->belongToDonation = share;
                         auto form = ReceiverInfoViewController::initWithNibName(request);
                         std::weak_ptr<ReceiverInfoViewController> weak = form;
                         form->confirmBlock = [weak] {
                             if (auto f = weak.lock()) f->applyDonation();
                         };
                         form->titleStr = share->title;
                         navigation->pushViewController(form, false);
                         driver->settle();
                         form->storeDidPicked(store());
                         driver->settle();
                         shown = form;
                         return driving::rightBarControl(*form->navigationItem());
                     },
                     ScriptedAnswer::envelope(rewards()), refused("您已经申请过了"), 0, toastsOnShown));
    table.back().reachedAfterSuccess = true;

    // ✓ of a template share's receiver form.
    table.push_back(row("template form ✓", ApiType::ApplyForShare,
                     [this] {
                         auto request = RequestModel::init();
                         request->title = share->title;
                         request->applyReason = std::string("想给孩子围");
                         request->belongToDonation = share;
                         request->contactPhone = std::string("13800000000");
                         auto form = DIYShareReceiverInfoVC::initWithNibName(request);
                         std::weak_ptr<DIYShareReceiverInfoVC> weak = form;
                         form->confirmBlock = [weak] {
                             if (auto f = weak.lock()) f->applyDonation();
                         };
                         form->titleStr = share->title;
                         form->shareId = "2001";
                         form->templateId = "61";
                         form->reqPutUrl = "http://www.velkor.example/template/apply";
                         navigation->pushViewController(form, false);
                         driver->settle();
                         form->storeDidPicked(store());
                         driver->settle();
                         shown = form;
                         return driving::rightBarControl(*form->navigationItem());
                     },
                     ScriptedAnswer::envelope(rewards()), refused("已申请过"), 0, toastsOnShown));
    table.back().reachedAfterSuccess = true;

    // "确认发货" of the courier form: its success alert comes 2 s later.
    table.push_back(row("确认发货", ApiType::ApproveApplication,
                     [this] {
                         auto row = test::applicantRow("73", "阿芳");
                         auto screen = MoreRecevicerInfoViewController::init();
                         screen->donation = test::courierShare();
                         screen->modle = row;
                         screen->donationLocalIDStr = *row->applyLocalID;
                         std::weak_ptr<MoreRecevicerInfoViewController> weak = screen;
                         screen->confirmBlock = [weak, row] {
                             if (auto s = weak.lock()) s->moreApproveRequestWithBookTime(std::nullopt, row);
                         };
                         const std::size_t asked = api.requestsOfType(ApiType::CityServiceTime).size();
                         navigation->pushViewController(screen, false);
                         driver->settle();
                         waitUntil([&] { return api.requestsOfType(ApiType::CityServiceTime).size() > asked; }, false);
                         EXPECT_TRUE(test::waitForAnswers());
                         driver->settle();
                         shown = screen;
                         return driver->findByText("确认发货");
                     },
                     ScriptedAnswer::envelope(), refused("运单已存在"), 3.5, alerts));

    // "加好友" of an organisation's page.
    table.push_back(row("organisation 加好友", ApiType::AddFriend,
                     [this] {
                         auto member = std::make_shared<BasicUserModel>();
                         member->setUserId(std::string("70001"));
                         member->true_name = std::string("春苗助学会");
                         auto page = CommunityOrgVC::initWithUserModel(member);
                         page->organiAddresStr = "来自上海市";
                         navigation->pushViewController(page, false);
                         driver->settle();
                         shown = page;
                         return std::static_pointer_cast<View>(page->addFriendButton);
                     },
                     ScriptedAnswer::envelope(Value::dictionary(), 1, "好友请求已发送"), refused("请求太频繁"), 0.5,
                     alerts));
    table.back().reachedAfterSuccess = true;

    // "提交" of the feedback form.
    table.push_back(row("feedback 提交", ApiType::Feedback,
                     [this] {
                         auto form = FeedbackViewController::init();
                         navigation->pushViewController(form, false);
                         driver->settle();
                         EXPECT_TRUE(driving::typeInto(*driver, *form->mainTextView, "希望增加夜间模式").ok());
                         // The first touch outside the text only ends editing.
                         form->fullScreenButtonAction();
                         driver->advance(1);
                         shown = form;
                         return std::static_pointer_cast<View>(form->submitButton);
                     },
                     ScriptedAnswer::envelope(), refused("提交太频繁"), 0.5, alerts));

    // "收藏" of a discovery activity (its next tap takes the collection back: 55).
    table.push_back(row("activity 收藏", ApiType::FocusItem,
                     [this] {
                         api.answerOnce(
                             ApiType::DiscoveryDetail,
                             ScriptedAnswer::envelope(Value::dictionary(
                                 {{"detailInfo", Value::dictionary({{"id", "501"},
                                                                    {"title", "周末市集"},
                                                                    {"content", "带上好物来交换。"},
                                                                    {"imgs", Value::array()},
                                                                    {"isRedirect", "0"}})},
                                  {"infoImgs", Value::array()},
                                  {"relateToInfo", Value::dictionary({{"commentNum", "12"}, {"isRelation", "false"}})}})));
                         auto entry = std::make_shared<DiscoveryModel>();
                         entry->activityId = "501";
                         auto screen = ActivityDetailViewController::init();
                         screen->setDiscoveryModel(entry);
                         const std::size_t asked = api.requestsOfType(ApiType::DiscoveryDetail).size();
                         navigation->pushViewController(screen, false);
                         waitUntil([&] { return api.requestsOfType(ApiType::DiscoveryDetail).size() > asked; }, false);
                         EXPECT_TRUE(test::waitForAnswers());
                         driver->settle();
                         shown = screen;
                         return std::static_pointer_cast<View>(screen->relationBtn);
                     },
                     ScriptedAnswer::envelope(), refused("收藏失败"), 0,
                     [this] {
                         auto screen = std::dynamic_pointer_cast<ActivityDetailViewController>(shown);
                         return screen && screen->relationBtn->currentTitle() == "已收藏" ? 1u : 0u;
                     }));
    table.back().sendsAnewAfterASuccess = true;
    return table;
}

TEST_F(SendGuard, DISABLED_EachSendingControlSendsOnceAndTellsOnceAndARefusalLetsItSendAgain) {
    NervousFinger finger(*driver, [this] {
        navigation->popToViewController(detail.get(), false);
        shown.reset();
    });
    for (const SendingControl& control : rows()) finger.checkEveryWay(control);
}

// --- The login gate: registration and login -----------------------------------------------------

class GateSendGuard : public test::ApiClientFixture, public register_test::RegisterScreenFixture {
  protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        setWebSiteBaseAddress(server->baseUrl());
        setUpWindow();
    }
    void TearDown() override {
        dismissAlerts();
        tearDownWindow();
        setWebSiteBaseAddress("");
        ApiClientFixture::TearDown();
    }
    static ScriptedAnswer picture() {
        Result<Bytes> png = Image::withColor(Color::rgb(20, 120, 220), Size{100, 45})->pngData();
        ScriptedAnswer answer;
        answer.contentType = "image/png";
        answer.body.assign(png->begin(), png->end());
        return answer;
    }
    // The registration screen with a number typed and its code sent.
    std::shared_ptr<RegisterViewController> registrationWithCode() {
        auto screen = pushRegister();
        typeInto(screen->phoneNumberTextField, "13800138000");
        server->answerOnce(ApiType::RegisterCode, ScriptedAnswer::envelope(Value::dictionary(
                                                      {{"encrypt", "E1"}, {"message", "验证码已发送"}})));
        tap(screen->getPhoneCodelButton);
        EXPECT_TRUE(test::waitUntil([] { return driving::topAlert() != nullptr; }));
        pressAlert("好");
        return screen;
    }
    std::size_t pictures() const {
        std::size_t count = 0;
        for (const auto& request : server->requests()) count += request.path == "/checkCode";
        return count;
    }
    std::vector<SendingControl> rows();
};

std::vector<SendingControl> GateSendGuard::rows() {
    std::vector<SendingControl> table;

    // The picture code the service may ask for: a tap asks for a new picture.
    SendingControl code{"picture code",
                        [this] {
                            auto screen = registrationWithCode();
                            fill(screen->phoneCodeTextField, "123456");
                            fill(screen->passwordTextField, "Abcdef1");
                            server->answerPath("/checkCode", picture());
                            server->answerOnce(ApiType::Register,
                                               ScriptedAnswer::envelope(Value::dictionary(), -1, "需要图形验证码"));
                            closeKeyboard();
                            tap(screen->registAppBtn);
                            EXPECT_TRUE(test::waitUntil([] { return driving::topAlert() != nullptr; }));
                            pressAlert("确认");
                            EXPECT_TRUE(test::waitUntil([&] { return screen->pictureCodeImageView->image() != nullptr; }));
                            EXPECT_TRUE(test::waitForAnswers());
                            driver->settle();
                            screen->pictureCodeImageView->setImage(nullptr);
                            return std::static_pointer_cast<View>(screen->verifyCodeImageView);
                        },
                        [this] { return pictures(); },
                        [this](const ScriptedAnswer& answer) { server->answerPath("/checkCode", answer); },
                        picture(),
                        ScriptedAnswer::statusCode(500),
                        0,
                        [this] {
                            auto screen = std::dynamic_pointer_cast<RegisterViewController>(topScreen());
                            return screen && screen->pictureCodeImageView->image() ? 1u : 0u;
                        }};
    code.sendsAnewAfterASuccess = true;
    table.push_back(code);

    // "获取验证码" of the registration.
    SendingControl sms{"registration 获取验证码",
                       [this] {
                           auto screen = pushRegister();
                           typeInto(screen->phoneNumberTextField, "13800138000");
                           return std::static_pointer_cast<View>(screen->getPhoneCodelButton);
                       },
                       nullptr,
                       nullptr,
                       ScriptedAnswer::envelope(Value::dictionary({{"encrypt", "E1"}, {"message", "验证码已发送"}})),
                       ScriptedAnswer::envelope(Value::dictionary(), 1005, "该手机号已注册"),
                       0.5,
                       [] { return AlertView::visibleAlerts().size(); }};
    byApiType(sms, *server, ApiType::RegisterCode);
    table.push_back(sms);

    // "登录" with a name and password.
    SendingControl login{"登录",
                         [this] {
                             events.clear();
                             presentLogin();
                             typeInto(this->login->userNameTextField, "xiaoming");
                             typeInto(this->login->userPwdTextField, "secret1");
                             return std::static_pointer_cast<View>(this->login->loginBtn);
                         },
                         nullptr,
                         nullptr,
                         ScriptedAnswer::envelope(login_test::loginAnswer("1001")),
                         ScriptedAnswer::envelope(Value::dictionary(), 0, "密码错误"),
                         1,
                         [this] { return static_cast<std::size_t>(std::count(events.begin(), events.end(), "YES")); }};
    byApiType(login, *server, ApiType::Login);
    login.reachedAfterSuccess = true;
    table.push_back(login);
    return table;
}

TEST_F(GateSendGuard, DISABLED_EachSendingControlOfTheGateSendsOnceAndARefusalLetsItSendAgain) {
    NervousFinger finger(*driver, [this] {
        dismissAlerts();
        if (window->rootViewController()->presentedViewController())
            window->rootViewController()->dismissViewControllerAnimated(false);
        UserModel::sharedUser()->resetUserTicket();
    });
    for (const SendingControl& control : rows()) finger.checkEveryWay(control);
}

}  // namespace
}  // namespace kv

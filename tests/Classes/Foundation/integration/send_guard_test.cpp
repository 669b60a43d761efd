// Every control that sends a request, tapped as a nervous finger taps it:
// twice 0.15 s apart where the finger went, with the answer held until both
// taps have landed and with a success or a refusal arriving between them;
// twice with the
// second tap aimed at the control itself once the screen has shown the
// answer; and twice in one turn. A double tap acts as one tap: the same one
// request carrying the same, the member where one tap leaves him, told once.
// After a refusal the next tap sends again. One table over the sending
// controls, each reached as a member reaches it and tapped where a finger
// taps it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../Activities/integration/activities_support.h"
#include "../../Addresses/integration/addresses_support.h"
#include "../../Community/integration/community_screen_support.h"
#include "../../Publishing/integration/publishing_fixture.h"
#include "../../Rewards/integration/rewards_support.h"
#include "../../Wishes/integration/wishes_support.h"
#include "../../../support/DoubleTaps.h"
#include "../../../support/FingerPulls.h"
#include "../../../support/FingerSending.h"
#include "../../../support/TypingEnds.h"
#include "../../Shell/integration/login_flow_support.h"
#include "../../Shell/integration/register_flow_support.h"
#include "sandbox_app_support.h"
#include "Activities/CalendarApplication.h"
#include "Activities/CommunityOrgVC.h"
#include "Activities/PublicWelfareListVC.h"
#include "Addresses/DIYShareReceiverInfoVC.h"
#include "Addresses/DeliverAddressPickViewController.h"
#include "Addresses/DirectionFormViewController.h"
#include "Addresses/DirectionModel.h"
#include "Addresses/DirectionTableViewCell.h"
#include "Addresses/DirectionTableViewController.h"
#include "Addresses/FaceToFaceShareViewController.h"
#include "Addresses/MoreRecevicerInfoViewController.h"
#include "Addresses/OrganizationExpressInfoVC.h"
#include "Addresses/RecevicerInfoViewController.h"
#include "Addresses/ReceiverInfoViewController.h"
#include "Foundation/NetController.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/StarsView.h"
#include "Home/ActivityDetailViewController.h"
#include "Home/DiscoveryModel.h"
#include "Home/HomePlateModel.h"
#include "Home/SharePlateViewController.h"
#include "Comments/WaitforCommentTableViewController.h"
#include "Community/MessageDetailPublicViewController.h"
#include "Community/MessageDetailViewController.h"
#include "Community/MessagePublicModel.h"
#include "Items/ItemImageModel.h"
#include "Personal/myShareAndRelatedControllerViewController.h"
#include "Publishing/CreateBaskViewController.h"
#include "Publishing/publishHistoryView.h"
#include "Publishing/publishShareView.h"
#include "Publishing/ReReleaseShareVC.h"
#include "Publishing/shareSuccessDonationVC.h"
#include "Rewards/ExchangeThingVC.h"
#include "Rewards/RewardAddressForms.h"
#include "foundation/UserDefaults.h"
#include "ItemDetail/ApplyReasonViewController.h"
#include "Shell/BasicUserModel.h"
#include "Shell/RegisterViewController.h"
#include "Shell/SettingForRegisteViewController.h"
#include "Shell/UserModel.h"
#include "Shell/UserSettingsViewController.h"
#include "Shell/personMessageView.h"
#include "Shell/thirdLoginMessageVC.h"
#include "Support/AppealViewController.h"
#include "Support/FeedbackViewController.h"
#include "Wishes/detailWishTableViewCell.h"
#include "Wishes/detailWishViewController.h"
#include "foundation/Json.h"
#include "foundation/TimeZone.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"
#include "ui/ImageView.h"
#include "ui/TapDriving.h"
#include "ui/TextDriving.h"
#include "ui/TextView.h"
#include "ui/TipLog.h"
#include "ui/Toast.h"

namespace kv {
namespace {

using test::AnswerGate;
using test::ScriptedAnswer;

// One sending control: how a member reaches it, the requests it sends, the
// answers that make it succeed or be refused, and what a member is told of a
// success.
struct SendingControl {
    // Opens the screen as a member does; the control a finger taps.
    std::function<std::shared_ptr<View>()> reach;
    // The control's requests so far, and the answer its next request gets.
    std::function<std::size_t()> sent;
    std::function<void(const ScriptedAnswer&)> answerNext;
    ScriptedAnswer success;
    ScriptedAnswer refusal;
    // Seconds after a success until all it shows has shown (a delayed alert).
    double outcomeAfter = 0;
    // What tells the member of a success: what shows now (a tip, a title),
    // or alerts, counted as they are pressed away.
    std::function<std::size_t()> shown;
    bool toldByAlert = false;
    // Once the success is in (and its alert pressed away), the control takes a
    // finger again while its screen stays: the case that sent twice when the
    // guard was let go at every answer.
    bool reachableAfterSuccess = false;
    // Its next tap after a success sends anew by design (the picture code asks
    // for a new picture once the last one shows; 收藏 then takes it back; the
    // old default's mark moves under the finger).
    bool sendsAnewAfterASuccess = false;
    // The control's requests so far, oldest first: what they carry.
    std::function<std::vector<test::RecordedRequest>()> requests;
    // What the member has chosen on the screen, where the control changes it.
    std::function<std::string()> selection;
    // A text the test types anew on every visit, read in the requests as "<typed>".
    std::function<std::string()> typedThisVisit;
    // After a refusal, how the finger reaches the control again where the
    // tap closed what it stood on (a dialog); unset, it stands where it was.
    std::function<std::shared_ptr<View>()> reachAgain;
};

// A control whose requests are of one API type.
void byApiType(SendingControl& row, test::ApiServer& server, int type) {
    row.sent = [&server, type] { return server.requestsOfType(type).size(); };
    row.requests = [&server, type] { return server.requestsOfType(type); };
    row.answerNext = [&server, type](const ScriptedAnswer& answer) { server.answerOnce(type, answer); };
}

SendingControl ofApiType(test::ApiServer& server, int type) {
    SendingControl made;
    byApiType(made, server, type);
    return made;
}

// The screens of a window, bottom to top: a navigation stack, a tab's, what is presented over them.
void describeScreens(const std::shared_ptr<ViewController>& screen, std::string& out) {
    if (!screen) return;
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(screen)) {
        out += "tab[";
        describeScreens(tabs->selectedViewController(), out);
        out += "]";
    } else if (auto navigation = std::dynamic_pointer_cast<NavigationController>(screen)) {
        out += "nav[";
        for (const auto& shown : navigation->viewControllers()) out += shown->className() + " ";
        out += "]";
    } else {
        out += screen->className();
    }
    if (const auto& presented = screen->presentedViewController(); presented && presented.get() != screen.get()) {
        out += " > ";
        describeScreens(presented, out);
    }
}

// The checks, on whatever setting the fixture gives.
class NervousFinger {
  public:
    NervousFinger(Driver& driver, std::function<void()> leave) : driver_(driver), leave_(std::move(leave)) {}

    void checkEveryWay(const SendingControl& row) {
        const Outcome once = oneTap(row);
        for (const test::AnswerTiming timing : test::kEveryTiming) {
            if (test::refusedBetween(timing)) {
                refusalBetweenTheTaps(row);
            } else {
                twoTapsAtTheFinger(row, once, timing);
            }
        }
        if (!row.sendsAnewAfterASuccess) answerBetweenTheTaps(row);
        twoTapsInOneTurn(row);
        refusalThenRetry(row);
    }

  private:
    // What a tap left: what its request carried and where the member stands.
    struct Outcome {
        std::string carried;
        std::string place;
        std::size_t shown = 0;
    };
    // The fields of the requests sent since `before`, one request a line.
    static std::string carried(const SendingControl& row, std::size_t before) {
        const std::string typed = row.typedThisVisit ? row.typedThisVisit() : "";
        std::string out;
        const auto requests = row.requests ? row.requests() : std::vector<test::RecordedRequest>{};
        for (std::size_t i = before; i < requests.size(); ++i) {
            for (const auto& [name, value] : requests[i].fields)
                out += name + "=" + (!typed.empty() && value == typed ? std::string("<typed>") : value) + " ";
            out += "\n";
        }
        return out;
    }
    // The screens of every window, the alerts up and the screen's selection.
    std::string whereTheMemberIs(const SendingControl& row) const {
        std::string out;
        for (const auto& window : driver_.windows()) {
            if (!window->rootViewController()) continue;
            describeScreens(window->rootViewController(), out);
            out += "; ";
        }
        for (const auto& alert : AlertView::visibleAlerts()) out += "alert " + alert->title() + "/" + alert->message() + "; ";
        if (row.selection) out += "chosen " + row.selection();
        return out;
    }
    // A member's next tap comes 0.4 s after the last one, never as the
    // second of a double tap.
    void memberPace() { driver_.advance(0.4); }
    // Once a finger could tap it: where it lands.
    Point fingerOn(const View& control) {
        EXPECT_TRUE(driver_.waitUntil([&] { return driver_.canTakeFinger(control).ok(); }));
        const Result<Point> at = driver_.touchPoint(control);
        EXPECT_TRUE(at.ok());
        return at.ok() ? *at : Point{};
    }
    void outcomeShown(const SendingControl& row) {
        driver_.advance(row.outcomeAfter);
        driver_.settle();
    }

    Outcome oneTap(const SendingControl& row) {
        SCOPED_TRACE("one tap");
        auto control = row.reach();
        EXPECT_NE(control, nullptr);
        if (!control) return {};
        memberPace();
        const std::size_t before = row.sent();
        row.answerNext(row.success);
        EXPECT_TRUE(driver_.tapAt(fingerOn(*control)).ok());
        answered(row, before + 1);
        outcomeShown(row);
        EXPECT_EQ(row.sent(), before + 1);
        Outcome once{carried(row, before), whereTheMemberIs(row), row.shown ? row.shown() : 0};
        leave();
        return once;
    }

    // Two taps 0.15 s apart where the finger went: the answer held at the
    // server until both have landed, or let go after the first so that it
    // lands and shows between them.
    void twoTapsAtTheFinger(const SendingControl& row, const Outcome& once, test::AnswerTiming timing) {
        SCOPED_TRACE(test::describe(timing));
        auto control = row.reach();
        ASSERT_NE(control, nullptr);
        memberPace();
        const std::size_t before = row.sent();
        auto gate = std::make_shared<AnswerGate>();
        row.answerNext(ScriptedAnswer(row.success).heldBy(gate));
        ASSERT_TRUE(test::doubleTap(driver_, *control, *gate, timing));
        gate->open();
        answered(row, before + 1);
        outcomeShown(row);
        EXPECT_EQ(row.sent(), before + 1) << "a double tap acts once";
        EXPECT_EQ(carried(row, before), once.carried);
        EXPECT_EQ(whereTheMemberIs(row), once.place) << "the member ends where one tap leaves him";
        if (row.shown) {
            EXPECT_EQ(row.shown(), once.shown) << "told as one tap tells";
        }
        leave();
    }

    // The refusal lands and shows between the two taps (a tip that takes no
    // finger, or the control let go at once): the second tap still belongs to
    // the first. A wrong password must cost one try, not two.
    void refusalBetweenTheTaps(const SendingControl& row) {
        const test::AnswerTiming timing = test::AnswerTiming::RefusalBetweenTheTaps;
        SCOPED_TRACE(test::describe(timing));
        auto control = row.reach();
        ASSERT_NE(control, nullptr);
        memberPace();
        const std::size_t before = row.sent();
        const std::uint64_t tips = tip_log::mark();
        const std::size_t alertsLogged = NetController::shownAlerts().size();
        auto gate = std::make_shared<AnswerGate>();
        row.answerNext(test::heldAnswer(timing, row.success, row.refusal, gate));
        ASSERT_TRUE(test::doubleTap(driver_, *control, *gate, timing));
        EXPECT_TRUE(test::waitForAnswers());
        driver_.runUntilIdle();
        driver_.advance(row.outcomeAfter);
        driver_.settle();
        EXPECT_EQ(row.sent(), before + 1) << "a double tap with a refusal between sends once";
        const std::size_t pressed = pressAwayAlerts();
        std::size_t told = 0;
        const auto refusal = parseJSON(row.refusal.body);
        const std::string words = refusal.ok() && (*refusal)["msg"].isString() ? (*refusal)["msg"].asString() : "";
        std::string said;
        for (const tip_log::Entry& tip : tip_log::shownSince(tips)) {
            told += tip.text == words;
            said += "tip " + tip.text + "; ";
        }
        // The alerts pressed away, or the client's error alerts where no
        // presenter put them on screen (where one did, they are the same).
        const auto logged = NetController::shownAlerts();
        for (std::size_t i = alertsLogged; i < logged.size(); ++i) said += "alert " + logged[i].message + "; ";
        told += std::max(pressed, logged.size() - alertsLogged);
        EXPECT_LE(told, 1u) << "the refusal is told once: " << said << pressed << " alerts pressed";
        leave();
    }

    // Until every request sent was answered and its completion ran.
    void answered(const SendingControl& row, std::size_t count) {
        EXPECT_TRUE(test::waitUntil([&] { return row.sent() >= count; }));
        EXPECT_TRUE(test::waitForAnswers());
        driver_.runUntilIdle();
    }
    // Presses away the alerts standing (each once it faded in); how many there were.
    std::size_t pressAwayAlerts() {
        std::size_t pressed = 0;
        driver_.settle();
        while (!AlertView::visibleAlerts().empty()) {
            if (!driving::pressAlertButtonAtIndex(driver_, 0).ok()) break;
            ++pressed;
            driver_.settle();
        }
        return pressed;
    }
    // Frame by frame, up to `seconds` on the clock, until a finger can tap
    // the control or an alert stands over it; whether the finger can.
    Status stepUntilFree(const View& control, double seconds) {
        Status free = driver_.canTakeFinger(control);
        for (double waited = 0; !free && waited < seconds; waited += Driver::kFrameInterval) {
            if (!AlertView::visibleAlerts().empty()) break;
            driver_.advance(Driver::kFrameInterval);
            free = driver_.canTakeFinger(control);
        }
        return free;
    }
    void leave() {
        memberPace();
        pressAwayAlerts();
        leave_();
        driver_.settle();
    }
    void sentOnceAndToldOnce(const SendingControl& row, std::size_t before, std::size_t alerts) {
        driver_.advance(row.outcomeAfter);
        driver_.runUntilIdle();
        EXPECT_EQ(row.sent(), before + 1);
        const std::size_t shown = row.shown ? row.shown() : 0;
        if (row.shown || row.toldByAlert) {
            EXPECT_EQ(shown + alerts + pressAwayAlerts(), 1u);
        }
        leave();
    }

    // The first answer held at the server's gate, let go after the first tap;
    // the second tap once the screen has shown it.
    void answerBetweenTheTaps(const SendingControl& row) {
        SCOPED_TRACE("the answer between the taps");
        auto control = row.reach();
        ASSERT_NE(control, nullptr);
        memberPace();
        const std::size_t before = row.sent();
        auto gate = std::make_shared<AnswerGate>();
        ScriptedAnswer first = row.success;
        row.answerNext(first.heldBy(gate));
        ASSERT_TRUE(driver_.tap(*control).ok());
        ASSERT_TRUE(test::waitUntil([&] { return gate->held() == 1; }));
        gate->open();
        answered(row, before + 1);
        // Its overlay fades; a success alert at once is read and pressed away.
        Status free = stepUntilFree(*control, 1);
        std::size_t alerts = 0;
        if (!AlertView::visibleAlerts().empty()) {
            alerts = pressAwayAlerts();
            free = stepUntilFree(*control, 1);
        }
        if (row.reachableAfterSuccess) {
            EXPECT_TRUE(free.ok()) << "the second tap must reach the control: " << free.error().localizedDescription;
        }
        // A second request, if one goes, gets the server's plain success.
        if (free.ok()) {
            EXPECT_TRUE(driver_.tapNow(*control).ok());
            EXPECT_TRUE(test::waitForAnswers());
            driver_.runUntilIdle();
        }
        sentOnceAndToldOnce(row, before, alerts);
    }

    void twoTapsInOneTurn(const SendingControl& row) {
        SCOPED_TRACE("two taps in one turn");
        auto control = row.reach();
        ASSERT_NE(control, nullptr);
        memberPace();
        const std::size_t before = row.sent();
        ASSERT_TRUE(driver_.canTakeFinger(*control).ok());
        row.answerNext(row.success);
        ASSERT_TRUE(driving::tapTwiceInOneTurn(driver_, *control).ok());
        answered(row, before + 1);
        sentOnceAndToldOnce(row, before, 0);
    }

    void refusalThenRetry(const SendingControl& row) {
        SCOPED_TRACE("a refusal, then the next tap");
        auto control = row.reach();
        ASSERT_NE(control, nullptr);
        memberPace();
        const std::size_t before = row.sent();
        row.answerNext(row.refusal);
        ASSERT_TRUE(driver_.tap(*control).ok());
        answered(row, before + 1);
        pressAwayAlerts();
        if (row.reachAgain) {
            memberPace();
            control = row.reachAgain();
        }
        ASSERT_NE(control, nullptr);
        // The member's next tap, 0.4 s after his last, takes the control at once.
        driver_.waitSinceLastTap(Driver::kMemberPace);
        const Status free = driver_.canTakeFinger(*control);
        EXPECT_TRUE(free.ok()) << "0.4 s after the last tap: " << free.error().localizedDescription;
        row.answerNext(row.success);
        const Status again = driver_.tap(*control);
        ASSERT_TRUE(again.ok()) << again.error().localizedDescription;
        answered(row, before + 2);
        EXPECT_EQ(row.sent(), before + 2);
        driver_.advance(row.outcomeAfter);
        leave();
    }

    Driver& driver_;
    std::function<void()> leave_;
};

// A row of a fixture's table: its name in the test's name, and the fixture's
// member that makes it.
template <class Fixture>
struct RowOf {
    const char* name;
    SendingControl (Fixture::*make)();
};
template <class Fixture>
void PrintTo(const RowOf<Fixture>& row, std::ostream* out) {
    *out << row.name;
}
struct RowName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return info.param.name;
    }
};

Value rewards() {
    return Value::dictionary(
        {{"actionProps", Value::array({Value::dictionary({{"code", "1"}, {"num", "2"}, {"prop", "ACTIVE"}})})}});
}

ScriptedAnswer refused(const char* message) { return ScriptedAnswer::envelope(Value::dictionary(), 0, message); }

// --- The screens of a member logged in ----------------------------------------------------------

class SendGuard : public test::ReceiverFormsTest {
  public:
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

    SendingControl receiverForm();
    SendingControl templateForm();
    SendingControl shippingConfirmation();
    SendingControl organisationsFriendRequest();
    SendingControl feedback();
    SendingControl activityCollect();
    SendingControl addressDefault();
    SendingControl addressAdd();
    SendingControl addressEdit();
    SendingControl addressEditDefault();
    SendingControl addressEditDelete();
    SendingControl appeal();
    SendingControl sharePraise();
    SendingControl shareFollow();
    SendingControl evaluationSubmit();
    SendingControl noticesClear();
    SendingControl wishPraise();
    SendingControl receiverConfirmation();
    SendingControl organisationHandOver();
    SendingControl organisationCourierSend();

  protected:
    SendingControl row(int type) {
        SendingControl made;
        byApiType(made, api, type);
        return made;
    }
    // The reason typed on a reason screen, "下一步", then a store picked on the form it opens.
    template <class Form, class Reason>
    std::shared_ptr<Form> formWithStore(const std::shared_ptr<Reason>& reason) {
        offerNearbyStore(test::store());
        auto form = formAfterReason<Form>(reason, "孩子正好需要");
        if (!form) return nullptr;
        EXPECT_TRUE(driver->tap("选择收件门店").ok());
        pickTheStore(*form);
        EXPECT_EQ(form->destination(), "store");
        shown = form;
        return form;
    }
    // The edit form of 林妈妈's entry, not the default, as the book's 编辑 opens it.
    std::shared_ptr<EditDirectionViewController> editForm() {
        auto entry = std::make_shared<DirectionModel>();
        entry->directionId = "802";
        entry->directionRealName = "林妈妈";
        entry->directionPhone = "13800000005";
        entry->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(Value::dictionary(
            {{"provinceId", "33"}, {"provinceName", "浙江"}, {"cityId", "3301"}, {"cityName", "杭州"},
             {"districtId", "330106"}, {"districtName", "西湖区"}, {"address", "文三路90号"}}));
        auto form = EditDirectionViewController::editDirectionModel(entry);
        navigation->pushViewController(form, false);
        driver->settle();
        shown = form;
        return form;
    }
    // 阿梅's share 2002 as its detail shows it once loaded: not praised, not followed.
    std::shared_ptr<DonationDetailViewController> othersShare() {
        api.answer(ApiType::DonationDetail,
                   ScriptedAnswer::envelope(Value::dictionary(
                       {{"donationInfo", Value::dictionary({{"id", "2002"}, {"title", "旧书一箱"}, {"state", "1"},
                                                            {"story", "搬家清出来的书。"}, {"imgs", Value::array()},
                                                            {"detailAddress", Value::dictionary({{"cityName", "杭州"}})}})},
                        {"donationAction", Value::dictionary({{"isPraise", "0"}, {"praiseNum", "8"}, {"isRelation", "0"}})},
                        {"userInfo", Value::dictionary({{"userid", "10002"}, {"true_name", "阿梅"}})},
                        {"applicationInfos", Value::array()}})));
        auto item = DonationModel::init();
        item->itemLocalID = std::string("2002");
        auto screen = DonationDetailViewController::initWithItemModel(item);
        navigation->pushViewController(screen, false);
        waitUntil([&] { return screen->isrequestFinist() && screen->titleLabel->text() == "旧书一箱"; });
        EXPECT_TRUE(test::waitForAnswers());
        driver->settle();
        shown = screen;
        return screen;
    }
    // The praise line of a wish's own row, as drawn now.
    std::shared_ptr<View> praiseLine(detailWishViewController& screen) {
        driver->settle();
        auto row = std::dynamic_pointer_cast<detailWishTableViewCell>(screen.detailWishTableView->cellForRow({0, 0}));
        return row ? row->conmenPariseLaber : nullptr;
    }
    // A control that sends `type` and, tapped again once answered, `undo`: both counted.
    SendingControl toggle(int type, int undo) {
        SendingControl made = row(type);
        made.sent = [this, type, undo] { return api.requestsOfType(type).size() + api.requestsOfType(undo).size(); };
        made.requests = [this, type, undo] {
            auto both = api.requestsOfType(type);
            for (const auto& r : api.requestsOfType(undo)) both.push_back(r);
            return both;
        };
        made.sendsAnewAfterASuccess = true;
        return made;
    }
    // The share given to 春苗助学会 from its detail: the organisation list,
    // "分享给他", "确认" in its reminder, a reason typed in the pop-up and
    // its "确定": the form that asks how the share goes.
    std::shared_ptr<OrganizationExpressInfoVC> organisationsCarrierForm() {
        share->contactPhone = std::string("13800000000");
        test::inShanghai(*share->address());
        api.answer(ApiType::Organisations,
                   ScriptedAnswer::envelope(Value::dictionary({{"ngoUsers", Value::array({Value::dictionary(
                       {{"userid", "70001"}, {"true_name", "春苗助学会"}, {"usr_img", ""}, {"whoPays", "1"},
                        {"phone", "021-55550001"}, {"hasShared", "false"},
                        {"detailAddress",
                         Value::dictionary({{"provinceName", "上海市"}, {"cityName", "上海市"},
                                            {"districtName", "徐汇区"}, {"address", "漕溪北路1号"}})}})})}})));
        auto list = PublicWelfareListVC::initWithNibName("PublicWelfareListVC");
        list->setDonationModel(share);
        navigation->pushViewController(list, false);
        waitUntil([&] { return list->orgDataArray.size() == 1 && !ProgressOverlay::overlayFor(*list->view()); });
        auto row = std::dynamic_pointer_cast<PublicOrganiCell>(list->publicTableView->cellForRow({0, 0}));
        EXPECT_NE(row, nullptr);
        if (!row) return nullptr;
        EXPECT_TRUE(driver->tap(*row->shareToSBtn).ok());
        waitUntil([] { return driving::topAlert() != nullptr; });
        EXPECT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
        waitUntil([&] { return list->shareReasonTextView && list->shareReasonTextView->window(); });
        EXPECT_TRUE(driving::typeText("送给孩子们").ok());
        driver->settle();
        EXPECT_TRUE(driver->tap(*list->confirmShareButton).ok());
        waitUntil([&] { return onTop<OrganizationExpressInfoVC>() != nullptr; });
        return onTop<OrganizationExpressInfoVC>();
    }
    template <class Screen>
    std::shared_ptr<Screen> onTop() const {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }
    std::size_t toastsOnShown() const { return shown ? Toast::toastsOn(*shown->view()).size() : 0u; }

    std::shared_ptr<ViewController> shown;
};

// ✓ of the receiver form with a store chosen: the reward tip shows, 2 s later it returns.
SendingControl SendGuard::receiverForm() {
    SendingControl made = row(ApiType::ApplyForShare);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto form = formWithStore<ReceiverInfoViewController>(ApplyReasonViewController::initWithDonationItem(share));
        return form ? driving::rightBarControl(*form->navigationItem()) : nullptr;
    };
    made.success = ScriptedAnswer::envelope(rewards());
    made.refusal = refused("您已经申请过了");
    made.shown = [this] { return toastsOnShown(); };
    made.reachableAfterSuccess = true;
    return made;
}

// ✓ of a template share's receiver form, reached from its reason screen.
SendingControl SendGuard::templateForm() {
    SendingControl made = row(ApiType::ApplyForShare);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto reason = ActivitysReleaseApplyReasonVC::initWithDonationItem(share);
        reason->shareId = "2001";
        reason->templateId = "61";
        reason->reqPutUrl = "http://www.velkor.example/template/apply";
        auto form = formWithStore<DIYShareReceiverInfoVC>(reason);
        return form ? driving::rightBarControl(*form->navigationItem()) : nullptr;
    };
    made.success = ScriptedAnswer::envelope(rewards());
    made.refusal = refused("已申请过");
    made.shown = [this] { return toastsOnShown(); };
    made.reachableAfterSuccess = true;
    return made;
}

// "确认发货" of the courier form opened from an applicant's row: its success alert comes 2 s later.
SendingControl SendGuard::shippingConfirmation() {
    SendingControl made = row(ApiType::ApproveApplication);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto screen = courierFormByRoad("73", "阿芳");
        shown = screen;
        return driver->findByText("确认发货");
    };
    made.success = ScriptedAnswer::envelope();
    made.refusal = refused("运单已存在");
    made.toldByAlert = true;
    made.outcomeAfter = 2.5;
    made.reachableAfterSuccess = true;
    return made;
}

// "加好友" of an organisation's page: "好友请求已发送" in an alert.
SendingControl SendGuard::organisationsFriendRequest() {
    SendingControl made = row(ApiType::AddFriend);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto member = std::make_shared<BasicUserModel>();
        member->setUserId(std::string("70001"));
        member->true_name = std::string("春苗助学会");
        auto page = CommunityOrgVC::initWithUserModel(member);
        page->organiAddresStr = "来自上海市";
        navigation->pushViewController(page, false);
        driver->settle();
        shown = page;
        return driver->findByText("加好友");
    };
    made.success = ScriptedAnswer::envelope(Value::dictionary(), 1, "好友请求已发送");
    made.refusal = refused("请求太频繁");
    made.toldByAlert = true;
    made.reachableAfterSuccess = true;
    return made;
}

// "提交" of the feedback form: "提交成功" in an alert whose button closes the form.
SendingControl SendGuard::feedback() {
    SendingControl made = row(ApiType::Feedback);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto form = FeedbackViewController::init();
        navigation->pushViewController(form, false);
        driver->settle();
        EXPECT_TRUE(driving::typeInto(*driver, *form->mainTextView, "希望增加夜间模式").ok());
        // A touch beside the text while typing ends the typing.
        EXPECT_TRUE(driver->tap(*form->fullScreenButton).ok());
        driver->settle();
        shown = form;
        return form->submitButton;
    };
    made.success = ScriptedAnswer::envelope();
    made.refusal = refused("提交太频繁");
    made.toldByAlert = true;
    return made;
}

// "收藏" of a discovery activity: its title turns "已收藏" (the next tap takes it back).
SendingControl SendGuard::activityCollect() {
    SendingControl made = row(ApiType::FocusItem);
    made.reach = [this]() -> std::shared_ptr<View> {
        api.answerOnce(ApiType::DiscoveryDetail,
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
        waitForRequests(ApiType::DiscoveryDetail, asked + 1);
        shown = screen;
        return screen->relationBtn;
    };
    made.success = ScriptedAnswer::envelope();
    made.refusal = refused("收藏失败");
    made.shown = [this] {
        auto screen = std::dynamic_pointer_cast<ActivityDetailViewController>(shown);
        return screen && screen->relationBtn->currentTitle() == "已收藏" ? 1u : 0u;
    };
    made.sendsAnewAfterASuccess = true;
    return made;
}

// "设为默认" of 林妈妈's entry in the address book, 小林's the default: the
// answer swaps her entry to the top, where the mark the finger went to now
// belongs to 小林.
SendingControl SendGuard::addressDefault() {
    SendingControl made = row(ApiType::SetDefaultAddress);
    auto book = std::make_shared<std::shared_ptr<DirectionTableViewController>>();
    made.reach = [this, book]() -> std::shared_ptr<View> {
        const auto entry = [](const char* id, const char* name, bool isDefault) {
            return Value::dictionary(
                {{"id", id}, {"realName", name}, {"phone", "13800000000"}, {"flag", isDefault ? "1" : "0"},
                 {"detailAddress", Value::dictionary({{"provinceName", "浙江"}, {"cityName", "杭州"},
                                                      {"districtName", "西湖区"}, {"address", "文三路90号"}})}});
        };
        api.answer(ApiType::AddressList,
                   ScriptedAnswer::envelope(Value::dictionary(
                       {{"count", 2L}, {"uaInfos", Value::array({entry("801", "小林", true), entry("802", "林妈妈", false)})}})));
        const std::size_t asked = api.requestsOfType(ApiType::AddressList).size();
        *book = DirectionTableViewController::init();
        navigation->pushViewController(*book, false);
        waitForRequests(ApiType::AddressList, asked + 1);
        shown = *book;
        // The row's button over the words 设为默认.
        auto words = driver->findByText("设为默认");
        for (View* v = words.get(); v; v = v->superview())
            if (auto* cell = dynamic_cast<DirectionTableViewCell*>(v)) return cell->directionDefaultBt;
        return nullptr;
    };
    made.success = ScriptedAnswer::envelope();
    made.refusal = refused("设置失败");
    made.selection = [book] {
        for (const auto& entry : (*book)->getAddressModelArr)
            if (entry->directionFlag) return entry->directionId;
        return std::string("none");
    };
    made.sendsAnewAfterASuccess = true;
    return made;
}

// "确定" of a new address typed and its region picked by finger: "添加成功!"
// in an alert, and the form closes.
SendingControl SendGuard::addressAdd() {
    SendingControl made = row(ApiType::AddAddress);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto form = AddDirectionViewController::init();
        navigation->pushViewController(form, false);
        driver->settle();
        shown = form;
        EXPECT_TRUE(driving::typeInto(*driver, *form->userNameField, "小林").ok());
        EXPECT_TRUE(test::writeInto(*driver, *form->userPhoneNumberField, "13800000000"));
        EXPECT_TRUE(test::writeInto(*driver, *form->detailTextView, "文三路90号"));
        EXPECT_TRUE(driver->tap(*form->cityButton).ok());
        driver->settle();
        auto picker = std::dynamic_pointer_cast<NavigationController>(form->presentedViewController());
        EXPECT_NE(picker, nullptr);
        if (!picker) return nullptr;
        for (const char* name : {"浙江", "杭州", "西湖区"}) {
            auto list = std::dynamic_pointer_cast<DeliverAddressPickViewController>(picker->topViewController());
            if (!list) break;
            revealRow(*list->mainTableView(), name);
            EXPECT_TRUE(driver->tap(name).ok()) << name;
            driver->settle();
        }
        waitUntil([&] { return form->presentedViewController() == nullptr; });
        EXPECT_EQ(form->cityName, "杭州");
        return form->determineButton;
    };
    made.success = ScriptedAnswer::envelope();
    made.refusal = refused("地址太多");
    made.toldByAlert = true;
    return made;
}

// "确定" of an entry's edit form: "收件地址编辑成功!" in an alert, and the form closes.
SendingControl SendGuard::addressEdit() {
    SendingControl made = row(ApiType::EditAddress);
    made.reach = [this]() -> std::shared_ptr<View> { return editForm()->determineButton; };
    made.success = ScriptedAnswer::envelope();
    made.refusal = refused("编辑失败");
    made.toldByAlert = true;
    return made;
}

// "设为默认地址" of an entry's edit form: the form closes; refused, a toast.
SendingControl SendGuard::addressEditDefault() {
    SendingControl made = row(ApiType::SetDefaultAddress);
    made.reach = [this]() -> std::shared_ptr<View> { return editForm()->setDefaultBut; };
    made.success = ScriptedAnswer::envelope();
    made.refusal = refused("设置失败");
    return made;
}

// "删除地址" of an entry's edit form: "删除成功!" in an alert, and the form closes.
SendingControl SendGuard::addressEditDelete() {
    SendingControl made = row(ApiType::DeleteAddress);
    made.reach = [this]() -> std::shared_ptr<View> { return editForm()->editDeleteButton; };
    made.success = ScriptedAnswer::envelope();
    made.refusal = refused("删除失败");
    made.toldByAlert = true;
    return made;
}

// "提交" of the appeal, its reason and contact typed: "申诉成功" in an alert
// over the first screen; refused, a tip and the form stays.
SendingControl SendGuard::appeal() {
    SendingControl made = row(ApiType::Appeal);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto form = AppealViewController::initWithNibName();
        navigation->pushViewController(form, false);
        driver->settle();
        shown = form;
        // Both written on the drawn keys, the contact ended by the drawn return key.
        EXPECT_TRUE(driver->tap(*form->placeHolderBrenlowTextView).ok());
        EXPECT_TRUE(test::tapKeys(*driver, "banned"));
        EXPECT_EQ(form->placeHolderBrenlowTextView->text(), "banned");
        EXPECT_TRUE(driver->tap(*form->appealBrenlowText).ok());
        EXPECT_TRUE(test::tapKeys(*driver, "qq123"));
        EXPECT_EQ(form->appealBrenlowText->text(), "qq123");
        EXPECT_TRUE(test::pressDrawnReturn(*driver, form->appealBrenlowText.get()));
        driver->settle();
        return form->appealSubmitBtn;
    };
    made.success = ScriptedAnswer::envelope();
    made.refusal = refused("今天已申诉过");
    made.toldByAlert = true;
    return made;
}

// The praise of another member's share: its count goes 8 → 9 (the next tap takes it back).
SendingControl SendGuard::sharePraise() {
    SendingControl made = toggle(ApiType::Praise, ApiType::WithdrawPraise);
    made.reach = [this]() -> std::shared_ptr<View> { return othersShare()->praiseButton; };
    made.success = ScriptedAnswer::envelope();
    made.refusal = refused("点赞失败");
    made.shown = [this] {
        auto screen = std::dynamic_pointer_cast<DonationDetailViewController>(shown);
        return screen && screen->praiseCountLabel->text() == "9" ? 1u : 0u;
    };
    return made;
}

// "关注" of another member's share: "已经关注该物品" in a toast (the next tap takes it back).
SendingControl SendGuard::shareFollow() {
    SendingControl made = toggle(ApiType::FocusItem, ApiType::UnfocusItem);
    made.reach = [this]() -> std::shared_ptr<View> { return othersShare()->payFocuseButton; };
    made.success = ScriptedAnswer::envelope();
    made.refusal = refused("关注失败");
    made.shown = [this] {
        std::size_t told = 0;
        if (shown)
            for (const auto& toast : Toast::toastsOn(*shown->view())) told += toast->text() == "已经关注该物品";
        return told;
    };
    return made;
}

// "提交评价" of a waiting deal's card, "很好" typed and five stars given: "评论成功" in a toast.
SendingControl SendGuard::evaluationSubmit() {
    SendingControl made = row(ApiType::SubmitEvaluation);
    made.reach = [this]() -> std::shared_ptr<View> {
        const auto deal = [](const char* id) {
            return Value::dictionary(
                {{"userInfo", Value::dictionary({{"img", ""}, {"userId", "10002"}, {"nickName", "阿梅"}})},
                 {"title", "九成新儿童自行车"}, {"doneTm", "20241203100000000"}, {"_type", "SHA"},
                 {"donationId", id}, {"applyId", std::string("a") + id}});
        };
        api.answer(ApiType::AwaitingEvaluation,
                   ScriptedAnswer::envelope(Value::dictionary({{"scoreStars", Value::array({deal("1"), deal("2")})}})));
        auto list = WaitforCommentTableViewController::initWithStyle(TableViewStyle::Plain);
        navigation->pushViewController(list, false);
        waitUntil([&] { return list->dataArr().size() == 2 && !ProgressOverlay::overlayFor(*list->view()); });
        shown = list;
        const auto card = [&list] {
            return std::dynamic_pointer_cast<WaitforCommentTableViewCell>(list->tableView()->cellForRow({0, 0}));
        };
        EXPECT_NE(card(), nullptr);
        if (!card()) return nullptr;
        // The card's foot lies below a small screen: the finger pushes the list up to it.
        for (int stroke = 0; stroke < 5 && !driver->canTakeFinger(*card()->submitBtn).ok(); ++stroke) {
            EXPECT_TRUE(driver->drag(*list->tableView(), {0, -150}, 300).ok());
            driver->advance(2);
            driver->settle();
        }
        EXPECT_TRUE(driving::typeInto(*driver, *card()->commentTextView, "很好").ok());
        driver->settle();
        // A touch on the card beside its controls ends the typing.
        EXPECT_TRUE(driver->tapAt(card()->backView->convertPointTo({280, 108}, nullptr)).ok());
        driver->advance(0.4);
        EXPECT_TRUE(driver->tap(*card()->startView->viewWithTag(104)).ok());
        driver->settle();
        return card()->submitBtn;
    };
    made.success = ScriptedAnswer::envelope();
    made.refusal = refused("评价失败");
    made.shown = [this] {
        std::size_t told = 0;
        if (shown)
            for (const auto& toast : Toast::toastsOn(*shown->view())) told += toast->text() == "评论成功";
        return told;
    };
    return made;
}

// "一键清除" of the notices: the list is cleared and asked anew (later notices can be cleared too).
SendingControl SendGuard::noticesClear() {
    SendingControl made = row(ApiType::ClearNotices);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto notices = myShareAndRelatedControllerViewController::init();
        notices->setViewType(0);
        navigation->pushViewController(notices, false);
        waitUntil([&] { return !ProgressOverlay::overlayFor(*notices->view()); });
        shown = notices;
        return driving::rightBarControl(*notices->navigationItem());
    };
    made.success = ScriptedAnswer::envelope();
    made.refusal = refused("清除失败");
    made.sendsAnewAfterASuccess = true;
    return made;
}

// The praise line of 阿梅's wish on its detail: its count goes 3 → 4 (the next tap takes it back).
SendingControl SendGuard::wishPraise() {
    SendingControl made = toggle(ApiType::Praise, ApiType::WithdrawPraise);
    auto screen = std::make_shared<std::shared_ptr<detailWishViewController>>();
    made.reach = [this, screen]() -> std::shared_ptr<View> {
        api.answer(ApiType::WishDetail, ScriptedAnswer::envelope(wishes_test::wishRow({.id = "5001"})));
        auto wish = WishTableListModel::init();
        wish->requestId = "5001";
        *screen = detailWishViewController::initWithItemModel(wish);
        navigation->pushViewController(*screen, false);
        waitUntil([&] { return !ProgressOverlay::overlayFor(*(*screen)->view()) && !(*screen)->itemModel->true_name.empty(); });
        // The comments too: their answer redraws the rows under the finger.
        EXPECT_TRUE(test::waitForAnswers());
        driver->settle();
        shown = *screen;
        return praiseLine(**screen);
    };
    // Every answer redraws the wish's row: the finger finds the line anew.
    made.reachAgain = [this, screen]() -> std::shared_ptr<View> { return praiseLine(**screen); };
    made.success = ScriptedAnswer::envelope();
    made.refusal = refused("心愿已结束");
    made.shown = [screen] { return *screen && (*screen)->itemModel->praiseNum == "4" ? 1u : 0u; };
    return made;
}

// "确认" of the receiver confirmation of 阿芳's application, as the applicants'
// list opens it once the courier was booked: 2 s after the answer the share's
// detail again, "分享成功" in an alert.
SendingControl SendGuard::receiverConfirmation() {
    SendingControl made = row(ApiType::ApproveApplication);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto screen = receiverConfirmationByRoad("4003", "阿芳", share);
        if (!screen) return nullptr;
        shown = screen;
        return screen->sendButton;
    };
    made.success = ScriptedAnswer::envelope();
    made.refusal = refused("该申请已取消");
    made.toldByAlert = true;
    made.outcomeAfter = RecevicerInfoViewController::kSuccessDelay + 0.5;
    return made;
}

// The ✓ of the face-to-face form of a gift to an organisation: the
// hand-over goes, 2 s later the share's detail again, "分享成功" in an alert.
SendingControl SendGuard::organisationHandOver() {
    SendingControl made = row(ApiType::ApproveApplication);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto carrier = organisationsCarrierForm();
        if (!carrier) return nullptr;
        EXPECT_TRUE(driver->tap(*carrier->faceShareButton).ok());
        waitUntil([&] { return onTop<FaceToFaceShareViewController>() != nullptr; });
        auto form = onTop<FaceToFaceShareViewController>();
        shown = form;
        return form ? driving::rightBarControl(*form->navigationItem()) : nullptr;
    };
    made.success = ScriptedAnswer::envelope();
    made.refusal = refused("该组织暂不接收");
    made.toldByAlert = true;
    made.outcomeAfter = 2.5;
    made.reachableAfterSuccess = true;
    return made;
}

// "确认分享" of a courier gift to an organisation, the sender's phone, region
// and street written on the courier form: 3 s later the share's detail again,
// "分享成功" in an alert.
SendingControl SendGuard::organisationCourierSend() {
    SendingControl made = row(ApiType::ApproveApplication);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto carrier = organisationsCarrierForm();
        if (!carrier || !carrier->addressViewController) return nullptr;
        auto& sender = *carrier->addressViewController;
        EXPECT_TRUE(test::retype(*driver, *sender.contactPhoneTextField, "13800000000"));
        EXPECT_TRUE(test::pickXihu(*driver, *sender.selectAddressButton));
        EXPECT_TRUE(test::retype(*driver, *sender.detailAddressTextView, "文三路90号"));
        auto done = driving::rightBarControl(*carrier->navigationItem());
        EXPECT_NE(done, nullptr);
        if (!done) return nullptr;
        EXPECT_TRUE(driver->tap(*done).ok());
        waitUntil([&] { return onTop<DonOrganizationSenderInfoVC>() != nullptr; });
        auto last = onTop<DonOrganizationSenderInfoVC>();
        shown = last;
        return last ? last->sendButton : nullptr;
    };
    made.success = ScriptedAnswer::envelope();
    made.refusal = refused("该组织暂不接收");
    made.toldByAlert = true;
    made.outcomeAfter = 3.5;
    made.reachableAfterSuccess = true;
    return made;
}

const RowOf<SendGuard> kScreenRows[] = {
    {"ReceiverFormDone", &SendGuard::receiverForm},
    {"TemplateFormDone", &SendGuard::templateForm},
    {"ShippingConfirmation", &SendGuard::shippingConfirmation},
    {"OrganisationsFriendRequest", &SendGuard::organisationsFriendRequest},
    {"FeedbackSubmit", &SendGuard::feedback},
    {"ActivityCollect", &SendGuard::activityCollect},
    {"AddressDefault", &SendGuard::addressDefault},
    {"AddressAddConfirm", &SendGuard::addressAdd},
    {"AddressEditConfirm", &SendGuard::addressEdit},
    {"AddressEditSetDefault", &SendGuard::addressEditDefault},
    {"AddressEditDelete", &SendGuard::addressEditDelete},
    {"AppealSubmit", &SendGuard::appeal},
    {"SharePraise", &SendGuard::sharePraise},
    {"ShareFollow", &SendGuard::shareFollow},
    {"EvaluationCardSubmit", &SendGuard::evaluationSubmit},
    {"NoticesClearAll", &SendGuard::noticesClear},
    {"WishPraise", &SendGuard::wishPraise},
    {"ReceiverConfirmation", &SendGuard::receiverConfirmation},
    {"OrganisationHandOver", &SendGuard::organisationHandOver},
    {"OrganisationCourierSend", &SendGuard::organisationCourierSend},
};

class ScreenSendGuard : public SendGuard, public ::testing::WithParamInterface<RowOf<SendGuard>> {};

TEST_P(ScreenSendGuard, SendsOnceTellsOnceAndARefusalLetsItSendAgain) {
    NervousFinger finger(*driver, [this] {
        navigation->popToViewController(detail.get(), false);
        shown.reset();
    });
    finger.checkEveryWay((this->*GetParam().make)());
}

INSTANTIATE_TEST_SUITE_P(Controls, ScreenSendGuard, ::testing::ValuesIn(kScreenRows),
                         RowName());

// --- The member's own app: the home tab and the personal centre -----------------------------------

class MemberSendGuard : public test::SandboxAppTest {
  public:
    void SetUp() override {
        TimeZone::setDevice(TimeZone::fixed(8 * 3600));
        SandboxAppTest::SetUp();
        ChannelChoice{"GOODSPLATE", "11", "闲置好物", "", ""}.store();
        showApp();
        ASSERT_TRUE(test::waitForAnswers());
        finger().settle();
    }
    void TearDown() override {
        while (!AlertView::visibleAlerts().empty())
            if (!driving::pressAlertButtonAtIndex(finger(), 0).ok()) break;
        SandboxAppTest::TearDown();
        TimeZone::resetDevice();
    }
    // Back where the member began: the first screen of the tab he is on.
    void leave() {
        auto stack = std::dynamic_pointer_cast<NavigationController>(AppDelegate::shared()->tab()->selectedViewController());
        if (stack) stack->popToRootViewControllerAnimated(false);
        finger().settle();
    }
    SendingControl signIn();
    SendingControl profileSettingsSave();

  protected:
    std::shared_ptr<SharePlateViewController> channelPage() const {
        auto stack = std::dynamic_pointer_cast<NavigationController>(AppDelegate::shared()->tab()->viewControllers().at(0));
        return stack ? std::dynamic_pointer_cast<SharePlateViewController>(stack->viewControllers().front()) : nullptr;
    }
    // Where the member's taps told him something since the row was reached.
    std::uint64_t tips = 0;
};

// "签到" on the home tab's channel panel, a new day's panel pulled down
// afresh: "已签到" and the rewards in a tip; refused, nothing changes and
// nothing is said.
SendingControl MemberSendGuard::signIn() {
    SendingControl made = ofApiType(*server, ApiType::ChannelSignIn);
    made.reach = [this]() -> std::shared_ptr<View> {
        Driver& driver = finger();
        if (Status s = driver.tap("首页"); !s) ADD_FAILURE() << s.error().localizedDescription;
        auto page = channelPage();
        if (!page) return nullptr;
        // Today's panel, not yet signed in to, whatever the service remembers.
        server->answerOnce(ApiType::ChannelHeader,
                           ScriptedAnswer::envelope(Value::dictionary(
                               {{"hasSigned", "false"}, {"donationNum", "1286"}, {"hotNum", "9527"}, {"activeNum", "368"},
                                {"starNum", "12"}, {"hotCondition", "10"},
                                {"modelInfo", Value::dictionary({{"ChannelCode", "GOODSPLATE"}, {"id", "11"}})}})));
        const std::size_t asked = server->requestsOfType(ApiType::ChannelHeader).size();
        EXPECT_TRUE(test::pullList(driver, *page->_tableView, false));
        EXPECT_TRUE(test::waitUntil([&] { return server->requestsOfType(ApiType::ChannelHeader).size() > asked; }));
        EXPECT_TRUE(test::waitForAnswers());
        driver.settle();
        EXPECT_TRUE(driver.waitUntil([&] { return page->_signBtn && page->_signBtn->isEnabled(); }))
            << "the new panel offers no sign-in";
        tips = tip_log::mark();
        return page->_signBtn;
    };
    made.success = ScriptedAnswer::envelope(Value::dictionary({{"actionProps", rewards()["actionProps"]}, {"bean", "5"}}));
    made.refusal = refused("今天已经签到过了");
    // The rewards in one tip; "已签到" where 签到 stood.
    made.shown = [this] {
        auto page = channelPage();
        if (!page || !page->_signInLabel || page->_signInLabel->text() != "已签到") return std::size_t{0};
        std::size_t told = 0;
        for (const tip_log::Entry& tip : tip_log::shownSince(tips)) told += tip.text.find("分享豆+5") != std::string::npos;
        return told;
    };
    return made;
}

// ✓ of the profile settings, reached by the personal centre's head button,
// the nickname typed anew on the drawn keys: "修改完成" without a button, and
// a second later the centre again.
SendingControl MemberSendGuard::profileSettingsSave() {
    SendingControl made = ofApiType(*server, ApiType::UpdateProfile);
    made.reach = [this]() -> std::shared_ptr<View> {
        Driver& driver = finger();
        auto settings = openSettings();
        if (!settings) return nullptr;
        EXPECT_TRUE(driver.tap(*settings->nickNameTextField).ok());
        EXPECT_TRUE(test::eraseWithKeys(driver, *settings->nickNameTextField));
        EXPECT_TRUE(test::tapKeys(driver, "lin"));
        EXPECT_EQ(settings->nickNameTextField->text(), "lin");
        EXPECT_TRUE(test::pressDrawnReturn(driver, settings->nickNameTextField.get()));
        driver.settle();
        return settings->doneButton;
    };
    made.success = ScriptedAnswer::envelope(Value::dictionary({{"true_name", "lin"}}));
    made.refusal = refused("昵称已被使用");
    made.outcomeAfter = UserSettingsViewController::kSuccessAlertSeconds + 0.5;
    return made;
}

const RowOf<MemberSendGuard> kMemberRows[] = {
    {"SignIn", &MemberSendGuard::signIn},
    {"ProfileSettingsSave", &MemberSendGuard::profileSettingsSave},
};

class MemberRowSendGuard : public MemberSendGuard, public ::testing::WithParamInterface<RowOf<MemberSendGuard>> {};

TEST_P(MemberRowSendGuard, SendsOnceTellsOnceAndARefusalLetsItSendAgain) {
    NervousFinger finger(*app->driver, [this] { leave(); });
    finger.checkEveryWay((this->*GetParam().make)());
}

INSTANTIATE_TEST_SUITE_P(Controls, MemberRowSendGuard, ::testing::ValuesIn(kMemberRows), RowName());

// --- The login gate: registration and login -----------------------------------------------------

class GateSendGuard : public register_test::RegisterFlowFixture {
  public:
    SendingControl pictureCode();
    SendingControl registrationCode();
    SendingControl registration();
    SendingControl recoveryCode();
    SendingControl recoverySubmit();
    SendingControl passwordLogin();
    SendingControl registeredProfile();

  protected:
    std::size_t loggedIn() const { return static_cast<std::size_t>(std::count(events.begin(), events.end(), "YES")); }
};

// The picture code the service may ask for: a tap asks for a new picture.
SendingControl GateSendGuard::pictureCode() {
    SendingControl made;
    made.reach = [this]() -> std::shared_ptr<View> {
        auto screen = pushRegister();
        fillRegistration(*screen);
        server->answerPath("/checkCode", pngAnswer(Color::rgb(20, 120, 220)));
        submitRegistration(*screen, ScriptedAnswer::envelope(Value::dictionary(), -1, "需要图形验证码"));
        EXPECT_TRUE(waitForAlert());
        pressAlert("确认");
        EXPECT_TRUE(waitFor([&] { return screen->pictureCodeImageView->image() != nullptr; }));
        EXPECT_TRUE(test::waitForAnswers());
        driver->settle();
        return screen->verifyCodeImageView;
    };
    made.sent = [this] { return pictureRequests(); };
    made.answerNext = [this](const ScriptedAnswer& answer) { server->answerPath("/checkCode", answer); };
    made.success = pngAnswer(Color::rgb(220, 120, 20));
    made.refusal = ScriptedAnswer::statusCode(500);
    made.sendsAnewAfterASuccess = true;
    return made;
}

// "获取验证码" of the registration: "成功验证码" in an alert, then the countdown.
SendingControl GateSendGuard::registrationCode() {
    SendingControl made;
    byApiType(made, *server, ApiType::RegisterCode);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto screen = pushRegister();
        typeInto(screen->phoneNumberTextField, register_test::kPhone);
        return screen->getPhoneCodelButton;
    };
    made.success = ScriptedAnswer::envelope(Value::dictionary({{"encrypt", "E1"}, {"message", "验证码已发送"}}));
    made.refusal = ScriptedAnswer::envelope(Value::dictionary(), 1005, "该手机号已注册");
    made.toldByAlert = true;
    return made;
}

// "注册" of a filled registration: the profile to fill is pushed.
SendingControl GateSendGuard::registration() {
    SendingControl made;
    byApiType(made, *server, ApiType::Register);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto screen = pushRegister();
        fillRegistration(*screen);
        closeKeyboard();
        return screen->registAppBtn;
    };
    made.success = ScriptedAnswer::envelope(register_test::registrationAnswer());
    made.refusal = ScriptedAnswer::envelope(Value::dictionary(), 1003, "验证码错误");
    made.outcomeAfter = 1;
    made.shown = [this] {
        const auto stack = loginNavigation->viewControllers();
        return static_cast<std::size_t>(std::count_if(stack.begin(), stack.end(), [](const auto& screen) {
            return std::dynamic_pointer_cast<SettingForRegisteViewController>(screen) != nullptr;
        }));
    };
    return made;
}

// "获取验证码" of the password recovery: "获取验证码" in an alert, then the countdown.
SendingControl GateSendGuard::recoveryCode() {
    SendingControl made;
    byApiType(made, *server, ApiType::PasswordCode);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto screen = pushFindPassword();
        typeInto(screen->phoneNumberTextField, register_test::kPhone);
        return screen->getPhoneCodelButton;
    };
    made.success = ScriptedAnswer::envelope(Value::dictionary({{"encrypt", "P1"}, {"message", "验证码已发送"}}));
    made.refusal = ScriptedAnswer::envelope(Value::dictionary(), 1006, "该手机号未注册");
    made.toldByAlert = true;
    return made;
}

// "提交" of the password recovery with its code: "密码修改成功" in an alert
// whose button returns to the login.
SendingControl GateSendGuard::recoverySubmit() {
    SendingControl made;
    byApiType(made, *server, ApiType::ChangePassword);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto screen = pushFindPassword();
        typeInto(screen->phoneNumberTextField, register_test::kPhone);
        requestCode(screen->getPhoneCodelButton, ApiType::PasswordCode,
                    ScriptedAnswer::envelope(Value::dictionary({{"encrypt", "P1"}, {"message", "验证码已发送"}})));
        pressAlert("好");
        fill(screen->phoneCodeTextField, "654321");
        fill(screen->passwordTextField, "newpass");
        fill(screen->confirmPsdTextField, "newpass");
        closeKeyboard();
        return screen->submitButton;
    };
    made.success = ScriptedAnswer::envelope(Value::dictionary(), 1, "密码修改成功");
    made.refusal = ScriptedAnswer::envelope(Value::dictionary(), 1002, "验证码错误");
    made.toldByAlert = true;
    return made;
}

// "登录" with a name and password: the gate hears "YES" once.
SendingControl GateSendGuard::passwordLogin() {
    SendingControl made;
    byApiType(made, *server, ApiType::Login);
    made.reach = [this]() -> std::shared_ptr<View> {
        presentLogin();
        // The screen offers the name that logged in last: the finger clears it first.
        EXPECT_TRUE(test::retype(*driver, *login->userNameTextField, "xiaoming"));
        EXPECT_TRUE(test::retype(*driver, *login->userPwdTextField, "secret1"));
        return login->loginBtn;
    };
    made.success = ScriptedAnswer::envelope(login_test::loginAnswer("1001"));
    made.refusal = ScriptedAnswer::envelope(Value::dictionary(), 0, "密码错误");
    made.outcomeAfter = 1;
    made.shown = [this] { return loggedIn(); };
    return made;
}

// ✓ of the profile a new registration fills, its nickname and phone typed on
// the drawn keys: "已经完成设置，现在开启分享之旅吧~~" in an alert whose
// 确认 ends the login.
SendingControl GateSendGuard::registeredProfile() {
    SendingControl made = ofApiType(*server, ApiType::UpdateProfile);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto screen = pushRegister();
        fillRegistration(*screen);
        submitRegistration(*screen, ScriptedAnswer::envelope(register_test::registrationAnswer()));
        std::shared_ptr<SettingForRegisteViewController> profile;
        EXPECT_TRUE(waitFor([&] {
            driver->settle();
            return (profile = std::dynamic_pointer_cast<SettingForRegisteViewController>(
                        loginNavigation->topViewController())) != nullptr;
        }));
        if (!profile) return nullptr;
        driver->settle();
        for (const auto& [field, text] : {std::pair{profile->nickTextField, std::string_view("xin")},
                                          std::pair{profile->telephoneTextField, std::string_view("13900000003")}}) {
            EXPECT_TRUE(driver->tap(*field).ok());
            EXPECT_TRUE(test::eraseWithKeys(*driver, *field));
            EXPECT_TRUE(test::tapKeys(*driver, text));
            EXPECT_EQ(field->text(), text);
        }
        closeKeyboard();
        driver->settle();
        return profile->doneButton;
    };
    made.success = ScriptedAnswer::envelope(Value::dictionary({{"true_name", "xin"}}));
    made.refusal = ScriptedAnswer::envelope(Value::dictionary(), 0, "昵称已被使用");
    made.toldByAlert = true;
    return made;
}

const RowOf<GateSendGuard> kGateRows[] = {
    {"PictureCode", &GateSendGuard::pictureCode},
    {"RegistrationCode", &GateSendGuard::registrationCode},
    {"Registration", &GateSendGuard::registration},
    {"RecoveryCode", &GateSendGuard::recoveryCode},
    {"RecoverySubmit", &GateSendGuard::recoverySubmit},
    {"Login", &GateSendGuard::passwordLogin},
    {"RegisteredProfileSave", &GateSendGuard::registeredProfile},
};

class GateRowSendGuard : public GateSendGuard, public ::testing::WithParamInterface<RowOf<GateSendGuard>> {};

TEST_P(GateRowSendGuard, SendsOnceTellsOnceAndARefusalLetsItSendAgain) {
    NervousFinger finger(*driver, [this] {
        if (window->rootViewController()->presentedViewController())
            window->rootViewController()->dismissViewControllerAnimated(false);
        events.clear();
        UserModel::sharedUser()->resetUserTicket();
    });
    finger.checkEveryWay((this->*GetParam().make)());
}

INSTANTIATE_TEST_SUITE_P(Controls, GateRowSendGuard, ::testing::ValuesIn(kGateRows),
                         RowName());

// --- The profile a social login completes --------------------------------------------------------

class SocialSendGuard : public login_test::LoginFlowTest {
  public:
    SendingControl socialProfile();
};

// "立即开通账号" of the profile a new member completes after a QQ login, its
// nickname and phone typed on the drawn keys: "修改完成", and half a second
// later the first tab.
SendingControl SocialSendGuard::socialProfile() {
    SendingControl made = ofApiType(*server, ApiType::UpdateProfile);
    made.reach = [this]() -> std::shared_ptr<View> {
        events.clear();
        UserModel::sharedUser()->resetUserTicket();
        logInNewMemberThroughQQ();
        auto profile = std::dynamic_pointer_cast<thirdLoginMessageVC>(topOfLogin());
        if (!profile) return nullptr;
        driver->settle();
        for (const auto& [field, text] :
             {std::pair{profile->messageView->nickNameTextfield, std::string_view("qie")},
              std::pair{profile->messageView->phonenumTextfield, std::string_view("13812345678")}}) {
            EXPECT_TRUE(driver->tap(*field).ok());
            EXPECT_TRUE(test::eraseWithKeys(*driver, *field));
            EXPECT_TRUE(test::tapKeys(*driver, text));
            EXPECT_EQ(field->text(), text);
        }
        // A touch on the bare strip under the title bar ends the typing.
        EXPECT_TRUE(driver->tapAt(Point{160, 69}).ok());
        driver->settle();
        EXPECT_FALSE(Keyboard::shared()->isVisible()) << "the touch beside did not end the typing";
        return driver->findByText("立即开通账号");
    };
    made.success = ScriptedAnswer::envelope(Value::dictionary({{"true_name", "qie"}}));
    made.refusal = ScriptedAnswer::envelope(Value::dictionary(), 0, "昵称已被使用");
    made.outcomeAfter = thirdLoginMessageVC::kConfirmationSeconds + 0.5;
    made.shown = [this] { return static_cast<std::size_t>(loginShown() ? 0 : 1); };
    return made;
}

class SocialRowSendGuard : public SocialSendGuard, public ::testing::WithParamInterface<RowOf<SocialSendGuard>> {};

const RowOf<SocialSendGuard> kSocialRows[] = {
    {"SocialProfileSave", &SocialSendGuard::socialProfile},
};

TEST_P(SocialRowSendGuard, SendsOnceTellsOnceAndARefusalLetsItSendAgain) {
    NervousFinger finger(*driver, [this] {
        if (window->rootViewController()->presentedViewController())
            window->rootViewController()->dismissViewControllerAnimated(false);
        driver->settle();
    });
    finger.checkEveryWay((this->*GetParam().make)());
}

INSTANTIATE_TEST_SUITE_P(Controls, SocialRowSendGuard, ::testing::ValuesIn(kSocialRows), RowName());

// --- The publishing forms -----------------------------------------------------------------------

class PublishSendGuard : public test::PublishingScreens {
  public:
    void SetUp() override {
        PublishingScreens::SetUp();
        UserDefaults::standard()->removeObjectForKey(CreateBaskViewController::kDraftKey);
        api.answer(ApiType::BaskGivers, ScriptedAnswer::envelope(Value::array()));
        api.answer(ApiType::UploadImages,
                   ScriptedAnswer::envelope(Value::dictionary(
                       {{"imgs", Value::array({Value("2024/12/b1.jpg")})}, {"fisrtImgUrl", "2024/12/b1.jpg"}})));
    }
    void TearDown() override {
        while (!AlertView::visibleAlerts().empty())
            if (!driving::pressAlertButtonAtIndex(*driver, 0).ok()) break;
        UserDefaults::standard()->removeObjectForKey(CreateBaskViewController::kDraftKey);
        PublishingScreens::TearDown();
    }
    SendingControl reRelease();
    SendingControl bask();
    SendingControl story();
    SendingControl standAlone();

  protected:
    // A photo in the strip, the condition, 杭州 and a title and story: all a share needs.
    static std::shared_ptr<ItemAddressModel> hangzhou() { return test::hangzhouAddress(); }
    void addPhoto(publishShareModle& form) {
        const std::size_t before = form.photoCount();
        form.addPickedImage(Image::withColor(Color::rgb(30, 90, 200), {60, 40}));
        waitUntil([&] { return form.photoCount() > before; });
    }
    SendingControl toSuccessPage(int type) {
        SendingControl made = row(type);
        made.success = ScriptedAnswer::envelope(Value::dictionary({{"state", "0"}, {"id", "2100"}}));
        made.refusal = refused("不能发布");
        made.shown = [this] { return successPages(); };
        made.outcomeAfter = 1;
        return made;
    }
    SendingControl row(int type) {
        SendingControl made;
        byApiType(made, api, type);
        return made;
    }
    std::size_t successPages() const {
        const auto stack = navigation->viewControllers();
        return static_cast<std::size_t>(std::count_if(stack.begin(), stack.end(), [](const auto& screen) {
            return std::dynamic_pointer_cast<shareSuccessDonationVC>(screen) != nullptr;
        }));
    }
};

// ✓ of the re-release form of an ended share: "你已重新发布分享…" in an alert.
SendingControl PublishSendGuard::reRelease() {
    SendingControl made = row(ApiType::ReReleaseShare);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto form = test::endedShareReRelease("10", "3");
        push(form);
        return doneButton(*form);
    };
    made.success = ScriptedAnswer::envelope(Value::dictionary({{"id", "2003"}}));
    made.refusal = refused("该分享已被下架，不能重新发布");
    made.toldByAlert = true;
    made.reachableAfterSuccess = true;
    return made;
}

// ✓ of the bask form, its text typed and a photo added: the success page.
SendingControl PublishSendGuard::bask() {
    SendingControl made = row(ApiType::PublishBask);
    made.reach = [this]() -> std::shared_ptr<View> {
        UserDefaults::standard()->removeObjectForKey(CreateBaskViewController::kDraftKey);
        auto form = push(CreateBaskViewController::init());
        waitUntil([&] { return !api.requestsOfType(ApiType::BaskGivers).empty() && overlaysOn(*form) == 0; });
        EXPECT_TRUE(driving::typeInto(*driver, *form->baskShareTextView, "收到的台灯很好用").ok());
        form->dismissKeyboark();
        form->addPickedImage(Image::withColor(Color::rgb(40, 90, 200), {60, 40}));
        driver->settle();
        return doneButton(*form);
    };
    made.success = ScriptedAnswer::envelope(Value::dictionary({{"id", "77"}}));
    made.refusal = refused("晒单太频繁");
    made.shown = [this] { return successPages(); };
    made.outcomeAfter = 1;
    return made;
}

// "发布" of the channel story form.
SendingControl PublishSendGuard::story() {
    SendingControl made = toSuccessPage(ApiType::PublishShareWithStory);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto form = publishHistoryView::init();
        form->stringSharedType = "STORY";
        form->setionCodePublish = "STORY";
        form->channelIdPublish = "11";
        form->channelName = "分享故事";
        push(form);
        addPhoto(*form);
        form->itemTitleTextField->setText("老相册");
        form->itemStoryTextView->setText("翻到了十年前的照片，想起第一次送出的收音机。");
        return form->submitBtn;
    };
    return made;
}

// ✓ of the stand-alone share form.
SendingControl PublishSendGuard::standAlone() {
    SendingControl made = toSuccessPage(ApiType::PublishShare);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto form = push(publishShareView::init());
        waitUntil([&] { return !ProgressOverlay::overlayFor(*form->view()); });
        form->takeDeliverAddress(hangzhou());
        addPhoto(*form);
        form->percentText->setText("九成新");
        form->itemTitleTextField->setText("山地自行车");
        form->itemStoryTextView->setText("骑了两年的山地车，刹车和变速都好用。");
        return driving::rightBarControl(*form->navigationItem());
    };
    return made;
}

const RowOf<PublishSendGuard> kPublishRows[] = {
    {"ReReleaseDone", &PublishSendGuard::reRelease},
    {"BaskDone", &PublishSendGuard::bask},
    {"StoryPublish", &PublishSendGuard::story},
    {"StandAloneDone", &PublishSendGuard::standAlone},
};

class PublishRowSendGuard : public PublishSendGuard, public ::testing::WithParamInterface<RowOf<PublishSendGuard>> {};

TEST_P(PublishRowSendGuard, SendsOnceTellsOnceAndARefusalLetsItSendAgain) {
    NervousFinger finger(*driver, [this] { popAll(); });
    finger.checkEveryWay((this->*GetParam().make)());
}

INSTANTIATE_TEST_SUITE_P(Controls, PublishRowSendGuard, ::testing::ValuesIn(kPublishRows), RowName());

// --- The letter and team bars --------------------------------------------------------------------

class ChatSendGuard : public community_test::CommunityScreenFixture {
  public:
    void SetUp() override {
        CommunityScreenFixture::SetUp();
        server->answer(13, ScriptedAnswer::envelope(Value::array()));
        server->answer(87, ScriptedAnswer::envelope(Value::array()));
    }
    void TearDown() override {
        while (!AlertView::visibleAlerts().empty())
            if (!driving::pressAlertButtonAtIndex(*driver, 0).ok()) break;
        CommunityScreenFixture::TearDown();
    }
    SendingControl letter();
    SendingControl team(bool typingEnded);
    SendingControl teamWhileTyping() { return team(false); }
    SendingControl teamTypingEnded() { return team(true); }

  protected:
    SendingControl row(int type) {
        SendingControl made;
        byApiType(made, *server, type);
        return made;
    }
    // A text of its own for every visit: the team's rows outlive the screen.
    std::string nextText() { return "第" + std::to_string(++visits) + "句话"; }
    int visits = 0;
    std::string typed;
};

// "发送" of a letter dialogue's bar: the reply's row confirmed.
SendingControl ChatSendGuard::letter() {
    SendingControl made = row(14);
    auto screen = std::make_shared<std::shared_ptr<MessageDetailViewController>>();
    made.reach = [this, screen]() -> std::shared_ptr<View> {
        auto thread = std::make_shared<MessageListItemModel>();
        thread->id = "5";
        thread->friendNickName = "小周";
        *screen = MessageDetailViewController::initWithMessageModel(thread);
        push(*screen);
        until([&] { return (*screen)->newestPagesAnswered > 0; });
        typed = nextText();
        EXPECT_TRUE(test::retype(*driver, *(*screen)->chatInputView->textView, typed));
        return (*screen)->chatInputView->sendButton;
    };
    made.success = ScriptedAnswer::envelope(Value::dictionary(), 1, "发送成功");
    made.refusal = ScriptedAnswer::envelope(Value(), 0, "服务忙");
    made.typedThisVisit = [this] { return typed; };
    made.shown = [this, screen] {
        std::size_t rows = 0;
        for (const auto& r : (*screen)->dataArray) rows += r->content == typed && r->isSendSuccess;
        return rows;
    };
    return made;
}

// "发送" of the team conversation's bar: the reply's row and the team's answer.
// Sent with the keys up, the bar goes down with them, so the second tap lands
// on the rows; sent once a touch beside the text ended the typing, the bar
// stays and both taps land on 发送.
SendingControl ChatSendGuard::team(bool typingEnded) {
    SendingControl made = row(39);
    auto screen = std::make_shared<std::shared_ptr<MessageDetailPublicViewController>>();
    made.reach = [this, screen, typingEnded]() -> std::shared_ptr<View> {
        *screen = MessageDetailPublicViewController::init();
        (*screen)->setMessagePublicVCTitle("Kovanto团队");
        (*screen)->setMessagePublicID(MessagePublicModel::kTeamAccountId);
        push(*screen);
        until([&] { return (*screen)->pendingFetchAnswered; });
        typed = nextText();
        EXPECT_TRUE(test::retype(*driver, *(*screen)->messageTextView(), typed));
        if (typingEnded) {
            // A touch on the rows above the bar and the keys.
            EXPECT_TRUE(driver->tapAt((*screen)->view()->convertPointTo({160, 120}, nullptr)).ok());
            driver->settle();
            EXPECT_FALSE((*screen)->messageTextView()->isFirstResponder());
        }
        return (*screen)->sendMessageBtn();
    };
    made.success = ScriptedAnswer::envelope(Value::dictionary(), 1, "收到，谢谢你");
    made.refusal = ScriptedAnswer::envelope(Value(), 0, "服务忙");
    made.typedThisVisit = [this] { return typed; };
    made.shown = [this, screen] {
        std::size_t rows = 0;
        for (const auto& r : (*screen)->dataArray) rows += r->messageContent == typed;
        return rows;
    };
    return made;
}

const RowOf<ChatSendGuard> kChatRows[] = {
    {"LetterSend", &ChatSendGuard::letter},
    {"TeamSend", &ChatSendGuard::teamWhileTyping},
    {"TeamSendTypingEnded", &ChatSendGuard::teamTypingEnded},
};

class ChatRowSendGuard : public ChatSendGuard, public ::testing::WithParamInterface<RowOf<ChatSendGuard>> {};

TEST_P(ChatRowSendGuard, SendsOnceTellsOnceAndARefusalLetsItSendAgain) {
    NervousFinger finger(*driver, [this] {
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    });
    finger.checkEveryWay((this->*GetParam().make)());
}

INSTANTIATE_TEST_SUITE_P(Controls, ChatRowSendGuard, ::testing::ValuesIn(kChatRows), RowName());

// --- The reward shop and the prize claim ----------------------------------------------------------

class RewardsSendGuard : public test::RewardsFixture {
  public:
    void SetUp() override {
        RewardsFixture::SetUp();
        server->answer(ApiType::SystemArguments,
                       ScriptedAnswer::json(R"({"flg":1,"res":{"lowRPInSC":{"lowRPCannotLE":"5"}}})"));
        // A cup sent by courier (through the receiver form) and a coupon exchanged at once.
        server->answer(ApiType::GoodsList, ScriptedAnswer::json(R"({"flg":1,"res":{"bean":"100","reputation":"80",
            "remark":"","goods":[{"id":"9","name":"保温杯","beanCount":"10","remainCount":"5","isOrder":"1","img":""},
            {"id":"12","name":"电影券","beanCount":"10","remainCount":"5","isOrder":"0","img":""}]}})"));
    }
    SendingControl exchangeFormDone();
    SendingControl exchangeConfirm();
    SendingControl prizeFormDone();

  protected:
    SendingControl row(int type) {
        SendingControl made;
        byApiType(made, *server, type);
        return made;
    }
    // The shop with its goods in, the row's 兑换 tapped: the quantity dialog.
    std::shared_ptr<ExchangeThingVC> dialogOf(long row) {
        auto shop = ExchangeThingVC::init();
        shop->setBeans(128);
        push(shop);
        EXPECT_TRUE(until([&] {
            return shop->isrequestFinist && shop->cheapDataArray.size() == 2 && !ProgressOverlay::overlayFor(*shop->view());
        }));
        auto cell = std::dynamic_pointer_cast<ExchangeThingCell>(shop->exchangeTableView->cellForRow({0, row}));
        EXPECT_TRUE(cell);
        if (!cell) return nullptr;
        EXPECT_TRUE(driver->tap(*cell->exchangeButton).ok());
        driver->settle();
        EXPECT_TRUE(shop->isDialogShown());
        return shop;
    }
};

// ✓ of the receiver form of goods sent by courier: the shop again, its beans asked anew.
SendingControl RewardsSendGuard::exchangeFormDone() {
    SendingControl made = row(ApiType::Exchange);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto shop = dialogOf(0);
        if (!shop) return nullptr;
        const Status confirmed = driver->tap(*shop->exchgenSubmitButton);
        EXPECT_TRUE(confirmed.ok()) << confirmed.error().localizedDescription;
        EXPECT_TRUE(until([&] { return top<ExchangeAddressVC>() != nullptr; }));
        auto form = top<ExchangeAddressVC>();
        if (!form) return nullptr;
        EXPECT_TRUE(until([&] { return !ProgressOverlay::overlayFor(*form->view()); }));
        fillReceiverForm(*form, "文三路90号");
        driver->settle();
        return rightBarButton(*form);
    };
    made.success = ScriptedAnswer::envelope();
    made.refusal = ScriptedAnswer::envelope(Value::dictionary(), 0, "库存不足");
    // "兑换成功" stands over the shop for 1.5 s.
    made.outcomeAfter = 2;
    return made;
}

// 确认兑换 of the quantity dialog for a coupon: exchanged at once, the list asked anew.
SendingControl RewardsSendGuard::exchangeConfirm() {
    SendingControl made = row(ApiType::Exchange);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto shop = dialogOf(1);
        return shop ? shop->exchgenSubmitButton : nullptr;
    };
    // The confirm closed the dialog: the row's 兑换 opens it again.
    made.reachAgain = [this]() -> std::shared_ptr<View> {
        auto shop = top<ExchangeThingVC>();
        if (!shop) return nullptr;
        auto cell = std::dynamic_pointer_cast<ExchangeThingCell>(shop->exchangeTableView->cellForRow({0, 1}));
        if (!cell || !driver->tap(*cell->exchangeButton).ok()) return nullptr;
        driver->settle();
        return shop->exchgenSubmitButton;
    };
    made.success = ScriptedAnswer::envelope();
    made.refusal = ScriptedAnswer::envelope(Value::dictionary(), 0, "库存不足");
    made.outcomeAfter = 2;
    made.sendsAnewAfterASuccess = true;
    return made;
}

// ✓ of the prize's receiver form: "申请成功" in an alert, and back.
SendingControl RewardsSendGuard::prizeFormDone() {
    SendingControl made = row(ApiType::PrizeAddress);
    made.reach = [this]() -> std::shared_ptr<View> {
        auto form = RunGameAddressVC::init();
        form->runGameLotteryDetailIdStr = "d77";
        push(form);
        fillReceiverForm(*form, "漕溪北路88号");
        driver->settle();
        return rightBarButton(*form);
    };
    made.success = ScriptedAnswer::envelope(Value::dictionary(), 1, "领取成功");
    made.refusal = ScriptedAnswer::envelope(Value::dictionary(), 0, "已领取");
    made.toldByAlert = true;
    return made;
}

const RowOf<RewardsSendGuard> kRewardsRows[] = {
    {"ExchangeFormDone", &RewardsSendGuard::exchangeFormDone},
    {"ExchangeConfirm", &RewardsSendGuard::exchangeConfirm},
    {"PrizeFormDone", &RewardsSendGuard::prizeFormDone},
};

class RewardsRowSendGuard : public RewardsSendGuard, public ::testing::WithParamInterface<RowOf<RewardsSendGuard>> {};

TEST_P(RewardsRowSendGuard, SendsOnceTellsOnceAndARefusalLetsItSendAgain) {
    NervousFinger finger(*driver, [this] {
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    });
    finger.checkEveryWay((this->*GetParam().make)());
}

INSTANTIATE_TEST_SUITE_P(Controls, RewardsRowSendGuard, ::testing::ValuesIn(kRewardsRows), RowName());

}  // namespace
}  // namespace kv

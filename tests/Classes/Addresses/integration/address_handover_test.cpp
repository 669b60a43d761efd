// Handing a share over to its chosen receiver, against the loopback server on
// the manual clock: the shipping task's hand-over request and its refusals,
// the courier booking screen (its states, the payer, the reset on appearing,
// the opener's block on both roads), the face-to-face screen (its receiver,
// the success notification and the bean panel), the success steps shared
// with the applicant lists, and the receiver page of one receiver.
#include <gtest/gtest.h>

#include "addresses_support.h"
#include "Addresses/DeliverGoodsModel.h"
#include "Addresses/ExpressInfoViewController.h"
#include "Addresses/FaceToFaceShareViewController.h"
#include "Addresses/FaceToFaceSuccess.h"
#include "Addresses/MoreExhibitionDonationsAddressViewController.h"
#include "Addresses/MoreRecevicerInfoViewController.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Items/ShareApplicantModels.h"
#include "Publishing/ShareDonationViewController.h"
#include "foundation/NotificationCenter.h"
#include "foundation/TimeZone.h"
#include "ui/AlertDriving.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/TapDriving.h"
#include "ui/Toast.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// Province, district and street stay the same whatever city is passed, so a test can recognise
// this address by its city id alone: "3301" stands for the share's address and differs from the
// "5101" that the task carries.
std::shared_ptr<ItemAddressModel> address(const char* cityId, const char* city) {
    return ItemAddressModel::allocWithSharePlatformNetDict(
        Value::dictionary({{"provinceId", "33"}, {"provinceName", "浙江"}, {"cityId", cityId}, {"cityName", city},
                           {"districtId", "330106"}, {"districtName", "西湖区"}, {"address", "文三路90号"}}));
}

// The task has its own phone (13800000003) and its own city (5101), both different from the
// share's 13800000000 and 3301. A request field therefore shows which of the two it was filled
// from; giving both the same values would make the hand-over cases prove nothing.
std::shared_ptr<DeliverGoodsModel> task(const char* tel = "13800000003") {
    auto t = std::make_shared<DeliverGoodsModel>();
    t->applyId = "9011";
    t->shareInfoId = "2011";
    t->shareInfoTitle = "九成新儿童自行车";
    t->applyNickName = "王芳";
    t->addressTel = tel;
    t->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(Value::dictionary(
        {{"provinceId", "51"}, {"provinceName", "四川"}, {"cityId", "5101"}, {"cityName", "成都"}}));
    return t;
}

// The user name is set but empty, not absent, so a screen showing "阿芳" has skipped an empty text
// and gone on to the nickname.
std::shared_ptr<MoreDonationUserListModle> row(bool faceToFace = false) {
    auto r = std::make_shared<MoreDonationUserListModle>();
    r->applyLocalID = std::string("3901");
    r->applyUserName = std::string("");
    r->applyUserNickName = std::string("阿芳");
    r->applyTel = std::string("13800000003");
    r->isFaceToFaceShare = faceToFace;
    return r;
}

// The bean count comes in as text but is put into the answer as a number, while the contribution
// "num" stays text. With "5" the success test expects the text "5" in the notification, "+5" on
// the panel and "贡献度:+3" in the message.
Value rewards(const char* bean) {
    return Value::dictionary(
        {{"actionProps", Value::array({Value::dictionary({{"code", "1"}, {"num", "3"}, {"prop", "CONTRIBUTION"}})})},
         {"bcInfo", Value::dictionary({{"bean", Value(std::atol(bean))}})}});
}

class HandOver : public test::ReceiverFormsTest {
  protected:
    void SetUp() override {
        // The zone is fixed before the base fixture is set up, so whatever that builds already
        // runs at +0800. TearDown undoes the two steps in reverse order.
        TimeZone::setDevice(TimeZone::fixed(8 * 3600));
        ReceiverFormsTest::SetUp();
        // The share comes from the base fixture, so it can only be filled in after the base SetUp
        // has run.
        resetShare();
    }
    // The share as its detail holds it: the sender pays, with a phone and an address.
    void resetShare() {
        share->isFaceToFaceShare = false;
        share->shareReason.reset();
        share->receiveName.reset();
        share->whoPays = std::string("2");
        share->contactPhone = std::string("13800000000");
        // A new address object is made on every reset because cases clear fields of it in place or
        // replace the pointer with null. Reusing one object would carry such a change into the
        // next case.
        share->addressModel = address("3301", "杭州");
    }
    void TearDown() override {
        ReceiverFormsTest::TearDown();
        TimeZone::resetDevice();
    }
    double clockStart() const override { return 1715306400; }  // 2024-05-10 10:00 +0800

    // The hand-over of `t` for the share; (calls of the block, its success flag).
    std::pair<int, bool> handOver(const std::shared_ptr<DeliverGoodsModel>& t, std::optional<Date> at = std::nullopt) {
        // The count tells a refusal that answered from one that stayed silent, which a success
        // flag alone could not do. Both locals are captured by reference, so the function stays
        // here until the block has run or the wait below gives up.
        int calls = 0;
        bool ok = false;
        // The request log keeps growing through a test, so the wait below needs the number logged
        // before this call to recognise the new request.
        const auto before = api.requestsOfType(ApiType::ApproveApplication).size();
        DeliverGoodsModel::deliverGoodsShareRequest(t->shareInfoId, t, share, at,
                                                    [&](bool success, const Value&, const auto&) {
                                                        ++calls;
                                                        ok = success;
                                                    });
        // A refusal calls the block before deliverGoodsShareRequest returns and sends nothing, so
        // waiting for a request would then be waiting for one that does not come. A call count
        // still at zero means that the request is under way.
        if (calls == 0) waitForRequests(ApiType::ApproveApplication, before + 1, false);
        RunLoop::main().runUntil([&] { return calls > 0; }, 30);
        return {calls, ok};
    }
    std::shared_ptr<ExpressInfoViewController> courier(std::shared_ptr<MoreDonationUserListModle> r,
                                                        std::shared_ptr<DeliverGoodsModel> t) {
        // The share, the row and the task are all handed over before the push, so the screen has
        // them when it first appears. The row and the task may each be null, and several tests
        // rely on that to choose the road taken.
        auto form = ExpressInfoViewController::init();
        form->setDonationModel(share);
        form->setModel(std::move(r));
        form->setDeliverModle(std::move(t));
        navigation->pushViewController(form, false);
        driver->settle();
        return form;
    }
    std::shared_ptr<FaceToFaceShareViewController> faceToFaceOn(ExpressInfoViewController& form) {
        // The handler is called directly instead of tapping the button. The cast below gives null
        // when another screen ended up on top, so callers check the result before using it.
        form.faceShareButtonDidPressed();
        driver->settle();
        return std::dynamic_pointer_cast<FaceToFaceShareViewController>(navigation->topViewController());
    }
};

TEST_F(HandOver, TheShippingTaskBuildsItsHandOver) {
    // This answer is a standing one, unlike answerOnce elsewhere, because all seven cases below
    // send a request.
    api.answer(ApiType::ApproveApplication, ScriptedAnswer::envelope());
    struct Case {
        const char* name;
        std::function<void(DonationModel&, DeliverGoodsModel&)> change;
        bool booked;
        // A std::nullopt here means that the field must be missing from the request, which is
        // different from "" for a field sent empty. Only the listed keys are compared, so a case
        // names just the fields its change affects.
        std::vector<std::pair<const char*, std::optional<std::string>>> expected;
    };
    const Case cases[] = {
        {"courier: the share's phone and address win",
         [](DonationModel&, DeliverGoodsModel&) {},
         false,
         {{"order", "0"}, {"tel", "13800000000"}, {"cityId", "3301"}, {"whoPay", "2"}, {"isBooking", "0"},
          {"ShaReason", std::nullopt}, {"id", "9011"}, {"donationId", "2011"}}},
        {"no receiver phone: the placeholder",
         [](DonationModel&, DeliverGoodsModel& t) { t.addressTel.clear(); },
         false,
         {{"tel", "00797361896"}}},
        {"a receiver phone but the share has none: no tel",
         [](DonationModel& s, DeliverGoodsModel&) { s.contactPhone.reset(); },
         false,
         {{"tel", std::nullopt}}},
        {"face to face with an incomplete address",
         [](DonationModel& s, DeliverGoodsModel&) {
             // The share's address replaces the receiver's as a whole, even with an empty city id:
             // the request carries "" and does not fall back to the task's "5101". Compare the
             // next case, where the share has no address object at all.
             s.isFaceToFaceShare = true;
             s.addressModel->cityId.clear();
         },
         false,
         {{"order", "1"}, {"cityId", ""}}},
        {"a share without an address keeps the receiver's",
         [](DonationModel& s, DeliverGoodsModel&) {
             s.isFaceToFaceShare = true;
             s.addressModel = nullptr;
         },
         false,
         {{"cityId", "5101"}}},
        {"reason, name and no payer",
         [](DonationModel& s, DeliverGoodsModel&) {
             // The reason travels under the key "ShaReason"; the expectations also pin that no
             // "shareReason" is sent beside it.
             s.shareReason = std::string("离得近");
             s.receiveName = std::string("小林");
             s.whoPays.reset();
         },
         false,
         {{"ShaReason", "离得近"}, {"shareReason", std::nullopt}, {"name", "小林"}, {"whoPay", std::nullopt}}},
        {"a booking in the device's zone",
         [](DonationModel&, DeliverGoodsModel&) {},
         true,
         {{"isBooking", "1"}, {"reserveTime", "2024-05-10 14:30:00"}}},
    };
    // This counts over all cases because the log is not emptied between them. Incrementing it
    // inside the size check proves that each hand-over sent exactly one request.
    std::size_t sent = 0;
    for (const Case& c : cases) {
        resetShare();
        auto t = task();
        c.change(*share, *t);
        // 1715322600 is 06:30 UTC, which the device zone of +0800 turns into the expected
        // "2024-05-10 14:30:00". The other cases pass no date and so go out as "isBooking" "0".
        const auto [calls, ok] = handOver(t, c.booked ? std::optional<Date>(Date(1715322600)) : std::nullopt);
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_TRUE(ok) << c.name;
        const auto requests = api.requestsOfType(ApiType::ApproveApplication);
        ASSERT_EQ(requests.size(), ++sent) << c.name;
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(requests.back().field(key), value) << c.name << ": " << key;
    }
}

TEST_F(HandOver, RefusalsAnswerOnceAndSendNothing) {
    // An incomplete courier address.
    share->addressModel->provinceName.clear();
    // The expected pair is one call of the block with success false. The login is still in place
    // at this point, so the missing province is the reason for the refusal.
    EXPECT_EQ(handOver(task()), std::make_pair(1, false));
    // Nobody logged in, even face to face.
    share->isFaceToFaceShare = true;
    UserModel::sharedUser()->setUserId(std::nullopt);
    EXPECT_EQ(handOver(task()), std::make_pair(1, false));
    // The check for an empty log comes after this wait, so that a request sent late would still be
    // noticed.
    EXPECT_TRUE(kv::test::waitForAnswers());
    EXPECT_TRUE(api.requestsOfType(ApiType::ApproveApplication).empty());
}

TEST_F(HandOver, TheShippingDataReadsItsAnswer) {
    // Not an object: the share's data, but no applicant or address.
    auto t = DeliverGoodsModel::allocWithDeliveryDict(Value::dictionary(
        {{"applicantInfo", "暂无"}, {"applyId", "88"}, {"hasOrdered", "1"}, {"waybill", "368512794023"},
         {"shareInfo", Value::dictionary({{"id", "2011"}, {"title", "九成新儿童自行车"}})}}));
    EXPECT_EQ(t->applyId, "88");
    EXPECT_EQ(t->waybill, "368512794023");
    EXPECT_EQ(t->shareInfoTitle, "九成新儿童自行车");
    EXPECT_TRUE(t->applyNickName.empty());
    EXPECT_TRUE(t->addressName.empty());
    // The address model exists even when the answer holds no address, so its fields can be read
    // without a null check. The missing applicant comes back as nil from convertToDictionary, not
    // as empty text.
    EXPECT_TRUE(t->addressModel->cityId.empty());
    const Value d = t->convertToDictionary();
    EXPECT_EQ(d["shareInfoId"], Value("2011"));
    EXPECT_TRUE(d["applyInfo"].isNil());
    EXPECT_TRUE(d["shareInfoFirstImg"].isNil());

    // "flg" other than 1 is a failure.
    api.answerOnce(ApiType::DeliveryData, ScriptedAnswer::envelope(Value::dictionary({{"applyId", "88"}}), 0, "没有数据"));
    int calls = 0;
    bool ok = true;
    DeliverGoodsModel::requestDeliverGoodsData(
        [&](const auto& list, bool success) {
            ++calls;
            // The flag starts out true and turns false only if the call reports failure and the
            // list is empty as well, so the one check below covers both.
            ok = success || !list.empty();
        },
        Value::dictionary({{"applyId", "88"}}));
    waitUntil([&] { return calls > 0; }, false);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ok);
}

// Face to face outranks the payer: the first case has whoPays "2" like the second, yet neither
// payer button is selected and the receiver's is disabled. An unknown payer such as "3" also
// selects neither button, but there the courier road is still chosen and verfiy refuses.
TEST_F(HandOver, TheCourierScreenShowsTheCarrierAndPayer) {
    struct Case {
        const char* name;
        bool rowFaceToFace;
        const char* whoPays;
        bool faceToFace, receiverPays, senderPays, verified;
    };
    const Case cases[] = {
        {"the applicant asked face to face", true, "2", true, false, false, true},
        {"the sender pays", false, "2", false, false, true, true},
        {"the receiver pays", false, "1", false, true, false, true},
        {"an unknown payer", false, "3", false, false, false, false},
    };
    for (const Case& c : cases) {
        share->whoPays = std::string(c.whoPays);
        auto form = courier(row(c.rowFaceToFace), nullptr);
        // The phone and the address are put in again after the screen has appeared, and reloadData
        // then reads the share afresh. With both present, the verdict of verfiy depends on the
        // carrier and the payer alone.
        share->contactPhone = std::string("13800000000");
        share->addressModel = address("3301", "杭州");
        form->reloadData();
        EXPECT_EQ(form->faceShareButton->isSelected(), c.faceToFace) << c.name;
        EXPECT_EQ(form->expressButton->isSelected(), !c.faceToFace) << c.name;
        EXPECT_EQ(form->receiverPayButton->isEnabled(), !c.faceToFace) << c.name;
        EXPECT_EQ(form->receiverPayButton->isSelected(), c.receiverPays) << c.name;
        EXPECT_EQ(form->senderPayButton->isSelected(), c.senderPays) << c.name;
        EXPECT_EQ(form->addressView->isHidden(), c.faceToFace) << c.name;
        EXPECT_EQ(form->verfiy(), c.verified) << c.name;
        // The suffix keeps two pictures apart: the first two cases share payer "2" and give
        // "courier-2-face" and "courier-2".
        screenshot(std::string("courier-") + c.whoPays + (c.faceToFace ? "-face" : ""));
        navigation->popToViewController(detail.get(), false);
        driver->settle();
    }

    // A payer tap changes the record at once; coming back resets face to face.
    share->whoPays = std::string("1");
    auto form = courier(nullptr, task());
    EXPECT_EQ(form->titleLabel->text(), "九成新儿童自行车");
    ASSERT_TRUE(driver->tap("寄付").ok());
    EXPECT_EQ(share->whoPays, std::optional<std::string>("2"));
    ASSERT_NE(faceToFaceOn(*form), nullptr);
    EXPECT_TRUE(share->isFaceToFaceShare);
    navigation->popViewControllerAnimated(false);
    driver->settle();
    EXPECT_FALSE(share->isFaceToFaceShare);
    EXPECT_TRUE(form->expressButton->isSelected());
}

TEST_F(HandOver, WithoutARowOrATaskBothRoadsRunTheOpenersBlock) {
    auto form = courier(nullptr, nullptr);
    std::vector<bool> runs;
    // The block records the share's flag at the moment it runs. That tells the roads apart
    // afterwards: false comes from the courier button and true from the face-to-face screen, in
    // that order.
    form->confirmBlock = [&] { runs.push_back(share->isFaceToFaceShare); };
    ASSERT_TRUE(driver->tap("下单收件").ok());
    driver->settle();
    EXPECT_EQ(navigation->topViewController(), form);
    auto face = faceToFaceOn(*form);
    ASSERT_NE(face, nullptr);
    // The block was set on the courier screen, yet this confirmation on the next screen runs it,
    // so the courier screen has to pass it on when it opens the face-to-face one.
    face->confirmButtonDidPressed();
    driver->settle();
    EXPECT_EQ(runs, (std::vector<bool>{false, true}));
    EXPECT_TRUE(kv::test::waitForAnswers());
    EXPECT_TRUE(api.requestsOfType(ApiType::ApproveApplication).empty());

    // With a task, "下单收件" goes on to the shipping confirmation of that task.
    navigation->popToViewController(detail.get(), false);
    auto withTask = courier(nullptr, task());
    withTask->confirmBlock = [&] { runs.push_back(false); };
    ASSERT_TRUE(driver->tap("下单收件").ok());
    driver->settle();
    auto confirmation = std::dynamic_pointer_cast<MoreRecevicerInfoViewController>(navigation->topViewController());
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->deliverModle, withTask->deliverModle());
    // Still two runs: with a task the tap opens the confirmation and leaves the block alone,
    // otherwise a third entry would have been added.
    EXPECT_EQ(runs.size(), 2u);
}

TEST_F(HandOver, AFaceToFaceSuccessNotifiesAndOpensTheSuccessPageOnce) {
    struct Case {
        const char* name;
        Value res;
        bool notified;
        // Seconds from the landed answer to the success page. With rewards the screen stays for
        // three seconds, without them for two.
        double delay;
        bool withInfo;
    };
    const Case cases[] = {
        {"rewards and five beans", rewards("5"), true, 3.0, true},
        {"nothing won", Value::dictionary(), false, 2.0, false},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        std::vector<Value> posted;
        // Declared after the vector its block writes to, so it is destroyed first at the end of
        // each case.
        ObserverSet observers;
        observers.observe(handover::kFaceToFaceSuccessNotification,
                          [&](const Notification& n) { posted.push_back(n.userInfo); });
        const int refreshes = detail->refreshCount();
        auto form = courier(row(), nullptr);
        auto face = faceToFaceOn(*form);
        ASSERT_NE(face, nullptr) << c.name;
        // The answer is held back so that both quick taps land while the hand-over is still
        // unanswered. An immediate answer would not show that the second tap is ignored during the
        // wait.
        auto gate = holdNextAnswer(ApiType::ApproveApplication, ScriptedAnswer::envelope(c.res));
        const auto done = driving::rightBarControl(*face->navigationItem());
        ASSERT_TRUE(done) << c.name;
        // Two taps before the run loop turns, then one after the success.
        ASSERT_TRUE(driving::tapTwiceInOneTurn(*driver, *done).ok()) << c.name;
        // The moment the answer landed is the zero point for the delay checks below, so time spent
        // on the taps does not count.
        const double answered = landHeld(*gate, ApiType::ApproveApplication, ++sent);
        RunLoop::main().runUntilIdle();
        ASSERT_TRUE(driver->tapNow(*done).ok()) << c.name;
        EXPECT_TRUE(kv::test::waitForAnswers());
        EXPECT_EQ(api.requestsOfType(ApiType::ApproveApplication).size(), sent) << c.name;
        EXPECT_EQ(api.requestsOfType(ApiType::ApproveApplication).back().field("order"), "1") << c.name;
        // Three taps in all, but one refresh of the detail and one request: the guard holds both
        // during the request and after the success.
        EXPECT_EQ(detail->refreshCount(), refreshes + 1) << c.name;
        ASSERT_EQ(posted.size(), c.notified ? 1u : 0u) << c.name;
        if (c.notified) {
            EXPECT_EQ(posted[0]["faceToFaceBeanCount"], Value("5")) << c.name;
            EXPECT_EQ(posted[0]["faceToFaceShowInfluence"], Value("分享成功\n贡献度:+3")) << c.name;
            EXPECT_FALSE(face->beanView->isHidden()) << c.name;
            EXPECT_EQ(face->beanLabel->text(), "+5") << c.name;
            screenshot("face-to-face-beans");
        }
        // The page is checked on both sides of the limit. With rewards the screen must still be on
        // top at 2.9 seconds after the answer and may give way from 3.0.
        advanceTo(answered + c.delay - 0.1);
        EXPECT_EQ(navigation->topViewController(), face) << c.name;
        advanceTo(answered + c.delay);
        waitUntil([&] { return navigation->topViewController() != face; });
        auto page = std::dynamic_pointer_cast<ShareDonationViewController>(navigation->topViewController());
        ASSERT_NE(page, nullptr) << c.name;
        EXPECT_EQ(page->titleStr, "您已成功送出分享!") << c.name;
        EXPECT_EQ(page->showInfoMessage.isDictionary() && !page->showInfoMessage.empty(), c.withInfo) << c.name;
        navigation->popToViewController(detail.get(), false);
        driver->settle();
    }
}

TEST_F(HandOver, AFailedFaceToFaceHandOverSaysWhyAndMayBeConfirmedAgain) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
    };
    const Case cases[] = {
        {"flg 0", ScriptedAnswer::envelope(Value::dictionary(), 0, "该申请已失效")},
        {"no connection", ScriptedAnswer::drop()},
        {"unparsable", ScriptedAnswer::html()},
    };
    // One screen serves all three failures on purpose. A confirmation lock left set after the
    // first failure would stop the second request, and the wait for it would fail.
    auto form = courier(row(), nullptr);
    auto face = faceToFaceOn(*form);
    ASSERT_NE(face, nullptr);
    std::size_t sent = 0;
    for (const Case& c : cases) {
        // The list of shown alerts keeps the earlier ones, so each case compares with the number
        // it started from.
        const auto alerts = NetController::shownAlerts().size();
        api.answerOnce(ApiType::ApproveApplication, c.answer);
        face->confirmButtonDidPressed();
        EXPECT_FALSE(ProgressOverlay::allOverlaysFor(*face->view()).empty()) << c.name;
        waitForRequests(ApiType::ApproveApplication, ++sent, false);
        RunLoop::main().runUntil([&] { return NetController::shownAlerts().size() > alerts; }, 30);
        driver->settle();
        EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*face->view()).empty()) << c.name;
        EXPECT_EQ(NetController::shownAlerts().size(), alerts + 1) << c.name;
        EXPECT_EQ(NetController::shownAlerts().back().button, "确定") << c.name;
        EXPECT_EQ(navigation->topViewController(), face) << c.name;
        // The alert has to be put away before the next round, since the same screen is confirmed
        // again underneath it.
        if (auto alert = driving::topAlert()) {
            ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok()) << c.name;
        }
    }
    // Each failure left the way open: every confirmation was sent.
    EXPECT_EQ(api.requestsOfType(ApiType::ApproveApplication).size(), sent);
}

TEST_F(HandOver, TheFaceToFaceScreenShowsItsReceiverAndTheBeans) {
    auto request = RequestModel::init();
    request->itemOwner->true_name = std::string("");
    request->itemOwner->nickName = std::string("小芳");
    request->itemOwner->phone = std::string("13800000005");
    request->itemOwner->signature = std::string("爱读书");
    share->belongToRequest = request;
    struct Case {
        const char* name;
        std::shared_ptr<MoreDonationUserListModle> row;
        std::shared_ptr<DeliverGoodsModel> task;
        const char *title, *receiver, *phone;
    };
    // The receiver is looked up in the row, then in the task, then in the owner of the share's
    // request. Row and task hold the same phone, so in the first case it is the name "阿芳" instead
    // of "王芳" that proves the row won.
    const Case cases[] = {
        {"row without a user name", row(), task(), "九成新儿童自行车", "阿芳", "13800000003"},
        {"task only", nullptr, task(), "九成新儿童自行车", "王芳", "13800000003"},
        {"neither", nullptr, nullptr, "九成新儿童自行车", "小芳", "13800000005"},
    };
    for (const Case& c : cases) {
        auto face = FaceToFaceShareViewController::init();
        face->setModel(c.row);
        face->setDeliverModle(c.task);
        face->setDonation(share);
        navigation->pushViewController(face, false);
        driver->settle();
        EXPECT_EQ(face->titleLabel->text(), c.title) << c.name;
        EXPECT_EQ(face->nameLabel->text(), c.receiver) << c.name;
        EXPECT_EQ(face->phoneLabel->text(), c.phone) << c.name;
        // The signature is the request owner's in all three cases, even when the name and phone
        // come from the row or the task.
        EXPECT_EQ(face->signatureLabel->text(), "爱读书") << c.name;
        EXPECT_EQ(face->avatarView->image(), Image::named("img_master_small")) << c.name;
        face->confirmButtonDidPressed();  // no block: nothing happens
        EXPECT_EQ(navigation->topViewController(), face) << c.name;
        navigation->popToViewController(detail.get(), false);
        driver->settle();
    }

    // Beans alone: the panel with the icon for two seconds, no message; a second one reuses it.
    auto face = FaceToFaceShareViewController::init();
    face->setDonation(share);
    navigation->pushViewController(face, false);
    driver->settle();
    const Value beans = Value::dictionary({{"faceToFaceBeanCount", "3"}});
    // The notification is posted by hand without any hand-over, so the panel depends on the
    // notification alone. The screen must already be on display to receive it.
    NotificationCenter::defaultCenter().post(handover::kFaceToFaceSuccessNotification, nullptr, beans);
    ASSERT_NE(face->beanView, nullptr);
    // Kept to compare by identity later: the second notification must show this same view again,
    // not a new one.
    const auto panel = face->beanView;
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(face->beanLabel->text(), "+3");
    EXPECT_TRUE(Toast::toastsOn(*face->view()).empty());
    screenshot("face-to-face-bean-panel");
    // Just past the two seconds, so the panel must be hidden by now.
    driver->advance(2.1);
    EXPECT_TRUE(panel->isHidden());
    // A count given as a number is not text: nothing shows.
    NotificationCenter::defaultCenter().post(handover::kFaceToFaceSuccessNotification, nullptr,
                                             Value::dictionary({{"faceToFaceBeanCount", Value(3)}}));
    EXPECT_TRUE(panel->isHidden());
    NotificationCenter::defaultCenter().post(handover::kFaceToFaceSuccessNotification, nullptr, beans);
    EXPECT_EQ(face->beanView, panel);
    EXPECT_FALSE(panel->isHidden());
}

TEST_F(HandOver, TheReceiverPageOfOneReceiver) {
    struct Case {
        bool isOrder;
        const char* whoPays;
        const char *delivery, *payer;
    };
    // In a face-to-face hand-over the payer is shown as "无" although whoPays is "2"; without it
    // "2" reads "寄付" and "1" reads "到付".
    const Case cases[] = {
        {true, "2", "配送方式：当面送出", "运费承担：无"},
        {false, "2", "配送方式：Velkor速运", "运费承担：寄付"},
        {false, "1", "配送方式：Velkor速运", "运费承担：到付"},
    };
    for (const Case& c : cases) {
        auto request = RequestModel::init();
        request->itemOwner->setUserName(std::string("afang2013"));
        request->contactPhone = std::string("13800000003");
        request->whoPays = std::string(c.whoPays);
        request->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(Value::dictionary(
            {{"provinceName", "四川"}, {"cityName", "成都"}, {"districtName", "锦江区"}, {"address", "人民南路一段86号"}}));
        request->addressModel->positionCityName = "成都";
        auto page = MoreExhibitionSuccessViewController::initWithDonSuccessfulItem(request);
        page->setIsOrder(c.isOrder);
        navigation->pushViewController(page, false);
        driver->settle();
        // The located city is the city: it is written once, never "成都成都".
        EXPECT_EQ(page->receiverAddressLabel()->text(), "afang2013   13800000003\n四川成都锦江区人民南路一段86号");
        EXPECT_EQ(page->deliveryWayLabel->text(), c.delivery);
        EXPECT_EQ(page->whoPayLabel->text(), c.payer);
        // The delivery line hangs 15 points below the bottom edge of the address, so it must move
        // down when a long address wraps. Comparing with the label's real frame keeps the check
        // independent of the text height.
        EXPECT_DOUBLE_EQ(page->deliveryWayLabel->frame().minY(), page->receiverAddressLabel()->frame().maxY() + 15);
        screenshot(std::string("receiver-page-") + (c.isOrder ? "face" : c.whoPays));
        navigation->popToViewController(detail.get(), false);
        driver->settle();
    }
}

}  // namespace
}  // namespace kv

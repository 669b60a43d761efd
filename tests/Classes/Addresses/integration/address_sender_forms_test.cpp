// The sender form and the two courier forms that embed it, against the
// loopback server: filling from the cache (a long detail cut to whole
// characters), phone edits, the located region looked up in the region table
// and each way the lookup ends, the publish checks and its one failure
// alert, and the organisation form's checks in order and its keyboard shift.
#include <gtest/gtest.h>

#include "Activities/OrganizeModel.h"
#include "Addresses/ExpressInfoViewController.h"
#include "Addresses/FaceToFaceShareViewController.h"
#include "Addresses/MoreRecevicerInfoViewController.h"
#include "Addresses/OrganizationExpressInfoVC.h"
#include "Addresses/SenderInfoViewController.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/USerDefalut.h"
#include "Items/DonationModel.h"
#include "Addresses/ItemAddressModel.h"
#include "addresses_support.h"
#include "device/Location.h"
#include "ui/ActivityIndicatorView.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextField.h"
#include "ui/Toast.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// Stores a full sender record under the keys the forms read back. The phone and region are fixed
// and only the detail varies, so a test can pick the length or text that matters to it. Ids are
// stored as strings, the type the later comparisons expect.
void cacheSender(const std::string& detail) {
    auto d = UserDefaults::standard();
    d->setObject(Value("13800000000"), "kCachedContactPhone");
    d->setObject(Value("33"), "kCachedProvinceIdKey");
    d->setObject(Value("浙江"), "kCachedProvinceNameKey");
    d->setObject(Value("3301"), "kCachedCityIdKey");
    d->setObject(Value("杭州"), "kCachedCityNameKey");
    d->setObject(Value("330106"), "kCachedDistrictIdKey");
    d->setObject(Value("西湖区"), "kCachedDistrictNameKey");
    d->setObject(Value(detail), "kCachesDetailAddress");
}

// Builds a reverse-geocoding reply in the nesting result, then addressComponent. Street and number
// are Value rather than text so that a case can pass a null or an empty Value for them.
Value geocode(const char* province, const char* city, const char* district, const Value& street,
              const Value& number) {
    Value parts = Value::dictionary({{"province", province}, {"city", city}, {"district", district}});
    parts.set("street", street);
    parts.set("street_number", number);
    return Value::dictionary(
        {{"status", 0}, {"result", Value::dictionary({{"addressComponent", parts}})}});
}

// Keeps the share as a member because the form writes into it: tests act on the form and then read
// the model to see what arrived.
class SenderForms : public test::AddressScreensTest {
  protected:
    std::shared_ptr<SenderInfoViewController> openSender() {
        // A fresh share for each form keeps one case's phone or region from leaking into the next.
        // It also means `share` refers to the latest form opened.
        share = DonationModel::init();
        auto form = SenderInfoViewController::initWithItemModel(share);
        navigation->pushViewController(form, false);
        driver->settle();
        return form;
    }
    std::shared_ptr<DonationModel> share;
};

TEST_F(SenderForms, FillsFromTheCacheAndCutsALongDetailToWholeCharacters) {
    // Opened before anything is cached, so the fetch has nothing to copy: the button keeps its
    // prompt and the counter shows the whole allowance of 40.
    auto empty = openSender();
    empty->fetchCachedAddressData();
    driver->settle();
    EXPECT_EQ(empty->contactPhoneTextField->text(), "");
    EXPECT_EQ(empty->selectAddressButton->currentTitle(), "选择省市区");
    EXPECT_EQ(empty->counterLabel->text(), "40");
    screenshot("sender-form-empty");
    navigation->popToRootViewControllerAnimated(false);

    // 39 letters and an emoji (two units) at the cut: the emoji goes whole.
    const std::string detail = std::string(39, 'a') + "😀" + "bbbb";
    // The detail is 39 + 2 + 4 = 45 units. A plain cut at 40 would keep half of the emoji, so the
    // expected result is 39 letters, one short of the limit.
    cacheSender(detail);
    auto form = openSender();
    form->fetchCachedAddressData();
    driver->settle();
    // Model and text view are checked separately, since a cut applied to only one of them would
    // publish something other than what is shown.
    EXPECT_EQ(share->address()->address, std::string(39, 'a'));
    EXPECT_EQ(form->detailAddressTextView->text(), std::string(39, 'a'));
    EXPECT_EQ(form->selectAddressButton->currentTitle(), "浙江杭州西湖区");
    EXPECT_EQ(share->contactPhone, std::optional<std::string>("13800000000"));
    EXPECT_EQ(share->address()->cityId, "3301");
    screenshot("sender-form-filled");

    // Typing past 40 ends editing, says so and keeps 40 units; the counter stops at 0.
    form->detailAddressTextView->setText(std::string(41, 'c'));
    // The test calls the change handler itself, so the 41 units meet the limit the way typed text
    // would. These are single-unit letters, so the cut lands on exactly 40.
    form->textViewDidChange(*form->detailAddressTextView);
    driver->settle();
    EXPECT_EQ(form->detailAddressTextView->text(), std::string(40, 'c'));
    EXPECT_EQ(form->counterLabel->text(), "0");
    // Stops the test here if there is no toast, because back() on an empty list is undefined.
    ASSERT_FALSE(Toast::toastsOn(*form->view()).empty());
    EXPECT_EQ(Toast::toastsOn(*form->view()).back()->text(), "请限制字符在40字以内");
    EXPECT_EQ(share->address()->address, std::string(40, 'c'));
}

TEST_F(SenderForms, APhoneIsJudgedFromItsEleventhCharacter) {
    auto form = openSender();
    struct Case {
        const char* phone;
        bool complaint;
    };
    // Ten digits pass without complaint because the number may still be unfinished. With eleven,
    // the first digit decides: 1 is accepted and 2 is not.
    const Case cases[] = {{"1380000000", false}, {"13800000000", false}, {"23800000000", true}};
    for (const Case& c : cases) {
        // Toasts from earlier rows may still be on the view, so each row compares the growth in
        // their number, not the total.
        const auto before = Toast::toastsOn(*form->view()).size();
        form->contactPhoneTextField->setText(c.phone);
        form->contactPhoneTextFieldDidEdit();
        // The model takes the text even when it draws a complaint; editing warns but doesn't
        // block, and refusing a bad number is left to the publish checks.
        EXPECT_EQ(share->contactPhone, std::optional<std::string>(c.phone));
        EXPECT_EQ(Toast::toastsOn(*form->view()).size(), before + (c.complaint ? 1 : 0)) << c.phone;
        if (c.complaint) {
            EXPECT_EQ(Toast::toastsOn(*form->view()).back()->text(), "请输入正确的电话号码");
        }
    }
}

TEST_F(SenderForms, TheLocatedRegionTakesTheTablesIdsAndEveryLookupEnds) {
    struct Case {
        const char* name;
        std::optional<ScriptedAnswer> answer;  // nothing: the location itself fails
        SenderInfoViewController::Locating end;
        const char* label;
        const char* provinceId;
        const char* cityId;
        const char* districtId;
        const char* detail;
    };
    // In the second row the province is found, so 33 is kept, but the city misses and the district
    // gets no id either, although the first row finds that same district. With no street or number
    // the detail shrinks to the bare suffix "号". The failing rows must leave the address empty.
    const Case cases[] = {
        {"listed", ScriptedAnswer::envelope(geocode("浙江省", "杭州市", "西湖区", Value("文三路"), Value("90"))),
         SenderInfoViewController::Locating::Found, "已经获取到位置", "33", "3301", "330106", "文三路90号"},
        {"city not in the table",
         ScriptedAnswer::envelope(geocode("浙江省", "不存在市", "西湖区", Value::null(), Value())),
         SenderInfoViewController::Locating::Found, "已经获取到位置", "33", "", "", "号"},
        {"flg 0", ScriptedAnswer::envelope(Value::dictionary(), 0, "定位失败"), SenderInfoViewController::Locating::Failed,
         "获取位置失败", "", "", "", ""},
        {"unparsable", ScriptedAnswer::html(), SenderInfoViewController::Locating::Failed, "获取位置失败", "", "", "",
         ""},
        {"no connection", ScriptedAnswer::drop(), SenderInfoViewController::Locating::Failed, "获取位置失败", "", "", "",
         ""},
        {"location refused", std::nullopt, SenderInfoViewController::Locating::Failed, "获取位置失败", "", "", "", ""},
    };
    // Running total of geocode requests across the rows. It grows only for rows with a scripted
    // answer, so it ends at 5; the refused row sends none to wait for.
    std::size_t sent = 0;
    for (const Case& c : cases) {
        auto services = LocationServices::shared();
        // One field drives both halves of a row: an answer means permission is granted, no answer
        // means it is denied and the lookup ends before the server is asked.
        services->setAuthorizationStatus(c.answer ? AuthorizationStatus::AuthorizedWhenInUse : AuthorizationStatus::Denied);
        services->setCurrentCoordinate({30.27, 120.13});
        auto form = openSender();
        // Queued before the lookup starts, so the request can't reach the server ahead of its
        // answer.
        if (c.answer) api.answerOnce(ApiType::ReverseGeocode, *c.answer);
        form->startingGetLocation();
        // Read before any waiting, to catch the state in between. It holds for the refused row
        // too, so a failure must not be reported before startingGetLocation returns.
        EXPECT_EQ(form->getLocationLabel->text(), "正在获取位置") << c.name;
        if (c.answer) waitForRequests(ApiType::ReverseGeocode, ++sent);
        // Waits for any end, not the expected one, so a wrong end shows up in the next check under
        // the row's name instead of as a timeout.
        waitUntil([&] { return form->locating != SenderInfoViewController::Locating::Locating; });
        EXPECT_EQ(form->locating, c.end) << c.name;
        EXPECT_EQ(form->getLocationLabel->text(), c.label) << c.name;
        // Whatever the end, the spinner stops, the indicator comes back and location updates are
        // switched off. An end that skipped one of these would leave the form looking busy or the
        // manager running.
        EXPECT_FALSE(form->locationActivityView->isAnimating()) << c.name;
        EXPECT_FALSE(form->locationIndicator->isHidden()) << c.name;
        EXPECT_FALSE(form->locationManager->isUpdatingLocation()) << c.name;
        const ItemAddressModel& a = *share->address();
        EXPECT_EQ(a.provinceId, c.provinceId) << c.name;
        EXPECT_EQ(a.cityId, c.cityId) << c.name;
        EXPECT_EQ(a.districtId, c.districtId) << c.name;
        EXPECT_EQ(a.address, c.detail) << c.name;
        // Checked only for found rows: the first row already leaves 33 in the cache, so a failing
        // row could say nothing by reading this key.
        if (c.end == SenderInfoViewController::Locating::Found) {
            EXPECT_EQ(UserDefaults::standard()->stringForKey("kCachedProvinceIdKey"), "33") << c.name;
        }
        // Rows with the same end share a screenshot name, so six rows use two names.
        screenshot(std::string("sender-located-") + (c.end == SenderInfoViewController::Locating::Found ? "found" : "failed"));
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(SenderForms, PublishingChecksThenShowsOneAlertForItsEnd) {
    auto form = openSender();
    struct Check {
        const char* phone;
        const char* detail;
        const char* tip;
    };
    // Each row gets past the check that stopped the one before: a blank phone, then one of ten
    // digits, then a good phone with no detail. That fixes the order of the checks as well as
    // their texts.
    const Check checks[] = {{"   ", "文三路90号", "请输入联系电话"},
                            {"1380000000", "文三路90号", "请输入正确的联系电话"},
                            {"13800000000", "", "请输入寄件地址"}};
    for (const Check& c : checks) {
        form->contactPhoneTextField->setText(c.phone);
        form->detailAddressTextView->setText(c.detail);
        form->commitBtnDidTapped();
        driver->settle();
        EXPECT_TRUE(driver->showsText(c.tip)) << c.tip;
        // Lets time pass between rows so that one row's tip is not left over for the next.
        driver->advance(3);
    }
    // The last row had a valid phone, so an empty key shows that caching waits until all the
    // checks have passed. A missing key reads as an empty string.
    EXPECT_EQ(UserDefaults::standard()->stringForKey("kCachedContactPhone"), "") << "a refused publish caches nothing";

    // A share without photos or a region fails in the record: one alert, no overlay.
    form->contactPhoneTextField->setText("13800000000");
    form->detailAddressTextView->setText("文三路90号");
    form->commitBtnDidTapped();
    waitUntil([&] { return driving::topAlert() != nullptr; });
    // The first alert may show while other answers are still due. Waiting for them gives a second
    // failure the chance to raise its own alert, which the check after the dismissal would then
    // see.
    EXPECT_TRUE(kv::test::waitForAnswers());
    driver->settle();
    auto alert = driving::topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "发布失败");
    EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*form->view()).empty());
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    driver->settle();
    EXPECT_FALSE(driving::topAlert()) << "only one failure alert";
    // The detail is cached although publishing failed: the form stores it once the checks pass,
    // without depending on the server's result.
    EXPECT_EQ(UserDefaults::standard()->stringForKey("kCachesDetailAddress"), "文三路90号");
}

TEST_F(SenderForms, TheOrganisationFormChecksInOrder) {
    struct Case {
        const char* name;
        std::optional<std::string> whoPays;
        const char* phone;
        const char* cityId;
        const char* detail;
        const char* alert;  // nullptr: passes
    };
    // The second row breaks phone, city and detail at once, yet only the phone is reported, which
    // pins the order. An empty payer string counts as not set, and both "1" and "2" are accepted.
    const Case cases[] = {
        {"no payer", std::string(""), "13800000000", "3301", "文三路90号", "您还没有设置寄件方式呢"},
        {"bad phone before missing city", std::string("1"), "123", "", "", "请输入正确的手机号"},
        {"no city", std::string("2"), "13800000000", "", "文三路90号", "您还没有设置城市呢"},
        {"no detail", std::string("1"), "13800000000", "3301", "", "您还没有设置详细地址呢"},
        {"all there", std::string("1"), "13800000000", "3301", "文三路90号", nullptr},
    };
    for (const Case& c : cases) {
        auto form = OrganizationExpressInfoVC::init();
        auto s = DonationModel::init();
        form->setDonationModel(s);
        form->organizeModel = OrganizeModel::init();
        int confirmed = 0;
        form->confirmBlock = [&confirmed] { ++confirmed; };
        navigation->pushViewController(form, false);
        driver->settle();
        // Written after the form has opened and settled, so anything that opening put into the
        // share is overwritten and the row's values are what gets checked.
        s->whoPays = c.whoPays;
        s->contactPhone = std::string(c.phone);
        s->address()->cityId = c.cityId;
        s->address()->address = c.detail;
        form->confirmButtonDidPressed();
        driver->settle();
        auto alert = driving::topAlert();
        // Compares presence first, so an unexpected alert and a missing one both fail. The block
        // below needs both sides, as a failed EXPECT lets the test run on.
        EXPECT_EQ(alert != nullptr, c.alert != nullptr) << c.name;
        if (alert && c.alert) {
            EXPECT_EQ(alert->title(), c.alert) << c.name;
            ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        }
        // The block runs exactly once on a pass and not at all behind an alert.
        EXPECT_EQ(confirmed, c.alert ? 0 : 1) << c.name;
        if (!c.alert) {
            EXPECT_EQ(UserDefaults::standard()->stringForKey("kCachesDetailAddress"), "文三路90号");
        }
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(SenderForms, TheOrganisationFormReadsThePayerAndMovesUpByTheOverlapOnly) {
    cacheSender("文三路90号");
    auto form = OrganizationExpressInfoVC::init();
    auto s = DonationModel::init();
    form->setDonationModel(s);
    form->organizeModel = OrganizeModel::init();
    // The payer is set on the organisation's model, not on the share, and reloadData turns it into
    // the button title: "2" gives 寄付 and "1" gives 到付.
    form->organizeModel->whoPays = std::string("2");
    navigation->pushViewController(form, false);
    driver->settle();
    form->reloadData();
    EXPECT_EQ(form->receiverPayButton->currentTitle(), "寄付");
    EXPECT_EQ(form->addressViewController->detailAddressTextView->text(), "文三路90号");
    screenshot("organisation-form");
    form->organizeModel->whoPays = std::string("1");
    form->reloadData();
    EXPECT_EQ(form->receiverPayButton->currentTitle(), "到付");

    const Rect before = form->view()->frame();
    const View& sender = *form->addressViewController->view();
    const double senderBottom = sender.convertRectTo(sender.bounds(), nullptr).maxY();
    // Places the keyboard 50 above the sender form's lower edge, so the overlap is 50 wherever the
    // layout puts that edge. With an edge at 400 the keyboard starts at 350 and the form must rise
    // by 50, not by the keyboard's height of 216.
    const double keyboardTop = senderBottom - 50;
    const auto notify = [&](const char* name) {
        Value frame = Value::dictionary({{"x", 0}, {"y", keyboardTop}, {"width", 320}, {"height", 216}});
        NotificationCenter::defaultCenter().post(
            name, nullptr,
            Value::dictionary({{kKeyboardFrameBeginUserInfoKey, frame}, {kKeyboardFrameEndUserInfoKey, frame},
                               {kKeyboardAnimationDurationUserInfoKey, 0.25}}));
        // Lets the 0.25 animation finish before the frame is read.
        driver->settle();
    };
    notify(kKeyboardWillShowNotification);
    EXPECT_DOUBLE_EQ(form->view()->frame().origin.y, before.origin.y - 50);
    // The same notice can arrive while the form is already raised. Adding the overlap again would
    // put it 100 up, and hiding would then have to undo two moves.
    notify(kKeyboardWillShowNotification);
    EXPECT_DOUBLE_EQ(form->view()->frame().origin.y, before.origin.y - 50) << "a second notice moves no further";
    notify(kKeyboardWillHideNotification);
    EXPECT_DOUBLE_EQ(form->view()->frame().origin.y, before.origin.y);

    // Face to face: the flag is set for the face-to-face screen and reset on coming back.
    ASSERT_TRUE(driver->tap("当面送出").ok());
    driver->settle();
    EXPECT_NE(std::dynamic_pointer_cast<FaceToFaceShareViewController>(navigation->topViewController()), nullptr);
    EXPECT_TRUE(s->isFaceToFaceShare);
    navigation->popViewControllerAnimated(false);
    driver->settle();
    EXPECT_FALSE(s->isFaceToFaceShare);
}

TEST_F(SenderForms, TheCourierFormGoesOnWithItsRecordsAndRefillsTheSenderForm) {
    cacheSender("文三路90号");
    auto form = ExpressInfoViewController::init();
    auto s = DonationModel::init();
    s->itemLocalID = std::string("2001");
    s->title = "九成新儿童自行车";
    form->setDonationModel(s);
    navigation->pushViewController(form, false);
    driver->settle();
    // Opening the form is enough to bring the cached phone into the share; the test makes no fetch
    // call of its own.
    EXPECT_EQ(s->contactPhone, std::optional<std::string>("13800000000"));
    EXPECT_TRUE(form->verfiy());
    // The same form passed just before, so the payer alone causes the refusal: "3" is not an
    // accepted value. The tap on 寄付 then replaces it with "2", which the confirmation further down
    // needs.
    s->whoPays = std::string("3");
    EXPECT_FALSE(form->verfiy());
    ASSERT_TRUE(driver->tap("寄付").ok());
    EXPECT_EQ(s->whoPays, std::optional<std::string>("2"));
    screenshot("courier-form");
    // Without an applicant row or a shipping task only the opener knows whom
    // the share goes to: its block runs, nothing is approved with the share's id.
    int opened = 0;
    // Packs two facts into one number: 1 means the block ran once with the flag off, 2 would mean
    // it ran twice, and 100 that the share was marked face to face.
    form->confirmBlock = [&] { opened += s->isFaceToFaceShare ? 100 : 1; };
    ASSERT_TRUE(driver->tap("下单收件").ok());
    driver->settle();
    EXPECT_EQ(opened, 1);
    // The form stays on top after confirming, so moving on is up to the block.
    EXPECT_EQ(navigation->topViewController(), form);
    EXPECT_TRUE(api.requestsOfType(ApiType::ApproveApplication).empty());
}

}  // namespace
}  // namespace kv

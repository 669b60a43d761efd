// Registration, password recovery and the first profile against the loopback
// API server, through the screens as a finger uses them: the SMS code and its
// 90-second countdown on the manual clock, the picture code the service may
// demand, the session a registration leaves, and the profile it leads to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../support/StoreServer.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/WebSiteAddress.h"
#include "register_flow_support.h"
#include "Shell/RegisteUserModel.h"
#include "foundation/Clock.h"
#include "foundation/FileManager.h"
#include "foundation/Keychain.h"
#include "net/CookieStore.h"
#include "net/UploadClient.h"
#include "ui/ActionSheet.h"
#include "ui/ImagePicker.h"
#include "ui/ImageView.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

using register_test::kPassword;
using register_test::kPhone;

// Adds nothing to the shared fixture but a suite name. The tests follow one pattern: queue a
// scripted answer for a request type, tap, wait for the visible result, then read the recorded
// requests. The answer must be queued before the tap, because the request can reach the server as
// soon as the loop runs.
class RegisterFlowTest : public register_test::RegisterFlowFixture {};

// --- The SMS code and its countdown -------------------------------------------------------------

struct Tick {
    // Seconds since the count began, not since the previous row.
    int seconds;
    const char* title;
    bool enabled;
};

// The number shown is 91 minus the elapsed seconds: 90 at second 1, 46 at second 45, 1 at second
// 90. Second 91 gives the button back, and the row at 95 shows that it stays that way.
const Tick kRegisterTicks[] = {
    {1, "90秒后获取", false}, {2, "89秒后获取", false}, {45, "46秒后获取", false},
    {90, "1秒后获取", false}, {91, "获取验证码", true}, {95, "获取验证码", true},
};

// Follows one whole countdown on the manual clock, from the service's answer to the release of the
// timer.
TEST_F(RegisterFlowTest, ACodeRequestStartsNinetyTicksOfOneSecond) {
    auto screen = pushRegister();
    typeInto(screen->phoneNumberTextField, kPhone);
    requestCode(
        screen->getPhoneCodelButton, ApiType::RegisterCode,
        ScriptedAnswer::envelope(Value::dictionary({{"encrypt", "E1"}, {"message", "验证码已发送"}})));
    // alertShown joins the title and the message with a bar, so a bar at either end elsewhere in
    // these tests means that half is empty.
    EXPECT_EQ(alertShown(), "成功验证码|验证码已发送");
    EXPECT_FALSE(ProgressOverlay::overlayFor(*screen->view()));
    const auto sent = server->requestsOfType(ApiType::RegisterCode);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].field("mobile"), kPhone);
    EXPECT_TRUE(screen->userModel()->isSuccessGetPhoneCode());
    EXPECT_EQ(screen->userModel()->encrypt(), "E1");
    // Disabled at once; the first title comes with the first tick.
    EXPECT_FALSE(screen->getPhoneCodelButton->isEnabled());
    EXPECT_EQ(screen->getPhoneCodelButton->currentTitle(), "获取验证码");

    int elapsed = 0;
    for (const Tick& tick : kRegisterTicks) {
        // The table holds absolute times, so only the difference is advanced: steps of 1, 1, 43,
        // 45, 1 and 4 seconds.
        RunLoop::main().advance(tick.seconds - elapsed);
        elapsed = tick.seconds;
        SCOPED_TRACE(tick.seconds);
        EXPECT_EQ(screen->getPhoneCodelButton->currentTitle(), tick.title);
        EXPECT_EQ(screen->getPhoneCodelButton->isEnabled(), tick.enabled);
        // The register button turns paler while it is disabled. The recovery screen's button keeps
        // one colour throughout, as its own test checks.
        EXPECT_EQ(screen->getPhoneCodelButton->backgroundColor(),
                  tick.enabled ? Color::rgb(232, 58, 22) : Color::rgb(242, 173, 159));
        if (tick.seconds == 45) screenshot("register_countdown");
    }
    // The screen holds the timer weakly, so an expired pointer means the timer object is gone and
    // not merely idle.
    EXPECT_TRUE(screen->getPhoneCodeTimer.expired());
}

// Gets the button enabled in the middle of a count by editing the number, asks for a second code,
// and checks that the old timer does not go on ticking beside the new one.
TEST_F(RegisterFlowTest, ASecondRequestDuringTheCountRestartsItWithoutASecondTimer) {
    auto screen = pushRegister();
    typeInto(screen->phoneNumberTextField, kPhone);
    const ScriptedAnswer sent =
        ScriptedAnswer::envelope(Value::dictionary({{"encrypt", "E1"}, {"message", "验证码已发送"}}));
    requestCode(screen->getPhoneCodelButton, ApiType::RegisterCode, sent);
    pressAlert("好");
    RunLoop::main().advance(10);
    EXPECT_FALSE(screen->getPhoneCodelButton->isEnabled());

    // Editing the number enables the button until the next tick: the member
    // edits right after a tick and taps at his pace, within the second.
    const long before = screen->btnTextMaxCounter;
    // Steps one frame at a time, for at most 120 frames or two seconds, and stops just after a
    // tick. That leaves nearly a full second before the next tick would disable the button again.
    for (int frame = 0; frame < 120 && screen->btnTextMaxCounter == before; ++frame) RunLoop::main().advance(1.0 / 60);
    ASSERT_NE(screen->btnTextMaxCounter, before);
    typeInto(screen->phoneNumberTextField, "");
    // Deleting the last digit and typing 0 gives back the same number, so the edit alone enables
    // the button and the second request is still for a valid phone.
    ASSERT_TRUE(driving::pressBackspace().ok());
    ASSERT_TRUE(test::tapKeys(*driver, "0"));
    EXPECT_TRUE(screen->getPhoneCodelButton->isEnabled());
    requestCode(
        screen->getPhoneCodelButton, ApiType::RegisterCode,
        ScriptedAnswer::envelope(Value::dictionary({{"encrypt", "E2"}, {"message", "验证码已发送"}})));
    pressAlert("好");
    // The newer token replaces E1. A registration sent with the old one would not match the latest
    // SMS code.
    EXPECT_EQ(screen->userModel()->encrypt(), "E2");
    // Read after the alert has been pressed away, when some of the new count may already have run,
    // so it is only bounded by 90 and the next second is compared with it. Two live timers would
    // take off 2 instead of 1.
    const long counter = screen->btnTextMaxCounter;
    RunLoop::main().advance(1);
    // One timer: the count moves by one per second from 90 again.
    EXPECT_EQ(screen->btnTextMaxCounter, counter - 1);
    EXPECT_LE(counter, 90);
    // The counter is at most 90 and one second has been spent, so 91 more are enough to pass the
    // end of the count.
    RunLoop::main().advance(91);
    EXPECT_EQ(screen->getPhoneCodelButton->currentTitle(), "获取验证码");
    EXPECT_TRUE(screen->getPhoneCodelButton->isEnabled());
}

// A refusal must leave the screen as it was before the tap, so that the member can correct the
// number and ask again.
TEST_F(RegisterFlowTest, AFailedCodeRequestLeavesTheButtonEnabledAndNoCount) {
    auto screen = pushRegister();
    typeInto(screen->phoneNumberTextField, kPhone);
    requestCode(screen->getPhoneCodelButton, ApiType::RegisterCode,
                ScriptedAnswer::envelope(Value::dictionary(), 1005, "该手机号已注册"));
    EXPECT_EQ(alertShown(), "获取验证码失败|该手机号已注册");
    pressAlert("好");
    EXPECT_FALSE(ProgressOverlay::overlayFor(*screen->view()));
    // A count changes the title only at its first tick, so checking straight after the answer
    // would miss one started by mistake. Three seconds would show it.
    RunLoop::main().advance(3);
    EXPECT_EQ(screen->getPhoneCodelButton->currentTitle(), "获取验证码");
    EXPECT_TRUE(screen->getPhoneCodelButton->isEnabled());
    // A weak pointer that was never set also reads as expired.
    EXPECT_TRUE(screen->getPhoneCodeTimer.expired());
    EXPECT_FALSE(screen->userModel()->isSuccessGetPhoneCode());
}

// --- The picture code ----------------------------------------------------------------------------

TEST_F(RegisterFlowTest, ErrorMinusOneShowsThePictureRowAndTheNextRequestCarriesItsCode) {
    auto screen = pushRegister();
    fillRegistration(*screen);
    // The base address already ends in a slash, so the picture's path on the server is
    // "/checkCode".
    const std::string pictureAddress = server->baseUrl() + "checkCode";
    EXPECT_EQ(RegisterViewController::pictureCodeAddress(), pictureAddress);
    // A cookie of an earlier picture must not go with the new download.
    HttpCookie stale;
    // Name and domain are chosen so that this cookie would go with requests to the loopback
    // server. With another domain, the check for "stale" below would pass without testing
    // anything.
    stale.name = "JSESSIONID";
    stale.value = "stale";
    stale.domain = "127.0.0.1";
    CookieStore::shared()->setCookie(stale);
    // The picture is a plain download and not a typed API call, so it is answered by path. The
    // pic1 cookie it sets is looked for again in the second registration.
    server->answerPath(
        "/checkCode",
        pngAnswer(Color::rgb(20, 120, 220)).withHeader("Set-Cookie", "JSESSIONID=pic1; Path=/"));

    submitRegistration(*screen, ScriptedAnswer::envelope(Value::dictionary(), -1, "需要图形验证码"));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertShown(), "|系统检测到注册异常，为了您的信息安全请输入图形验证码！");
    EXPECT_EQ(driving::alertButtonTitles(*driving::topAlert()), std::vector<std::string>{"确认"});
    // The refusal alone must not open the picture row. It appears, and becomes required, only once
    // the alert has been confirmed.
    EXPECT_FALSE(driver->isVisible(*screen->verifyCodeView));
    pressAlert("确认");
    EXPECT_TRUE(driver->isVisible(*screen->verifyCodeView));
    EXPECT_TRUE(screen->isPictureVerifyViewShows);
    EXPECT_EQ(screen->registerView->frame().origin.y, 285 - 64);

    // The download crosses a real socket, so its arrival has to be waited for before the overlay
    // on the picture can be expected to be gone.
    ASSERT_TRUE(waitFor([&] { return screen->pictureCodeImageView->image() != nullptr; }));
    driver->settle();
    EXPECT_FALSE(ProgressOverlay::overlayFor(*screen->pictureCodeImageView));
    std::vector<test::RecordedRequest> downloads;
    for (const auto& request : server->requests())
        if (request.path == "/checkCode") downloads.push_back(request);
    ASSERT_EQ(downloads.size(), 1U);
    EXPECT_EQ(downloads[0].method, "GET");
    // A request with no Cookie header at all passes too, because value_or turns it into an empty
    // string.
    EXPECT_FALSE(downloads[0].header("Cookie").value_or("").find("stale") != std::string::npos);
    screenshot("register_picture_code");

    // The picture row is now required.
    closeKeyboard();
    // This alert comes from the screen's own check, so there is no wait for the server. That
    // nothing was sent shows below, where three taps on register have produced two requests.
    tap(screen->registAppBtn);
    EXPECT_EQ(alertShown(), "注册信息不完整|请输入图形验证码");
    pressAlert("好");

    fill(screen->pictureCodeTextField, "x7k2");
    submitRegistration(*screen, ScriptedAnswer::envelope(Value::dictionary(), 1002, "图形验证码错误"));
    // This refusal arrives as a short tip and not as an alert, so there is no button to press
    // before going on.
    EXPECT_EQ(tipShown(), "图形验证码错误");

    const auto registrations = server->requestsOfType(ApiType::Register);
    ASSERT_EQ(registrations.size(), 2U);
    const auto& first = registrations[0];
    // A field that was not sent converts to false. The first registration left before any picture
    // was asked for, so it has neither the picture code nor the picture's cookie.
    EXPECT_FALSE(first.field("imgCaptcha"));
    EXPECT_FALSE(first.header("Cookie").value_or("").find("pic1") != std::string::npos);
    const auto& second = registrations[1];
    EXPECT_EQ(second.field("imgCaptcha"), "x7k2");
    // The typed code has to travel with the cookie its picture came with, which ties the two
    // together.
    EXPECT_TRUE(second.header("Cookie").value_or("").find("JSESSIONID=pic1") != std::string::npos);
    // A refused registration keeps the form: number, password, SMS code and token E1 go out
    // unchanged the second time, without a new SMS request.
    for (const auto* request : {&first, &second}) {
        EXPECT_EQ(request->field("username"), kPhone);
        EXPECT_EQ(request->field("password"), kPassword);
        EXPECT_EQ(request->field("repassword"), kPassword);
        EXPECT_EQ(request->field("captcha"), "123456");
        EXPECT_EQ(request->field("encrypt"), "E1");
    }
    // A tap on the picture loads a new one.
    tap(screen->verifyCodeImageView);
    // The first download came when the row appeared, so the tap brings the total to two.
    ASSERT_TRUE(waitFor([&] { return pictureRequests() == 2; }));
}

// --- A registration that succeeds and the profile after it ------------------------------------------

using register_test::registrationAnswer;

// Follows a new member from the form to the closed login gate. The session has to exist before the
// profile screen shows, because the profile update is sent with the new user id.
TEST_F(RegisterFlowTest, ARegistrationLogsInAndTheProfileCompletesTheGate) {
    auto screen = pushRegister();
    fillRegistration(*screen);
    submitRegistration(*screen, ScriptedAnswer::envelope(registrationAnswer()));
    // The profile replaces the form some time after the answer, so the test polls for the screen's
    // type and lets the transition settle before touching its fields.
    ASSERT_TRUE(waitFor(
        [&] { return std::dynamic_pointer_cast<SettingForRegisteViewController>(topScreen()) != nullptr; }));
    driver->settle();
    auto profile = std::dynamic_pointer_cast<SettingForRegisteViewController>(topScreen());

    // Logged in before the profile shows.
    auto user = UserModel::sharedUser();
    EXPECT_EQ(user->ticket(), "T9");
    EXPECT_EQ(user->userId(), "9");
    // Both names are filled from the true_name of the answer, since the registration form has no
    // name field.
    EXPECT_EQ(user->nickName, "新会员");
    EXPECT_EQ(user->true_name, "新会员");
    EXPECT_EQ(user->xmppServerAddress, "chat.example:5222");
    EXPECT_EQ(user->succeedLoginUserName, kPhone);
    // The login name goes to the defaults and the password to the keychain, so the two are read
    // from different stores.
    EXPECT_EQ(UserDefaults::standard()->stringForKey(kUserDefaultCachedLoginNameKey), kPhone);
    EXPECT_EQ(Keychain::password(kQBKCKeyLoginUserPassword, kQBKCKeyServeiceName), kPassword);
    EXPECT_TRUE(events.empty());  // the gate hears only when the profile is done
    EXPECT_TRUE(driver->showsText("填写资料"));
    screenshot("register_profile");

    // An invalid number stops the save with a tip.
    fill(profile->nickTextField, "小新");
    fill(profile->telephoneTextField, "12345");
    tap(profile->doneButton);
    // The number is refused on the screen itself. The single update counted further down shows
    // that this attempt never reached the server.
    EXPECT_EQ(tipShown(), "请输入正确的手机号");
    driver->advance(2);

    fill(profile->telephoneTextField, "13900139000");
    fill(profile->inviteCodeTextField, "INV1");
    // Type 26 is the request that carries the profile fields checked below.
    server->answerOnce(26,
                       ScriptedAnswer::envelope(Value::dictionary({{"true_name", "小新"}, {"usr_img", ""}})));
    tap(profile->doneButton);
    EXPECT_FALSE(profile->doneButton->isEnabled());  // no second update while one runs
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertShown(), "已经完成设置，现在开启分享之旅吧~~|");
    EXPECT_TRUE(profile->doneButton->isEnabled());
    const auto updates = server->requestsOfType(26);
    ASSERT_EQ(updates.size(), 1U);
    EXPECT_EQ(updates[0].field("nickname"), "小新");
    EXPECT_EQ(updates[0].field("tel"), "13900139000");
    EXPECT_EQ(updates[0].field("inviteCode"), "INV1");
    EXPECT_EQ(updates[0].field("userId"), "9");
    // The default picture is not sent.
    EXPECT_FALSE(updates[0].field("portraitImg"));
    // With the default picture the upload step is skipped as a whole, so not even a token is
    // requested.
    EXPECT_TRUE(server->requestsOfType(ApiType::UploadToken).empty());

    pressAlert("确认");
    driver->settle();
    settle();
    driver->settle();
    // The gate hears of the success first and of the closing second. Both come only after the
    // final alert is confirmed, as the list was still empty when the profile appeared.
    EXPECT_EQ(events, (std::vector<std::string>{"YES", "closed"}));
    EXPECT_FALSE(loginShown());
}

// The registration has already succeeded here, so a refused update must leave the member on the
// profile with the button usable, and the gate must not be told yet.
TEST_F(RegisterFlowTest, AFailedProfileUpdateShowsTheErrorAndKeepsTheScreen) {
    auto screen = pushRegister();
    fillRegistration(*screen);
    submitRegistration(*screen, ScriptedAnswer::envelope(registrationAnswer()));
    ASSERT_TRUE(waitFor(
        [&] { return std::dynamic_pointer_cast<SettingForRegisteViewController>(topScreen()) != nullptr; }));
    driver->settle();
    auto profile = std::dynamic_pointer_cast<SettingForRegisteViewController>(topScreen());
    fill(profile->telephoneTextField, "13900139000");
    // The list of shown alerts keeps growing, so the new one is recognised by the length going
    // past this mark.
    const std::size_t alertsBefore = NetController::shownAlerts().size();
    server->answerOnce(26, ScriptedAnswer::envelope(Value::dictionary(), 1003, "昵称已被使用"));
    tap(profile->doneButton);
    ASSERT_TRUE(waitFor([&] { return NetController::shownAlerts().size() > alertsBefore; }));
    EXPECT_EQ(NetController::shownAlerts().back().message, "昵称已被使用");
    driver->settle();
    EXPECT_TRUE(profile->doneButton->isEnabled());
    EXPECT_EQ(topScreen(), profile);
    EXPECT_TRUE(events.empty());
}

// Covers the longer path of a profile with its own picture: choose a source, pick a file, get an
// upload token, store the picture, then send its path with the update.
TEST_F(RegisterFlowTest, APickedPictureIsUploadedAndSentWithTheProfile) {
    test::StoreServer store;
    ASSERT_TRUE(store.start());
    // The upload address is shared by the whole process, so the last line of the test sets it back
    // to empty for the tests that follow.
    UploadClient::setUploadAddress(store.uploadUrl());
    const std::string photos = test::testHome() + "/photos";
    ASSERT_TRUE(FileManager::createDirectory(photos, true).ok());
    Result<Bytes> png = Image::withColor(Color::rgb(40, 160, 90), Size{120, 120})->pngData();
    ASSERT_TRUE(FileManager::writeAtomically(photos + "/me.png", *png).ok());
    ImagePickerController::setPhotoFolder(photos);

    auto screen = pushRegister();
    fillRegistration(*screen);
    submitRegistration(*screen, ScriptedAnswer::envelope(registrationAnswer()));
    ASSERT_TRUE(waitFor(
        [&] { return std::dynamic_pointer_cast<SettingForRegisteViewController>(topScreen()) != nullptr; }));
    driver->settle();
    auto profile = std::dynamic_pointer_cast<SettingForRegisteViewController>(topScreen());

    // Without a camera the sheet offers the two picture sources and "取消".
    ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType::Camera, false);
    tap(profile->avatarButton);
    driver->settle();
    ASSERT_TRUE(driving::topSheet());
    EXPECT_EQ(driving::sheetButtonTitles(*driving::topSheet()),
              (std::vector<std::string>{"相册", "照片流", "取消"}));
    ASSERT_TRUE(driving::pressSheetButton(*driver, "取消").ok());
    driver->settle();
    // Cancelling the sheet must not leave a picker behind. The camera is then made available
    // again, which adds its entry between the other two sources.
    EXPECT_FALSE(profile->presentedViewController());
    ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType::Camera, true);

    tap(profile->avatarButton);
    driver->settle();
    EXPECT_EQ(driving::sheetButtonTitles(*driving::topSheet()),
              (std::vector<std::string>{"相册", "拍照", "照片流", "取消"}));
    ASSERT_TRUE(driving::pressSheetButton(*driver, "相册").ok());
    driver->settle();
    auto picker = std::dynamic_pointer_cast<ImagePickerController>(profile->presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType(), ImagePickerSourceType::PhotoLibrary);
    EXPECT_TRUE(picker->allowsEditing());
    // The folder was filled with one picture, so index 0 is the file written above.
    ASSERT_TRUE(picker->pickImageAtIndex(0));
    driver->settle();
    EXPECT_FALSE(profile->presentedViewController());
    EXPECT_TRUE(profile->hasChangedDefaultAvatar);
    ASSERT_TRUE(profile->avatarImageView->image());
    // The picture on disk is 120 by 120, so a size of 160 by 160 shows that the screen keeps a
    // resized copy and not the file as picked.
    EXPECT_EQ(profile->avatarImageView->image()->size(), (Size{160, 160}));
    EXPECT_FALSE(ProgressOverlay::overlayFor(*profile->avatarImageView));
    screenshot("register_profile_avatar");

    fill(profile->nickTextField, "小新");
    fill(profile->telephoneTextField, "13900139000");
    // Both answers are queued before the tap because the update follows the upload without further
    // input. The path sent later is made from dir and fileName: "2015/06" and "me1.jpg" give
    // "2015/06/me1.jpg".
    server->answerOnce(ApiType::UploadToken,
                       ScriptedAnswer::envelope(Value::dictionary({{"uploadToken", "token-1"},
                                                                   {"imgserver", "imgserver"},
                                                                   {"dir", "2015/06"},
                                                                   {"fileName", "me1.jpg"}})));
    server->answerOnce(26, ScriptedAnswer::envelope(Value::dictionary({{"true_name", "小新"}})));
    closeKeyboard();
    tap(profile->doneButton);
    // A token request, an upload and an update must all finish before the alert, hence the longer
    // limit of 20 seconds.
    ASSERT_TRUE(waitFor([] { return driving::topAlert() != nullptr; }, 20));
    EXPECT_EQ(alertShown(), "已经完成设置，现在开启分享之旅吧~~|");
    const auto updates = server->requestsOfType(26);
    ASSERT_EQ(updates.size(), 1U);
    EXPECT_EQ(updates[0].field("portraitImg"), "2015/06/me1.jpg");
    EXPECT_EQ(updates[0].field("nickname"), "小新");
    ASSERT_EQ(store.storedObjects().size(), 1U);
    UploadClient::setUploadAddress("");
}

// --- Password recovery -----------------------------------------------------------------------------

TEST_F(RegisterFlowTest, ARecoveryWithTheCodeChangesThePasswordAndReturnsToLogin) {
    // Recovery has its own request type and its own titles, but counts by the same rule as
    // registration. Success leads back to the login screen and does not start a session.
    auto screen = pushFindPassword();
    typeInto(screen->phoneNumberTextField, kPhone);
    // Taken before the request, to show that the countdown leaves the colour alone.
    const Color colour = screen->getPhoneCodelButton->backgroundColor();
    requestCode(
        screen->getPhoneCodelButton, ApiType::PasswordCode,
        ScriptedAnswer::envelope(Value::dictionary({{"encrypt", "P1"}, {"message", "验证码已发送"}})));
    // The countdown started with the answer; pressing the alert away moves the
    // clock on (past the fade and the moment the page needs to stand in sight).
    const double answeredAt = currentClock().now();
    EXPECT_EQ(alertShown(), "获取验证码|验证码已发送");
    pressAlert("好");
    EXPECT_EQ(server->requestsOfType(ApiType::PasswordCode).at(0).field("mobile"), kPhone);

    // As in registration, the number shown is 91 minus the elapsed seconds: 90 at second 1 and 1
    // at second 90.
    const Tick ticks[] = {{1, "90秒...", false}, {90, "1秒...", false}, {91, "获取验证码", true}};
    for (const Tick& tick : ticks) {
        // Halfway through the tick's second, so the read never sits on a boundary.
        RunLoop::main().advance(answeredAt + tick.seconds + 0.5 - currentClock().now());
        SCOPED_TRACE(tick.seconds);
        EXPECT_EQ(screen->getPhoneCodelButton->currentTitle(), tick.title);
        EXPECT_EQ(screen->getPhoneCodelButton->isEnabled(), tick.enabled);
        EXPECT_EQ(screen->getPhoneCodelButton->backgroundColor(), colour);
    }

    fill(screen->phoneCodeTextField, "654321");
    fill(screen->passwordTextField, "newpass");
    fill(screen->confirmPsdTextField, "newpass");
    server->answerOnce(ApiType::ChangePassword,
                       ScriptedAnswer::envelope(Value::dictionary(), 1, "密码修改成功"));
    tap(screen->submitButton);
    ASSERT_TRUE(waitForAlert());
    // The text is the service's own message from the scripted answer, shown without a title.
    EXPECT_EQ(alertShown(), "|密码修改成功");
    EXPECT_FALSE(ProgressOverlay::overlayFor(*screen->view()));
    const auto changes = server->requestsOfType(ApiType::ChangePassword);
    ASSERT_EQ(changes.size(), 1U);
    EXPECT_EQ(changes[0].field("mobile"), kPhone);
    EXPECT_EQ(changes[0].field("captcha"), "654321");
    EXPECT_EQ(changes[0].field("password"), "newpass");
    // The token from the code request has to come back with the change.
    EXPECT_EQ(changes[0].field("encrypt"), "P1");
    pressAlert("确认");
    EXPECT_EQ(topScreen(), login);
    // The member still has to log in with the new password.
    EXPECT_FALSE(UserModel::sharedUser()->ticket());
}

// No SMS code is requested, so the model has no token. The form is sent all the same, with a fixed
// placeholder in that field, and the service is left to refuse it.
TEST_F(RegisterFlowTest, ARefusedRecoveryWithoutACodeSendsThePlaceholderAndStays) {
    auto screen = pushFindPassword();
    typeInto(screen->phoneNumberTextField, kPhone);
    fill(screen->phoneCodeTextField, "654321");
    fill(screen->passwordTextField, "newpass");
    fill(screen->confirmPsdTextField, "newpass");
    server->answerOnce(ApiType::ChangePassword,
                       ScriptedAnswer::envelope(Value::dictionary(), 1004, "验证码错误"));
    tap(screen->submitButton);
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertShown(), "修改密码|验证码错误");
    EXPECT_EQ(server->requestsOfType(ApiType::ChangePassword).at(0).field("encrypt"),
              RegisteUserModel::kEncryptPlaceholder);
    pressAlert("好");
    EXPECT_EQ(topScreen(), screen);
    // The entries survive the refusal, so the member can correct one field and submit again.
    EXPECT_EQ(screen->phoneCodeTextField->text(), "654321");
}

// --- The appeal ----------------------------------------------------------------------------------

TEST_F(RegisterFlowTest, AnAppealNeedsAMemberAndCarriesTheirSession) {
    // The model is driven directly, with no screen. Both calls append to one list of outcomes, so
    // their order can be read from it.
    auto model = std::make_shared<RegisteUserModel>();
    std::vector<std::string> outcomes;
    auto record = [&outcomes](const Value&, const std::optional<Error>& error) {
        outcomes.push_back(error ? "error" : "ok");
    };
    model->appealWithReason("被盗", "qq:123", record);
    // The refusal also comes through the callback. The empty request list shows that it was
    // decided before anything was sent.
    ASSERT_TRUE(waitFor([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, std::vector<std::string>{"error"});
    EXPECT_TRUE(server->requestsOfType(ApiType::Appeal).empty());

    logIn("5", "T5");
    model->appealWithReason("被盗", "qq:123", record);
    // Waits for a second entry, because the first call's error is already in the list. No answer
    // is scripted for this type, so the server's default reply is what counts as success.
    ASSERT_TRUE(waitFor([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes.back(), "ok");
    const auto appeals = server->requestsOfType(ApiType::Appeal);
    ASSERT_EQ(appeals.size(), 1U);
    EXPECT_EQ(appeals[0].field("userId"), "5");
    EXPECT_EQ(appeals[0].field("ticket"), "T5");
    EXPECT_EQ(appeals[0].field("context"), "被盗");
    EXPECT_EQ(appeals[0].field("contact"), "qq:123");
}

}  // namespace
}  // namespace kv

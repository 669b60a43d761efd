// The profile completion after a new member's QQ login, against the loopback
// service: the nickname and phone rules decide whether anything is sent, a
// sent change carries what was typed and leaves out what was not, success
// confirms and returns the app to the first tab, a refusal keeps the form.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../support/ShotLayout.h"
#include "../../../support/TypingEnds.h"
#include "Foundation/NetController.h"
#include "Shell/headImageSet.h"
#include "Shell/personMessageView.h"
#include "Shell/thirdLoginMessageVC.h"
#include "foundation/FileManager.h"
#include "login_flow_support.h"
#include "ui/Button.h"
#include "ui/ImagePicker.h"
#include "ui/ImageView.h"

namespace kv {
namespace {

using login_test::LoginFlowTest;
using test::ScriptedAnswer;

// The tests script the service's answer for this request type and look up what was sent by the
// same number, so a scripted answer and the counts after it speak of the same request.
constexpr int kProfileChange = 26;

// While a field is typed the form lifts its header 20 points, under the title
// bar, as it makes room for the keys; it comes back when the typing ends.
constexpr char kHeaderUnderTheBarWhileTyping[] =
    "the header lifts 20 points under the title bar while a field is typed, to make room for the keys";

// Each test starts with the new member already logged in and the profile form on top of the login.
// The helpers type through the driver's keys instead of setting a field's text, so the form goes
// through the same editing steps as under a member's hand.
class LoginProfileTest : public LoginFlowTest {
  protected:
    void SetUp() override {
        LoginFlowTest::SetUp();
        // The login has to run first: the form is whatever screen stands on top once it is done.
        // If the cast below gives null, the fatal failure in SetUp keeps the test body from
        // running, so the bodies use profile without checking it.
        logInNewMemberThroughQQ();
        profile = std::dynamic_pointer_cast<thirdLoginMessageVC>(topOfLogin());
        ASSERT_NE(profile, nullptr);
    }
    // Replaces what the field holds instead of adding to it. A failed ASSERT leaves only this
    // helper, and the caller goes on with its next line.
    void fill(const std::shared_ptr<TextField>& field, const std::string& text) {
        // Typing nothing gives the field the keyboard. This must come before clearText, which
        // names no field and so works on the one being typed in.
        ASSERT_TRUE(driving::typeInto(*driver, *field, "").ok());
        ASSERT_TRUE(driving::clearText().ok());
        // An empty text stops after the clearing, which is how a case gets an empty nickname
        // although the platform's nickname stood in the field.
        if (!text.empty()) {
            ASSERT_TRUE(test::writeOnKeys(*driver, text));
        }
    }
    // Sets all three fields on each call, so nothing from an earlier case stays behind; without an
    // invite argument the invitation code is cleared. The typing is ended last because the keys
    // cover the button that the tests tap next.
    void fillForm(const std::string& nick, const std::string& phone, const std::string& invite = "") {
        fill(profile->messageView->nickNameTextfield, nick);
        fill(profile->messageView->phonenumTextfield, phone);
        fill(profile->messageView->inviteCodeTextField, invite);
        profile->view()->endEditing(true);
        driver->settle();
    }

    std::shared_ptr<thirdLoginMessageVC> profile;
};

TEST_F(LoginProfileTest, TheFormStartsWithThePlatformNicknameAndLooksRight) {
    EXPECT_TRUE(driver->showsText("加入Kovanto"));
    EXPECT_EQ(profile->messageView->nickNameTextfield->text(), "小明");
    EXPECT_TRUE(profile->messageView->phonenumTextfield->text().empty());
    EXPECT_TRUE(driver->showsText("立即开通账号"));
    EXPECT_TRUE(driver->showsText("请设置头像、昵称"));
    fill(profile->messageView->phonenumTextfield, "138");
    // Ending the typing brings the lifted header down again, so the screenshot shows the form at
    // rest with the partial phone number in it.
    profile->view()->endEditing(true);
    driver->settle();
    screenshot("login_profile_completion");
}

TEST_F(LoginProfileTest, ANicknameOrPhoneThatBreaksTheRulesSendsNothing) {
    struct Case {
        const char* what;
        std::string nick;
        std::string phone;
        bool phoneTip;
    };
    // Ten characters and five more: the longest nickname that passes. Adding "六" makes sixteen,
    // which is refused, and so are sixteen Latin letters, so both kinds of character count as one
    // each.
    const std::string fifteen = "一二三四五六七八九十一二三四五";
    // phoneTip is true just where the nickname passes and the phone is at fault. "1381234567" has
    // ten digits, one short of the valid number in the other rows, and the row with no phone uses
    // the fifteen-character nickname to show that this length gets past the first check.
    const Case cases[] = {
        {"empty nickname", "", "13812345678", false},
        {"sixteen characters", fifteen + "六", "13812345678", false},
        {"sixteen letters", "abcdefghijklmnop", "13812345678", false},
        // The phone is checked only after the nickname passed.
        {"empty nickname and a bad phone", "", "123", false},
        {"a short phone", "小企鹅", "1381234567", true},
        {"no phone", fifteen, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fillForm(c.nick, c.phone);
        tap("立即开通账号");
        driver->runUntilIdle();
        // Compared with the row's flag, so the tip must be absent when the nickname is what was
        // refused, not only present when the phone was.
        EXPECT_EQ(driver->showsText("请输入正确的手机号"), c.phoneTip);
        EXPECT_EQ(ProgressOverlay::overlayFor(*profile->view()), nullptr);
        // The rows share one form. A tip left over from "a short phone" would still be in sight
        // when "no phone" is checked, and that row would pass without a tip of its own.
        driver->advance(3);  // the tip goes
        settle();
        // Read after the clock has moved, so a send that was merely delayed would count too. The
        // log covers the whole test, so it has to stay empty from row to row.
        EXPECT_TRUE(server->requestsOfType(kProfileChange).empty());
    }
    EXPECT_TRUE(loginShown());
}

TEST_F(LoginProfileTest, AFifteenCharacterNicknameIsSentAndSuccessReturnsToTheFirstTab) {
    server->answer(kProfileChange, ScriptedAnswer::envelope(
                                       Value::dictionary({{"nickname", "一二三四五六七八九十一二三四五"}})));
    // Leaves the first tab before sending; otherwise the check for index 0 at the end would hold
    // even if the app never switched tabs.
    app->tab()->setSelectedIndex(1);
    fillForm("一二三四五六七八九十一二三四五", "13812345678");
    tap("立即开通账号");
    EXPECT_TRUE(waitFor([&] { return driving::topAlert() != nullptr; })) << "no confirmation";
    driver->runUntilIdle();

    auto alert = driving::topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "修改完成");
    EXPECT_EQ(alert->message(), "您的个人资料已经成功更新");
    // The confirmation has no button to press, so the test closes it by moving the clock further
    // down.
    EXPECT_TRUE(driving::alertButtonTitles(*alert).empty());
    // The form is already released while the confirmation is still up: the progress overlay is
    // gone and the field takes typing again.
    EXPECT_EQ(ProgressOverlay::overlayFor(*profile->view()), nullptr);
    EXPECT_TRUE(profile->messageView->nickNameTextfield->isEnabled());

    const auto requests = server->requestsOfType(kProfileChange);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].field("nickname"), "一二三四五六七八九十一二三四五");
    EXPECT_EQ(requests[0].field("tel"), "13812345678");
    EXPECT_EQ(requests[0].field("userId"), "2002");
    // Nothing picked, nothing typed: no picture, no invitation code.
    EXPECT_FALSE(requests[0].field("portraitImg"));
    EXPECT_FALSE(requests[0].field("inviteCode"));

    // Half a second later the confirmation goes and the first tab shows.
    driver->advance(thirdLoginMessageVC::kConfirmationSeconds);
    // Uses the form's own constant, so the test follows if the confirmation's duration is changed.
    driver->settle();
    EXPECT_EQ(driving::topAlert(), nullptr);
    EXPECT_FALSE(loginShown());
    EXPECT_EQ(app->tab()->selectedIndex(), 0u);
    // The whole list is compared, so the order counts, and an event reported twice would fail.
    EXPECT_EQ(events, (std::vector<std::string>{"YES", "closed"}));
}

TEST_F(LoginProfileTest, ARefusedChangeShowsTheErrorAndKeepsTheForm) {
    // The 0 and the message make this envelope a refusal; the successful answer in the test above
    // passes only its value.
    server->answer(kProfileChange, ScriptedAnswer::envelope(Value::dictionary(), 0, "昵称已被使用"));
    fillForm("小企鹅", "13812345678", "INV42");
    // The alerts are a growing log, so the wait below looks for one more entry than before the tap
    // rather than for any entry at all.
    const std::size_t alertsBefore = NetController::shownAlerts().size();
    tap("立即开通账号");
    EXPECT_TRUE(waitFor([&] { return NetController::shownAlerts().size() > alertsBefore; }))
        << "no error alert";
    driver->settle();

    EXPECT_EQ(NetController::shownAlerts().back().message, "昵称已被使用");
    EXPECT_EQ(server->requestsOfType(kProfileChange).back().field("inviteCode"), "INV42");
    // After a refusal the member must be able to correct the form and send it again: the overlay
    // is gone, and both fields and the picture button work.
    EXPECT_EQ(ProgressOverlay::overlayFor(*profile->view()), nullptr);
    EXPECT_TRUE(profile->messageView->nickNameTextfield->isEnabled());
    EXPECT_TRUE(profile->messageView->phonenumTextfield->isEnabled());
    EXPECT_TRUE(profile->headPickBtn->isEnabled());
    EXPECT_EQ(profile->messageView->nickNameTextfield->text(), "小企鹅");
    EXPECT_TRUE(loginShown());
    // Compares the controller itself, so a new form opened in place of the old one would fail.
    EXPECT_EQ(topOfLogin(), profile);
}

TEST_F(LoginProfileTest, TheAvatarChoiceOffersTheSourcesTheDeviceHasWithCancelLast) {
    struct Case {
        bool library, camera, saved;
        std::vector<std::string> titles;
    };
    // Without a camera only "拍照" drops out and the other titles keep their order; with no source
    // at all the sheet still comes up, with "取消" alone.
    const Case cases[] = {
        {true, true, true, {"照片流", "拍照", "从手机相册选择", "取消"}},
        {true, false, true, {"照片流", "从手机相册选择", "取消"}},
        {false, false, false, {"取消"}},
    };
    for (const Case& c : cases) {
        // These settings are static and outlive a row, so each row sets all three before the tap
        // that brings up the sheet.
        ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary, c.library);
        ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType::Camera, c.camera);
        ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType::SavedPhotosAlbum, c.saved);
        tap(profile->headPickBtn);
        driver->settle();
        auto sheet = driving::topSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->title(), "更换头像");
        EXPECT_EQ(driving::sheetButtonTitles(*sheet), c.titles);
        // The index counts from zero: 3 for the four titles of the first row, 0 when "取消" stands
        // alone.
        EXPECT_EQ(sheet->cancelButtonIndex(), static_cast<long>(c.titles.size()) - 1);
        ASSERT_TRUE(driving::pressSheetButton(*driver, "取消").ok());
        driver->settle();
        EXPECT_EQ(topOfLogin(), profile);  // nothing opened
    }
}

TEST_F(LoginProfileTest, APickedPictureShowsInTheHeader) {
    ASSERT_TRUE(FileManager::createDirectory(test::testHome() + "/photos", true).ok());
    const Result<Bytes> png = Image::named("default_avatar")->pngData();
    ASSERT_TRUE(png.ok());
    ASSERT_TRUE(FileManager::writeAtomically(test::testHome() + "/photos/me.png", *png).ok());
    // The folder is filled and set before the picker opens, so index 0 below is the picture just
    // written.
    ImagePickerController::setPhotoFolder(test::testHome() + "/photos");
    tap(profile->headPickBtn);
    driver->settle();
    ASSERT_TRUE(driving::pressSheetButton(*driver, "照片流").ok());
    driver->settle();
    auto picker = std::dynamic_pointer_cast<ImagePickerController>(profile->presentedViewController());
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->allowsEditing());
    ASSERT_TRUE(picker->pickImageAtIndex(0));
    driver->settle();
    EXPECT_EQ(profile->presentedViewController(), nullptr);
    EXPECT_TRUE(profile->shouldChangedUserAvatar());
    ASSERT_NE(profile->avatar, nullptr);
    // The header must show the very image the form keeps as its avatar, not just one that looks
    // the same.
    EXPECT_EQ(profile->headimageSetView->headImageview->image(), profile->avatar);
}

TEST_F(LoginProfileTest, EditingLiftsTheFormAndEndingPutsItBack) {
    tap(profile->messageView->phonenumTextfield);
    EXPECT_DOUBLE_EQ(profile->headimageSetView->frame().origin.y, -20);
    // Header and fields move together by the same 20 points: 0 to -20 and 130 to 110.
    EXPECT_DOUBLE_EQ(profile->messageView->frame().origin.y, 110);
    profile->view()->endEditing(true);
    // Nothing runs the driver between endEditing and this check, so the frames must have their
    // resting values by the time that call returns.
    EXPECT_DOUBLE_EQ(profile->headimageSetView->frame().origin.y, 0);
    EXPECT_DOUBLE_EQ(profile->messageView->frame().origin.y, 130);
}

// A touch on the background beside the lifted form ends the typing in each
// of its fields: the form comes down again and "完成" (registBtn), which the
// keys covered, takes a finger.
TEST_F(LoginProfileTest, ATouchBesideTheFieldsEndsTheTypingAndPutsTheFormBack) {
    auto& form = *profile->messageView;
    // Wraps a field in the finder form the rows take. The field is captured by value, so the
    // finder shares ownership of it.
    auto own = [](const std::shared_ptr<TextField>& field) {
        return [field](Driver&) -> std::shared_ptr<View> { return field; };
    };
    auto noRoad = [](Driver&) {};  // the profile stays up from row to row
    const Point besideTheForm{10, 330};
    auto registButton = [this](Driver&) -> std::shared_ptr<View> { return profile->registBtn; };
    // Each note's name is a row's name plus "-typing", so a row renamed in the table below must be
    // renamed here too.
    for (const char* row : {"shell-social-profile-nick-beside", "shell-social-profile-phone-beside",
                            "shell-social-profile-invite-beside"})
        test::layoutNote(std::string(row) + "-typing", "请设置头像、昵称", kHeaderUnderTheBarWhileTyping);
    const std::vector<test::TypingEndRow> rows = {
        {"shell-social-profile-nick-beside", noRoad, own(form.nickNameTextfield), "lin",
         test::TypingEndWay::TouchAt, besideTheForm, {}, "", registButton},
        {"shell-social-profile-phone-beside", noRoad, own(form.phonenumTextfield), "139",
         test::TypingEndWay::TouchAt, besideTheForm, {}, "", registButton},
        {"shell-social-profile-invite-beside", noRoad, own(form.inviteCodeTextField), "abc",
         test::TypingEndWay::TouchAt, besideTheForm, {}, "", registButton},
    };
    test::expectEachRowEndsTyping(*driver, rows, [&] {
        EXPECT_DOUBLE_EQ(profile->headimageSetView->frame().origin.y, 0);
        EXPECT_DOUBLE_EQ(profile->messageView->frame().origin.y, 130);
    });
    EXPECT_TRUE(server->requestsOfType(kProfileChange).empty()) << "a touch beside sends nothing";
}

// The return key of the nickname and of the invitation code sends the form
// and ends the typing; the phone's number pad draws no return key. The
// service refuses: once its alert is closed, "立即开通账号", which the keys
// covered, sends the form again.
TEST_F(LoginProfileTest, TheReturnKeySendsTheFormAndEndsTheTyping) {
    server->answer(kProfileChange, ScriptedAnswer::envelope(Value::dictionary(), 0, "昵称已被使用"));
    auto& form = *profile->messageView;
    auto own = [](const std::shared_ptr<TextField>& field) {
        return [field](Driver&) -> std::shared_ptr<View> { return field; };
    };
    const Point besideTheForm{10, 330};
    // Shared by the three callbacks below: withPhone takes both counts at the start of a row, and
    // the other two measure that row's sends and alerts against them.
    std::size_t sent = 0;
    std::size_t alerts = 0;
    // A valid phone typed on the number pad, which a touch beside puts away.
    auto withPhone = [&](Driver& d) {
        sent = server->requestsOfType(kProfileChange).size();
        alerts = NetController::shownAlerts().size();
        // The second row finds the number from the first still there, and typing it again would
        // add eleven more digits. The counts are taken above this return because they must be
        // fresh for each row.
        if (!form.phonenumTextfield->text().empty()) return;
        ASSERT_TRUE(d.tap(*form.phonenumTextfield).ok());
        ASSERT_TRUE(test::tapKeys(d, "13812345678"));
        ASSERT_TRUE(d.tapAt(besideTheForm).ok());
        d.settle();
    };
    auto registAfterTheRefusal = [&](Driver& d) -> std::shared_ptr<View> {
        // Waits for the request as well as its alert, since the button can only be pressed once
        // the alert that follows the refusal has been closed.
        if (!waitFor([&] {
                d.settle();
                return server->requestsOfType(kProfileChange).size() > sent &&
                       NetController::shownAlerts().size() > alerts;
            }))
            return nullptr;
        d.settle();
        if (driving::topAlert() && !driving::pressAlertButtonAtIndex(d, 0).ok()) return nullptr;
        d.settle();
        return profile->registBtn;
    };
    // Each row sends twice, once by the return key and once by the button: the first row goes from
    // 0 to 2, the second from 2 to 4.
    const auto sentAgain = test::acts::until(
        "the form sent again", [&] { return server->requestsOfType(kProfileChange).size() >= sent + 2; });
    for (const char* row : {"shell-social-profile-nick-return", "shell-social-profile-invite-return"})
        test::layoutNote(std::string(row) + "-typing", "请设置头像、昵称", kHeaderUnderTheBarWhileTyping);
    const std::vector<test::TypingEndRow> rows = {
        {"shell-social-profile-nick-return", withPhone, own(form.nickNameTextfield), "lin",
         test::TypingEndWay::Return, {}, {}, "", registAfterTheRefusal, sentAgain},
        {"shell-social-profile-invite-return", withPhone, own(form.inviteCodeTextField), "abc",
         test::TypingEndWay::Return, {}, {}, "", registAfterTheRefusal, sentAgain},
    };
    test::expectEachRowEndsTyping(*driver, rows, [&] {
        EXPECT_DOUBLE_EQ(profile->headimageSetView->frame().origin.y, 0);
        EXPECT_DOUBLE_EQ(profile->messageView->frame().origin.y, 130);
        EXPECT_EQ(topOfLogin(), profile) << "a refused change keeps the form";
    });
    const auto requests = server->requestsOfType(kProfileChange);
    ASSERT_EQ(requests.size(), 4u);
    // The row types into the field without clearing it, so "lin" follows the platform's nickname.
    EXPECT_EQ(requests[0].field("nickname"), "小明lin");
    EXPECT_EQ(requests[0].field("tel"), "13812345678");
    // Requests 0 and 1 belong to the nickname row, so index 2 is the invitation row's send by the
    // return key.
    EXPECT_EQ(requests[2].field("inviteCode"), "abc");
}

}  // namespace
}  // namespace kv

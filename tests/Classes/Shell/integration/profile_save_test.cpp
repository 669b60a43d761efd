// Saving the profile against the loopback service and picture store: the
// change carries the nickname and declaration typed and the uploaded avatar,
// never an empty phone or invite code; success confirms and closes the screen
// a second later without a tap; a refusal keeps the form usable; an invalid
// form sends nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../support/ApiServer.h"
#include "../../../support/Waiting.h"
#include "../../../support/StoreServer.h"
#include "../profile_support.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Shell/invitationFriendsVC.h"
#include "foundation/Singleton.h"
#include "net/UploadClient.h"
#include "ui/ProgressOverlay.h"

namespace kv {
namespace {

using profile_test::member;
using test::ScriptedAnswer;

class ProfileSaveTest : public ::testing::Test, public profile_test::ProfileScreenFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(api.start());
        ASSERT_TRUE(store.start());
        NetController::setApiBaseAddress(api.baseUrl());
        UploadClient::setUploadAddress(store.uploadUrl());
        UserModel::sharedUser()->setUserId(std::string("7"));
        UserModel::sharedUser()->setTicket(std::string("T7"));
        api.answer(ApiType::UploadToken,
                   ScriptedAnswer::envelope(Value::dictionary({{"uploadToken", "token-1"},
                                                               {"imgserver", "imgserver"},
                                                               {"dir", "2026/12"},
                                                               {"fileName", "avatar.jpg"}})));
        setUpWindow();
        preparePhotos();
        user = member();
        open(user);
    }
    void TearDown() override {
        tearDownWindow();
        SharedInstance<NetController>::reset();
        NetController::setApiBaseAddress("");
        UploadClient::setUploadAddress("");
    }

    // Taps Done and runs until the save has finished (the overlay went).
    void save() {
        ASSERT_TRUE(driver->tap(*screen->doneButton).ok());
        EXPECT_FALSE(screen->nickNameTextField->isEnabled());  // nothing can change while it runs
        EXPECT_FALSE(screen->doneButton->isEnabled());
        ASSERT_TRUE(RunLoop::main().runUntil(
            [&] {
                driver->runUntilIdle();
                return screen->nickNameTextField->isEnabled();
            },
            20))
            << "the save never finished";
        driver->settle();
    }

    test::ApiServer api;
    test::StoreServer store;
    std::shared_ptr<UserModel> user;
};

TEST_F(ProfileSaveTest, SendsWhatWasTypedAndNeverAnEmptyPhoneOrInviteCode) {
    struct Case {
        const char* what;
        bool pickAvatar;
    };
    for (const Case& c : {Case{"without a new avatar", false}, Case{"with a new avatar", true}}) {
        api.clearRecords();
        if (c.pickAvatar) pickAvatar();
        retype(screen->nickNameTextField, "新昵称");
        ASSERT_TRUE(driving::typeInto(*driver, *screen->declarationTextView, "").ok());
        ASSERT_TRUE(driving::clearText().ok());
        ASSERT_TRUE(driving::typeText("新的宣言").ok());
        screen->view()->endEditing(true);
        api.answerOnce(
            ApiType::UpdateProfile,
            ScriptedAnswer::envelope(Value::dictionary(
                {{"true_name", "新昵称"}, {"declaration", "新的宣言"}, {"usr_img", "2026/12/avatar.jpg"}})));
        save();

        auto sent = api.requestsOfType(ApiType::UpdateProfile);
        ASSERT_EQ(sent.size(), 1u) << c.what;
        EXPECT_EQ(sent[0].field("userId"), "7");
        EXPECT_EQ(sent[0].field("nickname"), "新昵称");
        EXPECT_EQ(sent[0].field("declaration"), "新的宣言");
        EXPECT_FALSE(sent[0].field("tel")) << c.what;
        EXPECT_FALSE(sent[0].field("inviteCode")) << c.what;
        EXPECT_EQ(sent[0].field("portraitImg").has_value(), c.pickAvatar) << c.what;
        EXPECT_EQ(api.requestsOfType(ApiType::UploadToken).size(), c.pickAvatar ? 1u : 0u) << c.what;

        // Confirmed without a tap; the member record took the answer.
        auto alert = driving::topAlert();
        ASSERT_NE(alert, nullptr) << c.what;
        EXPECT_EQ(alert->title(), "修改完成");
        EXPECT_EQ(alert->message(), "您的个人资料已经成功更新");
        EXPECT_TRUE(driving::alertButtonTitles(*alert).empty());
        EXPECT_FALSE(screen->didChangedUserAvatar);
        EXPECT_EQ(screen->avatar, nullptr);
        EXPECT_FALSE(screen->nickName);
        EXPECT_EQ(user->nickName, "新昵称");
        EXPECT_EQ(user->signature, "新的宣言");
        if (c.pickAvatar) screenshot("profile_save_confirmed");

        // A second later the alert is gone and the screen closed itself.
        driver->advance(UserSettingsViewController::kSuccessAlertSeconds);
        driver->settle();
        EXPECT_EQ(driving::topAlert(), nullptr) << c.what;
        EXPECT_EQ(navigation->topViewController(), home) << c.what;
        if (!c.pickAvatar) open(user);
    }
}

TEST_F(ProfileSaveTest, ARefusalShowsTheErrorAndKeepsTheForm) {
    pickAvatar();
    const ImagePtr picked = screen->avatar;
    retype(screen->nickNameTextField, "抢手的名字");
    api.answer(ApiType::UpdateProfile, ScriptedAnswer::envelope(Value::dictionary(), 0, "昵称已被使用"));
    save();

    // The client's error alert, once.
    const auto alerts = NetController::shownAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "昵称已被使用");
    EXPECT_EQ(alerts[0].button, "确定");
    EXPECT_EQ(ProgressOverlay::overlayFor(*screen->view()), nullptr);
    // What was typed and picked stays, and everything is usable again.
    EXPECT_EQ(screen->nickNameTextField->text(), "抢手的名字");
    EXPECT_EQ(screen->avatar, picked);
    EXPECT_TRUE(screen->didChangedUserAvatar);
    EXPECT_TRUE(screen->doneButton->isEnabled());
    EXPECT_TRUE(screen->changeAvatarButton->isEnabled());
    EXPECT_TRUE(screen->declarationTextView->isUserInteractionEnabled());
    screenshot("profile_save_refused");
    driver->advance(5);
    EXPECT_EQ(navigation->topViewController(), screen);  // the screen stays
}

TEST_F(ProfileSaveTest, AnInvalidFormSendsNothing) {
    pickAvatar();
    retype(screen->nickNameTextField, "");
    ASSERT_TRUE(screen->doneButton->isEnabled());  // the avatar enabled it
    ASSERT_TRUE(driver->tap(*screen->doneButton).ok());
    driver->settle();
    auto alert = driving::topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "昵称必须在15个字以内且不能为空！");
    EXPECT_TRUE(kv::test::waitForAnswers());
    EXPECT_EQ(api.requestCount(), 0u);
    EXPECT_TRUE(store.storedObjects().empty());
}

TEST_F(ProfileSaveTest, InviteCodeRowOpensTheInvitationScreenOnce) {
    // The creator set the declaration height twice: still one screen per tap.
    screen->setDeclareLaberH(40);
    ASSERT_TRUE(driver->tap(*screen->inviteCodeView).ok());
    driver->settle();
    EXPECT_NE(std::dynamic_pointer_cast<invitationFriendsVC>(navigation->topViewController()), nullptr);
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
    EXPECT_FALSE(screen->inviteCodeTextField->isEditing());
}

}  // namespace
}  // namespace kv

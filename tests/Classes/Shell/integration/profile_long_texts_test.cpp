// The longest nickname the profile takes (15 Chinese characters), on the
// profile settings reached by the head button of the personal centre: at
// rest its field draws every character, the last one too, inside the field's
// box, with nothing scrolled out of sight.
#include <gtest/gtest.h>

#include "../../Foundation/integration/sandbox_app_support.h"
#include "Shell/UserSettingsViewController.h"
#include "foundation/Text.h"
#include "ui/TextField.h"
#include "ui/TextLayout.h"

namespace kv::test {
namespace {

class ProfileLongTexts : public SandboxAppTest {};

TEST_F(ProfileLongTexts, AFifteenCharacterNicknameShowsItsLastCharacterInItsField) {
    const std::string nickname = "闲置的东西送给需要的人小林阿明";  // 15 characters
    ASSERT_EQ(utf16Length(nickname), 15u);
    showApp([&](UserModel& member) { member.nickName = nickname; });
    Driver& driver = finger();
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    const TextField& field = *settings->nickNameTextField;
    ASSERT_EQ(field.text(), nickname);
    ASSERT_TRUE(driver.showsText(nickname));
    shot("profile-long-nickname");
    // Where the field draws its text, and what of it the box and the window let show.
    const Rect textRect = field.convertRectTo(field.textRectForBounds(field.bounds()), nullptr);
    const Rect box = inWindow(*settings->nickNameWarpView);
    const double width = measureText(nickname, field.font()).width;
    const double end = textRect.minX() + width;
    EXPECT_LE(end, textRect.maxX() + 0.5) << "the text runs " << end - textRect.maxX() << " points past its field";
    EXPECT_LE(end, box.maxX() + 0.5) << "past the box";
    EXPECT_LE(box.maxX(), app->window->bounds().maxX());
    // The caption stands beside the box, not under it.
    const Rect caption = inWindow(*settings->nickNameLabel);
    const double captionEnd = caption.minX() + measureText("昵称", settings->nickNameLabel->font()).width;
    EXPECT_LE(captionEnd, box.minX());
}

}  // namespace
}  // namespace kv::test

// The longest nickname the profile takes (15 Chinese characters), on the
// profile settings reached by the head button of the personal centre: at
// rest its field draws every character, the last one too, inside the field's
// box, with nothing scrolled out of sight. A declaration of any length the
// form takes, Chinese or mixed with letters and digits, is drawn whole in its
// box: every line's glyphs inside the box, none cut by its foot.
#include <gtest/gtest.h>

#include "../../Foundation/integration/sandbox_app_support.h"
#include "Shell/UserSettingsViewController.h"
#include "foundation/Text.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"
#include "ui/TextInputPlacement.h"
#include "ui/TextLayout.h"
#include "ui/TextPlacement.h"
#include "ui/TextView.h"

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

// The first `length` characters of `pattern` (one UTF-16 unit each) repeated.
std::string cycled(const std::string& pattern, std::size_t length) {
    const std::size_t units = utf16Length(pattern);
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out += substringWithRange(pattern, Range{i % units, 1});
    return out;
}

TEST_F(ProfileLongTexts, ADeclarationOfEveryLengthIsDrawnWholeInItsBox) {
    const std::string patterns[] = {"闲置的东西，送给需要的人，谢谢你", "送书12本给Kovanto的朋友们ok"};
    showApp();
    Driver& driver = finger();
    ASSERT_TRUE(driver.tap("个人中心").ok());
    int cases = 0;
    for (const std::string& pattern : patterns) {
        for (std::size_t length = 1; length <= 100; ++length) {
            const std::string declaration = cycled(pattern, length);
            SCOPED_TRACE(declaration);
            UserModel::sharedUser()->signature = declaration;
            std::shared_ptr<View> head;
            ASSERT_TRUE(driver.waitUntil([&] { return (head = driver.findByAccessibilityLabel("编辑个人资料")) != nullptr; }));
            ASSERT_TRUE(driver.tap(*head).ok());
            auto settings = waitForTop<UserSettingsViewController>();
            ASSERT_TRUE(settings);
            const TextView& text = *settings->declarationTextView;
            ASSERT_EQ(text.text(), declaration);
            // Every line as the text view draws it, against what its box and
            // the text view let show.
            const TextViewText shown = shownTextOf(text);
            const DrawnTextPlacement placement = placeDrawnText(shown.text, shown.style, shown.rect);
            const Rect sight = inWindow(text).intersection(inWindow(*settings->declarationWarpView));
            ASSERT_FALSE(placement.lines.empty());
            for (const Rect& line : placement.lines) {
                const Rect ink = text.convertRectTo(line, nullptr);
                EXPECT_GE(ink.minY(), sight.minY() - 0.5);
                EXPECT_LE(ink.maxY(), sight.maxY() + 0.5) << "a line cut by the box's foot, " << ink.maxY() - sight.maxY()
                                                          << " points of it hidden";
                EXPECT_GE(ink.minX(), sight.minX() - 0.5);
                EXPECT_LE(ink.maxX(), sight.maxX() + 0.5);
            }
            if (length == 16 && cases == 15) shot("profile-declaration-sixteen");
            ++cases;
            settings->navigationController()->popViewControllerAnimated(false);
            driver.settle();
        }
    }
    EXPECT_EQ(cases, 200);
}

}  // namespace
}  // namespace kv::test

// The profile screen through a finger: what it shows of the member, the
// nickname and declaration limits (whole characters, an open pinyin
// composition left alone), the Done button's state, the avatar sources and
// the picker, and the rows that lead on.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Addresses/DirectionTableViewController.h"
#include "foundation/Text.h"
#include "../../support/TypingEnds.h"
#include "profile_support.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {
namespace {

using profile_test::member;

// Opens the profile screen for a prepared member, then types, taps or picks pictures and reads the
// result from the screen's own views and fields. Lengths are counted in UTF-16 units, at most 15
// for the nickname and 100 for the declaration, yet a cut falls between whole characters. The
// limits act in two places: typing cuts the text at once, while a member loaded with too long a
// text keeps it and is stopped by the Done button or its alert. Tables that need a fresh form open
// the page for each row and pop it at the row's end.
const std::string kFifteen = "一二三四五六七八九十一二三四五";

// Counts repeats of the unit, not bytes: repeat("一", 14) has fourteen characters but 42 bytes in
// UTF-8. With times at 0 the result is empty.
std::string repeat(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

class ProfileSettingsTest : public ::testing::Test, public profile_test::ProfileScreenFixture {
  protected:
    void SetUp() override { setUpWindow(); }
    void TearDown() override { tearDownWindow(); }
};

TEST_F(ProfileSettingsTest, ShowsTheMemberAndTheSessionsInviteCode) {
    // The invite code is not part of the member given to open(); it comes from this cache, so it
    // has to be set before the page is opened.
    auto cache = CUserInfoDTO::init();
    ASSERT_NE(cache, nullptr);
    cache->setInviteCode(Value("KV8812"));
    open(member());
    EXPECT_EQ(screen->title(), "编辑个人资料");
    EXPECT_EQ(screen->nickNameTextField->text(), "小明");
    EXPECT_EQ(screen->declarationTextView->text(), "爱分享");
    EXPECT_EQ(screen->rankLabel->text(), "分享达人");
    EXPECT_EQ(screen->inviteCodeTextField->text(), "KV8812");
    EXPECT_EQ(screen->areaLaber->text(), "上海");
    // Showing the member's present picture must not count as a change.
    EXPECT_FALSE(screen->didChangedUserAvatar);
    EXPECT_TRUE(driver->showsText("编辑个人资料"));
    EXPECT_TRUE(driver->showsText("昵称"));
    // The declaration box follows the measured height of the signature.
    const double h = screen->declareLaberH();
    EXPECT_GT(h, 0);
    // The box adds 20 points to the text: a measured height of 30 would give 50 for both the box
    // and the text view, whose width stays 245.
    EXPECT_EQ(screen->declarationWarpView->frame().size.height, h + 20);
    EXPECT_EQ(screen->declarationTextView->frame().size, (Size{245, h + 20}));
    screenshot("profile_settings");
}

TEST_F(ProfileSettingsTest, AreaIsSecretWithoutACity) {
    struct Case {
        std::optional<std::string> fromCity;
        const char* shown;
    };
    // No value and an empty text are different inputs, and both have to be shown as 保密, not as a
    // blank.
    for (const Case& c : {Case{std::nullopt, "保密"}, Case{std::string(), "保密"}, Case{"杭州", "杭州"}}) {
        auto user = member();
        user->fromCity = c.fromCity;
        open(user);
        EXPECT_EQ(screen->areaLaber->text(), c.shown);
        navigation->popViewControllerAnimated(false);
    }
}

TEST_F(ProfileSettingsTest, DoneButtonFollowsTheFormAtReload) {
    struct Case {
        const char* what;
        std::string nickName;
        std::string signature;
        bool enabled;
    };
    // Both limits include their last value: 15 and 100 pass, 16 and 101 do not. An empty
    // declaration is allowed, an empty nickname is not.
    const Case cases[] = {
        {"one character", "明", "", true},
        {"fifteen characters", kFifteen, repeat("字", 100), true},
        {"empty nickname", "", "爱分享", false},
        {"sixteen characters", kFifteen + "六", "", false},
        {"declaration of 101", "小明", repeat("字", 101), false},
        // Fifteen characters of which one is an emoji (two units): sixteen units.
        {"emoji counts twice", repeat("一", 14) + "😀", "", false},
    };
    for (const Case& c : cases) {
        open(member(c.nickName, c.signature));
        ASSERT_NE(screen->doneButton, nullptr);
        // Nothing was typed, so the state has to come from loading the member and not from an
        // edit.
        EXPECT_EQ(screen->doneButton->isEnabled(), c.enabled) << c.what;
        navigation->popViewControllerAnimated(false);
    }
}

TEST_F(ProfileSettingsTest, NicknameIsCutToFifteenOnWholeCharactersAfterAComposition) {
    Keyboard::shared()->setInputLanguage("zh-Hans");
    struct Case {
        const char* what;
        std::string start;
        // A function and not a text, because the typing may start only once the row's page is open
        // and the field has the focus, long after the table was built.
        std::function<Status()> type;
        std::string expected;
    };
    // Fourteen characters and "你好" make 16 units, so only "你" stays. An emoji takes two units: 14
    // + 2 is 16, and as a cut at 15 would split it, it goes as a whole and 14 remain. A flag takes
    // four: 13 + 4 is 17, and a cut at 15 would fall between its two halves, so 13 remain.
    const Case cases[] = {
        {"a sixteenth character", kFifteen, [] { return driving::typeText("六"); }, kFifteen},
        {"sixteen letters", "", [] { return driving::typeText("abcdefghijklmnop"); }, "abcdefghijklmno"},
        // Thirteen characters and "nihao": the composition runs past fifteen
        // units and must not be cut before "你好" is chosen.
        {"a composition ending at fifteen", repeat("一", 13),
         [] { return driving::typeComposed("nihao", "你好"); }, repeat("一", 13) + "你好"},
        {"a composition committed past fifteen", repeat("一", 14),
         [] { return driving::typeComposed("nihao", "你好"); }, repeat("一", 14) + "你"},
        // The cut never leaves half of an emoji.
        {"an emoji on the limit", repeat("一", 14), [] { return driving::typeText("😀"); }, repeat("一", 14)},
        {"a flag on the limit", repeat("一", 13), [] { return driving::typeText("🇨🇳"); }, repeat("一", 13)},
    };
    for (const Case& c : cases) {
        open(member(c.start));
        // Typing an empty text only moves the focus into the field. The start text stays, and the
        // row's own typing is added after it.
        ASSERT_TRUE(driving::typeInto(*driver, *screen->nickNameTextField, "").ok());
        ASSERT_TRUE(c.type().ok()) << c.what;
        EXPECT_EQ(screen->nickNameTextField->text(), c.expected) << c.what;
        // A cut through the bytes of a character would show here. Half a flag would still be valid
        // UTF-8, so that case depends on the comparison above.
        EXPECT_TRUE(isValidUtf8(screen->nickNameTextField->text())) << c.what;
        // Editing ends before the page is popped, so the next row does not begin with the keyboard
        // still tied to the old field.
        screen->view()->endEditing(true);
        navigation->popViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(ProfileSettingsTest, AnOpenCompositionIsLeftAloneUntilCommitted) {
    Keyboard::shared()->setInputLanguage("zh-Hans");
    open(member(repeat("一", 14)));
    ASSERT_TRUE(driving::typeInto(*driver, *screen->nickNameTextField, "").ok());
    ASSERT_TRUE(driving::typeMarked("zhong").ok());
    // Nineteen units with the candidate bar still up: nothing is cut.
    EXPECT_EQ(screen->nickNameTextField->text(), repeat("一", 14) + "zhong");
    // The range shows that the composition is still open, so the long text above is one that was
    // spared and not one that the limit missed after a commit.
    EXPECT_TRUE(screen->nickNameTextField->markedTextRange());
    screenshot("profile_settings_composition");
    // Committing the letters as they stand cuts to fifteen.
    screen->nickNameTextField->unmarkText();
    // Fourteen characters leave room for one unit, so of "zhong" only the first letter stays.
    EXPECT_EQ(screen->nickNameTextField->text(), repeat("一", 14) + "z");
}

TEST_F(ProfileSettingsTest, DeclarationKeepsItsFirstHundredAndReturnEndsEditing) {
    open(member("小明", ""));
    ASSERT_TRUE(driving::typeInto(*driver, *screen->declarationTextView, "").ok());
    // A paste arrives as one edit.
    screen->declarationTextView->insertText(repeat("享", 120));
    // The paste is shortened, not refused: the first hundred stay and the last twenty go.
    EXPECT_EQ(screen->declarationTextView->text(), repeat("享", 100));

    // These helpers name no view; they act on the one being edited, which is still the
    // declaration.
    ASSERT_TRUE(driving::clearText().ok());
    ASSERT_TRUE(driving::typeText("爱分享").ok());
    ASSERT_TRUE(driving::pressReturn().ok());
    // The comparison is exact, so a line break left behind by the return key would fail it.
    EXPECT_EQ(screen->declarationTextView->text(), "爱分享");
    EXPECT_FALSE(screen->declarationTextView->isEditing());
}

TEST_F(ProfileSettingsTest, DeclarationLimitHoldsAgainAfterTheScreenCameBack) {
    open(member("小明", ""));
    // Another screen pushed over it and popped again.
    ASSERT_TRUE(navigation->pushViewController(std::make_shared<ViewController>(), false));
    driver->settle();
    // The same page object comes back and is not loaded afresh, so the limit has to work after the
    // page was hidden and shown again.
    navigation->popViewControllerAnimated(false);
    driver->settle();
    ASSERT_TRUE(driving::typeInto(*driver, *screen->declarationTextView, "").ok());
    screen->declarationTextView->insertText(repeat("享", 120));
    EXPECT_EQ(screen->declarationTextView->text(), repeat("享", 100));
}

TEST_F(ProfileSettingsTest, AvatarSheetOffersTheSourcesTheDeviceHas) {
    struct Case {
        bool camera;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {true, {"照片流", "拍照", "从手机相册选择", "取消"}},
        {false, {"照片流", "从手机相册选择", "取消"}},
    };
    // Opened once for both rows, so the sources have to be looked up at each tap. A list fixed
    // when the page loads would still offer the camera in the second row.
    open(member());
    for (const Case& c : cases) {
        ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType::Camera, c.camera);
        ASSERT_TRUE(driver->tap(*screen->userHeadView).ok());
        driver->settle();
        auto sheet = driving::topSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->title(), "更换头像");
        EXPECT_EQ(driving::sheetButtonTitles(*sheet), c.titles);
        // Cancel is always last: index 3 of four titles with the camera, index 2 of three without
        // it.
        EXPECT_EQ(sheet->cancelButtonIndex(), static_cast<long>(c.titles.size()) - 1);
        if (c.camera) screenshot("profile_settings_avatar_sheet");
        ASSERT_TRUE(driving::pressSheetButton(*driver, "取消").ok());
        driver->settle();
        EXPECT_EQ(screen->presentedViewController(), nullptr);
    }
    // The setting is static and the last row turned it off, so it is put back for tests that use
    // the camera, such as the next one.
    ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType::Camera, true);
}

TEST_F(ProfileSettingsTest, PickedAvatarIsShownAndEnablesDone) {
    preparePhotos();
    open(member(""));  // an empty nickname: Done starts disabled
    ASSERT_FALSE(screen->doneButton->isEnabled());
    pickAvatar();
    ASSERT_NE(screen->avatar, nullptr);
    EXPECT_TRUE(screen->didChangedUserAvatar);
    EXPECT_EQ(screen->avatarImageView->image(), screen->avatar);
    // The nickname is still empty, so the picture alone enables the button. The form is then
    // checked only when Done is tapped, as the next test shows.
    EXPECT_TRUE(screen->doneButton->isEnabled());
    EXPECT_EQ(screen->presentedViewController(), nullptr);  // the picker went

    // The change button opens the same sheet; the camera takes its picture.
    ASSERT_TRUE(driver->tap(*screen->changeAvatarButton).ok());
    driver->settle();
    ASSERT_TRUE(driving::pressSheetButton(*driver, "拍照").ok());
    auto picker = shownPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->sourceType(), ImagePickerSourceType::Camera);
    EXPECT_TRUE(picker->allowsEditing());
    // Kept to compare with later: these checks ask for another picture object, not for other
    // pixels.
    const ImagePtr first = screen->avatar;
    ASSERT_TRUE(picker->takePicture());
    driver->settle();
    EXPECT_NE(screen->avatar, first);
    screenshot("profile_settings_new_avatar");

    // A cancelled picker changes nothing.
    const ImagePtr second = screen->avatar;
    ASSERT_TRUE(driver->tap(*screen->userHeadView).ok());
    driver->settle();
    ASSERT_TRUE(driving::pressSheetButton(*driver, "照片流").ok());
    picker = shownPicker();
    ASSERT_NE(picker, nullptr);
    // Cancelling has to do two things: close the picker and leave the camera's picture, taken just
    // before, in place.
    picker->cancel();
    driver->settle();
    EXPECT_EQ(screen->avatar, second);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(ProfileSettingsTest, InvalidFormShowsTheMessageAndStaysUsable) {
    struct Case {
        const char* what;
        std::string nickName;
        std::string declaration;
        const char* message;
    };
    const Case cases[] = {
        {"empty nickname", "", "爱分享", UserSettingsViewController::kNickNameMessage},
        {"declaration of 101", "小明", repeat("字", 101), UserSettingsViewController::kDeclarationMessage},
    };
    preparePhotos();
    for (const Case& c : cases) {
        // Either text is invalid from the start, so Done would be disabled and could not be tapped
        // without the picked picture.
        open(member(c.nickName, c.declaration));
        pickAvatar();  // enables Done whatever the form holds
        ASSERT_TRUE(driver->tap(*screen->doneButton).ok()) << c.what;
        driver->settle();
        auto alert = driving::topAlert();
        ASSERT_NE(alert, nullptr) << c.what;
        EXPECT_TRUE(alert->title().empty());
        EXPECT_EQ(alert->message(), c.message) << c.what;
        EXPECT_EQ(driving::alertButtonTitles(*alert), std::vector<std::string>{"确定"});
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        driver->settle();
        // Nothing started: the form and the picked avatar stay as they were.
        EXPECT_FALSE(screen->nickName);
        // The controls must still answer, so that the member can correct the text and tap Done
        // again.
        EXPECT_TRUE(screen->nickNameTextField->isEnabled());
        EXPECT_TRUE(screen->changeAvatarButton->isEnabled());
        EXPECT_TRUE(screen->didChangedUserAvatar);
        navigation->popViewControllerAnimated(false);
        driver->settle();
    }
    // The rows compare the alert with the constant itself, so its wording is pinned only here.
    EXPECT_EQ(std::string(UserSettingsViewController::kNickNameMessage), "昵称必须在15个字以内且不能为空！");
}

TEST_F(ProfileSettingsTest, AddressRowOpensTheAddressBook) {
    open(member());
    ASSERT_TRUE(driver->tap(*screen->myAddressView).ok());
    driver->settle();
    // The cast gives null for a page of another class, so this checks the kind of page and not
    // merely that something was pushed.
    EXPECT_NE(std::dynamic_pointer_cast<DirectionTableViewController>(navigation->topViewController()),
              nullptr);
    EXPECT_TRUE(driver->showsText("地址簿"));
}

// A touch on the page's background (the caption 分享宣言) ends the typing in
// the nickname and in the declaration, and so does the return key of each
// (the declaration keeps no line break); the page comes back and the address
// row at its foot, which the keys covered, takes a finger.
TEST_F(ProfileSettingsTest, ATouchOnTheBackgroundOrTheReturnKeyEndsTheTyping) {
    // Short texts keep the typing clear of the limits: "xm" and "lin" make five units of fifteen.
    open(member("xm", ""));
    // Turns a fixed view into the function of the driver that a row asks for. The shared pointer
    // is captured by value, so the view lives as long as the row does.
    auto own = [](const std::shared_ptr<View>& field) {
        return [field](Driver&) -> std::shared_ptr<View> { return field; };
    };
    // The caption is looked up at the moment of the touch, since the page may have moved by then.
    // Its bounds are converted because its frame would be relative to its own parent; if it is not
    // found, the point is the origin.
    auto onCaption = [](Driver& d) {
        auto caption = d.findByText("分享宣言");
        return caption ? caption->convertRectTo(caption->bounds(), nullptr).center() : Point{};
    };
    auto addressRow = own(screen->myAddressView);
    // The address row opens the member's address book.
    const auto book = test::acts::shows("地址簿");
    auto noRoad = [](Driver&) {};  // the profile comes back from row to row
    // Two fields, each with two ways to end the typing. The touch rows name the caption as the
    // place to touch, while the return rows leave that entry empty. All four finish by tapping the
    // address row and expecting the address book.
    const std::vector<test::TypingEndRow> rows = {
        {"shell-profile-settings-nick-touch", noRoad, own(screen->nickNameTextField), "lin",
         test::TypingEndWay::TouchAt, {}, onCaption, "", addressRow, book},
        {"shell-profile-settings-declaration-touch", noRoad, own(screen->declarationTextView), "abc",
         test::TypingEndWay::TouchAt, {}, onCaption, "", addressRow, book},
        {"shell-profile-settings-nick-return", noRoad, own(screen->nickNameTextField), "lin",
         test::TypingEndWay::Return, {}, {}, "", addressRow, book},
        {"shell-profile-settings-declaration-return", noRoad, own(screen->declarationTextView), "abc",
         test::TypingEndWay::Return, {}, {}, "", addressRow, book},
    };
    // Taken before any typing, so a page that shifted for the keyboard has to be back at exactly
    // this frame.
    const Rect placed = screen->view()->frame();
    test::expectEachRowEndsTyping(*driver, rows, [&] {
        // A row ends with the address book on top, so the stack is popped back to this page before
        // the frame is compared.
        if (auto* stack = screen->navigationController()) stack->popToViewController(screen.get(), false);
        driver->settle();
        EXPECT_EQ(screen->view()->frame(), placed) << "the page comes back where it stood";
    });
}

}  // namespace
}  // namespace kv

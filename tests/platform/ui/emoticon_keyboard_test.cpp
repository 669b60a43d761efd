// The paged emoticon keyboard as the send-message screens use it: attached
// to a text view it takes the keyboard's place; its keys type their tokens
// into that view (through the view's should-change question), page by page;
// backspace deletes a whole token character; the switch key brings the
// system keyboard back and posts the switch-back notification once; the
// pressed-key handler hears each press and release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/EmoticonKeyboard.h"
#include "ui/ListDriving.h"
#include "ui/Renderer.h"
#include "ui/TextView.h"

namespace kv {
namespace {

class EmoticonKeyboardTest : public testing::WindowTest {};

EmoticonKeyItemGroup faces(int count) {
    EmoticonKeyItemGroup group;
    for (int i = 0; i < count; ++i)
        group.keyItems.push_back({Image::withColor(Color::rgb(250, 200 - i * 3, 60 + i * 4), {28, 28}),
                                  "[face" + std::to_string(101 + i) + "]"});
    group.image = Image::withColor(Color::rgb(250, 190, 60), {24, 24});
    return group;
}

TEST_F(EmoticonKeyboardTest, KeysTypeTheirTokensAndTheSwitchKeyGoesBack) {
    testing::NotificationLog log({kEmoticonsKeyboardDidSwitchToDefaultKeyboardNotification});
    auto text = std::make_shared<TextView>(Rect(10, 80, 300, 80));
    window->addSubview(text);
    auto keyboard = EmoticonKeyboard::keyboard();
    keyboard->setKeyItemGroups({faces(45)});
    std::vector<std::string> pressed;
    keyboard->keyItemGroupPressedKeyCellChanged = [&](const EmoticonKeyItemGroup&, const EmoticonKeyItem* from,
                                                      const EmoticonKeyItem* to) {
        pressed.push_back((from ? from->textToInput : "-") + ">" + (to ? to->textToInput : "-"));
    };
    ASSERT_TRUE(text->becomeFirstResponder());
    advance(0.5);
    keyboard->attachToTextInput(*text);
    advance(0.5);
    EXPECT_EQ(Keyboard::shared()->view(), keyboard);
    EXPECT_EQ(EmoticonKeyboard::emoticonsKeyboardOf(*text), keyboard);
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("emoticon_keyboard.png")));

    Driver driver(window);
    ASSERT_TRUE(driver.tap(*keyboard->keyButton(0, 0)));
    ASSERT_TRUE(driver.tap(*keyboard->keyButton(0, 2)));
    EXPECT_EQ(text->text(), "[face101][face103]");
    EXPECT_EQ(pressed, (std::vector<std::string>{"->[face101]", "[face101]>-", "->[face103]", "[face103]>-"}));

    // The last keys are on a later page: swipe there and type one.
    EXPECT_EQ(keyboard->currentPage(), 0);
    ASSERT_EQ(swipePage(*keyboard->pagesView(), 1), 1);
    ASSERT_EQ(swipePage(*keyboard->pagesView(), 1), 2);
    ASSERT_TRUE(driver.tap(*keyboard->keyButton(0, 44)));
    EXPECT_EQ(text->text(), "[face101][face103][face145]");

    ASSERT_TRUE(driver.tap(*keyboard->backspaceButton()));
    EXPECT_EQ(text->text(), "[face101][face103][face145");

    ASSERT_TRUE(driver.tap(*keyboard->inputButton()));
    advance(0.5);
    EXPECT_EQ(log.names(), (std::vector<std::string>{kEmoticonsKeyboardDidSwitchToDefaultKeyboardNotification}));
    EXPECT_EQ(EmoticonKeyboard::emoticonsKeyboardOf(*text), nullptr);
    EXPECT_NE(Keyboard::shared()->view(), keyboard);
    EXPECT_TRUE(text->isFirstResponder()) << "still typing, on the system keyboard";
    keyboard->switchToDefaultKeyboard();
    EXPECT_EQ(log.posted.size(), 1u) << "attached to nothing: no second notification";
}

}  // namespace
}  // namespace kv

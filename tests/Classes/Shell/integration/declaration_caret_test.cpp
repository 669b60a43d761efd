// A member with a long declaration edits it on the profile settings, reached
// by the head button of the personal centre: the line with the caret stands
// in sight above the keys when the typing begins and while letters are
// added, and the view keeps no room for the keys once they are gone.
#include <gtest/gtest.h>

#include <algorithm>

#include "../../../support/TypingEnds.h"
#include "../../Foundation/integration/sandbox_app_support.h"
#include "Shell/UserSettingsViewController.h"
#include "ui/TextView.h"

namespace kv::test {
namespace {

class DeclarationCaret : public SandboxAppTest {
  protected:
    // The caret's line inside the declaration's box and above the keys (window points).
    ::testing::AssertionResult caretInSight(const TextView& declaration) {
        const Rect caret = declaration.convertRectTo(declaration.caretRect(), nullptr);
        const Rect box = inWindow(declaration);
        const double keys = keysTop();
        if (caret.minY() >= box.minY() - 0.5 && caret.maxY() <= box.maxY() + 0.5 && caret.maxY() <= keys + 0.5)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the caret's line lies at " << caret.minY() << "-" << caret.maxY()
                                             << ", the box " << box.minY() << "-" << box.maxY() << ", the keys from "
                                             << keys;
    }
};

TEST_F(DeclarationCaret, TheCaretsLineStandsAboveTheKeysWhileALongDeclarationIsTyped) {
    std::string longDeclaration;
    for (int i = 0; i < 8; ++i) longDeclaration += "闲置的东西送给需要的人，";  // 96 characters
    showApp([&](UserModel& member) { member.signature = longDeclaration; });
    Driver& driver = finger();
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    TextView& declaration = *settings->declarationTextView;
    ASSERT_EQ(declaration.text(), longDeclaration);

    const EdgeInsets inset = declaration.contentInset();
    ASSERT_TRUE(driver.tap(declaration).ok());
    driver.settle();
    ASSERT_TRUE(Keyboard::shared()->isVisible());
    ASSERT_TRUE(declaration.isFirstResponder());
    EXPECT_TRUE(caretInSight(declaration)) << "when the typing begins";
    shot("declaration-long-typing");
    for (const char* letters : {"a", "b", "c"}) {
        ASSERT_TRUE(tapKeys(driver, letters));
        EXPECT_TRUE(caretInSight(declaration)) << "after " << letters;
    }
    EXPECT_EQ(declaration.text(), longDeclaration + "abc");

    // The return key ends the typing; the room the keys took goes with them.
    auto done = drawnDoneKey();
    if (!done) done = drawnKey(returnKeyTitle(ReturnKeyType::Default, false));
    ASSERT_TRUE(done);
    ASSERT_TRUE(driver.tap(*done).ok());
    driver.settle();
    EXPECT_FALSE(declaration.isFirstResponder());
    EXPECT_EQ(declaration.contentInset(), inset);
    EXPECT_LE(declaration.contentOffset().y,
              std::max(0.0, declaration.contentSize().height - declaration.bounds().height()));
}

}  // namespace
}  // namespace kv::test

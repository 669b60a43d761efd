// One way for a form to end typing, under a finger: a tap on a typing area's
// background ends it while a button, a row or another field under the finger
// does its own work; a drag ends nothing; the return key ends it or moves on;
// the full-screen button ends it; a cover laid over the page while typing goes
// whichever way typing ends (a tap, the return key, code) and stays on a move
// to the next field.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/Keyboard.h"
#include "ui/KeyboardView.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/TypingEnd.h"

namespace kv {
namespace {

class TypingEndTest : public testing::WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        page = std::make_shared<View>(Rect(0, 0, 320, 568));
        window->addSubview(page);
        name = std::make_shared<TextField>(Rect(20, 80, 280, 40));
        phone = std::make_shared<TextField>(Rect(20, 130, 280, 40));
        story = std::make_shared<TextView>(Rect(20, 180, 280, 80));
        send = std::make_shared<Button>(Rect(20, 400, 280, 44));
        send->setTitle("送出", ControlState::Normal);
        send->addTarget([this](Control&) { ++sent; }, ControlEvents::TouchUpInside);
        for (const auto& v : std::initializer_list<std::shared_ptr<View>>{name, phone, story, send})
            page->addSubview(v);
        driver = std::make_unique<Driver>(window);
    }
    void TearDown() override {
        driver.reset();
        WindowTest::TearDown();
    }
    void typeIntoName() {
        ASSERT_TRUE(driving::typeInto(*driver, *name, "lin"));
        ASSERT_TRUE(Keyboard::shared()->isVisible());
    }
    void tapReturnKey() {
        auto* keys = dynamic_cast<SystemKeyboardView*>(Keyboard::shared()->view().get());
        ASSERT_NE(keys, nullptr);
        for (const auto& key : keys->keys()) {
            const std::string title = key->currentTitle();
            if (title == "return" || title == "Next" || title == "Search" || title == "Done") {
                ASSERT_TRUE(driver->tap(*key).ok());
                driver->settle();
                return;
            }
        }
        FAIL() << "no return key";
    }

    std::shared_ptr<View> page;
    std::shared_ptr<TextField> name, phone;
    std::shared_ptr<TextView> story;
    std::shared_ptr<Button> send;
    std::unique_ptr<Driver> driver;
    int sent = 0;
};

TEST_F(TypingEndTest, ATapOnTheBackgroundEndsTypingAndWhatLiesUnderTheFingerStillWorks) {
    int ended = 0;
    endTypingOnTouch(*page, [&] {
        ++ended;
        endTyping(*page);
    });
    typeIntoName();
    // Another field takes the typing over; the keyboard stays up.
    ASSERT_TRUE(driver->tap(*phone).ok());
    EXPECT_TRUE(phone->isFirstResponder());
    EXPECT_TRUE(Keyboard::shared()->isVisible());
    EXPECT_EQ(ended, 0);
    // A drag over the page is no tap.
    ASSERT_TRUE(driver->drag({160, 300}, {0, -60}, 400).ok());
    driver->settle();
    EXPECT_TRUE(Keyboard::shared()->isVisible());
    // The gap between the rows.
    ASSERT_TRUE(driver->tapAt({160, 125}).ok());
    driver->settle();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(Keyboard::shared()->isVisible());
    EXPECT_EQ(name->text(), "lin");
    // Now the button takes the finger, and it sends without ending anything else.
    ASSERT_TRUE(driver->tap(*send).ok());
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(ended, 1);
}

TEST_F(TypingEndTest, TheReturnKeyEndsTypingOrMovesToTheNextField) {
    int searched = 0;
    returnMovesTo(*name, phone);
    endTypingOnReturn(*phone, [&] { ++searched; });
    typeIntoName();
    tapReturnKey();
    EXPECT_TRUE(phone->isFirstResponder());
    EXPECT_TRUE(Keyboard::shared()->isVisible());
    tapReturnKey();
    EXPECT_EQ(searched, 1);
    EXPECT_FALSE(Keyboard::shared()->isVisible());
    EXPECT_EQ(name->text(), "lin");
}

TEST_F(TypingEndTest, TheFullScreenButtonEndsTypingAndACoverGoesHoweverTypingEnds) {
    auto cover = makeTypingEndButton(page->bounds());
    page->insertSubview(cover, 0);
    hideWhenTypingEnds(cover);
    typeIntoName();
    // Behind the fields: a tap on it ends typing.
    ASSERT_TRUE(driver->tapAt({160, 320}).ok());
    driver->settle();
    EXPECT_FALSE(Keyboard::shared()->isVisible());
    EXPECT_TRUE(cover->isHidden());

    // Over the page while typing: a move to the next field keeps it, the
    // field's own ending takes it away.
    cover->setHidden(false);
    page->bringSubviewToFront(cover.get());
    page->bringSubviewToFront(name.get());
    page->bringSubviewToFront(story.get());
    typeIntoName();
    ASSERT_TRUE(driver->tap(*story).ok());
    driver->settle();
    EXPECT_FALSE(cover->isHidden());
    story->resignFirstResponder();  // as a text view's "Done" does
    driver->settle();
    EXPECT_TRUE(cover->isHidden());
    EXPECT_TRUE(driver->tap(*send).ok());
    EXPECT_EQ(sent, 1);
}

}  // namespace
}  // namespace kv

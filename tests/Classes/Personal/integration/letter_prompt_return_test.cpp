// The letter prompt's drawn return key ends the typing, on the English and
// the pinyin keyboard alike: reached from 阿芳's circle (消息, 站内信, her
// thread, her bubble, the circle's 站内信 button), the member types, presses
// the return key off its centre, the keys go, the prompt keeps what he typed,
// and its 发送 sends that letter.
#include <gtest/gtest.h>

#include "../../../support/FingerTyping.h"
#include "../../../support/TypingEnds.h"
#include "../../Community/integration/fang_thread_support.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Keyboard.h"
#include "ui/TextField.h"

namespace kv::test {
namespace {

struct Plane {
    const char* name;
    const char* language;
    const char* keys;       // tapped on the drawn keys
    const char* candidate;  // then tapped, on the pinyin plane
    const char* typed;      // what the prompt then holds
};

void PrintTo(const Plane& plane, std::ostream* out) { *out << plane.name; }

class LetterPromptReturn : public FangThreadTest, public ::testing::WithParamInterface<Plane> {
  protected:
    void TearDown() override {
        Keyboard::shared()->setInputLanguage("en-US");
        FangThreadTest::TearDown();
    }
    // 阿芳's circle, by her letters' thread.
    void openFangsCircle() {
        auto thread = openFangsThread();
        ASSERT_TRUE(thread);
        auto hers = herNewestBubble(*thread);
        ASSERT_TRUE(hers) << "one of 阿芳's letters is in reach";
        ASSERT_TRUE(finger().tapAfter(Driver::kMemberPace, *hers).ok());
        ASSERT_TRUE(waitForTop<OtherCommuntiyViewController>()) << "her circle opens";
    }
};

TEST_P(LetterPromptReturn, TheDrawnReturnKeyEndsTheTypingAndTheLetterKeepsItsText) {
    const Plane& plane = GetParam();
    showApp();
    Keyboard::shared()->setInputLanguage(plane.language);
    Driver& driver = finger();
    openFangsCircle();
    std::shared_ptr<View> letter;
    ASSERT_TRUE(driver.waitUntil([&] { return (letter = driver.findByAccessibilityLabel("站内信")) != nullptr; }));
    ASSERT_TRUE(driver.tapAfter(Driver::kMemberPace, *letter).ok());
    std::shared_ptr<AlertView> prompt;
    ASSERT_TRUE(driver.waitUntil([&] { return (prompt = driving::topAlert()) != nullptr; }));
    auto field = prompt->textFieldAtIndex(0);
    ASSERT_TRUE(field);
    if (!field->isFirstResponder()) {
        ASSERT_TRUE(driver.tapAfter(Driver::kMemberPace, *field).ok());
    }
    ASSERT_TRUE(Keyboard::shared()->isVisible());
    ASSERT_TRUE(tapKeys(driver, plane.keys));
    if (*plane.candidate) {
        std::shared_ptr<View> candidate;
        if (auto keys = std::dynamic_pointer_cast<SystemKeyboardView>(Keyboard::shared()->view()))
            for (const auto& shown : keys->candidates())
                if (shown->currentTitle() == plane.candidate) candidate = shown;
        ASSERT_TRUE(candidate) << "the candidate " << plane.candidate;
        ASSERT_TRUE(driver.tapAfter(kFingerKeyGap, *candidate).ok());
    }
    ASSERT_EQ(field->text(), plane.typed);
    // The return key, as a finger lands on it: low and to the left of its centre.
    const bool chinese = Keyboard::shared()->inputLanguage() == "zh-Hans";
    auto key = drawnKey(returnKeyTitle(field->returnKeyType(), chinese));
    ASSERT_TRUE(key) << "no drawn return key";
    const Rect at = keyFrame(*key);
    driver.waitSinceLastTap(kFingerKeyGap);
    ASSERT_TRUE(driver.tapAt({at.minX() + at.width() * 0.3, at.minY() + at.height() * 0.75}).ok());
    driver.settle();
    EXPECT_FALSE(Keyboard::shared()->isVisible()) << "the return key left the keys up";
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(field->text(), plane.typed) << "the return key wrote into the letter";
    ASSERT_EQ(driving::topAlert(), prompt) << "the prompt stays for 发送";
    // 发送, no longer under the keys' reach, sends what was typed.
    ASSERT_TRUE(driving::pressAlertButton(driver, "发送").ok());
    ASSERT_TRUE(waitForRequests(*server, ApiType::SendLetter, 1));
    EXPECT_EQ(server->requestsOfType(ApiType::SendLetter).back().field("content"), plane.typed);
}

INSTANTIATE_TEST_SUITE_P(Planes, LetterPromptReturn,
                         ::testing::Values(Plane{"english", "en-US", "hao", "", "hao"},
                                           Plane{"pinyin", "zh-Hans", "hao", "好", "好"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::test

// Typing in the letter prompt ends by its "发送", with the drawn keys: the
// prompt closes and takes the keyboard with it, the letter carries what was
// typed, and the member page's bar, which lay under the keys, takes a finger.
#include <gtest/gtest.h>

#include "../../../support/TypingEnds.h"
#include "Foundation/ApiTypes.h"
#include "member_page_support.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/TextField.h"

namespace kv {
namespace {

using test::ScriptedAnswer;
using test::TypingEndRow;
using test::TypingEndWay;

class PersonalTypingEnds : public test::MemberPage {
  protected:
    std::vector<TypingEndRow> rows() {
        return {
            {"personal-member-letter-send",
             [this](Driver&) {
                 server->answer(ApiType::MemberPage, ScriptedAnswer::envelope(test::memberPage(false)));
                 page = open("10003");
                 auto letter = letterButton(*page);
                 ASSERT_TRUE(letter);
                 ASSERT_TRUE(driver->tap(*letter).ok());
                 ASSERT_TRUE(waitFor([] { return driving::topAlert() != nullptr; }));
             },
             test::topAlertField, "hi", TypingEndWay::Titled, Point{}, {}, "发送",
             [this](Driver&) -> std::shared_ptr<View> {
                 EXPECT_TRUE(waitFor([&] { return server->requestsOfType(ApiType::SendLetter).size() == 1; }));
                 const auto sent = server->requestsOfType(ApiType::SendLetter);
                 if (!sent.empty()) {
                     EXPECT_EQ(sent.back().field("content"), "hi");
                 }
                 // The answer's "发送成功" goes first.
                 settle();
                 driver->settle();
                 while (driving::topAlert()) {
                     if (!driving::pressAlertButtonAtIndex(*driver, 0).ok()) break;
                     driver->settle();
                 }
                 return letterButton(*page);
             }},
        };
    }
    std::shared_ptr<OtherUsersHomeVC> page;
};

TEST_F(PersonalTypingEnds, EachFormPutsTheKeyboardAwayItsOwnWay) {
    test::expectEachRowEndsTyping(*driver, rows(), [&] {
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    });
}

}  // namespace
}  // namespace kv

// Typing ends on a member's pages as a finger ends it, with the drawn keys.
// The letter prompt ends by its "发送": the prompt closes and takes the
// keyboard with it, the letter carries what was typed, and the member page's
// bar, which lay under the keys, takes a finger. A share circle's comment bar
// ends by its "发送": the bar goes away with the keyboard, the service gets the
// typed text once, the post under the former keys takes a finger, and a
// refused comment waits in the bar, still editable, for the next "评论". A
// tap on the circle beside the bar ends it too: the bar goes with the
// keyboard, nothing is sent, and the post under the former keys takes a finger.
#include <gtest/gtest.h>

#include "../../../support/TypingEnds.h"
#include "../../Comments/integration/feed_support.h"
#include "Foundation/ApiTypes.h"
#include "circle_support.h"
#include "member_page_support.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/GrowingTextView.h"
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

class CircleTypingEnds : public personal_test::CircleFixture {
  protected:
    std::shared_ptr<View> rowControl(long row, const std::string& name) {
        return comments_test::postRowControl(*driver, *screen, row, name);
    }
    void tapComment() {
        auto comment = rowControl(1, "评论");
        ASSERT_TRUE(comment);
        ASSERT_TRUE(driver->tap(*comment).ok());
        driver->settle();
    }
};

TEST_F(CircleTypingEnds, ATapOnTheCircleTakesTheBarAwayAndSendsNothing) {
    api.answer(ApiType::CommunityPosts,
               ScriptedAnswer::envelope(personal_test::page(personal_test::threePosts())));
    const TypingEndRow row{
        "circle-comment-beside",
        [this](Driver&) {
            open();
            tapComment();
        },
        [this](Driver&) -> std::shared_ptr<View> { return screen->chatInputView->textView->internalTextView(); },
        "hao", TypingEndWay::TouchAt, Point{160, 150}, {}, "",
        [this](Driver&) -> std::shared_ptr<View> {
            EXPECT_FALSE(driver->canTakeFinger(*screen->chatInputView->sendButton).ok()) << "the bar went with the keyboard";
            return rowControl(2, "赞");
        },
        test::acts::until("the praise sent", [this] { return api.requestsOfType(ApiType::Praise).size() == 1; })};
    EXPECT_TRUE(test::endsTyping(*driver, row));
    EXPECT_TRUE(api.requestsOfType(ApiType::PostComment).empty()) << "a tap beside sends nothing";
}

TEST_F(CircleTypingEnds, SendTakesTheBarAwayAndARefusalKeepsTheText) {
    api.answer(ApiType::CommunityPosts,
               ScriptedAnswer::envelope(personal_test::page(personal_test::threePosts())));
    const auto row = comments_test::commentSendRow(
        "circle-comment-send",
        [this] {
            open();
            tapComment();
        },
        [this] { return screen; }, [this] { return rowControl(2, "赞"); },
        test::acts::until("the praise sent", [this] { return api.requestsOfType(ApiType::Praise).size() == 1; }));
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "taken");
        api.clearRecords();
        // Held, so the bar still holds the text when the keyboard is looked at.
        auto held = std::make_shared<test::AnswerGate>();
        api.answer(ApiType::PostComment, (refused ? ScriptedAnswer::envelope(Value::dictionary(), 0, "不行")
                                                  : ScriptedAnswer::envelope())
                                             .heldBy(held));
        EXPECT_TRUE(test::endsTyping(*driver, row));
        const auto send = screen->chatInputView->sendButton;
        EXPECT_FALSE(driver->canTakeFinger(*send).ok()) << "the bar went with the keyboard";
        EXPECT_FALSE(driver->showsText("发送"));
        ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::PostComment).size() == 1; }));
        EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("content"), "hao");
        EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("key"), "2");
        held->open();
        ASSERT_TRUE(until([&] { return held->held() == 0 && send->isEnabled(); }));
        if (refused) {
            EXPECT_TRUE(toastSays(*screen->view(), "评论失败,请重新评论!"));
            EXPECT_TRUE(screen->sharingList()[1]->postComments.empty());
            // The next "评论" brings the bar back with the text, which takes more keys.
            tapComment();
            EXPECT_EQ(screen->chatInputView->textView->text(), "hao");
            ASSERT_TRUE(test::tapKeys(*driver, "a"));
            EXPECT_EQ(screen->chatInputView->textView->text(), "haoa");
        } else {
            EXPECT_EQ(screen->sharingList()[1]->postComments.size(), 1u);
            EXPECT_EQ(screen->chatInputView->textView->text(), "");
        }
        for (const auto& window : driver->windows()) window->endEditing(true);
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

}  // namespace
}  // namespace kv

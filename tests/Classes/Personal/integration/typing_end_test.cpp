// Typing in a member's share circle ends with the comment bar's "发送": the
// bar goes away with the keyboard, the service gets the typed text once, the
// post under the former keys takes a finger, and a refused comment waits in
// the bar, still editable, for the next "评论".
#include "circle_support.h"

#include "../../Comments/integration/feed_support.h"
#include "ui/GrowingTextView.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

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

TEST_F(CircleTypingEnds, SendTakesTheBarAwayAndARefusalKeepsTheText) {
    api.answer(ApiType::CommunityPosts,
               ScriptedAnswer::envelope(personal_test::page(personal_test::threePosts())));
    const auto row = comments_test::commentSendRow(
        "circle-comment-send",
        [this] {
            open();
            tapComment();
        },
        [this] { return screen; }, [this] { return rowControl(2, "赞"); });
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

// Typing in the community feed's comment bar ends with its "发送": the
// keyboard goes before the comment is on its way, no letter lands anywhere
// else, the feed under the former keys takes a finger, and the service gets
// the typed text once.
#include "feed_support.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

class FeedTypingEnds : public comments_test::FeedFixture {};

TEST_F(FeedTypingEnds, SendPutsTheKeyboardAwayAndSendsTheTypedComment) {
    // Held, so the bar still holds the text when the keyboard is looked at.
    auto held = std::make_shared<test::AnswerGate>();
    api.answer(ApiType::PostComment, ScriptedAnswer::envelope().heldBy(held));
    const auto row = comments_test::commentSendRow(
        "feed-comment-send",
        [this] {
            open();
            tapRowControl(1, "评论");
        },
        [this] { return screen; }, [this] { return rowControl(2, "取消赞"); });
    EXPECT_TRUE(test::endsTyping(*driver, row));
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::PostComment).size() == 1; }));
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("content"), "hao");
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("key"), "2");
    held->open();
    ASSERT_TRUE(until([&] { return post(1)->postComments.size() == 1; }));
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment).size(), 1u);
}

}  // namespace
}  // namespace kv

// The geometry of the chat and letter bubbles, the keyboard thresholds of
// the conversation tables, the badge and preview texts, and the time label
// of a chat bubble (179 against 180 seconds apart) as tables of cases.
#include <gtest/gtest.h>

#include "Community/ChatLayout.h"
#include "Community/ChatViewController.h"
#include "Community/CommunityViews.h"
#include "Community/MessageDetailViewController.h"
#include "Foundation/ShareDate.h"
#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Pasteboard.h"

namespace kv {
namespace {

using chat_layout::Bubble;

struct BubbleCase {
    const char* name;
    bool mine;
    Size text;
    Rect textFrame;
    double x;
    double width;
};

TEST(ChatLayout, ChatBubblesFollowTheTextWidth) {
    const std::vector<BubbleCase> cases{
        {"mine, short", true, {40, 30}, {10, 5, 40, 32}, 197, 70},
        {"mine, tiny keeps 35", true, {3, 30}, {10, 5, 3, 32}, 234, 35},
        {"mine, 140 wide is 170", true, {140, 30}, {10, 5, 140, 32}, 97, 170},
        {"mine, 141 wide is wide", true, {141, 30}, {20, 5, 141, 32}, 72, 204},
        {"mine, wrapped", true, {150, 50}, {20, 5, 150, 52}, 63, 204},
        {"partner, one face", false, {20, 30}, {20, 5, 20, 32}, 53, 50},
        {"partner, tiny keeps 40", false, {5, 30}, {20, 5, 5, 32}, 53, 40},
        {"partner, wrapped", false, {150, 70}, {20, 5, 150, 72}, 53, 204},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bubble b = chat_layout::chatBubble(c.mine, c.text);
        EXPECT_EQ(b.text, c.textFrame);
        EXPECT_DOUBLE_EQ(b.x, c.x);
        EXPECT_DOUBLE_EQ(b.width, c.width);
        // A short bubble of the member ends at 267 whatever its text.
        if (c.mine && c.width < 204 && c.text.width >= 5) {
            EXPECT_DOUBLE_EQ(b.x + b.width, 267);
        }
    }
}

TEST(ChatLayout, LetterBubblesFollowTheTextWidth) {
    const std::vector<BubbleCase> cases{
        {"mine, short", true, {40, 30}, {10, 8, 40, 32}, 209, 70},
        {"mine, tiny keeps 35", true, {2, 30}, {10, 8, 2, 32}, 247, 35},
        {"mine, 140 wide is 170", true, {140, 30}, {10, 8, 140, 32}, 109, 170},
        {"mine, 141 wide is wide", true, {141, 30}, {20, 8, 141, 32}, 84, 204},
        {"mine, wrapped", true, {150, 50}, {20, 8, 150, 52}, 75, 204},
        {"other, tiny keeps 40", false, {4, 30}, {20, 8, 4, 32}, 45, 40},
        {"other, wrapped", false, {150, 50}, {20, 8, 150, 52}, 45, 204},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bubble b = chat_layout::letterBubble(c.mine, c.text);
        EXPECT_EQ(b.text, c.textFrame);
        EXPECT_DOUBLE_EQ(b.x, c.x);
        EXPECT_DOUBLE_EQ(b.width, c.width);
    }
}

TEST(ChatLayout, OneMeasurementForRowAndBubble) {
    // "[face101]" alone is one 20-point picture on one row.
    const Size face = chat_layout::messageSize("[face101]");
    EXPECT_DOUBLE_EQ(face.width, 20);
    EXPECT_DOUBLE_EQ(face.height, 30);
    EXPECT_DOUBLE_EQ(chat_layout::chatBubble(false, face).width, 50);
    EXPECT_DOUBLE_EQ(chat_layout::messageRowHeight("[face101]"), 60);
    // A token without a picture stays text and so is wider than one picture.
    EXPECT_GT(chat_layout::messageSize("[face999]").width, 20);
    // A long text wraps at 150 and each further row adds 20; the row height
    // is the bubble's text height plus 30, with the same font.
    const std::string lines(120, 'x');
    const Size wrapped = chat_layout::messageSize(lines);
    EXPECT_DOUBLE_EQ(wrapped.width, 150);
    EXPECT_GT(wrapped.height, 30);
    EXPECT_DOUBLE_EQ(chat_layout::messageRowHeight(lines), wrapped.height + 30);
}

TEST(ChatLayout, KeyboardThresholds) {
    struct Case {
        double content;
        bool moves;
        bool chatLifts;
        bool letterLifts;
    };
    const std::vector<Case> cases{
        {0, false, false, false},   {199.5, false, false, false}, {200, false, false, true},
        {219.5, false, false, true}, {220, false, true, true},      {239.5, false, true, true},
        {240, true, true, true},     {600, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(chat_layout::keyboardMovesTable(c.content), c.moves);
        EXPECT_EQ(chat_layout::sendLiftsTable(true, c.content, chat_layout::kChatLiftHeight), c.chatLifts);
        EXPECT_EQ(chat_layout::sendLiftsTable(true, c.content, chat_layout::kLetterLiftHeight), c.letterLifts);
        // Without an earlier keyboard over a short list nothing lifts.
        EXPECT_FALSE(chat_layout::sendLiftsTable(false, c.content, chat_layout::kChatLiftHeight));
    }
    // Under a 216-point keyboard a 457-point table in a 504-point view moves up 217.
    EXPECT_DOUBLE_EQ(chat_layout::tableYAboveKeyboard(504, 457, 216), -217);
    EXPECT_DOUBLE_EQ(chat_layout::tableYAboveKeyboard(504, 457, chat_layout::kAssumedKeyboardHeight), -236);
    // The table keeps its top and ends where the slid table would end.
    EXPECT_EQ(chat_layout::frameAboveKeyboard({0, 0, 320, 457}, 504, 216), Rect(0, 0, 320, 240));
}

TEST(ChatLayout, BadgeAndPreviewTexts) {
    const std::vector<std::pair<long, std::string>> counts{{-1, "0"}, {0, "0"}, {1, "1"}, {99, "99"},
                                                           {100, "99+"}, {1000, "99+"}};
    for (const auto& [n, text] : counts) EXPECT_EQ(community::newCounts(n), text) << n;
    EXPECT_EQ(community::shortPreview("一二三四五六七八九十一二三四五"), "一二三四五六七八九十一二三四五");
    EXPECT_EQ(community::shortPreview("一二三四五六七八九十一二三四五六"), "一二三四五六七八九十一二三...");
    // Characters are never cut in two.
    EXPECT_EQ(community::shortPreview("😀😀😀😀😀😀😀😀"), "😀😀😀😀😀😀...");
}

class ChatBubbleCell : public ::testing::Test {
  protected:
    void SetUp() override { RunLoop::main().useManualClock(); }
    static ChatMessageModel::Ptr message(bool mine, double secondsAgo, const std::string& body) {
        auto m = std::make_shared<ChatMessageModel>();
        m->isOutGoing = mine;
        m->isSendSucceed = true;
        m->messageBody = body;
        m->timeStamp = ShareDate::detailTimeStringFromDate(now().addingSeconds(-secondsAgo));
        return m;
    }
};

TEST_F(ChatBubbleCell, TimeLabelAndPlacesFollowTheGapToTheRowAbove) {
    struct Case {
        const char* name;
        bool mine;
        double gap;
        bool label;
        double bubbleY;
        double avatarY;
    };
    const std::vector<Case> cases{
        {"partner 179 s", false, 179, false, 25, 17},
        {"partner 180 s", false, 180, true, 28, 24},
        {"mine 179 s", true, 179, false, 25, 17},
        {"mine 180 s", true, 180, true, 28, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChatTableViewCell cell(TableViewCellStyle::Default, "chatcell");
        auto before = message(!c.mine, 3600 + c.gap, "上一条");
        auto m = message(c.mine, 3600, "你好");
        cell.setMessageObject(m);
        cell.setReceiveBeforeTime(*before->timeStamp);
        EXPECT_EQ(cell.titleLabel != nullptr && !cell.titleLabel->isHidden(), c.label);
        auto& bubble = c.mine ? cell.myselfBubbleView : cell.otherBubbleView;
        auto& avatar = c.mine ? cell.myselfAvatar : cell.buddyAvatar;
        EXPECT_DOUBLE_EQ(bubble->frame().origin.y, c.bubbleY);
        EXPECT_DOUBLE_EQ(avatar->frame().origin.y, c.avatarY);
        EXPECT_FALSE(bubble->isHidden());
        EXPECT_TRUE((c.mine ? cell.otherBubbleView : cell.myselfBubbleView)->isHidden());
    }
    // The first row always has its time.
    ChatTableViewCell first(TableViewCellStyle::Default, "chatcell");
    first.setMessageObject(message(false, 10, "你好"));
    first.setReceiveBeforeTime("one");
    ASSERT_TRUE(first.titleLabel);
    EXPECT_FALSE(first.titleLabel->isHidden());
}

TEST_F(ChatBubbleCell, AFailedMessageOfTheMemberOffersAResend) {
    ChatTableViewCell cell(TableViewCellStyle::Default, "chatcell");
    auto m = message(true, 10, "没发出去");
    m->isSendSucceed = false;
    cell.setMessageObject(m);
    cell.setReceiveBeforeTime("one");
    EXPECT_FALSE(cell.reSendMessageButton->isHidden());
    const Rect bubble = cell.myselfBubbleView->frame();
    EXPECT_DOUBLE_EQ(cell.reSendMessageButton->frame().origin.x, bubble.origin.x - 30);
    // The same record, now sent: only the button changes.
    m->isSendSucceed = true;
    cell.setMessageObject(m);
    EXPECT_TRUE(cell.reSendMessageButton->isHidden());
}

TEST(LetterRow, CopyPutsTheLettersTextOnThePasteboard) {
    MessageDetailTableViewCell cell(TableViewCellStyle::Default, "letter");
    auto letter = std::make_shared<MessageHistoryModel>();
    letter->content = "复制这段话[face101]";
    cell.setMessageHistoryModel(letter);
    EXPECT_TRUE(cell.canPerformAction(EditAction::Copy));
    EXPECT_TRUE(cell.canPerformAction(EditAction::Delete));
    EXPECT_FALSE(cell.canPerformAction(EditAction::Paste));
    cell.performEditAction(EditAction::Copy);
    EXPECT_EQ(Pasteboard::generalPasteboard()->string(), "复制这段话[face101]");
}

}  // namespace
}  // namespace kv

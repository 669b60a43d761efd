// The rows of the user search, the friend requests and the friend circle:
// "isFriend" readings, a search row before and after its record, request
// rows that report only to a screen that handles them, and comment lines
// (escaped, newest on top, tags, heights, reuse, taps).
#include <gtest/gtest.h>

#include <cmath>

#include "Friends/AllBaskExhibitionCell.h"
#include "Friends/FriendFeedinfoCell.h"
#include "Friends/FriendListUserModel.h"
#include "Friends/InviteFriendsViewController.h"
#include "Friends/SearchResultUserModel.h"
#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/Renderer.h"
#include "media/Bitmap.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {
namespace {

TEST(SearchRecord, IsFriendIsTheBooleanReadingAndAMissingResIsEmpty) {
    struct Case {
        Value value;
        bool isFriend;
    };
    const Case cases[] = {{Value("true"), true}, {Value("1"), true},   {Value(1), true},       {Value(true), true},
                          {Value("false"), false}, {Value("0"), false}, {Value(), false},      {Value(""), false}};
    for (const auto& c : cases) {
        Value entry = Value::dictionary({{"userid", "7"}, {"true_name", "小周"}, {"declaration", "你好"}});
        if (!c.value.isNil()) entry.set("isFriend", c.value);
        auto r = SearchResultUserModel::allocWithNetDict(entry);
        EXPECT_EQ(r->isFriend, c.isFriend) << c.value.description();
        EXPECT_EQ(r->signature, "你好");
    }
    SearchResultUserModel reader;
    EXPECT_TRUE(reader.fetchModelArrayWithNetData(Value::dictionary({{"flg", 1}})).empty());
    EXPECT_EQ(reader.fetchModelArrayWithNetData(
                        Value::dictionary({{"res", Value::array({Value::dictionary({{"userid", "1"}}),
                                                                 Value::dictionary({{"userid", "2"}})})}}))
                  .size(),
              2u);
}

TEST(SearchRow, ShowsThePlaceholderUntilARecordComes) {
    auto cell = std::make_shared<FriendSearchResultCell>(TableViewCellStyle::Default, "cell");
    EXPECT_EQ(cell->buddySignature()->text(), "个性签名");
    EXPECT_EQ(cell->buddyName()->text(), "");
    auto r = SearchResultUserModel::allocWithNetDict(Value::dictionary({{"true_name", "阿芳"}, {"declaration", ""}}));
    cell->setUserModel(r);
    EXPECT_EQ(cell->buddyName()->text(), "阿芳");
    EXPECT_EQ(cell->buddySignature()->text(), "");
}

// The faint dotted line under a search row runs to the row's edge in even
// steps: no ellipsis ("…") closes it where the dots run out of room.
TEST(SearchRow, TheDottedLineRunsInEvenStepsWithoutAnEllipsis) {
    auto cell = std::make_shared<FriendSearchResultCell>(TableViewCellStyle::Default, "cell");
    cell->setFrame({0, 0, 320, 90});
    cell->layoutIfNeeded();
    std::shared_ptr<Label> dots;
    for (const auto& view : cell->contentView()->subviews())
        if (auto label = std::dynamic_pointer_cast<Label>(view); label && label->text().find("...") == 0) dots = label;
    ASSERT_TRUE(dots);
    dots->setAlpha(1);  // full strength, so every dot stands out of the clear ground
    const Bitmap bitmap = renderView(*dots, 2);
    // The columns holding ink, grouped into dots; their centres.
    std::vector<double> centres;
    int runStart = -1;
    for (int x = 0; x <= bitmap.width(); ++x) {
        bool ink = false;
        for (int y = 0; x < bitmap.width() && y < bitmap.height() && !ink; ++y) ink = (bitmap.pixel(x, y) >> 24) > 60;
        if (ink && runStart < 0) runStart = x;
        if (!ink && runStart >= 0) {
            centres.push_back((runStart + x - 1) / 2.0);
            runStart = -1;
        }
    }
    ASSERT_GE(centres.size(), 20u);
    const double step = centres[1] - centres[0];
    for (std::size_t i = 1; i < centres.size(); ++i)
        EXPECT_NEAR(centres[i] - centres[i - 1], step, 1.5) << "dot " << i << " of " << centres.size();
}

class Handler : public VerifyFriendRequestsHandler {
  public:
    void verificationPassedWithCell(VerifyFriendRequestsCell&) override { ++passed; }
    int passed = 0;
};

TEST(RequestRow, ReportsOnlyToAScreenThatHandlesIt) {
    RunLoop::main().useManualClock();
    auto cell = std::make_shared<VerifyFriendRequestsCell>(TableViewCellStyle::Default, "cell");
    auto request = std::make_shared<FriendListUserModel>();
    request->true_name = "求加好友";
    cell->setBuddy(request);
    EXPECT_EQ(cell->verifyButton()->titleForState(ControlState::Normal), "验证通过");
    EXPECT_EQ(cell->recjButton()->titleForState(ControlState::Normal), "忽略");
    cell->recjButton()->sendActionsForControlEvents(ControlEvents::TouchUpInside);  // no screen: nothing
    auto handler = std::make_shared<Handler>();
    cell->parentViewController = handler;
    cell->recjButton()->sendActionsForControlEvents(ControlEvents::TouchUpInside);  // not handled: nothing
    cell->verifyButton()->sendActionsForControlEvents(ControlEvents::TouchUpInside);
    EXPECT_EQ(handler->passed, 1);
}

Value comment(const std::string& id, const std::string& name, const std::string& text) {
    return Value::dictionary({{"userid", id}, {"true_name", name}, {"content", text}});
}

class Reporter : public CommandMasterDelegate {
  public:
    void didSelectMenuListItemAtIndex(const std::string& name, long index) override {
        this->name = name;
        this->index = index;
    }
    std::string name;
    long index = -9;
};

// Both post rows share one comment block; they differ in the index a tap
// reports (the circle's row reports "row" as it stands).
void checkCommentBlock(const std::shared_ptr<BaskCommentCell>& cell, long tapIndexForRow4) {
    cell->cellCollapseHeight = 100;
    // No comments: nothing laid out, height 5.
    cell->setEditing(false, false);
    EXPECT_TRUE(cell->commentViews().empty());
    EXPECT_EQ(cell->cellBaskHeightForComment(cell->allCommentDict), 5);

    const std::string longText(120, 'x');
    cell->allCommentDict = Value::dictionary(
        {{"commentMutabArr", Value::array({comment("1", "甲", "第一"), comment("2", "乙", "<b>粗</b> & 细"),
                                           comment("3", "丙", longText)})},
         {"row", 4}});
    cell->setEditing(false, false);
    ASSERT_EQ(cell->commentViews().size(), 4u);  // the frame and three lines
    auto line = [&](std::size_t i) { return std::static_pointer_cast<MarkupLabel>(cell->commentViews()[i]); };
    EXPECT_EQ(line(1)->tag(), 2);  // the third comment on top
    EXPECT_EQ(line(3)->tag(), 0);
    EXPECT_EQ(line(1)->frame().origin.y, 115);
    // Each line: its whole height plus 5; the next one 10 below it.
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(line(i)->frame().size.height, std::floor(line(i)->optimumSize().height) + 5) << i;
    EXPECT_GT(line(1)->frame().size.height, line(3)->frame().size.height);
    EXPECT_EQ(line(2)->frame().origin.y, line(1)->frame().maxY() + 10);
    // Member text stays text.
    EXPECT_EQ(line(2)->plainText(), "  乙: <b>粗</b> & 细");
    const double expected = line(3)->frame().maxY() + 10 - 100 - 10;
    EXPECT_EQ(cell->cellBaskHeightForComment(cell->allCommentDict), expected);
    EXPECT_EQ(cell->commentViews()[0]->frame().size.height, expected);

    // A tap on any comment reports its author and the row less one.
    auto reporter = std::make_shared<Reporter>();
    cell->delegate = reporter;
    auto& recognizers = line(2)->gestureRecognizers();
    ASSERT_EQ(recognizers.size(), 1u);
    cell->replyComment(static_cast<TapGestureRecognizer&>(*recognizers[0]));
    EXPECT_EQ(reporter->name, "乙");
    EXPECT_EQ(reporter->index, tapIndexForRow4);

    // Reused for a post with one comment: only that one shows.
    cell->allCommentDict = Value::dictionary({{"commentMutabArr", Value::array({comment("9", "丁", "好")})}, {"row", 1}});
    cell->setEditing(false, false);
    EXPECT_EQ(cell->commentViews().size(), 2u);
    long lines = 0;
    for (const auto& v : cell->contentView()->subviews())
        if (std::dynamic_pointer_cast<MarkupLabel>(v)) ++lines;
    EXPECT_EQ(lines, 1 + 3);  // one comment line and the post's three markup labels
}

TEST(CircleRow, CommentsStackNewestOnTopWithTagsHeightsAndEscapedText) {
    SCOPED_TRACE("FriendFeedinfoCell");
    checkCommentBlock(std::make_shared<FriendFeedinfoCell>(TableViewCellStyle::Default, "cell"), 3);
}

TEST(CircleRow, TheBaskCellSharesTheBlockAndReportsTheRowAsItIs) {
    SCOPED_TRACE("AllBaskExhibitionCell");
    auto cell = AllBaskExhibitionCell::fromNib();
    EXPECT_EQ(cell->reuseIdentifier(), "allBaskCell");
    checkCommentBlock(cell, 4);
    // Refilled with no comments: the earlier block goes.
    cell->allCommentDict = Value::dictionary({{"row", "2"}});
    cell->layoutComments();
    EXPECT_TRUE(cell->commentViews().empty());
    long markup = 0;
    for (const auto& v : cell->contentView()->subviews())
        if (std::dynamic_pointer_cast<MarkupLabel>(v)) ++markup;
    EXPECT_EQ(markup, 3) << "the post's own three markup labels only";
}

TEST(InviteRow, TheButtonRestsOnlyWhileTheInvitationRunsAndTheSameContactKeepsItsLabels) {
    InviteFriendsCell cell(TableViewCellStyle::Default, "Cell");
    auto& button = *cell.inviteButton();
    button.sendActionsForControlEvents(ControlEvents::TouchUpInside);  // no callback: nothing
    EXPECT_TRUE(button.isEnabled());
    bool enabledDuring = true;
    cell.setInviteButtonBlock([&] { enabledDuring = button.isEnabled(); });
    button.sendActionsForControlEvents(ControlEvents::TouchUpInside);
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(button.isEnabled());

    auto contact = std::make_shared<ContactModel>();
    contact->contactName = "韩梅梅";
    contact->phoneNumber = "13900000001";
    cell.setContactModel(contact);
    contact->contactName = "李雷";
    cell.setContactModel(contact);
    long shown = 0;
    for (const auto& v : cell.contentView()->subviews())
        if (auto label = std::dynamic_pointer_cast<Label>(v); label && label->text() == "韩梅梅") ++shown;
    EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace kv

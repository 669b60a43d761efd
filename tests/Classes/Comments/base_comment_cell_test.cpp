// The dictionary comment row: title line by kind, photo places (three at most,
// every photo in the viewer), the bubble and row heights by kind and photos,
// the same comment twice, and the avatar's tap handed to the block.
#include <gtest/gtest.h>

#include "Comments/BaseCommentTableViewCell.h"
#include "Foundation/LumenImageViewer.h"
#include "Foundation/LumenImageViewerCell.h"
#include "comments_support.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {
namespace {

// Builds the dictionary the cell is fed, with one numbered address per photo: 2 gives p0.png and
// p1.png, 0 leaves imgs an empty array, which show() reads as a comment without photos. The
// default text is repeated literally in the row height checks below, so change both together.
Value commentOf(const std::string& kind, int photos, const std::string& text = "这本书还在吗[face101]想要") {
    Value urls = Value::array();
    for (int i = 0; i < photos; ++i) urls.append("http://127.0.0.1:9/p" + std::to_string(i) + ".png");
    return Value::dictionary({{"usr_img", ""},
                              {"true_name", "阿梅"},
                              {"createTm", "20241101120000000"},
                              {"userLevelDetail", Value::dictionary({{"level", "3"}})},
                              {"content", text},
                              {"commentType", kind},
                              {"toUserName", "小林"},
                              {"imgs", urls}});
}

class BaseCommentCellTest : public comments_test::ScreenFixture {
  protected:
    // Fills the cell first, then sizes its row as a table would, from the class's own height
    // method given the same text, photo flag and kind. The cell stays on the home view afterwards,
    // so a test showing several must remove each one itself.
    std::shared_ptr<BaseCommentTableViewCell> show(const Value& comment) {
        auto cell = BaseCommentTableViewCell::fromNib();
        cell->setBaseCommentCellModel(comment);
        const double height = BaseCommentTableViewCell::cellHeightForComment(
            comment["content"].stringValue(), comment["imgs"].size() > 0, comment["commentType"].stringValue());
        cell->setFrame({0, 80, 320, height});
        home->view()->addSubview(cell);
        driver->settle();
        return cell;
    }
    // Counts the photo places left visible, so the result runs from 0 to 3 however many photos the
    // comment has.
    static long shownPlaces(const BaseCommentTableViewCell& cell) {
        long shown = 0;
        for (auto* place : {&cell.FirstImageView, &cell.SecondImageView, &cell.ThirdImageView})
            shown += (*place)->isHidden() ? 0 : 1;
        return shown;
    }
};

TEST_F(BaseCommentCellTest, KindAndPhotosDecideTitleBubbleAndRow) {
    struct Case {
        const char* kind;
        int photos;
        const char* title;  // empty: hidden
        long places;
    };
    // The reply title is 回复 followed by toUserName, here 小林. The last row goes past the three
    // places: four photos show 3 places, yet imageArr must still hold 4.
    const Case cases[] = {
        {"NORMAL", 0, "", 0}, {"REPLY", 1, "回复小林", 1}, {"APPLY", 2, "申请", 2}, {"NORMAL", 4, "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.photos));
        auto cell = show(commentOf(c.kind, c.photos));
        const bool titled = *c.title != '\0';
        EXPECT_EQ(cell->replyTitleLaber->isHidden(), !titled);
        if (titled) {
            EXPECT_EQ(cell->replyTitleLaber->text(), c.title);
        }
        EXPECT_EQ(shownPlaces(*cell), c.places);
        EXPECT_EQ(cell->imageArr.size(), static_cast<std::size_t>(c.photos)) << "every photo for the viewer";
        const Size text = cell->bodyTextView->frame().size;
        // A title line pushes the body text down by 15 and makes both the bubble and the row
        // taller by the same 15.
        const double extra = titled ? 15 : 0;
        // Measured from the body's laid-out height, so no text size is fixed here. REPLY with one
        // photo expects text + 55 + 15, that is text + 70; NORMAL without photos expects text -
        // 10.
        EXPECT_DOUBLE_EQ(cell->commentContentView->frame().size.height,
                         c.photos ? text.height + 55 + extra : text.height - 10 + extra);
        EXPECT_EQ(cell->commentBKImage->frame(), cell->commentContentView->bounds());
        if (titled) {
            EXPECT_DOUBLE_EQ(cell->bodyTextView->frame().origin.y, cell->replyTitleLaber->frame().origin.y + 15);
        }
        // The row: 15 more with a title line, 60 more with photos.
        const double plain = BaseCommentTableViewCell::cellHeightForComment("这本书还在吗[face101]想要", false, "NORMAL");
        // For REPLY with a photo this is plain + 15 + 60, so 75 over the plain row; four photos
        // add the same 60 as one.
        EXPECT_DOUBLE_EQ(BaseCommentTableViewCell::cellHeightForComment("这本书还在吗[face101]想要", c.photos > 0, c.kind),
                         plain + extra + (c.photos ? 60 : 0));
        screenshot(std::string("base-comment-cell-") + c.kind + "-" + std::to_string(c.photos));
        // Each case puts its cell at the same spot, so the old one has to go before the next is
        // shown.
        cell->removeFromSuperview();
    }
    // Empty text leaves the fixed parts: 80 for a plain row, and 80 + 15 + 60 = 155 for a reply
    // with photos.
    EXPECT_DOUBLE_EQ(BaseCommentTableViewCell::cellHeightForComment("", true, "REPLY"), 15 + 90 + 50);
    EXPECT_DOUBLE_EQ(BaseCommentTableViewCell::cellHeightForComment("", false, "NORMAL"), 90 - 10);
}

TEST_F(BaseCommentCellTest, TheSameCommentAgainLeavesTheCellAsItIs) {
    auto cell = show(commentOf("REPLY", 1));
    const auto body = cell->bodyTextView;
    // A second, separately built dictionary with equal content: sameness can't depend on passing
    // the same object. An unchanged bodyTextView shows the cell was not rebuilt.
    cell->setBaseCommentCellModel(commentOf("REPLY", 1));
    EXPECT_EQ(cell->bodyTextView, body);
    // Only the kind differs, which is enough to replace the body view and hide the title the reply
    // had shown.
    cell->setBaseCommentCellModel(commentOf("NORMAL", 1));
    EXPECT_NE(cell->bodyTextView, body);
    EXPECT_TRUE(cell->replyTitleLaber->isHidden());
}

TEST_F(BaseCommentCellTest, TheAvatarTellsTheBlockAndAPhotoOpensEveryPhoto) {
    auto cell = show(commentOf("NORMAL", 4));
    int told = 0;
    Value teller;
    // Counts the calls as well as keeping the comment, so a tap reported twice would fail too.
    cell->cheakUserInformation = [&](const Value& comment) {
        ++told;
        teller = comment;
    };
    ASSERT_TRUE(driver->tap(*cell->commentUserHeadImageView).ok());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(teller["true_name"], Value("阿梅"));
    ASSERT_TRUE(driver->tap(*cell->SecondImageView).ok());
    // The viewer's page is looked up only after pending work has run and the screen has settled.
    driver->runUntilIdle();
    driver->settle();
    auto page = std::dynamic_pointer_cast<LumenImageViewerCell>(driver->findByClass("LumenImageViewerCell"));
    ASSERT_TRUE(page) << "the viewer opened";
    screenshot("base-comment-cell-viewer");
}

}  // namespace
}  // namespace kv

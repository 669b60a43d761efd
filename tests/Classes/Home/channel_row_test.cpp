// The rows of a channel list: the hot and new marks and where they put the
// title, the kind tag styled by position (also when the title occurs in the
// tag), the auction count-down on the manual clock (far ends show their
// days), and a refilled or freed row that stops counting.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Foundation/ShareDate.h"
#include "Home/ChannelPlateListModel.h"
#include "Home/SharePlateTableViewCell.h"
#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "ui/Color.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace kv::test {
namespace {

// Takes a signed offset from the current clock: a positive one gives a time ahead, such as an
// auction's end, and a negative one a time already past.
std::string serverTime(double secondsFromNow) {
    return ShareDate::detailTimeStringFromDate(now().addingSeconds(secondsFromNow));
}

// Builds a listing that is complete except for what a case varies. The age is given as positive
// seconds and negated below, so 7200 means updated two hours ago. An empty optional for the heat
// means the row has no threshold at all, which differs from a threshold of "0". Donation type "9"
// makes the row an auction.
std::shared_ptr<ChannelPlateListModel> row(const std::string& comments, std::optional<std::string> hot,
                                           double updatedAgo, const std::string& donationType = "1") {
    auto model = std::make_shared<ChannelPlateListModel>();
    model->shareId = "1";
    model->title = "台灯";
    model->commetNum = comments;
    model->hotCondition = std::move(hot);
    model->updateTm = serverTime(-updatedAgo);
    model->donationType = donationType;
    model->shareType = "GOODS";
    model->sectionName = "闲置";
    model->firstImg = "http://example.invalid/a.png";
    return model;
}

TEST(ChannelRow, MarksAndTitlePlaceFollowHeatAndAge) {
    struct Case {
        const char* name;
        std::string comments;
        std::optional<std::string> hot;
        double updatedAgo;
        std::string donationType;
        bool hasPicture;
        SharePlateTitleLayout expected;
    };
    // The expected values are marks shown, hot, title x and width added. Heat needs more comments
    // than the threshold: 11 against 10 is hot, 10 against 10 is not. Newness ends at one hour: 59
    // * 60 = 3540 seconds still counts, 3600 does not. Without a threshold even a row updated a
    // minute ago gets no mark. Without a picture an ordinary row gains 200, an auction 0.
    const Case cases[] = {
        {"one above the threshold is hot", "11", "10", 7200, "1", true, {true, true, 30, 80}},
        {"at the threshold is not hot", "10", "10", 7200, "1", true, {false, false, 12, 90}},
        {"59 minutes ago is new", "0", "10", 59 * 60, "1", true, {true, false, 28, 80}},
        {"60 minutes ago is not new", "0", "10", 3600, "1", true, {false, false, 12, 90}},
        {"a text without digits counts as 0", "many", "0", 7200, "1", true, {false, false, 12, 90}},
        {"without a threshold nothing is marked", "99", std::nullopt, 60, "1", true, {false, false, 30, 90}},
        {"no picture widens the title", "0", std::nullopt, 7200, "1", false, {false, false, 30, 200}},
        {"an auction is never widened", "11", "10", 7200, "9", false, {true, true, 30, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SharePlateTitleLayout layout = sharePlateTitleLayout(*row(c.comments, c.hot, c.updatedAgo, c.donationType),
                                                                   c.hasPicture);
        EXPECT_EQ(layout.marksShown, c.expected.marksShown);
        EXPECT_EQ(layout.hot, c.expected.hot);
        EXPECT_EQ(layout.titleX, c.expected.titleX);
        EXPECT_EQ(layout.widthAdded, c.expected.widthAdded);
    }
}

TEST(ChannelRow, TheTagIsStyledByPositionEvenWhenTheTitleIsInsideIt) {
    struct Case {
        const char* name;
        std::string shareType, donationType, sectionName, category, title;
        std::string text;
        Color tagColor;
    };
    // The tag's text comes from the section for stories and auctions, and from the first category
    // for other goods, with the section as fallback. The auction has the category 图书 and still
    // shows 竞拍. The title 闲 also occurs inside its own tag [闲置], so styling by a text search would
    // hit the tag first.
    const Case cases[] = {
        {"a story takes the section in orange", "STORY", "0", "故事", "", "吉他", "[故事] 吉他", Color::rgb(250, 117, 9)},
        {"an auction takes the section in red", "GOODS", "9", "竞拍", "图书", "金庸", "[竞拍] 金庸", Color::rgb(208, 2, 27)},
        {"goods take their first category in blue", "GOODS", "1", "闲置", "家居", "台灯", "[家居] 台灯", Color::rgb(54, 144, 255)},
        {"goods without a category take the section", "GOODS", "1", "闲置", "", "闲", "[闲置] 闲", Color::rgb(54, 144, 255)},
        {"an empty section shows the bare title", "GOODS", "1", "", "家居", "台灯", "台灯", Color::black()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelPlateListModel model;
        model.shareType = c.shareType;
        model.donationType = c.donationType;
        model.sectionName = c.sectionName;
        model.title = c.title;
        // With no category in the case the model's field stays unset, which is how the fallback to
        // the section is reached.
        if (!c.category.empty()) model.category = Value::array({Value(c.category)});
        const AttributedText text = sharePlateTitleText(model, "FZLTXHJW--GB1-0", 12, 15, false);
        EXPECT_EQ(text.text, c.text);
        // An empty section drops the tag even though this case has a category, and the bare title
        // carries no runs, so the checks by index below must be skipped.
        if (c.sectionName.empty()) {
            EXPECT_TRUE(text.runs.empty());
            continue;
        }
        // The tag with its brackets, then the title after the blank, whatever the title's text.
        const std::size_t tagLength = utf16Length(text.text.substr(0, text.text.find(']') + 1));
        ASSERT_GE(text.runs.size(), 2u);
        // Ranges are a start and a length in UTF-16 units, while the closing bracket is found by
        // byte, hence the conversion. [家居] is 4 units long.
        EXPECT_EQ(text.runs[0].range, (Range{0, tagLength}));
        EXPECT_EQ(text.runs[0].color, c.tagColor);
        const TextRun& titleRun = text.runs[2];
        // The extra 1 steps over the blank. For "[闲置] 闲" the title run is therefore start 5,
        // length 1, and not the 闲 at position 1 inside the tag.
        EXPECT_EQ(titleRun.range, (Range{tagLength + 1, utf16Length(c.title)}));
        EXPECT_EQ(titleRun.color, Color::black());
    }
}

TEST(ChannelRow, TheCountDownTicksOnTheClockAndShowsFarEndsByTheirDays) {
    struct Case {
        const char* name;
        double secondsAhead;
        std::string shown;
    };
    // From a day upwards only days and hours are shown: 5 * 86400 + 3 * 3600 + 10 seconds reads
    // 05天03小时, and the 10 seconds are dropped. Days are not wrapped into months, so forty stay 40.
    // Half a second ahead already reads as ended.
    const Case cases[] = {
        {"five seconds", 5, "05秒后结束"},
        {"half a second", 0.5, "已经结束"},
        {"past", -30, "已经结束"},
        {"five days three hours", 5 * 86400 + 3 * 3600 + 10, "05天03小时后结束"},
        {"forty days", 40 * 86400 + 30, "40天00小时后结束"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = SharePlateTableViewCell::SharePlateTableViewCellNib("HomePlateTable");
        auto auction = row("0", "10", 7200, "9");
        auction->auctionEndTime = serverTime(c.secondsAhead);
        cell->setItem(auction);
        EXPECT_EQ(cell->endTimerLabel->attributedText().text, c.shown);
        // The timer runs for an auction that is already over too, so its presence does not tell
        // whether time is left.
        EXPECT_TRUE(cell->hasEndTimeTimer());
    }
    // Five seconds ahead, one tick later four are left; after the end it reads ended.
    auto cell = SharePlateTableViewCell::SharePlateTableViewCellNib("HomePlateTable");
    auto auction = row("0", "10", 7200, "9");
    auction->auctionEndTime = serverTime(5);
    cell->setItem(auction);
    RunLoop::main().advance(1.0);
    EXPECT_EQ(cell->endTimerLabel->attributedText().text, "04秒后结束");
    // This makes six seconds in all, one past the end; the label must settle on the ended text and
    // not count below zero.
    RunLoop::main().advance(5.0);
    EXPECT_EQ(cell->endTimerLabel->attributedText().text, "已经结束");
}

TEST(ChannelRow, ARefilledRowShowsNothingOfTheAuctionAndAFreedRowStopsItsTimer) {
    auto cell = SharePlateTableViewCell::SharePlateTableViewCellNib("HomePlateTable");
    auto auction = row("0", "10", 7200, "9");
    auction->auctionEndTime = serverTime(3600);
    cell->setItem(auction);
    ASSERT_FALSE(cell->endTimerLabel->attributedText().text.empty());
    // The same cell now gets an ordinary row, as when a table reuses it. The label must be emptied
    // at once, and the old auction's timer must not write into it again.
    cell->setItem(row("0", "10", 7200, "1"));
    EXPECT_TRUE(cell->endTimerLabel->attributedText().text.empty());
    RunLoop::main().advance(2.0);
    EXPECT_TRUE(cell->endTimerLabel->attributedText().text.empty()) << "ticks change nothing";

    // A row in a list that lets it go stops counting; a freed row leaves no timer behind.
    auto list = std::make_shared<View>();
    list->addSubview(cell);
    // Filling the cell with the auction again has to start a new count-down after the ordinary row
    // ended the first.
    cell->setItem(auction);
    EXPECT_TRUE(cell->hasEndTimeTimer());
    cell->removeFromSuperview();
    EXPECT_FALSE(cell->hasEndTimeTimer());
    // Filled outside any list, the cell counts again. Since the list has let it go, the local
    // pointer is the only owner left in this test, and dropping it shows whether the timer holds
    // the row too.
    cell->setItem(auction);
    std::weak_ptr<SharePlateTableViewCell> weak = cell;
    cell.reset();
    EXPECT_TRUE(weak.expired()) << "the timer keeps no row alive";
    // Runs the clock past the next ticks with the row gone: a timer left behind would fire here on
    // a freed cell.
    RunLoop::main().advance(2.0);
}

TEST(ChannelRow, ASaleRowShowsAtMostFourPicturesAndClearsTheRest) {
    auto cell = PrialprodTableViewCell::PrialprodTableViewCellNib("HomeListTable");
    auto sale = row("3", "10", 600, "8");
    sale->category = Value::array({Value("数码")});
    sale->imgs = Value::array();
    // Six pictures are more than the row has places for, so the first fill also covers the
    // surplus.
    for (int i = 0; i < 6; ++i) sale->imgs.append(Value("http://example.invalid/" + std::to_string(i) + ".png"));
    cell->setItem(sale);
    EXPECT_EQ(cell->titleLabel->attributedText().text, "[数码] 台灯");
    // The same sale goes back into the same cell with two pictures. The first fill used all the
    // places, so the third and fourth, at indexes 2 and 3, must be emptied and not keep what they
    // had.
    sale->imgs = Value::array({Value("http://example.invalid/a.png"), Value("http://example.invalid/b.png")});
    cell->setItem(sale);
    EXPECT_EQ(cell->pictures[2]->image(), nullptr);
    EXPECT_EQ(cell->pictures[3]->image(), nullptr);
}

}  // namespace
}  // namespace kv::test

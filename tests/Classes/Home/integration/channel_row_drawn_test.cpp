// A channel's rows as a member reads them on the first tab: a share older
// than a week shows its time as a date, the longest time text a row has, and
// the praise count beside it still reads whole, clear of the comment icon;
// a wide praise count hides neither the comment count nor the time.
#include "home_support.h"

#include "../../../support/DrawnWhole.h"
#include "Foundation/ShareDate.h"
#include "Home/SharePlateTableViewCell.h"
#include "foundation/Clock.h"
#include "ui/DrawnLayout.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TextLayout.h"
#include "ui/TextPlacement.h"

namespace kv::test {
namespace {

struct Row {
    const char* id;
    const char* praise;
    const char* comments;
    bool picture;
};

class ChannelRowDrawn : public HomeLoopbackTest {
  protected:
    // The channel on the first tab listing `rows`, each a share of a month
    // ago (its time reads as a date), as the member sees it.
    void showDatedRows(const std::vector<Row>& rows, const std::string& shotName) {
        storeChoice("GOODS", "11", "闲置");
        logInStored("10001", "T-10001");
        const std::string monthAgo = ShareDate::detailTimeStringFromDate(kv::now().addingSeconds(-30 * 86400.0));
        Value shares = Value::array();
        for (const Row& r : rows) {
            shares.append(Value::dictionary(
                {{"shareInfo", Value::dictionary({{"id", r.id},
                                                  {"title", std::string("旧物") + r.id},
                                                  {"firstImg", r.picture ? server->baseUrl() + "pic.jpg" : ""},
                                                  {"updateTm", monthAgo},
                                                  {"shareType", "GOODS"},
                                                  {"donationType", "1"},
                                                  {"sectionName", "闲置"}})},
                 {"donatorInfo", Value::dictionary({{"nickName", std::string("会员") + r.id}, {"img", ""}})},
                 {"commetNum", r.comments},
                 {"praiseNum", r.praise}}));
        }
        server->answer(ApiType::ChannelHeader, ScriptedAnswer::envelope(channelHeader("GOODS", "11")));
        server->answer(
            ApiType::ChannelShares,
            ScriptedAnswer::envelope(Value::dictionary({{"hotCondition", "100"}, {"channelShares", shares}})));
        server->answer(ApiType::ChannelTemplates, ScriptedAnswer::envelope(templateList({"ADV"})));
        showApp();
        ASSERT_TRUE(waitForRequests(ApiType::ChannelShares, 1));
        ASSERT_TRUE(app->driver->waitForText(std::string("会员") + rows.front().id));
        app->driver->settle();
        ASSERT_TRUE(app->driver->screenshot(outputDirectory() + "/" + shotName + ".png").ok());
    }
    // The shown row whose praise count reads `praise`.
    std::shared_ptr<SharePlateTableViewCell> rowPraised(const std::string& praise) const {
        for (const auto& visible : page->_tableView->visibleCells()) {
            auto plate = std::dynamic_pointer_cast<SharePlateTableViewCell>(visible);
            if (plate && plate->suppotLabel->text() == praise) return plate;
        }
        return nullptr;
    }
};

TEST_F(ChannelRowDrawn, ADatedRowShowsItsPraiseCountWholeBesideTheCommentIcon) {
    const std::vector<Row> rows{{"1", "15", "7", true}, {"2", "108", "12", true}, {"3", "2046", "9", false}};
    showDatedRows(rows, "channel_dated_rows");
    ASSERT_FALSE(HasFatalFailure());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.praise);
        auto cell = rowPraised(r.praise);
        ASSERT_TRUE(cell);
        ASSERT_NE(cell->timeLabel->text().find('-'), std::string::npos)
            << "a date: " << cell->timeLabel->text();
        const Rect icon = cell->commentImage->convertRectTo(cell->commentImage->bounds(), nullptr);
        EXPECT_TRUE(drawnWhole(*app->driver, r.praise, {icon})) << "the praise count under the comment icon";
        EXPECT_TRUE(drawnWhole(*app->driver, cell->timeLabel->text(), {icon}));
        if (r.picture) {
            const Rect picture = cell->plateImageView->convertRectTo(cell->plateImageView->bounds(), nullptr);
            EXPECT_TRUE(drawnWhole(*app->driver, cell->timeLabel->text(), {picture}));
        }
    }
}

// Five- and six-digit praise counts push the comment icon and the time to
// the right: nothing gives way. Every row shows the icon and its time text,
// the comment count at its start whole; where the room left is too narrow
// even at the least size the time ends in "…".
TEST_F(ChannelRowDrawn, AWidePraiseCountHidesNeitherTheCommentCountNorTheTime) {
    struct Case {
        Row row;
        bool ellipsized;
    };
    const std::vector<Case> cases{{{"4", "2046", "123", true}, true},
                                  {{"5", "99999", "9999", true}, true},
                                  {{"6", "123456", "9999", true}, true},
                                  {{"7", "234567", "9999", false}, false}};
    std::vector<Row> rows;
    for (const Case& c : cases) rows.push_back(c.row);
    showDatedRows(rows, "channel_wide_counts");
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<DrawnLayoutFinding> findings = checkDrawnLayout(*app->window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.praise);
        auto cell = rowPraised(c.row.praise);
        ASSERT_TRUE(cell);
        const Label& time = *cell->timeLabel;
        const std::string& text = time.text();
        ASSERT_EQ(text.rfind(std::string(c.row.comments) + " | ", 0), 0u) << text;
        // Drawn: the icon, the praise count clear of it, the time clear of the icon and the picture.
        ASSERT_FALSE(cell->commentImage->isHidden()) << "the comment icon is drawn";
        const Rect icon = cell->commentImage->convertRectTo(cell->commentImage->bounds(), nullptr);
        EXPECT_TRUE(app->window->bounds().contains(icon));
        EXPECT_TRUE(drawnWhole(*app->driver, c.row.praise, {icon}));
        std::vector<Rect> over{icon};
        if (c.row.picture)
            over.push_back(cell->plateImageView->convertRectTo(cell->plateImageView->bounds(), nullptr));
        const ScreenText* shown = nullptr;
        const auto texts = app->driver->visibleTexts();
        for (const ScreenText& t : texts)
            if (t.view.get() == &time) shown = &t;
        ASSERT_TRUE(shown) << "the time is on screen: " << text;
        const DrawnTextPlacement placed = placeDrawnText(time.attributedText(), time.effectiveStyle(time.bounds().width()),
                                                         time.bounds(), TextVerticalAlignment::Center);
        EXPECT_EQ(placed.ellipsized, c.ellipsized) << text << " in " << time.bounds().width() << " points";
        EXPECT_FALSE(placed.leftOut && !placed.ellipsized) << "cut with no …";
        const Rect ink = time.convertRectTo(placed.ink, nullptr);
        for (const Rect& r : over) {
            const Rect common = r.intersection(ink);
            EXPECT_TRUE(common.isNull() || common.width() <= 0.5 || common.height() <= 0.5)
                << text << " drawn under x " << r.minX() << "-" << r.maxX();
        }
        // The comment count and its bar stand whole before the "…".
        const Font drawnFont = time.effectiveStyle(time.bounds().width()).font;
        EXPECT_LE(measureText(std::string(c.row.comments) + " | …", drawnFont).width, time.bounds().width())
            << "the comment count is cut";
        for (const DrawnLayoutFinding& f : findings)
            EXPECT_NE(f.text, text) << f.describe();
    }
}

}  // namespace
}  // namespace kv::test

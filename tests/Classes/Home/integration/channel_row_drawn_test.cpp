// A channel's rows as a member reads them on the first tab: a share older
// than a week shows its time as a date, the longest time text a row has, and
// the praise count beside it still reads whole, clear of the comment icon.
#include "home_support.h"

#include "../../../support/DrawnWhole.h"
#include "Foundation/ShareDate.h"
#include "Home/SharePlateTableViewCell.h"
#include "foundation/Clock.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

namespace kv::test {
namespace {

class ChannelRowDrawn : public HomeLoopbackTest {};

TEST_F(ChannelRowDrawn, ADatedRowShowsItsPraiseCountWholeBesideTheCommentIcon) {
    struct Row {
        const char* id;
        const char* praise;
        const char* comments;
        bool picture;
    };
    const std::vector<Row> rows{{"1", "15", "7", true}, {"2", "108", "12", true}, {"3", "2046", "9", false}};
    storeChoice("GOODS", "11", "闲置");
    logInStored("10001", "T-10001");
    // A month before the clock's now: the time reads as a date.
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
    ASSERT_TRUE(app->driver->waitForText("会员1"));
    app->driver->settle();
    ASSERT_TRUE(app->driver->screenshot(outputDirectory() + "/channel_dated_rows.png").ok());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.praise);
        std::shared_ptr<SharePlateTableViewCell> cell;
        for (const auto& visible : page->_tableView->visibleCells()) {
            auto plate = std::dynamic_pointer_cast<SharePlateTableViewCell>(visible);
            if (plate && plate->suppotLabel->text() == r.praise) cell = plate;
        }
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

}  // namespace
}  // namespace kv::test

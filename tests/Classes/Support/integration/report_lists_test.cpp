// The report and appeal lists: a page counts only once it came (a failed page
// is asked again), a failed pull-down keeps the member's reports, rows read as
// the service describes the cases, and a row opens its detail.
#include "support_screen_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Foundation/PullingDelegate.h"
#include "Support/AppealViewController.h"
#include "Support/ReportContents.h"
#include "media/Bitmap.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/ListDriving.h"
#include "ui/MarkupLabel.h"

namespace kv::support_test {
namespace {

// Builds one record as the service sends it. The lists show state "1" as 待处理, and "4" as 无效举报; the
// detail test adds "3" as 已处理.
Value report(const std::string& state, const std::string& nick, const std::string& reason, const std::string& type = "USER") {
    Value r = Value::dictionary({{"state", state},
                                 {"informReason", reason},
                                 {"informType", "广告"},
                                 {"b_content", "旧书"},
                                 {"_type", type},
                                 {"_key", "k1"},
                                 {"updateAt", "20240101100000000"}});
    // An empty nick leaves the key out, so the tests meet a report without a nickname field and
    // not one with an empty name.
    if (!nick.empty()) r.set("b_nickName", nick);
    return r;
}

// Nicknames run from prefix0 upwards: 20 rows of "a" are a0 to a19, a full page at the list's page
// size of 20.
Value reportPage(int count, const std::string& prefix) {
    Array rows;
    for (int i = 0; i < count; ++i) rows.push_back(report("1", prefix + std::to_string(i), "理由"));
    return Value(rows);
}

// Whether the label, as the window draws it, ends in "…": the ink of its last
// few points lies low, on the baseline (three dots), while the rest of the
// line reaches up (a cut character or a clip would reach up there too).
bool drawnEndingInDots(const Driver& driver, const Label& label) {
    const auto shot = driver.snapshot();
    // Without a picture the answer is false, so the check that expects dots fails instead of
    // passing unseen.
    if (!shot) return false;
    const Bitmap& bitmap = shot->uprightBitmap();
    const double scale = shot->scale();
    const Rect r = label.convertRectTo(label.bounds(), nullptr);
    // The label's rectangle is in points and the bitmap in pixels, hence the scale on every edge.
    const int x0 = static_cast<int>(r.minX() * scale), x1 = static_cast<int>(r.maxX() * scale);
    const int y0 = static_cast<int>(r.minY() * scale), y1 = static_cast<int>(r.maxY() * scale);
    // The label's top left pixel is taken as the background, so it must lie clear of the text.
    const Rgba8 ground = bitmap.colorAt(x0, y0);
    auto ink = [&](int x, int y) {
        const Rgba8 c = bitmap.colorAt(x, y);
        // The three channel differences are added up. On white, a grey of 215 gives 3 × 40 = 120
        // and is not yet ink; 214 gives 123 and is.
        return std::abs(c.r - ground.r) + std::abs(c.g - ground.g) + std::abs(c.b - ground.b) > 120;
    };
    // The bounds start inside out, so the first ink pixel sets them all, and "last" stays left of
    // x0 when there is none.
    int top = y1, bottom = y0 - 1, last = x0 - 1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (ink(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                last = std::max(last, x);
            }
    // No ink, or ink at most four pixel rows high, is too little to tell low from high.
    if (last < x0 || bottom - top < 4) return false;
    // The band of the last character's width: "…" is as wide as one.
    const int band = static_cast<int>(label.font().pointSize() * 0.8 * scale);
    int bandTop = y1;
    for (int y = top; y <= bottom; ++y)
        for (int x = std::max(x0, last - band); x <= last; ++x)
            if (ink(x, y)) bandTop = std::min(bandTop, y);
    // With ink from row 100 to 120 the middle is 110, so the band's ink must begin at 111 or
    // lower. A full character there would reach up near 100 and fail.
    return bandTop > top + (bottom - top) / 2;
}

// Searches the view itself and then its subviews in depth, for a label whose whole text matches.
// It works on a cell in hand, whether or not the row is on the screen.
bool holdsText(const View& view, const std::string& text) {
    if (auto label = dynamic_cast<const Label*>(&view); label && label->text() == text) return true;
    for (const auto& sub : view.subviews())
        if (holdsText(*sub, text)) return true;
    return false;
}

class ReportLists : public SupportScreenFixture {
  protected:
    // Page numbers in the order they were asked for, with "" for a request that names none.
    // Comparing the whole list therefore checks the count of requests as well.
    std::vector<std::string> pages(int type) {
        std::vector<std::string> out;
        for (const auto& r : server->requestsOfType(type)) out.push_back(r.field("sPage").value_or(""));
        return out;
    }
    // A finger pulls the list down (0) or up past its end (1) and lets go.
    void drag(PagedRecordList& list, int pullType) {
        auto& table = *list.tableView();
        // Ten points past the threshold, so that letting go counts as a pull and not as a short
        // drag.
        const double released = pullType == 0 ? pullDown(table, pullingThreshold() + 10)
                                              : pullUp(table, pullingThreshold() + 10);
        ASSERT_FALSE(std::isnan(released)) << "the list could be pulled";
    }
    // The pull reaches the service and the list ends loading.
    void pull(PagedRecordList& list, int pullType, int apiType) {
        // Counted before the drag, since the request may go out as soon as the finger lifts.
        const std::size_t before = server->requestsOfType(apiType).size();
        drag(list, pullType);
        // Both conditions are needed: just after the drag the list may not be loading yet, and
        // once the request is out its answer may still be on the way.
        ASSERT_TRUE(until([&] { return server->requestsOfType(apiType).size() > before && !list.isLoading(); }));
        settleScrolling(*list.tableView());
        settle();
        driver->settle();
    }
};

TEST_F(ReportLists, OwnReportsPageOnSuccessOnlyAndAFailedPullDownKeepsTheRows) {
    server->answerOnce(ApiType::ReportList, ScriptedAnswer::envelope(Value::array(
                                                {report("1", "小王", "<b>发广告</b>"), report("4", "", "无效")})));
    auto list = ReportContents::init();
    open(list, ApiType::ReportList);
    ASSERT_TRUE(until([&] { return list->reportArr.size() == 2; }));
    const auto first = server->requestsOfType(ApiType::ReportList).front();
    EXPECT_EQ(first.field("type"), "INFORMER");
    EXPECT_EQ(first.field("pageSize"), "20");
    EXPECT_TRUE(driver->showsText("待处理"));
    EXPECT_TRUE(driver->showsText("无效举报"));
    EXPECT_TRUE(driver->showsText("举报昵称为“小王”的用户"));
    // The second report was built without a nickname, so its line has no quoted name.
    EXPECT_TRUE(driver->showsText("举报昵称为"));
    EXPECT_TRUE(driver->showsText("举报原因: <b>发广告</b>")) << "member text is shown, not read as markup";
    EXPECT_TRUE(list->searchEmptyTipsLabel()->isHidden());
    shot("own-reports");

    // Each failure hits a pull-up and then a pull-down. The two rows from the first page must
    // survive all six failed pulls.
    for (auto failure : {ScriptedAnswer::drop(), ScriptedAnswer::truncatedJson(),
                         ScriptedAnswer::envelope(Value::array(), 0, "失败")}) {
        server->answerOnce(ApiType::ReportList, failure);
        pull(*list, 1, ApiType::ReportList);
        server->answerOnce(ApiType::ReportList, failure);
        pull(*list, 0, ApiType::ReportList);
        EXPECT_EQ(list->reportArr.size(), 2u);
        EXPECT_FALSE(overlayOn(*list->view()));
    }
    server->answerOnce(ApiType::ReportList, ScriptedAnswer::envelope(Value::array({report("3", "小李", "x")})));
    pull(*list, 1, ApiType::ReportList);
    EXPECT_EQ(list->reportArr.size(), 3u);
    // The first load asks for page 1, the three failure rounds add "2", "1" each, and the good
    // pull-up ends with "2": eight in all. A failed page that counted would have made a later
    // pull-up ask for "3".
    EXPECT_EQ(pages(ApiType::ReportList), (std::vector<std::string>{"1", "2", "1", "2", "1", "2", "1", "2"}));

    // An empty page that did come is an answer, unlike the failures above: it clears the rows and
    // brings up the empty tips.
    server->answerOnce(ApiType::ReportList, ScriptedAnswer::envelope(Value::array()));
    pull(*list, 0, ApiType::ReportList);
    EXPECT_TRUE(list->reportArr.empty());
    EXPECT_FALSE(list->searchEmptyTipsLabel()->isHidden());
}

TEST_F(ReportLists, ReportsAgainstTheMemberAreNumberedAcrossPagesAndPullDownAsksNothing) {
    server->answerOnce(ApiType::ReportList, ScriptedAnswer::envelope(reportPage(20, "a")));
    auto list = ComplainMessageViewController::initWithNibName("ComplainMessageViewController", std::nullopt);
    open(list, ApiType::ReportList);
    ASSERT_TRUE(until([&] { return list->complainMessageArr.size() == 20; }));
    EXPECT_EQ(server->requestsOfType(ApiType::ReportList).front().field("type"), "B_INFORMED");
    shot("reports-against-me");
    server->answerOnce(ApiType::ReportList, ScriptedAnswer::drop());
    pull(*list, 1, ApiType::ReportList);
    server->answerOnce(ApiType::ReportList, ScriptedAnswer::envelope(reportPage(1, "b")));
    pull(*list, 1, ApiType::ReportList);
    // The dropped page 2 is asked for again, not skipped.
    EXPECT_EQ(pages(ApiType::ReportList), (std::vector<std::string>{"1", "2", "2"}));
    ASSERT_EQ(list->complainMessageArr.size(), 21u);
    auto& table = *list->complainMessageTableView();
    table.reloadData();
    // Row 20 is the only one of the second page, and it reads 21: the number is the row plus one
    // over the whole list and does not restart with a page. The cell is asked for directly, so no
    // scrolling is needed.
    EXPECT_TRUE(holdsText(*list->cellForRow(table, {0, 20}), "举报: 21"));
    EXPECT_TRUE(holdsText(*list->cellForRow(table, {0, 0}), "举报: 1"));
    // Uses drag and not pull, because pull waits for a new request and here none may come. The
    // settling afterwards gives a stray one time to show up in the count.
    drag(*list, 0);
    settleScrolling(*list->complainMessageTableView());
    settle();
    driver->settle();
    EXPECT_EQ(server->requestsOfType(ApiType::ReportList).size(), 3u);
    EXPECT_EQ(list->complainMessageArr.size(), 21u);

    // A report on a member opens its detail; one of an unknown kind nothing.
    tapRow(table, {0, 0});
    // The rows carry the default "_type" of "USER", the kind that has a detail to open.
    ASSERT_TRUE(until([&] { return top()->className() == "ReportParticulars"; }));
    EXPECT_TRUE(driver->showsText("  待处理"));
    shot("report-detail");
}

TEST_F(ReportLists, TheDetailShowsTheResultBoxOnlyForHandledReports) {
    struct Case {
        std::string state;
        std::string nick;
        std::string stateText;
        bool result;
    };
    const Case cases[] = {{"1", "小王", "  待处理", false}, {"3", "", "  已处理", true}, {"4", "小王", "  无效举报", true}};
    for (const auto& c : cases) {
        auto detail = ReportParticulars::initWithNibName("ReportParticulars");
        Value d = report(c.state, c.nick, "很长的理由");
        // Every case has a reply, the unhandled one too, so a hidden result box follows from the
        // state and not from a missing text.
        d.set("reply", "已删除该内容");
        // The model is handed over before the push, as the labels are read straight after it.
        detail->setReportModel(ReportModel::initWithDic(d));
        push(detail);
        EXPECT_EQ(detail->detail->stateLabel->text(), c.stateText);
        // The two leading spaces belong to the label's text, so a report without a nickname leaves
        // just those two.
        EXPECT_EQ(detail->detail->userLabel->text(), c.nick.empty() ? "  " : "  " + c.nick);
        EXPECT_EQ(detail->detail->resultView->isHidden(), !c.result);
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(ReportLists, AppealsPageOnSuccessAndOpenTheirDetail) {
    const std::string why = "账号被误封，我一直按规定分享物品，从来没有发过广告，也没有骂过人，请帮我查一查";
    // One record serves as the list's row and later as the detail's answer. It names no nickname,
    // which both screens must cope with.
    const Value appeal = Value::dictionary({{"id", "a1"},
                                            {"context", why},
                                            {"state", "finish"},
                                            {"disposeContext", "已解封"},
                                            {"createTm", "20240101100000000"}});
    // Appeals arrive under "appealInfos", whereas the report list is a bare array.
    server->answerOnce(ApiType::AppealList, ScriptedAnswer::envelope(Value::dictionary({{"appealInfos", Value::array({appeal})}})));
    auto list = AppealContents::init();
    open(list, ApiType::AppealList);
    ASSERT_TRUE(until([&] { return list->appealArr.size() == 1; }));
    EXPECT_TRUE(driver->showsText("申诉: 1"));
    EXPECT_TRUE(driver->showsText("申诉昵称为"));
    EXPECT_TRUE(driver->showsText("已处理"));
    // The reason keeps to one line and ends in "…" when it is longer.
    auto reason = std::dynamic_pointer_cast<Label>(driver->findByText("申诉理由: " + why));
    ASSERT_TRUE(reason);
    ASSERT_TRUE(driver->isVisible(*reason));
    const Size box = reason->bounds().size;
    // Lays the text out again with the label's own style and size, to get the line count and the
    // cut as numbers. The pixel check below then shows how the cut looks.
    const TextFrame drawn = layoutText(reason->attributedText(), reason->effectiveStyle(box.width), box);
    EXPECT_EQ(drawn.lineCount, 1) << "the reason is drawn on one line";
    EXPECT_TRUE(drawn.truncated) << "and cut";
    EXPECT_LE(drawn.lastLine.maxX(), box.width) << "inside its place";
    EXPECT_TRUE(drawnEndingInDots(*driver, *reason)) << "the cut is drawn as \"…\"";
    shot("appeal-list");
    server->answerOnce(ApiType::AppealList, ScriptedAnswer::drop());
    pull(*list, 1, ApiType::AppealList);
    server->answerOnce(ApiType::AppealList, ScriptedAnswer::envelope(Value::dictionary({{"appealInfos", Value::array()}})));
    pull(*list, 1, ApiType::AppealList);
    // The failed page 2 is asked for again, and an empty page is a valid answer to it.
    EXPECT_EQ(pages(ApiType::AppealList), (std::vector<std::string>{"1", "2", "2"}));

    server->answer(ApiType::AppealDetail, ScriptedAnswer::envelope(appeal));
    tapRow(*list->appealContentTableView(), {0, 0});
    ASSERT_TRUE(until([&] { return server->requestsOfType(ApiType::AppealDetail).size() == 1; }));
    // The id must travel from the tapped row into the detail request.
    EXPECT_EQ(server->requestsOfType(ApiType::AppealDetail).front().field("id"), "a1");
    auto detail = std::dynamic_pointer_cast<AppealParticulars>(navigation->topViewController());
    ASSERT_TRUE(detail);
    // The wait above ends when the request is out, before its answer is shown, so the label's text
    // is awaited as well.
    ASSERT_TRUE(until([&] { return detail->detail->stateLabel->text() == "  已处理"; }));
    EXPECT_EQ(detail->detail->userLabel->text(), "  ");
    // An appeal in state "finish" counts as handled and shows its result box, as reports in state
    // "3" do.
    EXPECT_FALSE(detail->detail->resultView->isHidden());
    EXPECT_TRUE(driver->showsText("  已解封"));
    shot("appeal-detail");
}

}  // namespace
}  // namespace kv::support_test

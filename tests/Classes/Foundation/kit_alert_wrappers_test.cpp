// The alert and action-sheet wrappers: the platform's button order, the
// tapped index (and a sheet's title) reported once through the one
// completion when the box is tapped through the driver; nothing when code
// dismisses it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Foundation/SimplifyAlertView.h"
#include "foundation/RunLoop.h"
#include "ui/AlertDriving.h"
#include "ui/Driver.h"
#include "ui/Window.h"

namespace {

using kv::SimplifyActionSheet;
using kv::SimplifyAlertView;
using kv::Value;

// The two arguments of one sheet completion, kept so that a test can check both the values and the
// number of calls.
struct Report {
    long index;
    std::string title;
};

// Runs on a manual clock, so nothing timed happens until settle() moves it. The driver is made
// without a window; boxes are found and pressed through the kv::driving helpers.
class KitAlertWrappersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kv::RunLoop::main().useManualClock();
        window_ = std::make_shared<kv::Window>();
        window_->makeKeyAndVisible();
    }
    // Called after a box is shown and again after it is pressed or dismissed, so that timed work
    // due within this step is done before the next check.
    void settle() { kv::RunLoop::main().advance(1.0); }

    std::shared_ptr<kv::Window> window_;
    kv::Driver driver_{nullptr};
};

// One alert to build and one button to tap. An empty cancel means that no cancel button is made,
// which shifts the other buttons down by one index.
struct AlertCase {
    const char* name;
    std::optional<std::string> cancel;
    std::vector<Value> others;
    std::vector<std::string> buttons;  // in index order
    std::string tap;
    long expected;
};

TEST_F(KitAlertWrappersTest, AlertReportsThePlatformIndexOnce) {
    // The cancel button takes index 0 and the others follow from 1; without it they start at 0, so
    // 确认 alone reports 0. In the last case 7 is skipped and the empty value ends the list, so 丙 is
    // dropped and 乙 lands on index 2.
    const std::vector<AlertCase> cases = {
        {"cancel and confirm: confirm", "取消", {Value("确定")}, {"取消", "确定"}, "确定", 1},
        {"cancel and confirm: cancel", "取消", {Value("确定")}, {"取消", "确定"}, "取消", 0},
        {"push alert", "忽略", {Value("去看看")}, {"忽略", "去看看"}, "去看看", 1},
        {"no cancel title", std::nullopt, {Value("确认")}, {"确认"}, "确认", 0},
        // Nothing after the absent first title is read.
        {"cancel only", "确定", {Value(), Value("不读")}, {"确定"}, "确定", 0},
        // Values that are not texts are left out.
        {"non-text skipped",
         "取消",
         {Value("甲"), Value(7), Value("乙"), Value(), Value("丙")},
         {"取消", "甲", "乙"},
         "乙",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<long> reports;
        // The callback holds a reference to this round's list, so the box has to be finished with
        // before the round ends.
        SimplifyAlertView::alertWithTitle(
            "提示", "确定删除吗？", [&](long i) { reports.push_back(i); }, c.cancel, c.others);
        auto alert = kv::driving::topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(kv::driving::alertButtonTitles(*alert), c.buttons);
        // Looks each title up by index as well, since the callback reports an index and the caller
        // has to be able to trust that order.
        for (std::size_t i = 0; i < c.buttons.size(); ++i)
            EXPECT_EQ(alert->buttonTitleAtIndex(static_cast<long>(i)), c.buttons[i]);
        settle();
        ASSERT_TRUE(kv::driving::pressAlertButton(driver_, c.tap));
        settle();
        EXPECT_EQ(reports, std::vector<long>{c.expected});
        EXPECT_FALSE(kv::driving::topAlert());
        // A late second tap event for the same box calls nothing.
        SimplifyAlertView::shared()->alertViewClickedButtonAtIndex(*alert, 0);
        // The wrapper object is shared between boxes, so its handler can still be called after the
        // box is gone. The list staying at one entry shows that the completion was used up by the
        // first tap.
        EXPECT_EQ(reports.size(), 1u);
    }
}

TEST_F(KitAlertWrappersTest, AlertDismissedByCodeReportsNothing) {
    std::vector<long> reports;
    SimplifyAlertView::alertWithTitle(
        std::nullopt, "网络错误", [&](long i) { reports.push_back(i); }, "确定");
    auto alert = kv::driving::topAlert();
    ASSERT_TRUE(alert);
    // An absent title reads back as an empty string.
    EXPECT_EQ(alert->title(), "");
    // Index 0 is the 确定 button here, yet passing it in code is not a tap, so the callback must
    // stay silent.
    alert->dismissWithClickedButtonIndex(0, true);
    settle();
    EXPECT_TRUE(reports.empty()) << "nobody tapped a button";
    EXPECT_FALSE(kv::driving::topAlert());
}

TEST_F(KitAlertWrappersTest, AlertWithoutCallbackOnlyCloses) {
    // An empty callback is a valid argument: the tap must close the box without trying to call it.
    SimplifyAlertView::alertWithTitle("提示", std::nullopt, nullptr, "取消", {Value("确定")});
    settle();
    ASSERT_TRUE(kv::driving::pressAlertButton(driver_, "确定"));
    settle();
    EXPECT_FALSE(kv::driving::topAlert());
}

TEST_F(KitAlertWrappersTest, SheetWithDestructiveAndCancel) {
    struct Case {
        std::string tap;
        long index;
    };
    // The destructive button comes first and the cancel button after it, although the cancel text
    // is the earlier argument: 举报 is 0 and 取消 is 1.
    for (const Case& c : {Case{"举报", 0}, Case{"取消", 1}}) {
        SCOPED_TRACE(c.tap);
        std::vector<Report> reports;
        // Counts calls of the show callback. The wrapper builds the sheet but leaves it to this
        // callback to put it on screen.
        int shown = 0;
        SimplifyActionSheet::actionSheetWithTitle(
            std::nullopt, "取消",
            [&](const std::shared_ptr<kv::ActionSheet>& sheet) {
                ++shown;
                sheet->showInView(*window_);
            },
            [&](long i, const std::string& t) {
                reports.push_back({i, t});
            },
            "举报");
        EXPECT_EQ(shown, 1);  // called before the builder returns
        auto sheet = kv::driving::topSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
        EXPECT_EQ(sheet->cancelButtonIndex(), 1);
        settle();
        ASSERT_TRUE(kv::driving::pressSheetButton(driver_, c.tap));
        settle();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].index, c.index);
        EXPECT_EQ(reports[0].title, c.tap);
        // Repeats the tap by calling the shared handler directly. It names index 0 in both rounds,
        // so a second report would be caught whichever button was pressed first.
        SimplifyActionSheet::shared()->actionSheetClickedButtonAtIndex(*sheet, 0);
        EXPECT_EQ(reports.size(), 1u);
    }
}

TEST_F(KitAlertWrappersTest, CommentSheetOrderAndTheCallersCancelIndex) {
    std::vector<Report> reports;
    SimplifyActionSheet::actionSheetWithTitle(
        std::nullopt, "回复张三",
        [&](const std::shared_ptr<kv::ActionSheet>& sheet) {
            // The cancel argument is used here for the reply text, which gets index 1, while the
            // real 取消 is an extra button at index 2. The caller therefore moves the cancel role to
            // 2 before the sheet is shown.
            sheet->setCancelButtonIndex(2);
            sheet->showInView(*window_);
        },
        [&](long i, const std::string& t) {
            reports.push_back({i, t});
        },
        "举报", {Value("取消")});
    auto sheet = kv::driving::topSheet();
    ASSERT_TRUE(sheet);
    // The order is destructive, cancel argument, then extra buttons; the index passed to
    // setCancelButtonIndex depends on it.
    EXPECT_EQ(kv::driving::sheetButtonTitles(*sheet), (std::vector<std::string>{"举报", "回复张三", "取消"}));
    settle();
    ASSERT_TRUE(kv::driving::pressSheetButton(driver_, "回复张三"));
    settle();
    ASSERT_EQ(reports.size(), 1u);
    // The reply button sits in the cancel argument's place but is still reported with its own
    // index when tapped.
    EXPECT_EQ(reports[0].index, 1);
}

// This builder takes all titles as one list and the two roles as separate indexes, destructive
// first and cancel second. The -1 stands for no destructive button, and the 2 marks 取消.
TEST_F(KitAlertWrappersTest, ArrayBuilderSetsTheIndexesItIsGiven) {
    for (long tapped : {0L, 1L, 2L}) {
        SCOPED_TRACE(tapped);
        std::vector<Report> reports;
        const std::vector<std::string> titles = {"拍照", "从相册选择", "取消"};
        SimplifyActionSheet::actionSheetWithTitle(
            std::nullopt, titles,
            [&](const std::shared_ptr<kv::ActionSheet>& sheet) { sheet->showInView(*window_); },
            [&](long i, const std::string& t) {
                reports.push_back({i, t});
            },
            -1, 2);
        auto sheet = kv::driving::topSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->cancelButtonIndex(), 2);
        EXPECT_EQ(sheet->destructiveButtonIndex(), -1);
        settle();
        // Pressing by index covers each of the three positions, the cancel button included, and
        // the title reported must be the one at that position in the list.
        ASSERT_TRUE(kv::driving::pressSheetButtonAtIndex(driver_, tapped));
        settle();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].index, tapped);
        EXPECT_EQ(reports[0].title, titles[static_cast<std::size_t>(tapped)]);
    }
}

TEST_F(KitAlertWrappersTest, SheetDismissedByCodeReportsNothing) {
    std::vector<Report> reports;
    // A report sheet: index 0 would read as "举报".
    SimplifyActionSheet::actionSheetWithTitle(
        std::nullopt, std::vector<std::string>{"举报", "取消"},
        [&](const std::shared_ptr<kv::ActionSheet>& sheet) { sheet->showInView(*window_); },
        [&](long i, const std::string& t) {
            reports.push_back({i, t});
        },
        0, 1);
    auto sheet = kv::driving::topSheet();
    ASSERT_TRUE(sheet);
    // The index given in code is that of the destructive button, so a dismissal passed on as a
    // choice would look like a report the user never made.
    sheet->dismissWithClickedButtonIndex(0, true);
    settle();
    EXPECT_TRUE(reports.empty()) << "nobody chose 举报";
    EXPECT_FALSE(kv::driving::topSheet());
}

}  // namespace

// What the support screens compute without the service: the report form's
// quotation and prompt, the credit report's rates, the length counter and
// the record readings of the report and appeal lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Items/DonationModel.h"
#include "Support/AcreditReportVC.h"
#include "Support/AppealViewController.h"
#include "Support/ComplainViewController.h"
#include "Support/InputLengthLimit.h"
#include "Support/ReportContents.h"
#include "foundation/Text.h"
#include "ui/TextView.h"

namespace kv {
namespace {

// Appends whole strings, so a multi-byte character such as "字" is never split; a count of zero or
// less gives an empty string.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// The limit of fifty counts UTF-16 units. Fifty "字" pass unchanged and a fifty-first turns into
// "……". In the emoji case 49 letters plus the emoji's two units make 51, so a cut at 50 would
// halve the emoji; it is dropped whole and 49 letters remain.
TEST(ReportQuote, CleansCutsAtFiftyWholeCharactersAndTakesTheReplyMarkerOut) {
    struct Case {
        const char* name;
        std::string content;
        std::string quoted;
    };
    const Case cases[] = {
        {"plain", "好东西", "好东西"},
        {"trimmed and line ends removed", "  第一行\n第二行\r\n ", "第一行第二行"},
        {"exactly fifty", repeat("字", 50), repeat("字", 50)},
        {"fifty-one", repeat("字", 51), repeat("字", 50) + "……"},
        {"an emoji across the cut stays whole", repeat("a", 49) + "😀b", repeat("a", 49) + "……"},
        {"reply marker", "回复小王:[^_^]谢谢", "回复小王:谢谢"},
    };
    for (const auto& c : cases) EXPECT_EQ(ComplainViewController::quotedContent(c.content), c.quoted) << c.name;
}

TEST(ReportPrompt, EachKindHasItsTemplateAndMemberTextIsEscaped) {
    struct Case {
        const char* name;
        long index;
        bool withShare;
        std::string content;
        std::string prompt;
    };
    // The index alone does not settle the wording. 8001 depends on whether a share is attached,
    // and index 0 gives the member wording for the content "用户举报" but the reply wording for other
    // text, as the markup row shows.
    const Case cases[] = {
        {"share content", 8001, true, "旧书", "你正在举报“小王”分享内容“旧书”,请选择举报原因:"},
        {"8001 without a share is a reply", 8001, false, "旧书", "你正在举报“小王”回复“小李”的内容“旧书”,请选择举报原因:"},
        {"application reason", 8002, false, "想要", "你正在举报“小王”的申请理由内容“想要”,请选择举报原因:"},
        {"activity text", 8003, false, "活动", "你正在举报“小王”的发布内容“活动”,请选择举报原因:"},
        {"member", 0, false, "用户举报", "你正在举报用户“小王”,请选择举报原因:"},
        {"wish", 8004, false, "心愿", "你正在举报“小王”回复“小李”的内容“心愿”,请选择举报原因:"},
        {"markup in the text", 0, false, "<b>x</b>&", "你正在举报“小王”回复“小李”的内容“&lt;b&gt;x&lt;/b&gt;&amp;”,请选择举报原因:"},
    };
    for (const auto& c : cases) {
        // A new form for each case keeps the share set in the first row from leaking into the
        // second, which has the same index and expects the reply wording.
        ComplainViewController form;
        form.index = c.index;
        form.bcontent = c.content;
        form.bturename = "小王";
        form.turename = "小李";
        // An empty model is enough, since the prompt takes its names and text from the form's own
        // fields.
        if (c.withShare) form.itemModel = std::make_shared<DonationModel>();
        EXPECT_EQ(form.promptMarkup(), c.prompt) << c.name;
    }
}

TEST(CreditReport, RatesArePrintedFromSinglePrecision) {
    struct Case {
        Value counter;
        Value total;
        std::string rate;
    };
    // In single precision 1/3 times 100 prints as 33.333336, where double would print 33.333333.
    // Counters may come as numbers or numeric strings, and a zero or missing total gives a bare
    // "0" without a percent sign instead of dividing.
    const Case cases[] = {{Value(1), Value(3), "33.333336%"},  {Value(2), Value(3), "66.666672%"},
                          {Value("1"), Value("2"), "50.000000%"}, {Value(3), Value(4), "75.000000%"},
                          {Value(5), Value(0), "0"},             {Value(), Value(), "0"}};
    for (const auto& c : cases) EXPECT_EQ(AcreditReportVC::rate(c.counter, c.total), c.rate) << c.total.description();
}

TEST(CreditReport, RowsShowCountsAndRates) {
    AcreditReportVC report;
    // Counts arrive both as strings and as numbers, and the rows must read either.
    report.creditReportDict = Value::dictionary({{"donationCount", "0"},
                                                 {"rejectCollectCount", 2},
                                                 {"rejectShipmentsCount", "0"},
                                                 {"informCount", 1},
                                                 {"finishDonationCount", 0},
                                                 {"passDonationCount", 0}});
    // The first three rows are counts with "次"; the last two are rates, a bare "0" here because
    // there are no donations to divide by.
    const std::string expected[] = {"2次", "0次", "1次", "0", "0"};
    for (long row = 0; row < 5; ++row) EXPECT_EQ(report.valueForRow(row), expected[row]) << row;
}

TEST(LengthCounter, GreyThenRedThenTheMessage) {
    const InputLengthLimit limit{500, "请限制长度在%ld字以内哦"};
    struct Case {
        std::size_t length;
        std::string text;
        bool red;
    };
    // The counter shows what is left, 500 minus the length. Ten left is still grey, nine is red,
    // and at the limit itself the message replaces the number, so "0" is not shown.
    const Case cases[] = {{0, "500", false},   {490, "10", false}, {491, "9", true},
                          {499, "1", true},    {500, "请限制长度在500字以内哦", true},
                          {600, "请限制长度在500字以内哦", true}};
    for (const auto& c : cases) {
        const auto counter = limit.counter(c.length);
        EXPECT_EQ(counter.text, c.text) << c.length;
        EXPECT_EQ(counter.red, c.red) << c.length;
    }
}

TEST(LengthCounter, CutsWholeCharactersAndWaitsForTheComposition) {
    const InputLengthLimit limit{5, ""};
    TextView view;
    view.setText("abcd😀");  // six UTF-16 units: the emoji goes whole
    // Cutting at five units would split the emoji's pair, so the result stops at four.
    EXPECT_EQ(limit.cut(view), std::optional<std::string>("abcd"));
    view.setText("abcde");
    // Text exactly at the limit yields no value, meaning there is nothing to replace.
    EXPECT_FALSE(limit.cut(view));
    view.setText("abcde");
    // The caret goes to the end so that the composed letters land after "abcde"; elsewhere the
    // final cut would keep some of them.
    view.setSelectedRange(Range{5, 0});
    view.setMarkedText("ni", Range{2, 0});
    EXPECT_FALSE(limit.cut(view)) << "no cut while composing";
    view.unmarkText();
    // Once committed, "ni" counts as ordinary text: seven units are cut back to the first five.
    EXPECT_EQ(limit.cut(view), std::optional<std::string>("abcde"));
}

TEST(ReportRecords, StatesAndMissingKeys) {
    auto record = ReportModel::initWithDic(Value::dictionary({{"state", "4"}, {"b_content", Value::null()}}));
    // Stops the test here on a null record, since the next lines dereference it.
    ASSERT_TRUE(record);
    EXPECT_EQ(ReportModel::stateText(record->state), "无效举报");
    EXPECT_EQ(record->b_content, "");
    // Without a dictionary there is no record at all, whereas a null field inside one reads as
    // empty text.
    EXPECT_FALSE(ReportModel::initWithDic(Value()));
    EXPECT_EQ(AppealModel::stateText("processed"), "处理中");
    // An unknown state gives empty text, not an error.
    EXPECT_EQ(AppealModel::stateText("other"), "");
}

}  // namespace
}  // namespace kv

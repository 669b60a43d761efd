/*
 * Fetches a member's credit counters once, when the view loads, and shows them as a table of names
 * and figures. The table kRows drives everything: its order is the display order, and it says for
 * each row which counter to read and whether to print a count or a rate. The names are copied into
 * reportArray only after a successful answer, and since that array gives the row count, the table
 * stays empty until then and after a failure.
 */
#include "Support/AcreditReportVC.h"

#include <cstdio>

#include "Foundation/ErrorText.h"
#include "Foundation/Tool.h"
#include "Shell/UserModel.h"
#include "ui/Label.h"
#include "ui/ProgressOverlay.h"

namespace kv {

namespace {
constexpr const char kCellIdentifier[] = "AcreditReportCell";
const Color kPageColour = Color::rgb(245, 240, 235);
struct Row {
    const char* name;
    const char* counter;
    bool isRate;
};
// Names and figures are both looked up by position here, so moving an entry moves its name and its
// figure together.
constexpr Row kRows[] = {{"拒收物品", "rejectCollectCount", false},
                         {"拒发物品", "rejectShipmentsCount", false},
                         {"被人举报", "informCount", false},
                         {"成交比率", "finishDonationCount", true},
                         {"审核通过率", "passDonationCount", true}};
}  // namespace

// The table holds plain pointers to this controller and may outlive it if something else still
// shares it, so both are cleared. The table is null when the view was never loaded.
AcreditReportVC::~AcreditReportVC() {
    if (reportTableView) {
        reportTableView->setDataSource(nullptr);
        reportTableView->setDelegate(nullptr);
    }
}

std::string AcreditReportVC::rate(const Value& counter, const Value& donationCount) {
    const long total = donationCount.integerValue();
    // Keeps the division below from dividing by zero; this answer carries no percent sign.
    if (total == 0) return "0";
    // The quotient is narrowed to float before it is multiplied, and the printed digits depend on
    // that order. For example, 1 of 4 gives 0.25, then 25, and prints "25.000000%".
    const float quotient = static_cast<float>(static_cast<double>(counter.integerValue()) / static_cast<double>(total));
    const float percent = quotient * 100.0F;
    char text[64];
    std::snprintf(text, sizeof text, "%f%%", static_cast<double>(percent));
    return text;
}

// A row outside the table gives an empty text. A count row with 3 reads "3次", while a rate row
// divides its counter by "donationCount".
std::string AcreditReportVC::valueForRow(long row) const {
    if (row < 0 || row >= static_cast<long>(std::size(kRows))) return "";
    const Row& r = kRows[row];
    if (r.isRate) return rate(creditReportDict[r.counter], creditReportDict["donationCount"]);
    return creditReportDict[r.counter].stringValue() + "次";
}

void AcreditReportVC::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("信用报告");
    view()->setBackgroundColor(kPageColour);
    reportTableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    reportTableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    reportTableView->setBackgroundColor(kPageColour);
    reportTableView->setDataSource(this);
    reportTableView->setDelegate(this);
    view()->addSubview(reportTableView);

    ProgressOverlay::showAddedTo(*view(), true);
    // Read once, here, so an opener has to set userId before the view loads; a later change does
    // not fetch again.
    const std::string shown = userId.empty() ? UserModel::sharedUser()->userId().value_or("") : userId;
    std::weak_ptr<ViewController> weak = weak_from_this();
    UserModel::fetchUserReportWithId(shown, [weak](const Value& answer, const std::optional<Error>& error) {
        auto self = std::static_pointer_cast<AcreditReportVC>(weak.lock());
        if (!self) return;
        ProgressOverlay::hideAllFor(*self->view(), true);
        // A failure is said: a page of no rows alone would read as a report not made yet.
        if (error) {
            Tool::showTipsOnViewWithText(errorText(error));
            return;
        }
        // The dictionary and the names are both in place before the reload, because the reload
        // asks for the row count and the cells read the figures. Clearing first keeps the names
        // from being listed twice.
        self->creditReportDict = answer["res"];
        self->reportArray.clear();
        for (const Row& row : kRows) self->reportArray.emplace_back(row.name);
        self->reportTableView->reloadData();
    });
}

std::shared_ptr<TableViewCell> AcreditReportVC::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, kCellIdentifier);
        cell->setBackgroundColor(kPageColour);
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    cell->textLabel()->setText(row < reportArray.size() ? reportArray[row] : "");
    cell->detailTextLabel()->setText(valueForRow(indexPath.row));
    return cell;
}

}  // namespace kv

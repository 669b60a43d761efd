// The credit report ("信用报告") of a member: refused receipts and shipments,
// reports against the member, and the rates of completed and approved shares
// (API 108). Openers set `userId` for another member; empty means the
// current member.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class AcreditReportVC : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    static constexpr double kRowHeight = 60;
    static std::shared_ptr<AcreditReportVC> initWithNibName() { return std::make_shared<AcreditReportVC>(); }
    ~AcreditReportVC() override;

    void setUserId(std::string id) { userId = std::move(id); }
    std::string userId;
    // The "res" of the answer.
    Value creditReportDict;
    // The row names, once the answer came.
    std::vector<std::string> reportArray;
    std::shared_ptr<TableView> reportTableView;

    // "次" counts for rows 0 to 2, the rate for rows 3 and 4.
    std::string valueForRow(long row) const;
    // The counter over "donationCount" in percent, as the service's pages
    // print it (computed in single precision: 1 of 3 reads "33.333336%");
    // "0" when nothing was shared.
    static std::string rate(const Value& counter, const Value& donationCount);

    void viewDidLoad() override;
    long numberOfRows(TableView&, long) override { return static_cast<long>(reportArray.size()); }
    // A figure by its name.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override {
        if (indexPath.row < 0 || indexPath.row >= static_cast<long>(reportArray.size())) return {};
        return "figure:" + reportArray[static_cast<std::size_t>(indexPath.row)];
    }
    double heightForRow(TableView&, const IndexPath&) override { return kRowHeight; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView& table, const IndexPath& indexPath) override { table.deselectRow(indexPath, true); }
};

}  // namespace kv

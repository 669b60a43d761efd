// The member's reports: the record of one report (API 65 answers a page of
// them), the list of the reports the member made ("举报列表"), the list of
// reports against the member ("举报信息"), and the detail of one report
// ("举报详情"). The appeal list and detail are laid out by the same rules
// (Support/AppealViewController.h).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/ItemTableViewController.h"
#include "foundation/Value.h"
#include "ui/ViewController.h"

namespace kv {

class Label;
class MarkupLabel;
class ScrollView;
class View;

struct ReportModel {
    std::string _key;
    std::string _type;
    std::string b_content;
    std::string b_userId;
    std::string b_userName;
    std::string createAt;
    std::string informReason;
    std::string informType;
    std::string reply;
    std::string state;
    std::string updateAt;
    std::string userId;
    std::string userName;
    // Nothing for an answer element that is no dictionary.
    static std::shared_ptr<ReportModel> initWithDic(const Value& dictionary);
    // "待处理", "处理中", "已处理", "无效举报" for states "1" to "4".
    static std::string stateText(const std::string& state);
    // The report as a list names its row: the service sends it without an
    // id, so its kind, subject, author and time stand for it.
    std::string listItem() const { return "report:" + _type + "/" + _key + "/" + userId + "/" + createAt; }
};

// A list of records paged through one API type: a page counts only once it
// came, so a failed page is asked again; the pull-down of a list that asks
// anew replaces its rows only when the first page came.
class PagedRecordList : public ItemTableViewController {
  public:
    PagedRecordList(int apiType, std::string pageSize);
    // The page asked last that came; 0 before the first.
    long pageNum = 0;
    // The request of `page`; the subclass adds its records to its rows.
    void requestPage(long page, bool replace);
    bool isLoading() const { return pending_; }

  protected:
    virtual Value pageParameters(long page) const;
    // The answer's records; `replace` when they are the first page again.
    virtual void addRecords(const Value& answer, bool replace) = 0;
    // Shows or hides the empty label after a reload.
    void showEmptyLabel(bool empty);

  private:
    int apiType_;
    std::string pageSize_;
    bool pending_ = false;
};

class ReportContents : public PagedRecordList {
  public:
    static constexpr double kRowHeight = 110;
    static std::shared_ptr<ReportContents> init() { return std::make_shared<ReportContents>(); }
    ReportContents();

    std::vector<std::shared_ptr<ReportModel>> reportArr;
    const std::shared_ptr<TableView>& reportContentTableView() { return tableView(); }

    void viewDidLoad() override;
    void getReportList() { requestPage(pageNum + 1, false); }
    void refreshData() override { requestPage(1, true); }
    void loadMoreData() override { requestPage(pageNum + 1, false); }
    void nextToAppealView();

    long numberOfRows(TableView&, long) override { return static_cast<long>(reportArr.size()); }
    // The report (the service sends no id: its kind, subject, author and time).
    std::string itemForRow(TableView&, const IndexPath& indexPath) override {
        if (indexPath.row < 0 || indexPath.row >= static_cast<long>(reportArr.size())) return {};
        return reportArr[static_cast<std::size_t>(indexPath.row)]->listItem();
    }
    double heightForRow(TableView&, const IndexPath&) override { return kRowHeight; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;

  protected:
    Value pageParameters(long page) const override;
    void addRecords(const Value& answer, bool replace) override;
};

class ComplainMessageViewController : public PagedRecordList {
  public:
    static constexpr double kRowHeight = 100;
    // Built from the layout of that name; no bundle.
    static std::shared_ptr<ComplainMessageViewController> initWithNibName(
        const std::string& nibName, const std::optional<std::string>& bundle);
    ComplainMessageViewController();
    const std::string& nibName() const { return nibName_; }

    std::vector<std::shared_ptr<ReportModel>> complainMessageArr;
    const std::shared_ptr<TableView>& complainMessageTableView() { return tableView(); }

    void viewDidLoad() override;
    // The pull-down only redraws what is loaded.
    void refreshData() override { reloadData(); }
    void loadMoreData() override;

    long numberOfRows(TableView&, long) override { return static_cast<long>(complainMessageArr.size()); }
    // The complaint, as a report names its row.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override {
        if (indexPath.row < 0 || indexPath.row >= static_cast<long>(complainMessageArr.size())) return {};
        return complainMessageArr[static_cast<std::size_t>(indexPath.row)]->listItem();
    }
    double heightForRow(TableView&, const IndexPath&) override { return kRowHeight; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;

  protected:
    Value pageParameters(long page) const override;
    void addRecords(const Value& answer, bool replace) override;

  private:
    std::string nibName_;
};

// What the report and the appeal details show, laid out by one rule: the
// member, the kind, the state, the reason in its framed box and, once the
// case is handled, the service's result below it. Texts are escaped here.
class RecordDetailView {
  public:
    struct Content {
        std::string user;
        std::string kind;
        // Nothing leaves the state label as laid out.
        std::optional<std::string> state;
        // Nothing leaves the result views as laid out.
        std::optional<bool> showsResult;
        std::string reason;
        std::string result;
    };
    // `spacing` moves the result views that many points further down (the
    // appeal detail sits 2 points lower than the report detail).
    RecordDetailView(View& parent, double spacing);
    void fill(const Content& content);

    std::shared_ptr<ScrollView> scrollView;
    std::shared_ptr<View> contentView;
    std::shared_ptr<Label> userLabel;
    std::shared_ptr<Label> typeLabel;
    std::shared_ptr<Label> stateLabel;
    std::shared_ptr<Label> resultLabel;
    std::shared_ptr<MarkupLabel> reason;
    std::shared_ptr<MarkupLabel> result;
    std::shared_ptr<View> reasonView;
    std::shared_ptr<View> resultView;

  private:
    double spacing_;
};

class ReportParticulars : public ViewController {
  public:
    static std::shared_ptr<ReportParticulars> initWithNibName(const std::string& /*nibName*/) {
        return std::make_shared<ReportParticulars>();
    }
    std::shared_ptr<ReportModel> reportModel;
    void setReportModel(std::shared_ptr<ReportModel> model) { reportModel = std::move(model); }
    std::unique_ptr<RecordDetailView> detail;
    void viewDidLoad() override;
};

}  // namespace kv

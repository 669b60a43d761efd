// Account appeals: the record of one appeal, the appeal form ("账号申诉",
// API 107), the member's appeals ("申诉列表", API 126) and the detail of
// one appeal ("申诉详情", API 128). The form is also what a publishing,
// sharing or applying screen opens after a refusal the service numbered 1000.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "Support/InputLengthLimit.h"
#include "Support/ReportContents.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class Label;
class PlaceHolderTextView;
class ScrollView;
class TextField;

struct AppealModel {
    std::string appealContact;
    std::string appealContext;
    std::string appealCreateTm;
    std::string appealDisposeContext;
    std::string appealid;
    std::string appealNickName;
    std::string appealState;
    // Nothing for an answer that is no dictionary.
    static std::shared_ptr<AppealModel> initWithDic(const Value& dictionary);
    // "待处理", "处理中", "已处理" for "pending", "processed", "finish".
    static std::string stateText(const std::string& state);
};

class AppealViewController : public ViewController, public TextViewDelegate {
  public:
    static constexpr std::size_t kReasonLimit = 500;
    static constexpr std::size_t kReasonMinimum = 5;
    static std::shared_ptr<AppealViewController> initWithNibName(const std::string& nibName) {
        auto screen = std::make_shared<AppealViewController>();
        screen->nibName_ = nibName;
        return screen;
    }
    // As the receiver forms push it after a refusal the service numbered 1000.
    static std::shared_ptr<AppealViewController> initWithNibName() { return initWithNibName("AppealViewController"); }
    ~AppealViewController() override;
    const std::string& nibName() const { return nibName_; }

    std::shared_ptr<ScrollView> appealBrenlowScrollerView;
    std::shared_ptr<View> appealBrenlowTextView;
    std::shared_ptr<TextField> appealBrenlowText;
    std::shared_ptr<Button> appealSubmitBtn;
    std::shared_ptr<PlaceHolderTextView> placeHolderBrenlowTextView;
    std::shared_ptr<Label> reminingBrenlowCountLabel;
    InputLengthLimit limit{kReasonLimit, "请限制长度在%ld字以内哦"};

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void changeReminingInputTextAs(const std::string& text, bool red = false);
    void textViewDidChange(TextView& textView) override;
    void textFiledEditChanged();
    bool isValidToSubmit();
    void appealSubmitBtn_();
    // Typing ends with a touch on the page outside its fields and controls
    // (touchCloseKeyB) or with the contact field's return key (textFiledEditResign).
    void touchCloseKeyB();
    void textFiledEditResign();

  private:
    std::string nibName_;
    InFlightGuard appealGuard_;
};

class AppealContents : public PagedRecordList {
  public:
    static constexpr double kRowHeight = 118;
    static std::shared_ptr<AppealContents> init() { return std::make_shared<AppealContents>(); }
    AppealContents();

    std::vector<std::shared_ptr<AppealModel>> appealArr;
    const std::shared_ptr<TableView>& appealContentTableView() { return tableView(); }

    void viewDidLoad() override;
    void refreshData() override { reloadData(); }
    void loadMoreData() override;

    long numberOfRows(TableView&, long) override { return static_cast<long>(appealArr.size()); }
    // The appeal by its id.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override {
        if (indexPath.row < 0 || indexPath.row >= static_cast<long>(appealArr.size())) return {};
        return "appeal:" + appealArr[static_cast<std::size_t>(indexPath.row)]->appealid;
    }
    double heightForRow(TableView&, const IndexPath&) override { return kRowHeight; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;

  protected:
    void addRecords(const Value& answer, bool replace) override;
};

class AppealParticulars : public ViewController {
  public:
    static std::shared_ptr<AppealParticulars> initWithNibName(const std::string& /*nibName*/) {
        return std::make_shared<AppealParticulars>();
    }
    std::shared_ptr<AppealModel> appealModel;
    void setAppealModel(std::shared_ptr<AppealModel> model) { appealModel = std::move(model); }
    std::unique_ptr<RecordDetailView> detail;
    void viewDidLoad() override;
    void getReportList(const std::string& appealId);
    void drawViewLabel();
};

}  // namespace kv

// A member's received evaluations ("评价列表"): a header with the member's
// avatar, name, average stars, registration time, deals and bad reviews, and
// the evaluations with the evaluator's avatar and stars, name, time, text and
// photos. Pull down to refresh, pull up for the next page of 10.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Comments/WaitforCommentModel.h"
#include "Foundation/PullingDelegate.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class EvaluateViewController : public ViewController,
                               protected TableViewDataSource,
                               protected TableViewDelegate,
                               protected PullingDelegateProtocol {
  public:
    static std::shared_ptr<EvaluateViewController> init() { return std::make_shared<EvaluateViewController>(); }
    EvaluateViewController();
    ~EvaluateViewController() override;

    void viewDidLoad() override;
    void refreshView();
    void getNextPageView();
    void checkEvaluateAction(long row);
    void checkCommuntiy();
    static double rowHeight(const Value& entry);

    const std::vector<std::shared_ptr<EvaluateListModle>>& evaluateListArray() const { return pages_; }
    std::vector<Value> rows() const;
    long page() const { return page_; }
    const std::shared_ptr<TableView>& evaluateTableView() const { return table_; }

    void setCurrentUserId(std::string userId) { currentUserId = std::move(userId); }
    void setCurrentNickName(std::string name) { currentNickName = std::move(name); }

    std::string currentUserId;
    std::string currentNickName;

  protected:
    long numberOfRows(TableView&, long) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // An evaluation by its writer and time (the service sends no id; a
    // member evaluates a deal once).
    std::string itemForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath& path) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;
    bool reloadWithPullingType(int type) override;

  private:
    class Photos;
    Value parameters(long page, bool refresh) const;
    void makeTable();
    std::shared_ptr<View> evaluateHeaderView();
    void finishLoading();

    std::vector<std::shared_ptr<EvaluateListModle>> pages_;
    std::shared_ptr<TableView> table_;
    std::shared_ptr<View> header_;
    std::shared_ptr<PullingDelegate> pulling_;
    // What the full-screen viewer shows: the photos of the row it was opened on.
    std::shared_ptr<Photos> photos_;
    long page_ = 1;
};

// Two screens of the evaluation feature without content of their own; no
// screen opens them.
class WaitingCommentViewController : public ViewController {
  public:
    void viewDidLoad() override { ViewController::viewDidLoad(); }
    void didReceiveMemoryWarning() override { ViewController::didReceiveMemoryWarning(); }
};

class AppraiseDetailViewController : public ViewController {
  public:
    void viewDidLoad() override { ViewController::viewDidLoad(); }
    void didReceiveMemoryWarning() override { ViewController::didReceiveMemoryWarning(); }
};

}  // namespace kv

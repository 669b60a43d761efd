// The More page of the personal centre: checking for a newer version,
// logging out, SMS invitations, the app-download code, feedback, the member's
// reports and appeals, the focused items and the about page. Its rows are the
// storyboard "MoreViewController", built here in code: each row runs one of
// the actions below.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class MoreViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    // The initial screen of the storyboard.
    static std::shared_ptr<MoreViewController> instantiateInitialViewController();
    ~MoreViewController() override;

    struct Row {
        std::string title;
        void (MoreViewController::*action)();
    };
    // The storyboard's sections and rows.
    static const std::vector<std::vector<Row>>& rows();

    void viewDidLoad() override;
    long numberOfSections(TableView&) override;
    long numberOfRows(TableView&, long section) override;
    // A choice by its title.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;

    // --- The rows' actions ---------------------------------------------------------
    // The launch gate's version check; its comparison decides what is offered.
    void isUpdateVersion();
    void logoutButtonAction();
    void inviteNewFriendFromSMSButtonAction();
    void dimensionalCodeScanButtonAction();
    void feedbackButtonAction();
    void reportListButtonAction();
    void appealListButtonAction();
    void myFocusedAction();
    void aboutKovantoButtonAction();

    std::shared_ptr<TableView> tableView;
    // Never filled, as the storyboard leaves it.
    std::shared_ptr<class Label> cacheSizeLabel;

  private:
    void push(const std::shared_ptr<ViewController>& screen);
    // The logout has succeeded: the member's cached choices go, then the tip.
    void logoutSucceeded();
    InFlightGuard logoutGuard_;
};

}  // namespace kv

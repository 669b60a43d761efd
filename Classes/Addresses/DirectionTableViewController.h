// The member's address book ("地址簿"): the entries page by page (20 a page),
// the default first, and per entry edit, set default and delete; "添加" and
// the empty-book notice open the form for a new entry. Reloaded from page 1
// each time it comes on screen; the rows shown stay until an answer replaces
// them.
#pragma once

#include <memory>
#include <vector>

#include "Addresses/DirectionModel.h"
#include "Addresses/DirectionTableViewCell.h"
#include "Foundation/InFlightGuard.h"
#include "Foundation/PullingDelegate.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class Label;

class DirectionTableViewController : public ViewController,
                                     public TableViewDataSource,
                                     public TableViewDelegate,
                                     public PullingDelegateProtocol,
                                     public DirectionCellDelegate {
  public:
    static constexpr int kPageSize = 20;

    static std::shared_ptr<DirectionTableViewController> init();
    ~DirectionTableViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::vector<std::shared_ptr<DirectionModel>> getAddressModelArr;
    int reportPageNum = 0;
    std::shared_ptr<TableView> directionTableView;
    const std::shared_ptr<View>& searchEmptyAddressView();
    std::shared_ptr<Label> searchEmptyTipsLabel;
    std::shared_ptr<Button> searchEmptyAddressAddBtn;
    const std::shared_ptr<PullingDelegate>& pullingDelegate();
    int currentPullingDelegateDirection = 0;

    // Page 1, replacing the rows on success.
    void uploadData();
    // The page after the last one loaded, appended on success.
    void getReportList();
    void pushAddDirectionTableView();
    void pushEditDirectionTableViewCell(const std::shared_ptr<DirectionModel>& entry);
    void defaultDirectionTableViewCell(const std::shared_ptr<DirectionModel>& entry);
    void deleteDirectionTableViewCell(const std::shared_ptr<DirectionModel>& entry);

    // Cell callbacks.
    void cellEditDirectionCellWithIndex(const IndexPath& indexPath) override;
    void cellSetDefaultAddressWithIndex(const IndexPath& indexPath) override;
    void cellDeleteDirectionCellWithIndex(const IndexPath& indexPath) override;

    // Pulling.
    bool reloadWithPullingType(int type) override;
    void refreshData();
    void loadMoreData();
    void reloadData();

    long numberOfRows(TableView& tableView, long section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    // An entry of the book by its id.
    std::string itemForRow(TableView& tableView, const IndexPath& indexPath) override;
    double heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;

  private:
    std::shared_ptr<DirectionModel> entryAt(const IndexPath& indexPath) const;
    // The entry's row now (the list may have changed while a request ran).
    std::optional<std::size_t> rowOf(const std::shared_ptr<DirectionModel>& entry) const;
    Value pageParameters(int page) const;
    void requestPage(int page);

    std::shared_ptr<View> searchEmptyAddressView_;
    std::shared_ptr<PullingDelegate> pullingDelegate_;
    bool pageLoading_ = false;
    // The empty-book notice tells what the service answered: it waits for a
    // first page that arrived, so a failed load never reads as an empty book.
    bool bookAnswered_ = false;
    // A row's set default and delete each send once however often tapped.
    InFlightGuard defaultGuard_;
    InFlightGuard deleteGuard_;
};

}  // namespace kv

// The channel drawer, the side menu's left menu: the cached channel list plus
// the two fixed rows "爱在当下" and "关于我们". A channel pick is stored as the
// member's choice and handed to the channel page through "hideDrawViewandRefrash".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class LeftSideViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    static std::shared_ptr<LeftSideViewController> init();
    LeftSideViewController() = default;
    ~LeftSideViewController() override;

    void viewDidLoad() override;
    // Reads the channel list from the cache file and reloads the table.
    void refrashLeftSideView();

    long numberOfRows(TableView& table, long section) override;
    // A channel by its id; the two fixed rows by their names.
    std::string itemForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForRow(TableView&, const IndexPath&) override { return 50; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    void didSelectRow(TableView& table, const IndexPath& indexPath) override;

    const Value& channels() const { return channels_; }
    const std::shared_ptr<TableView>& tableView() const { return tableView_; }

  private:
    ObserverSet observers_;
    Value channels_ = Value::array();
    std::vector<std::string> placeholders_;
    std::shared_ptr<TableView> tableView_;
};

}  // namespace kv

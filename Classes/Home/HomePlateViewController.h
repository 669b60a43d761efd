// The channel-grid home page: the service's channels as tiles under a
// carousel of "HOME" templates, then two fixed tiles for the discovery page
// and the about-us plate; a notice button opens the member's related items.
// A failed channel list ends the overlay and shows the fixed tiles.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class BarButtonItem;
class HomePlateModel;
class TemplateModel;

class HomePlateViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    static std::shared_ptr<HomePlateViewController> init() { return std::make_shared<HomePlateViewController>(); }
    HomePlateViewController() { setTitle("Kovanto"); }
    ~HomePlateViewController() override;

    // Tile i (channels first, then discovery and about us), in the grid cell.
    static Rect tileFrame(long index);
    // The grid row: 70 points a channel plus 140.
    static double gridHeight(long channels) { return static_cast<double>(channels) * 70 + 140; }
    // The placeholder of channel tile i: the name list by index, its last name beyond it.
    static std::string placeholderName(long index);

    void viewDidLoad() override;
    void drawMainView();
    std::shared_ptr<BarButtonItem> shareRightBarButtonItem();
    void shareBtnBarAction();
    std::shared_ptr<View> tableViewHeaderViewWithTemplateArray(const std::vector<std::shared_ptr<TemplateModel>>& list);
    void handelTemplateTapActionWithTamplateModel(const std::shared_ptr<TemplateModel>& templateModel);
    void pushMMVC(long tag);

    long numberOfRows(TableView&, long) override { return 1; }
    // The one row holding every channel's tile; each tile names its channel.
    std::string itemForRow(TableView&, const IndexPath&) override { return "channels"; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForRow(TableView&, const IndexPath&) override { return gridHeight(static_cast<long>(dataArray.size())); }

    std::shared_ptr<TableView> tableView;
    std::vector<std::shared_ptr<TemplateModel>> bannerArray;
    std::shared_ptr<View> tableHeadView;
    std::vector<std::shared_ptr<HomePlateModel>> dataArray;
    std::shared_ptr<ScrollView> bannerPanelView;

  private:
    std::shared_ptr<HomePlateViewController> self();
    void loadTemplates();
    std::shared_ptr<BarButtonItem> shareRightBarButtonItem_;
};

}  // namespace kv

// A translucent overlay headed "我要发布" listing a few tips, one a row; it
// tells its delegate which row was tapped, or that a touch fell outside the
// list. The presenter supplies the tips and decides what a choice means.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class LabelsShadowLayerViewControllerDelegate {
  public:
    virtual ~LabelsShadowLayerViewControllerDelegate() = default;
    // The tapped row, or nothing for a touch outside the list.
    virtual void LabelShadowDidSelectAtIndexPath(const std::optional<IndexPath>& indexPath) = 0;
};

class LabelsShadowLayerViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    static constexpr double kListHeight = 150;
    static constexpr double kHeaderHeight = 24.18;
    static constexpr double kRowHeight = 40;

    static std::shared_ptr<LabelsShadowLayerViewController> initWithTips(std::vector<std::string> tips);
    ~LabelsShadowLayerViewController() override;

    void viewDidLoad() override;
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;

    std::vector<std::string> tipsArray;
    // Not owned: the presenter outlives the overlay or clears it.
    LabelsShadowLayerViewControllerDelegate* delegate = nullptr;
    void setDelegate(LabelsShadowLayerViewControllerDelegate* value) { delegate = value; }
    const std::shared_ptr<TableView>& mainTableView();
    std::shared_ptr<View> mainTableHeadView;
    void allocMainTableHeadView();

    long numberOfRows(TableView&, long) override { return static_cast<long>(tipsArray.size()); }
    // A tip by its words: the tips are fixed choices.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override {
        if (indexPath.row < 0 || indexPath.row >= static_cast<long>(tipsArray.size())) return {};
        return "tip:" + tipsArray[static_cast<std::size_t>(indexPath.row)];
    }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForHeader(TableView&, long) override { return kHeaderHeight; }
    std::shared_ptr<View> viewForHeader(TableView&, long) override { return mainTableHeadView; }
    void willDisplayCell(TableView&, TableViewCell& cell, const IndexPath&) override;
    void didSelectRow(TableView& table, const IndexPath& indexPath) override;

  private:
    std::shared_ptr<TableView> mainTableView_;
};

}  // namespace kv

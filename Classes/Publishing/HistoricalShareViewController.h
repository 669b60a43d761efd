// The past-share picker: the member's own shares in state 1, five a page,
// as cards; the request-answering screen embeds it and reads the selected
// row itself.
#pragma once

#include <functional>
#include <memory>

#include "Foundation/ItemTableViewController.h"
#include "ui/TableViewCell.h"

namespace kv {

class DonationModel;
class ImageView;
class Label;

class HistoricalShareTableCell : public TableViewCell {
  public:
    static constexpr double kCellHeight = 110;
    HistoricalShareTableCell();

    void setDonation(const std::shared_ptr<DonationModel>& donation);
    void setSelected(bool selected, bool animated) override;

    std::shared_ptr<DonationModel> donation;
    std::shared_ptr<View> itemView;
    std::shared_ptr<ImageView> itemImageView;
    std::shared_ptr<View> selectedView;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<Label> storyLabel;
    std::shared_ptr<Label> createTimeLabel;
};

class HistoricalShareViewController : public ItemTableViewController {
  public:
    static constexpr int kPageSize = 5;

    static std::shared_ptr<HistoricalShareViewController> init() {
        return std::make_shared<HistoricalShareViewController>();
    }

    void viewDidLoad() override;

    int historyDonationPageCount = 1;
    std::shared_ptr<Label> noItemLabel;
    std::function<void()> selectItemBlock;
    std::function<void()> finishLoadingBlock;

    void refreshData() override;
    void loadMoreData() override;
    void loadHistorySharesFormNetWithPageCount(int page);
    // The table's reload, then the empty state when there is no share.
    void reloadData();

    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForRow(TableView&, const IndexPath&) override { return HistoricalShareTableCell::kCellHeight; }
    void didSelectRow(TableView& table, const IndexPath& indexPath) override;
    void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) override {}
};

}  // namespace kv

// The category chooser a publish form embeds: a grid of buttons, two to a
// line, one per entry, of which the member picks one. Plain and auction mode
// show the channel's categories that the form hands over; feedback mode
// fetches the service's feedback types itself. The form reads the chosen
// button's title when it publishes.
#pragma once

#include <memory>
#include <vector>

#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ClassifyModel;

class UIViewShareCategory : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    enum class Mode { Plain, Auction, FeedBack };
    // The sheet's view is loaded and placed inside each of these.
    static std::shared_ptr<UIViewShareCategory> init();
    static std::shared_ptr<UIViewShareCategory> initWithAuction();
    static std::shared_ptr<UIViewShareCategory> initWIthFeedBack();

    void viewDidLoad() override;

    bool isFeedBack = false;
    Mode mode = Mode::Plain;
    std::vector<std::shared_ptr<ClassifyModel>> categoryTips;
    std::shared_ptr<Button> selectBtn;
    const std::shared_ptr<TableView>& tableView();

    // API type 31 with "type" "FEEDBACK": the types of "res.sc" but "m_ugd_addr".
    void fetchDataWithFeedBackType();
    void btnClick(Button& button);
    // The chosen entry's name, or "" while none is chosen.
    std::string selectedTitle() const;

    // Height of the grid row for n entries.
    static double rowHeightForCount(std::size_t count);
    // From the grid's top to the lower edge of its last line of buttons.
    static double buttonsHeightForCount(std::size_t count);

    long numberOfRows(TableView&, long) override { return 1; }
    // The one row holding every category's button; each names its category.
    std::string itemForRow(TableView&, const IndexPath&) override { return "categories"; }
    double heightForRow(TableView&, const IndexPath&) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;

  private:
    static std::shared_ptr<UIViewShareCategory> make(Mode mode);
    std::shared_ptr<TableView> tableView_;
    std::shared_ptr<TableViewCell> gridCell_;
};

}  // namespace kv

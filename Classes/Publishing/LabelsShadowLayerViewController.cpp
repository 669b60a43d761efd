/*
 * Lays a short list of texts over the screen and turns touches into a delegate call: the index
 * path of a tapped row, or nothing for a touch beside the list. Loading the view builds the header
 * first and then the table, which asks this object for its rows, heights and header. The overlay
 * never closes itself; that is left to the delegate, which may be null.
 */
#include "Publishing/LabelsShadowLayerViewController.h"

#include "ui/Font.h"
#include "ui/Label.h"

namespace kv {

std::shared_ptr<LabelsShadowLayerViewController> LabelsShadowLayerViewController::initWithTips(
    std::vector<std::string> tips) {
    auto overlay = std::make_shared<LabelsShadowLayerViewController>();
    overlay->tipsArray = std::move(tips);
    return overlay;
}

LabelsShadowLayerViewController::~LabelsShadowLayerViewController() {
    // The table was given plain pointers to this object, so they are cleared in case something
    // else keeps the table alive longer. Testing the member avoids building a table during
    // destruction.
    if (mainTableView_) {
        mainTableView_->setDataSource(nullptr);
        mainTableView_->setDelegate(nullptr);
    }
}

void LabelsShadowLayerViewController::viewDidLoad() {
    // Runs before the table is added, because viewForHeader hands out mainTableHeadView as it
    // stands, null until this call.
    allocMainTableHeadView();
    ViewController::viewDidLoad();
    view()->addSubview(mainTableView());
    view()->setBackgroundColor(Color::clear());
}

void LabelsShadowLayerViewController::allocMainTableHeadView() {
    if (mainTableHeadView) return;
    mainTableHeadView = std::make_shared<View>(Rect{0, 0, 320, 25});
    // The line ends at 23.2 + 0.75 = 23.95, just inside the 24.18-point header.
    auto line = std::make_shared<View>(Rect{0, 23.2, 320, 0.75});
    line->setBackgroundColor(Color::gray());
    mainTableHeadView->addSubview(line);
    auto label = std::make_shared<Label>(Rect{35, 2, 80, 20});
    label->setBackgroundColor(Color::clear());
    label->setText("我要发布");
    label->setTextColor(Color::white());
    mainTableHeadView->addSubview(label);
}

const std::shared_ptr<TableView>& LabelsShadowLayerViewController::mainTableView() {
    if (!mainTableView_) {
        mainTableView_ = std::make_shared<TableView>(Rect{0, 0, view()->bounds().width(), kListHeight},
                                                     TableViewStyle::Plain);
        mainTableView_->setBackgroundColor(Color::white().withAlpha(0.7));
        // With scrolling off, the height limits the tips: 24.18 + 3 * 40 = 144.18 fits into 150,
        // while a fourth row would end at 184.18.
        mainTableView_->setScrollEnabled(false);
        mainTableView_->setSectionHeaderHeight(kHeaderHeight);
        mainTableView_->setRowHeight(kRowHeight);
        mainTableView_->setDataSource(this);
        mainTableView_->setDelegate(this);
    }
    return mainTableView_;
}

std::shared_ptr<TableViewCell> LabelsShadowLayerViewController::cellForRow(TableView& table,
                                                                         const IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell("Cell");
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Cell");
        cell->setIndentationLevel(2);
    }
    // Relies on the row being in range, so a change to tipsArray has to be followed by a reload of
    // the table.
    cell->textLabel()->setText(tipsArray[static_cast<std::size_t>(indexPath.row)]);
    cell->textLabel()->setTextColor(Color::white());
    cell->textLabel()->setFont(Font::system(18));
    return cell;
}

void LabelsShadowLayerViewController::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath&) {
    cell.setBackgroundColor(Color::clear());
    cell.setBackgroundView(nullptr);
}

void LabelsShadowLayerViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (delegate) delegate->LabelShadowDidSelectAtIndexPath(indexPath);
}

void LabelsShadowLayerViewController::touchesBegan(const std::vector<Touch>& touches, const Event&) {
    // A touch on the list is the list's (a row's choice); only one beside it reports nothing.
    for (const Touch& touch : touches) {
        // Climbs from the touched view to its ancestors; reaching the table ends the whole call,
        // so one touch on the list silences the batch. A touch whose view is gone counts as
        // outside.
        auto began = touch.view.lock();
        for (auto* v = began.get(); v; v = v->superview())
            if (v == mainTableView_.get()) return;
    }
    if (delegate) delegate->LabelShadowDidSelectAtIndexPath(std::nullopt);
}

}  // namespace kv

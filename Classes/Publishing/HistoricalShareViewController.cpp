/*
 * Shows the member's earlier shares as cards, fetched page by page, and lets one be chosen.
 * refreshData and loadMoreData go through the same request method; a successful answer changes
 * dataSource, then a step on the main queue moves the page count on, reloads the table and runs
 * finishLoadingBlock. The reload asks cellForRow for cards, which fill themselves from their
 * share. The count moves only after a success, because it names the page to ask for next.
 * viewDidLoad has to run before the first reload, as reloadData uses the label made there.
 */
#include "Publishing/HistoricalShareViewController.h"

#include "Foundation/ShareDate.h"
#include "Foundation/Tool.h"
#include "Items/DonationModel.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ProgressOverlay.h"

namespace kv {

namespace {

const Color kCardBorder = Color::rgb(199, 82, 103);
const Color kEmptyColour = Color(0.56, 0.65, 0.22, 1);

}  // namespace

// --- Row ---------------------------------------------------------------------------------------

HistoricalShareTableCell::HistoricalShareTableCell() : TableViewCell(TableViewCellStyle::Default, "HistoryShare") {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    itemView = std::make_shared<View>(Rect{10, 8, 300, kCellHeight - 16});
    itemView->setBackgroundColor(Color::white());
    itemView->layer()->setCornerRadius(3);
    itemView->setClipsToBounds(true);
    itemView->layer()->setBorderColor(kCardBorder);
    // The card's shadow, shaped like the card, under it.
    auto cardShadow = std::make_shared<View>(itemView->frame());
    // itemView clips to its bounds, which would cut off a shadow of its own, so a sibling with the
    // same frame casts it. It is added first to lie beneath.
    cardShadow->setBackgroundColor(Color::white());
    cardShadow->layer()->setCornerRadius(3);
    cardShadow->layer()->setShadowColor(Color::black());
    cardShadow->layer()->setShadowOpacity(1);
    cardShadow->layer()->setShadowRadius(1.7);
    cardShadow->layer()->setShadowOffset({0, 0.5});
    contentView()->addSubview(cardShadow);
    contentView()->addSubview(itemView);

    auto imageShadow = std::make_shared<View>(Rect{10, 10, 74, 74});
    imageShadow->layer()->setShadowColor(Color::lightGray());
    imageShadow->layer()->setShadowOpacity(1);
    imageShadow->layer()->setShadowRadius(1.5);
    imageShadow->layer()->setShadowOffset({0, 1.5});
    itemImageView = std::make_shared<ImageView>(Rect{0, 0, 74, 74});
    itemImageView->layer()->setBorderColor(Color::white());
    itemImageView->layer()->setBorderWidth(3);
    itemImageView->setClipsToBounds(true);
    imageShadow->addSubview(itemImageView);
    itemView->addSubview(imageShadow);

    // The text starts at 94, the photo's right edge at 84 plus 10. The title stops at 274 to leave
    // room for the selection dot at 276 to 292.
    titleLabel = std::make_shared<Label>(Rect{94, 10, 180, 22});
    titleLabel->setFont(Font::boldSystem(15));
    storyLabel = std::make_shared<Label>(Rect{94, 34, 196, 34});
    storyLabel->setFont(Font::system(12));
    storyLabel->setNumberOfLines(2);
    storyLabel->setTextColor(Color::darkGray());
    createTimeLabel = std::make_shared<Label>(Rect{94, 70, 196, 16});
    createTimeLabel->setFont(Font::system(11));
    createTimeLabel->setTextColor(Color::gray());
    selectedView = std::make_shared<View>(Rect{276, 10, 16, 16});
    selectedView->setBackgroundColor(kCardBorder);
    selectedView->layer()->setCornerRadius(8);
    selectedView->setHidden(true);
    // The casts give the braced list one element type, without which it could not be deduced.
    for (const auto& part : {std::static_pointer_cast<View>(titleLabel), std::static_pointer_cast<View>(storyLabel),
                             std::static_pointer_cast<View>(createTimeLabel), selectedView})
        itemView->addSubview(part);
}

// Cells are reused, so a missing story, picture address or time is written as an empty string and
// cannot leave the last row's text behind. With null only the stored donation changes.
void HistoricalShareTableCell::setDonation(const std::shared_ptr<DonationModel>& share) {
    donation = share;
    if (!share) return;
    setImageWithURL(itemImageView, share->firstImageUrl.value_or(""), Image::named("home_cell_image_default"));
    titleLabel->setText(share->title);
    storyLabel->setText(share->story.value_or(""));
    createTimeLabel->setText(
        ShareDate::getApplyUserListTimeDescriptionByCreateTimeString(Value(share->createTime.value_or("")))
            .value_or(""));
}

void HistoricalShareTableCell::setSelected(bool selected, bool animated) {
    TableViewCell::setSelected(selected, animated);
    selectedView->setHidden(!selected);
    itemView->layer()->setBorderWidth(selected ? 1 : 0);
}

// --- Picker ------------------------------------------------------------------------------------

void HistoricalShareViewController::viewDidLoad() {
    ItemTableViewController::viewDidLoad();
    tableView()->setAutoresizingMask(Autoresizing::FlexibleHeight);
    tableView()->setSeparatorStyle(TableViewSeparatorStyle::None);
    auto header = std::make_shared<Label>(Rect{0, 0, view()->bounds().width(), 20});
    header->setText("   从历史分享中选择一个帮助Ta：");
    header->setTextColor(Color::gray());
    header->setFont(Font::system(15));
    // 15 is added to the fitted height as space around the text, so 18 becomes 33. The frame is
    // final before the table takes the label as its header.
    header->sizeToFit();
    Rect frame = header->frame();
    frame.size.height += 15;
    header->setFrame(frame);
    tableView()->setTableHeaderView(header);

    noItemLabel = std::make_shared<Label>(Rect{0, 0, 10, 10});
    noItemLabel->setNumberOfLines(2);
    noItemLabel->setTextAlignment(TextAlignment::Center);
    noItemLabel->setText("您还没有历史分享哦~\n赶快去新建一个吧！");
    noItemLabel->setTextColor(kEmptyColour);
    noItemLabel->setFont(Font::system(20));
    noItemLabel->sizeToFit();
    noItemLabel->setAutoresizingMask(Autoresizing::FlexibleTopMargin | Autoresizing::FlexibleBottomMargin);
    noItemLabel->setCenter(tableView()->center());
    // Hidden until an answer shows that the list is empty. It sits on view() and not in the table,
    // because reloadData hides the table just when this label is needed.
    noItemLabel->setHidden(true);
    view()->addSubview(noItemLabel);
}

// Sets the count back so that a later loadMoreData continues from the fresh first page: page 1
// succeeds, the count becomes 2, and page 2 is asked for next.
void HistoricalShareViewController::refreshData() {
    historyDonationPageCount = 1;
    loadHistorySharesFormNetWithPageCount(1);
}

void HistoricalShareViewController::loadMoreData() { loadHistorySharesFormNetWithPageCount(historyDonationPageCount); }

void HistoricalShareViewController::loadHistorySharesFormNetWithPageCount(int page) {
    auto overlay = ProgressOverlay::showAddedTo(*view(), true);
    overlay->setDimBackground(true);
    overlay->setRemoveFromSuperViewOnHide(true);
    // The request can outlast the screen, so the callback holds the controller weakly. It holds
    // the overlay strongly and hides it first, so the overlay goes even when the controller is
    // gone.
    std::weak_ptr<ViewController> weak = weak_from_this();
    UserModel::sharedUser()->getMyDonationsWithState(
        1, kPageSize, page,
        [weak, overlay, page](bool success, const std::vector<std::shared_ptr<ItemModel>>& items,
                              const std::string& message) {
            overlay->hide(true);
            auto self = std::dynamic_pointer_cast<HistoricalShareViewController>(weak.lock());
            if (!self) return;
            if (!success) {
                // Everything stays; the next pull asks for the same page again.
                Tool::alertWithTitle("获取历史分享失败", message, "好", std::nullopt);
                // The qualified call leaves out this class's empty-state step, so after a failure
                // the label and the table stay as visible or hidden as they were.
                self->ItemTableViewController::reloadData();
                return;
            }
            // Clearing waits for a successful first page, so a failed refresh costs no rows. Later
            // pages are appended.
            if (page == 1) self->dataSource.clear();
            for (const auto& item : items) self->dataSource.push_back(item);
            dispatch::main([weak] {
                auto picker = std::dynamic_pointer_cast<HistoricalShareViewController>(weak.lock());
                if (!picker) return;
                ++picker->historyDonationPageCount;
                picker->reloadData();
                if (picker->finishLoadingBlock) picker->finishLoadingBlock();
            });
        });
}

void HistoricalShareViewController::reloadData() {
    ItemTableViewController::reloadData();
    // One flag drives both views, so exactly one of the label and the table is visible afterwards.
    const bool empty = dataSource.empty();
    noItemLabel->setHidden(!empty);
    tableView()->setHidden(empty);
}

std::shared_ptr<TableViewCell> HistoricalShareViewController::cellForRow(TableView& table,
                                                                        const IndexPath& indexPath) {
    // The identifier has to match the one the cell's constructor passes to its base, or no cell
    // would be found for reuse.
    auto cell = std::dynamic_pointer_cast<HistoricalShareTableCell>(table.dequeueReusableCell("HistoryShare"));
    if (!cell) cell = std::make_shared<HistoricalShareTableCell>();
    if (indexPath.row >= 0 && indexPath.row < static_cast<long>(dataSource.size()))
        cell->setDonation(std::dynamic_pointer_cast<DonationModel>(dataSource[static_cast<std::size_t>(indexPath.row)]));
    return cell;
}

void HistoricalShareViewController::didSelectRow(TableView&, const IndexPath&) {
    if (selectItemBlock) selectItemBlock();
}

}  // namespace kv

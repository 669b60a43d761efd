/*
 * Reads the current member's draft rows from the database, turns each into a share or request
 * record, and lists them in a table that can reopen or delete them. The controller's list of
 * records with their selection marks is what the table methods work from, and a cell only displays
 * the entry it is given. A tap on a row's check box goes from the cell to the controller, which
 * changes the list and reloads the table. Deletions are asked about first, then made in the
 * database, and only then shown in the list. Row heights are measured with the same margins the
 * cell lays itself out with, so the measuring and layout code must change together.
 */
#include "Publishing/DraftBoxViewController.h"

#include <algorithm>
#include <cmath>

#include "Foundation/ImageRepresentation.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Items/ItemReadings.h"
#include "Items/RequestModel.h"
#include "Publishing/CreateRequestViewController.h"
#include "Publishing/CreateShareViewController.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";

// The current member's draft rows; the id is quoted, never formatted in.
std::string draftCondition() {
    // Built anew at each call, so the count and the list follow whichever member is current at
    // that moment.
    return "where is_draft_item = 1 and owner_id = " +
           sqlQuote(Value(UserModel::sharedUser()->userId().value_or("")));
}

std::shared_ptr<Label> label(View& cell, const Rect& frame, double size, const Color& colour) {
    auto l = std::make_shared<Label>(frame);
    l->setFont(Font::named(kFontName, size));
    l->setTextColor(colour);
    l->setBackgroundColor(Color::clear());
    cell.addSubview(l);
    return l;
}

}  // namespace

// --- Reading drafts ------------------------------------------------------------------------

long DraftItemModel::getAllDraftItemCount() {
    // Counts by fetching the rows with the same condition as the list, so the two agree on what a
    // draft is.
    return static_cast<long>(
        ShareDatabaseManager::sharedDBManager()->queryEntity(ItemModel::tableName(), Value(draftCondition())).size());
}

// The row's own flag picks the record type: true gives a DonationModel, anything else a
// RequestModel. The photos are attached here too, since the cell reads them from the record and
// does no lookup of its own.
std::shared_ptr<ItemModel> DraftItemModel::allocWithDatabaseDict(const Value& row) {
    std::shared_ptr<ItemModel> record;
    if (items::readTruth(row["is_donation_item"])) {
        record = ItemModel::allocWithDBDict<DonationModel>(row);
    } else {
        record = ItemModel::allocWithDBDict<RequestModel>(row);
    }
    // Replaces the record's photo list when there are photo models; without them the list stays as
    // the record was built.
    if (auto photos = record->getItemImageModels())
        record->itemImagesModelArray.assign(photos->begin(), photos->end());
    record->isDraftItem = true;
    return record;
}

// Each call makes fresh records, in the order the query returns them; no sorting is done here.
std::vector<std::shared_ptr<ItemModel>> DraftItemModel::getAllDraftItemModels() {
    std::vector<std::shared_ptr<ItemModel>> drafts;
    for (const Value& row :
         ShareDatabaseManager::sharedDBManager()->queryEntity(ItemModel::tableName(), Value(draftCondition())))
        drafts.push_back(allocWithDatabaseDict(row));
    return drafts;
}

// --- Cell ----------------------------------------------------------------------------------

DraftBoxTableViewCell::DraftBoxTableViewCell() : TableViewCell(TableViewCellStyle::Default, "DraftCell") {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    // Starting size only, 96 high in a row of 104; layoutSubviews refits the card to the real row.
    card = std::make_shared<View>(Rect{0, 4, 306, kHeight - 8});
    card->setBackgroundColor(Color::white());
    UIViewDraw::drawCommonBorderStyle(*card);
    contentView()->addSubview(card);
    // The check box and the picture keep these frames in rows of every height. In the 96-point
    // card both are centred: 32 + 32 + 32 for the box, 12 + 72 + 12 for the picture, which ends at
    // 112, 8 points before the texts.
    selectBtn = std::make_shared<Button>(Rect{4, 32, 32, 32});
    selectBtn->setImage(Image::named("regist_check_box"));
    selectBtn->setImage(Image::named("regist_check_box_selected"), ControlState::Selected);
    // The cell passes itself and not a row number, because a reused cell shows different rows over
    // time. The pointer is null in a cell no table has set up, such as the one used for measuring.
    selectBtn->addTarget(
        [this](Control&) {
            if (previousViewController) previousViewController->checkBoxDidTappedWithCell(*this);
        },
        ControlEvents::TouchUpInside);
    card->addSubview(selectBtn);
    itemImageView = std::make_shared<ImageView>(Rect{40, 12, 72, 72});
    itemImageView->setContentMode(ContentMode::ScaleAspectFill);
    // Aspect fill lets a picture spill past its frame on one side, so it is cut to the square.
    itemImageView->setClipsToBounds(true);
    itemImageView->setBackgroundColor(Color::rgb(240, 240, 240));
    itemImageView->layer()->setBorderWidth(3);
    itemImageView->layer()->setBorderColor(Color::white());
    card->addSubview(itemImageView);
    // The labels go into the card, so their frames count from its corner. The title, story and
    // payer frames are set again at each layout; the kind label keeps this one.
    itemTypeLabel = label(*card, Rect{120, 8, 80, 20}, 13, Color::rgb(232, 58, 22));
    payerLabel = label(*card, Rect{200, 8, 100, 20}, 12, Color::rgb(130, 130, 130));
    titleLabel = label(*card, Rect{120, 30, 180, 22}, 16, Color::black());
    storyTextView = label(*card, Rect{120, 54, 180, kStoryHeight}, 13, Color::rgb(100, 100, 100));
    storyTextView->setNumberOfLines(0);
}

namespace {

// The height the story takes at a width, at least the two lines the row always has.
double storyHeight(const Label& storyView, const std::string& story, double width) {
    // Measures on a throwaway label with the story view's font, leaving the given label untouched.
    // The fitted height is rounded up so the last line isn't cut: 52.5 becomes 53, while a
    // one-line story still gets the minimum of 36.
    auto measure = std::make_shared<Label>(Rect{0, 0, width, DraftBoxTableViewCell::kStoryHeight});
    measure->setFont(storyView.font());
    measure->setNumberOfLines(0);
    measure->setText(story);
    const double fitting = std::ceil(measure->sizeThatFits({width, 10000}).height);
    return std::max(DraftBoxTableViewCell::kStoryHeight, fitting);
}

}  // namespace

// The story's height is the card's less 54 above it and 6 below. A row of 104 gives a card of 96
// and a story of 36; a row of 121 gives 113 and 53. These are the amounts cellHeightForDraft adds,
// so a change here needs the same change there.
void DraftBoxTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // The card fills its row's content, 4 points inside above and below,
    // whatever height the row was made with and however wide the content is
    // left by edit mode's minus and the delete button; the texts follow its
    // width, so nothing runs past its right edge.
    const Size content = contentView()->bounds().size;
    const double width = content.width, height = std::max(0.0, content.height - 8);
    card->setFrame(Rect{0, 4, width, height});
    const double textWidth = std::max(0.0, width - kTextLeft - kTextRight);
    titleLabel->setFrame(Rect{kTextLeft, 30, textWidth, 22});
    storyTextView->setFrame(Rect{kTextLeft, 54, textWidth, std::max(0.0, height - 60)});
    // Who pays stands after the kind where both fit on their line, and gives
    // way on a row too narrow for both.
    const double payerWidth = std::ceil(payerLabel->sizeThatFits({0, 0}).width);
    // With a payer text 60 wide and a kind text 52 wide, a card of 306 puts the payer at min(200,
    // 240) = 200, clear of the kind's end at 172. A card of 230 moves it to 164, which is less
    // than 172 + 4, so it is hidden.
    const double kindEnd = kTextLeft + std::ceil(itemTypeLabel->sizeThatFits({0, 0}).width);
    const double payerX = std::min(200.0, width - kTextRight - payerWidth);
    payerLabel->setFrame(Rect{payerX, 8, std::min(100.0, std::max(0.0, width - kTextRight - payerX)), 20});
    payerLabel->setHidden(payerX < kindEnd + 4);
}

// Fills the cell for one entry and must set every varying view, since the cell may have shown
// another draft before. A payer value other than "1", or none, reads as the sharer paying.
void DraftBoxTableViewCell::setItemModel(const ListedDraft& draft) {
    itemModel = draft.record;
    const ItemModel& item = *draft.record;
    payerLabel->setText(item.whoPays.value_or("") == "1" ? "物品接收者" : "物品分享者");
    itemTypeLabel->setText(item.isDonationsItem() ? "我要分享" : "我要求助");
    titleLabel->setText(item.title);
    storyTextView->setText(item.story.value_or(""));
    // The payer's place depends on the widths of the texts just set, so the frames have to be
    // worked out again.
    setNeedsLayout();
    selectBtn->setSelected(draft.isCellSelected);
    // Cleared first, or a draft without photos would keep the picture of the draft this cell
    // showed before.
    itemImageView->setImage(nullptr);
    // Shows the first entry that is an ItemImageModel and skips others. A photo from the net is
    // loaded from its original path, a local one from its thumbnail file.
    for (const auto& entry : item.itemImagesModelArray) {
        auto photo = std::dynamic_pointer_cast<ItemImageModel>(entry);
        if (!photo) continue;
        if (photo->isNetSource) {
            setImageWithURL(itemImageView, photo->imageOrignalPath);
        } else {
            itemImageView->setImage(ImageRepresentation::imageWithPath(photo->imageThumbPath));
        }
        break;
    }
}

// The fixed part of a row is 104 - 36 = 68 points, and the story's height is added to it. In a row
// 306 wide the story gets 306 - 120 - 6 = 180; if it needs 53 there, the row is 121 high.
double DraftBoxTableViewCell::cellHeightForDraft(const ItemModel& draft, double rowWidth) {
    // One cell is built at the first call and kept, only to lend its story font, so measuring many
    // rows doesn't build a cell for each.
    static const auto measure = std::make_shared<DraftBoxTableViewCell>();
    const double storyWidth = std::max(1.0, rowWidth - kTextLeft - kTextRight);
    return kHeight - kStoryHeight +
           storyHeight(*measure->storyTextView, draft.story.value_or(""), storyWidth);
}

// --- Box -----------------------------------------------------------------------------------

DraftBoxViewController::~DraftBoxViewController() {
    // The table holds plain pointers to this controller and may be kept alive by others, so they
    // are cleared before the controller goes. There is no table if the view was never loaded.
    if (mainTableView) {
        mainTableView->setDataSource(nullptr);
        mainTableView->setDelegate(nullptr);
    }
}

void DraftBoxViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("草稿箱");
    view()->setBackgroundColor(Color(245 / 255.0, 240 / 255.0, 235 / 255.0, 1));
    navigationItem()->setRightBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        weakCall(*this, &DraftBoxViewController::rightEditBarButtonItemAction), "message_list_edit_btn",
        std::string("nav_bar_btn_done"), "nav_fliter_line", true));
    const Rect bounds = view()->bounds();
    // The 7-point margins make the table 306 wide in a view 320 wide, the width the cell's
    // starting frames are drawn for.
    mainTableView = std::make_shared<TableView>(Rect{7, 7, bounds.width() - 14, bounds.height() - 14},
                                                TableViewStyle::Plain);
    mainTableView->setBackgroundColor(Color::clear());
    mainTableView->setSeparatorStyle(TableViewSeparatorStyle::None);
    mainTableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    mainTableView->setDataSource(this);
    mainTableView->setDelegate(this);
    view()->addSubview(mainTableView);

    submitBtn = std::make_shared<Button>(Rect{(bounds.width() - 120) / 2, bounds.height() - 90, 120, 36});
    submitBtn->setTitle("删除");
    submitBtn->setTitleColor(Color::white());
    submitBtn->setBackgroundImage(Image::named("start_share_button"));
    submitBtn->setBackgroundColor(Color::rgb(232, 58, 22));
    submitBtn->setHidden(true);
    // 90 points above the bottom of the view at whatever height it is shown.
    submitBtn->setAutoresizingMask(Autoresizing::FlexibleTopMargin | Autoresizing::FlexibleLeftMargin |
                                   Autoresizing::FlexibleRightMargin);
    submitBtn->addTarget(weakCall(*this, &DraftBoxViewController::submitBtnDidTapped), ControlEvents::TouchUpInside);
    view()->addSubview(submitBtn);

    // numberOfRows shows and hides this label, so it must exist before the table first asks for
    // its rows.
    emptyTipsLabel = std::make_shared<Label>(Rect{0, 0, 100, 24});
    emptyTipsLabel->setText("暂无数据");
    emptyTipsLabel->setTextColor(Color::gray());
    emptyTipsLabel->setBackgroundColor(Color::clear());
    emptyTipsLabel->setFont(Font::named(kFontName, 17));
    emptyTipsLabel->setShadowColor(Color::white());
    emptyTipsLabel->setShadowOffset({0, 1});
    // Sized to its text before it is centred, so that the centre holds for the final size.
    emptyTipsLabel->sizeToFit();
    emptyTipsLabel->setCenter({bounds.midX(), bounds.midY()});
    emptyTipsLabel->setAutoresizingMask(Autoresizing::FlexibleMargins);
    emptyTipsLabel->setHidden(true);
    view()->addSubview(emptyTipsLabel);
}

// The list is read again at each appearance, so changes made in a form opened from here show on
// return. The new entries are all unselected, which is why the delete button is hidden along with
// them.
void DraftBoxViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    dataSourceArray.clear();
    for (auto& record : DraftItemModel::getAllDraftItemModels()) dataSourceArray.push_back({record, false});
    submitBtn->setHidden(true);
    mainTableView->reloadData();
}

// A draft with local id 12 gives "draft:12"; a row outside the list, or an entry without a record,
// gives an empty string.
std::string DraftBoxViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataSourceArray.size())) return {};
    const auto& record = dataSourceArray[static_cast<std::size_t>(indexPath.row)].record;
    return record ? "draft:" + record->itemLocalID.value_or("") : std::string();
}

// The empty notice is updated here, so whenever the table asks for its count, after a reload or a
// deletion, the notice follows the list.
long DraftBoxViewController::numberOfRows(TableView&, long) {
    emptyTipsLabel->setHidden(!dataSourceArray.empty());
    return static_cast<long>(dataSourceArray.size());
}

double DraftBoxViewController::heightForRow(TableView& table, const IndexPath& indexPath) {
    // Measured at the width the row's content has now: edit mode's minus takes its part.
    const double width = table.bounds().width() - (table.isEditing() ? kEditingInset : 0);
    // In a table 306 wide, edit mode leaves 306 - 38 = 268, so the story wraps at 142 instead of
    // 180 and may need more lines.
    const auto& draft = *dataSourceArray[static_cast<std::size_t>(indexPath.row)].record;
    return DraftBoxTableViewCell::cellHeightForDraft(draft, width);
}

std::shared_ptr<TableViewCell> DraftBoxViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    // The identifier must match the one the cell's constructor passes, or no cell would be found
    // for reuse.
    auto cell = std::dynamic_pointer_cast<DraftBoxTableViewCell>(table.dequeueReusableCell("DraftCell"));
    if (!cell) cell = std::make_shared<DraftBoxTableViewCell>();
    cell->previousViewController = this;
    cell->setBackgroundColor(Color::clear());
    cell->setItemModel(dataSourceArray[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

// The form receives the listed record itself, not a copy, so both share one object until the list
// is read again. Without a navigation controller the new form is simply dropped.
void DraftBoxViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    const auto& record = dataSourceArray[static_cast<std::size_t>(indexPath.row)].record;
    std::shared_ptr<ViewController> form;
    if (record->isDonationsItem()) {
        auto share = CreateShareViewController::init();
        share->creatingModel = record;
        share->setTitle("发布分享");
        form = share;
    } else {
        auto request = CreateRequestViewController::init();
        request->creatingModel = record;
        request->setTitle("发布求助");
        form = request;
    }
    if (auto* navigation = navigationController()) navigation->pushViewController(form, true);
}

void DraftBoxViewController::rightEditBarButtonItemAction() {
    // The mode is switched before the reload because heightForRow asks the table whether it is
    // editing.
    mainTableView->setEditing(!mainTableView->isEditing(), true);
    // The stories wrap at the new width: the rows take their heights again.
    mainTableView->reloadData();
    // Bar items whose custom view isn't a button are passed over; the buttons take their selected
    // state from the table's mode.
    for (const auto& item : navigationItem()->rightBarButtonItems())
        if (auto button = std::dynamic_pointer_cast<Button>(item->customView()))
            button->setSelected(mainTableView->isEditing());
}

// Nothing is removed yet: the draft goes only when the alert answers with index 1, and any other
// answer leaves it in place.
void DraftBoxViewController::commitEditingStyle(TableView&, TableViewCellEditingStyle style,
                                                const IndexPath& indexPath) {
    if (style != TableViewCellEditingStyle::Delete) return;
    const auto& record = dataSourceArray[static_cast<std::size_t>(indexPath.row)].record;
    // Held weakly, so an open alert doesn't keep the box alive and an answer after the box is gone
    // does nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    const std::size_t row = static_cast<std::size_t>(indexPath.row);
    SimplifyAlertView::alertWithTitle(
        "删除草稿", kv::format("确认删除（%@）吗", record->title),
        [weak, row](long index) {
            auto self = std::dynamic_pointer_cast<DraftBoxViewController>(weak.lock());
            if (self && index == 1) self->deleteDraftFading(row);
        },
        "取消", {Value("确认")});
}

// Finds the row the cell shows at the time of the tap; a cell the table no longer places is
// ignored. The mark is kept in the list, not in the cell, so it survives scrolling and reuse, and
// the reload draws it through setItemModel.
void DraftBoxViewController::checkBoxDidTappedWithCell(DraftBoxTableViewCell& cell) {
    auto indexPath = mainTableView->indexPathForCell(cell);
    if (!indexPath) return;
    auto& draft = dataSourceArray[static_cast<std::size_t>(indexPath->row)];
    draft.isCellSelected = !draft.isCellSelected;
    const bool any = std::any_of(dataSourceArray.begin(), dataSourceArray.end(),
                                 [](const ListedDraft& d) { return d.isCellSelected; });
    submitBtn->setHidden(!any);
    mainTableView->reloadData();
}

// The selected rows are gathered at the tap and travel with the alert, so the number in the
// question is the number of rows passed on for deletion.
void DraftBoxViewController::submitBtnDidTapped() {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < dataSourceArray.size(); ++i)
        if (dataSourceArray[i].isCellSelected) rows.push_back(i);
    if (rows.empty()) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    SimplifyAlertView::alertWithTitle(
        "删除草稿", kv::format("您确认删除%ld项草稿吗?", static_cast<long>(rows.size())),
        [weak, rows](long index) {
            auto self = std::dynamic_pointer_cast<DraftBoxViewController>(weak.lock());
            if (self && index == 1) self->deleteDrafts(rows);
        },
        "取消", {Value("确定")});
}

void DraftBoxViewController::deleteDraftFading(std::size_t row) {
    if (row >= dataSourceArray.size()) return;
    // The database comes first: if it refuses, the list and the table stay as they were and the
    // member is told.
    if (!dataSourceArray[row].record->deleteInDatabase()) {
        Tool::showTipsOnViewWithText("草稿删除失败,请重试");
        return;
    }
    // The entry must leave the list before the table is told, because the table expects
    // numberOfRows to be one lower by the time a row is deleted.
    dataSourceArray.erase(dataSourceArray.begin() + static_cast<std::ptrdiff_t>(row));
    mainTableView->deleteRows({IndexPath{0, static_cast<long>(row)}}, TableViewRowAnimation::Fade);
}

// Goes through the old list and builds a new one, so the row numbers stay valid throughout;
// erasing in place would shift the later ones. With rows 1 and 3 chosen out of five, entries 0, 2
// and 4 are kept. If deleting 3 fails, it is kept as well, still selected and in its old order.
void DraftBoxViewController::deleteDrafts(std::vector<std::size_t> rows) {
    bool failed = false;
    std::vector<ListedDraft> kept;
    for (std::size_t i = 0; i < dataSourceArray.size(); ++i) {
        const bool chosen = std::find(rows.begin(), rows.end(), i) != rows.end();
        if (chosen && dataSourceArray[i].record->deleteInDatabase()) continue;
        if (chosen) failed = true;
        kept.push_back(dataSourceArray[i]);
    }
    dataSourceArray = std::move(kept);
    mainTableView->reloadData();
    // Shown once after the reload, however many deletions failed.
    if (failed) Tool::showTipsOnViewWithText("草稿删除失败,请重试");
}

}  // namespace kv

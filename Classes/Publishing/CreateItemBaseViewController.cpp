/*
 * Runs an item-publishing form as a table of three rows, title, story and tag, around one shared
 * creatingModel, which has to be set before viewDidLoad reads it. Views are built on first use by
 * their accessors, and the table's cells then place the fields. Text travels from a draft model
 * into the fields at load, and back into the model through fillModelWithTips, which serves both
 * the completeness check and the draft saved on leaving. While the story is being edited a clear
 * full-screen button is shown, and tapping it ends typing and scrolls the table back to the top.
 */
#include "Publishing/CreateItemBaseViewController.h"

#include "Addresses/ItemAddressModel.h"
#include "Foundation/LoadingOverlay.h"
#include "Foundation/GlobalDataManager.h"
#include "Foundation/NetController.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "Items/ClassifyModel.h"
#include "Items/ItemImageModel.h"
#include "Items/ItemModel.h"
#include "Publishing/ItemPhotoTableViewCell.h"
#include "Publishing/ItemTagSelectViewController.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/SemiModal.h"
#include "ui/TableViewCell.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TypingEnd.h"

namespace kv {

// The views hold this object as a plain pointer and are shared, so one may outlive the screen; the
// links are cut to keep it from calling a destroyed object. The members are tested directly
// because the accessors would build missing views during destruction.
CreateItemBaseViewController::~CreateItemBaseViewController() {
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
    if (itemTitleTextField_) itemTitleTextField_->setDelegate(nullptr);
    if (itemStoryTextView_) itemStoryTextView_->setDelegate(nullptr);
    if (tagTokenField_) tagTokenField_->setDelegate(nullptr);
}

// The first call builds the table at the size the view has at that moment; later calls return the
// same object. The other accessors follow the same pattern, so callers may use them in whatever
// order they need.
const std::shared_ptr<TableView>& CreateItemBaseViewController::tableView() {
    if (!tableView_) {
        tableView_ = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
        tableView_->setBackgroundColor(Color::clear());
        tableView_->setDataSource(this);
        tableView_->setDelegate(this);
    }
    return tableView_;
}

const std::shared_ptr<TextField>& CreateItemBaseViewController::itemTitleTextField() {
    if (!itemTitleTextField_) {
        itemTitleTextField_ = std::make_shared<TextField>(Rect{20, 9, 287, 30});
        itemTitleTextField_->setFont(Font::boldSystem(19));
        itemTitleTextField_->setTextColor(Color::black());
        itemTitleTextField_->setReturnKeyType(ReturnKeyType::Done);
        itemTitleTextField_->setDelegate(this);
    }
    return itemTitleTextField_;
}

const std::shared_ptr<TextView>& CreateItemBaseViewController::itemStoryTextView() {
    if (!itemStoryTextView_) {
        // This width comes from the table, so asking for the story also builds the table. The
        // frame is provisional: cellForRow replaces it when the story row is made.
        itemStoryTextView_ = std::make_shared<TextView>(Rect{7, 0, tableView()->bounds().width() - 14, kStoryHeight});
        itemStoryTextView_->setFont(Font::system(17));
        itemStoryTextView_->setTextColor(Color::black());
        itemStoryTextView_->setBackgroundColor(Color::clear());
        itemStoryTextView_->setReturnKeyType(ReturnKeyType::Done);
        itemStoryTextView_->setDelegate(this);
        // As a child of the text view, the hint moves and scrolls with it and needs no placing of
        // its own.
        itemStoryTextView_->addSubview(itemStoryTextPlaceholder());
    }
    return itemStoryTextView_;
}

const std::shared_ptr<Label>& CreateItemBaseViewController::itemStoryTextPlaceholder() {
    if (!itemStoryTextPlaceholder_) {
        itemStoryTextPlaceholder_ = std::make_shared<Label>(Rect{5, 5, 260, 30});
        itemStoryTextPlaceholder_->setFont(Font::system(17));
        itemStoryTextPlaceholder_->setTextColor(Color::lightGray());
        itemStoryTextPlaceholder_->setBackgroundColor(Color::clear());
        // Without this the label would take taps on the hint, and they would not reach the text
        // view beneath to start editing.
        itemStoryTextPlaceholder_->setUserInteractionEnabled(false);
    }
    return itemStoryTextPlaceholder_;
}

const std::shared_ptr<TextField>& CreateItemBaseViewController::tagTokenField() {
    if (!tagTokenField_) {
        tagTokenField_ = std::make_shared<TextField>(Rect{14, 8, 292, 30});
        tagTokenField_->setPlaceholder("  添加标签");
        tagTokenField_->setReturnKeyType(ReturnKeyType::Done);
        tagTokenField_->setBackgroundColor(Color::clear());
        tagTokenField_->setDelegate(this);
    }
    return tagTokenField_;
}

const std::shared_ptr<Button>& CreateItemBaseViewController::fullScreenButton() {
    if (!fullScreenButton_) {
        fullScreenButton_ = std::make_shared<Button>(view()->bounds());
        fullScreenButton_->setBackgroundColor(Color::clear());
        fullScreenButton_->setHidden(true);
        fullScreenButton_->addTarget(weakCall(*this, &CreateItemBaseViewController::fullScreenButtonAction),
                                     ControlEvents::TouchUpInside);
        // However typing ends (the story's "Done" too), the cover goes with the keyboard.
        hideWhenTypingEnds(fullScreenButton_);
    }
    return fullScreenButton_;
}

const std::shared_ptr<ItemTagSelectViewController>& CreateItemBaseViewController::tagSelectViewController() {
    if (!tagSelectViewController_) {
        tagSelectViewController_ = ItemTagSelectViewController::init();
        tagSelectViewController_->dismissParentVC = weak_from_this();
    }
    return tagSelectViewController_;
}

// Draft text goes into the fields first, since the placeholder's visibility is then worked out
// from the story's content. A new item leaves the fields empty, so its hint shows.
void CreateItemBaseViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    UIViewDraw::setBackGroundViewGlobal(*view());
    view()->addSubview(tableView());
    if (creatingModel->isDraftItem) {
        itemTitleTextField()->setText(creatingModel->title);
        itemStoryTextView()->setText(creatingModel->story.value_or(""));
        tagTokenField()->setText(creatingModel->itemLabelText.value_or(""));
    }
    itemStoryTextPlaceholder()->setText(storyPlaceholder());
    itemStoryTextPlaceholder()->setHidden(!itemStoryTextView()->text().empty());
    // The categories may arrive after the screen is gone, so the callback keeps a weak pointer and
    // does nothing once the screen has been released.
    std::weak_ptr<ViewController> weak = weak_from_this();
    ClassifyModel::shared()->getCategoriesFetchTypesWithCurrentView(
        view(), std::nullopt,
        [weak](const std::optional<std::vector<std::shared_ptr<ClassifyModel>>>& list,
               const std::optional<Error>& error) {
            auto self = std::dynamic_pointer_cast<CreateItemBaseViewController>(weak.lock());
            if (!self) return;
            if (error) NetController::showAlertForError(*error);
            // Runs after an error as well, so the picker has to accept a missing list.
            self->tagSelectViewController()->setOrignalTags(list);
        });
}

// --- Rows ----------------------------------------------------------------------------------

long CreateItemBaseViewController::numberOfRows(TableView&, long) { return 3; }

// Names each row by its field rather than its position, and gives an empty name for a row it does
// not know.
std::string CreateItemBaseViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    switch (indexPath.row) {
        case 0:
            return "field:title";
        case 1:
            return "field:story";
        case 2:
            return "field:tag";
        case 3:
            return "field:limits";
        default:
            return {};
    }
}

// Each height covers the row's box plus a small gap. The title box starts at 5 and is 38 high,
// ending at 43 of 47; the story box ends at kStoryHeight + 10 of kStoryHeight + 15; the tag box
// ends at 37 of 41.
double CreateItemBaseViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    switch (indexPath.row) {
        case 0:
            return 47;
        case 1:
            return kStoryHeight + 15;
        case 2:
            return 30 + 11;
        default:
            return 0;
    }
}

std::shared_ptr<TableViewCell> CreateItemBaseViewController::cellForRow(TableView&, const IndexPath& indexPath) {
    // Keeps the index within the three cached cells; other rows get no cell.
    if (indexPath.row < 0 || indexPath.row > 2) return nullptr;
    // A reference into the cache, so the assignment below stores the new cell for later calls.
    auto& cell = rowCells_[indexPath.row];
    if (cell) return cell;
    // Each row keeps its own cell, so reuse never moves a field to another row.
    cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "RequestCell");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    std::shared_ptr<View> box;
    if (indexPath.row == 0) {
        box = std::make_shared<View>(Rect{10, 5, 300, 38});
        box->setBackgroundColor(Color::white());
        UIViewDraw::drawCommonBorderStyle(*box);
        // The box goes in before the field because later subviews are drawn on top; the other way
        // round, its white background would hide the text.
        cell->contentView()->addSubview(box);
        cell->contentView()->addSubview(itemTitleTextField());
    } else if (indexPath.row == 1) {
        box = std::make_shared<View>(Rect{10, 5, 300, kStoryHeight + 5});
        box->setBackgroundColor(Color::white());
        UIViewDraw::drawCommonBorderStyle(*box);
        cell->contentView()->addSubview(box);
        cell->contentView()->addSubview(itemStoryTextView());
        // Lines the text view up with its box, at the same left edge and width and 5 shorter,
        // replacing the frame set by the accessor.
        itemStoryTextView()->setFrame(Rect{10, 5, 300, kStoryHeight});
    } else {
        box = std::make_shared<View>(Rect{10, 5, 300, 32});
        box->setBackgroundColor(Color::white());
        UIViewDraw::drawCommonBorderStyle(*box);
        cell->contentView()->addSubview(box);
        cell->contentView()->addSubview(tagTokenField());
        // A clear cover takes the field's taps: the tag comes from the picker only.
        auto cover = std::make_shared<View>(tagTokenField()->frame());
        cover->setBackgroundColor(Color::clear());
        cover->addGestureRecognizer(std::make_shared<TapGestureRecognizer>(
            weakCall(*this, &CreateItemBaseViewController::popupTagSelectView)));
        // Added last so that it lies above the field and receives the touch first.
        cell->contentView()->addSubview(cover);
    }
    return cell;
}

void CreateItemBaseViewController::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath&) {
    cell.setBackgroundColor(Color::clear());
}

void CreateItemBaseViewController::didSelectRow(TableView&, const IndexPath& indexPath) {
    view()->endEditing(true);
    if (indexPath.row == 2) setFullScreenButtonShowUp();
}

// --- Editing -------------------------------------------------------------------------------

void CreateItemBaseViewController::popupTagSelectView() {
    view()->endEditing(true);
    auto& picker = tagSelectViewController();
    picker->dismissParentVC = weak_from_this();
    picker->setSelectedTagText(tagTokenField()->text());
    // This screen owns the picker and the picker owns finishBlock, so a strong pointer here would
    // form a cycle and neither would be freed.
    std::weak_ptr<ViewController> weak = weak_from_this();
    picker->finishBlock = [weak](const std::string& text) {
        if (auto self = std::dynamic_pointer_cast<CreateItemBaseViewController>(weak.lock()))
            self->tagTokenField()->setText(text);
    };
    SemiModalOptions options;
    options.parentScale = 0.9;
    options.animationDuration = 0.3;
    options.shadowOpacity = 0.3;
    SemiModal::presentViewController(*this, picker, options);
}

void CreateItemBaseViewController::setFullScreenButtonShowUp() {
    fullScreenButton()->setBackgroundColor(Color::clear());
    fullScreenButton()->setHidden(false);
}

void CreateItemBaseViewController::setFullScreenButtonHidden() { fullScreenButton()->setHidden(true); }

void CreateItemBaseViewController::fullScreenButtonAction() {
    endTyping(*view());
    setFullScreenButtonHidden();
    tableView()->setContentOffset({0, 0}, true);
}

// The distance the table scrolls up when story editing begins: 0 on a screen 568 high, 90 on one
// of any other height, such as 480 or 667.
double CreateItemBaseViewController::getItemStoryTextViewOffsetHeight() const {
    return Screen::bounds().height() == 568 ? 0 : 90;
}

// When focus has passed from a field to the story, the cover must stay up for the story. The
// member is read directly so that this check does not build the text view.
void CreateItemBaseViewController::textFieldDidEndEditing(TextField&) {
    if (itemStoryTextView_ && itemStoryTextView_->isFirstResponder()) return;
    setFullScreenButtonHidden();
}

bool CreateItemBaseViewController::textFieldShouldReturn(TextField&) {
    view()->endEditing(true);
    return true;
}

// Shows the cover and scrolls the story up before editing starts; fullScreenButtonAction undoes
// both.
bool CreateItemBaseViewController::textViewShouldBeginEditing(TextView&) {
    setFullScreenButtonShowUp();
    tableView()->setContentOffset({0, getItemStoryTextViewOffsetHeight()}, true);
    return true;
}

void CreateItemBaseViewController::textViewDidChange(TextView& textView) {
    itemStoryTextPlaceholder()->setHidden(!textView.text().empty());
}

// A lone line break is taken as the Done key: it ends editing and is not inserted. Longer text
// that contains breaks, such as a pasted "a\nb", goes in unchanged.
bool CreateItemBaseViewController::textViewShouldChangeTextInRange(TextView& textView, Range, const std::string& text) {
    if (text == "\n") {
        textView.resignFirstResponder();
        return false;
    }
    return true;
}

// --- Checks and drafts ---------------------------------------------------------------------

bool CreateItemBaseViewController::fillModelWithTips(bool showTips) {
    auto& item = *creatingModel;
    item.title = itemTitleTextField()->text();
    item.story = itemStoryTextView()->text();
    item.itemLabelText = tagTokenField()->text();
    const auto where = GlobalDataManager::shared()->userCoordinate();
    item.address()->coordinate = {where.latitude, where.longitude};
    // Lengths count UTF-16 units: a common Chinese character is 1, most emoji are 2 or more.
    // Trimming applies only to the empty-title test, so surrounding spaces count toward both
    // lengths.
    const std::size_t storyLength = utf16Length(*item.story);
    const char* tip = nullptr;
    if (trimWhitespaceAndNewlines(item.title).empty()) {
        tip = "请输入标题";
    } else if (utf16Length(item.title) > kTitleMaxLength) {
        tip = "标题长度不能超过20字字符";
    } else if (item.itemLabelText->empty()) {
        tip = "请选择标签";
    } else if (storyLength < kStoryMinLength || storyLength > kStoryMaxLength) {
        tip = "分享故事长度在10到500字之间哦！";
    }
    if (tip) {
        if (showTips) Tool::showTipsOnViewWithText(tip);
        return false;
    }
    // Reached only when every check passes: the add-photo entry is taken out so that the list
    // holds just real photos.
    auto& list = item.itemImagesModelArray;
    for (auto it = list.begin(); it != list.end(); ++it) {
        auto photo = std::dynamic_pointer_cast<ItemImageModel>(*it);
        if (photo && isAddPhotoEntry(*photo)) {
            list.erase(it);
            // The erase invalidates the iterator, so the loop has to stop here; one entry at most
            // is removed.
            break;
        }
    }
    return true;
}

void CreateItemBaseViewController::saveItemAsDraftWithHUDView() {
    // The navigation controller's view is preferred because it stays when this screen is popped,
    // so the mark remains visible while the user leaves.
    View* host = navigationController() ? navigationController()->view().get() : view().get();
    auto overlay = ProgressOverlay::showAddedTo(*host, true);
    overlay->setMode(ProgressOverlayMode::CustomView);
    removeLoadingPage(*overlay);  // a mark that informs, not a wait
    overlay->setCustomView(std::make_shared<ImageView>(Image::named("37x-Checkmark")));
    overlay->setLabelText("已保存草稿");
    overlay->setRemoveFromSuperViewOnHide(true);
    // The add-photo entry is the form's, never a photo of the draft; the
    // strip puts it back when the form shows again.
    std::erase_if(creatingModel->itemImagesModelArray, [](const std::shared_ptr<Record>& entry) {
        auto photo = std::dynamic_pointer_cast<ItemImageModel>(entry);
        // Entries of another type fail the cast and stay in the list.
        return photo && isAddPhotoEntry(*photo);
    });
    creatingModel->cacheIntoDatabase();
    overlay->hide(true, 0.5);
}

// Saves unfinished input when the form is left, provided maySaveDraft allows it. The result of
// fillModelWithTips is ignored because a draft may be incomplete; the call is made for its
// copying, with tips off.
void CreateItemBaseViewController::saveDraftOnLeaving() {
    if (!maySaveDraft()) return;
    fillModelWithTips(false);
    // Set before saving so the stored record carries the mark that makes viewDidLoad refill the
    // fields.
    creatingModel->isDraftItem = true;
    const auto& item = *creatingModel;
    // One non-empty text is enough to save, for example a tag alone. Photos without any text do
    // not cause a save.
    if (!item.title.empty() || !item.itemLabelText.value_or("").empty() || !item.story.value_or("").empty())
        saveItemAsDraftWithHUDView();
}

}  // namespace kv

/*
 * Shows a short list of texts in a fixed-height sheet and hands the one that is tapped to the form
 * that opened it. The rows come from a list set by the owner or, at the first read without one,
 * from a bundle property list chosen by the kind of owner, so the owner has to be set before the
 * rows are read. The selection is a vector of strings compared with each row's text to decide its
 * checkmark. A tap replaces that selection, redraws the rows and ends in dismissModal, which
 * reports the text and then closes the sheet through its owner.
 */
#include "Publishing/ItemTagSelectViewController.h"

#include "Foundation/UIViewDraw.h"
#include "Items/ClassifyModel.h"
#include "foundation/Bundle.h"
#include "foundation/Plist.h"
#include "foundation/Text.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/SemiModal.h"
#include "ui/TableViewCell.h"

namespace kv {

namespace {
constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
}

std::shared_ptr<ItemTagSelectViewController> ItemTagSelectViewController::init() {
    auto picker = std::make_shared<ItemTagSelectViewController>();
    // Only the height changes; origin and width stay as the view came.
    Rect frame = picker->view()->frame();
    frame.size.height = kHeight;
    picker->view()->setFrame(frame);
    return picker;
}

void ItemTagSelectViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    UIViewDraw::setBackGroundViewGlobal(*view());
    view()->addSubview(mainNavBar());
    // Parses the stored text again, which discards anything written straight into selectedTags
    // before the view loaded.
    initSelectedTagsWithSelectedText(selectedTagText_);
    view()->addSubview(tableView());
}

const std::shared_ptr<NavigationBar>& ItemTagSelectViewController::mainNavBar() {
    if (!mainNavBar_) {
        mainNavBar_ = std::make_shared<NavigationBar>(Rect{0, 0, 320, 44});
        auto item = std::make_shared<NavigationItem>();
        auto titleView = std::make_shared<View>(Rect{0, 0, 320, 44});
        titleView->setBackgroundColor(Color::clear());
        auto label = std::make_shared<Label>(Rect{13, 0, 320 - 26, 44});
        label->setText("选择标签");
        label->setFont(Font::named(kFontName, 15));
        titleView->addSubview(label);
        item->setTitleView(titleView);
        mainNavBar_->setItems({item});
    }
    return mainNavBar_;
}

const std::shared_ptr<TableView>& ItemTagSelectViewController::tableView() {
    if (!tableView_) {
        // The list takes what the 44-point bar leaves of the sheet: 300 - 44 = 256 points.
        tableView_ = std::make_shared<TableView>(Rect{0, 44, view()->bounds().width(), kHeight - 44},
                                                 TableViewStyle::Plain);
        tableView_->setBackgroundColor(Color::rgb(245, 240, 235));
        tableView_->setDataSource(this);
        tableView_->setDelegate(this);
    }
    return tableView_;
}

std::vector<std::shared_ptr<ClassifyModel>> ItemTagSelectViewController::tagsFromPropertyList(
    const std::string& name) {
    std::vector<std::shared_ptr<ClassifyModel>> tags;
    const auto path = Bundle::main().pathForResource(name, "plist");
    // A missing, unreadable or non-array file yields an empty list, not an error, and
    // orignalTags() then keeps that empty list without trying again.
    if (!path) return tags;
    auto list = readPropertyListFile(*path);
    if (!list || !list->isArray()) return tags;
    for (const Value& entry : list->asArray()) {
        // Entries that are not dictionaries are skipped, so row numbers count dictionaries and may
        // differ from positions in the file.
        if (!entry.isDictionary()) continue;
        auto tag = std::make_shared<ClassifyModel>();
        tag->stuffName = entry["tagText"].stringValue();
        tags.push_back(std::move(tag));
    }
    return tags;
}

const std::vector<std::shared_ptr<ClassifyModel>>& ItemTagSelectViewController::orignalTags() {
    // The optional tells "not loaded" from "loaded but empty". A weak pointer that was never set
    // counts as expired, so without a live channel form the tag list is read. The choice is made
    // once; setting the owner later changes nothing until setOrignalTags(std::nullopt) clears the
    // list.
    if (!orignalTags_)
        orignalTags_ = tagsFromPropertyList(dismissParentVCPublish.expired() ? "ItemSelectTag" : "devicePercent");
    return *orignalTags_;
}

void ItemTagSelectViewController::setOrignalTags(std::optional<std::vector<std::shared_ptr<ClassifyModel>>> tags) {
    orignalTags_ = std::move(tags);
    // Tests the member because tableView() would build the table merely to reload it.
    if (tableView_) tableView_->reloadData();
}

void ItemTagSelectViewController::setSelectedTagText(std::string text) {
    selectedTagText_ = std::move(text);
    // Reads the member, since text has already been moved from.
    initSelectedTagsWithSelectedText(selectedTagText_);
    if (tableView_) tableView_->reloadData();
}

void ItemTagSelectViewController::initSelectedTagsWithSelectedText(const std::string& text) {
    selectedTags.clear();
    // Returning here keeps the selection empty for empty text, whatever split makes of it. A text
    // such as "a,b" selects two entries, and both rows get a checkmark.
    if (text.empty()) return;
    selectedTags = split(text, ",");
}

void ItemTagSelectViewController::initSelectedTagsWithSelectedCellText(const std::string& text) {
    // Replaces the whole selection, so a tap leaves one choice even when the preset text held
    // several.
    selectedTags = {text};
}

bool ItemTagSelectViewController::isSelectedTagsContainsText(const std::string& text) const {
    return std::find(selectedTags.begin(), selectedTags.end(), text) != selectedTags.end();
}

void ItemTagSelectViewController::removeSelectedTagsForString(const std::string& text) {
    auto it = std::find(selectedTags.begin(), selectedTags.end(), text);
    // Removes the first match alone; a duplicate further on stays, and an unknown text changes
    // nothing.
    if (it != selectedTags.end()) selectedTags.erase(it);
}

void ItemTagSelectViewController::dismissModal() {
    if (finishBlock) {
        // The callback is taken out and cleared before it runs, so it fires once per assignment,
        // even if it calls dismissModal again, and a new finishBlock set from inside it survives.
        // The explicit nullptr is needed because a moved-from std::function has an unspecified
        // state.
        auto block = std::move(finishBlock);
        finishBlock = nullptr;
        block(join(selectedTags, ","));
    }
    if (auto owner = dismissParentVC.lock()) SemiModal::dismiss(*owner);
    if (auto owner = dismissParentVCPublish.lock()) SemiModal::dismiss(*owner);
}

long ItemTagSelectViewController::numberOfRows(TableView&, long) {
    return static_cast<long>(orignalTags().size());
}

std::string ItemTagSelectViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    const auto& tags = orignalTags();
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(tags.size())) return {};
    return "tag:" + tags[static_cast<std::size_t>(indexPath.row)]->stuffName.value_or("");
}

std::shared_ptr<TableViewCell> ItemTagSelectViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell("Cell");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Cell");
    cell->setIndentationLevel(2);
    const auto& tags = orignalTags();
    const std::string text = indexPath.row < static_cast<long>(tags.size())
                                 ? tags[static_cast<std::size_t>(indexPath.row)]->stuffName.value_or("")
                                 : std::string();
    cell->textLabel()->setText(text);
    cell->textLabel()->setFont(Font::named(kFontName, 15));
    // None is set explicitly because a reused cell may still carry the checkmark of its former
    // row.
    cell->setAccessoryType(isSelectedTagsContainsText(text) ? TableViewCellAccessoryType::Checkmark
                                                            : TableViewCellAccessoryType::None);
    return cell;
}

void ItemTagSelectViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    const auto& tags = orignalTags();
    if (indexPath.row >= static_cast<long>(tags.size())) return;
    // The selection must change before the reload, which redraws the checkmarks from it, and
    // before dismissModal, which joins it into the reported text.
    initSelectedTagsWithSelectedCellText(tags[static_cast<std::size_t>(indexPath.row)]->stuffName.value_or(""));
    table.reloadData();
    dismissModal();
}

}  // namespace kv

// The owner's view of one of his shares given through an activity: the item
// detail base with, above the comments, one row per collection record of the
// share (who asked for it, the theme, the phone and where it must go). It
// loads no users, shows no comment counter, forgets the item being shared
// when it loads, and its share button does nothing (its help button shares,
// recording the share with the bean type "REQ").
// It is written over its base, so that the owner's detail of such a share
// (`RequestDonationSDetailVC`) is the share detail with these differences.
#pragma once

#include <memory>
#include <string>

#include "Comments/CommentPosting.h"
#include "Foundation/CUserInfoDTO.h"
#include "ItemDetail/DetailViews.h"
#include "ItemDetail/ItemDetailViewController.h"
#include "ui/Label.h"
#include "ui/TableView.h"

namespace kv {

class ImageView;

// One collection record: the requester's avatar and name, the theme, the phone
// and the delivery address.
class RequestDonationSDetailCell : public TableViewCell {
  public:
    static constexpr const char* kIdentifier = "RequestDonationSDetailCell";
    static constexpr double kHeight = 112;

    explicit RequestDonationSDetailCell(const std::string& identifier = kIdentifier);
    // Fills every label from one entry of the share's "collectionInfos".
    void setEntry(const Value& entry);
    static std::string addressText(const Value& entry);
    // The dictionaries among the item's collection records.
    static Value entriesOf(const ItemModel* item);

    std::shared_ptr<ImageView> headImg;
    std::shared_ptr<Label> nameLbl;
    std::shared_ptr<Label> topLbl;
    std::shared_ptr<Label> phoneLbl;
    std::shared_ptr<Label> addressLbl;
};

template <class Base = ItemDetailViewController>
class RequestDonationSBaseVC : public Base {
  public:
    static constexpr long kCollectionSection = 0;
    static constexpr long kCommentSection = 1;

    void viewDidLoad() override {
        Base::viewDidLoad();
        this->activityTableView->registerCell(RequestDonationSDetailCell::kIdentifier, [](const std::string& identifier) {
            return std::make_shared<RequestDonationSDetailCell>(identifier);
        });
        // No comment counter on the owner's view, nor its room in the header.
        this->commentCountLabel->setHidden(true);
        Rect header = this->headerView->frame();
        header.size.height -= this->commentCountLabel->frame().maxY() - this->payFocuseButton->frame().maxY();
        this->headerView->setFrame(header);
        this->activityTableView->setTableHeaderView(this->headerView);
        // A share started from another screen is not this one's to reward.
        if (auto cache = CUserInfoDTO::instance()) cache->clearShareDic();
    }
    // The item and its comments; no users.
    void refreshData() override {
        if (!this->isViewLoaded()) return;
        this->refreshItemInfo();
        this->refreshComments();
    }
    void reloadData() override {
        Base::reloadData();
        if (this->commentCountLabel) this->commentCountLabel->setHidden(true);
    }
    // The owner's view leaves the item's local comment count alone.
    void commentDidPost() override {}
    // Does nothing: the owner shares from the help button.
    void shareButtonDidBut() override {}
    // The commenter's home page, named by the comment's "nickName".
    void gotoCommentPersonalCenter(const Value& comment) override { openCommenterHome(*this, comment, "nickName"); }
    Value collectionEntries() const { return RequestDonationSDetailCell::entriesOf(this->itemModel.get()); }

  protected:
    bool showsOwnerLevel() const override { return true; }
    // The idle field is light grey on the owner's view.
    Color idleFieldColor() const override { return Color::rgb(244, 244, 244); }
    std::string shareSheetCaption() const override { return "分享给"; }
    long numberOfSections(TableView&) override { return 2; }
    long numberOfRows(TableView& table, long section) override {
        if (section == kCollectionSection) return static_cast<long>(collectionEntries().size());
        return Base::numberOfRows(table, section);
    }
    // A collection entry by its id; the comments are the base's.
    std::string itemForRow(TableView& table, const IndexPath& path) override {
        if (path.section != kCollectionSection) return Base::itemForRow(table, path);
        const Value entries = collectionEntries();
        if (path.row < 0 || static_cast<std::size_t>(path.row) >= entries.size()) return {};
        return "collection:" + entries[static_cast<std::size_t>(path.row)]["id"].stringValue();
    }
    double heightForRow(TableView& table, const IndexPath& path) override {
        if (path.section == kCollectionSection) return RequestDonationSDetailCell::kHeight;
        return Base::heightForRow(table, path);
    }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& path) override {
        if (path.section != kCollectionSection) return Base::cellForRow(table, path);
        auto cell = std::static_pointer_cast<RequestDonationSDetailCell>(
            table.dequeueReusableCell(RequestDonationSDetailCell::kIdentifier));
        const Value entries = collectionEntries();
        if (path.row >= 0 && static_cast<std::size_t>(path.row) < entries.size())
            cell->setEntry(entries[static_cast<std::size_t>(path.row)]);
        return cell;
    }
    // Only comments react; a collection row does nothing.
    void didSelectRow(TableView& table, const IndexPath& path) override {
        if (path.section == kCollectionSection) {
            table.deselectRow(path, false);
            return;
        }
        Base::didSelectRow(table, path);
    }
};

}  // namespace kv

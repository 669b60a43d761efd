// The owner's view of one of his shares given through an activity: the item
// detail base with, above the comments, one row per collection record of the
// share (who asked for it, the theme, the phone and where it must go). It
// loads no users, shows no comment counter, and its share sheet records the
// share with the bean type "REQ".
#pragma once

#include <memory>
#include <string>

#include "ItemDetail/ItemDetailViewController.h"
#include "ui/TableView.h"

namespace kv {

class ImageView;
class Label;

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

    std::shared_ptr<ImageView> headImg;
    std::shared_ptr<Label> nameLbl;
    std::shared_ptr<Label> topLbl;
    std::shared_ptr<Label> phoneLbl;
    std::shared_ptr<Label> addressLbl;
};

class RequestDonationSBaseVC : public ItemDetailViewController {
  public:
    static constexpr long kCollectionSection = 0;
    static constexpr long kCommentSection = 1;

    void viewDidLoad() override;
    // The item and its comments; no users.
    void refreshData() override;
    void reloadData() override;
    // Does nothing: the owner shares from the help button.
    virtual void shareButtonDidBut() {}
    Value collectionEntries() const;

  protected:
    bool showsOwnerLevel() const override { return true; }
    long numberOfSections(TableView&) override { return 2; }
    long numberOfRows(TableView&, long section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    // Only comments react; a collection row does nothing.
    void didSelectRow(TableView&, const IndexPath&) override;
};

}  // namespace kv

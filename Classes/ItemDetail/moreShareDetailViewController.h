// The share-detail screen of the channel page and the personal centre, as far
// as other subsystems open it: a titled screen keeping the share it shows and
// its display mode (the comment base screen's detail type; 2 is auction mode).
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"

namespace kv {

class ItemModel;

// The screens showing a share with its comments.
class BaseCommentViewController : public TitledViewController {
  public:
    using TitledViewController::TitledViewController;
    static constexpr long kAuctionDetailType = 2;
    void setShareDetailType(long type) { shareDetailType_ = type; }
    long shareDetailType() const { return shareDetailType_; }

  private:
    long shareDetailType_ = 0;
};

class moreShareDetailViewController : public BaseCommentViewController {
  public:
    // The share is loaded from the record's itemLocalID; the message input bar is hidden.
    static std::shared_ptr<moreShareDetailViewController> initWithItemModel(
        std::shared_ptr<ItemModel> itemModel);
    explicit moreShareDetailViewController(std::shared_ptr<ItemModel> itemModel);

    // The record, kept as the screen's comment model.
    const std::shared_ptr<ItemModel>& commentModel() const { return commentModel_; }
    bool isMessageInputBarHidden() const { return true; }
    // YES: opened for an ordinary share.
    void setIsDonationShare(bool on) { isDonationShare = on; }
    bool isDonationShare = false;

  private:
    std::shared_ptr<ItemModel> commentModel_;
};

}  // namespace kv

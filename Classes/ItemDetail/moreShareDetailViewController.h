// The share-detail screen of the channel page and the personal centre, as far
// as other subsystems open it: the comment base screen for the share (loaded
// from the record's itemLocalID), its input bar hidden until a comment starts,
// in auction mode with detail type 2.
#pragma once

#include <memory>

#include "Comments/BaseCommentViewController.h"

namespace kv {

class ItemModel;

class moreShareDetailViewController : public BaseCommentViewController {
  public:
    static std::shared_ptr<moreShareDetailViewController> initWithItemModel(
        std::shared_ptr<ItemModel> itemModel);
    explicit moreShareDetailViewController(std::shared_ptr<ItemModel> itemModel);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // YES: opened for an ordinary share.
    void setIsDonationShare(bool on) { isDonationShare = on; }

    bool isDonationShare = false;
    bool isMessageInputBarHidden() const;
};

}  // namespace kv

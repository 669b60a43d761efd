// The friend requests ("新的朋友"), as far as the friend pages lead to it:
// the requests page by page (API 45), a request accepted (API 51, which
// marks "NOTI_NEWFRIENDS_INFO_SUCCESS" for the friend pages) or ignored, and
// the requester's home page. It tells the friend pages to reload when it
// goes away. The second half of the friends subsystem completes it.
#pragma once

#include <memory>
#include <vector>

#include "Foundation/ItemTableViewController.h"
#include "Friends/FriendListUserModel.h"
#include "Friends/SearchResultUserModel.h"

namespace kv {

class VerifyAddFriendRequestsViewController : public ItemTableViewController, public VerifyFriendRequestsHandler {
  public:
    static std::shared_ptr<VerifyAddFriendRequestsViewController> init();
    VerifyAddFriendRequestsViewController();

    const std::shared_ptr<FriendListUserModel>& fetchVerifyRequestsController();
    std::vector<std::shared_ptr<FriendListUserModel>> verifyRequests;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void refreshData() override;
    void loadMoreData() override;

    void gotoUserCenterWithCell(VerifyFriendRequestsCell& cell) override;
    void verificationPassedWithCell(VerifyFriendRequestsCell& cell) override;
    void verificationRejectWithCell(VerifyFriendRequestsCell& cell) override;

    long numberOfRows(TableView&, long section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;

  private:
    void load(bool refresh);
    std::shared_ptr<FriendListUserModel> requestOf(VerifyFriendRequestsCell& cell) const;
    std::shared_ptr<FriendListUserModel> loader_;
};

}  // namespace kv

// The friend requests ("新的朋友"): the requests page by page (API 45, 20 a
// page), a request accepted (API 51, which marks
// "NOTI_NEWFRIENDS_INFO_SUCCESS" for the friend pages) or ignored (API 83;
// only a done ignore closes the screen), and the requester's home page.
// While shown it listens to the chat stream: a subscription presence the
// chat session sends to the member of the last ignored row reports the
// outcome and closes the screen. It tells the friend pages to reload when it
// goes away.
#pragma once

#include <memory>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "Foundation/ItemTableViewController.h"
#include "chat/XMPPStream.h"
#include "Friends/FriendListUserModel.h"
#include "Friends/SearchResultUserModel.h"

namespace kv {

class VerifyAddFriendRequestsViewController : public ItemTableViewController,
                                              public VerifyFriendRequestsHandler,
                                              public XMPPStreamDelegate {
  public:
    static std::shared_ptr<VerifyAddFriendRequestsViewController> init();
    VerifyAddFriendRequestsViewController();

    const std::shared_ptr<FriendListUserModel>& fetchVerifyRequestsController();
    std::vector<std::shared_ptr<FriendListUserModel>> verifyRequests;
    // The row of the last ignored request.
    long index = 0;
    // List answers so far (for tests).
    int listAnswers = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void refreshData() override;
    void loadMoreData() override;

    void gotoUserCenterWithCell(VerifyFriendRequestsCell& cell) override;
    void verificationPassedWithCell(VerifyFriendRequestsCell& cell) override;
    void verificationRejectWithCell(VerifyFriendRequestsCell& cell) override;

    void xmppStreamDidSendPresence(XMPPStream&, const XMLElement& presence) override;
    void xmppStreamDidFailToSendPresence(XMPPStream&, const XMLElement& presence, const Error&) override;

    long numberOfRows(TableView&, long section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // A request by its member's id.
    std::string itemForRow(TableView&, const IndexPath&) override;

  private:
    // One accept or ignore at a time: a second tap while one is out sends nothing.
    InFlightGuard answerGuard_;
    void load(bool refresh);
    std::shared_ptr<FriendListUserModel> requestOf(VerifyFriendRequestsCell& cell) const;
    // The presence's type when it goes to the member of row `index`.
    std::optional<std::string> presenceToIndexedRequest(const XMLElement& presence) const;
    // The alert, then the first page again and the screen closes.
    void reportAndClose(const std::string& title);
    std::shared_ptr<FriendListUserModel> loader_;
};

}  // namespace kv

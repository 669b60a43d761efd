// The invitation screen: the member's invitation reward and the service's
// explanation, and an invite button that shares the invitation code with a
// short link through WeChat moments, a WeChat chat, the address book or Weibo.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/ODActionSheet.h"
#include "foundation/Value.h"
#include "ui/ActionSheet.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class GestureRecognizer;
class ItemModel;
class ProgressOverlay;
class ShareView;
class systemArgumentModel;

class invitationFriendsVC : public ViewController,
                            public TableViewDataSource,
                            public TableViewDelegate,
                            public ODActionSheetDelegate,
                            public ActionSheetDelegate {
  public:
    static constexpr double kShortLinkTimeout = 30;
    // The callback name the short-link service wraps its answer in.
    static constexpr const char* kShortLinkCallback = "oojhnmfxyvddt806";
    // The application key the short-link request goes out under.
    static constexpr const char* kShortLinkSourceKey = "3326589187";
    static constexpr long kChannelCount = 4;

    invitationFriendsVC();
    ~invitationFriendsVC() override;
    static std::shared_ptr<invitationFriendsVC> init();

    // --- Where the short-link service is ----------------------------------------------------
    // Set here, else $KOVANTO_SHORT_LINK_API, else the Weibo open platform's
    // interface; always with a trailing slash.
    static std::string shortLinkServiceAddress();
    static void setShortLinkServiceAddress(std::string address);
    // The page the invitation links to: the site's base address + "invite?sign=1".
    static std::string longLink();
    // The service's answer cut to its bracketed JSON part: from the first "["
    // to the last "]" after it; nothing without "[", the rest without "]".
    static std::string subStringForJson(const std::string& text);
    // The first "url_short" of a wrapped answer; the long link for anything
    // else (no list, an empty list, no usable text).
    static std::string shortUrlFromAnswer(const std::string& answer, const std::string& longLink);

    // --- State ------------------------------------------------------------------------------
    std::shared_ptr<TableView> invitationFriendTableView;
    std::shared_ptr<ShareView> shareV;
    Array invitionTextArr;  // not filled
    // Carries the invitation text to the share senders.
    std::shared_ptr<ItemModel> model;
    std::string short_url_link;  // not filled
    // The short-link request has ended (shorUrl is set).
    bool isFnish = false;
    std::string shareBeanCount;  // not filled
    // The link put into the invitation.
    std::string shorUrl;
    std::shared_ptr<systemArgumentModel> systemModel;
    // The explanation, one entry a line.
    std::vector<std::string> invitionContentArr;
    std::shared_ptr<Button> inviteButton;

    // --- Operations -------------------------------------------------------------------------
    void viewDidLoad() override;
    void requestData();
    // Started away from the main thread; shorUrl and isFnish are set on main.
    void httpAsynchronousRequest();

    // The invite button: the channel chooser of the running system version.
    void invitationFriend();
    void creatEightSystemView();
    void DidTapOnItemAtIndexTap(GestureRecognizer& recognizer);
    // 0 moments, 1 WeChat chat, 2 address book, 3 Weibo; after the short
    // link has ended (an overlay shows while waiting for it).
    void DidTapOnItemAtIndex(long index) override;

    // The channel sheets, shown by the last invitationFriend (nullptr before).
    const std::shared_ptr<ODActionSheet>& iconSheet() const { return iconSheet_; }
    const std::shared_ptr<ActionSheet>& eightSystemSheet() const { return eightSheet_; }

    // --- Icon sheet -------------------------------------------------------------------------
    std::int32_t numberOfItemsInActionSheet() override;
    std::shared_ptr<View> cellForActionAtIndex(long index) override;

    // --- Table ------------------------------------------------------------------------------
    long numberOfSections(TableView& tableView) override;
    long numberOfRows(TableView& tableView, long section) override;
    // The reward's two rows by name; an explanation line by its words (and
    // which of equal lines it is).
    std::string itemForRow(TableView& tableView, const IndexPath& indexPath) override;
    double heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    double heightForHeader(TableView& tableView, long section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;

  private:
    void shortLinkEnded(std::string link);
    void shareThroughChannel(long index);
    void fillRewardCell(TableViewCell& cell, long row);
    void fillExplanationCell(TableViewCell& cell, long row);

    std::shared_ptr<ODActionSheet> iconSheet_;
    std::shared_ptr<ActionSheet> eightSheet_;
    // A channel chosen before the short link ended; shared when it ends.
    std::optional<long> pendingChannel_;
    std::shared_ptr<ProgressOverlay> linkWaitOverlay_;
};

}  // namespace kv

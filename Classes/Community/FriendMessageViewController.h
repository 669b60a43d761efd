// The "通知" page of the message centre: what other members did to the
// member's shares (comments, mentions, applications), newest first, ten a
// page from the service (API 173), with pull-down for the first page and
// pull-up for the next; a row opens the share. FriendMessageUserModel is one
// notice and carries the list and the clear-all (API 160) requests.
//
// The newest creation time shown is the member's read mark (kept per member
// in user defaults) and goes with every list and clear request. A failed
// first page keeps the rows shown.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/PullingDelegate.h"
#include "foundation/Error.h"
#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ImageView;
class Label;
class ProgressOverlay;

class FriendMessageUserModel {
  public:
    using Ptr = std::shared_ptr<FriendMessageUserModel>;
    using ListBlock = std::function<void(const std::optional<std::vector<Ptr>>& notices, const Value& atMeNum,
                                         const Value& relatedNum, bool success)>;

    static constexpr const char* kReadMarkKey = "friendReplyMineNotificationCreatTm";

    std::string content;
    std::string userImg;
    std::string nickName;
    std::string userId;
    std::string firstImg;
    std::string createTm;
    std::string atMeNum;
    std::string relatedNum;
    std::string keyWord;
    std::string shareType;
    std::string messageTypeStr;

    static Ptr allocWithNetDictionary(const Value& entry);
    Value convertToDictionary() const;

    // The current member's read mark ("" when none) and its user-defaults key.
    static std::string readMarkKey();
    static std::string readMark();
    // API 173 with the parameters; a refusal (nobody logged in) reports failure.
    static void requestUserMessageListData(ListBlock finished, const Value& parameters);
    // API 160: (true, none) or (false, error).
    static void removeNotificationAllDataFromViewWith(
        std::function<void(bool success, const std::optional<Error>& error)> finished);
};

class FriendMessageTableViewCell : public TableViewCell {
  public:
    FriendMessageTableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    void setNotice(const FriendMessageUserModel& notice);

    std::shared_ptr<Button> messageUserImage;
    std::shared_ptr<Label> messageUserName;
    std::shared_ptr<Label> messageInform;
    std::shared_ptr<Label> messageTime;
    std::shared_ptr<ImageView> messageFirstImage;
};

class FriendMessageViewController : public ViewController,
                                    public TableViewDataSource,
                                    public TableViewDelegate,
                                    public PullingDelegateProtocol {
  public:
    static constexpr int kPageSize = 10;
    static constexpr double kRowHeight = 65;
    static constexpr const char* kMarkerFile = "friendmessage.plist";

    static std::shared_ptr<FriendMessageViewController> init();
    ~FriendMessageViewController() override;

    void setImageViewDot(std::shared_ptr<ImageView> dot) { imageViewDot = std::move(dot); }
    // The first page (no time) or the page after the given creation time.
    void uploadDataWithCreatTime(const std::optional<std::string>& minTm);
    // The dot follows the pending-notice marker file.
    void imageViewDotHidden();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    const std::shared_ptr<TableView>& sysMessageTableView();
    const std::shared_ptr<PullingDelegate>& pullingDelegate();

    long numberOfRows(TableView&, long section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // A notice by its writer, time and kind (the service sends no id).
    std::string itemForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override { return kRowHeight; }
    void didSelectRow(TableView&, const IndexPath&) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;
    bool reloadWithPullingType(int type) override;

    std::vector<FriendMessageUserModel::Ptr> messageListArray;
    std::shared_ptr<ImageView> imageViewDot;
    bool isLoading = false;
    bool reloading = false;
    // Loads started and finished (for the screens that wait on them).
    int loadsFinished = 0;

  private:
    std::shared_ptr<TableView> table_;
    std::shared_ptr<PullingDelegate> pulling_;
    std::shared_ptr<ProgressOverlay> overlay_;
};

}  // namespace kv

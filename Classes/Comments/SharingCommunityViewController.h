// The community feed ("分享圈"), root of tab 1: the member's own header
// (avatar, stars, posts, fans and follows, the bask button), a bar counting new
// praise and comment notices, and the posts with their praisers and comments.
// Every row offers praise, comment, answer, share out and, on one's own
// posts, delete; taps on a post's box, avatars and the header open other
// screens. Its input bar (emoticons only) comes from the comment keyboard base.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Comments/BaseCommentKeyBoardVC.h"
#include "Comments/SharingCommunityModel.h"
#include "Comments/ShareOutSheet.h"
#include "Foundation/PullingDelegate.h"
#include "ui/TableView.h"

namespace kv {

class ShareView;

inline constexpr const char kPraiseNoticesFile[] = "praiseMessage.plist";
inline constexpr const char kFollowNoticesFile[] = "followNumber.plist";
inline constexpr const char kRefrashSharingViewNotification[] = "refrashSharingView";
inline constexpr const char kFollowRefrashNotification[] = "followRefrashViewController";

class SharingCommunityViewController : public BaseCommentKeyBoardVC,
                                       protected TableViewDataSource,
                                       protected TableViewDelegate,
                                       protected PullingDelegateProtocol {
  public:
    using Post = std::shared_ptr<SharingCommunityModel>;
    static constexpr double kHeaderHeight = 124;
    static constexpr double kPullDelay = 2.0;

    static std::shared_ptr<SharingCommunityViewController> init();
    SharingCommunityViewController();
    ~SharingCommunityViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void refrashViewController();
    void followRefrashViewController();
    // Loads (the first page is asked in viewDidLoad).
    void refreshView();
    void getNextPageView();

    // The notices bar and the member's header (null while the list is empty).
    std::shared_ptr<View> alertHeaderView();
    std::shared_ptr<View> drawTableViewHeaderView();
    static double rowHeight(const SharingCommunityModel& post);

    // Actions on a post, bound to the post itself.
    void heartBtnPressed(const Post& post);
    void deleteheartBtnPressed(const Post& post);
    void commentBtnPressed(const Post& post);
    void commentBtnAction(const Post& post, std::size_t comment);
    bool sendMessageBtnDidTapped() override;
    void deleteBtnAction(const Post& post);
    void forwardBtnAction(const Post& post);
    void DidTapOnItemAtIndex(long index);

    // Where a tap leads.
    void pushBtnAction(const Post& post);
    void headImageAction(const Post& post);
    void openCircle(const std::string& userId, const std::string& name);
    void headImageAction();
    void creatShareAction();
    void snapBtnAction();
    void fansBtnAction();
    void focusBtnAction();
    void alertBtnAction();
    void favoriteBtnAction();
    void shareBtnBarAction();

    const std::vector<Post>& sharingList() const { return sharingList_; }
    const std::shared_ptr<TableView>& tableView() const { return shareTableView_; }
    const std::shared_ptr<View>& personalHeader() const { return personalHeader_; }
    bool isPraisePending(const SharingCommunityModel& post) const;
    int reloadCount() const { return reloadCount_; }

    Value APPArr;
    std::shared_ptr<ShareView> shareV;
    std::shared_ptr<ShareOutSheet> shareSheet;

  protected:
    long numberOfRows(TableView&, long) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;
    bool reloadWithPullingType(int type) override;

  private:
    Value feedParameters(const std::string& minTm) const;
    void firstPage();
    void placeHeader();
    void finishLoading();
    std::shared_ptr<View> rowView(const Post& post, double height);
    template <class Method, class... Args>
    std::function<void(Control&)> act(Method method, Args... args);

    std::shared_ptr<TableView> shareTableView_;
    std::shared_ptr<PullingDelegate> pulling_;
    std::vector<Post> sharingList_;
    std::shared_ptr<View> personalHeader_;
    // The post and comment the input bar answers, bound when it opened.
    Post commentPost_;
    std::optional<std::size_t> answeredComment_;
    std::string commentStr_;
    Post sharePost_;
    std::vector<const SharingCommunityModel*> praising_;
    bool loading_ = false;
    int reloadCount_ = 0;
};

}  // namespace kv

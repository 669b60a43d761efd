// The community feed ("分享圈"), root of tab 1: the member's own header
// (avatar, stars, posts, fans and follows, the bask button), a bar counting new
// praise and comment notices, and the posts with their praisers and comments.
// Every row offers praise, comment, answer, share out and, on one's own
// posts, delete; taps on a post's box, avatars and the header open other
// screens. Its input bar (emoticons only) comes from the comment keyboard base.
#pragma once

#include <memory>
#include <string>

#include "Comments/SharingPostsBaseVC.h"

namespace kv {

inline constexpr const char kPraiseNoticesFile[] = "praiseMessage.plist";
inline constexpr const char kFollowNoticesFile[] = "followNumber.plist";
inline constexpr const char kRefrashSharingViewNotification[] = "refrashSharingView";
inline constexpr const char kFollowRefrashNotification[] = "followRefrashViewController";

class SharingCommunityViewController : public SharingPostsBaseVC {
  public:
    static constexpr double kHeaderHeight = 124;

    static std::shared_ptr<SharingCommunityViewController> init();
    SharingCommunityViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void refrashViewController();
    void followRefrashViewController();

    // The notices bar and the member's header (null while the list is empty).
    std::shared_ptr<View> alertHeaderView();
    std::shared_ptr<View> drawTableViewHeaderView();
    static const SharingPostLayout& feedLayout();
    static double rowHeight(const SharingCommunityModel& post) { return SharingPostsBaseVC::rowHeight(post, feedLayout()); }

    // Where the header leads.
    using SharingPostsBaseVC::headImageAction;
    void headImageAction();
    void creatShareAction();
    void snapBtnAction();
    void fansBtnAction();
    void focusBtnAction();
    void alertBtnAction();
    void favoriteBtnAction();
    void shareBtnBarAction();

    const std::shared_ptr<View>& personalHeader() const { return personalHeader_; }
    int reloadCount() const { return reloadCount_; }

  protected:
    const SharingPostLayout& layout() const override { return feedLayout(); }
    void placeHeader() override;
    void firstPageArrived() override;
    // The tab keeps its title bar and the member's header and says the
    // request failed; a pull-down asks again.
    void nothingLoaded() override;

  private:
    // The title bar shows while no page could be loaded.
    void showTitleBar(bool shown, bool animated);
    std::shared_ptr<View> personalHeader_;
    bool nothingLoaded_ = false;
    int reloadCount_ = 0;
};

}  // namespace kv

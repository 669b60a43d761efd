// Another member's share circle ("分享圈"): a picture header with his avatar
// (opening his evaluations), nick name, stars, the follow toggle, the letter
// button and, for a business member, his shop; below it his posts in pages of
// five with the rows and actions every post list shares. Follow and unfollow
// go through a sheet that also offers the report; the header changes only
// when the service took the change. A way back is offered even when he has no
// posts and so no header.
#pragma once

#include <memory>
#include <string>

#include "Comments/SharingPostsBaseVC.h"
#include "Foundation/InFlightGuard.h"

namespace kv {

class Button;
class ImageView;

class OtherCommuntiyViewController : public SharingPostsBaseVC {
  public:
    static constexpr double kHeaderHeight = 124;
    static std::shared_ptr<OtherCommuntiyViewController> init() {
        return std::make_shared<OtherCommuntiyViewController>();
    }
    OtherCommuntiyViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    static const SharingPostLayout& circleLayout();
    static double rowHeight(const SharingCommunityModel& post) {
        return SharingPostsBaseVC::rowHeight(post, circleLayout());
    }
    // The header drawn from the first post; none while the list is empty.
    std::shared_ptr<View> drawTableViewHeaderView();

    // The member.
    void ratingBtnAction();
    void navBacnBtnAction();
    void back();
    void addFollowd();
    void cancelFollowd();
    void sendMessageBtnAction();
    void shopBtnAction();
    void reportUser();
    bool isFollowed() const;

    const std::shared_ptr<View>& header() const { return header_; }

    std::string otherUserId;
    std::string otherNickName;

  protected:
    const SharingPostLayout& layout() const override { return circleLayout(); }
    Value feedParameters(const std::string& minTm) const override;
    void placeHeader() override;
    void nothingLoaded() override;

  private:
    bool isOwnCircle() const;
    // The sheet of the follow button: the change (after a confirmation when unfollowing) or the report.
    void followSheet(bool adding);
    void follow(bool add);

    std::shared_ptr<View> header_;
    // The back button shown while there is no header.
    std::shared_ptr<Button> bareBack_;
    std::shared_ptr<ImageView> noPosts_;
    // A load failed since the header was last placed: the "no posts" picture
    // would tell an empty circle the service never reported.
    bool loadFailed_ = false;
    InFlightGuard followGuard_;
};

}  // namespace kv

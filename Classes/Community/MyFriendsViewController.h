// The message centre, root of the third tab ("消息"): three pages side by
// side in a paging scroll view, "通知" (replies and mentions), "站内信" (chat,
// the official team and letters) and "好友" (the friend book), with segment
// buttons, an underline, the red dot of pending notices, the unread badge of
// "站内信" (the member's unread chats, new letter pushes and the team's
// pending notifications), the new-friend badge of "好友", "一键清除" for all
// notices and, on the friend book, the add-friend button. It resets the
// shell's badge counters as pages are chosen and when it leaves the screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "foundation/NotificationCenter.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"

namespace kv {

class BadgeView;
class BarButtonItem;
class Button;
class FriendMessageViewController;
class FriendPassBookViewController;
class ImageView;
class UserMessageViewController;
class View;

class MyFriendsViewController : public ViewController, public ScrollViewDelegate {
  public:
    static constexpr double kPageWidth = 320;
    static constexpr int kPages = 3;

    static std::shared_ptr<MyFriendsViewController> init();
    MyFriendsViewController() { setTitle("消息"); }
    ~MyFriendsViewController() override;

    const std::shared_ptr<FriendMessageViewController>& friendMessageVC();
    const std::shared_ptr<UserMessageViewController>& userMessageListVC();
    // The friend book, made once with init.
    const std::shared_ptr<FriendPassBookViewController>& friendBookVC();
    const std::shared_ptr<View>& addBadgesView();
    const std::shared_ptr<BarButtonItem>& creatRightBarButton();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    static std::string newCounts(long count);
    // Recounts the "站内信" badge, and the friend requests on "好友".
    void chatBadgeView();
    void friendBadgeView();
    // "站内信": page 1.
    void chatBtnAction();
    // "通知": page 0.
    void messageBtnAction();
    // "好友": page 2.
    void friendBtnAction();
    // "一键清除": asks, then clears all notices on the service.
    void clearAllData();
    void scrollViewDidScroll(ScrollView& scrollView) override;
    // Makes the page a child screen once: 1 notices, 2 letters, 3 friends.
    void addTheCurrentViewController(const std::shared_ptr<ViewController>& controller, int typeNum);

    std::shared_ptr<ScrollView> scrollView;
    std::shared_ptr<Button> chatBtn;
    std::shared_ptr<Button> messageBtn;
    std::shared_ptr<Button> friendBtn;
    std::shared_ptr<View> lineView;
    std::shared_ptr<ImageView> imageDotIcon;
    std::shared_ptr<BadgeView> chatBadgeView_;
    std::shared_ptr<BadgeView> friendBadgeView_;

  private:
    void selectSegment(int page);
    void moveLine(double x);
    double segmentWidth();
    void fitFriendBook();

    std::shared_ptr<FriendMessageViewController> friendMessageVC_;
    std::shared_ptr<UserMessageViewController> userMessageListVC_;
    std::shared_ptr<View> addBadgesView_;
    std::shared_ptr<FriendPassBookViewController> friendBookVC_;
    std::shared_ptr<BarButtonItem> clearBarButtonItem_;
    std::vector<std::shared_ptr<BarButtonItem>> addFriendItems_;
    InFlightGuard clearGuard_;
};

}  // namespace kv

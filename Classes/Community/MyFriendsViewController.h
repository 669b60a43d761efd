// The message centre, root of the third tab ("消息"): two pages side by side
// in a paging scroll view, "通知" (replies and mentions) and "站内信" (chat,
// the official team and letters), with segment buttons, an underline, the
// red dot of pending notices, the unread badge of "站内信" (the member's
// unread chats, new letter pushes and the team's pending notifications) and
// "一键清除" for all notices. It resets the shell's badge counters as pages
// are chosen and when it leaves the screen.
#pragma once

#include <memory>
#include <string>

#include "foundation/NotificationCenter.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"

namespace kv {

class BadgeView;
class BarButtonItem;
class Button;
class FriendMessageViewController;
class ImageView;
class UserMessageViewController;
class View;

class MyFriendsViewController : public ViewController, public ScrollViewDelegate {
  public:
    static constexpr double kPageWidth = 320;

    static std::shared_ptr<MyFriendsViewController> init();
    MyFriendsViewController() { setTitle("消息"); }
    ~MyFriendsViewController() override;

    const std::shared_ptr<FriendMessageViewController>& friendMessageVC();
    const std::shared_ptr<UserMessageViewController>& userMessageListVC();
    const std::shared_ptr<View>& addBadgesView();
    const std::shared_ptr<BarButtonItem>& creatRightBarButton();

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

    static std::string newCounts(long count);
    // Recounts the "站内信" badge.
    void chatBadgeView();
    // "站内信": page 1.
    void chatBtnAction();
    // "通知": page 0.
    void messageBtnAction();
    // "一键清除": asks, then clears all notices on the service.
    void clearAllData();
    void scrollViewDidScroll(ScrollView& scrollView) override;
    // Makes the page a child screen once: 1 notices, 2 letters.
    void addTheCurrentViewController(const std::shared_ptr<ViewController>& controller, int typeNum);

    std::shared_ptr<ScrollView> scrollView;
    std::shared_ptr<Button> chatBtn;
    std::shared_ptr<Button> messageBtn;
    std::shared_ptr<View> lineView;
    std::shared_ptr<ImageView> imageDotIcon;
    std::shared_ptr<BadgeView> chatBadgeView_;

  private:
    void selectSegment(bool notices);
    void moveLine(double x);

    std::shared_ptr<FriendMessageViewController> friendMessageVC_;
    std::shared_ptr<UserMessageViewController> userMessageListVC_;
    std::shared_ptr<View> addBadgesView_;
    std::shared_ptr<BarButtonItem> clearBarButtonItem_;
};

}  // namespace kv

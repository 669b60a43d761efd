// The settings of one chat partner: a message-reminder switch, a pin switch
// (shown in the partner's real state), "清空聊天记录" and "删除好友". Opened for
// the official team there is no partner: the delete button is hidden, the
// pin switch does nothing and clearing removes the team's stored messages.
// Both destructive commands end on the navigation's root screen.
#pragma once

#include <memory>
#include <string>

#include "Foundation/InFlightGuard.h"
#include "ui/TableViewController.h"

namespace kv {

class Button;
class ChatViewController;
class MessageDetailPublicViewController;
class MessagePublicModel;
class Switch;

class FriendSettingViewController : public TableViewController {
  public:
    static constexpr const char* kTeamMode = "FriendSettingViewController";

    // The screen as its layout builds it.
    static std::shared_ptr<FriendSettingViewController> FriendSettingViewControllerStoryboard();
    FriendSettingViewController();

    void viewDidLoad() override;
    void messageRemindSwitchValueChanged(Switch& sender);
    void topConversationSwitchValueChanged(Switch& sender);
    void clearMessageHistoryButtonAction();
    void deleteFriendButtonAction();
    void deleteMessageHistory();

    long numberOfSections(TableView&) override { return 2; }
    long numberOfRows(TableView&, long section) override { return section == 0 ? 2 : 1; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // The settings by name.
    std::string itemForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override { return 48; }

    std::shared_ptr<Button> deleteFriendBut;
    std::string messageDetailPublicID;
    std::shared_ptr<ChatViewController> parentVC;
    std::weak_ptr<MessageDetailPublicViewController> messageDetailPublicVC;
    std::shared_ptr<Switch> topSessionSwitch;
    std::shared_ptr<Switch> messageRemindSwitch;
    std::shared_ptr<MessagePublicModel> messagePublicModel;

  private:
    bool forTeam() const { return messageDetailPublicID == kTeamMode; }
    void popToRoot();
    InFlightGuard deleteGuard_;
};

}  // namespace kv

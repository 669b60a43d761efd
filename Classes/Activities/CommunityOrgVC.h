// An organisation's page ("个人主页"): avatar, name, city and introduction,
// an in-site letter to it ("发送"), and adding it as a friend.
#pragma once

#include <memory>
#include <string>

#include "Foundation/InFlightGuard.h"
#include "ui/ViewController.h"

namespace kv {

class AlertView;
class BasicUserModel;
class Button;
class ImageView;
class Label;

class CommunityOrgVC : public ViewController {
  public:
    static std::shared_ptr<CommunityOrgVC> initWithUserModel(std::shared_ptr<BasicUserModel> organisation);

    void viewDidLoad() override;
    // A friend: the chat; otherwise a letter through the service.
    void sendMessageButtonClicked();
    void addFriendsButtonPressed();

    std::shared_ptr<BasicUserModel> orgUserModel;
    std::string organiAddresStr;

    std::shared_ptr<ImageView> headImgView;
    std::shared_ptr<Label> nameLbl;
    std::shared_ptr<Label> organiAddress;
    std::shared_ptr<View> detailIntroduceView;
    std::shared_ptr<Label> detailIntroduceLbl;
    std::shared_ptr<Button> sendMessageButton;
    std::shared_ptr<Button> addFriendButton;
    std::shared_ptr<AlertView> letterPrompt;

  private:
    // One friend request from this page.
    InFlightGuard friendGuard_;
};

}  // namespace kv

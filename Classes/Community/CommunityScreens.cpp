// The message-centre screens for the driver's "open" step: the chat list, a
// chat with a friend of the member (by chat address), a letter thread and a
// system thread (by id), the official team's conversation, a conversation's
// settings and the bask notices (with the pending praise and comment pushes,
// as the feed opens them).
#include "Community/ChatListViewController.h"
#include "Community/ChatViewController.h"
#include "Community/FriendSettingViewController.h"
#include "Community/MessageDetailPublicViewController.h"
#include "Community/MessageDetailViewController.h"
#include "Community/MessagePublicModel.h"
#include "Community/MyFriendsViewController.h"
#include "Community/NewsBaskMassageVC.h"
#include "Community/SystemMessageTableView.h"
#include "Foundation/CFileOperate.h"
#include "Foundation/ScreenRegistry.h"
#include "Friends/FriendListUserModel.h"

namespace kv {

namespace {

Result<ScreenOpening> pushed(std::shared_ptr<ViewController> screen) {
    return ScreenOpening{std::move(screen), ScreenOpening::How::Push};
}

// The chat with the friend of that chat address, as the friends list opens it.
std::shared_ptr<ChatViewController> chatWith(const std::string& jid) {
    auto partner = FriendListUserModel::allocFromDatabaseWithJidStr(jid, MyFriendsRecord::currentOwner());
    if (!partner) {
        partner = std::make_shared<FriendListUserModel>();
        partner->jidStr = jid;
    }
    return ChatViewController::initWithChatUserModel(partner);
}

}  // namespace

void registerCommunityScreens(ScreenRegistry& registry) {
    registry.add("MyFriendsViewController", {},
                 [](const ScreenArguments&) -> Result<ScreenOpening> { return pushed(MyFriendsViewController::init()); });
    registry.add("ChatListViewController", {},
                 [](const ScreenArguments&) -> Result<ScreenOpening> { return pushed(ChatListViewController::init()); });
    // jid: the friend's chat address; the member's friend row gives the rest.
    registry.add("ChatViewController", {"jid"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     return pushed(chatWith(arguments.valueOr("jid", "")));
                 });
    // The settings of a conversation, as its settings button opens them:
    // with a chat address, the chat with that friend; without, the
    // official team's conversation.
    registry.add("FriendSettingViewController", {"jid"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto settings = FriendSettingViewController::FriendSettingViewControllerStoryboard();
                     if (const auto jid = arguments.value("jid")) {
                         settings->parentVC = chatWith(*jid);
                     } else {
                         settings->messageDetailPublicID = FriendSettingViewController::kTeamMode;
                     }
                     return pushed(settings);
                 });
    registry.add("MessageDetailViewController", {"id", "name"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto thread = std::make_shared<MessageListItemModel>();
                     thread->id = arguments.valueOr("id", "");
                     thread->friendNickName = arguments.valueOr("name", "");
                     return pushed(MessageDetailViewController::initWithMessageModel(thread));
                 });
    registry.add("SystemMessageTableView", {"id"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto screen = SystemMessageTableView::initWithStyle();
        screen->setMessageID(arguments.valueOr("id", ""));
        return pushed(screen);
    });
    registry.add("MessageDetailPublicViewController", {},
                 [](const ScreenArguments&) -> Result<ScreenOpening> {
                     auto team = MessageDetailPublicViewController::init();
                     team->setMessagePublicVCTitle("Kovanto团队");
                     team->setMessagePublicID(MessagePublicModel::kTeamAccountId);
                     return pushed(team);
                 });
    registry.add("NewsBaskMassageVC", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        CFileOperate files;
        auto notices = NewsBaskMassageVC::init();
        notices->setNewsArr(files.getArrayFromFile(Value("praiseMessage.plist")));
        files.deleteFilePath(Value("praiseMessage.plist"));
        return pushed(notices);
    });
}

}  // namespace kv

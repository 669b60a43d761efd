/*
 * Lays out an organisation's page from a user model and starts a conversation or a friend request
 * from it. The model and the city text are read once, in viewDidLoad, so both must be set before
 * the view loads. Views are stacked at fixed offsets down to the introduction, whose measured
 * height decides where the two buttons go. The tap handlers hold the page weakly and call the two
 * action methods, which do nothing without a model.
 */
#include "Activities/CommunityOrgVC.h"

#include "Community/ChatViewController.h"
#include "Community/XMPPDelegate.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NetController.h"
#include "Foundation/Tool.h"
#include "Personal/InSiteLetter.h"
#include "Shell/BasicUserModel.h"
#include "foundation/Format.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"

namespace kv {

// Uses make_shared so that weak_from_this in viewDidLoad gives a usable reference. organiAddresStr
// is not set here and stays empty unless the caller assigns it.
std::shared_ptr<CommunityOrgVC> CommunityOrgVC::initWithUserModel(std::shared_ptr<BasicUserModel> organisation) {
    auto page = std::make_shared<CommunityOrgVC>();
    page->orgUserModel = std::move(organisation);
    return page;
}

void CommunityOrgVC::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("个人主页");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    const double width = view()->bounds().size.width;
    auto rounded = [](View& v) {
        v.layer()->setCornerRadius(3);
        v.setClipsToBounds(true);
    };
    headImgView = std::make_shared<ImageView>(Rect{(width - 80) / 2, 20, 80, 80});
    rounded(*headImgView);
    setImageWithURL(headImgView, orgUserModel ? orgUserModel->userImage.value_or("") : "", Image::named("default_avatar"));
    view()->addSubview(headImgView);
    nameLbl = std::make_shared<Label>(Rect{10, 110, width - 20, 24});
    nameLbl->setFont(Font::boldSystem(17));
    nameLbl->setTextAlignment(TextAlignment::Center);
    nameLbl->setText(orgUserModel ? orgUserModel->true_name.value_or("") : "");
    view()->addSubview(nameLbl);
    organiAddress = std::make_shared<Label>(Rect{10, 136, width - 20, 20});
    organiAddress->setFont(Font::system(13));
    organiAddress->setTextColor(Color::gray());
    organiAddress->setTextAlignment(TextAlignment::Center);
    organiAddress->setText(organiAddresStr);
    view()->addSubview(organiAddress);
    detailIntroduceView = std::make_shared<View>(Rect{10, 168, width - 20, 150});
    detailIntroduceView->setBackgroundColor(Color::white());
    rounded(*detailIntroduceView);
    view()->addSubview(detailIntroduceView);
    detailIntroduceLbl = std::make_shared<Label>(Rect{10, 10, width - 40, 130});
    detailIntroduceLbl->setNumberOfLines(0);
    detailIntroduceLbl->setFont(Font::system(14));
    detailIntroduceLbl->setTextColor(Color::rgb(85, 85, 85));
    detailIntroduceLbl->setText(orgUserModel ? orgUserModel->declaration.value_or("") : "");
    // The label has a provisional height until it is measured here, at its final width and with
    // practically unlimited height. A text 60 high gives a 60 high label in an 80 high box, with
    // 10 of margin above and below.
    const Size fit = detailIntroduceLbl->sizeThatFits({width - 40, 1e6});
    detailIntroduceLbl->setFrame({10, 10, width - 40, fit.height});
    detailIntroduceView->setFrame({10, 168, width - 20, fit.height + 20});
    detailIntroduceView->addSubview(detailIntroduceLbl);

    // Must follow the resize above, since the buttons sit 20 below the box's final bottom edge: a
    // box 80 high ends at 248, so they start at 268.
    const double buttonsY = detailIntroduceView->frame().maxY() + 20;
    // The page owns the buttons and they own their handlers, so a strong capture would keep the
    // page alive for good.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<CommunityOrgVC>(weak.lock()); };
    auto button = [&](double x, const char* title, const Color& colour) {
        // Two buttons share the width with margins and a gap of 10: at 320 each is 145 wide,
        // starting at 10 and 165.
        auto b = std::make_shared<Button>(Rect{x, buttonsY, (width - 30) / 2, 40});
        b->setTitle(title);
        b->setBackgroundImage(Image::withColor(colour), ControlState::Normal);
        rounded(*b);
        view()->addSubview(b);
        return b;
    };
    sendMessageButton = button(10, "发消息", Color::rgb(134, 168, 41));
    sendMessageButton->addTarget([self](Control&) { if (auto s = self()) s->sendMessageButtonClicked(); },
                                 ControlEvents::TouchUpInside);
    addFriendButton = button(20 + (width - 30) / 2, "加好友", Color::rgb(232, 58, 22));
    addFriendButton->addTarget([self](Control&) { if (auto s = self()) s->addFriendsButtonPressed(); },
                               ControlEvents::TouchUpInside);
    // Each acts on the organisation, in its own way.
    const std::string member = orgUserModel ? orgUserModel->userId().value_or("") : "";
    sendMessageButton->setItem("message:" + member);
    addFriendButton->setItem("friend:" + member);
}

void CommunityOrgVC::sendMessageButtonClicked() {
    if (!orgUserModel) return;
    // A friend never gets a letter from here: without a navigation controller the tap does
    // nothing.
    if (orgUserModel->isFriend) {
        if (auto* navigation = navigationController())
            navigation->pushViewController(ChatViewController::initWithChatUserModel(orgUserModel), true);
        return;
    }
    // The letter goes to the organisation as any member's in-site letter.
    InSiteLetter letter;
    letter.alertTitle = "无主题";
    letter.nickName = orgUserModel->true_name.value_or("");
    letter.toUserId = orgUserModel->userId().value_or("");
    letter.letterTitle = "无主题";
    letter.requireText = true;
    letter.onSent = [] { Tool::showTipsOnViewWithText("站内信已发送"); };
    letter.onFailed = [] { Tool::showTipsOnViewWithText("站内信发送失败"); };
    letterPrompt = showLetterPrompt(std::move(letter));
}

void CommunityOrgVC::addFriendsButtonPressed() {
    if (!orgUserModel) return;
    // Without a ticket the tap is dropped before a request is made. The ticket is copied into the
    // callback and finished there before either alert, so neither outcome leaves it open.
    auto ticket = friendGuard_.begin();
    if (!ticket) return;
    XMPPDelegate::shared()->addFriendWithUser(*orgUserModel, [ticket = *ticket](std::optional<Error> error, Value answer) {
        ticket.finish(!error);
        if (error) {
            NetController::showAlertForError(*error);
            return;
        }
        Tool::alertWithTitle("", successText(answer["msg"], XMPPDelegate::kFriendRequestSentText), "确认", std::nullopt);
    });
}

}  // namespace kv

/*
 * Shows one conversation as a table of bubbles, sends what is typed and keeps each shown row's
 * sent mark in step with the session. `messageModels` backs the table, oldest first, and a
 * separate history object pages through the stored rows to fill it. A new message is stored as
 * sent, registered with the session under its stanza id, and then handed to the stream; a later
 * not-sent notification brings back the row's key and the shown row is marked again. Cells reach
 * their screen through a raw `parentVC`, while deferred work holds the screen weakly and does
 * nothing once it is gone.
 */
#include "Community/ChatViewController.h"

#include <algorithm>

#include "Community/ChatLayout.h"
#include "Community/CommunityViews.h"
#include "Community/FriendSettingViewController.h"
#include "Community/XMPPDelegate.h"
#include "Foundation/ShareDate.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Shell/UserModel.h"
#include "chat/Jid.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/GrowingTextView.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

namespace kv {

namespace {

constexpr char kCellIdentifier[] = "chatcell";

// Asked anew at each call, so the id belongs to whoever is the shared user at that moment; an
// absent id becomes an empty string.
std::string currentUserId() { return UserModel::sharedUser()->userId().value_or(""); }

using chat_layout::setOrigin;
using chat_layout::setY;

}  // namespace

// --- The conversation base -----------------------------------------------------------------------------------

ChatBaseViewController::~ChatBaseViewController() { community::detach(tableView_, pullingDelegate_); }

// Built on first use, because `pullingDelegate()` may ask for it as well as `viewDidLoad`. The
// height leaves out 48, 44 and 6 points: a view 568 high gives a table of 470.
// `ChatViewController` sets its own frame once this class's `viewDidLoad` has run.
const std::shared_ptr<TableView>& ChatBaseViewController::tableView() {
    if (!tableView_) {
        const double h = view()->bounds().size.height;
        tableView_ = community::conversationTable({0, 0, view()->bounds().size.width, h - 48 - 44 - 6}, this, this);
    }
    return tableView_;
}

const std::shared_ptr<PullingDelegate>& ChatBaseViewController::pullingDelegate() {
    if (!pullingDelegate_) pullingDelegate_ = community::pullingFor(tableView(), 1, this);
    return pullingDelegate_;
}

void ChatBaseViewController::viewDidLoad() {
    BaseCommentKeyBoardVC::viewDidLoad();
    view()->addSubview(tableView());
    // Called for its effect alone: it creates the pulling delegate, and until that exists the two
    // scroll callbacks below forward nothing.
    pullingDelegate();
}

// The rows must be in place before this runs. The table is reloaded first, and then the pulling
// delegate learns that the load is over, which ends a pull in progress.
void ChatBaseViewController::reloadData() {
    tableView()->reloadData();
    pullingDelegate()->dataSourceDidFinishedLoading();
}

// Type 0 asks for older messages; other types load nothing, yet the answer is true for them too.
bool ChatBaseViewController::reloadWithPullingType(int type) {
    if (type == 0) loadMoreMessageRecords();
    return true;
}

void ChatBaseViewController::scrollViewDidScroll(ScrollView& scrollView) {
    // Tests the member instead of calling the accessor, so a scroll that comes early does not
    // build the table and its delegate as a side effect.
    if (pullingDelegate_) pullingDelegate_->scrollViewDidScroll(scrollView);
}

void ChatBaseViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    if (pullingDelegate_) pullingDelegate_->scrollViewDidEndDragging(scrollView, willDecelerate);
}

// --- The bubble -------------------------------------------------------------------------------------------

ChatTableViewCell::ChatTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    setAutoresizesSubviews(true);
    const double h = bounds().size.height;
    // Both bubbles get provisional frames here. `setMessageObject` replaces x, width and height
    // for the side in use, and `layoutIconSubviews` sets y.
    myselfBubbleView = chat_layout::bubbleView({50, 35, 210, h - 30}, "message_bubble_self", EdgeInsets{20, 20, 30, 15});
    myselfBubbleView->setHidden(true);
    otherBubbleView = chat_layout::bubbleView({53, 35, 210, h - 30}, "message_bubble_other", EdgeInsets{23, 40, 15, 15});
    titleLabel = chat_layout::timePill(bounds().size.width);
    buddyAvatar = chat_layout::avatarView({10, 22, 36, 36});
    myselfAvatar = chat_layout::avatarView({270, 22, 36, 36});
    reSendMessageButton = UIViewDraw::buttonWithOrigin(
        {0, 0},
        [this](Control&) { reSendButtonAction(); },
        "chat_reSend_btn_n", "", "chat_reSend_btn_h");
    reSendMessageButton->setHidden(true);
    myActivityView = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    UIViewDraw::drawBounderWidth(*myActivityView, 1, Color::red());
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{myselfBubbleView, otherBubbleView, titleLabel,
                                                                     buddyAvatar, myselfAvatar, reSendMessageButton,
                                                                     myActivityView})
        contentView()->addSubview(v);
}

// Fills the cell for a record in two parts. The costly part (images, text view, bubble size) runs
// when the record is a different object; the sent state at the end is refreshed on each call, so a
// record whose `isSendSucceed` changed in place still updates its button.
void ChatTableViewCell::setMessageObject(const ChatMessageModel::Ptr& message) {
    const bool mine = message && message->isOutGoing;
    if (message != messageObject_) {
        messageObject_ = message;
        const std::string partnerImage =
            parentVC && parentVC->currentUser ? parentVC->currentUser->userImage.value_or("") : "";
        setImageWithURL(buddyAvatar, partnerImage, Image::named("img_master_small"));
        setImageWithURL(myselfAvatar, UserModel::sharedUser()->userImage.value_or(""),
                        Image::named("img_master_small"));
        // A reused cell may hold the earlier text in either bubble, so it is taken out before the
        // new text view goes into the side that fits this message.
        if (bodyTextView) bodyTextView->removeFromSuperview();
        bodyTextView = chat_layout::messageView(message ? message->messageBody.value_or("") : "");
        const chat_layout::Bubble b = chat_layout::chatBubble(mine, bodyTextView->frame().size);
        bodyTextView->setFrame(b.text);
        auto& side = mine ? myselfBubbleView : otherBubbleView;
        Rect f = side->frame();
        f.origin.x = b.x;
        f.size.width = b.width;
        // The row is the text's height plus 30: the bubble is the cell's
        // height less 30, whatever height the cell was made with.
        f.size.height = bodyTextView->frame().size.height;
        side->setFrame(f);
        side->addSubview(bodyTextView);
        // A reused cell may last have shown an outgoing message, so its resend button and spinner
        // are put away here; the outgoing branch below handles its own.
        if (!mine) {
            reSendMessageButton->setHidden(true);
            myActivityView->stopAnimating();
        }
    }
    // `mine` is true just when there is a message, so it can be read here without a null check.
    // The resend button shows exactly while the record is marked as not sent.
    if (mine) {
        setHiddenOutgoingMessageBackView(false);
        myActivityView->stopAnimating();
        myActivityView->setHidden(true);
        reSendMessageButton->setHidden(message->isSendSucceed);
    } else {
        setHiddenOutgoingMessageBackView(true);
    }
}

// Takes the time stamp of the row above, or "one" for the first row, which has none above it. Call
// it after `setMessageObject`: the layout it starts reads the record and the bubble's frame.
void ChatTableViewCell::setReceiveBeforeTime(const std::string& time) {
    if (time == "one") receiveBeforeTime.reset();
    else receiveBeforeTime = time;
    layoutIconSubviews();
}

void ChatTableViewCell::layoutIconSubviews() {
    if (!messageObject_) return;
    const bool mine = messageObject_->isOutGoing;
    // The text depends on this message's time and the one before it. No text means no time pill,
    // and the rows below then move up to use the space.
    const std::optional<std::string> text = ShareDate::getChatViewDescriptionByCreateTimeString(
        Value(messageObject_->timeStamp.value_or("")),
        receiveBeforeTime ? Value(*receiveBeforeTime) : Value());
    if (text) {
        // An earlier row without a time may have discarded the pill, so it is made again when
        // needed.
        if (!titleLabel) titleLabel = chat_layout::timePill(bounds().size.width);
        chat_layout::showTimePill(*titleLabel, *text, bounds().size.width);
        if (!titleLabel->superview()) contentView()->addSubview(titleLabel);
    } else if (titleLabel) {
        titleLabel->setHidden(true);
        titleLabel->removeFromSuperview();
        titleLabel.reset();
    }
    auto& side = mine ? myselfBubbleView : otherBubbleView;
    // With a time pill the avatar sits at 24 and the bubble at 28; without one they sit at 17 and
    // 25.
    setY(mine ? *myselfAvatar : *buddyAvatar, text ? 24 : 17);
    setY(*side, text ? 28 : 25);
    if (mine) {
        // The frame is read after the bubble has its new y. With a pill the bubble is at 28, so
        // the button lands at 33 and the spinner at 41; without one the bubble is at 25 and both
        // share the spot at 30, left of the bubble.
        const Rect b = side->frame();
        setOrigin(*reSendMessageButton, {b.origin.x - 30, b.origin.y + 5});
        setOrigin(*myActivityView,
                  text ? Point{b.origin.x - 21, b.origin.y + 13} : Point{b.origin.x - 30, b.origin.y + 5});
    }
}

// One flag switches both sides, so exactly one avatar and bubble pair is visible: true hides the
// member's side and shows the partner's.
void ChatTableViewCell::setHiddenOutgoingMessageBackView(bool hidden) {
    myselfAvatar->setHidden(hidden);
    myselfBubbleView->setHidden(hidden);
    buddyAvatar->setHidden(!hidden);
    otherBubbleView->setHidden(!hidden);
}

void ChatTableViewCell::reSendButtonAction() {
    myActivityView->setHidden(false);
    myActivityView->startAnimating();
    // The record is copied out of the cell because the server check answers through callbacks, and
    // by then the cell may show another message. The resend then still concerns the message that
    // was tapped.
    auto message = messageObject_;
    auto* parent = parentVC;
    std::weak_ptr<ChatViewController> weak;
    if (parent) weak = std::static_pointer_cast<ChatViewController>(parent->shared_from_this());
    std::weak_ptr<ActivityIndicatorView> spinner = myActivityView;
    XMPPDelegate::shared()->checkXMPPServerAvaliableBlock(
        [weak, message, spinner] {
            auto screen = weak.lock();
            // Passing false together with the record makes this an update of the existing row, not
            // a second row with the same text.
            if (screen && message)
                screen->sendMessageBody(message->messageBody.value_or(""), screen->partnerJid(), currentUserId(),
                                        false, message);
            if (auto s = spinner.lock()) s->stopAnimating();
        },
        [spinner] {
            if (auto s = spinner.lock()) s->stopAnimating();
        });
}

// --- The stream's answers --------------------------------------------------------------------------------

class ChatViewController::StreamWatcher : public XMPPStreamDelegate {
  public:
    // The screen owns its watcher, so the watcher holds the screen weakly; a strong pointer would
    // form a cycle and neither would be released.
    explicit StreamWatcher(std::weak_ptr<ChatViewController> screen) : screen_(std::move(screen)) {}
    void xmppStreamDidReceiveMessage(XMPPStream&, const XMLElement&) override {
        if (auto s = screen_.lock()) s->streamDidReceiveMessage();
    }

  private:
    std::weak_ptr<ChatViewController> screen_;
};

// --- The chat ----------------------------------------------------------------------------------------------

std::shared_ptr<ChatViewController> ChatViewController::initWithChatUserModel(std::shared_ptr<BasicUserModel> user) {
    return std::make_shared<ChatViewController>(std::move(user));
}

ChatViewController::ChatViewController(std::shared_ptr<BasicUserModel> user) : currentUser(std::move(user)) {
    isDisPlayEmotionOnly = true;
}

ChatViewController::~ChatViewController() {
    // The watcher exists once the view has loaded; a screen that never got that far has nothing to
    // take off the stream.
    if (watcher_)
        if (auto stream = XMPPDelegate::shared()->xmppStream()) stream->removeDelegate(watcher_.get());
}

std::string ChatViewController::partnerJid() const { return currentUser ? currentUser->jidStr.value_or("") : ""; }

// This record serves as a query, not as a message: it carries the partner's address and the
// member's id, along with the paging position. The same object must serve successive pages, since
// a fresh one would lose that position. The address is set once, while `reloadData` renews the
// member's id.
const std::shared_ptr<ChatMessageModel>& ChatViewController::historyMessageController() {
    if (!history_) {
        history_ = std::make_shared<ChatMessageModel>();
        history_->userJidStr = partnerJid();
        history_->masterUserId = currentUserId();
    }
    return history_;
}

void ChatViewController::viewDidLoad() {
    ChatBaseViewController::viewDidLoad();
    keyBoardShowCount = 0;
    chatInputView->textView->setPlaceholder("回复:");
    // The base class has just added the table to the view, so the overlay button and the input bar
    // are raised above it again.
    if (fullScreenBtn) view()->bringSubviewToFront(fullScreenBtn.get());
    view()->bringSubviewToFront(chatInputView.get());
    setTitle(currentUser ? currentUser->true_name.value_or("") : "");
    view()->setBackgroundColor(Color::white(239.0 / 255));
    std::weak_ptr<ChatViewController> weak = std::static_pointer_cast<ChatViewController>(shared_from_this());
    navigationItem()->setRightBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->friendSettingBarButtonAction();
        },
        "nav_bar_btn_friend_setting", "nav_fliter_line", true));
    // The table fills the space above the input bar.
    tableView()->setFrame({0, 0, view()->bounds().size.width, view()->bounds().size.height - 44 - 3});
    // Made here but attached to the stream in `viewWillAppear`, which relies on it being there.
    watcher_ = std::make_shared<StreamWatcher>(weak);
    // The session marks an unsent message's row; a shown row follows.
    screenObservers_.observe(kChatMessageNotSentNotification, [weak](const Notification& n) {
        auto self = weak.lock();
        if (!self) return;
        // The notification carries just the row's key, so the row is read back from the database.
        // When it has been deleted in the meantime the result is empty and nothing is touched.
        const auto rows = ChatMessageModel::fetchMessageModelsWithCondition(
            kv::format("where messageId=%lld", n.userInfo["messageId"].longLongValue()));
        if (!rows.empty()) self->reloadTableViewAtChatMessageObject(*rows.front(), false);
    });
    reloadData();
}

void ChatViewController::viewWillAppear(bool animated) {
    ChatBaseViewController::viewWillAppear(animated);
    visible_ = true;
    // The watcher stays for the screen's life: a failure reported after the
    // screen went away still marks its row.
    if (auto stream = XMPPDelegate::shared()->xmppStream()) {
        // The screen can appear many times while its watcher stays attached, so it is removed
        // before being added; otherwise one message could be reported to it several times.
        stream->removeDelegate(watcher_.get());
        stream->addDelegate(watcher_);
    }
    registeKeyboardNotifications();
    std::weak_ptr<ChatViewController> weak = std::static_pointer_cast<ChatViewController>(shared_from_this());
    // Unlike the not-sent observer, this one lasts while the screen is in view:
    // `viewWillDisappear` drops it and the next appearance registers it again.
    visibleObservers_.observe(kRefreshNotification, [weak](const Notification&) {
        if (auto self = weak.lock()) self->refreshUIForReceiveNewMessage();
    });
    scrollTableViewToTheBottom();
}

void ChatViewController::viewWillDisappear(bool animated) {
    ChatBaseViewController::viewWillDisappear(animated);
    visible_ = false;
    removeKeyboardNotifications();
    visibleObservers_.removeAll();
    auto& center = NotificationCenter::defaultCenter();
    // Posted on each disappearance, including when another screen is pushed over this one, and
    // after this screen's own visible-time observers are gone.
    center.post("refreshCathDataNotification", this);
    center.post("chatBadgeNSNotification", this);
}

void ChatViewController::friendSettingBarButtonAction() {
    auto settings = FriendSettingViewController::FriendSettingViewControllerStoryboard();
    if (currentUser) currentUser->masterUserId = currentUserId();
    settings->parentVC = std::static_pointer_cast<ChatViewController>(shared_from_this());
    if (auto* nav = navigationController()) nav->pushViewController(settings, true);
}

// Replaces the whole list with the first page. Older pages pulled in before leave the list, and
// the records become new objects, so pointers to the former ones no longer match a shown row.
void ChatViewController::reloadData() {
    auto history = historyMessageController();
    history->masterUserId = currentUserId();
    messageModels = history->fetchMoreMessageModelsWithFirstTime(true);
    ChatBaseViewController::reloadData();
}

void ChatViewController::loadMoreMessageRecords() {
    auto older = historyMessageController()->fetchMoreMessageModelsWithFirstTime(false);
    // The older page goes in front of the rows already shown. The sort is stable, so messages with
    // equal time stamps keep that order. Stamps are compared as text, which matches time order for
    // stamps of equal length; a missing stamp counts as empty and sorts first.
    older.insert(older.end(), messageModels.begin(), messageModels.end());
    std::stable_sort(older.begin(), older.end(), [](const auto& a, const auto& b) {
        return a->timeStamp.value_or("") < b->timeStamp.value_or("");
    });
    messageModels = std::move(older);
    std::weak_ptr<ChatViewController> weak = std::static_pointer_cast<ChatViewController>(shared_from_this());
    dispatch::main([weak] {
        // Names the base version on purpose: this class's own `reloadData` would fetch the first
        // page again and throw away the rows just added.
        if (auto self = weak.lock()) self->ChatBaseViewController::reloadData();
    });
}

bool ChatViewController::sendMessageBtnDidTapped() {
    if (!BaseCommentKeyBoardVC::sendMessageBtnDidTapped()) return false;
    chatInputView->sendButton->setEnabled(true);
    ddUtilityClick = false;
    chatInputView->textView->setTextColor(Color::black());
    auto defaults = UserDefaults::standard();
    if (currentUser) {
        (void)defaults->setObject(Value(currentUser->userImage.value_or("")), "chatUserImage");
        (void)defaults->setObject(Value(currentUser->userId().value_or("")), "chatUserId");
        (void)defaults->setObject(Value(currentUser->true_name.value_or("")), "chatTrueName");
    }
    // The text is passed on before `sendMessageBody` empties the input field at its end.
    sendMessageBody(chatInputView->textView->text(), partnerJid(), currentUserId(), true);
    cheakTableViewIsNeedScroll();
    return true;
}

// Builds the stanza, records it, and sends it, in that order. With `insert` a new row is written;
// otherwise a given `resent` record has its existing row updated. The unnamed user id parameter is
// not used: the member's id is read from the shared user.
void ChatViewController::sendMessageBody(const std::string& body, const std::string& jid, const std::string&,
                                         bool insert, const ChatMessageModel::Ptr& resent) {
    const std::string me = currentUserId();
    auto session = XMPPDelegate::shared();
    auto stream = session->xmppStream();
    auto message = XMLElement::elementWithName("message", "jabber:client");
    message->addAttribute("type", "chat");
    // A parsed address is cut to its bare form, so "a@b/phone" becomes "a@b"; one that does not
    // parse is sent as given, in lower case.
    const auto to = XMPPJID::jidWithString(jid);
    message->addAttribute("to", to ? to->bare() : toLower(jid));
    // The counter is shared by all chat screens and goes up with each send, so two messages in the
    // same millisecond still get different ids, such as "kv1700000000000-1" and
    // "kv1700000000000-2".
    static long long sequence = 0;
    const std::string stanzaId = kv::format("kv%lld-%lld", static_cast<long long>(now().timeIntervalSince1970 * 1000),
                                            ++sequence);
    message->addAttribute("id", stanzaId);
    if (stream && stream->myJID) message->addAttribute("from", stream->myJID->bare());
    message->addChild("body")->setStringValue(body);

    if (insert) {
        auto record = ChatMessageModel::allocWithSendMessage(*message, me);
        // Marked as sent before the stream has the stanza; a failure reported later turns the mark
        // back through the not-sent notification.
        record->isSendSucceed = true;
        record->masterUserId = me;
        if (record->insertIntoDatabase()) {
            // The link from stanza id to row key must exist before the stanza leaves, so that a
            // failure reported at once can be traced to its row. The key is there because the
            // insert has just stored the record.
            if (record->messageId) session->watchSentMessage(stanzaId, *record->messageId);
            reloadData();
        } else {
            Tool::showTipsOnViewWithText("消息未能保存");
        }
    } else if (resent) {
        // The resent record gets the sent mark again and a new stanza id is watched for its old
        // row key. The list may have been fetched anew since the tap, so the shown row is looked
        // up by key, not by pointer.
        resent->isSendSucceed = true;
        if (resent->messageId) session->watchSentMessage(stanzaId, *resent->messageId);
        if (resent->updateInDatabase()) reloadTableViewAtChatMessageObject(*resent, true);
    }
    if (stream) {
        stream->sendElement(message);
    } else {
        // Without a stream the session is told straight away, using the stanza whose id was
        // registered above, so the message takes the failure path instead of staying marked as
        // sent.
        session->messageWasNotSent(*message);
    }
    chatInputView->textView->setText("");
    std::weak_ptr<ChatViewController> weak = std::static_pointer_cast<ChatViewController>(shared_from_this());
    RunLoop::main().performAfter(0.5, [weak] {
        if (auto self = weak.lock()) self->scrollTableViewToTheBottom();
    });
}

std::size_t ChatViewController::pendingSends() const { return XMPPDelegate::shared()->pendingSends(); }

// The watcher stays attached while the screen is out of sight, so the flag keeps a hidden table
// from scrolling. Nothing is fetched here.
void ChatViewController::streamDidReceiveMessage() {
    if (visible_) scrollTableViewToTheBottom();
}

// Sets the mark on the shown record and redraws its row; the database is not written here. Keys
// decide when both records have one, so of two messages from the same millisecond with keys 7 and
// 8 just the right one changes. Without both keys the time stamps are compared. The search ends at
// the first match.
void ChatViewController::reloadTableViewAtChatMessageObject(const ChatMessageModel& message, bool sent) {
    for (std::size_t i = 0; i < messageModels.size(); ++i) {
        auto& shown = messageModels[i];
        const bool same = message.messageId && shown->messageId ? *message.messageId == *shown->messageId
                                                                : shown->isEqual(message);
        if (!same) continue;
        shown->isSendSucceed = sent;
        std::weak_ptr<ChatViewController> weak = std::static_pointer_cast<ChatViewController>(shared_from_this());
        auto record = shown;
        dispatch::main([weak, record] {
            auto self = weak.lock();
            if (!self) return;
            // The position is looked up again because the list may have changed before this block
            // runs: with 20 older rows put in front, row 3 is now row 23. If the list was fetched
            // anew the record is no longer in it, and no row is reloaded.
            const auto at = std::find(self->messageModels.begin(), self->messageModels.end(), record);
            if (at == self->messageModels.end()) return;
            self->tableView()->reloadRows({IndexPath{0, static_cast<long>(at - self->messageModels.begin())}},
                                          TableViewRowAnimation::Automatic);
        });
        return;
    }
}

// The last row at the top of a list longer than the table, as the platform
// clamps it: the bottom of the content in sight, never blank space below it.
void ChatViewController::scrollTableViewToTheBottom() {
    // An empty list would otherwise ask for row -1.
    if (messageModels.empty()) return;
    tableView()->scrollToRow({0, static_cast<long>(messageModels.size()) - 1}, TableViewScrollPosition::Bottom, false);
}

void ChatViewController::registeKeyboardNotifications() {
    std::weak_ptr<ChatViewController> weak = std::static_pointer_cast<ChatViewController>(shared_from_this());
    // Starting from an empty set keeps a repeated appearance from handling each keyboard
    // notification twice.
    keyboardObservers_.removeAll();
    keyboardObservers_.observe(kKeyboardWillShowNotification, [weak](const Notification& n) {
        if (auto self = weak.lock()) self->setTableViewYOffset(n);
    });
    for (const char* name : {kKeyboardWillHideNotification, kTalkingNotification})
        keyboardObservers_.observe(name, [weak](const Notification& n) {
            if (auto self = weak.lock()) self->setTableViewOrignal(n);
        });
}

void ChatViewController::removeKeyboardNotifications() {
    keyboardObservers_.removeAll();
}

// The layout helper moves the table and its answer decides whether to scroll. The same `keyboard`
// state goes to the helpers for showing, hiding and lifting after a send, so all three must keep
// using that one member.
void ChatViewController::setTableViewYOffset(const Notification& notification) {
    if (chat_layout::conversationKeyboardShows(*this, *tableView(), notification, keyboard)) scrollTableViewToTheBottom();
}

void ChatViewController::setTableViewOrignal(const Notification& notification) {
    if (chat_layout::conversationKeyboardHides(*this, *tableView(), notification, keyboard)) scrollTableViewToTheBottom();
}

void ChatViewController::cheakTableViewIsNeedScroll() {
    chat_layout::liftAfterSend(*tableView(), view()->bounds().size.height, chat_layout::kChatLiftHeight, keyboard);
}

// The height follows from the body text alone and has to agree with the bubble that
// `setMessageObject` builds from the same text. The index must lie within `messageModels`.
double ChatViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    return chat_layout::messageRowHeight(messageModels[static_cast<std::size_t>(indexPath.row)]->messageBody.value_or(""));
}

// Names a row by its content instead of its position: stamp "1700", no symbol and partner "a@b"
// give "message:1700//a@b". The sent mark is not part of the name, so a change of mark leaves it
// the same. An index outside the list gives an empty name.
std::string ChatViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(messageModels.size())) return {};
    const auto& m = *messageModels[static_cast<std::size_t>(indexPath.row)];
    return "message:" + m.timeStamp.value_or("") + "/" + m.symbol.value_or("") + "/" +
           m.chatWithUserJidStr.value_or("");
}

std::shared_ptr<TableViewCell> ChatViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ChatTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) {
        cell = std::make_shared<ChatTableViewCell>(TableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        // Set before the first `setMessageObject`, which takes the partner's image from the
        // screen. Reused cells keep the pointer.
        cell->parentVC = this;
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    cell->setMessageObject(messageModels[row]);
    // The record has to be set first, as this call lays the cell out. Row 5 is given the stamp of
    // row 4, while row 0 gets the "one" marker.
    cell->setReceiveBeforeTime(row == 0 ? "one" : messageModels[row - 1]->timeStamp.value_or(""));
    return cell;
}

void ChatViewController::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath&) {
    cell.setBackgroundColor(Color::clear());
    if (cell.backgroundView()) cell.backgroundView()->setBackgroundColor(Color::clear());
}

}  // namespace kv

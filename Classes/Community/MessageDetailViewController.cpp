/*
 * Shows the private conversation between the signed-in member and one other as a list of letters,
 * oldest first, with a reply bar below. dataArray is the one list behind the table: fetched pages
 * replace it, go in front of it or are appended, and a typed reply is added to it before the
 * server has answered. Each reply is followed by its shared row object rather than by its index,
 * so the answer finds its row even after the list was rebuilt. One in-flight guard is shared by
 * first sends and resends, which keeps it to one letter on its way at a time. Server answers and
 * notifications reach the screen through weak pointers and do nothing to it once it is gone.
 */
#include "Community/MessageDetailViewController.h"

#include <algorithm>

#include "Community/ChatLayout.h"
#include "Community/CommunityViews.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NetController.h"
#include "Foundation/ShareDate.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Friends/BlackFriendsListViewController.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "ui/ActionSheet.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/GrowingTextView.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Pasteboard.h"
#include "ui/Screen.h"

namespace kv {

namespace {

constexpr char kCellIdentifier[] = "messageDetailTableViewwexo";

// Empty when nobody is signed in, so callers have to treat an empty id as "no user".
std::string currentUserId() { return UserModel::sharedUser()->userId().value_or(""); }

// The sender must be non-empty: without that test a letter lacking a sender would equal the empty
// id of a signed-out user and be drawn on the member's own side.
bool isMine(const MessageHistoryModel& letter) {
    return !letter.senderUserId.empty() && letter.senderUserId == currentUserId();
}

using chat_layout::setOrigin;
using chat_layout::setY;

}  // namespace

// --- The letter bubble ------------------------------------------------------------------------------------------

MessageDetailTableViewwexoCell::MessageDetailTableViewwexoCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    setAutoresizesSubviews(true);
    // The bubble frames built from this height are only placeholders. setMessageObject gives the
    // shown bubble its x, width and height from the text, and setReceiveBeforeTime its final y.
    const double h = bounds().size.height;
    myselfBubbleView = chat_layout::bubbleView({50, 35, 210, h - 30}, "message_bubble_self", EdgeInsets{25, 20, 20, 40});
    myselfBubbleView->setHidden(true);
    otherBubbleView = chat_layout::bubbleView({53, 35, 210, h - 30}, "message_bubble_other", EdgeInsets{30, 30, 5, 35});
    titleLabel = chat_layout::timePill(bounds().size.width);
    buddyAvatar = chat_layout::avatarView({10, 22, 25, 25});
    myselfAvatar = chat_layout::avatarView({285, 22, 25, 25});
    // The handler takes the cell as a plain pointer because the cell holds the button; a shared
    // pointer here would keep both alive for good.
    reSendMessageButton = UIViewDraw::buttonWithOrigin(
        {0, 0}, [this](Control&) { reSendButtonAction(); }, "chat_reSend_btn_n", "", "chat_reSend_btn_h");
    reSendMessageButton->setHidden(true);
    myActivityView = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    UIViewDraw::drawBounderWidth(*myActivityView, 1, Color::red());
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{myselfBubbleView, otherBubbleView, titleLabel,
                                                                     buddyAvatar, myselfAvatar, reSendMessageButton,
                                                                     myActivityView})
        contentView()->addSubview(v);
}

// False without a letter too, so an empty cell is laid out as an incoming one.
bool MessageDetailTableViewwexoCell::mine() const { return messageObject_ && isMine(*messageObject_); }

// The text view and bubble are rebuilt only when a different letter object comes in, which spares
// the work on plain reloads. The part after that block runs each time, because isSendSuccess
// changes on the same object: when a reply is confirmed, the next reload has to hide the resend
// button without a rebuild. Content changed inside the same object would not be redrawn.
void MessageDetailTableViewwexoCell::setMessageObject(const std::shared_ptr<MessageHistoryModel>& letter) {
    if (letter != messageObject_) {
        messageObject_ = letter;
        const bool m = mine();
        setImageWithURL(buddyAvatar, letter ? letter->send_usr_img : "", Image::named("img_master_small"));
        setImageWithURL(myselfAvatar, UserModel::sharedUser()->userImage.value_or(""), Image::named("img_master_small"));
        // A reused cell still carries the previous letter's text view inside one of its bubbles;
        // left there, it would show through the new text.
        if (bodyTextView) bodyTextView->removeFromSuperview();
        bodyTextView = chat_layout::messageView(letter ? letter->content : "");
        // The side and the measured text size decide everything here: the result holds the text's
        // frame inside the bubble and the bubble's own x and width.
        const chat_layout::Bubble b = chat_layout::letterBubble(m, bodyTextView->frame().size);
        bodyTextView->setFrame(b.text);
        auto& side = m ? myselfBubbleView : otherBubbleView;
        Rect f = side->frame();
        f.origin.x = b.x;
        // A starting value only; setReceiveBeforeTime, which cellForRow calls next, moves the
        // bubble to 28 or 25.
        f.origin.y = m ? 35 : 36;
        f.size.width = b.width;
        // The cell's height less 30 (the row is the text's height plus 30).
        f.size.height = bodyTextView->frame().size.height;
        side->setFrame(f);
        side->addSubview(bodyTextView);
        reSendMessageButton->setHidden(!m || (letter && letter->isSendSuccess));
    }
    // Picks the visible side anew on each call, since a reused cell may have shown the other side
    // before. The resend button appears only on an own letter that is not confirmed.
    if (mine()) {
        setHiddenOutgoingMessageBackView(false);
        reSendMessageButton->setHidden(messageObject_->isSendSuccess);
    } else {
        setHiddenOutgoingMessageBackView(true);
        reSendMessageButton->setHidden(true);
    }
}

// Decides whether the row carries a time pill, by comparing the letter's time with that of the row
// above, and sets the final heights to match. It needs setMessageObject to have run first, because
// it reads the letter and the bubble's x.
void MessageDetailTableViewwexoCell::setReceiveBeforeTime(const std::string& time) {
    // "one" marks the first row, which has no predecessor; the date helper then receives a null
    // value instead of a time.
    if (time == "one") receiveBeforeTime.reset();
    else receiveBeforeTime = time;
    if (!messageObject_) return;
    // A reply that was just typed has no createTm yet, so it gets no pill.
    const std::optional<std::string> text = messageObject_->createTm.empty()
                                                ? std::nullopt
                                                : ShareDate::getChatViewDescriptionByCreateTimeString(
                                                      Value(messageObject_->createTm),
                                                      receiveBeforeTime ? Value(*receiveBeforeTime) : Value());
    const bool m = mine();
    if (text) {
        // The branch without a time drops the label altogether, so a reused cell may have to build
        // it again here.
        if (!titleLabel) titleLabel = chat_layout::timePill(bounds().size.width);
        chat_layout::showTimePill(*titleLabel, *text, bounds().size.width);
        if (!titleLabel->superview()) contentView()->addSubview(titleLabel);
        if (m) {
            setY(*myselfAvatar, 30);
            setY(*myselfBubbleView, 28);
            const Rect b = myselfBubbleView->frame();
            // Spinner and resend button hang on the left of the own bubble and must be placed
            // after its y is set. With the bubble at x 100 and y 28 the spinner goes to (79, 41)
            // and the button to (79, 33).
            setOrigin(*myActivityView, {b.origin.x - 21, b.origin.y + 13});
            setOrigin(*reSendMessageButton, {b.origin.x - 21, b.origin.y + 5});
        } else {
            setY(*otherBubbleView, 28);
            setY(*buddyAvatar, 32);
        }
    } else {
        if (titleLabel) {
            titleLabel->setHidden(true);
            titleLabel->removeFromSuperview();
            titleLabel.reset();
        }
        // Without a pill the rows sit a little higher. An own bubble at x 100 now has y 25, which
        // puts the spinner at (78, 38) and the button at (70, 30).
        if (m) {
            setY(*myselfAvatar, 27);
            setY(*myselfBubbleView, 25);
            const Rect b = myselfBubbleView->frame();
            setOrigin(*myActivityView, {b.origin.x - 22, b.origin.y + 13});
            setOrigin(*reSendMessageButton, {b.origin.x - 30, b.origin.y + 5});
        } else {
            setY(*buddyAvatar, 25);
            setY(*otherBubbleView, 25);
        }
    }
}

// Passes on both the text and the row number, so that the screen can check that the row still
// holds this text before it sends anything.
void MessageDetailTableViewwexoCell::reSendButtonAction() {
    myActivityView->startAnimating();
    if (cellDelegate && messageObject_) cellDelegate->resendMessageContent(messageObject_->content, rowPath);
    myActivityView->stopAnimating();
}

// Switches both pairs at once, so one bubble and its avatar are visible and the other pair is not;
// true shows the incoming side.
void MessageDetailTableViewwexoCell::setHiddenOutgoingMessageBackView(bool hidden) {
    myselfBubbleView->setHidden(hidden);
    myselfAvatar->setHidden(hidden);
    otherBubbleView->setHidden(!hidden);
    buddyAvatar->setHidden(!hidden);
}

// --- The long-press letter row -----------------------------------------------------------------------------

MessageDetailTableViewCell::MessageDetailTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(Color::clear());
    setSelectionStyle(TableViewCellSelectionStyle::None);
    nickNameLabel = community::label({60, 5, 120, 18}, 12, Color::gray());
    dateLabel = community::label({180, 5, 130, 18}, 11, Color::lightGray());
    contentImageView = std::make_shared<ImageView>(Rect{55, 25, 250, 40});
    if (auto i = Image::named("message_bubble_other")) contentImageView->setImage(i->resizable({24, 19, 24, 19}));
    // Same frame as the bubble image, but a separate view on top of it: the text lives here, while
    // the image below can be highlighted on its own during a long press.
    bubbleView = std::make_shared<View>(Rect{55, 25, 250, 40});
    messageSelfandOtherView = std::make_shared<MarkupLabel>(Rect{12, 8, 226, 24});
    UIViewDraw::drawBounderWidth(*messageSelfandOtherView, 1, Color::red());
    bubbleView->addSubview(messageSelfandOtherView);
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{nickNameLabel, dateLabel, contentImageView,
                                                                     bubbleView})
        contentView()->addSubview(v);
    // The recognizer belongs to the cell, hence the plain pointer to it in the handler.
    auto press = std::make_shared<LongPressGestureRecognizer>(
        [this](GestureRecognizer& g) { handleLongPressGesture(g); });
    press->setMinimumPressDuration(0.4);
    addGestureRecognizer(press);
}

MessageDetailTableViewCell::~MessageDetailTableViewCell() = default;

// Fills the row, then divides the header line between name and date: the width the name does not
// need goes to the date. From the constructor's frames, a name 70 wide saves 50. For type 0 the
// name moves to x 110, against the date, which grows to 180 wide; otherwise the name stays at 60
// and the date moves left to 130.
void MessageDetailTableViewCell::setMessageHistoryModel(const std::shared_ptr<MessageHistoryModel>& letter) {
    messageHistoryModel = letter;
    if (!letter) return;
    nickNameLabel->setText(currentCellType == 0 ? letter->selfUserNickName() : letter->talkUserNickName());
    dateLabel->setText(ShareDate::messageListFormattedFromTimeString(Value(letter->createTm)).value_or(""));
    // Escaped because the label parses markup: characters such as angle brackets in a letter have
    // to appear as typed, not be read as tags.
    messageSelfandOtherView->setText(MarkupLabel::escape(letter->content));
    const Rect before = nickNameLabel->frame();
    nickNameLabel->sizeToFit();
    Rect after = nickNameLabel->frame();
    // sizeToFit may also widen the label; the cap keeps a long name from running into the date and
    // keeps the saved width from going negative.
    after.size.width = std::min(after.size.width, before.size.width);
    const double saved = before.size.width - after.size.width;
    Rect date = dateLabel->frame();
    if (currentCellType == 0) {
        after.origin.x = before.origin.x + saved;
        date.size.width += saved;
    } else {
        date.origin.x -= saved;
    }
    nickNameLabel->setFrame(after);
    dateLabel->setFrame(date);
}

// Reacts to the start of the press alone, as the recognizer reports later states as well. If the
// cell cannot become first responder, no menu is shown and nothing is highlighted.
void MessageDetailTableViewCell::handleLongPressGesture(GestureRecognizer& recognizer) {
    if (recognizer.state() != GestureState::Began || !becomeFirstResponder()) return;
    auto menu = MenuController::sharedMenuController();
    // Drops the observer of the previous press, so that repeated presses do not pile up handlers.
    menuObservers_.removeAll();
    contentImageView->setHighlighted(true);
    std::weak_ptr<ImageView> image = contentImageView;
    menuObservers_.observe(kMenuControllerWillHideMenuNotification, [image](const Notification&) {
        if (auto i = image.lock()) i->setHighlighted(false);
    });
    // The rectangle is given in the content view's coordinates, because bubbleView is a direct
    // child of it.
    menu->setTargetRect(bubbleView->frame(), *contentView());
    menu->setMenuVisible(true, true);
}

bool MessageDetailTableViewCell::canPerformAction(EditAction action) const {
    return action == EditAction::Copy || action == EditAction::Delete;
}

// Copy is done right here, while delete is handed to the screen, which asks for confirmation and
// owns the list. The first responder is given up before that, so the cell no longer holds it when
// the sheet comes up.
void MessageDetailTableViewCell::performEditAction(EditAction action) {
    if (action == EditAction::Copy && messageHistoryModel)
        Pasteboard::generalPasteboard()->setString(messageHistoryModel->content);
    resignFirstResponder();
    if (action == EditAction::Delete)
        if (auto parent = parentVC.lock()) parent->handleDeleteCell(*this);
}

// A touch on the row while its menu is open closes the menu; the base class still gets the touch
// either way.
void MessageDetailTableViewCell::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
    if (isFirstResponder()) {
        MenuController::sharedMenuController()->setMenuVisible(false, true);
        resignFirstResponder();
    }
    TableViewCell::touchesEnded(touches, event);
}

double MessageDetailTableViewCell::cellHeight() const {
    return bounds().size.height - bubbleView->frame().origin.y + messageSelfandOtherView->optimumSize().height + 16;
}

// --- The dialogue ---------------------------------------------------------------------------------------------

std::shared_ptr<MessageDetailViewController> MessageDetailViewController::init() {
    return std::make_shared<MessageDetailViewController>();
}

// Sets the model before anyone can load the view: viewDidLoad takes the title from it and starts
// the first fetch, which does nothing without a model.
std::shared_ptr<MessageDetailViewController> MessageDetailViewController::initWithMessageModel(
    MessageListItemModel::Ptr model) {
    auto screen = init();
    screen->setMessageModel(std::move(model));
    return screen;
}

MessageDetailViewController::MessageDetailViewController() { isDisPlayEmotionOnly = true; }

// The table and the pulling helper were given this screen as a plain pointer, so they are detached
// before it is destroyed.
MessageDetailViewController::~MessageDetailViewController() { community::detach(table_, pulling_); }

// Built at first use. Code that must not create the table as a side effect reads table_ directly,
// as touchPassesCover does.
const std::shared_ptr<TableView>& MessageDetailViewController::messageTableView() {
    if (!table_) table_ = community::conversationTable(view()->bounds(), this, this);
    return table_;
}

// Builds the table as well if it does not exist yet, since the helper is attached to it.
const std::shared_ptr<PullingDelegate>& MessageDetailViewController::pullingDelegate() {
    if (!pulling_) pulling_ = community::pullingFor(messageTableView(), 1, this);
    return pulling_;
}

// Needs the screen to be held by a shared pointer already, because shared_from_this supplies the
// weak pointer for the observers; init takes care of that.
void MessageDetailViewController::viewDidLoad() {
    BaseCommentKeyBoardVC::viewDidLoad();
    // At the very bottom of the view, so that the input bar stays above the list.
    view()->insertSubview(messageTableView(), 0);
    std::weak_ptr<MessageDetailViewController> weak =
        std::static_pointer_cast<MessageDetailViewController>(shared_from_this());
    screenObservers_.observe(kKeyboardWillShowNotification, [weak](const Notification& n) {
        if (auto self = weak.lock()) self->setTableViewYOffset(n);
    });
    // Both notifications put the table back through the same handler.
    for (const char* name : {kKeyboardWillHideNotification, kTalkingNotification})
        screenObservers_.observe(name, [weak](const Notification& n) {
            if (auto self = weak.lock()) self->setTableViewOrignal(n);
        });
    keyBoardShowCount = 0;
    chatInputView->textView->setPlaceholder("回复:");
    view()->bringSubviewToFront(chatInputView.get());
    view()->setBackgroundColor(Color::clear());
    // The nickname may be missing at this point; the first page that has letters then supplies it
    // in refreshMessage.
    setTitle(kv::format("与%@对话", messageModel_ ? messageModel_->friendNickName : ""));
    refreshMessage();
    // This notification appends what is newer than the list, whereas "refreshDataMassages" below
    // fetches the newest page again and replaces the list.
    screenObservers_.observe("kRefreshToGetNewestMessageNotification", [weak](const Notification&) {
        if (auto self = weak.lock()) self->getNewMessages();
    });
    // Shortens the table at its lower end to make room for the input bar. A table 500 points high
    // becomes 450 on a 568-point screen and 455 on others.
    Rect f = messageTableView()->frame();
    f.size.height -= Screen::bounds().size.height == 568 ? 50 : 45;
    messageTableView()->setFrame(f);
    navigationItem()->setRightBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->rightBarButtonAction();
        },
        "message_detail_right_bar_btn", "", true));
    screenObservers_.observe("refreshDataMassages", [weak](const Notification&) {
        if (auto self = weak.lock()) self->refreshMessage();
    });
    // Created now, because the scroll callbacks only forward to an existing helper and would
    // otherwise ignore the first pull.
    pullingDelegate();
}

// Fetches the newest page, as no time limit is given on either side, and makes it the new list. It
// also serves as the full reload while the screen is open, which is why unconfirmed replies have
// to be carried over.
void MessageDetailViewController::refreshMessage() {
    if (!messageModel_) return;
    std::weak_ptr<MessageDetailViewController> weak =
        std::static_pointer_cast<MessageDetailViewController>(shared_from_this());
    MessageListItemModel::getMessageHistoryFromNetWithMaxTm(
        std::nullopt, std::nullopt, messageModel_->id, kPageSize,
        [weak](bool, const MessageListItemModel::HistoryList& page) {
            auto self = weak.lock();
            if (!self) return;
            ++self->newestPagesAnswered;
            // Replies still on their way stay at the end of the newest page.
            std::vector<std::shared_ptr<MessageHistoryModel>> rows(page.begin(), page.end());
            for (const auto& row : self->dataArray)
                if (!row->isSendSuccess) rows.push_back(row);
            self->dataArray = std::move(rows);
            if (self->messageModel_ && self->messageModel_->friendNickName.empty() && !page.empty())
                self->setTitle(kv::format("与%@对话", page.back()->talkUserNickName()));
            // The last letter of the page tells who the other party is. rightBarButtonAction uses
            // this name and id for the blacklist, so an empty page clears them rather than leaving
            // old values.
            if (!page.empty()) {
                self->talkWithNickName = page.back()->talkUserNickName();
                self->talkWithUserId = page.back()->talkUserId();
            } else {
                self->talkWithNickName.clear();
                self->talkWithUserId.clear();
            }
            self->messageTableView()->reloadData();
            // Without rows the index would be -1. With 20 rows the list jumps, without animation,
            // to row 19.
            if (!self->dataArray.empty())
                self->messageTableView()->scrollToRow({0, static_cast<long>(self->dataArray.size()) - 1},
                                                      TableViewScrollPosition::Bottom, false);
        });
}

// Asks for letters before the time of the first row and puts them in front, which keeps the list
// oldest first. With an empty list there is no limit, so the newest page comes back.
void MessageDetailViewController::reloadMoreMessage() {
    if (!messageModel_) return;
    std::optional<std::string> minTm;
    if (!dataArray.empty()) minTm = dataArray.front()->createTm;
    std::weak_ptr<MessageDetailViewController> weak =
        std::static_pointer_cast<MessageDetailViewController>(shared_from_this());
    MessageListItemModel::getMessageHistoryFromNetWithMaxTm(
        std::nullopt, minTm, messageModel_->id, kPageSize,
        [weak](bool success, const MessageListItemModel::HistoryList& page) {
            auto self = weak.lock();
            if (!self) return;
            // A failed or empty answer leaves the list as it was.
            if (success && !page.empty()) {
                std::vector<std::shared_ptr<MessageHistoryModel>> rows(page.begin(), page.end());
                rows.insert(rows.end(), self->dataArray.begin(), self->dataArray.end());
                self->dataArray = std::move(rows);
            }
            self->messageTableView()->reloadData();
        });
}

// Asks for letters after the newest known time and appends them. The search runs from the end and
// skips rows without a time, since a typed reply has none: for times 100, 200 and empty, the limit
// is 200. If no row has a time, no limit is sent.
void MessageDetailViewController::getNewMessages() {
    if (!messageModel_) return;
    std::optional<std::string> maxTm;
    for (auto it = dataArray.rbegin(); it != dataArray.rend(); ++it)
        if (!(*it)->createTm.empty()) {
            maxTm = (*it)->createTm;
            break;
        }
    std::weak_ptr<MessageDetailViewController> weak =
        std::static_pointer_cast<MessageDetailViewController>(shared_from_this());
    MessageListItemModel::getMessageHistoryFromNetWithMaxTm(
        maxTm, std::nullopt, messageModel_->id, kPageSize,
        [weak](bool success, const MessageListItemModel::HistoryList& page) {
            auto self = weak.lock();
            if (!self) return;
            if (success) self->dataArray.insert(self->dataArray.end(), page.begin(), page.end());
            self->messageTableView()->reloadData();
            self->scrollTableViewToTheBottom();
        });
}

// Offers the blacklist: index 0 blocks the other party, 1 opens the list of blocked members and 2
// closes the sheet with no effect.
void MessageDetailViewController::rightBarButtonAction() {
    std::weak_ptr<MessageDetailViewController> weak =
        std::static_pointer_cast<MessageDetailViewController>(shared_from_this());
    std::weak_ptr<View> host = view();
    SimplifyActionSheet::actionSheetWithTitle(
        kv::format("确认将“%@”加入黑名单吗？\n加入黑名单后，您将不会收到ta的站内信", talkWithNickName),
        std::vector<std::string>{"加入黑名单", "黑名单列表", "取消"},
        [host](const std::shared_ptr<ActionSheet>& sheet) {
            sheet->setTag(222222);
            if (auto v = host.lock()) sheet->showInView(*v);
        },
        [weak](long index, const std::string&) {
            auto self = weak.lock();
            if (!self) return;
            if (index == 0) {
                // No ticket is given while an earlier request holds the guard, so a second choice
                // in the meantime sends nothing.
                auto ticket = self->blackListGuard_.begin();
                if (!ticket) return;
                auto user = UserModel::sharedUser();
                NetController::sharedNetController()->postType(
                    ApiType::BlockMember,
                    Value::dictionary({{"ticket", Value(user->ticket().value_or(""))},
                                       {"userId", Value(user->userId().value_or(""))},
                                       {"blackUserId", Value(self->talkWithUserId)}}),
                    [ticket = *ticket](const std::shared_ptr<NetConnection>& operation, const MappedValue&) {
                        // Finished before the error is examined, so that the failing path, which
                        // returns early, reports to the guard too.
                        ticket.finish(!operation->error());
                        if (auto error = operation->error()) {
                            NetController::showAlertForError(*error);
                            return;
                        }
                        Tool::alertWithTitle("", "添加黑名单成功", "确认", std::nullopt);
                    });
            } else if (index == 1) {
                if (auto* nav = self->navigationController())
                    nav->pushViewController(BlackFriendsListViewController::initWithNibName(), true);
            }
        },
        0, 2);
}

// Works for both row types by taking the letter out of the cell. The letter itself is remembered,
// not its index, because the list may change while the sheet is open.
void MessageDetailViewController::handleDeleteCell(TableViewCell& cell) {
    std::shared_ptr<MessageHistoryModel> letter;
    if (auto* bubble = dynamic_cast<MessageDetailTableViewwexoCell*>(&cell)) letter = bubble->messageObject();
    if (auto* row = dynamic_cast<MessageDetailTableViewCell*>(&cell)) letter = row->messageHistoryModel;
    if (!letter) return;
    std::weak_ptr<MessageDetailViewController> weak =
        std::static_pointer_cast<MessageDetailViewController>(shared_from_this());
    std::weak_ptr<View> host = view();
    SimplifyActionSheet::actionSheetWithTitle(
        std::nullopt, std::vector<std::string>{"确认删除", "不删除"},
        [host](const std::shared_ptr<ActionSheet>& sheet) {
            sheet->setTag(3333432);
            if (auto v = host.lock()) sheet->showInView(*v);
        },
        [weak, letter](long index, const std::string&) {
            auto self = weak.lock();
            if (!self || index != 0) return;
            // Looked up only now, after the confirmation; if a reload has removed the letter in
            // the meantime, nothing is deleted.
            const auto it = std::find(self->dataArray.begin(), self->dataArray.end(), letter);
            if (it != self->dataArray.end())
                self->deleteLetterAt(static_cast<std::size_t>(it - self->dataArray.begin()));
        },
        0, 1);
}

// Removes the row at once and asks the server afterwards; a refusal brings the letter back. The
// alert and the success tip appear even if the screen has been closed by then.
void MessageDetailViewController::deleteLetterAt(std::size_t index) {
    if (index >= dataArray.size()) return;
    auto letter = dataArray[index];
    // Must come before deleteRows, because the table counts its rows from dataArray and the two
    // have to agree during the animation.
    dataArray.erase(dataArray.begin() + static_cast<long>(index));
    messageTableView()->deleteRows({IndexPath{0, static_cast<long>(index)}}, TableViewRowAnimation::Automatic);
    std::weak_ptr<MessageDetailViewController> weak =
        std::static_pointer_cast<MessageDetailViewController>(shared_from_this());
    letter->deleteMessageAtRemoteServerWithFinishedBlock(
        [weak, letter, index](const std::optional<Error>& error, const Value& answer) {
            if (!error) {
                Tool::showTipsOnViewWithText(successText(answer["msg"], "删除成功"));
                return;
            }
            Tool::alertWithTitle("", error->localizedDescription, "确认", std::nullopt);
            auto self = weak.lock();
            if (!self) return;
            // Refused: the letter comes back where it was.
            const std::size_t at = std::min(index, self->dataArray.size());
            self->dataArray.insert(self->dataArray.begin() + static_cast<long>(at), letter);
            self->messageTableView()->reloadData();
        });
}

// Shows a reply before the server knows it. The own user id puts it on the right side, and false
// in isSendSuccess marks it as unconfirmed, so refreshMessage keeps it. The row is returned so
// that the answer can confirm this very object.
std::shared_ptr<MessageHistoryModel> MessageDetailViewController::insertChatMessageWithMessage(
    const std::string& text, const std::string& image) {
    auto row = std::make_shared<MessageHistoryModel>();
    row->content = text;
    row->isSendSuccess = false;
    row->send_usr_img = image;
    row->senderUserId = currentUserId();
    dataArray.push_back(row);
    reloadData();
    return row;
}

// Returns false when nothing was taken: while another letter is on its way, when the base class
// declines, or when the bar is empty. The guard is tested first, before a row is added that could
// not be sent. The text stays in the bar until the answer arrives.
bool MessageDetailViewController::sendMessageBtnDidTapped() {
    if (replyGuard_.held()) return false;
    if (!BaseCommentKeyBoardVC::sendMessageBtnDidTapped()) return false;
    if (chatInputView->textView->text().empty()) return false;
    chatInputView->textView->setTextColor(Color::black());
    chatInputView->sendButton->setEnabled(true);
    const std::string text = trimWhitespaceAndNewlines(chatInputView->textView->text());
    auto row = insertChatMessageWithMessage(text, UserModel::sharedUser()->userImage.value_or(""));
    // Without a conversation the row remains in the list as unconfirmed, and no request is made.
    if (!messageModel_) return true;
    auto ticket = replyGuard_.begin();
    std::weak_ptr<MessageDetailViewController> weak =
        std::static_pointer_cast<MessageDetailViewController>(shared_from_this());
    messageModel_->sendRepalyMessageWithContent(
        text, messageModel_->id, [weak, row, ticket](bool success, const std::optional<Error>&, const Value&) {
            // Reported before the screen is looked up, so the guard hears of the answer on each
            // path.
            if (ticket) ticket->finish(success);
            auto self = weak.lock();
            if (!self) return;
            if (success)
                self->letterSent();
            else
                self->answered_.kept(*self->chatInputView->textView);
            self->replyAnswered(row, success);
        });
    return true;
}

// Common end of a successful first send and a successful resend; a failure goes through kept
// instead and leaves the text in the bar.
void MessageDetailViewController::letterSent() {
    // Only the letter that went leaves the bar: what was typed since stays.
    answered_.takeSentText(*chatInputView->textView);
    // The next letter can go.
    replyGuard_.rearm();
}

// Runs after success and failure alike. The table is lifted first, then reloaded, then moved to
// the last row, so that the scroll works with the final position and the new row heights. After a
// failure isSendSuccess stays false and the reload shows the resend button.
void MessageDetailViewController::replyAnswered(const std::shared_ptr<MessageHistoryModel>& row, bool success) {
    cheakTableViewIsNeedScroll();
    // The reply's own row is confirmed, wherever it now is.
    if (success) row->isSendSuccess = true;
    messageTableView()->reloadData();
    if (!dataArray.empty())
        messageTableView()->scrollToRow({0, static_cast<long>(dataArray.size()) - 1}, TableViewScrollPosition::Bottom,
                                        false);
}

void MessageDetailViewController::resendMessageContent(const std::string& content, long rowPath) {
    sendMessageAgain(content, rowPath);
}

// The row number was stored when the cell was filled, and the list may have shifted since. The row
// must therefore exist, still hold the same text and be unconfirmed. If row 4 now holds another
// letter, the tap is ignored instead of sending the wrong text.
void MessageDetailViewController::sendMessageAgain(const std::string& content, long rowPath) {
    if (!messageModel_ || rowPath < 0 || rowPath >= static_cast<long>(dataArray.size())) return;
    auto row = dataArray[static_cast<std::size_t>(rowPath)];
    if (row->content != content || row->isSendSuccess) return;
    // The same guard as for new letters: a resend is dropped while any reply is still under way.
    auto ticket = replyGuard_.begin();
    if (!ticket) return;
    // Done before the request starts, since its answer ends in takeSentText or kept on the same
    // record.
    answered_.sentAgain(*chatInputView->textView, row->content);
    std::weak_ptr<MessageDetailViewController> weak =
        std::static_pointer_cast<MessageDetailViewController>(shared_from_this());
    messageModel_->sendRepalyMessageWithContent(
        row->content, messageModel_->id,
        [weak, row, ticket = *ticket](bool success, const std::optional<Error>&, const Value&) {
            ticket.finish(success);
            auto self = weak.lock();
            if (!self) return;
            if (success)
                self->letterSent();
            else
                self->answered_.kept(*self->chatInputView->textView);
            self->replyAnswered(row, success);
        });
}

void MessageDetailViewController::cheakTableViewIsNeedScroll() {
    chat_layout::liftAfterSend(*messageTableView(), view()->bounds().size.height, chat_layout::kLetterLiftHeight,
                               keyboard);
}

// The show, hide and after-send steps all pass the same keyboard state, so they must stay in step.
// The helper's result says whether the list has to follow to its end.
void MessageDetailViewController::setTableViewYOffset(const Notification& notification) {
    if (chat_layout::conversationKeyboardShows(*this, *messageTableView(), notification, keyboard))
        scrollTableViewToTheBottom();
}

void MessageDetailViewController::setTableViewOrignal(const Notification& notification) {
    if (chat_layout::conversationKeyboardHides(*this, *messageTableView(), notification, keyboard))
        scrollTableViewToTheBottom();
}

// The bottom of the content in sight (the last row at the top, clamped).
void MessageDetailViewController::scrollTableViewToTheBottom() {
    // With no rows the index would be -1.
    if (dataArray.empty()) return;
    messageTableView()->scrollToRow({0, static_cast<long>(dataArray.size()) - 1}, TableViewScrollPosition::Bottom, true);
}

// The older page is requested first; the second call then ends the pull on the main queue without
// waiting for it. The page reloads the table itself when it arrives.
void MessageDetailViewController::loadMoreData() {
    reloadMoreMessage();
    reloadData();
}

// Deferred to the main queue, and the list is read only when the block runs, so changes made in
// between are included. It also tells the pulling helper that loading is over.
void MessageDetailViewController::reloadData() {
    std::weak_ptr<MessageDetailViewController> weak =
        std::static_pointer_cast<MessageDetailViewController>(shared_from_this());
    dispatch::main([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->messageTableView()->reloadData();
        self->pullingDelegate()->dataSourceDidFinishedLoading();
    });
}

// Depends on the text alone and has to match the cell's own layout, where the bubble is as high as
// the text and the row 30 higher.
double MessageDetailViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    return chat_layout::messageRowHeight(dataArray[static_cast<std::size_t>(indexPath.row)]->content);
}

// Gives a row an identity that does not depend on its position: a letter with msgId 17 becomes
// "letter:17", and one without an id uses its creation time. A row out of range gives an empty
// string.
std::string MessageDetailViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataArray.size())) return {};
    const auto& m = *dataArray[static_cast<std::size_t>(indexPath.row)];
    return "letter:" + (m.msgId.empty() ? m.createTm : m.msgId);
}

std::shared_ptr<TableViewCell> MessageDetailViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<MessageDetailTableViewwexoCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) {
        cell = std::make_shared<MessageDetailTableViewwexoCell>(TableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Refreshed on each use, since a reused cell still has the number of its former row and the
    // resend check relies on it.
    cell->rowPath = indexPath.row;
    cell->cellDelegate = this;
    cell->setMessageObject(dataArray[row]);
    // After setMessageObject, whose letter it compares: row 5 gets the time of row 4, and row 0
    // gets "one".
    cell->setReceiveBeforeTime(row == 0 ? "one" : dataArray[row - 1]->createTm);
    return cell;
}

void MessageDetailViewController::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath&) {
    cell.setBackgroundColor(Color::clear());
    if (cell.backgroundView()) cell.backgroundView()->setBackgroundColor(Color::clear());
}

// Opens the page of the letter's sender; a tap on an own letter does nothing. The keyboard is
// closed last.
void MessageDetailViewController::didSelectRow(TableView&, const IndexPath& indexPath) {
    const auto& letter = dataArray[static_cast<std::size_t>(indexPath.row)];
    if (letter->senderUserId == currentUserId()) return;

    auto circle = OtherCommuntiyViewController::init();
    circle->otherNickName = letter->senderNickName;
    circle->otherUserId = letter->senderUserId;
    if (auto* nav = navigationController()) nav->pushViewController(circle, true);
    view()->endEditing(true);
}

// True only on a visible bubble of the other party, where a tap leads to the sender's page through
// didSelectRow. The point is converted step by step, from the table's superview to the table and
// then to the bubble, and each missing piece on the way gives false: no table, no row, an own
// letter, or no cell on screen.
bool MessageDetailViewController::touchPassesCover(Point inView) const {
    const auto& table = table_;
    if (!table || !table->superview()) return false;
    const Point inTable = table->convertPointFrom(inView, table->superview());
    if (!table->pointInside(inTable, nullptr)) return false;
    const auto path = table->indexPathForRowAtPoint(inTable);
    if (!path || path->row < 0 || static_cast<std::size_t>(path->row) >= dataArray.size()) return false;
    if (dataArray[static_cast<std::size_t>(path->row)]->senderUserId == currentUserId()) return false;
    auto cell = std::dynamic_pointer_cast<MessageDetailTableViewwexoCell>(table->cellForRow(*path));
    const auto& bubble = cell ? cell->otherBubbleView : nullptr;
    if (!bubble || bubble->isHidden()) return false;
    return bubble->pointInside(bubble->convertPointFrom(inTable, table.get()), nullptr);
}

// Only type 0 loads older letters; the others are accepted without any action.
bool MessageDetailViewController::reloadWithPullingType(int type) {
    if (type == 0) loadMoreData();
    return true;
}

// Uses the member, not pullingDelegate(), because the table may scroll during set-up and the
// getter would create the helper in the middle of it.
void MessageDetailViewController::scrollViewDidScroll(ScrollView& scrollView) {
    if (pulling_) pulling_->scrollViewDidScroll(scrollView);
}

void MessageDetailViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    if (pulling_) pulling_->scrollViewDidEndDragging(scrollView, willDecelerate);
}

}  // namespace kv

/*
 * Shows an item's comments in a table above a message bar, and posts comments and replies through
 * the item record. Rows are built from `comments()`, which rebuilds the list from `itemModel` at
 * each call, so `reloadData` is enough once a load has landed. A reply is ordinary text whose
 * prefix sits in the text view's placeholder, and `isReplyCommentByComment` tells the length limit
 * and the keyboard handlers that it is there. `sending_` marks a text on its way out, so that the
 * falling keyboard does not wipe it. `CommentsVC` keeps the bar hidden until a comment is begun
 * and adds the owner on top.
 */
#include "Comments/CommentBaseVC.h"

#include "Comments/CommentPosting.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/ShareDate.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Items/ItemModel.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Shell/UserModel.h"
#include "foundation/Bundle.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/ActionSheet.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Toast.h"

namespace kv {

namespace {

std::string field(const Value& comment, const char* key) { return commentField(comment, key); }
bool isMine(const Value& comment) { return isOwnComment(comment); }

}  // namespace

CommentBaseVC::CommentBaseVC() = default;

// The table and the pulling helper are shared pointers that may outlive the screen, and both were
// given a plain `this`. Clearing the links stops them from calling into a destroyed object. Both
// are still null if the view was never loaded.
CommentBaseVC::~CommentBaseVC() {
    if (activityTableView) {
        activityTableView->setDataSource(nullptr);
        activityTableView->setDelegate(nullptr);
    }
    if (pullingDelegate) pullingDelegate->setDelegate(nullptr);
}

std::string CommentBaseVC::rulesShownKey() {
    // The app's version text takes the place of "%@", so each version has its own flag and the
    // rules alert comes up again after an update.
    return replaceAll(kCommentRulesShownKey, "%@", Bundle::main().shortVersion());
}

// Gives an empty array while there is no item or no loaded list. The order is that of the record's
// list, which lets a table row serve directly as an index into the result.
Value CommentBaseVC::comments() const {
    Value list = Value::array();
    if (itemModel && itemModel->comments)
        for (const auto& entry : *itemModel->comments) {
            // A share's comment page nests each comment under "commentInfo" (with the comment it
            // answers beside it); other pages send the comment itself. The rows read the comment.
            const Value element = entry.value();
            // An entry {"commentInfo": {"id": "7"}} yields {"id": "7"}. When "commentInfo" is
            // absent, null or empty the entry itself is taken, so no entry is skipped and row
            // numbers keep matching the record's list.
            const Value& info = element["commentInfo"];
            list.append(info.isDictionary() && !info.empty() ? info : element);
        }
    return list;
}

void CommentBaseVC::viewDidLoad() {
    SendMessageBaseViewController::viewDidLoad();
    isReplyCommentByComment = false;
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    activityTableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    activityTableView->setSeparatorStyle(TableViewSeparatorStyle::SingleLine);
    activityTableView->setDataSource(this);
    activityTableView->setDelegate(this);
    // Index 0 puts the table behind the views already there, so it cannot cover them.
    view()->insertSubview(activityTableView, 0);
    pullingDelegate = PullingDelegate::initWithTableView(activityTableView, 2);
    pullingDelegate->setDelegate(this);
    // The grey hint is a label of its own because the text view's placeholder is reserved for the
    // reply prefix, which goes out with the text. The member is typed as a plain `View`, hence the
    // casts.
    placeHolderView = std::make_shared<Label>(Rect{50, 12, 150, 20});
    std::static_pointer_cast<Label>(placeHolderView)->setText("说点什么吧");
    std::static_pointer_cast<Label>(placeHolderView)->setTextColor(Color::lightGray());
    sendMessageView()->addSubview(placeHolderView);
    sendMessageView()->layer()->setBorderColor(Color::white());
    sendMessageView()->layer()->setBorderWidth(1);
    messageTextView()->layer()->setCornerRadius(3);
    messageTextView()->layer()->setBorderWidth(1);
    messageTextView()->layer()->setBorderColor(Color::white(0.9));
    setHiddenSendMessageView(false);
    // Must follow the call that shows the bar, since the table's height is worked out from whether
    // the bar is hidden at that moment.
    fitTableAboveBar();
}

// Call this after changing the bar's visibility, not before: the bar's height is taken off only
// while it is showing. Does nothing until the table exists.
void CommentBaseVC::fitTableAboveBar() {
    if (!activityTableView) return;
    const Rect bounds = view()->bounds();
    const double bar = sendMessageView()->isHidden() ? 0 : kBarHeight;
    activityTableView->setFrame({0, 0, bounds.size.width, bounds.size.height - bar});
    activityTableView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
}

void CommentBaseVC::viewWillAppear(bool animated) {
    SendMessageBaseViewController::viewWillAppear(animated);
    // Runs at each appearance, so coming back from a pushed page also loads the first comment page
    // again.
    refreshData();
}

// The flag is stored as soon as the alert has been raised, without waiting for the member to
// confirm it. Later edits under the same app version return early.
void CommentBaseVC::textViewDidBeginEditing() {
    auto defaults = UserDefaults::standard();
    const std::string key = rulesShownKey();
    if (defaults->boolForKey(key)) return;
    Tool::alertWithTitle("请您注意言辞", "发送色情或者其他不良信息的用户，如被核实，其账号将被封禁", "确认", std::nullopt);
    (void)defaults->setBool(true, key);
    defaults->synchronize();
}

// A reply to "Ann" has the placeholder "回复Ann：", 6 UTF-16 units, and the marker takes 5 more, so a
// limit of 500 leaves 489 to type. If prefix and marker already fill the limit the result is 0,
// because the unsigned subtraction would otherwise wrap to a huge number. The const_cast is there
// only to read the placeholder.
std::size_t CommentBaseVC::lengthLimit() const {
    if (!isReplyCommentByComment) return commentLimit;
    // The prefix and marker go out with the text: they count against the limit.
    const std::size_t taken = utf16Length(const_cast<CommentBaseVC*>(this)->messageTextView()->placeholder()) + utf16Length(kReplyMarker);
    return taken >= commentLimit ? 0 : commentLimit - taken;
}

void CommentBaseVC::growingTextViewDidChange(GrowingTextView& field) {
    SendMessageBaseViewController::growingTextViewDidChange(field);
    // The limit is asked for at each change because it depends on whether a reply is being written
    // and on the length of the name in its prefix.
    capTypedText(field, lengthLimit());
}

void CommentBaseVC::keyboardWillShow(const Notification& notification) {
    SendMessageBaseViewController::keyboardWillShow(notification);
    placeHolderView->setAlpha(0);
    sendMessageBtn()->setHidden(false);
    // For a reply the placeholder holds the prefix that will be sent, so it has to survive the
    // keyboard coming up. `startReply` therefore sets the flag before it asks for the keyboard.
    if (!isReplyCommentByComment) messageTextView()->setPlaceholder("");
}

void CommentBaseVC::keyboardWillHide(const Notification& notification) {
    SendMessageBaseViewController::keyboardWillHide(notification);
    // A text going out is kept until its answer; anything else unsent is dropped.
    if (!sending_) {
        // Text, reply flag and prefix are dropped together. If the prefix stayed behind, the next
        // plain comment would go out as a reply to the earlier member.
        messageTextView()->setText("");
        isReplyCommentByComment = false;
        messageTextView()->setPlaceholder("");
    }
    // Read after the possible clearing above, so the hint returns over an empty field and stays
    // invisible over a text that was kept.
    placeHolderView->setAlpha(messageTextView()->text().empty() ? 1 : 0);
}

// --- Loading --------------------------------------------------------------------------------------

void CommentBaseVC::commentsLoading(bool loading) {
    if (loading) ProgressOverlay::showAddedTo(*view(), true);
    else ProgressOverlay::hideAllFor(*view(), true);
}

// Loads the first page again under an overlay. `shown` is taken before the request because loading
// may replace the record's list, and the record is captured as well so that a failure restores the
// list on the very record that was asked, whatever `itemModel` points to by then. The screen is
// held weakly, and an answer that comes after it has gone is ignored.
void CommentBaseVC::refreshComments() {
    if (!itemModel) return;
    commentsLoading(true);
    auto shown = itemModel->comments;
    std::weak_ptr<ViewController> weak = shared_from_this();
    auto record = itemModel;
    itemModel->refreshComments([weak, record, shown](const auto&, const std::optional<Error>& error) {
        auto self = std::dynamic_pointer_cast<CommentBaseVC>(weak.lock());
        if (!self) return;
        self->commentsLoading(false);
        if (error) {
            record->comments = shown;  // a failed load keeps what was shown
            // and says so: an unchanged or empty list alone reads as "no comments".
            Tool::showTipsOnViewWithText(errorText(error));
            return;
        }
        self->commentsDidLoad();
    });
}

void CommentBaseVC::loadMoreComment() {
    if (!itemModel) return;
    std::weak_ptr<ViewController> weak = shared_from_this();
    itemModel->queryMoreComments([weak](const auto&, const std::optional<Error>& error) {
        auto self = std::dynamic_pointer_cast<CommentBaseVC>(weak.lock());
        if (!self) return;
        // Comes before the error check so that the pulling helper leaves its loading state after a
        // failed page too. On failure the rows already shown stay as they are.
        self->pullingDelegate->dataSourceDidFinishedLoading();
        if (error) return;
        self->activityTableView->reloadData();
        self->activityTableView->setContentInset({});
    });
}

bool CommentBaseVC::reloadWithPullingType(int type) {
    // Type 1 asks for the next page; other types start no load here.
    if (type == 1) loadMoreComment();
    return true;
}

// The table reports its scrolling to this screen, its delegate, and not to the pulling helper.
// This and the next method pass the events on so that the helper can notice a pull.
void CommentBaseVC::scrollViewDidScroll(ScrollView& scroll) {
    if (pullingDelegate) pullingDelegate->scrollViewDidScroll(scroll);
}

void CommentBaseVC::scrollViewDidEndDragging(ScrollView& scroll, bool willDecelerate) {
    if (pullingDelegate) pullingDelegate->scrollViewDidEndDragging(scroll, willDecelerate);
}

// --- Rows ---------------------------------------------------------------------------------------------

long CommentBaseVC::numberOfRows(TableView&, long) {
    return static_cast<long>(comments().size());
}

double CommentBaseVC::heightForRow(TableView&, const IndexPath& path) {
    // Measured on a freshly made cell from the same "content" text that `cellForRow` displays. The
    // two must go on using the same field, or rows would be cut off or leave gaps.
    return ItemDetailCommentCell::fromNib()->cellHeightForComment(field(comments()[static_cast<std::size_t>(path.row)], "content"));
}

std::string CommentBaseVC::itemForRow(TableView&, const IndexPath& path) {
    // One snapshot serves both the range check and the lookup. A comment with id 15 gives
    // "comment:15", and a row outside the list gives an empty string.
    const Value all = comments();
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= all.size()) return {};
    return "comment:" + field(all[static_cast<std::size_t>(path.row)], "id");
}

// Each call builds a new cell and does not reuse one, so the tap recognizer and button handlers
// added below cannot pile up on the same cell.
std::shared_ptr<TableViewCell> CommentBaseVC::cellForRow(TableView&, const IndexPath& path) {
    auto cell = ItemDetailCommentCell::fromNib();
    const Value comment = comments()[static_cast<std::size_t>(path.row)];
    // `replyCommentByCommentWithCell` finds the comment again through this row number.
    cell->row = path.row;
    cell->commentsVC = std::dynamic_pointer_cast<CommentReplyTarget>(shared_from_this());
    cell->setCommentText(field(comment, "content"));
    setImageWithURL(cell->avatarView, field(comment, "usr_img"), Image::named("default_avatar"));
    cell->nickNameLabel->setText(field(comment, "true_name"));
    cell->postTimeLabel->setText(ShareDate::getSmartDateFormatterTextByTimeString(comment["createTm"]).value_or(""));
    // One's own comments offer neither reply nor report; `showCommentMenu` applies the same rule.
    cell->replyCommentButton->setHidden(isMine(comment));
    cell->complaintButton->setHidden(isMine(comment));
    // The handlers capture the comment, not its row, so a tap still concerns the comment the cell
    // displays after the list has changed. The screen is captured weakly because it owns the table
    // that holds these cells, and a strong pointer would form a cycle.
    std::weak_ptr<ViewController> weak = shared_from_this();
    cell->avatarView->setUserInteractionEnabled(true);
    cell->avatarView->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, comment](GestureRecognizer&) {
        if (auto self = std::dynamic_pointer_cast<CommentBaseVC>(weak.lock())) self->gotoCommentPersonalCenter(comment);
    }));
    cell->complaintButton->addTarget(
        [weak, comment](Control&) {
            if (auto self = std::dynamic_pointer_cast<CommentBaseVC>(weak.lock())) self->complaintByComment(comment);
        },
        ControlEvents::TouchUpInside);
    return cell;
}

void CommentBaseVC::didSelectRow(TableView& table, const IndexPath& path) {
    table.deselectRow(path, true);
    showCommentMenu(path.row);
}

// Offers the report and reply actions for a whole row. The comment is fetched before the sheet
// opens, so a reload behind the sheet cannot redirect the choice to another comment.
void CommentBaseVC::showCommentMenu(long row) {
    const Value comment = comments()[static_cast<std::size_t>(row)];
    if (isMine(comment)) return;
    std::weak_ptr<ViewController> weak = shared_from_this();
    SimplifyActionSheet::actionSheetWithTitle(
        std::nullopt, std::string("取消"),
        [weak](const std::shared_ptr<ActionSheet>& sheet) {
            if (auto self = weak.lock()) sheet->showInView(*self->view());
        },
        [weak, comment](long index, const std::string&) {
            auto self = std::dynamic_pointer_cast<CommentBaseVC>(weak.lock());
            if (!self) return;
            if (index == 0) self->complaintByComment(comment);
            if (index == 2) self->startReply(comment);  // destructive 0, cancel 1, the others from 2
        },
        std::string("举报"), {Value("回复" + field(comment, "true_name"))});
}

void CommentBaseVC::complaintByComment(const Value& comment) {
    openCommentReport(*this, comment, itemModel ? itemModel->owner()->true_name.value_or("") : std::string());
}

void CommentBaseVC::gotoCommentPersonalCenter(const Value& comment) {
    // Giving a name key makes the opened page receive the signature and names; without one it
    // would get just the id and picture.
    openCommenterHome(*this, comment, "nickName");
}

void CommentBaseVC::gotoPersonalCenterButtonAction() {
    if (!itemModel) return;
    auto owner = itemModel->owner();
    // The owner is compared with the member ahead of the login gate, so tapping one's own item
    // asks for nothing.
    if (!owner || owner->isEqual(*UserModel::sharedUser())) return;
    std::weak_ptr<ViewController> weak = shared_from_this();
    UserModel::sharedUser()->operationAuthorizeWithFinishBlock([weak, owner](bool passed) {
        auto self = weak.lock();
        if (!self || !passed) return;
        // Set before the home page is built, since the page is created from this same owner
        // object.
        owner->nickName = owner->true_name;
        auto home = OtherUsersHomeVC::initWithUserModel(owner);
        if (auto navigation = self->navigationController()) navigation->pushViewController(home, true);
    });
}

void CommentBaseVC::replyCommentByCommentWithCell(ItemDetailCommentCell& cell) {
    // The cell remembers the row it was built for, and the list may have become shorter since. A
    // row that no longer exists is ignored.
    const Value list = comments();
    if (cell.row >= 0 && static_cast<std::size_t>(cell.row) < list.size()) startReply(list[static_cast<std::size_t>(cell.row)]);
}

// The order matters: the bar is shown first, then the flag and prefix are set, and the keyboard is
// called last. `keyboardWillShow` empties the placeholder when the flag is not yet set, which
// would turn the reply into a plain comment.
void CommentBaseVC::startReply(const Value& comment) {
    setHiddenSendMessageView(false);
    isReplyCommentByComment = true;
    messageTextView()->setPlaceholder(replyPlaceholder(field(comment, "true_name")));
    messageTextView()->becomeFirstResponder();
}

// --- Posting ---------------------------------------------------------------------------------------------

bool CommentBaseVC::sendMessageBtnDidTapped() {
    // The base's tap hook leads into the posting path, which calls the base's own handling itself
    // at the right point.
    sendMessageBtnDidPressed();
    return false;
}

// Takes a ticket, lets the base accept the tap, passes the login gate and then posts through the
// item record. The member's text is kept until the service answers: success clears the reply state
// and reloads the list, failure puts the text back.
void CommentBaseVC::sendMessageBtnDidPressed() {
    // Without a ticket the tap is ignored, which keeps a second tap from posting the same text
    // again. The callbacks below settle the ticket.
    auto ticket = postGuard_.begin();
    if (!ticket) return;
    // Both are read before the base handler and the end of editing get a chance to change the
    // field.
    const std::string prefix = messageTextView()->placeholder();
    const std::string typed = messageTextView()->text();
    // From here the keyboard going down must not drop the text being sent.
    sending_ = true;
    // When the base declines the tap nothing is sent, and the flag is taken back so that the
    // keyboard handler clears unsent text as usual.
    if (!SendMessageBaseViewController::sendMessageBtnDidTapped()) {
        sending_ = false;
        return;
    }
    // With the prefix "回复Ann：" and "hi" typed, the text sent is "回复Ann：[^_^]hi". A plain comment
    // has an empty prefix and goes out as typed.
    const std::string text = prefix.empty() ? typed : prefix + kReplyMarker + typed;
    // Only the typed part is remembered. After a failure the prefix is still in the placeholder,
    // so restoring the joined text would send it twice on the next try.
    sendingText_ = typed;
    std::weak_ptr<ViewController> weak = shared_from_this();
    UserModel::sharedUser()->operationAuthorizeWithFinishBlock([weak, text, ticket = *ticket](bool passed) {
        auto self = std::dynamic_pointer_cast<CommentBaseVC>(weak.lock());
        if (!self) return;
        if (!passed) {
            // Nothing went out: the bar is usable again with the text.
            ticket.failed();
            self->sending_ = false;
            self->sendTextFail();
            return;
        }
        ProgressOverlay::showAddedTo(*self->view(), true);
        self->messageTextView()->setHidden(true);
        auto record = self->itemModel;
        if (!record) return;
        record->postComment(text, [weak, ticket](const Value& answer, const std::optional<Error>& error) {
            // Settled before the check for the screen, so the ticket is closed even if the member
            // has left the page.
            ticket.finish(!error);
            auto screen = std::dynamic_pointer_cast<CommentBaseVC>(weak.lock());
            if (!screen) return;
            // Has to come before `refreshComments`, which puts up an overlay of its own; hiding
            // all of them later would remove that one as well.
            ProgressOverlay::hideAllFor(*screen->view(), true);
            screen->sending_ = false;
            screen->messageTextView()->setHidden(false);
            if (error) {
                screen->sendTextFail();
                // The text stays for another try.
                screen->messageTextView()->setText(screen->sendingText_);
                NetController::showAlertForError(*error);
                return;
            }
            // `keyboardWillHide` left the reply state alone while the text was going out, so it is
            // cleared here once the comment has been accepted.
            screen->isReplyCommentByComment = false;
            screen->messageTextView()->setPlaceholder("");
            screen->sendTextEnd();
            // The bar is empty again: the next comment can go.
            screen->postGuard_.rearm();
            screen->commentDidPost();
            screen->refreshComments();
            // The keyboard went while the text was still kept for sending, so
            // the hint comes back only now that the field is empty.
            if (screen->messageTextView()->text().empty()) {
                screen->placeHolderView->setHidden(false);
                screen->placeHolderView->setAlpha(1);
            }
            Toast::show(*screen->view(), rewardMessage("评论成功", answer), 1.5, ToastPosition::Center);
        });
    });
    // Lowers the keyboard without waiting for the service. While `sending_` is set,
    // `keyboardWillHide` keeps the text and the reply prefix.
    view()->endEditing(true);
}

// --- The campaign's page ----------------------------------------------------------------------------------

void CommentsVC::viewDidLoad() {
    // The base shows the bar and fits the table above it, so hiding the bar and fitting again have
    // to come afterwards.
    CommentBaseVC::viewDidLoad();
    setTitle("评论");
    // The list reaches the bottom until a comment is written.
    setHiddenSendMessageView(true);
    fitTableAboveBar();
    std::weak_ptr<ViewController> weak = shared_from_this();
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithTitle("写评论", BarButtonItemStyle::Plain,
                                                                         [weak](BarButtonItem&) {
                                                                             if (auto self = std::dynamic_pointer_cast<CommentsVC>(weak.lock()))
                                                                                 self->writeComment();
                                                                         }));
}

void CommentsVC::keyboardWillHide(const Notification& notification) {
    CommentBaseVC::keyboardWillHide(notification);
    // While a text is going out the bar stays. `commentDidPost` hides it on success, and after a
    // failed post it remains with the text for another try.
    if (!isSending()) hideBar();
}

void CommentsVC::commentDidPost() { hideBar(); }

void CommentsVC::hideBar() {
    // `keyboardWillShow` brings the send button back the next time the member writes.
    sendMessageBtn()->setHidden(true);
    setHiddenSendMessageView(true);
    fitTableAboveBar();
}

void CommentsVC::commentsDidLoad() {
    // Tried after each successful load, as the answer may be what supplies the owner's name.
    placeOwnerButton();
    CommentBaseVC::commentsDidLoad();
}

// The owner's avatar and name head the list once the campaign names its owner.
void CommentsVC::placeOwnerButton() {
    auto owner = itemModel ? itemModel->owner() : nullptr;
    const std::string name = owner ? owner->true_name.value_or("") : std::string();
    // `ownerButton` also marks the header as built, so later loads do not add a second one.
    // Without an owner or a name it stays unset and the next load tries again.
    if (ownerButton || !owner || name.empty()) return;
    const double width = view()->bounds().size.width;
    auto header = std::make_shared<View>(Rect{0, 0, width, 44});
    header->setBackgroundColor(Color::white());
    ownerButton = std::make_shared<Button>(header->bounds());
    ownerButton->setAccessibilityLabel(name);
    auto avatar = std::make_shared<ImageView>(Rect{12, 7, 30, 30});
    // A radius of 15 on a 30 by 30 picture makes a circle, and the clipping below applies it to
    // the image.
    avatar->layer()->setCornerRadius(15);
    avatar->setClipsToBounds(true);
    // The picture, like the name label, takes no touches, so a tap on either reaches the button
    // beneath.
    avatar->setUserInteractionEnabled(false);
    setImageWithURL(avatar, owner->userImage.value_or(""), Image::named("default_avatar"));
    ownerButton->addSubview(avatar);
    // On a page 320 wide the label is 256 wide and runs from 52 to 308, leaving the same margin of
    // 12 on the right as the picture has on the left.
    auto label = std::make_shared<Label>(Rect{52, 12, width - 64, 20});
    label->setText(name);
    label->setTextColor(Color::rgb(67, 67, 67));
    label->setUserInteractionEnabled(false);
    ownerButton->addSubview(label);
    std::weak_ptr<ViewController> weak = shared_from_this();
    ownerButton->addTarget(
        [weak](Control&) {
            if (auto self = std::dynamic_pointer_cast<CommentsVC>(weak.lock())) self->gotoPersonalCenterButtonAction();
        },
        ControlEvents::TouchUpInside);
    header->addSubview(ownerButton);
    activityTableView->setTableHeaderView(header);
}

// The counterpart of `startReply` for a plain comment: the reply flag and prefix are cleared
// before the keyboard comes up, so nothing is put in front of the text.
void CommentsVC::writeComment() {
    setHiddenSendMessageView(false);
    fitTableAboveBar();
    isReplyCommentByComment = false;
    messageTextView()->setPlaceholder("");
    messageTextView()->becomeFirstResponder();
}

}  // namespace kv

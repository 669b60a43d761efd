/*
 * Runs the page of one shared item: its comment list, writing and answering comments, and the
 * menu's actions on the item. The table reads baseComentModel->comments through rowAt, so code
 * that changes that list has to reload the table too. Answering a row stores its target in the
 * reply fields for the next post. A post goes from sendMessageBtnDidTapped through the member
 * check to postText, which shows a local row at once, uploads the photos, posts, and takes the row
 * back on failure. Guards keep a second post, item load or collect from starting while one is
 * running.
 */
#include "Comments/BaseCommentViewController.h"

#include "Addresses/RecevicerInfoViewController.h"
#include "Comments/CommentPosting.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ComonWebViewController.h"
#include "Foundation/ImageModel.h"
#include "Foundation/LKAddScoreView.h"
#include "Foundation/NetController.h"
#include "Foundation/ShareDate.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/USerDefalut.h"
#include "Foundation/UIViewDraw.h"
#include "ItemDetail/ApplyReasonViewController.h"
#include "ItemDetail/DetailViews.h"
#include "Items/DonationModel.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "Rewards/AttendAuctionViewController.h"
#include "Shell/ShareView.h"
#include "Shell/UserModel.h"
#include "Support/ComplainViewController.h"
#include "foundation/Dispatch.h"
#include "foundation/Text.h"
#include "device/Analytics.h"
#include "foundation/Clock.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/ImageView.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/PopupContainer.h"
#include "ui/ProgressOverlay.h"
#include "ui/Toast.h"

namespace kv {

namespace {

// Shared by viewWillAppear and viewWillDisappear, so that the start and the end of the page log
// carry the same name.
constexpr const char* kPageName = "ShareDetailView";
constexpr const char* kUploadFailed = "图片上传失败,请重新评论";

std::string text(const std::optional<std::string>& value) {
    return value.value_or("");
}

// Unlike text, this keeps a missing value apart from an empty string: it becomes a default Value.
Value textValue(const std::optional<std::string>& value) {
    return value ? Value(*value) : Value();
}

}  // namespace

BaseCommentViewController::BaseCommentViewController(std::shared_ptr<ItemModel> share)
    : baseComentModel(std::move(share)) {}

// The table and the pulling helper were given this screen as a plain pointer and may outlive it if
// something else still owns them, so they are cut loose here.
BaseCommentViewController::~BaseCommentViewController() {
    listObservers_.removeAll();
    for (auto* table : {baseCommentTableView.get(), sellBaseCommentTableView.get()}) {
        if (!table) continue;
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
    if (pullingDelegate_) pullingDelegate_->setDelegate(nullptr);
}

// A missing id on either side, or an empty own id, gives false, so with nobody signed in no
// comment counts as the member's own.
bool BaseCommentViewController::isCurrentMember(const std::optional<std::string>& userId) {
    const auto& me = UserModel::sharedUser()->userId();
    return userId && me && !me->empty() && *userId == *me;
}

// Made on first use because it needs the table. Before there is one, the result is a null pointer
// and the next call tries again, which is why viewDidLoad calls this once the table is in place.
const std::shared_ptr<PullingDelegate>& BaseCommentViewController::pullingDelegate() {
    if (!pullingDelegate_ && commentTableView()) {
        pullingDelegate_ = PullingDelegate::initWithTableView(commentTableView(), 2);
        pullingDelegate_->setDelegate(this);
    }
    return pullingDelegate_;
}

// --- Life cycle -------------------------------------------------------------------------------

void BaseCommentViewController::viewDidLoad() {
    BaseCommentKeyBoardVC::viewDidLoad();
    // An off-screen cell that heightForRow measures with. It must exist before the table gets its
    // delegate below, since the table may ask for heights from then on.
    heightCell_ = std::make_shared<ShareDonationCommentTableViewCell>();
    if (auto cache = CUserInfoDTO::instance()) APPArr = cache->isInstallShareAPP();
    replyRow_ = kNoReplyRow;
    isrequestFinist = false;
    setIsDisplayBottomView(true);
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    replyDic_ = Value::dictionary();

    Rect frame = view()->bounds();
    // Leaves the bottom 44 points, the height of the resting bar, free of rows.
    frame.size.height -= 44;
    auto table = std::make_shared<TableView>(frame, TableViewStyle::Plain);
    table->setAutoresizingMask(Autoresizing::FlexibleHeight);
    table->setSeparatorStyle(TableViewSeparatorStyle::None);
    table->setBackgroundColor(Color::clear());
    (isSellView ? sellBaseCommentTableView : baseCommentTableView) = table;
    view()->addSubview(table);
    table->setDataSource(this);
    table->setDelegate(this);
    table->registerCell(ShareDonationCommentTableViewCell::kReuseIdentifier, [](const std::string& identifier) {
        return std::make_shared<ShareDonationCommentTableViewCell>(identifier);
    });
    setHiddenSendMessageView(false);
    pullingDelegate();

    // isSellView has to be set before the view loads: it has just chosen which member holds the
    // table, and here it decides whether the notification drops an answer being written.
    if (!isSellView) {
        std::weak_ptr<BaseCommentViewController> weak =
            std::static_pointer_cast<BaseCommentViewController>(shared_from_this());
        listObservers_.observe(kDiyKeyboardWillHideKeyNotification, [weak](const Notification&) {
            if (auto self = weak.lock()) self->clearReplyContent();
        });
    }
    refreshData();
    // The table was added after the base's viewDidLoad and would lie over what that put in the
    // view. The bar goes to the front and the cover button directly below it, so the button
    // catches touches on the list while the bar stays usable.
    view()->bringSubviewToFront(chatInputView.get());
    view()->insertSubviewBelow(fullScreenBtn, chatInputView.get());
}

void BaseCommentViewController::viewWillAppear(bool animated) {
    BaseCommentKeyBoardVC::viewWillAppear(animated);
    // Loads the item again at each appearance, so that a change made on a pushed screen shows on
    // return. At the first appearance the load begun by viewDidLoad may still be running, and
    // detailLoad_ then drops this call.
    refreshItemInfo();
    Analytics::shared()->beginLogPageView(kPageName);
}

void BaseCommentViewController::viewWillDisappear(bool animated) {
    BaseCommentKeyBoardVC::viewWillDisappear(animated);
    Analytics::shared()->endLogPageView(kPageName);
}

// --- Loading ------------------------------------------------------------------------------------

void BaseCommentViewController::refreshData() {
    refreshComments();
    refreshItemInfo();
}

// Acts for a DonationModel alone; another kind of item returns at once. The view must be loaded
// because the progress overlay is put on it.
void BaseCommentViewController::refreshItemInfo() {
    auto share = std::dynamic_pointer_cast<DonationModel>(baseComentModel);
    if (!share || !isViewLoaded()) return;
    // No ticket means a load is still under way, and its answer will refresh the page for this
    // caller as well.
    auto ticket = detailLoad_.begin();
    if (!ticket) return;
    if (auto cache = CUserInfoDTO::instance()) cache->setLoadviewType("4");
    ProgressOverlay::showAddedTo(*view(), true);
    // The menu stays hidden until the details are in, and a failed load does not bring it back.
    if (dropDownMenu) dropDownMenu->setHidden(true);
    std::weak_ptr<BaseCommentViewController> weak =
        std::static_pointer_cast<BaseCommentViewController>(shared_from_this());
    share->getShareItemDetailFromNetFinish([weak, ticket = *ticket](const std::shared_ptr<ItemModel>&,
                                                                    const std::optional<Error>& error) {
        // Ended before the screen is looked up, so the ticket is closed even when the screen has
        // gone.
        ticket.finish(!error);
        auto self = weak.lock();
        if (!self) return;
        // A load, not a send: the next refresh loads again.
        self->detailLoad_.rearm();
        ProgressOverlay::hideAllFor(*self->view(), true);
        if (!error) {
            self->isrequestFinist = true;
            self->refreshView();
            if (self->dropDownMenu) self->dropDownMenu->setHidden(false);
            if (auto table = self->commentTableView()) table->setHidden(false);
            return;
        }
        detail_views::showLoadFailureAndLeave(*self, *error);
    });
}

void BaseCommentViewController::refreshComments() {
    if (!baseComentModel) return;
    // Shown until the answer: a failed load keeps what the member reads.
    auto shown = baseComentModel->comments;
    // From here until the list is filled again rowAt gives null and the row count is 0. The table
    // is not reloaded yet, so the cells already drawn stay in view.
    baseComentModel->comments.reset();
    std::weak_ptr<BaseCommentViewController> weak =
        std::static_pointer_cast<BaseCommentViewController>(shared_from_this());
    auto share = baseComentModel;
    baseComentModel->refreshComments("1", [weak, share, shown](const std::optional<ItemModel::CommentList>&,
                                                              const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        if (error) {
            share->comments = shown;
            // Tells the member that the rows on show are the old ones; where there were no rows,
            // no notice appears.
            if (shown && !shown->empty()) self->showToast(error->localizedDescription, ToastPosition::Bottom);
            return;
        }
        self->refreshView();
    });
}

// Runs after the comment answer and after the item answer, which can arrive in either order, so
// reloadData and layoutView have to cope with the other one still missing.
void BaseCommentViewController::refreshView() {
    reloadData();
    layoutView();
    if (auto table = commentTableView()) table->reloadData();
}

void BaseCommentViewController::loadMoreComment() {
    if (!baseComentModel) return;
    std::weak_ptr<BaseCommentViewController> weak =
        std::static_pointer_cast<BaseCommentViewController>(shared_from_this());
    baseComentModel->queryShareDetailMoreComments(
        [weak](const std::optional<ItemModel::CommentList>&, const std::optional<Error>&) {
            // The table is touched on the main queue. Success and failure end alike: the helper is
            // told that loading is over, the inset goes back to zero and the list is drawn as it
            // now stands.
            dispatch::main([weak] {
                auto self = weak.lock();
                if (!self) return;
                if (self->pullingDelegate_) self->pullingDelegate_->dataSourceDidFinishedLoading();
                if (auto table = self->commentTableView()) {
                    table->setContentInset({});
                    table->reloadData();
                }
            });
        });
}

// Type 1 loads further comments; another type starts nothing but gives true as well.
bool BaseCommentViewController::reloadWithPullingType(int type) {
    if (type == 1) loadMoreComment();
    return true;
}

// --- The list ------------------------------------------------------------------------------------

std::shared_ptr<CompleteCommentModel> BaseCommentViewController::rowAt(std::size_t index) const {
    // The bound also catches negative rows: cast to size_t, -1 becomes a huge number and fails it.
    // Callers have to expect null.
    if (!baseComentModel || !baseComentModel->comments || index >= baseComentModel->comments->size()) return nullptr;
    return (*baseComentModel->comments)[index].recordAs<CompleteCommentModel>();
}

long BaseCommentViewController::numberOfRows(TableView&, long) {
    return baseComentModel && baseComentModel->comments ? static_cast<long>(baseComentModel->comments->size()) : 0;
}

// Measures with heightCell_, so that a height can be given before the row has a cell.
double BaseCommentViewController::heightForRow(TableView&, const IndexPath& path) {
    return heightCell_->cellHeightForModel(rowAt(static_cast<std::size_t>(path.row)), path);
}

std::shared_ptr<TableViewCell> BaseCommentViewController::cellForRow(TableView& table, const IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<ShareDonationCommentTableViewCell>(
        table.dequeueReusableCell(ShareDonationCommentTableViewCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<ShareDonationCommentTableViewCell>();
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    // A dequeued cell still has the path and model of its earlier row, so both are set anew on
    // each call.
    cell->cellPath = path;
    cell->cellDelegate = this;
    cell->setCompleteCommentModel(rowAt(static_cast<std::size_t>(path.row)));
    return cell;
}

// Names a row by its comment, not its position: commentID 57 gives "comment:57". A row from
// insertUserNewComment has no id and gives just "comment:", and a row out of range gives an empty
// string.
std::string BaseCommentViewController::itemForRow(TableView& table, const IndexPath& path) {
    if (path.row < 0 || path.row >= numberOfRows(table, path.section)) return {};
    const auto row = rowAt(static_cast<std::size_t>(path.row));
    if (!row || !row->userCommentModel) return {};
    return "comment:" + row->userCommentModel->commentID.value_or("");
}

std::optional<IndexPath> BaseCommentViewController::willSelectRow(TableView&, const IndexPath& path) {
    // A subclass's open menu folds away before a row is chosen.
    if (dropDownMenu && collapseMenu) collapseMenu();
    return path;
}

// This screen is the table's delegate and so receives the scroll events; the pulling helper needs
// them to notice a pull, so they are passed on here and at the end of dragging.
void BaseCommentViewController::scrollViewDidScroll(ScrollView& scroll) {
    if (pullingDelegate_) pullingDelegate_->scrollViewDidScroll(scroll);
}

void BaseCommentViewController::scrollViewDidEndDragging(ScrollView& scroll, bool willDecelerate) {
    if (pullingDelegate_) pullingDelegate_->scrollViewDidEndDragging(scroll, willDecelerate);
}

void BaseCommentViewController::cheakUserInformation(const std::shared_ptr<CompleteCommentModel>& row) {
    pushOtherUserVC(row);
}

// The member's own comments can't be answered. saveReplyMessage reads the writer without checks
// and relies on the ones made here.
void BaseCommentViewController::repleCellRow(const IndexPath& path, const std::shared_ptr<CompleteCommentModel>& row) {
    if (!row || !row->userCommentModel || isCurrentMember(row->userCommentModel->userID)) return;
    saveReplyMessage(row, path);
}

void BaseCommentViewController::pushOtherUserVC(const std::shared_ptr<CompleteCommentModel>& row) {
    if (!row || !row->userCommentModel || isCurrentMember(row->userCommentModel->userID)) return;
    // Held by the block, so that the page opened belongs to the writer who was tapped, even if the
    // list is reloaded during the member check.
    auto writer = row->userCommentModel;
    std::weak_ptr<BaseCommentViewController> weak =
        std::static_pointer_cast<BaseCommentViewController>(shared_from_this());
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak, writer](bool passed) {
            auto self = weak.lock();
            if (!self || !passed) return;
            auto circle = OtherCommuntiyViewController::init();
            circle->otherUserId = text(writer->userID);
            circle->otherNickName = text(writer->true_name);
            if (auto navigation = self->navigationController()) navigation->pushViewController(circle, true);
        },
        view());
}

// --- Answering ------------------------------------------------------------------------------------

void BaseCommentViewController::clearReplyContent() {
    // The text goes just when an answer was being written; a plain comment half typed survives.
    // The flag must be read here, before it is reset below.
    if (isReplyCommentByComment && chatInputView) chatInputView->textView->setText("");
    replyOtherUserId_.reset();
    isReplyCommentByComment = false;
    replyDic_ = Value::dictionary();
}

void BaseCommentViewController::saveReplyMessage(const std::shared_ptr<CompleteCommentModel>& row,
                                                 const IndexPath& path) {
    // A position in the list as it stands now, by which insertUserNewComment finds the comment
    // being answered.
    replyRow_ = path.row;
    const auto& writer = row->userCommentModel;
    replyOtherUserId_ = writer->userID;
    // replyDic_ is the part that travels with the post; the other reply fields serve this screen.
    if (writer->userID) replyDic_.set("toUserId", *writer->userID);
    if (writer->commentID) replyDic_.set("commentId", *writer->commentID);
    isReplyCommentByComment = true;
    chatInputView->textView->setPlaceholder("回复:" + text(writer->true_name));
    chatInputView->textView->becomeFirstResponder();
}

// Empties the reply dictionary and the text before the keyboard comes up, so that the next post
// carries no toUserId or commentId from an earlier answer.
void BaseCommentViewController::presentCommentView() {
    replyOtherUserId_.reset();
    replyDic_ = Value::dictionary();
    setHiddenSendMessageView(false);
    chatInputView->textView->setText("");
    chatInputView->textView->setPlaceholder("");
    chatInputView->textView->becomeFirstResponder();
}

// --- Posting ---------------------------------------------------------------------------------------

void BaseCommentViewController::showToast(const std::string& message, ToastPosition position) {
    if (isViewLoaded()) Toast::show(*view(), message, kToastSeconds, position);
}

// Goes from 0 to 1 in 101 fixed steps inside one loop, independent of how far the upload really
// is. The min holds the last step at 1, where a further 0.01 would make it 1.01.
void BaseCommentViewController::ShowCommentAnimation() {
    auto pop = LKAddScoreView::shareInstance();
    float value = 0;
    for (int i = 0; i <= 100; ++i) {
        const float next = std::min(1.0f, value + 0.01f);
        pop->showMessage("上传中...", "", value, next);
        value = next;
    }
}

// Shows the comment at the head of the list before the service has it, built from the member's own
// data and the photos in memory. It needs baseComentModel, which sendMessageBtnDidTapped has
// checked.
void BaseCommentViewController::insertUserNewComment(const std::string& sent) {
    auto user = UserModel::sharedUser();
    auto comment = std::make_shared<CommentModel>();
    auto row = std::make_shared<CompleteCommentModel>();
    // Looked up before the new row goes in front, because that moves the others down by one: row 2
    // becomes row 3.
    auto answered = replyRow_ != kNoReplyRow ? rowAt(static_cast<std::size_t>(replyRow_)) : nullptr;
    // Both conditions are needed: clearReplyContent resets the flag but leaves replyRow_ as it
    // was.
    if (isReplyCommentByComment && answered) {
        comment->commentType = "REPLY";
        row->replyCommentModel = answered->userCommentModel;
    } else {
        comment->commentType = "NORMAL";
    }
    comment->user_content = sent;
    comment->creatTm = ShareDate::detailTimeStringFromDate(now());
    comment->userID = user->userId();
    comment->true_name = user->true_name;
    comment->user_img = user->userImage;
    comment->repution = user->repution;
    comment->user_level = user->userLevel;
    for (const auto& picture : *imageArr) {
        auto photo = std::make_shared<SizeImageModel>();
        // The photo has no address yet, so the picture itself goes along, marked as not coming
        // from the net.
        photo->isFromNet = false;
        photo->localImage = picture;
        comment->imgInfo.push_back(photo);
    }
    row->userCommentModel = comment;
    ItemModel::CommentList rows;
    rows.emplace_back(std::static_pointer_cast<Record>(row));
    // A list that has not been loaded counts as empty, and the new row then stands alone.
    if (baseComentModel->comments) rows.insert(rows.end(), baseComentModel->comments->begin(), baseComentModel->comments->end());
    baseComentModel->comments = std::move(rows);
    // Remembered for removeLocalRow. One field is enough because postGuard_ lets one post run at a
    // time.
    localRow_ = row;
    if (auto table = commentTableView()) table->reloadData();
}

void BaseCommentViewController::removeLocalRow() {
    if (!localRow_ || !baseComentModel || !baseComentModel->comments) return;
    auto& rows = *baseComentModel->comments;
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        // Compares the record itself, not a position, since a reload may have moved or replaced
        // the rows. If the row is no longer there, nothing is erased and localRow_ is still reset.
        if (it->record() == localRow_) {
            rows.erase(it);
            break;
        }
    }
    localRow_ = nullptr;
    if (auto table = commentTableView()) table->reloadData();
}

// True means that the comment was taken on for sending, not that it has arrived; the outcome shows
// later through sendTextEnd or sendTextFail.
bool BaseCommentViewController::sendMessageBtnDidTapped() {
    // Checked first, so that a tap during a running post changes nothing. It also means that begin
    // below finds the guard free and its ticket can be dereferenced.
    if (postGuard_.held()) return false;
    if (!BaseCommentKeyBoardVC::sendMessageBtnDidTapped()) return false;
    if (!baseComentModel) return false;
    // Begun after the last early return; a ticket taken sooner would leave the guard held with
    // nothing to end it.
    auto ticket = postGuard_.begin();
    ShowCommentAnimation();
    if (auto cache = CUserInfoDTO::instance()) cache->deleteCommentCacheArray(textValue(baseComentModel->itemLocalID));
    std::weak_ptr<BaseCommentViewController> weak =
        std::static_pointer_cast<BaseCommentViewController>(shared_from_this());
    // Read before endEditing below, so that whatever the closing keyboard does to the field cannot
    // change what is sent.
    const std::string typed = chatInputView->textView->text();
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak, typed, ticket = *ticket](bool passed) {
            auto self = weak.lock();
            if (!self) return;
            if (!passed) {
                // Nothing was sent: the bar is usable again with the text.
                ticket.failed();
                self->sendTextFail();
                return;
            }
            self->postText(typed, ticket);
        },
        view());
    view()->endEditing(true);
    return true;
}

// Goes on once the member check has passed. While the screen lives, the ticket has to be ended on
// each way out: a failed upload, a failed post and a posted comment.
void BaseCommentViewController::postText(const std::string& typed, InFlightGuard::Ticket ticket) {
    insertUserNewComment(typed);
    // Hidden, not emptied, so that after a failure the same text can be shown again for another
    // try.
    chatInputView->textView->setHidden(true);
    // Counted now, because imageArr may change while the upload runs and the check below needs the
    // number that was handed over.
    const std::size_t chosen = imageArr->size();
    std::vector<UploadItem> photos(imageArr->begin(), imageArr->end());
    std::weak_ptr<BaseCommentViewController> weak =
        std::static_pointer_cast<BaseCommentViewController>(shared_from_this());
    // A copy, since clearReplyContent or presentCommentView may empty replyDic_ before the upload
    // ends.
    const Value reply = replyDic_;
    ImageModel::uploadQNImages(std::move(photos), [weak, typed, chosen, reply, ticket](const Value& result) {
        // The post starts from inside this callback, so a screen that has gone by now posts
        // nothing.
        auto self = weak.lock();
        if (!self) return;
        const Value urls = result["imageURLs"];
        // An answer without an array counts as 0 stored. A comment without photos has 0 chosen and
        // passes the check; with 3 chosen and 2 stored it stops there.
        const std::size_t stored = urls.isArray() ? urls.asArray().size() : 0;
        if (stored < chosen) {
            // A photo the member chose did not reach the store: send nothing and keep what was written.
            ticket.failed();
            self->removeLocalRow();
            self->chatInputView->textView->setHidden(false);
            self->sendTextFail();
            self->showToast(kUploadFailed, ToastPosition::Center);
            return;
        }
        // Stays unset when there are no photos; three addresses a, b and c become "a,b,c".
        std::optional<std::string> joined;
        if (stored > 0) {
            std::vector<std::string> parts;
            for (const Value& url : urls.asArray()) parts.push_back(url.asString());
            joined = join(parts, ",");
        }
        NotificationCenter::defaultCenter().post(kCommentMessageHaveSendNotification);
        self->baseComentModel->postComment(typed, joined, reply, [weak, ticket](const Value& answer,
                                                                                const std::optional<Error>& error) {
            // A failure frees the guard here. After a success it waits for the rearm below, once
            // the bar has been emptied, so that the same text can't go twice.
            ticket.finish(!error);
            auto screen = weak.lock();
            if (!screen) return;
            screen->chatInputView->sendButton->setEnabled(true);
            // These two are reset whatever the outcome, while replyDic_ is left alone until
            // success, so that another try after a failure still carries its target.
            screen->replyOtherUserId_.reset();
            screen->replyRow_ = kNoReplyRow;
            if (error) {
                screen->removeLocalRow();
                screen->chatInputView->textView->setHidden(false);
                screen->sendTextFail();
                NetController::showAlertForError(*error);
                return;
            }
            // The local row stays in the list as the posted comment; forgetting it keeps a later
            // removeLocalRow from taking it out.
            screen->localRow_ = nullptr;
            screen->isReplyCommentByComment = false;
            screen->chatInputView->textView->setPlaceholder("");
            screen->replyDic_ = Value::dictionary();
            if (auto cache = CUserInfoDTO::instance()) {
                const Value key = textValue(screen->baseComentModel->itemLocalID);
                if (cache->getCommentCacheArray(key).isDictionary()) cache->deleteAllCommArray();
            }
            screen->showToast(rewardMessage("评论成功", answer), ToastPosition::Bottom);
            screen->chatInputView->textView->setHidden(false);
            screen->sendTextEnd();
            // The bar is empty again: the next comment can go.
            screen->postGuard_.rearm();
            screen->fullScreenBtnDidTapped();
        });
    });
}

// --- Actions on the share ------------------------------------------------------------------------

void BaseCommentViewController::selectedItemAtIndex(long index) {
    // The index is the entry's position in the menu, so the menu has to keep this order; an index
    // outside 0 to 3 does nothing.
    switch (index) {
        case 0: collectionDonationShare(0); break;
        case 1: shareDonationToThirdPlatform(); break;
        case 2: complainShareOrCommet(); break;
        case 3: supplyDonationShare(); break;
        default: break;
    }
}

void BaseCommentViewController::complainShareOrCommet() {
    if (!baseComentModel) return;
    auto form = ComplainViewController::initWithNibName("ComplainViewController", std::nullopt);
    form->itemModel = baseComentModel;
    form->key = text(baseComentModel->shareId);
    form->type = "DONATION";
    form->bcontent = text(baseComentModel->story);
    form->index = ComplainViewController::kContentIndex;
    // The item must have an owner at this point: the form's user id and both of its names are read
    // from it.
    const auto& owner = baseComentModel->owner();
    form->buserid = text(static_cast<const BasicUserModel&>(*owner).userId());
    form->bturename = text(owner->nickName);
    form->turename = text(owner->nickName);
    if (auto navigation = navigationController()) navigation->pushViewController(form, true);
}

void BaseCommentViewController::collectionDonationShare(long) {
    auto share = baseComentModel;
    if (!share) return;
    // One change at a time: a second tap before the answer could otherwise turn the first one
    // round.
    auto ticket = collectGuard_.begin();
    if (!ticket) return;
    std::weak_ptr<BaseCommentViewController> weak =
        std::static_pointer_cast<BaseCommentViewController>(shared_from_this());
    // The block holds share itself, so the cache and the observers are brought up to date even if
    // the screen has gone; the toast and the rearm need the screen.
    share->focuseAction([weak, share, ticket = *ticket](bool success, const std::optional<Error>& error) {
        ticket.finish(success);
        auto self = weak.lock();
        if (!success) {
            if (error) NetController::showAlertForError(*error);
            return;
        }
        if (auto cache = CUserInfoDTO::instance()) cache->deleteCacheArray(textValue(share->itemLocalID));
        if (self) {
            // isFocused is read after the change and so is taken as the new state.
            self->showToast(share->isFocused ? "已经收藏该物品" : "已经取消收藏", ToastPosition::Center);
            // The menu offers the other way now.
            self->collectGuard_.rearm();
        }
        // Posted after collecting as well as after dropping the item, whatever the name says, so
        // an observer has to read the direction from the item.
        NotificationCenter::defaultCenter().post("kRemoveFocuseOnItemNotification", share.get(),
                                                 Value::dictionary({{"item", Value(share->itemLocalID.value_or(""))}}));
    });
}

void BaseCommentViewController::shareDonationToThirdPlatform() {
    // APPArr was filled when the view loaded; anything but an array counts as 0 apps.
    const long count = APPArr.isArray() ? static_cast<long>(APPArr.asArray().size()) : 0;
    std::weak_ptr<BaseCommentViewController> weak =
        std::static_pointer_cast<BaseCommentViewController>(shared_from_this());
    shareSheet = ShareOutSheet::show(*this, count, [weak](long index) {
        if (auto self = weak.lock()) self->DidTapOnItemAtIndex(index);
    });
}

void BaseCommentViewController::DidTapOnItemAtIndex(long index) {
    if (!baseComentModel) return;
    const std::string shareId = text(baseComentModel->itemLocalID);
    // The type here is fixed to "SHA", whereas the one stored in the defaults below follows
    // shareType and falls back to "SHA" when that is unset or empty.
    if (auto cache = CUserInfoDTO::instance())
        cache->setShareDic(Value::dictionary({{"id", shareId}, {"type", "SHA"}}));
    auto defaults = USerDefalut::shareInstance();
    defaults->setShareBeansType(Value(shareType && !shareType->empty() ? *shareType : std::string("SHA")));
    defaults->setBeansTypeId(Value(shareId));
    std::shared_ptr<View> bar;
    ShareOutSheet::shareItem(baseComentModel, index, &bar);
    // bar may still be null after the call. Where it is filled it has to be a ShareView, because
    // this cast does no check.
    if (bar) shareV = std::static_pointer_cast<ShareView>(bar);
}

void BaseCommentViewController::supplyDonationShare() {
    auto share = std::dynamic_pointer_cast<DonationModel>(baseComentModel);
    if (!share) return;
    // The owner gets the step that fits the state: 1 cancels, 4 and 8 open the page at reqPutUrl,
    // 6 confirms, and other states do nothing. Another member goes to the auction page or gets the
    // confirm card.
    if (share->isBelongsToCurrentUser()) {
        switch (share->stateCode()) {
            case 1: cancelDonation(); break;
            case 4:
            case 8: gotoActivitysHtmlButtonAction(text(share->reqPutUrl)); break;
            case 6: confirmDonation(); break;
            default: break;
        }
        return;
    }
    if (ShareDetailType == kAuctionDetailType) {
        if (auto navigation = navigationController())
            navigation->pushViewController(AttendAuctionViewController::initWithItemModel(share), true);
        return;
    }
    PopupContainer::shared()->showWithContentView(confirmView(), true);
}

const std::shared_ptr<View>& BaseCommentViewController::confirmView() {
    // Built on first use and kept, so the card goes on showing the title the item had at that
    // moment.
    if (!confirmView_) {
        // Weak, since the card is kept in confirmView_ and a strong pointer in its block could
        // keep card and screen alive together.
        std::weak_ptr<BaseCommentViewController> weak =
            std::static_pointer_cast<BaseCommentViewController>(shared_from_this());
        confirmView_ = ApplyReasonViewController::confirmCard(baseComentModel ? baseComentModel->title : std::string(),
                                                              "：", [weak] {
                                                                  if (auto self = weak.lock()) self->countinueApplying();
                                                              });
    }
    return confirmView_;
}

void BaseCommentViewController::countinueApplying() { ApplyReasonViewController::continueApplying(*this, baseComentModel); }

void BaseCommentViewController::cancelDonation() {
    std::weak_ptr<BaseCommentViewController> weak =
        std::static_pointer_cast<BaseCommentViewController>(shared_from_this());
    // The block loads the item again, so that the page takes over the state the service reports
    // after the cancelling.
    detail_views::cancelShare(*this, baseComentModel,
                              "确定取消本次分享吗？\n取消分享将减少您的信用积分值\n 取消后不能恢复", [weak] {
                                  if (auto self = weak.lock()) self->refreshItemInfo();
                              });
}

// Without an item the address comes back unchanged.
std::string BaseCommentViewController::dataPageAddress(const std::string& address) const {
    return baseComentModel ? detail_views::dataPageAddress(*baseComentModel, address) : address;
}

void BaseCommentViewController::gotoActivitysHtmlButtonAction(const std::string& address) {
    if (baseComentModel) detail_views::openDataPage(*this, *baseComentModel, address);
}

void BaseCommentViewController::confirmDonation() { detail_views::confirmOrder(*this, baseComentModel); }

}  // namespace kv

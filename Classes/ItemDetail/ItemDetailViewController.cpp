/*
 * Runs the common part of an item's detail page: a table header with the item and its owner, a
 * comment bar that changes shape with the keyboard, sharing out, praise and follow. viewDidLoad
 * builds the views; refreshData then asks for the item, the comments and the users, and the item
 * and comment answers pass through refreshView, which fills the labels before it measures them.
 * Hooks such as buildsCommentBar and showsOwnerLevel let a subclass choose the parts it shows.
 * Callbacks hold the controller weakly, so an answer that arrives after the page is gone touches
 * no view.
 */
#include "ItemDetail/ItemDetailViewController.h"

#include <algorithm>

#include "Addresses/ItemAddressModel.h"
#include "Foundation/NetController.h"
#include "Foundation/USerDefalut.h"
#include "Foundation/ShareDate.h"
#include "ItemDetail/DetailViews.h"
#include "Items/ItemModel.h"
#include "Items/ItemReadings.h"
#include "Personal/MyFocusedItemsViewController.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Shell/UserLevelGradeView.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/ImageLoading.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Animation.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/TableView.h"
#include "ui/Toast.h"

namespace kv {

namespace {

constexpr double kWidth = 320;

using detail_views::addLabel;

}  // namespace

ItemDetailViewController::ItemDetailViewController() { commentLimit = kCommentLimit; }

// Picks the first place that is not blank: a position city "成都" gives "来自 成都", a plain city alone
// gives "成都" without the prefix, and no address or two blank cities give the secrecy text.
// Trimming serves the test alone; the text returned keeps its own spaces.
std::string ItemDetailViewController::placeText(const ItemModel& item) {
    if (item.addressModel) {
        const std::string position = trimWhitespaceAndNewlines(item.addressModel->positionCityName);
        if (!position.empty()) return "来自 " + item.addressModel->positionCityName;
        if (!trimWhitespaceAndNewlines(item.addressModel->cityName).empty()) return item.addressModel->cityName;
    }
    return "地址保密";
}

// The base class goes first because the header is hung on its table and the comment bar is
// assembled from its field and send button. The table is fitted last, once it is settled whether
// the bar is hidden.
void ItemDetailViewController::viewDidLoad() {
    CommentBaseVC::viewDidLoad();
    buildHeader();
    if (offersComments() && buildsCommentBar()) buildCommentBar();
    // Without comments the item offers no bar to wait on.
    setHiddenSendMessageView(!offersComments());
    fitTableAboveBar();
}

// --- The comment bar ------------------------------------------------------------------------------

namespace {

constexpr double kBarPartHeight = SendMessageBaseViewController::kBarHeight;
// The close key's part is parked this far left of the bar at rest. The right part is twice as wide
// because it holds two 40-point tiles, flower and share.
constexpr double kLeftWidth = 40;
constexpr double kRightWidth = 80;

// A button 40 points wide holding an icon over its caption.
std::shared_ptr<Button> addBarTile(View& parent, double x, const std::string& image, const std::string& caption,
                                   std::shared_ptr<ImageView>& icon, std::shared_ptr<Label>& label) {
    auto button = std::make_shared<Button>(Rect{x, 0, 40, kBarPartHeight});
    button->setAccessibilityLabel(caption);
    icon = std::make_shared<ImageView>(Rect{10, 6, 20, 20});
    icon->setImage(Image::named(image));
    icon->setContentMode(ContentMode::ScaleAspectFit);
    // Icon and caption lie on top of the button, so they give up touches; otherwise they could
    // take the tap meant for it.
    icon->setUserInteractionEnabled(false);
    button->addSubview(icon);
    label = addLabel(*button, {0, 28, 40, 14}, 10, Color::rgb(120, 120, 120));
    label->setText(caption);
    label->setTextAlignment(TextAlignment::Center);
    label->setUserInteractionEnabled(false);
    parent.addSubview(button);
    return button;
}

}  // namespace

void ItemDetailViewController::buildCommentBar() {
    // The text field, placeholder and send button already exist in the base class. They are moved
    // into new containers here rather than made again, so the base's handling of text and sending
    // goes on working with the same objects.
    auto bar = sendMessageView();
    const double width = bar->bounds().size.width;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Wraps a method as a tap handler. The controller owns these buttons, so a strong capture
    // would make a cycle and keep both alive. Calling through the member pointer still dispatches
    // virtually: a subclass's shareSendFlowerOnClick is the one that runs.
    auto on = [weak](void (ItemDetailViewController::*method)()) {
        return [weak, method](Control&) {
            if (auto self = std::dynamic_pointer_cast<ItemDetailViewController>(weak.lock())) ((*self).*method)();
        };
    };
    messageBarLeftView = std::make_shared<View>(Rect{-kLeftWidth, 0, kLeftWidth, kBarPartHeight});
    dismissKeyboardButton = std::make_shared<Button>(Rect{0, 0, kLeftWidth, kBarPartHeight});
    dismissKeyboardButton->setTitle(std::string("收起"));
    dismissKeyboardButton->setTitleColor(Color::rgb(120, 120, 120));
    dismissKeyboardButton->titleLabel()->setFont(Font::system(12));
    dismissKeyboardButton->setAccessibilityLabel("收起键盘");
    dismissKeyboardButton->setHidden(true);
    dismissKeyboardButton->addTarget(on(&ItemDetailViewController::dismissKeyboardButtonDidPressed), ControlEvents::TouchUpInside);
    messageBarLeftView->addSubview(dismissKeyboardButton);
    bar->addSubview(messageBarLeftView);

    messageBarEditView = std::make_shared<View>(Rect{0, 0, width - 180, kBarPartHeight});
    auto field = messageTextView();
    field->removeFromSuperview();
    field->setFrame({8, 9, messageBarEditView->bounds().size.width - 8, kFieldHeight});
    field->setAutoresizingMask(Autoresizing::FlexibleWidth);
    messageBarEditView->addSubview(field);
    placeHolderView->removeFromSuperview();
    placeHolderView->setFrame({16, 14, 120, 20});
    messageBarEditView->addSubview(placeHolderView);
    bar->addSubview(messageBarEditView);

    reviewButton = addBarTile(*bar, width - 175, "comment_pen", "评论", reviewImgView, reviewLabel);
    reviewButton->addTarget(on(&ItemDetailViewController::writeComment), ControlEvents::TouchUpInside);

    messageBarRightView = std::make_shared<View>(Rect{width - kRightWidth, 0, kRightWidth, kBarPartHeight});
    sendFlowersButton = addBarTile(*messageBarRightView, 0, "flower_flower.png", "送花", sendFlowersImg, sendFlowersLabel);
    sendFlowersButton->addTarget(on(&ItemDetailViewController::shareSendFlowerOnClick), ControlEvents::TouchUpInside);
    shareToButton = addBarTile(*messageBarRightView, 40, "img_sharing_forward", "分享", moreImgView, moreLabel);
    shareToButton->addTarget(on(&ItemDetailViewController::shareButtonDidBut), ControlEvents::TouchUpInside);
    auto send = sendMessageBtn();
    send->removeFromSuperview();
    // Send sits over the share tile, which starts at 40 in the same container. The two must
    // therefore not show together; the keyboard handlers swap them.
    send->setFrame({42, 8, 36, 32});
    send->setHidden(true);
    messageBarRightView->addSubview(send);
    bar->addSubview(messageBarRightView);
    // Flowers belong to the share details: hidden until one offers them.
    for (const auto& part : flowerBarParts()) part->setHidden(true);
    // Where the field itself is the way to write, the separate comment tile has no use, and
    // placeBarParts gives its room to the field.
    if (writesInTheField())
        for (const auto& part : std::initializer_list<std::shared_ptr<View>>{reviewImgView, reviewLabel, reviewButton})
            part->setHidden(true);
    placeBarParts(false);
}

// Idle: the field short, comment, flower and share beside it. Typing: the
// close key at the left, the field wide, send at the right.
void ItemDetailViewController::placeBarParts(bool typing) {
    // The parts are placed from left to right, each from the edge of the one before, so the order
    // of these steps matters. On a bar 320 wide at rest, the left part stands at -40, the field
    // runs from 0 to 140 and the right part starts at 240. While typing, the left part is at 0,
    // the field runs from 40 to 280 and the right part again starts at 240.
    const double width = sendMessageView()->bounds().size.width;
    Rect left = messageBarLeftView->frame();
    left.origin.x = typing ? 0 : -left.size.width;
    messageBarLeftView->setFrame(left);
    const double editX = left.origin.x + left.size.width;
    Rect edit = messageBarEditView->frame();
    edit.origin.x = editX;
    // The 180 kept free at rest covers the comment tile and the 80-point right part with some
    // spacing. The 40 kept free otherwise is room for a single key, send or share.
    edit.size.width = width - editX - (typing || writesInTheField() ? 40 : 180);
    messageBarEditView->setFrame(edit);
    // The right part's last 40 points hold send while typing, share-to at rest.
    Rect right = messageBarRightView->frame();
    // In the one-key layout the right part's first 40 points lie over the end of the field: with
    // the field ending at 280, the part starts at 280 + 40 - 80 = 240. That half holds the flower
    // tile, which is why it is hidden during typing.
    right.origin.x = typing || writesInTheField() ? edit.maxX() + 40 - right.size.width : edit.maxX() + 100;
    messageBarRightView->setFrame(right);
}

void ItemDetailViewController::writeComment() {
    // Cleared before the keyboard comes up, since keyboardWillShow reads this flag to decide
    // whether a reply's placeholder stays. Left set from an earlier reply, it would mark a fresh
    // comment as an answer.
    isReplyCommentByComment = false;
    messageTextView()->setPlaceholder("");
    messageTextView()->becomeFirstResponder();
}

// Just ends editing; the bar returns to its resting shape through keyboardWillHide, as it does
// when the keyboard closes in some other way.
void ItemDetailViewController::dismissKeyboardButtonDidPressed() { view()->endEditing(true); }

// The bar's parts move with the keyboard's own duration; `done` runs when they arrived.
void ItemDetailViewController::moveBarParts(const Notification& notification, bool typing,
                                            std::function<void(ItemDetailViewController&)> done) {
    // A notification without readable keyboard details falls back to the standard duration, so the
    // bar still moves.
    auto info = KeyboardInfo::from(notification);
    const double duration = info ? info->animationDuration : Keyboard::kAnimationDuration;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Starting from the current state lets a hide that interrupts a show turn back from where the
    // parts are, without a jump.
    View::animate(
        duration, 0, AnimationOptions::BeginFromCurrentState,
        [weak, typing] {
            auto self = std::dynamic_pointer_cast<ItemDetailViewController>(weak.lock());
            if (!self) return;
            // The placeholder fades out on typing and returns just for an empty field, so an
            // unsent draft is not drawn over. On the way back it must be unhidden as well as made
            // opaque, because the end of the show step hides it.
            if (typing) {
                self->placeHolderView->setAlpha(0);
            } else if (self->messageTextView()->text().empty()) {
                self->placeHolderView->setHidden(false);
                self->placeHolderView->setAlpha(1);
            }
            self->placeBarParts(typing);
        },
        [weak, done = std::move(done)](bool) {
            // The animation's finished flag is ignored, so the closing step runs after an
            // interrupted move too.
            if (auto self = std::dynamic_pointer_cast<ItemDetailViewController>(weak.lock())) done(*self);
        });
}

void ItemDetailViewController::keyboardWillShow(const Notification& notification) {
    CommentBaseVC::keyboardWillShow(notification);
    // The bar's parts exist only if buildCommentBar ran; for a screen without them the base's own
    // keyboard handling is all there is to do. keyboardWillHide has the same test.
    if (!messageBarEditView) return;
    // The swap of keys waits until the parts have arrived: the share tile stays visible during the
    // slide, and send takes its place at the end.
    moveBarParts(notification, true, [](ItemDetailViewController& self) {
        self.sendMessageBtn()->setHidden(false);
        self.dismissKeyboardButton->setHidden(false);
        for (const auto& part : self.idleBarParts()) part->setHidden(true);
        for (const auto& part : self.flowerBarParts()) part->setHidden(true);
        self.placeHolderView->setHidden(true);
        self.messageTextView()->setBackgroundColor(Color::clear());
        self.messageTextView()->layer()->setBorderColor(Color::gray());
        self.messageTextView()->layer()->setBorderWidth(0.2);
        // A reply keeps the placeholder it was given; a plain comment starts with none.
        if (!self.isReplyCommentByComment) self.messageTextView()->setPlaceholder("");
    });
}

void ItemDetailViewController::keyboardWillHide(const Notification& notification) {
    CommentBaseVC::keyboardWillHide(notification);
    if (!messageBarEditView) return;
    // Shown before the move, unlike in keyboardWillShow, so these tiles are already visible as the
    // field shrinks back. Send and the close key go once the move has ended.
    for (const auto& part : idleBarParts()) part->setHidden(false);
    moveBarParts(notification, false, [](ItemDetailViewController& self) {
        self.sendMessageBtn()->setHidden(true);
        self.dismissKeyboardButton->setHidden(true);
        self.messageTextView()->layer()->setBorderWidth(0);
        self.messageTextView()->setBackgroundColor(self.idleFieldColor());
    });
}

// The flower is not among them: only a screen that offers flowers shows it
// again, as its share allows.
std::vector<std::shared_ptr<View>> ItemDetailViewController::idleBarParts() const {
    if (writesInTheField()) return {moreImgView, moreLabel, shareToButton};
    return {reviewImgView, reviewLabel, reviewButton, moreImgView, moreLabel, shareToButton};
}

std::vector<std::shared_ptr<View>> ItemDetailViewController::flowerBarParts() const {
    return {sendFlowersButton, sendFlowersImg, sendFlowersLabel};
}

// --- Sharing out -------------------------------------------------------------------------------------

std::vector<ShareSheetAction> ItemDetailViewController::shareSheetActions(bool help) {
    // The plain share button offers targets alone; the help button also brings the follow action,
    // which runs the same code as the header's follow button.
    if (!help) return {};
    std::weak_ptr<ViewController> weak = weak_from_this();
    return {{"关注", [weak] {
                 if (auto self = std::dynamic_pointer_cast<ItemDetailViewController>(weak.lock()))
                     self->focuseButtonDidPressed();
             }}};
}

void ItemDetailViewController::showShareSheet(std::vector<ShareSheetAction> actions) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The sheet reports a position in the list given here. DidTapOnItemAtIndex asks shareTargets
    // again to resolve it, so that list has to keep its order while the sheet is open.
    shareSheet = ShareOutSheet::show(
        *this, shareTargets(),
        [weak](long index) {
            if (auto self = std::dynamic_pointer_cast<ItemDetailViewController>(weak.lock())) self->DidTapOnItemAtIndex(index);
        },
        std::move(actions), shareSheetCaption());
}

void ItemDetailViewController::shareButtonDidBut() { showShareSheet(shareSheetActions(false)); }

void ItemDetailViewController::helpButtonDidBut() { showShareSheet(shareSheetActions(true)); }

void ItemDetailViewController::DidTapOnItemAtIndex(long index) {
    const auto targets = shareTargets();
    // The size is cast to signed so that a negative index compares correctly. With four targets, 0
    // to 3 pass while -1 and 4 are dropped.
    if (!itemModel || index < 0 || index >= static_cast<long>(targets.size())) return;
    auto defaults = USerDefalut::shareInstance();
    // The kind of share and the item's id are stored before the share starts, so that code reading
    // them during the share finds this item and not the one shared before.
    defaults->setShareBeansType(Value(shareBeansType()));
    defaults->setBeansTypeId(Value(itemModel->itemLocalID.value_or("")));
    ShareOutSheet::shareItemTo(itemModel, targets[static_cast<std::size_t>(index)].icon, &shareV);
}

void ItemDetailViewController::buildHeader() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The frames below assume a story one line high. layoutView later moves whatever stands under
    // the story, so a new part placed there must join its list.
    headerView = std::make_shared<View>(Rect{0, 0, kWidth, 170});
    headerView->setBackgroundColor(Color::white());
    avatarImageView = std::make_shared<ImageView>(Rect{10, 10, 40, 40});
    avatarImageView->setImage(Image::named("default_avatar"));
    avatarImageView->layer()->setCornerRadius(3);
    avatarImageView->setClipsToBounds(true);
    headerView->addSubview(avatarImageView);
    // An empty button with the avatar's exact frame takes the tap, since the picture itself has no
    // action.
    auto owner = std::make_shared<Button>(Rect{10, 10, 40, 40});
    owner->setAccessibilityLabel("发布者");
    owner->addTarget(
        [weak](Control&) {
            if (auto self = std::dynamic_pointer_cast<ItemDetailViewController>(weak.lock()))
                self->gotoPersonalCenterButtonAction();
        },
        ControlEvents::TouchUpInside);
    headerView->addSubview(owner);
    nickNameLabel = addLabel(*headerView, {60, 10, 150, 18}, 14, Color::rgb(51, 51, 51));
    // The x of 0 is provisional: reloadData places the badge right after the name once the name's
    // width is known.
    donatorUserLevelGradeView = std::make_shared<UserLevelGradeView>(Rect{0, 10, 40, 16});
    donatorUserLevelGradeView->setHidden(true);
    headerView->addSubview(donatorUserLevelGradeView);
    postDateLabel = addLabel(*headerView, {60, 32, 200, 16}, 11, Color::rgb(153, 153, 153));
    titleLabel = addLabel(*headerView, {10, 60, 300, 22}, 16, Color::rgb(51, 51, 51));
    titleLabel->setFont(Font::boldSystem(16));
    storyLabel = std::make_shared<MarkupLabel>(Rect{10, 86, 300, 20});
    storyLabel->setFont(Font::system(14));
    storyLabel->setTextColor(Color::rgb(85, 85, 85));
    headerView->addSubview(storyLabel);
    locationLabel = addLabel(*headerView, {10, 112, 160, 16}, 12, Color::rgb(136, 136, 136));
    praiseButton = std::make_shared<Button>(Rect{170, 108, 26, 24});
    praiseButton->setImage(Image::named("support"));
    praiseButton->setImage(Image::named("haveSupport"), ControlState::Selected);
    praiseButton->setAccessibilityLabel("赞");
    praiseButton->addTarget(
        [weak](Control&) {
            if (auto self = std::dynamic_pointer_cast<ItemDetailViewController>(weak.lock())) self->praiseButtonDidPressed();
        },
        ControlEvents::TouchUpInside);
    headerView->addSubview(praiseButton);
    praiseCountLabel = addLabel(*headerView, {198, 112, 30, 16}, 12, Color::rgb(136, 136, 136));
    payFocuseButton = std::make_shared<Button>(Rect{232, 106, 78, 26});
    payFocuseButton->setTitle(std::string("关注"));
    payFocuseButton->setTitle(std::string("已关注"), ControlState::Selected);
    payFocuseButton->setTitleColor(Color::rgb(232, 58, 22));
    payFocuseButton->titleLabel()->setFont(Font::system(12));
    payFocuseButton->layer()->setBorderColor(Color::rgb(232, 58, 22));
    payFocuseButton->layer()->setBorderWidth(0.5);
    payFocuseButton->layer()->setCornerRadius(3);
    payFocuseButton->addTarget(
        [weak](Control&) {
            if (auto self = std::dynamic_pointer_cast<ItemDetailViewController>(weak.lock())) self->focuseButtonDidPressed();
        },
        ControlEvents::TouchUpInside);
    headerView->addSubview(payFocuseButton);
    commentCountLabel = addLabel(*headerView, {10, 140, 150, 18}, 13, Color::rgb(102, 102, 102));
    // Starts hidden, without title or action. It gets its look from updateActivityButtonStatus,
    // which reloadData calls on every pass.
    actionButton = std::make_shared<Button>(Rect{200, 14, 110, 30});
    actionButton->setBackgroundColor(Color(0.56, 0.65, 0.22, 1));
    actionButton->layer()->setCornerRadius(3);
    actionButton->setClipsToBounds(true);
    actionButton->setHidden(true);
    headerView->addSubview(actionButton);
    for (const auto& part : std::initializer_list<std::shared_ptr<View>>{praiseButton, praiseCountLabel, payFocuseButton})
        part->setHidden(!offersItemActions());
    // The count comes with the comments: until a page of them answered it is not known.
    commentCountLabel->setHidden(true);
    activityTableView->setTableHeaderView(headerView);
}

// --- Loading ------------------------------------------------------------------------------------

void ItemDetailViewController::refreshData() {
    // The requests do not wait for one another, so their answers may come in any order; each
    // handler has to cope with the others still being open.
    refreshItemInfo();
    refreshComments();
    refreshUsers();
}

void ItemDetailViewController::refreshComments() {
    if (!offersComments()) return;
    CommentBaseVC::refreshComments();
}

void ItemDetailViewController::commentsDidLoad() {
    // Set before the refresh, because reloadData reads it to decide whether the comment count may
    // show. It is not cleared here, so the count stays visible during later reloads.
    commentsKnown_ = true;
    refreshView();
}

void ItemDetailViewController::commentsLoading(bool loading) {
    if (!commentLoadingView) {
        commentLoadingView = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
        commentLoadingView->setHidesWhenStopped(true);
        activityTableView->addSubview(commentLoadingView);
    }
    if (!loading) {
        commentLoadingView->stopAnimating();
        return;
    }
    // Worked out at each start because the header grows with its story. A header ending at 170
    // puts the spinner's centre at 190, just under it.
    const double below = headerView ? headerView->frame().maxY() : 0;
    commentLoadingView->setCenter({activityTableView->bounds().size.width / 2, below + 20});
    commentLoadingView->startAnimating();
}

void ItemDetailViewController::commentDidPost() {
    if (!itemModel) return;
    // Raised locally so the record counts the new comment without another request. The result of
    // the database write is dropped: if it fails, the number in memory still stands.
    itemModel->commentNum += 1;
    (void)itemModel->updateInDatabase();
}

void ItemDetailViewController::refreshItemInfo() {
    // The view must be loaded already, as the progress overlay is laid over it; a call before that
    // does nothing.
    if (!itemModel || !isViewLoaded()) return;
    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The model handed to the callback is left unnamed: the code below reads the controller's own
    // record, relying on the request to have filled it in place.
    itemModel->getItemDetailFromNetFinish([weak](const std::shared_ptr<ItemModel>&, const std::optional<Error>& error) {
        auto self = std::dynamic_pointer_cast<ItemDetailViewController>(weak.lock());
        if (!self) return;
        // Taken down before the outcome is looked at, so neither branch can leave the page
        // covered.
        ProgressOverlay::hideAllFor(*self->view(), true);
        if (!error) {
            self->repution = self->itemModel->repution.value_or("");
            self->refreshView();
            return;
        }
        // The alert closes the page; under it no figure or line of a share
        // the service did not send stands (♡ 0, 地址保密, an empty reason).
        if (self->activityTableView) self->activityTableView->setHidden(true);
        detail_views::showLoadFailureAndLeave(*self, *error);
    });
}

void ItemDetailViewController::refreshView() {
    // The order matters: layoutView measures the story's text, which reloadData has just set.
    // Reversed, the header would be sized for the previous text.
    reloadData();
    layoutView();
}

void ItemDetailViewController::reloadData() {
    // Called ahead of the null test, so an override has to manage without an item or a header.
    updateActivityButtonStatus();
    if (!itemModel || !headerView) return;
    titleLabel->setText(itemModel->title);
    const auto& owner = itemModel->owner();
    setImageWithURL(avatarImageView, owner->userImage.value_or(""), Image::named("default_avatar"));
    // A true name that is set wins over the nickname, even when it is an empty text; with neither
    // set the label is blank.
    nickNameLabel->setText(owner->true_name.value_or(owner->nickName.value_or("")));
    donatorUserLevelGradeView->setHidden(!showsOwnerLevel());
    if (showsOwnerLevel()) {
        donatorUserLevelGradeView->setUserLevel(items::readInteger(Value(owner->userLevel.value_or(""))));
        // The name is capped at 150 points so the badge stays in the header. A name 70 wide puts
        // the badge at 60 + 70 + 4 = 134; one 200 wide is cut to 150 and puts it at 214.
        const double nameWidth = std::min(150.0, nickNameLabel->sizeThatFits({150, 18}).width);
        nickNameLabel->setFrame({60, headerTop + 10, nameWidth, 18});
        donatorUserLevelGradeView->setFrame({60 + nameWidth + 4, headerTop + 10, 40, 16});
    }
    postDateLabel->setText(ShareDate::messageListFormattedFromTimeString(Value(itemModel->createTime.value_or(""))).value_or(""));
    // The story is text written by a member, and this label interprets markup. Escaping makes
    // characters such as "<" appear as typed.
    storyLabel->setText(MarkupLabel::escape(itemModel->story.value_or("")));
    locationLabel->setText(placeText(*itemModel));
    praiseButton->setSelected(itemModel->praise);
    payFocuseButton->setSelected(itemModel->isFocused);
    // Members cannot praise their own items. This line also corrects the button after
    // praiseButtonDidPressed has enabled it again.
    praiseButton->setEnabled(!itemModel->isBelongsToCurrentUser());
    praiseCountLabel->setText(std::to_string(itemModel->praiseNum));
    commentCountLabel->setText("评论:" + std::to_string(itemModel->commentCounts));
    commentCountLabel->setHidden(!offersComments() || !commentsKnown_);
    activityTableView->reloadData();
}

void ItemDetailViewController::layoutView() {
    if (!headerView) return;
    const double storyHeight = storyLabel->sizeThatFits({300, 10000}).height;
    // Only the difference to the present height is applied, so repeated calls do not add up. A
    // story growing from 20 to 60 gives 40: the location moves from 112 to 152 and the header from
    // 170 to 210. A second call with the same text gives 0, and a shorter story moves everything
    // back up.
    const double grow = storyHeight - storyLabel->frame().size.height;
    // headerTop enters here and in reloadData's name row, while the parts below move by the growth
    // alone. A screen that changes headerTop must shift those parts and the header's height
    // itself.
    storyLabel->setFrame({10, headerTop + 86, 300, storyHeight});
    for (const auto& part : std::initializer_list<std::shared_ptr<View>>{locationLabel, praiseButton, praiseCountLabel,
                                                                          payFocuseButton, commentCountLabel}) {
        Rect frame = part->frame();
        frame.origin.y += grow;
        part->setFrame(frame);
    }
    Rect frame = headerView->frame();
    frame.size.height += grow;
    headerView->setFrame(frame);
    // Set again after the resize so that the table takes up the header's new height and its rows
    // start below it.
    activityTableView->setTableHeaderView(headerView);
}

// --- Praise, follow, owner ------------------------------------------------------------------------

void ItemDetailViewController::praiseButtonDidPressed() {
    if (!itemModel) return;
    // No ticket means the guard refuses this tap, for example while an earlier request is still
    // open, so a quick double tap cannot praise and take it back.
    auto ticket = praiseGuard_.begin();
    if (!ticket) return;
    praiseButton->setEnabled(false);
    std::weak_ptr<ViewController> weak = weak_from_this();
    itemModel->praiseAction([weak, ticket = *ticket](bool, const std::optional<Error>& error) {
        // Closed before the controller is looked up, so the ticket is settled even when the page
        // has gone. An error finishes it as failed.
        ticket.finish(!error);
        auto self = std::dynamic_pointer_cast<ItemDetailViewController>(weak.lock());
        if (!self) return;
        self->praiseButton->setEnabled(true);
        if (error) {
            NetController::showAlertForError(*error);
            return;
        }
        // The new state is drawn before the guard is armed again, so the next tap acts on what the
        // member sees.
        self->reloadData();
        // The button shows the new state: the next tap sends the other way.
        self->praiseGuard_.rearm();
    });
}

void ItemDetailViewController::focuseButtonDidPressed() {
    if (!itemModel) return;
    auto ticket = focusGuard_.begin();
    if (!ticket) return;
    payFocuseButton->setEnabled(false);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Held strongly so the message and the notification concern the record the request was made
    // for, and so the raw pointer posted as sender is alive during the post.
    auto item = itemModel;
    itemModel->focuseAction([weak, item, ticket = *ticket](bool, const std::optional<Error>& error) {
        ticket.finish(!error);
        auto self = std::dynamic_pointer_cast<ItemDetailViewController>(weak.lock());
        if (!self) return;
        self->payFocuseButton->setEnabled(true);
        if (error) {
            NetController::showAlertForError(*error);
            return;
        }
        // The wording follows the flag as it stands after the request. The notification below goes
        // out for following and unfollowing alike, whatever its name suggests, so a receiver has
        // to check the record's state.
        Toast::show(*self->view(), item->isFocused ? "已经关注该物品" : "已经取消关注", 3.0, ToastPosition::Center);
        // As the share details post it: the record as sender, its id under "item".
        NotificationCenter::defaultCenter().post(kRemoveFocuseOnItemNotification, item.get(),
                                                 Value::dictionary({{"item", Value(item->itemLocalID.value_or(""))}}));
        self->reloadData();
        self->focusGuard_.rearm();
    });
}

void ItemDetailViewController::gotoPersonalCenterButtonAction() {
    // A tap on one's own avatar does nothing; the page opened below is for other members.
    if (!itemModel || itemModel->isBelongsToCurrentUser()) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto owner = itemModel->owner();
    UserModel::sharedUser()->operationAuthorizeWithFinishBlock([weak, owner](bool passed) {
        auto self = weak.lock();
        // Authorisation may finish later, by which time the page may be gone or off its navigation
        // stack, so both are tested inside the callback.
        if (!passed || !self || !self->navigationController()) return;
        owner->nickName = owner->true_name;
        self->navigationController()->pushViewController(OtherUsersHomeVC::initWithUserModel(owner), true);
    });
}

}  // namespace kv

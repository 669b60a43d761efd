/*
 * Shows the official team's conversation from the local database and sends the member's replies.
 * Rows take one path to the screen: load reads the stored messages, replaces dataArray and reloads
 * the table, and a finished fetch or an answered reply goes through it again instead of adding to
 * the array. Each record is sized twice, by heightForRecord for its row and by the cell's layout
 * methods for its bubble, so the constants of both must change together. The cell chooses its
 * bubble by message kind and hands taps to its delegate, this controller, which opens a web page
 * or a detail screen.
 */
#include "Community/MessageDetailPublicViewController.h"

#include <algorithm>
#include <cmath>

#include "Community/ChatLayout.h"
#include "Community/CommunityViews.h"
#include "Community/FriendSettingViewController.h"
#include "Foundation/ComonWebViewController.h"
#include "Foundation/NetController.h"
#include "Foundation/ShareDate.h"
#include "Foundation/UIViewDraw.h"
#include "ItemDetail/ApplyingDetailViewController.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Shell/AppDelegate.h"
#include "Shell/UserModel.h"
#include "Support/SupportScreens.h"
#include "foundation/Clock.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Font.h"
#include "ui/GrowingTextView.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace {

constexpr char kCellIdentifier[] = "chatcell";
constexpr double kReadLabelHeight = 25;

// Gives an empty string when nobody is logged in, so a comparison with a record's owner must rule
// out the empty id first.
std::string currentUserId() { return UserModel::sharedUser()->userId().value_or(""); }

// Bubbles start hidden and are revealed by setHiddenMessageBackView. Interaction is switched on
// because the tap recognisers sit directly on these image views.
std::shared_ptr<ImageView> bubble(const Rect& frame, const char* image, const EdgeInsets& caps) {
    auto v = chat_layout::bubbleView(frame, image, caps);
    v->setHidden(true);
    v->setUserInteractionEnabled(true);
    return v;
}

// The height of 50 is provisional; the layout and measuring code sets a real frame once the text
// is known.
std::shared_ptr<MarkupLabel> markup(double width) {
    auto l = std::make_shared<MarkupLabel>(Rect{0, 7, width, 50});
    l->setTextAlignment(TextAlignment::Left);
    l->setClipsToBounds(true);
    return l;
}

// Escaping keeps characters such as < in a message from being read as markup. Layout and measuring
// both use this text, leading space included, so their heights agree.
std::string bigText(const std::string& text) {
    return kv::format("<font size=17> %@</font>", MarkupLabel::escape(text));
}

// Only the width matters for the result; the height of 1 is a placeholder. The fraction is
// dropped, 41.8 giving 41, just as the cell's layout does, so row and bubble stay in step.
double measure(MarkupLabel& label, const std::string& text, double width) {
    label.setFrame({0, 7, width, 1});
    label.setText(text);
    return std::floor(label.optimumSize().height);
}

// The kinds that layoutNotice draws. A further kind has to be added here and also in
// layoutTeamRow, setHiddenMessageBackView and, for its tap, systemPushComment.
bool isNotice(const std::string& type) {
    return type == "MSG_TL" || type == "SHA" || type == "REQ" || type == "INFORM";
}

}  // namespace

// --- The row ----------------------------------------------------------------------------------------------

bool MessagePublicTableViewCell::isPlainText(const std::string& msgType) {
    // A team message without a kind is shown as text.
    return msgType == "MSG_TEXT" || msgType == "ADMIN_DEFINED" || msgType.empty();
}

// Builds the bubbles for all kinds once, so a reused cell only changes which one is visible. The
// bubble sizes here are replaced by the layout methods, but the top offset of 33 stays and is part
// of the row height sums.
MessagePublicTableViewCell::MessagePublicTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    setAutoresizesSubviews(true);
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    myselfBubbleView = bubble({50, 33, 210, h - 35}, "message_bubble_self", {20, 20, 30, 25});
    otherBubbleView = bubble({53, 33, 210, h - 35}, "message_bubble_other", {23, 40, 15, 15});
    msg_NewsBubbleView = bubble({15, 33, 290, h - 35}, "store_cell_bk_n", {23, 40, 15, 15});
    msg_complainBubbleView = bubble({53, 33, 210, h - 35}, "message_bubble_other", {23, 40, 15, 15});
    msg_SHAView = bubble({53, 33, 210, h - 35}, "message_bubble_other", {23, 40, 15, 50});
    msg_REQView = bubble({53, 33, 210, h - 35}, "message_bubble_other", {23, 40, 15, 15});
    msg_tlBubbleView = bubble({53, 33, 210, h - 35}, "message_bubble_other", {23, 40, 15, 15});
    msg_NewsImgView = std::make_shared<ImageView>(Rect{10, 70, 270, 150});
    msg_NewsImgView->setClipsToBounds(true);
    msg_NewsPushView = std::make_shared<ImageView>(Image::named("cell_indicator"));
    msg_tlBubblePushView = std::make_shared<ImageView>(Image::named("cell_indicator"));
    msg_NewsLine = std::make_shared<ImageView>(Rect{10, 70, 270, 100});
    msg_NewsLine->setImage(Image::named("flower_line"));
    msg_NewsLine->setBackgroundColor(Color::white(0.85));
    newSReadLabel = std::make_shared<Label>();
    newSReadLabel->setText("阅读全文");
    newSReadLabel->setTextColor(Color::black());
    newSReadLabel->setFont(Font::system(14));
    newSReadLabel->setBackgroundColor(Color::clear());
    newSTitleMarkupLabel = markup(w);
    newSContentMarkupLabel = markup(w);
    reqMarkupLabel = markup(w);
    shaMarkupLabel = markup(w);
    titleLabel = std::make_shared<Label>(Rect{0, 7, w, 10});
    titleLabel->setTextAlignment(TextAlignment::Center);
    titleLabel->setTextColor(Color::white(174.0 / 255));
    titleLabel->setBackgroundColor(Color::white(228.0 / 255));
    titleLabel->setFont(Font::system(12));
    titleLabel->setClipsToBounds(true);
    buddyAvatar = std::make_shared<ImageView>(Rect{10, 30, 40, 40});
    buddyAvatar->layer()->setCornerRadius(20);
    buddyAvatar->setClipsToBounds(true);
    myselfAvatar = std::make_shared<ImageView>(Rect{270, 30, 40, 40});
    myselfAvatar->layer()->setCornerRadius(20);
    myselfAvatar->setClipsToBounds(true);
    myActivityView = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    // The markup labels, divider, arrows and read label are left out here, because the layout
    // methods put them into the bubble that needs them.
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{
             myselfBubbleView, otherBubbleView, msg_NewsBubbleView, msg_complainBubbleView, msg_SHAView, msg_REQView,
             msg_tlBubbleView, titleLabel, buddyAvatar, myselfAvatar, myActivityView})
        contentView()->addSubview(v);
    // The plain team bubble lies in front of the others.
    contentView()->insertSubviewAbove(otherBubbleView, msg_tlBubbleView.get());
    // Only the team's bubbles react to taps; the member's own bubble gets no recogniser.
    for (const auto& b : teamBubbles()) attachTap(b);
}

// This list drives the taps, the hiding and visibleBubble. A bubble missing from it would stay
// visible when its cell is reused for another kind.
std::vector<std::shared_ptr<ImageView>> MessagePublicTableViewCell::teamBubbles() const {
    return {otherBubbleView, msg_NewsBubbleView, msg_tlBubbleView, msg_REQView, msg_SHAView, msg_complainBubbleView};
}

// This runs in the constructor, where no shared pointer to the cell exists yet, and a strong one
// would keep the cell alive through its own subview. The handler reads the current record at tap
// time, so one recogniser serves all records the cell shows.
void MessagePublicTableViewCell::attachTap(const std::shared_ptr<ImageView>& b) {
    auto tap = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { systemPushComment(); });
    b->addGestureRecognizer(tap);
}

// Texts and frames are rebuilt only when a different record object arrives, as the comparison is
// by pointer; a change made inside the same object is not picked up. Visibility is applied again
// on each call.
void MessagePublicTableViewCell::setMessagePublicObject(const MessagePublicModel::Ptr& record) {
    if (record != record_ && record) {
        record_ = record;
        // Without the test for an empty id, a record with an empty owner would count as the
        // member's own while nobody is logged in.
        own_ = record->masterUserId == currentUserId() && !currentUserId().empty();
        // Messages from the team are stored with the device key as owner, and that is how they are
        // told from the member's replies.
        team_ = record->masterUserId == MessagePublicModel::deviceKey();
        setImageWithURL(buddyAvatar, UserDefaults::standard()->stringForKey("friendModeluserImage"),
                        Image::named("default_avatar"));
        setImageWithURL(myselfAvatar, UserModel::sharedUser()->userImage.value_or(""), Image::named("default_avatar"));
        titleLabel->setText(kv::format(
            "  %@  ",
            ShareDate::getApplyUserListTimeDescriptionByCreateTimeString(Value(record->timeStamp)).value_or("")));
        // Sized to its text, then centred: in a cell 320 wide a label of 100 starts at 110. Half
        // the height as corner radius gives round ends, and the spaces around the time serve as
        // padding.
        titleLabel->sizeToFit();
        Rect t = titleLabel->frame();
        t.origin = {(bounds().size.width - t.size.width) / 2, 7};
        titleLabel->setFrame(t);
        titleLabel->layer()->setCornerRadius(t.size.height / 2);
        // Each record gets a new body view; without removing the old one a reused cell would show
        // two texts on top of each other.
        if (bodyTextView) bodyTextView->removeFromSuperview();
        bodyTextView = chat_layout::messageView(record->messageContent);
        // Collected while binding and read back by systemPushComment when the bubble is tapped.
        // The key word is added only for the three kinds whose tap passes it on.
        newsUserInfo = Value::dictionary({{"pushhtmlURL", Value(record->html_url)},
                                          {"pushHtmlTitle", Value(record->title)},
                                          {"pushHtmltime", Value(record->timeStamp)},
                                          {"pushHtmlID", Value(record->masterUserId)},
                                          {"pushHtmlType", Value(record->msgType)}});
        if (record->msgType == "SHA" || record->msgType == "REQ" || record->msgType == "INFORM")
            newsUserInfo.set("keyWord", Value(record->keyWord));
        // The team test comes first, so it wins if both apply. A record that is neither gets no
        // layout, and its bubbles stay hidden.
        if (team_) layoutTeamRow();
        else if (own_) layoutOwnRow();
    }
    if (own_) {
        setHiddenMessageBackView(false);
        myActivityView->stopAnimating();
        myActivityView->setHidden(true);
    } else {
        setHiddenMessageBackView(true);
    }
}

// Stacks text, divider and read line in a narrow bubble. With a text height of 40 the divider lies
// at 65, the read label at 73 to 98, and the bubble is 111 high. Placed at 33 it ends at 144,
// exactly the height heightForRecord gives that row.
void MessagePublicTableViewCell::layoutNotice(const std::shared_ptr<ImageView>& b,
                                              const std::shared_ptr<MarkupLabel>& label, double width) {
    label->setText(bigText(record_->messageContent));
    label->setFrame({20, 10, 150, 1});
    const double h = std::floor(label->optimumSize().height);
    label->setFrame({20, 10, 150, h});
    Rect arrow = msg_NewsPushView->frame();
    arrow.origin = {180, h + 37};
    msg_NewsPushView->setFrame(arrow);
    msg_NewsLine->setFrame({20, h + 25, 170, 1});
    newSReadLabel->setFrame({20, h + 33, 100, kReadLabelHeight});
    // One divider, arrow and read label serve all the notice bubbles, so they are added to the
    // current bubble on each layout.
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{label, msg_NewsLine, msg_NewsPushView,
                                                                     newSReadLabel})
        b->addSubview(v);
    Rect f = b->frame();
    f.size = {width, h + kReadLabelHeight + 46};
    b->setFrame(f);
}

// Stacks title, picture, text and read line downwards, each offset built on the measured heights
// before it. With a title of 20 and a text of 60, the picture spans 37 to 187, the text 207 to
// 267, the divider lies at 282 and the bubble is 328 high. Placed at 33 it ends at 361, inside the
// row of 364.5 from heightForRecord.
void MessagePublicTableViewCell::layoutNews() {
    // A fresh title label: a reused cell shows only this record's title.
    newSTitleMarkupLabel->removeFromSuperview();
    newSTitleMarkupLabel = markup(bounds().size.width);
    newSTitleMarkupLabel->setText(bigText(record_->title));
    newSTitleMarkupLabel->setFrame({10, 10, 270, 1});
    const double t = std::floor(newSTitleMarkupLabel->optimumSize().height);
    newSTitleMarkupLabel->setFrame({10, 10, 270, t});
    setImageWithURL(msg_NewsImgView, record_->imgs_url, Image::named("home_cell_image_default"));
    // The picture has a fixed height of 150 whatever image arrives, so a late download cannot
    // change the row height.
    msg_NewsImgView->setFrame({10, t + 17, 270, 150});
    newSContentMarkupLabel->setText(
        kv::format("<font size=14 color='#666666'> %@</font>", MarkupLabel::escape(record_->messageContent)));
    newSContentMarkupLabel->setFrame({10, t + 150 + 37, 270, 80});
    const double c = std::floor(newSContentMarkupLabel->optimumSize().height);
    newSContentMarkupLabel->setFrame({10, t + 150 + 37, 270, c});
    msg_NewsLine->setFrame({10, t + 150 + c + 52, 270, 1});
    Rect arrow = msg_tlBubblePushView->frame();
    arrow.origin = {270, t + 150 + c + 69};
    msg_tlBubblePushView->setFrame(arrow);
    newSReadLabel->setFrame({10, t + 150 + c + 63, 100, kReadLabelHeight});
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{newSTitleMarkupLabel, msg_NewsImgView,
                                                                     newSContentMarkupLabel, msg_NewsLine,
                                                                     msg_tlBubblePushView, newSReadLabel})
        msg_NewsBubbleView->addSubview(v);
    Rect f = msg_NewsBubbleView->frame();
    f.size = {290, t + 150 + c + kReadLabelHeight + 73};
    msg_NewsBubbleView->setFrame(f);
}

// Lays out only the bubble of the record's kind. An unknown kind lays out nothing, which fits
// setHiddenMessageBackView showing no bubble for it.
void MessagePublicTableViewCell::layoutTeamRow() {
    const std::string& type = record_->msgType;
    if (isPlainText(type)) {
        const Size s = bodyTextView->frame().size;
        bodyTextView->setFrame({20, 10, s.width, s.height});
        otherBubbleView->addSubview(bodyTextView);
        Rect f = otherBubbleView->frame();
        // The 30 extra are 20 to the left of the text and 10 to its right. A text 100 wide gives a
        // bubble of 130, one 5 wide is raised to 40, and one 150 wide comes to 180, passes 170 and
        // takes the fixed 204.
        const double width = std::max(s.width + 30, 40.0);
        f.size.width = width > 170 ? 204 : width;
        // The cell's height less 35 (the row is the text's height plus 35).
        f.size.height = s.height;
        otherBubbleView->setFrame(f);
    } else if (type == "MSG_TL") {
        layoutNotice(msg_tlBubbleView, newSTitleMarkupLabel, 190);
    } else if (type == "SHA") {
        layoutNotice(msg_SHAView, shaMarkupLabel, 190);
    } else if (type == "REQ") {
        layoutNotice(msg_REQView, reqMarkupLabel, 190);
    } else if (type == "INFORM") {
        layoutNotice(msg_complainBubbleView, reqMarkupLabel, 204);
    } else if (type == "MSG_NEWS") {
        layoutNews();
    }
}

// Keeps the bubble's right edge beside the member's avatar, which starts at 270. A text 100 wide
// gives x 137 and width 130; one 150 wide gives x 63 and width 204; both end at 267. The two
// origin constants therefore belong to their widths and must change with them.
void MessagePublicTableViewCell::layoutOwnRow() {
    const Size s = bodyTextView->frame().size;
    const double w = std::max(s.width + 30, 35.0);
    Rect f = myselfBubbleView->frame();
    if (w <= 170) {
        bodyTextView->setFrame({10, 8, s.width, s.height});
        f.origin.x = 237 - s.width;
        f.size.width = w;
    } else {
        bodyTextView->setFrame({20, 8, s.width, s.height});
        f.origin.x = 213 - s.width;
        f.size.width = 204;
    }
    f.size.height = s.height;
    myselfBubbleView->setFrame(f);
    myselfBubbleView->addSubview(bodyTextView);
}

// The argument counts only for the member's own rows, where it switches between the own side and
// the team side. For other rows the record's kind alone decides what is shown.
void MessagePublicTableViewCell::setHiddenMessageBackView(bool hidden) {
    if (own_) {
        myselfBubbleView->setHidden(hidden);
        myselfAvatar->setHidden(hidden);
        buddyAvatar->setHidden(!hidden);
        for (const auto& b : teamBubbles()) b->setHidden(!hidden);
        return;
    }
    // All are hidden first because a reused cell may still show the bubble of its previous record;
    // at most one is revealed afterwards.
    myselfBubbleView->setHidden(true);
    myselfAvatar->setHidden(true);
    buddyAvatar->setHidden(true);
    for (const auto& b : teamBubbles()) b->setHidden(true);
    if (!team_ || !record_) return;
    const std::string& type = record_->msgType;
    std::shared_ptr<ImageView> shown;
    if (isPlainText(type)) shown = otherBubbleView;
    else if (type == "REQ") shown = msg_REQView;
    else if (type == "SHA") shown = msg_SHAView;
    else if (type == "MSG_TL") shown = msg_tlBubbleView;
    else if (type == "INFORM") shown = msg_complainBubbleView;
    else if (type == "MSG_NEWS") shown = msg_NewsBubbleView;
    // A kind without a bubble leaves only the time label, with the avatar hidden too.
    if (!shown) return;
    shown->setHidden(false);
    // The news bubble starts at 15 and is 290 wide, so it would overlap the avatar at 10 to 50.
    buddyAvatar->setHidden(type == "MSG_NEWS");
}

// Looks at the hidden flags, not at the record, so it is meaningful only after
// setMessagePublicObject has run. Null when no bubble is shown.
std::shared_ptr<ImageView> MessagePublicTableViewCell::visibleBubble() const {
    if (!myselfBubbleView->isHidden()) return myselfBubbleView;
    for (const auto& b : teamBubbles())
        if (!b->isHidden()) return b;
    return nullptr;
}

// Plain text opens nothing. The three item kinds send their key word as the id, and what remains,
// news and MSG_TL, opens its web address.
void MessagePublicTableViewCell::systemPushComment() {
    if (!record_ || !kvTeamdelegate) return;
    const std::string& type = record_->msgType;
    if (isPlainText(type)) return;
    if (type == "REQ" || type == "SHA" || type == "INFORM") {
        kvTeamdelegate->pushSDontion(type, newsUserInfo["keyWord"].stringValue());
        return;
    }
    kvTeamdelegate->pushKvSystemHtml(newsUserInfo["pushhtmlURL"].stringValue(),
                                     newsUserInfo["pushHtmlTitle"].stringValue(),
                                     newsUserInfo["pushHtmltime"].stringValue(),
                                     newsUserInfo["pushHtmlID"].stringValue());
}

// --- The conversation --------------------------------------------------------------------------------------

MessageDetailPublicViewController::MessageDetailPublicViewController() { setTitle("Kovanto团队"); }

// The table and the pulling helper were given this object as a raw pointer, so they are detached
// before it goes.
MessageDetailPublicViewController::~MessageDetailPublicViewController() { community::detach(table_, pulling_); }

// Created on first use, and pullingDelegate asks for it too, so either getter may be called first.
const std::shared_ptr<TableView>& MessageDetailPublicViewController::messagePublicTableView() {
    if (!table_) table_ = community::conversationTable(view()->bounds(), this, this);
    return table_;
}

const std::shared_ptr<PullingDelegate>& MessageDetailPublicViewController::pullingDelegate() {
    if (!pulling_) pulling_ = community::pullingFor(messagePublicTableView(), 0, this);
    return pulling_;
}

void MessageDetailPublicViewController::viewDidLoad() {
    // Added ahead of the base class's own set-up, so views added there lie in front of the table.
    view()->addSubview(messagePublicTableView());
    SendMessageBaseViewController::viewDidLoad();
    newsTitleMeasure_ = markup(270);
    newsContentMeasure_ = markup(270);
    shaMeasure_ = markup(150);
    reqMeasure_ = markup(150);
    newsTitleMeasure_->setFont(Font::named(community::kFontName, 17));
    newsContentMeasure_->setFont(Font::named(community::kFontName, 14));
    shaMeasure_->setFont(Font::named(community::kFontName, 17));
    reqMeasure_->setFont(Font::named(community::kFontName, 17));
    messageTextView()->setPlaceholder("回复");
    view()->setBackgroundColor(community::pageBackground());
    std::weak_ptr<MessageDetailPublicViewController> weak =
        std::static_pointer_cast<MessageDetailPublicViewController>(shared_from_this());
    // Shows what is already stored without waiting for the fetch started further down.
    refreshMessage();
    navigationItem()->setRightBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->kvTeamSettingBarButtonAction();
        },
        "nav_bar_btn_friend_setting", "nav_fliter_line", true));
    // While the screen exists, this notification reloads the conversation and moves to its last
    // message.
    observers_.observe("kRefreshToGetNewestMessageNotification", [weak](const Notification&) {
        if (auto self = weak.lock()) self->getNewMessage();
    });
    Rect f = messagePublicTableView()->frame();
    // Shortens the table at its foot: a height of 500 becomes 450 on a screen 568 high and 455 on
    // others.
    f.size.height -= Screen::bounds().size.height == 568 ? 50 : 45;
    messagePublicTableView()->setFrame(f);
    messageReturnModel = MessagePublicModel::init();
    // The pending rows go only once their messages are stored: a failed
    // fetch keeps them (and the badge) for the next opening.
    messageReturnModel->selectPushDTB([weak](bool fetched) {
        auto self = weak.lock();
        // Comes before the check for the screen, so a fetch that succeeds after the screen has
        // closed still removes its pending rows.
        if (fetched) MessagePublicModel().deleteFromPushDatabase();
        if (!self) return;
        // Set for success and failure alike, so a waiting reader can tell an unanswered fetch from
        // a failed one.
        self->pendingFetchAnswered = true;
        self->pendingFetchSucceeded = fetched;
        // After a failure the rows loaded by refreshMessage simply stay on the screen.
        if (fetched) self->getNewMessage();
    });
    setHiddenSendMessageView(false);
    pullingDelegate();
}

// The first load does not scroll by itself, so the move to the last message is made here, again on
// each return to the screen.
void MessageDetailPublicViewController::viewDidAppear(bool animated) {
    SendMessageBaseViewController::viewDidAppear(animated);
    scrollTableToFoot(false);
}

void MessageDetailPublicViewController::viewDidDisappear(bool animated) {
    SendMessageBaseViewController::viewDidDisappear(animated);
    // Posted whenever the screen goes out of sight, which includes the settings page being pushed
    // over it, not just the closing of the conversation.
    auto& center = NotificationCenter::defaultCenter();
    center.post("chatBadgeNSNotification", this);
    center.post("refreshCathDataNotification", this);
    center.post("newFriendBadgeNSNotification", this);
}

void MessageDetailPublicViewController::kvTeamSettingBarButtonAction() {
    auto settings = FriendSettingViewController::FriendSettingViewControllerStoryboard();
    // This marker is what puts the settings page in team mode. It must be set before the push,
    // because the page reads it while its view loads.
    settings->messageDetailPublicID = FriendSettingViewController::kTeamMode;
    settings->messageDetailPublicVC = std::static_pointer_cast<MessageDetailPublicViewController>(shared_from_this());
    if (auto* nav = navigationController()) nav->pushViewController(settings, true);
}

// Shared by the three load commands: 0 only refreshes, 1 first selects the last row shown, 2 ends
// at the foot of the table. Each replaces the whole list, so loading twice cannot double a
// message.
void MessageDetailPublicViewController::load(int kind) {
    // The test for an empty list matters because the index is the count less one: 12 rows select
    // row 11, none would give -1.
    if (kind == 1 && !dataArray.empty())
        messagePublicTableView()->selectRow({0, static_cast<long>(dataArray.size()) - 1}, true,
                                            TableViewScrollPosition::Middle);
    std::weak_ptr<MessageDetailPublicViewController> weak =
        std::static_pointer_cast<MessageDetailPublicViewController>(shared_from_this());
    MessagePublicModel::selectKvTeamMassageDTB([weak, kind](bool success, const std::vector<MessagePublicModel::Ptr>& rows) {
        auto self = weak.lock();
        if (!self) return;
        self->setTitle(kv::format("%@", self->messagePublicVCTitle));
        // A failed read keeps the rows already shown.
        if (success) self->dataArray = rows;
        dispatch::main([weak, kind] {
            auto self = weak.lock();
            if (!self) return;
            // Reached after success and failure alike, so a pull gesture is ended in both cases.
            // The table work is queued on the main thread, and the screen is checked again there.
            self->pullingDelegate()->dataSourceDidFinishedLoading();
            self->messagePublicTableView()->reloadData();
            if (kind == 2) self->scrollTableToFoot(false);
        });
    });
}

void MessageDetailPublicViewController::refreshMessage() { load(0); }
void MessageDetailPublicViewController::reloadMoreMessage() { load(1); }
void MessageDetailPublicViewController::getNewMessage() { load(2); }

// True means the reply was handed to the service, not that it arrived; the outcome comes later in
// the callback.
bool MessageDetailPublicViewController::sendMessageBtnDidTapped() {
    // Tested before the base class acts, so a second tap while a reply is under way has no effect
    // at all.
    if (replyGuard_.held()) return false;
    if (!SendMessageBaseViewController::sendMessageBtnDidTapped()) return false;
    // Begun only after the base class has accepted the tap, so a refused one does not occupy the
    // guard.
    auto ticket = replyGuard_.begin();
    view()->endEditing(true);
    // Copied and trimmed now, because the input field may change before the answer comes; " hi "
    // is sent as "hi".
    const std::string text = trimWhitespaceAndNewlines(messageTextView()->text());
    std::weak_ptr<MessageDetailPublicViewController> weak =
        std::static_pointer_cast<MessageDetailPublicViewController>(shared_from_this());
    // Captured by value so the answer is filed under the team the reply went to, even when the
    // screen has closed.
    const std::string teamId = messagePublicID;
    messageReturnModel->sendRepalyMessageWithContent(
        text, teamId, [weak, teamId, ticket](bool success, const std::optional<Error>& error, const Value& answer) {
            // Settled before the screen check and the error branch, so each answer ends the ticket
            // it belongs to.
            if (ticket) ticket->finish(success);
            auto self = weak.lock();
            if (!success) {
                if (error) NetController::showAlertForError(*error);
                if (self) {
                    self->sendTextFail();
                    self->getNewMessage();
                }
                return;
            }
            // Stores the service's answer, not the member's reply: the device key as owner makes
            // the cell draw it on the team's side as plain text. It is stored before the screen
            // check, so closing the screen does not lose it. The time is the device's own clock.
            MessagePublicModel::insertIntoKvTeamMassageDatabase(
                Value::dictionary({{"messageContent", Value(answer["msg"].stringValue())},
                                   {"timeStamp", Value(ShareDate::detailTimeStringFromDate(now()))},
                                   {"kvteamId", Value(teamId)},
                                   {"msgType", Value("MSG_TEXT")},
                                   {"imgs_url", Value("")},
                                   {"html_url", Value("")},
                                   {"title", Value("")},
                                   {"keyWord", Value("")},
                                   {"masterUserId", Value(MessagePublicModel::deviceKey())},
                                   {"isSendSucceed", Value("0")}}));
            if (!self) return;
            self->sendTextEnd();
            // The bar is empty again: the next reply can go.
            self->replyGuard_.rearm();
            self->getNewMessage();
        });
    // The reply's row is there at once.
    getNewMessage();
    return true;
}

// Does nothing without a section or a row, as there would be no valid index to scroll to; with 12
// rows the target is row 11 of the last section.
void MessageDetailPublicViewController::scrollTableToFoot(bool animated) {
    auto table = messagePublicTableView();
    if (table->numberOfSections() < 1) return;
    const long rows = table->numberOfRows(table->numberOfSections() - 1);
    if (rows < 1) return;
    table->scrollToRow({table->numberOfSections() - 1, rows - 1}, TableViewScrollPosition::Bottom, animated);
}

// Must give at least the space the cell's layout takes for the same record, or bubbles would run
// into the next row.
double MessageDetailPublicViewController::heightForRecord(const MessagePublicModel& r) {
    // The table may ask for heights before viewDidLoad has made the labels. All four are created
    // together, so testing one is enough.
    if (!newsTitleMeasure_) {
        newsTitleMeasure_ = markup(270);
        newsContentMeasure_ = markup(270);
        shaMeasure_ = markup(150);
        reqMeasure_ = markup(150);
    }
    // Only team messages use the special layouts; the member's own reply is sized as plain text
    // whatever its kind.
    const bool team = r.masterUserId == MessagePublicModel::deviceKey();
    if (team && r.msgType == "MSG_NEWS") {
        const double t = measure(*newsTitleMeasure_, bigText(r.title), 270);
        // Leaves out the colour that layoutNews uses, which does not alter the height; the size of
        // 14 and width of 270 must match it.
        const double c = measure(*newsContentMeasure_,
                                 kv::format("<font size=14> %@</font>", MarkupLabel::escape(r.messageContent)), 270);
        return t + c + 150 + 73 + 61.5;
    }
    if (team && isNotice(r.msgType)) {
        auto& label = (r.msgType == "REQ" || r.msgType == "INFORM") ? *reqMeasure_ : *shaMeasure_;
        // The 104 added are the bubble's top offset of 33 and the 71 that layoutNotice adds below
        // the text height.
        return measure(label, bigText(r.messageContent), 150) + 61 + 43;
    }
    // The bubble starts at 33 and is as high as its text, which leaves 2 below it: a text of 38
    // gives a row of 73.
    return chat_layout::messageSize(r.messageContent).height + 35;
}

double MessageDetailPublicViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    return heightForRecord(*dataArray[static_cast<std::size_t>(indexPath.row)]);
}

std::string MessageDetailPublicViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataArray.size())) return {};
    const auto& m = *dataArray[static_cast<std::size_t>(indexPath.row)];
    // Falls back to the time when a record has no id, so the row can still be named; a row outside
    // the list gives an empty name.
    return "message:" + (m.id.empty() ? m.tm : m.id);
}

std::shared_ptr<TableViewCell> MessageDetailPublicViewController::cellForRow(TableView& table,
                                                                             const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<MessagePublicTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) {
        cell = std::make_shared<MessagePublicTableViewCell>(TableViewCellStyle::Subtitle, kCellIdentifier);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Color::clear());
        // Set once when the cell is made, since this table's cells all report to this screen;
        // rebinding a reused cell leaves it alone.
        cell->kvTeamdelegate = this;
    }
    cell->setMessagePublicObject(dataArray[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

// Selecting a row only closes the keyboard; notices open through the tap recognisers on their
// bubbles.
void MessageDetailPublicViewController::didSelectRow(TableView&, const IndexPath&) { view()->endEditing(true); }

// Type 0 reloads and type 1 loads more; the end of either is reported from load, not by the return
// value, which is true for other types as well.
bool MessageDetailPublicViewController::reloadWithPullingType(int type) {
    if (type == 0) refreshMessage();
    else if (type == 1) reloadMoreMessage();
    return true;
}

void MessageDetailPublicViewController::scrollViewDidScroll(ScrollView& scrollView) {
    // Uses the member and not the getter, so scrolling during set-up does not create the helper
    // early.
    if (pulling_) pulling_->scrollViewDidScroll(scrollView);
}

void MessageDetailPublicViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    if (pulling_) pulling_->scrollViewDidEndDragging(scrollView, willDecelerate);
}

// The time and id that the cell sends along are not used; the page needs only the address and the
// title.
void MessageDetailPublicViewController::pushKvSystemHtml(const std::string& url, const std::string& title,
                                                         const std::string&, const std::string&) {
    auto page = std::make_shared<KvTeamToHtmlVC>();
    page->urlstr = url;
    page->kvTeamToHtmlTitle = title;
    if (auto* nav = navigationController()) nav->pushViewController(page, true);
}

// Shares and requests open only after authorisation, with a new model that carries nothing but the
// id. The complaint screen needs neither the id nor authorisation, and an unknown kind opens
// nothing.
void MessageDetailPublicViewController::pushSDontion(const std::string& type, const std::string& id) {
    std::weak_ptr<MessageDetailPublicViewController> weak =
        std::static_pointer_cast<MessageDetailPublicViewController>(shared_from_this());
    if (type == "SHA") {
        UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
            [id](bool ok) {
                // The share is pushed on the application's own navigation, so unlike a request it
                // does not depend on this screen still being there.
                if (!ok) return;
                auto share = std::make_shared<DonationModel>();
                share->itemLocalID = id;
                if (auto nav = AppDelegate::shared()->navigationController())
                    nav->pushViewController(DonationDetailViewController::initWithItemModel(share), true);
            },
            view());
    } else if (type == "REQ") {
        UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
            [weak, id](bool ok) {
                auto self = weak.lock();
                if (!ok || !self) return;
                auto request = std::make_shared<RequestModel>();
                request->itemLocalID = id;
                if (auto* nav = self->navigationController())
                    nav->pushViewController(ApplyingDetailViewController::initWithItemModel(request), true);
            },
            view());
    } else if (type == "INFORM") {
        if (auto* nav = navigationController())
            nav->pushViewController(ComplainMessageViewController::initWithNibName("ComplainMessageViewController",
                                                                                   std::nullopt),
                                    true);
    }
}

}  // namespace kv

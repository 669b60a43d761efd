/*
 * Runs a campaign's page: a header with the campaign, its organiser and the action button, one
 * table row that holds the donors, and a comment bar that swaps sharing for sending while the
 * keyboard is up. Views are built once on loading, and each showing starts two separate requests,
 * one for the campaign and one for the donors. The campaign's answer fills the header first and
 * then lays it out, because its height depends on the story; the donors' answers extend a list
 * that the table reads. Praise and comments each have a guard against a second request, and
 * posting a comment or opening a member's page passes the login check first.
 */
#include "Activities/CampaignDonationSBaseVC.h"

#include <cmath>

#include "Foundation/ErrorText.h"
#include "Addresses/ItemAddressModel.h"
#include "Comments/CommentBaseVC.h"
#include "Comments/ShareOutSheet.h"
#include "Foundation/ActionPropModel.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NetController.h"
#include "Foundation/RewardMessage.h"
#include "Foundation/ShareDate.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/USerDefalut.h"
#include "Items/DonationModel.h"
#include "Items/HomePageTemplateModel.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/GrowingTextView.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Toast.h"

namespace kv {

namespace {

// The header is laid out for this fixed width: 10-point margins and 300 points of content.
constexpr double kWidth = 320;
const Color kActionGreen = Color(0.56, 0.65, 0.22, 1);

// Adds the label to the header as well as returning it, so callers only set what differs, such as
// alignment or the number of lines.
std::shared_ptr<Label> headerLabel(View& header, const Rect& frame, double size, const Color& color) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(Font::system(size));
    label->setTextColor(color);
    label->setBackgroundColor(Color::clear());
    header.addSubview(label);
    return label;
}

// The campaign targets, in this page's order; sent only where installed.
const std::vector<ShareTarget>& campaignTargets() {
    // The sheet reports a position in this list and DidTapOnItemAtIndex looks it up in the same
    // list, so the order can change freely. The icon names cannot, since they are matched against
    // the installed targets.
    static const std::vector<ShareTarget> targets = {{"pengyouquang", "朋友圈"},
                                                     {"weibo", "微博"},
                                                     {"weixin", "微信好友"},
                                                     {"qqpenguin", "QQ好友"},
                                                     {"qzone", "QQ空间"}};
    return targets;
}

// The app a target shares through.
std::string appNameOf(const std::string& icon) {
    // Whatever is not named here falls to 微信, which is right for both of its entries, the friends'
    // circle and the direct message.
    if (icon == "weibo") return "微博";
    if (icon == "qqpenguin" || icon == "qzone") return "QQ";
    return "微信";
}

}  // namespace

// Five donors stand on a line of 53 points, with 10 points added once: 5 donors give 63 and 7 give
// 116. The division is done in doubles so that a part-filled line rounds up instead of being lost.
double CampaignDonationSBaseVC::donorRowHeight(std::size_t donors) {
    return std::ceil(static_cast<double>(donors) / 5.0) * 53 + 10;
}

// The positioned city wins over the chosen one and is the only one to get the "来自" prefix. A name
// made only of spaces counts as missing, and a campaign with no usable city is shown as keeping
// its address private.
std::string CampaignDonationSBaseVC::placeText(const HomePageTemplateModel& campaign) {
    const auto& where = campaign.addressModel;
    if (where && !trimWhitespaceAndNewlines(where->positionCityName).empty())
        return format("来自 %s", where->positionCityName.c_str());
    if (where && !trimWhitespaceAndNewlines(where->cityName).empty()) return where->cityName;
    return "地址保密";
}

CampaignDonationSBaseVC::CampaignDonationSBaseVC() = default;

// Both the table and the pull helper hold plain pointers to this screen, so each is detached
// before the screen goes. The tests cover a page whose view never loaded.
CampaignDonationSBaseVC::~CampaignDonationSBaseVC() {
    if (activityTableView) {
        activityTableView->setDataSource(nullptr);
        activityTableView->setDelegate(nullptr);
    }
    if (pullingDelegate) pullingDelegate->setDelegate(nullptr);
}

// --- Building ---------------------------------------------------------------------------------------

void CampaignDonationSBaseVC::viewDidLoad() {
    SendMessageBaseViewController::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    const Rect bounds = view()->bounds();
    // The list stops one bar height above the bottom, so its last row is not covered by the
    // comment bar.
    activityTableView = std::make_shared<TableView>(Rect{0, 0, bounds.size.width, bounds.size.height - kBarHeight},
                                                    TableViewStyle::Plain);
    // The view is shortened under the navigation bar after loading; the list
    // follows, so its end is not left behind the comment bar.
    activityTableView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    activityTableView->setSeparatorStyle(TableViewSeparatorStyle::SingleLine);
    activityTableView->setDataSource(this);
    activityTableView->setDelegate(this);
    // Index 0 puts the list beneath everything already in the view, the comment bar included.
    view()->insertSubview(activityTableView, 0);
    pullingDelegate = PullingDelegate::initWithTableView(activityTableView, 2);
    pullingDelegate->setDelegate(this);
    // Needs the table to exist, because building the header ends by installing it as the table's
    // header view.
    buildHeader();

    // The bar: a hint while idle and empty, the share button on the right
    // while idle, the send button while typing.
    auto hint = std::make_shared<Label>(Rect{8, 5, 150, 20});
    hint->setText("说点什么吧");
    hint->setTextColor(Color::lightGray());
    hint->setFont(Font::system(14));
    // The hint lies inside the text field; if it took touches, a tap on the words would not start
    // typing.
    hint->setUserInteractionEnabled(false);
    placeHolderView = hint;
    messageTextView()->addSubview(placeHolderView);
    sendMessageView()->layer()->setBorderColor(Color::white());
    sendMessageView()->layer()->setBorderWidth(1);
    messageTextView()->layer()->setCornerRadius(3);
    messageTextView()->layer()->setBorderWidth(1);
    messageTextView()->layer()->setBorderColor(Color::white(0.9));
    messageTextView()->setMinNumberOfLines(1);
    messageTextView()->setMaxNumberOfLines(6);
    const Rect bar = sendMessageView()->bounds();
    // Takes the last 60 points of the bar, so a 320-point bar places it at x 260. The keyboard
    // callbacks exchange it with the send button.
    messageBarRightView = std::make_shared<View>(Rect{bar.size.width - 60, 0, 60, kBarHeight});
    messageBarRightView->setBackgroundColor(Color::clear());
    shareBt = std::make_shared<Button>(Rect{8, 6, 44, 36});
    shareBt->setTitle("分享");
    shareBt->setTitleColor(Color::rgb(134, 168, 41));
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<CampaignDonationSBaseVC>(weak.lock()); };
    shareBt->addTarget([self](Control&) { if (auto s = self()) s->shareButtonDidBut(); }, ControlEvents::TouchUpInside);
    messageBarRightView->addSubview(shareBt);
    sendMessageView()->addSubview(messageBarRightView);
    sendMessageBtn()->setHidden(true);
    setHiddenSendMessageView(false);
}

// Builds the header's views a single time and wires their taps; texts come later from reloadData.
// Positions are counted from headerTop, below whatever buildTop adds. Views given y 0 here, such
// as the action button and the participant line, get their real place from layOutHeader.
void CampaignDonationSBaseVC::buildHeader() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<CampaignDonationSBaseVC>(weak.lock()); };
    headerView = std::make_shared<View>(Rect{0, 0, kWidth, 300});
    headerView->setBackgroundColor(Color::white());
    buildTop(*headerView);
    const double top = headerTop();
    titleLabel = headerLabel(*headerView, {10, top + 8, 300, 24}, 17, Color::rgb(51, 51, 51));
    titleLabel->setFont(Font::boldSystem(17));
    avatarImageView = std::make_shared<ImageView>(Rect{10, top + 40, 40, 40});
    avatarImageView->layer()->setCornerRadius(3);
    avatarImageView->setClipsToBounds(true);
    // Image views ignore touches unless told otherwise, so without this the tap on the organiser's
    // picture would never be recognised.
    avatarImageView->setUserInteractionEnabled(true);
    avatarImageView->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([self](GestureRecognizer&) {
        if (auto s = self()) s->gotoPersonalCenterButtonAction();
    }));
    headerView->addSubview(avatarImageView);
    nickNameLabel = headerLabel(*headerView, {58, top + 40, 170, 20}, 14, Color::rgb(51, 51, 51));
    postDateLabel = headerLabel(*headerView, {58, top + 62, 120, 18}, 12, Color::gray());
    locationLabel = headerLabel(*headerView, {180, top + 62, 130, 18}, 12, Color::gray());
    locationLabel->setTextAlignment(TextAlignment::Right);
    praiseButton = std::make_shared<Button>(Rect{236, top + 38, 40, 24});
    praiseButton->setTitle("赞");
    // The selected state carries its own title and colour, so reloadData only has to set the
    // selected flag to switch between "赞" and "已赞".
    praiseButton->setTitle("已赞", ControlState::Selected);
    praiseButton->setTitleColor(Color::gray());
    praiseButton->setTitleColor(Color::rgb(232, 58, 22), ControlState::Selected);
    praiseButton->addTarget([self](Control&) { if (auto s = self()) s->praiseButtonDidPressed(); },
                            ControlEvents::TouchUpInside);
    headerView->addSubview(praiseButton);
    praiseCountLabel = headerLabel(*headerView, {278, top + 38, 32, 24}, 13, Color::gray());
    storyLabel = headerLabel(*headerView, {10, top + 90, 300, 20}, 14, Color::rgb(85, 85, 85));
    storyLabel->setNumberOfLines(0);
    actionButton = std::make_shared<Button>(Rect{10, 0, 300, 38});
    actionButton->layer()->setCornerRadius(3);
    actionButton->setClipsToBounds(true);
    actionButton->setBackgroundImage(Image::withColor(kActionGreen), ControlState::Normal);
    // The grey image belongs to the disabled state, so disabling the button is enough to change
    // its look.
    actionButton->setBackgroundImage(Image::withColor(Color::lightGray()), ControlState::Disabled);
    headerView->addSubview(actionButton);
    commentCountLabel = headerLabel(*headerView, {10, 0, 260, 24}, 13, Color::rgb(85, 85, 85));
    commentLoadingView = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    commentLoadingView->setFrame({280, 0, 24, 24});
    commentLoadingView->setHidden(true);
    headerView->addSubview(commentLoadingView);
    rightBarButton = std::make_shared<Button>(Rect{0, 0, 80, 30});
    rightBarButton->titleLabel()->setFont(Font::system(14));
    rightBarButton->setTitleColor(Color::white());
    // The participant line stays empty until the campaign answers: the
    // opener's record knows only the campaign's id, not how many gave.
    layOutHeader();
}

void CampaignDonationSBaseVC::viewWillAppear(bool animated) {
    SendMessageBaseViewController::viewWillAppear(animated);
    // Loading at each showing brings the numbers up to date after a visit to another screen. The
    // styling below is also repeated each time, and its border width of 0 replaces the 1 set on
    // loading.
    refreshData();
    // Views inside the field may lie over the hint, so it is raised again.
    if (auto* holder = placeHolderView->superview()) holder->bringSubviewToFront(placeHolderView.get());
    messageTextView()->setFont(Font::system(15));
    messageTextView()->layer()->setBorderWidth(0);
    messageTextView()->setBackgroundColor(Color::clear());
}

void CampaignDonationSBaseVC::viewDidAppear(bool animated) {
    SendMessageBaseViewController::viewDidAppear(animated);
}

void CampaignDonationSBaseVC::viewDidDisappear(bool animated) {
    SendMessageBaseViewController::viewDidDisappear(animated);
}

// --- Loading ----------------------------------------------------------------------------------------

void CampaignDonationSBaseVC::refreshData() {
    // The two requests do not wait for each other, and either answer may come first; each updates
    // its own part of the page.
    refreshItemInfo();
    refreshComments();
}

void CampaignDonationSBaseVC::refreshItemInfo() {
    if (!itemModel) return;
    ProgressOverlay::showAddedTo(*view(), true)->setDimBackground(true);
    // The share button stays hidden until the campaign has arrived, as sharing needs its record.
    messageBarRightView->setHidden(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    itemModel->getItemDetailFromNetFinish([weak](const std::shared_ptr<ItemModel>& record, const std::optional<Error>& error) {
        auto self = std::static_pointer_cast<CampaignDonationSBaseVC>(weak.lock());
        if (!self) return;
        ProgressOverlay::hideAllFor(*self->view(), true);
        // Success is judged by the record being there, not by the error being empty. The record
        // itself is not read further: refreshView shows what itemModel holds after the call.
        if (!record) {
            // The alert closes the page; under it no button or line of a
            // campaign the service did not send stands (活动结束).
            self->activityTableView->setHidden(true);
            SimplifyAlertView::alertWithTitle(
                "服务器异常", errorText(error),
                [weak](long) {
                    // Leaving the page is handed to the main queue instead of being done inside
                    // the alert's own callback. The screen is looked up again there because it may
                    // have gone in the meantime.
                    dispatch::main([weak] {
                        auto screen = weak.lock();
                        if (screen && screen->navigationController())
                            screen->navigationController()->popViewControllerAnimated(true);
                    });
                },
                "好");
            return;
        }
        // The page is filled before the list and the share button are shown again.
        self->refreshView();
        self->messageBarRightView->setHidden(false);
        self->activityTableView->setHidden(false);
    });
}

void CampaignDonationSBaseVC::refreshComments() {
    if (!itemModel) return;
    // The old donors go at once and not when the answer comes. The row disappears with them, and
    // if the request fails the list stays empty.
    donDataSourceArray.clear();
    activityTableView->reloadData();
    commentLoadingView->setHidden(false);
    commentLoadingView->startAnimating();
    // Blocks loadMoreComment until this answer arrives, since a further page cannot be asked for
    // sensibly before the first one is in.
    donorsPending_ = true;
    std::weak_ptr<ViewController> weak = weak_from_this();
    DonationModel::fetchGetUsersByRequest(itemModel->redirect_param, [weak](const auto& error, const auto& donors) {
        auto self = std::static_pointer_cast<CampaignDonationSBaseVC>(weak.lock());
        if (!self) return;
        // Cleared before the error is looked at, so a failed load does not stop later pulls.
        self->donorsPending_ = false;
        self->commentLoadingView->stopAnimating();
        self->commentLoadingView->setHidden(true);
        if (error || !donors) return;
        self->donDataSourceArray.insert(self->donDataSourceArray.end(), donors->begin(), donors->end());
        self->activityTableView->reloadData();
    });
}

void CampaignDonationSBaseVC::loadMoreComment() {
    // The pull helper is told that loading has finished even when no request starts; it would
    // otherwise go on waiting for an answer that never comes.
    if (!itemModel || donorsPending_) {
        pullingDelegate->dataSourceDidFinishedLoading();
        return;
    }
    commentLoadingView->setHidden(false);
    commentLoadingView->startAnimating();
    donorsPending_ = true;
    items::Text minTm;
    // The last donor's time marks where the next page continues. With no donors listed it stays at
    // its default value, and the request then carries no position.
    if (!donDataSourceArray.empty()) minTm = donDataSourceArray.back()->createTime;
    std::weak_ptr<ViewController> weak = weak_from_this();
    DonationModel::fetchMoreGetUsersByRequest(itemModel->redirect_param, minTm, [weak](const auto& error, const auto& donors) {
        auto self = std::static_pointer_cast<CampaignDonationSBaseVC>(weak.lock());
        if (!self) return;
        self->donorsPending_ = false;
        self->commentLoadingView->stopAnimating();
        self->commentLoadingView->setHidden(true);
        self->pullingDelegate->dataSourceDidFinishedLoading();
        if (error || !donors) return;
        // The new page is added behind the donors already shown. An error returned above, so the
        // list keeps what it had and the next pull asks from the same place.
        self->donDataSourceArray.insert(self->donDataSourceArray.end(), donors->begin(), donors->end());
        self->activityTableView->reloadData();
        self->activityTableView->setContentInset({});
    });
}

// --- Showing ----------------------------------------------------------------------------------------

void CampaignDonationSBaseVC::refreshView() {
    // Texts and state first, heights second. The layout measures the story label, whose text
    // layoutView sets just before measuring.
    reloadData();
    layoutView();
}

void CampaignDonationSBaseVC::reloadData() {
    // Runs ahead of the null test, so the action button gets its state even when there is no
    // campaign.
    updateActivityButtonStatus();
    if (!itemModel) return;
    titleLabel->setText(itemModel->title);
    const auto& organiser = itemModel->owner();
    setImageWithURL(avatarImageView, organiser->userImage.value_or(""), Image::named("default_avatar"));
    nickNameLabel->setText(organiser->true_name.value_or(""));
    postDateLabel->setText(ShareDate::messageListFormattedFromTimeString(items::textValue(itemModel->createTime)).value_or(""));
    locationLabel->setText(placeText(*itemModel));
    praiseButton->setSelected(itemModel->praise);
    const auto me = UserModel::sharedUser()->userId();
    // Organisers cannot praise their own campaign. If either id is missing, as when nobody is
    // signed in, the two are not taken as equal and the button stays enabled.
    praiseButton->setEnabled(!(organiser->userId() && me && *organiser->userId() == *me));
    praiseCountLabel->setText(std::to_string(itemModel->praiseNum));
    activityTableView->reloadData();
}

void CampaignDonationSBaseVC::layoutView() {
    // Without a campaign the line counts 0 and the story is empty, so the header can still be laid
    // out.
    commentCountLabel->setText(format("已有%ld人参与捐助活动:", itemModel ? itemModel->donation_num : 0L));
    storyLabel->setText(itemModel ? itemModel->story.value_or("") : std::string());
    layOutHeader();
}

void CampaignDonationSBaseVC::layOutHeader() {
    // Every height is worked out from the story anew, so laying out twice adds nothing.
    const Rect story = storyLabel->frame();
    // The height of 1e6 is in effect no limit, so the whole story is measured at the label's
    // width. An empty story is set to 0 directly and takes no line.
    const double storyHeight = storyLabel->text().empty() ? 0 : storyLabel->sizeThatFits({story.size.width, 1e6}).height;
    storyLabel->setFrame({story.origin.x, story.origin.y, story.size.width, storyHeight});
    // With the story at y 90 and 40 points high, the button lands at 142, the participant line at
    // 190, and the header ends at 220, which leaves 6 points below the line.
    const double buttonY = story.origin.y + storyHeight + 12;
    actionButton->setFrame({10, buttonY, 300, 38});
    commentCountLabel->setFrame({10, buttonY + 48, 260, 24});
    commentLoadingView->setFrame({280, buttonY + 48, 24, 24});
    headerView->setFrame({0, 0, kWidth, buttonY + 78});
    // The table takes the header's height when the header is assigned, so it is assigned again
    // after each resize; otherwise the rows would keep their old position.
    activityTableView->setTableHeaderView(headerView);
}

// --- Donors -----------------------------------------------------------------------------------------

long CampaignDonationSBaseVC::numberOfRows(TableView&, long) { return donDataSourceArray.empty() ? 0 : 1; }

double CampaignDonationSBaseVC::heightForRow(TableView&, const IndexPath&) {
    // All donors share the single row, so its height comes from the whole list. An empty list has
    // no row, and the 10 points that donorRowHeight gives for zero donors are not shown.
    return donorRowHeight(donDataSourceArray.size());
}

std::shared_ptr<TableViewCell> CampaignDonationSBaseVC::cellForRow(TableView& table, const IndexPath&) {
    // The cast yields null both when nothing can be reused and when the cell is of another type,
    // and a new cell is made in either case.
    auto cell = std::dynamic_pointer_cast<CampaignDSTableViewCell>(table.dequeueReusableCell("DonationCell"));
    if (!cell) cell = std::make_shared<CampaignDSTableViewCell>();
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->parentController = std::dynamic_pointer_cast<CampaignDonationSBaseVC>(shared_from_this());
    // A new vector is needed because the list's pointers convert to ItemModel pointers one at a
    // time, but the vector as a whole does not. The donors are shared with the list, not
    // duplicated.
    cell->setItem(std::vector<std::shared_ptr<ItemModel>>(donDataSourceArray.begin(), donDataSourceArray.end()));
    return cell;
}

// The table reports scrolling to this screen, its delegate, so the pull helper sees a drag only if
// this method and the next pass it on.
void CampaignDonationSBaseVC::scrollViewDidScroll(ScrollView& scrollView) { pullingDelegate->scrollViewDidScroll(scrollView); }

void CampaignDonationSBaseVC::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    pullingDelegate->scrollViewDidEndDragging(scrollView, willDecelerate);
}

bool CampaignDonationSBaseVC::reloadWithPullingType(int type) {
    // Type 1 asks for more donors. Other types load nothing but are still answered with true.
    if (type == 1) loadMoreComment();
    return true;
}

// --- Praise and members -----------------------------------------------------------------------------

void CampaignDonationSBaseVC::praiseButtonDidPressed() {
    if (!itemModel) return;
    // No ticket is given while a praise is still out, so quick taps send one request. Disabling
    // the button makes the same wait visible.
    auto ticket = praiseGuard_.begin();
    if (!ticket) return;
    praiseButton->setEnabled(false);
    std::weak_ptr<ViewController> weak = weak_from_this();
    itemModel->praiseAction([weak, ticket = *ticket](bool success, const std::optional<Error>& error) {
        ticket.finish(success);
        auto self = std::static_pointer_cast<CampaignDonationSBaseVC>(weak.lock());
        if (!self) return;
        // Enabled before reloadData, which has the last word and disables it again if the campaign
        // belongs to the member. After a failure the selected state is left as it was.
        self->praiseButton->setEnabled(true);
        if (success) {
            self->reloadData();
            // The button shows the new state: the next tap sends the other way.
            self->praiseGuard_.rearm();
            return;
        }
        if (error) NetController::showAlertForError(*error);
    });
}

// The login check may finish much later, so the screen and its navigation controller are both
// tested again before the push. The handler shares ownership of the member record, which keeps it
// alive until then.
void CampaignDonationSBaseVC::openMember(std::shared_ptr<BasicUserModel> member) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak, member](bool passed) {
            auto self = weak.lock();
            if (!passed || !self || !self->navigationController()) return;
            self->navigationController()->pushViewController(OtherUsersHomeVC::initWithUserModel(member), true);
        },
        view());
}

void CampaignDonationSBaseVC::gotoPersonalCenterButtonAction() {
    if (!itemModel) return;
    auto organiser = itemModel->owner();
    const auto me = UserModel::sharedUser()->userId();
    if (organiser->userId() && me && *organiser->userId() == *me) return;
    // The owner pointer refers to the campaign's own record, so the name written here stays on the
    // campaign after the page is opened.
    organiser->nickName = organiser->true_name;
    openMember(organiser);
}

void CampaignDonationSBaseVC::gotoCommentPersonalCenter(const Value& member) {
    const std::string id = member["userid"].stringValue();
    // With nobody signed in, the own id counts as empty, so any member with an id can still be
    // opened and only one without an id is skipped.
    if (id == UserModel::sharedUser()->userId().value_or("")) return;
    auto person = std::make_shared<BasicUserModel>();
    person->setUserId(id);
    person->signature = member["declaration"].stringValue();
    person->userImage = member["usr_img"].stringValue();
    person->nickName = member["nickName"].stringValue();
    person->setUserName(member["true_name"].stringValue());
    openMember(person);
}

// --- The comment bar --------------------------------------------------------------------------------

void CampaignDonationSBaseVC::textViewDidBeginEditing() {
    // The notice is shown at the first typing and then no more, as long as the stored flag
    // remains. The key comes from CommentBaseVC, so the flag is shared with whatever else uses
    // that key.
    auto defaults = UserDefaults::standard();
    const std::string key = CommentBaseVC::rulesShownKey();
    if (defaults->boolForKey(key)) return;
    Tool::alertWithTitle("请您注意言辞", "发送色情或者其他不良信息的用户，如被核实，其账号将被封禁", "确认", std::nullopt);
    (void)defaults->setBool(true, key);
    defaults->synchronize();
}

void CampaignDonationSBaseVC::growingTextViewDidChange(GrowingTextView& field) {
    SendMessageBaseViewController::growingTextViewDidChange(field);
    // The base handles the change first, and the text is then held to kCommentLimit.
    capTypedText(field, kCommentLimit);
}

void CampaignDonationSBaseVC::keyboardWillShow(const Notification& notification) {
    SendMessageBaseViewController::keyboardWillShow(notification);
    // The hint is hidden through its alpha, and keyboardWillHide brings it back only over an empty
    // field.
    placeHolderView->setAlpha(0);
    messageBarRightView->setHidden(true);
    sendMessageBtn()->setHidden(false);
    messageTextView()->setBackgroundColor(Color::white());
}

void CampaignDonationSBaseVC::keyboardWillHide(const Notification& notification) {
    SendMessageBaseViewController::keyboardWillHide(notification);
    // A comment on its way stays in the field until it is answered; other unsent text is dropped.
    if (!commentGuard_.pending()) messageTextView()->setText("");
    // A comment still waiting for its answer is left in the field, and the hint must not be drawn
    // across it.
    placeHolderView->setAlpha(messageTextView()->text().empty() ? 1 : 0);
    messageBarRightView->setHidden(false);
    sendMessageBtn()->setHidden(true);
    messageTextView()->setBackgroundColor(Color::clear());
}

bool CampaignDonationSBaseVC::sendMessageBtnDidTapped() {
    sendMessageBtnDidPressed();
    // Sending is handled completely by the call above, so the answer is false in every case.
    return false;
}

void CampaignDonationSBaseVC::sendMessageBtnDidPressed() {
    if (!itemModel) return;
    // Taken before the text is read, so a second tap while a comment is out ends here and cannot
    // post it twice.
    auto ticket = commentGuard_.begin();
    if (!ticket) return;
    // The text is taken before anything can clear it (the keyboard going down, a login screen).
    const std::string text = messageTextView()->text();
    // The base is named explicitly: a plain call would reach this class's override, which calls
    // this method again without end. A false answer stops the sending.
    if (!SendMessageBaseViewController::sendMessageBtnDidTapped()) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Shared by a refused login and a failed post. The ticket is failed first, so the guard is
    // released even if the screen has gone. The text is put back after sendTextFail, and the hint
    // is hidden because the field is no longer empty.
    auto restore = [weak, text, ticket = *ticket] {
        ticket.failed();
        auto self = std::static_pointer_cast<CampaignDonationSBaseVC>(weak.lock());
        if (!self) return;
        self->sendTextFail();
        self->messageTextView()->setText(text);
        self->placeHolderView->setAlpha(0);
    };
    UserModel::sharedUser()->operationAuthorizeWithFinishBlock([weak, text, restore, ticket = *ticket](bool passed) {
        auto self = std::static_pointer_cast<CampaignDonationSBaseVC>(weak.lock());
        // A login answer that arrives after the ticket has ended is dropped instead of posting the
        // comment late.
        if (!self || ticket.ended()) return;
        if (!passed) return restore();
        // Lowering the keyboard runs keyboardWillHide, which spares the text because the guard is
        // still pending at this moment.
        self->view()->endEditing(true);
        ProgressOverlay::showAddedTo(*self->view(), true)->setDimBackground(true);
        self->messageTextView()->setHidden(true);
        self->itemModel->postComment(text, [weak, restore, ticket](const Value& answer, const std::optional<Error>& error) {
            auto screen = std::static_pointer_cast<CampaignDonationSBaseVC>(weak.lock());
            if (!screen) return;
            ProgressOverlay::hideAllFor(*screen->view(), true);
            // The field was hidden for the time of the request and comes back before the outcome
            // is looked at, so both paths find it visible.
            screen->messageTextView()->setHidden(false);
            if (error) {
                restore();
                NetController::showAlertForError(*error);
                return;
            }
            ticket.succeeded();
            screen->messageTextView()->setPlaceholder("");
            screen->sendTextEnd();
            // The bar is empty again: the next comment can go.
            screen->commentGuard_.rearm();
            // Counted up locally, so the title moves from 4 to 5 without loading the campaign
            // again.
            screen->itemModel->commentCounts += 1;
            screen->rightBarButton->setTitle(format("%ld条评论", screen->itemModel->commentCounts));
            if (screen->messageTextView()->text().empty()) screen->placeHolderView->setAlpha(1);
            Toast::show(*screen->view(), rewardMessage("评论成功", answer), 1.5, ToastPosition::Center);
        });
    });
}

// --- Sharing out ------------------------------------------------------------------------------------

void CampaignDonationSBaseVC::shareButtonDidBut() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The index passed back is a position in campaignTargets, not among the installed apps;
    // DidTapOnItemAtIndex translates it.
    shareSheet = ShareOutSheet::show(
        *this, campaignTargets(),
        [weak](long index) {
            if (auto self = std::static_pointer_cast<CampaignDonationSBaseVC>(weak.lock())) self->DidTapOnItemAtIndex(index);
        },
        {}, kShareSheetCaption);
}

void CampaignDonationSBaseVC::DidTapOnItemAtIndex(long index) {
    if (!itemModel || index < 0 || index >= static_cast<long>(campaignTargets().size())) return;
    const std::string id = itemModel->redirect_param.value_or("");
    // The campaign's id and type are stored in two shared places before the sender starts, and
    // this happens even when the chosen app turns out to be missing. The cache may be absent and
    // is tested; the defaults object is used directly.
    if (auto cache = CUserInfoDTO::instance()) cache->setShareDic(Value::dictionary({{"id", id}, {"type", "COLL"}}));
    auto defaults = USerDefalut::shareInstance();
    defaults->setShareBeansType(Value("COLL"));
    defaults->setBeansTypeId(Value(id));
    // The sender works by the installed targets' order.
    const auto installed = ShareOutSheet::installedTargets();
    const std::string& icon = campaignTargets()[static_cast<std::size_t>(index)].icon;
    // Matches by icon to turn the page's index into the sender's. If only weixin and qqpenguin
    // were installed, in that order, a tap on "QQ好友" at index 3 would be sent as index 1.
    for (std::size_t i = 0; i < installed.size(); ++i) {
        if (installed[i].icon == icon) return ShareOutSheet::shareItem(itemModel, static_cast<long>(i), &shareHolder_);
    }
    // Every target is offered; one whose app is missing says so rather than doing nothing.
    Tool::showTipsOnViewWithText(format("您尚未安装%s", appNameOf(icon).c_str()));
}

}  // namespace kv

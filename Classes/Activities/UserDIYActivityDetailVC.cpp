/*
 * Shows one DIY activity with its pictures, introduction and a paged list of shares. updateDate
 * draws what the model already holds and then requests page one; load() is the single place where
 * answers change the list, the page counter and the spinner, after which refreshView redoes the
 * header and the table reloads. A pull on the table reaches the page through the pulling engine,
 * which needs the scroll events forwarded to it. Opening a share and publishing pass the login
 * gate first. The shared state is sPage, the next page to ask for, pending_, and sharesKnown_.
 */
#include "Activities/UserDIYActivityDetailVC.h"

#include "Activities/ActivityPicturePager.h"
#include "Activities/ActivitysReleaseVC.h"
#include "Activities/UserDIYActivityBaseCell.h"
#include "ui/Toast.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NetController.h"
#include "Foundation/NetConnection.h"
#include "Home/TemplateModel.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "Items/DonationModel.h"
#include "Shell/UserModel.h"
#include "Support/ComplainViewController.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

namespace kv {

namespace {

// The service's own reason for refusing the list; empty when it gave none or
// the failure was not the service's (the connection, an unreadable answer).
std::string serviceMessage(const std::optional<Error>& error) {
    if (!error || error->domain != kKovantoErrorDomain) return {};
    if (error->userInfo[kKovantoErrorOriginKey] != Value("service")) return {};
    // The general text says nothing specific, so it counts as no reason and load() shows its own
    // tip instead.
    if (error->localizedDescription == kGeneralErrorText) return {};
    return error->localizedDescription;
}

}  // namespace

UserDIYActivityDetailVC::~UserDIYActivityDetailVC() {
    // The engine holds a pointer back to this page and may be kept alive elsewhere. It does not
    // exist if the view was never loaded.
    if (pullingDelegate) pullingDelegate->setDelegate(nullptr);
}

std::shared_ptr<TemplateModel> UserDIYActivityDetailVC::activity() const {
    // Null when itemModel is unset or of another type; the callers here check for that before
    // reading from it.
    return std::dynamic_pointer_cast<TemplateModel>(itemModel);
}

void UserDIYActivityDetailVC::viewDidLoad() {
    // Creates the table, header and buttons that the rest of this method uses.
    UserDIYActivityBaseVC::viewDidLoad();
    setTitle("活动详情");
    activityTableView->setDataSource(this);
    activityTableView->setDelegate(this);
    pullingDelegate = PullingDelegate::initWithTableView(activityTableView, 0);
    pullingDelegate->setDelegate(this);
    titleView = std::make_shared<ActivityPicturePager>(Rect{0, 0, 320, kBannerHeight});
    headerView->addSubview(titleView);
    // The page owns the buttons and the buttons own these handlers, so a strong pointer in them
    // would keep the page alive for good.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<UserDIYActivityDetailVC>(weak.lock()); };
    actionButton->addTarget([self](Control&) { if (auto s = self()) s->applyButtonAction(); }, ControlEvents::TouchUpInside);
    rightBarButton->addTarget([self](Control&) { if (auto s = self()) s->reviewUserListButtonAction(); },
                              ControlEvents::TouchUpInside);
    updateDate();
}

// Can be called before the view is loaded: each of the three steps then finds its view missing and
// does nothing.
void UserDIYActivityDetailVC::updateDate() {
    reloadImages();
    refreshView();
    requestDataSource();
}

void UserDIYActivityDetailVC::reloadImages() {
    auto diy = activity();
    // Without pictures the pager gets an empty list, so none of an earlier activity's remain.
    if (titleView) titleView->reloadImages(diy && diy->detailImgUrls ? *diy->detailImgUrls : std::vector<std::string>());
}

void UserDIYActivityDetailVC::updateActivityButtonStatus() {
    auto diy = activity();
    // Just the state "ON" allows publishing; any other state, or no activity at all, shows "活动结束"
    // (activity over) on a disabled button.
    const bool open = diy && diy->state == "ON";
    actionButton->setTitle(open ? "我要发布" : "活动结束");
    actionButton->setEnabled(open);
}

void UserDIYActivityDetailVC::refreshView() {
    // No label means the view is not loaded yet.
    if (!titleLabel) return;
    updateActivityButtonStatus();
    auto diy = activity();
    titleLabel->setText(diy ? diy->name : "");
    setImageWithURL(avatarImageView, diy ? diy->organizerImg : "", Image::named("default_avatar"));
    nickNameLabel->setText(diy ? diy->organizer : "");
    storyLabel->setText(diy ? diy->introduction : "");
    // No count before the service told one: a refused first page is told by its tip, not as "所有分享:0".
    commentCountLabel->setText(sharesKnown_ ? format("所有分享:%ld", static_cast<long>(dataSource().size()))
                                            : std::string());
    // The number is that of the shares loaded so far, not a total from the service: a page of 10
    // followed by one of 5 shows 10, then 15.
    commentCountLabel->setHidden(!sharesKnown_);
    rightBarButton->setTitle("举报");
    // Comes last because the heights depend on the introduction set above.
    layoutView();
}

void UserDIYActivityDetailVC::layoutView() {
    // Heights are worked out anew each time, so a second pass adds nothing.
    const Rect story = storyLabel->frame();
    // The width stays fixed and 1e6 leaves the height practically free. For an introduction at y
    // 86 that needs 40, the button lands at 138, the count line at 184, and the header is 214
    // high; an empty one takes no height and pulls everything up by 40.
    const double height = storyLabel->text().empty() ? 0 : storyLabel->sizeThatFits({story.size.width, 1e6}).height;
    storyLabel->setFrame({story.origin.x, story.origin.y, story.size.width, height});
    const double buttonY = story.origin.y + height + 12;
    actionButton->setFrame({10, buttonY, 300, 38});
    commentCountLabel->setFrame({10, buttonY + 46, 250, 24});
    commentLoadingView->setFrame({280, buttonY + 46, 24, 24});
    headerView->setFrame({0, 0, 320, buttonY + 76});
    // Set again because the table takes up a header's new height when the header is assigned, not
    // when its frame changes.
    activityTableView->setTableHeaderView(headerView);
}

// --- The shares -------------------------------------------------------------------------------------

void UserDIYActivityDetailVC::requestDataSource() {
    if (!activityTableView) return;
    // The rows stay until the first page replaces them, so a failed refresh loses nothing.
    sPage = 1;
    load(sPage, true);
}

// sPage already names the next page, since load() raises it after a page that brought shares.
void UserDIYActivityDetailVC::requestMoreDataSource() { load(sPage, false); }

void UserDIYActivityDetailVC::load(long page, bool replace) {
    auto diy = activity();
    // A further page is refused while a request runs, so a repeated pull cannot append the same
    // page twice. A refresh goes ahead regardless, as it starts the list over.
    if (!diy || (pending_ && !replace)) return;
    pending_ = true;
    commentLoadingView->setHidden(false);
    commentLoadingView->startAnimating();
    std::weak_ptr<ViewController> weak = weak_from_this();
    DonationModel::getDIYActivitysWithID(diy->templateId, page, [weak, replace, page](const auto& list,
                                                                                      const auto& error) {
        auto self = std::static_pointer_cast<UserDIYActivityDetailVC>(weak.lock());
        if (!self) return;
        // An earlier page answering after a refresh started over is not this list's any more.
        if (!replace && page != self->sPage) return;
        // A dropped answer has returned before this point and so leaves the flag and spinner to
        // the newer request. For example, page 3 is asked for and a refresh sets sPage to 1, then
        // its answer to 2: the late page 3 matches neither.
        self->pending_ = false;
        self->commentLoadingView->stopAnimating();
        self->commentLoadingView->setHidden(true);
        // No list means failure, unlike an empty list. The service's own reason is preferred to
        // the two fixed tips. After a failed further page sPage is unchanged, so the next pull
        // asks for that page again.
        if (!list) {
            const std::string said = serviceMessage(error);
            Toast::show(*self->view(), !said.empty() ? said : replace ? kRefreshFailedTip : kMoreFailedTip, 1.5,
                        ToastPosition::Center);
            return;
        }
        // Set before refreshView below, so an empty first page is shown as a count of 0.
        self->sharesKnown_ = true;
        if (list->empty()) {
            // The service has none (left): a first page says so by an empty list.
            if (replace) self->setDataSource({});
        } else {
            // Raised for a page with shares only; after an empty one a later pull asks for the
            // same number again and can pick up shares added since.
            self->sPage += 1;
            auto shares = replace ? *list : self->dataSource();
            if (!replace) shares.insert(shares.end(), list->begin(), list->end());
            self->setDataSource(std::move(shares));
        }
        // The header's count reads dataSource(), so this has to follow setDataSource.
        self->refreshView();
        self->activityTableView->reloadData();
    });
}

// The request answers later, yet the pulling engine is told at once that loading is finished; from
// then on the spinner in the header shows the progress. The engine is thus released even when
// load() refuses to start.
void UserDIYActivityDetailVC::refreshData() {
    requestDataSource();
    reloadData();
}

void UserDIYActivityDetailVC::loadMoreData() {
    requestMoreDataSource();
    reloadData();
}

void UserDIYActivityDetailVC::reloadData() {
    // Ends the pull and does not reload the table, which load() does when shares arrive. The weak
    // pointer covers the engine being gone by the time the task runs.
    dispatch::main([weak = std::weak_ptr<PullingDelegate>(pullingDelegate)] {
        if (auto engine = weak.lock()) engine->dataSourceDidFinishedLoading();
    });
}

bool UserDIYActivityDetailVC::reloadWithPullingType(int type) {
    // Type 0 is the refresh; any other value loads a further page.
    if (type == 0) refreshData();
    else loadMoreData();
    return true;
}

// This page is the table's delegate, so the engine learns of scrolling just through this method
// and the next; without them a pull would go unnoticed.
void UserDIYActivityDetailVC::scrollViewDidScroll(ScrollView& scrollView) { pullingDelegate->scrollViewDidScroll(scrollView); }

void UserDIYActivityDetailVC::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    pullingDelegate->scrollViewDidEndDragging(scrollView, willDecelerate);
}

std::shared_ptr<TableViewCell> UserDIYActivityDetailVC::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<UserDIYActivityBaseCell>(table.dequeueReusableCell(UserDIYActivityBaseCell::kReuseIdentifier));
    // A new cell carries the same reuse identifier by default, so later calls can get it back from
    // the table.
    if (!cell) cell = std::make_shared<UserDIYActivityBaseCell>();
    const auto& shares = dataSource();
    if (indexPath.row >= 0 && indexPath.row < static_cast<long>(shares.size()))
        cell->setItem(shares[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

void UserDIYActivityDetailVC::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath&) {
    // The cell paints its own background with patternBackgroundView, so the standard one is
    // removed.
    cell.setBackgroundView(nullptr);
    cell.setBackgroundColor(Color::clear());
}

std::string UserDIYActivityDetailVC::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataSource().size())) return {};
    const auto& share = *dataSource()[static_cast<std::size_t>(indexPath.row)];
    // The share's id comes first, then the donation's: without a shareId, a donationId of 7 gives
    // "share:7".
    return "share:" + share.shareId.value_or(share.donationId.value_or(""));
}

void UserDIYActivityDetailVC::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataSource().size())) return;
    // The share itself is captured, not its row, so a refresh during the login cannot swap in
    // another record.
    auto share = dataSource()[static_cast<std::size_t>(indexPath.row)];
    std::weak_ptr<ViewController> weak = weak_from_this();
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak, share](bool passed) {
            auto self = weak.lock();
            if (!passed || !self || !self->navigationController()) return;
            auto detail = MoreDonationDetailViewController::initWithItemModel(share);
            detail->setIsDIY(true);
            self->navigationController()->pushViewController(detail, true);
        },
        view());
}

// --- Publishing and reporting -----------------------------------------------------------------------

void UserDIYActivityDetailVC::applyButtonAction() {
    auto diy = activity();
    if (!diy) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak, diy](bool passed) {
            auto self = weak.lock();
            if (!passed || !self || !self->navigationController()) return;
            auto form = ActivitysReleaseVC::init();
            form->templateId = diy->templateId;
            form->shaPutUrl = diy->shaPutUrl;
            form->reqPutUrl = diy->reqPutUrl;
            form->shaRedirectStatus = diy->shaRedirectStatus;
            form->reqRedirectStatus = diy->reqRedirectStatus;
            // Set before the push, along with the template id and addresses, so the form is
            // complete when it appears.
            form->superVC = self;
            self->navigationController()->pushViewController(form, true);
        },
        view());
}

// Runs from the bar button titled "举报" (report) and opens the complaint form prefilled with this
// activity. The activity's id travels in key, while bconentid stays empty.
void UserDIYActivityDetailVC::reviewUserListButtonAction() {
    auto diy = activity();
    if (!diy) return;
    auto form = ComplainViewController::initWithNibName("ComplainViewController", std::nullopt);
    form->buserid = diy->organizer;
    form->bturename = "发布员";
    form->bconentid = "";
    form->key = diy->templateId;
    form->type = "ACT_DETAIL";
    form->bcontent = diy->introduction;
    form->index = ComplainViewController::kActivityTextIndex;
    if (auto* navigation = navigationController()) navigation->pushViewController(form, true);
}

}  // namespace kv

/*
 * Builds a grouped settings table from one static list of titles and member-function pointers, and
 * runs the pointer of the row that is chosen. Several actions just push a screen; the version
 * check and the logout show an overlay, wait for an answer and come back through a weak pointer. A
 * logout passes a confirmation, then a guard, then UserModel, and on success clears cached values
 * and leads back to the first tab.
 */
#include "Support/MoreViewController.h"

#include "Foundation/NetController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/USerDefalut.h"
#include "Personal/MyFocusedItemsViewController.h"
#include "Publishing/publishShareViewController.h"
#include "Shell/AppDelegate.h"
#include "Shell/CheckUpdateSysConstant.h"
#include "Shell/TavorTabBarController.h"
#include "Shell/UserModel.h"
#include "Shell/invitationFriendsVC.h"
#include "Support/AboutUsViewController.h"
#include "Support/AppealViewController.h"
#include "Support/ReportContents.h"
#include "foundation/Bundle.h"
#include "foundation/Dispatch.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "Foundation/LoadingOverlay.h"

namespace kv {

namespace {
constexpr const char kCellIdentifier[] = "MoreCell";

// An empty text leaves the overlay without a caption. The callers take it down with hideAllFor
// once their answer arrives.
void showDimmedOverlay(View& view, const std::string& text = {}) {
    auto overlay = ProgressOverlay::showAddedTo(view, true);
    overlay->setDimBackground(true);
    if (!text.empty()) setLoadingPageText(*overlay, text);
}
}  // namespace

std::shared_ptr<MoreViewController> MoreViewController::instantiateInitialViewController() {
    auto screen = std::make_shared<MoreViewController>();
    screen->setTitle("设置");
    return screen;
}

MoreViewController::~MoreViewController() {
    // The table was given plain pointers to this controller. They are cleared so that a table
    // still held elsewhere does not call into a destroyed object.
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

// Outer entries are sections, inner ones are rows. The counts, the cells and the choice all read
// this table, so a row is added or moved here alone. It is built once, and the returned reference
// stays valid.
const std::vector<std::vector<MoreViewController::Row>>& MoreViewController::rows() {
    static const std::vector<std::vector<Row>> table = {
        {{"我的收藏", &MoreViewController::myFocusedAction},
         {"举报列表", &MoreViewController::reportListButtonAction},
         {"申诉列表", &MoreViewController::appealListButtonAction}},
        {{"意见反馈", &MoreViewController::feedbackButtonAction},
         {"短信邀请好友", &MoreViewController::inviteNewFriendFromSMSButtonAction},
         {"扫码下载", &MoreViewController::dimensionalCodeScanButtonAction}},
        {{"检查更新", &MoreViewController::isUpdateVersion},
         {"关于Kovanto", &MoreViewController::aboutKovantoButtonAction}},
        {{"退出登录", &MoreViewController::logoutButtonAction}},
    };
    return table;
}

void MoreViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    tableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Grouped);
    tableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    tableView->setBackgroundColor(Color::rgb(245, 240, 235));
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    view()->addSubview(tableView);
}

long MoreViewController::numberOfSections(TableView&) { return static_cast<long>(rows().size()); }

long MoreViewController::numberOfRows(TableView&, long section) {
    // A section outside the table counts as having no rows instead of indexing past the end.
    if (section < 0 || section >= static_cast<long>(rows().size())) return 0;
    return static_cast<long>(rows()[static_cast<std::size_t>(section)].size());
}

// Section 1, row 0 gives "menu:意见反馈"; an index outside the table gives an empty string.
std::string MoreViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(rows().size())) return {};
    const auto& section = rows()[static_cast<std::size_t>(indexPath.section)];
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(section.size())) return {};
    return std::string("menu:") + section[static_cast<std::size_t>(indexPath.row)].title;
}

// There is no range check here: the index path must lie within the counts given by
// numberOfSections and numberOfRows.
std::shared_ptr<TableViewCell> MoreViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kCellIdentifier);
    const auto& row = rows()[static_cast<std::size_t>(indexPath.section)][static_cast<std::size_t>(indexPath.row)];
    cell->textLabel()->setText(row.title);
    // The logout row is recognised by its action, so it keeps its look if its title or place
    // changes. Alignment and accessory are set in both cases because a reused cell still carries
    // those of its previous row.
    const bool isLogout = row.action == &MoreViewController::logoutButtonAction;
    cell->textLabel()->setTextAlignment(isLogout ? TextAlignment::Center : TextAlignment::Left);
    cell->setAccessoryType(isLogout ? TableViewCellAccessoryType::None
                                    : TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

// The range is checked before the lookup, then the row's member function runs on this object:
// section 2, row 0 runs isUpdateVersion.
void MoreViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (indexPath.section < 0 || indexPath.section >= numberOfSections(table)) return;
    const auto& section = rows()[static_cast<std::size_t>(indexPath.section)];
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(section.size())) return;
    (this->*section[static_cast<std::size_t>(indexPath.row)].action)();
}

void MoreViewController::push(const std::shared_ptr<ViewController>& screen) {
    // Outside a navigation controller the screen is simply dropped.
    if (auto* navigation = navigationController()) navigation->pushViewController(screen, true);
}

void MoreViewController::isUpdateVersion() {
    showDimmedOverlay(*view(), "检测更新");
    auto gate = std::make_shared<CheckUpdateSysConstant>();
    // The installed version has to be in place before the check starts.
    gate->installedVersion = Bundle::main().shortVersion();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The callback holds the gate, which has no other owner once this method returns and is needed
    // again for the update alerts. The page is held weakly, and if it has gone the outcome is
    // dropped.
    gate->goCheckVersionUpdateWithFinishBlock(
        [weak, gate](CheckUpdateSysConstant::Outcome outcome, const Value& answer) {
            auto self = weak.lock();
            if (!self) return;
            ProgressOverlay::hideAllFor(*self->view(), true);
            switch (outcome) {
                case CheckUpdateSysConstant::Outcome::ForcedUpdate:
                    gate->showForceUpdateAlertViewWithUpdateDict(answer);
                    break;
                case CheckUpdateSysConstant::Outcome::OptionalUpdate:
                    gate->showUnForceUpdateAlertViewWithUpdateDict(answer);
                    break;
                case CheckUpdateSysConstant::Outcome::UpToDate:
                    Tool::showTipsOnViewWithText("已是最新版本");
                    break;
                // This page adds no message of its own for a failed check; the overlay is already
                // down.
                case CheckUpdateSysConstant::Outcome::Failed:
                    break;
            }
        });
}

void MoreViewController::logoutButtonAction() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    SimplifyAlertView::alertWithTitle(
        "", "确认退出登陆吗？",
        [weak](long buttonIndex) {
            auto self = std::static_pointer_cast<MoreViewController>(weak.lock());
            // Only index 1, the confirming button, goes on to log out.
            if (!self || buttonIndex != 1) return;
            // The guard is taken after the confirmation, so cancelling the alert does not hold it.
            // Without a ticket no logout request starts.
            auto ticket = self->logoutGuard_.begin();
            if (!ticket) return;
            showDimmedOverlay(*self->view());
            UserModel::sharedUser()->logoutWithFinishedBlock(
                [weak, ticket = *ticket](bool success, const std::optional<Error>& error) {
                    // Settled before the page is looked up, so the guard learns the outcome
                    // whether or not the page still exists. A failure is also reported without the
                    // page, as its alert does not need it.
                    ticket.finish(success);
                    auto self = std::static_pointer_cast<MoreViewController>(weak.lock());
                    if (self) ProgressOverlay::hideAllFor(*self->view(), true);
                    if (!success) {
                        // The member stays logged in; say why the logout failed.
                        if (error) NetController::showAlertForError(*error);
                        return;
                    }
                    if (!self) return;
                    self->logoutSucceeded();
                    // This tab stays: a member who logs in again may log out again.
                    self->logoutGuard_.rearm();
                });
        },
        "取消", {Value("确认")});
}

// Overwrites the cached member values with empty ones and records the logout as the string "YES"
// before the tip appears. The way back to the first tab starts only when the tip is answered.
void MoreViewController::logoutSucceeded() {
    auto defaults = USerDefalut::shareInstance();
    defaults->setCellstr(Value());
    defaults->setReceiveName(Value());
    defaults->setPhone(Value());
    defaults->setShareOwn(Value());
    defaults->setApplyOwn(Value());
    defaults->setRank(Value());
    defaults->setIsLogout(Value("YES"));
    SimplifyAlertView::alertWithTitle(
        "注销成功", std::nullopt,
        [](long) {
            // The navigation is queued on the main queue and not run inside the alert's own
            // handler. The pop is not animated, so the stack is already at its root when the tab
            // changes; a missing screen, navigation controller or tab bar skips just its own step.
            dispatch::main([] {
                auto app = AppDelegate::shared();
                if (auto current = app->currentViewController()) {
                    if (auto* navigation = current->navigationController())
                        navigation->popToRootViewControllerAnimated(false);
                }
                if (auto tab = app->tab()) tab->setSelectedIndex(0);
            });
        },
        "确定");
}

void MoreViewController::inviteNewFriendFromSMSButtonAction() { push(invitationFriendsVC::init()); }

void MoreViewController::dimensionalCodeScanButtonAction() {
    push(DimensionalCodeScanViewController::initWithNibName("DimensionalCodeScanViewController"));
}

// The form opens only after the authorization passes. The page is held weakly meanwhile, so an
// answer that comes after it has gone opens nothing.
void MoreViewController::feedbackButtonAction() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak](bool passed) {
            auto self = std::static_pointer_cast<MoreViewController>(weak.lock());
            if (!self || !passed) return;
            auto form = publishShareViewController::init();
            // The same value that the feedback button of OurInfoPlateViewController sets, so both
            // entrances open the form in the same mode.
            form->publicType = 2;
            self->push(form);
        },
        view());
}

void MoreViewController::reportListButtonAction() { push(ReportContents::init()); }

void MoreViewController::appealListButtonAction() { push(AppealContents::init()); }

void MoreViewController::myFocusedAction() { push(MyFocusedItemsViewController::init()); }

void MoreViewController::aboutKovantoButtonAction() { push(AboutUsViewController::init()); }

}  // namespace kv

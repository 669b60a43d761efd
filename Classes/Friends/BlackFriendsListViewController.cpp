/*
 * Shows the members the logged-in user has blocked, fetches them in pages of ten and takes one off
 * after a confirmation. requestPage asks for the page after sPage, and its answer fills
 * mDataArray, which the row methods read. A removal takes three steps: commitEditingStyle keeps
 * the member in modelData and shows the alert, the alert's button sends the request, and the
 * service's agreement erases the row. pending_ keeps page requests from overlapping, while
 * removeGuard_ decides whether a removal may start.
 */
#include "Friends/BlackFriendsListViewController.h"

#include <algorithm>

#include "Foundation/ErrorText.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Items/ShareModel.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"

namespace kv {

namespace {
constexpr const char kCellIdentifier[] = "RequestCell";
}

std::shared_ptr<BlackFriendsListViewController> BlackFriendsListViewController::initWithNibName() {
    return std::make_shared<BlackFriendsListViewController>();
}

BlackFriendsListViewController::BlackFriendsListViewController() : ItemTableViewController(0) {}

void BlackFriendsListViewController::viewDidLoad() {
    ItemTableViewController::viewDidLoad();
    setTitle("黑名单列表");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    tableView()->setRowHeight(kRowHeight);
    tableView()->setSeparatorStyle(TableViewSeparatorStyle::SingleLine);
    // The handler is kept by this controller's own navigation item, so a strong pointer here would
    // make the two keep each other alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem()->setRightBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<BlackFriendsListViewController>(weak.lock()))
                self->tableView()->setEditing(!self->tableView()->isEditing(), true);
        },
        "delete_image_05", "nav_fliter_line", true));
    requestPage(true);
}

void BlackFriendsListViewController::requestPage(bool replace) {
    // A request made while another page is on its way is dropped, not queued. Otherwise two calls
    // would both read the same sPage and append the same page twice.
    if (pending_) return;
    pending_ = true;
    auto me = UserModel::sharedUser();
    // sPage moves only when a page with members arrives. At 0 this asks for page 1; once that
    // comes sPage is 1 and the next call asks for 2. If page 2 is empty or fails, sPage stays 1
    // and 2 is asked for again.
    const long page = sPage + 1;
    const Value parameters = Value::dictionary({{"ticket", me->ticket().value_or("")},
                                                {"userId", me->userId().value_or("")},
                                                {"sPage", page},
                                                {"pageSize", "10"}});
    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    ShareModel::getBlackFriendsList(
        parameters, [weak, page, replace](const std::optional<std::vector<std::shared_ptr<UserModel>>>& members) {
            auto self = std::static_pointer_cast<BlackFriendsListViewController>(weak.lock());
            if (!self || !self->pending_) return;
            self->pending_ = false;
            ProgressOverlay::hideAllFor(*self->view(), true);
            // A refused page is said: an unchanged or empty list alone reads as "nobody blocked".
            if (!members) Tool::showTipsOnViewWithText(kGeneralErrorText);
            // Leaving before the lines below keeps both sPage and the rows as they were, even when
            // replace is set.
            if (!members || members->empty()) return;
            self->sPage = page;
            if (replace) self->mDataArray.clear();
            self->mDataArray.insert(self->mDataArray.end(), members->begin(), members->end());
            self->tableView()->reloadData();
        });
}

void BlackFriendsListViewController::refreshData() { reloadData(); }

void BlackFriendsListViewController::loadMoreData() {
    requestPage(false);
    reloadData();
}

std::string BlackFriendsListViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(mDataArray.size())) return {};
    return "member:" + mDataArray[static_cast<std::size_t>(indexPath.row)]->userId().value_or("");
}

std::shared_ptr<TableViewCell> BlackFriendsListViewController::cellForRow(TableView& table,
                                                                          const IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->textLabel()->setFont(Font::system(14));
    // A negative row turns into a huge unsigned number, so the single upper bound check covers
    // both ends and such a row gets an empty text.
    const auto index = static_cast<std::size_t>(indexPath.row);
    cell->textLabel()->setText(index < mDataArray.size() ? mDataArray[index]->true_name.value_or("") : "");
    return cell;
}

void BlackFriendsListViewController::commitEditingStyle(TableView&, TableViewCellEditingStyle,
                                                        const IndexPath& indexPath) {
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (index >= mDataArray.size()) return;
    // Only remembers the member; the row stays in the table until the service agrees to the
    // removal.
    modelData = mDataArray[index];
    auto self = std::static_pointer_cast<BlackFriendsListViewController>(shared_from_this());
    std::make_shared<AlertView>("提示", "确定要删除吗?", self, std::string("取消"), std::vector<std::string>{"确定"})
        ->show();
}

void BlackFriendsListViewController::alertViewClickedButtonAtIndex(AlertView&, long buttonIndex) {
    // Index 1 is "确定". These checks come before begin() so that no ticket is taken for a removal
    // that will not be sent.
    if (buttonIndex != 1 || !modelData) return;
    auto ticket = removeGuard_.begin();
    if (!ticket) return;
    // The answer works with this copy, since modelData may point to another member by the time it
    // arrives.
    auto member = modelData;
    auto me = UserModel::sharedUser();
    ProgressOverlay::showAddedTo(*view(), true);
    const Value parameters = Value::dictionary({{"ticket", me->ticket().value_or("")},
                                                {"userId", me->userId().value_or("")},
                                                {"blackUserId", member->userId().value_or("")}});
    std::weak_ptr<ViewController> weak = weak_from_this();
    ShareModel::deleBlackFriends(parameters, [weak, member, ticket = *ticket](const Value& answer, bool ok) {
        // The ticket is finished before the controller is looked up, so it is settled even if the
        // page has closed.
        ticket.finish(ok);
        auto self = std::static_pointer_cast<BlackFriendsListViewController>(weak.lock());
        if (!self) return;
        ProgressOverlay::hideAllFor(*self->view(), true);
        if (!ok) return;
        // The member leaves the list: another can be taken off.
        self->removeGuard_.rearm();
        auto& rows = self->mDataArray;
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) {
            // Matching by id finds the member even if the list now holds a new object for him. The
            // check for a present id matters because two missing ids compare equal, which would
            // pick a wrong row.
            return r == member || (r->userId() && r->userId() == member->userId());
        });
        if (it == rows.end()) return;
        // The position is taken before erase, which invalidates the iterator. The array shrinks
        // before deleteRows because numberOfRows reports its size to the table.
        const long row = static_cast<long>(it - rows.begin());
        rows.erase(it);
        self->tableView()->deleteRows({IndexPath{0, row}}, TableViewRowAnimation::Fade);
        Tool::showTipsOnViewWithText(successText(answer["msg"], "已移出黑名单"));
    });
}

}  // namespace kv

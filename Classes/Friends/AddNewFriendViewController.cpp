/*
 * Runs a paged member search and shows the matches as rows under a fixed search bar. loadView adds
 * the bar, and viewDidLoad then shrinks the table to start below it. The button, the return key
 * and both pulls end in search, whose answer replaces or extends the results and reloads the
 * table. The row methods work from those results, and selecting a row copies its record into a new
 * model for the member's page.
 */
#include "Friends/AddNewFriendViewController.h"
#include "Friends/FriendRows.h"

#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Shell/UserModel.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"

namespace kv {

namespace {
constexpr const char kRowIdentifier[] = "FriendCell";
Color barColor() { return Color::rgb(245, 240, 235); }
}  // namespace

const std::shared_ptr<View>& AddNewFriendViewController::sectionHeaderView() {
    if (sectionHeaderView_) return sectionHeaderView_;
    sectionHeaderView_ = std::make_shared<View>(Rect{-1, 0, Screen::bounds().size.width + 2, kBarHeight});
    sectionHeaderView_->setBackgroundColor(barColor());
    auto prompt = std::make_shared<Label>(Rect{20, 5, 300, 30});
    prompt->setText("请输入对方用户名/昵称");
    prompt->setFont(Font::system(16));
    prompt->setTextColor(Color::black());
    prompt->setBackgroundColor(Color::clear());
    sectionHeaderView_->addSubview(prompt);
    searchTextField = std::make_shared<TextField>();
    // The prompt ends at 5 + 30 = 35, so the field starts at 40 and ends at 75, inside the bar's
    // 82 points.
    searchTextField->setFrame({20, prompt->frame().maxY() + 5, 235, 35});
    searchTextField->setBorderStyle(TextBorderStyle::None);
    searchTextField->setTextColor(Color::black());
    searchTextField->setFont(Font::system(16));
    searchTextField->setBackgroundColor(Color::white());
    insetFieldText(*searchTextField);
    UIViewDraw::drawCommonBorderStyle(*searchTextField);
    searchTextField->setDelegate(this);
    searchTextField->setReturnKeyType(ReturnKeyType::Go);
    sectionHeaderView_->addSubview(searchTextField);
    const Rect field = searchTextField->frame();
    // The field ends at 20 + 235 = 255, which puts the button at x 265. It starts 2 points higher
    // and is 3 taller, so the two are centred within half a point of each other.
    searchButton = std::make_shared<Button>(Rect{field.maxX() + 10, field.origin.y - 2, 45, 38});
    searchButton->setImage(Image::named("search_btn"));
    // The field starts empty; the button is enabled by the text-change callback once there is
    // something to search for.
    searchButton->setEnabled(false);
    // The screen owns the button and the button owns this callback, so a strong pointer here would
    // form a cycle and keep the screen alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    searchButton->addTarget([weak](Control&) {
        if (auto s = std::static_pointer_cast<AddNewFriendViewController>(weak.lock())) s->searchButtonAction();
    }, ControlEvents::TouchUpInside);
    sectionHeaderView_->addSubview(searchButton);
    UIViewDraw::drawCommonBorderStyle(*sectionHeaderView_);
    // Comes after the border style so that the bar ends up with square corners whatever radius
    // that call sets.
    sectionHeaderView_->layer()->setCornerRadius(0);
    return sectionHeaderView_;
}

void AddNewFriendViewController::loadView() {
    ItemTableViewController::loadView();
    view()->addSubview(sectionHeaderView());
}

void AddNewFriendViewController::viewDidLoad() {
    ItemTableViewController::viewDidLoad();
    setTitle("添加好友");
    view()->setBackgroundColor(barColor());
    auto& table = tableView();
    const Rect frame = table->frame();
    table->setAutoresizingMask(Autoresizing::FlexibleHeight);
    // The table gives up the bar's height at its top and keeps its bottom edge: a frame 480 high
    // at y 0 becomes 398 high at y 82.
    table->setFrame({frame.origin.x, kBarHeight, frame.size.width, frame.size.height - kBarHeight});
    table->setSeparatorStyle(TableViewSeparatorStyle::SingleLine);
    table->setRowHeight(70);
    view()->bringSubviewToFront(sectionHeaderView().get());
}

void AddNewFriendViewController::viewWillDisappear(bool animated) {
    ItemTableViewController::viewWillDisappear(animated);
    // Posted each time the screen is about to disappear, which includes being covered by a
    // member's page and not only being closed.
    NotificationCenter::defaultCenter().post("refreshCathDataNotification", this);
}

void AddNewFriendViewController::search(long page, bool replace) {
    view()->endEditing(true);
    auto overlay = ProgressOverlay::showAddedTo(*view(), true);
    overlay->setDimBackground(true);
    // The counter holds the next page to ask for and moves on only after a successful answer. A
    // new search sets it to 1 and its success makes it 2; if the pull-up for page 2 then fails, it
    // stays 2 and the next pull-up asks for that page again.
    if (replace) pageCount = 1;
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto model = std::make_shared<SearchResultUserModel>();
    model->searchUsersWithKeyWord(searchTextField->text(), kPageSize, static_cast<int>(page),
                                  [weak, replace](const SearchResultUserModel::Result& result) {
        auto s = std::static_pointer_cast<AddNewFriendViewController>(weak.lock());
        // The answer may arrive after the screen is gone; nothing of it may be touched then.
        if (!s) return;
        ++s->searchAnswers;
        ProgressOverlay::hideFor(*s->view(), true);
        if (const auto* error = std::get_if<Error>(&result)) {
            Tool::alertWithTitle("", error->localizedDescription, "确定", std::nullopt);
        } else {
            const auto& members = std::get<SearchResultUserModel::List>(result);
            if (replace) s->results = members;
            else s->results.insert(s->results.end(), members.begin(), members.end());
            ++s->pageCount;
        }
        // A failed search ends the pull too.
        s->reloadData();
    });
}

void AddNewFriendViewController::searchButtonAction() {
    if (!searchTextField) return;
    view()->endEditing(true);
    if (searchTextField->text().empty()) return;
    search(1, true);
}

void AddNewFriendViewController::refreshData() { search(1, true); }
void AddNewFriendViewController::loadMoreData() { search(pageCount, false); }

long AddNewFriendViewController::numberOfRows(TableView& table, long) {
    // Scrolling is off while there are no rows, and each reload sets it again from the current
    // results.
    table.setScrollEnabled(!results.empty());
    return static_cast<long>(results.size());
}

std::string AddNewFriendViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    // A row outside the results gives an empty string; a member with id 42 gives "member:42".
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(results.size())) return {};
    return "member:" + results[static_cast<std::size_t>(indexPath.row)]->userId().value_or("");
}

std::shared_ptr<TableViewCell> AddNewFriendViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<FriendSearchResultCell>(table.dequeueReusableCell(kRowIdentifier));
    if (!cell) {
        cell = std::make_shared<FriendSearchResultCell>(TableViewCellStyle::Default, kRowIdentifier);
        // Set only when a cell is made, since a reused cell keeps it. The member below is set
        // every time, because a reused cell still holds an earlier row's.
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    }
    cell->setUserModel(results[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

void AddNewFriendViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    view()->endEditing(true);

    table.deselectRow(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(results.size())) return;
    const auto& record = results[static_cast<std::size_t>(indexPath.row)];
    // A missing id and an empty one are treated alike.
    if (record->userId().value_or("").empty()) {
        // Nobody's page to open; the alert can be closed.
        Tool::alertWithTitle("userID", "userID为空", "确定", std::nullopt);
        return;
    }
    auto member = std::make_shared<UserModel>();
    // Assigns only the BasicUserModel part of the new object; whatever UserModel adds keeps its
    // initial values.
    static_cast<BasicUserModel&>(*member) = *record;
    if (auto navigation = navigationController()) navigation->pushViewController(OtherUsersHomeVC::initWithUserModel(member), true);
}

bool AddNewFriendViewController::textFieldShouldChangeCharactersInRange(TextField& field, Range range,
                                                                        const std::string& replacement) {
    // The text as it will be after the edit.
    const std::string& now = field.text();
    // The field still holds the old text when this is called, so the edit is applied to a copy.
    // Deleting the only character of "a" (location 0, length 1) leaves an empty string, which
    // disables the button.
    const std::string after = substringToIndex(now, range.location) + replacement +
                              substringFromIndex(now, range.location + range.length);
    if (searchButton) searchButton->setEnabled(!after.empty());
    return true;
}

bool AddNewFriendViewController::textFieldShouldReturn(TextField& field) {
    if (field.text().empty()) return false;
    searchButtonAction();
    return true;
}

}  // namespace kv

/*
 * Runs a two-page list screen whose ViewType picks between notices (0) and hand-over rows (1 and
 * 2). The bar buttons and the paging scroll view set _currentPage, and listOfPage maps a page to
 * the records its table shows. Pulls reach reloadWithPullingType, which starts a first-page or
 * next-page request; the reply changes the records, reloads the table and ends the pull. Opening a
 * notice stores its key in a file that markRead later compares with the list. Replies hold the
 * screen weakly, so one that arrives after it has closed changes nothing here. ViewType has to be
 * set before viewDidLoad, which builds the layout and sends the first request from it.
 */
#include "Personal/myShareAndRelatedControllerViewController.h"

#include <algorithm>

#include "Addresses/ItemAddressModel.h"
#include "Addresses/RootViewController.h"
#include "Foundation/CFileOperate.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NetController.h"
#include "Foundation/ShareDate.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDrawMessage.h"
#include "Foundation/WeakCall.h"
#include "Home/DiscoveryModel.h"
#include "Home/ShareInfonewViewController.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "Personal/PersonalLook.h"
#include "Shell/UserModel.h"
#include "Support/AboutUsDetailViewController.h"
#include "Wishes/detailWishViewController.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/EmojiLabel.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextLayout.h"
#include "ui/Toast.h"

namespace kv {

namespace {

// One page of the horizontal scroll view. Table frames, content size, target offsets and the
// resting test in pageCameToRest share this number, so they have to change together: page 0 rests
// at offset 0 and page 1 at 320.
constexpr double kPageWidth = 320;
constexpr double kBarHeight = 30;
// Equals the "pageSize" of 20 sent by uploadDataWithCreatTime, so the key list has room for one
// key per notice of a full first page.
constexpr std::size_t kReadKeys = 20;
// Defaults keys for the createTime of the first notice in each list. It is saved after a
// first-page load and sent back as "atMeTm" or "relatedTm" with later requests.
constexpr const char kAtMeTimeKey[] = "replyMineNotificationCreatTm";
constexpr const char kRelatedTimeKey[] = "replyRelativeNotificationCreatTm";

// File order is kept, and it matters: rememberReadKey treats the front of the list as the oldest
// key.
std::vector<std::string> readKeys(const char* file) {
    std::vector<std::string> keys;
    const Value stored = CFileOperate().getArrayFromFile(Value(file));
    for (const Value& key : stored.asArray()) keys.push_back(key.stringValue());
    return keys;
}

// Writes the whole list in place of the old one, so callers pass the complete set of keys and not
// just the new one.
void saveKeys(const char* file, const std::vector<std::string>& keys) {
    Value array = Value::array();
    for (const auto& key : keys) array.append(Value(key));
    CFileOperate().saveArrayToFile(array, Value(file));
}

// An empty string counts as absent. A first notice without a createTime is stored as "", and this
// check keeps that from being sent as a time.
std::optional<std::string> storedText(const char* key) {
    const Value stored = UserDefaults::standard()->objectForKey(key);
    if (!stored.isString() || stored.asString().empty()) return std::nullopt;
    return stored.asString();
}

}  // namespace

namespace personal {

// Works on its own copy and returns it; the caller has to save the result. With a, b, c stored,
// opening a gives b, c, a. With 20 keys stored, a new one makes 21 and the front key is dropped.
std::vector<std::string> rememberReadKey(std::vector<std::string> keys, const std::string& key) {
    // Removing the key before appending it keeps the list free of duplicates and makes a reopened
    // notice the newest, so it is the last to be dropped.
    std::erase(keys, key);
    keys.push_back(key);
    while (keys.size() > kReadKeys) keys.erase(keys.begin());
    return keys;
}

// Matches by keyWord, not by notice, so opening one notice also marks others in the list about the
// same subject.
void markRead(relativeMineModel::Records& notices, const std::vector<std::string>& keys) {
    for (std::size_t i = 0; i < notices.size(); ++i) {
        // Keys are kept for 20 notices at most, so from index 20 on a missing key says nothing,
        // and those notices count as read: index 19 still needs its key, index 20 does not.
        if (i >= kReadKeys || std::find(keys.begin(), keys.end(), notices[i]->keyWord) != keys.end())
            notices[i]->isRead = true;
    }
}

}  // namespace personal

// --- The screen ---------------------------------------------------------------------------------

myShareAndRelatedControllerViewController::~myShareAndRelatedControllerViewController() {
    // The tables, pulling helpers and scroll view are shared objects that hold this screen as a
    // plain delegate pointer. They can outlive it, so the pointers are cleared here. The null
    // checks cover a screen destroyed before its view was built.
    for (const auto& table : {_mineTableView, _relativeMineTableView}) {
        if (!table) continue;
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
    if (minePullingDelegate) minePullingDelegate->setDelegate(nullptr);
    if (RelativePullingDelegate) RelativePullingDelegate->setDelegate(nullptr);
    if (ContentScrollView) ContentScrollView->setDelegate(nullptr);
}

// Meant for the hand-over screens: ViewType 1 gives the sending type and other values give the
// receiving one. The same string goes into the request and into the cells of the left page.
std::string myShareAndRelatedControllerViewController::leftType() const {
    return ViewType == 1 ? kSendToApplicant : kApplicationReceive;
}

std::string myShareAndRelatedControllerViewController::rightType() const {
    return ViewType == 1 ? kSendToWish : kWishReceive;
}

// Returns the live list, not a copy, so a reference taken here sees rows change when a reply
// arrives. ViewType 1 and 2 use the same two lists, as one screen object shows one ViewType.
relativeMineModel::Records& myShareAndRelatedControllerViewController::listOfPage(long page) {
    if (ViewType == 0) return page == 0 ? _NetMineDataArr : _NetRelativeDataArr;
    return page == 0 ? _sendDataArr : _wishDataArr;
}

void myShareAndRelatedControllerViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const char* titles[] = {"通知", "待发货", "待收货"};
    // The clamp protects the title lookup alone; the other branches test ViewType directly.
    setTitle(titles[std::clamp(ViewType, 0, 2)]);
    if (ViewType == 0) {
        auto clear = std::make_shared<Button>(Rect{0, 0, 80, 25});
        clear->setTitle(std::string("一键清除"));
        clear->setTitleColor(Color::white());
        clear->titleLabel()->setFont(personal::font(14));
        clear->addTarget(weakCall(*this, &myShareAndRelatedControllerViewController::clearAllData),
                         ControlEvents::TouchUpInside);
        navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(clear));
    }
    creatConentView();
    NotificationCenter::defaultCenter().post(kReceiveRelativeMeNotification, nullptr,
                                             Value::dictionary({{"receiveKey", true}}));
    // Removed by the first reply, which hides the overlay before it looks at the error, so a
    // failed load does not leave the screen covered.
    ProgressOverlay::showAddedTo(*view(), true)->setDimBackground(true);
    if (ViewType == 0)
        uploadDataWithCreatTime(std::nullopt, true);
    else
        uploadSendAppDataWithType(leftType(), 1, false);
}

void myShareAndRelatedControllerViewController::creatConentView() {
    view()->setBackgroundColor(personal::pageBackground());
    const Rect bounds = view()->bounds();
    auto bar = personal::addBox(*view(), {0, 0, bounds.width(), kBarHeight}, Color::white());
    const bool notices = ViewType == 0;
    const char* left = notices ? "@我" : ViewType == 1 ? "成功的分享" : "成功的申请";
    const char* right = notices ? "与我相关的" : ViewType == 1 ? "帮助的心愿" : "发布的心愿";
    // Both buttons do the same thing with a different page number. The handler holds the screen
    // weakly because the screen owns the button, and a strong pointer would keep the two alive
    // through each other.
    auto makeButton = [&](const char* title, double x, long tag, long page) {
        auto button = std::make_shared<Button>(Rect{x, 0, bounds.width() / 2, kBarHeight});
        button->setTitle(std::string(title));
        button->titleLabel()->setFont(personal::font(14));
        button->setTag(tag);
        std::weak_ptr<myShareAndRelatedControllerViewController> weak =
            std::static_pointer_cast<myShareAndRelatedControllerViewController>(shared_from_this());
        button->addTarget(
            [weak, page](auto&&...) {
                if (auto self = weak.lock()) self->selectPage(page, true);
            },
            ControlEvents::TouchUpInside);
        bar->addSubview(button);
        return button;
    };
    leftButton = makeButton(left, 0, 400, 0);
    rightButton = makeButton(right, bounds.width() / 2, 500, 1);
    personal::addBox(*bar, {0, kBarHeight - 1, bounds.width(), 1.5}, Color::rgb(250, 215, 208));
    // Centred in the left half of the bar: with a width of 320, (160 - 60) / 2 puts it at x = 50.
    // scrollViewDidScroll repeats this formula, so change both together.
    marker_ = personal::addBox(*bar, {(bounds.width() / 2 - 60) / 2, kBarHeight - 2, 60, 2}, personal::accent());
    // Dots exist on the notices screen alone, so code that touches them has to check ViewType
    // first. They sit inside the buttons with interaction off, so a tap on a dot still counts as a
    // tap on the button.
    if (notices) {
        _MineImageViewIcon = personal::addBox(*leftButton, {98, 5, 7, 7}, personal::accent());
        _RelativeImageViewIcon = personal::addBox(*rightButton, {120, 5, 7, 7}, personal::accent());
        for (const auto& dot : {_MineImageViewIcon, _RelativeImageViewIcon}) {
            // Half of the 7-point side, which turns the square into a circle.
            dot->layer()->setCornerRadius(3.5);
            dot->setHidden(true);
            dot->setUserInteractionEnabled(false);
        }
    }
    ContentScrollView = std::make_shared<ScrollView>(Rect{0, kBarHeight, bounds.width(), bounds.height() - kBarHeight});
    ContentScrollView->setPagingEnabled(true);
    ContentScrollView->setBounces(false);
    ContentScrollView->setShowsVerticalScrollIndicator(false);
    ContentScrollView->setShowsHorizontalScrollIndicator(false);
    ContentScrollView->setContentSize({kPageWidth * 2, bounds.height() - kBarHeight});
    // The same object is also the delegate of both tables, so the scroll callbacks have to compare
    // the sender with ContentScrollView before acting.
    ContentScrollView->setDelegate(this);
    view()->addSubview(ContentScrollView);
    // The view reaches under the bars; the explanation panel sits 130 points above its bottom.
    const double tableHeight = bounds.height() - kBarHeight - (notices ? 65 : 130);
    // Page 0 becomes the left table and page 1 the right one. The class registered under "cell" or
    // "cell2" has to fit the cast in cellForRow, which uses the cell without a null check.
    for (long page = 0; page < 2; ++page) {
        auto table = std::make_shared<TableView>(Rect{kPageWidth * static_cast<double>(page), 0, kPageWidth, tableHeight},
                                                 TableViewStyle::Plain);
        table->setBackgroundColor(personal::pageBackground());
        table->setSeparatorStyle(TableViewSeparatorStyle::None);
        table->setTag(page == 0 ? 200 : 300);
        table->setDataSource(this);
        table->setDelegate(this);
        if (notices && page == 0)
            table->registerCellClass<RelativeTableViewCell>("cell");
        else if (notices)
            table->registerCellClass<mineTableViewCell>("cell2");
        else
            table->registerCellClass<WaitForSendDonationCellTableViewCell>(page == 0 ? "cell" : "cell2");
        ContentScrollView->addSubview(table);
        // The helper watches the table for pulls and reports them through reloadWithPullingType.
        // It sees the scrolling because the scroll callbacks below forward it.
        auto pulling = PullingDelegate::initWithTableView(table, 0);
        pulling->setDelegate(this);
        (page == 0 ? _mineTableView : _relativeMineTableView) = table;
        (page == 0 ? minePullingDelegate : RelativePullingDelegate) = pulling;
    }
    if (!notices) {
        // What these lists are, on a panel along the bottom.
        auto panel = personal::addBox(*view(), {0, bounds.height() - 130, bounds.width(), 70}, Color::rgb(90, 90, 90, 0.7));
        // Inset, so the answer's second line lines up under its first.
        personal::addLabel(*panel, {4, 5, bounds.width() - 8, 20}, 14, Color::white(),
                           ViewType == 1 ? " Q:什么是待发货?" : " Q:什么是待收货?");
        auto answer = personal::addLabel(
            *panel, {8, 25, bounds.width() - 16, 40}, 13, Color::white(),
            ViewType == 1 ? " A:指成功分享给他人的分享或者帮助了他人的心愿一步到达，马上点击发货通知快递小哥吧"
                          : " A:指的是成功申请的他人分享或者发布的心愿。快来确认收货搞定豆子晒分享吧!");
        answer->setNumberOfLines(2);
        // An invisible cover over the whole view, shown while a text field is being edited. A tap
        // anywhere on it hides it and ends the editing instead of reaching a row.
        fullScreenBtn_ = std::make_shared<Button>(bounds);
        fullScreenBtn_->setHidden(true);
        fullScreenBtn_->addTarget(
            [this](auto&&...) {
                fullScreenBtn_->setHidden(true);
                if (editField_) editField_->resignFirstResponder();
                editField_ = nullptr;
            },
            ControlEvents::TouchUpInside);
        view()->addSubview(fullScreenBtn_);
    }
    setTitleColor();
}

// Reconnects the tables and reloads them on each appearance, so records changed while another
// screen was on top, such as a scanned waybill, are read again.
void myShareAndRelatedControllerViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    for (const auto& table : {_mineTableView, _relativeMineTableView}) {
        if (!table) continue;
        table->setDataSource(this);
        table->setDelegate(this);
        table->reloadData();
    }
}

void myShareAndRelatedControllerViewController::setTitleColor() {
    // The two buttons are created together, so testing one is enough for a call made before the
    // view is built.
    if (!leftButton) return;
    leftButton->setTitleColor(_currentPage == 0 ? personal::accent() : Color::black());
    rightButton->setTitleColor(_currentPage == 1 ? personal::accent() : Color::black());
}

// Sets the page at once, without waiting for the scroll to finish, so a pull or a clear right
// after a tap applies to the new page. The marker follows through scrollViewDidScroll.
void myShareAndRelatedControllerViewController::selectPage(long page, bool animated) {
    _currentPage = page;
    ContentScrollView->setContentOffset({kPageWidth * static_cast<double>(page), 0}, animated);
    setTitleColor();
}

void myShareAndRelatedControllerViewController::pageCameToRest() {
    const double offset = ContentScrollView->contentOffset().x;
    // Between the two pages nothing is settled, so the current page stays as it was. At an offset
    // of 160, for example, this returns at once.
    if (offset != 0 && offset != kPageWidth) return;
    _currentPage = offset == 0 ? 0 : 1;
    if (ViewType == 0) {
        (_currentPage == 0 ? _RelativeImageViewIcon : _MineImageViewIcon)->setHidden(true);
        if (listOfPage(_currentPage).empty()) uploadDataWithCreatTime(std::nullopt, _currentPage == 0);
    } else if (listOfPage(_currentPage).empty()) {
        // Starting a list over resets its page counter along with the request; otherwise the next
        // pull for more would skip pages.
        if (_currentPage == 0) {
            _sendSpage = 1;
            uploadSendAppDataWithType(leftType(), 1, false);
        } else {
            _withSpage = 1;
            uploadSendAppDataWithType(rightType(), 1, true);
        }
    }
    setTitleColor();
}

void myShareAndRelatedControllerViewController::markPage(bool mine) {
    personal::markRead(mine ? _NetMineDataArr : _NetRelativeDataArr, readKeys(mine ? kAtMeReadFile : kRelatedReadFile));
}

// Without a time this loads the first page and replaces the list; with one it asks for notices
// before that point through "minTm" and appends them. mine selects the left list, and the request
// takes the opposite flag.
void myShareAndRelatedControllerViewController::uploadDataWithCreatTime(const std::optional<std::string>& time,
                                                                         bool mine) {
    Value paging = Value::dictionary({{"pageSize", "20"}});
    if (time) paging.set("minTm", *time);
    if (auto atMe = storedText(kAtMeTimeKey)) paging.set("atMeTm", *atMe);
    if (auto related = storedText(kRelatedTimeKey)) paging.set("relatedTm", *related);
    // The reply can arrive after the screen has closed. The weak pointer lets the screen go
    // meanwhile, and the lambda then returns without touching it.
    auto weak = std::weak_ptr<myShareAndRelatedControllerViewController>(
        std::static_pointer_cast<myShareAndRelatedControllerViewController>(shared_from_this()));
    relativeMineModel::requestRelativeMineDataWithDictionay(
        paging, !mine,
        [weak, time, mine](const relativeMineModel::Records& list, const std::optional<Error>& error, const Value& atMe,
                           const Value& related) {
            auto self = weak.lock();
            if (!self) return;
            ProgressOverlay::hideAllFor(*self->view(), true);
            // Chosen by the captured flag, not by _currentPage: the member may have switched pages
            // while the request was out, and the pull to end belongs to the page that asked.
            auto& pulling = mine ? self->minePullingDelegate : self->RelativePullingDelegate;
            // A failure ends the pull too, keeps the notices shown and is said:
            // an unchanged or empty list alone would read as "no notices".
            if (error) {
                pulling->dataSourceDidFinishedLoading();
                Tool::showTipsOnViewWithText(errorText(error));
                return;
            }
            // Each successful reply carries the counts for both lists, so loading one page can
            // also light the dot of the other. A count of 0 hides the dot and 1 or more shows it.
            self->_MineImageViewIcon->setHidden(atMe.integerValue() < 1);
            self->_RelativeImageViewIcon->setHidden(related.integerValue() < 1);
            auto& notices = mine ? self->_NetMineDataArr : self->_NetRelativeDataArr;
            if (!time) notices.clear();
            notices.insert(notices.end(), list.begin(), list.end());
            // Fresh records replace the old ones along with their marks, so the stored keys are
            // applied again before the table reloads.
            if (!time) self->markPage(mine);
            (mine ? self->_mineTableView : self->_relativeMineTableView)->reloadData();
            pulling->dataSourceDidFinishedLoading();
            // Saved from a first-page load alone, because there the front of the list is the
            // newest the service returned; an appended page leaves the front unchanged. An empty
            // list keeps the earlier time.
            if (!time && !notices.empty())
                UserDefaults::standard()->setObject(Value(notices.front()->createTime.value_or("")),
                                                    mine ? kAtMeTimeKey : kRelatedTimeKey);
        });
}

// wish picks the right-hand list, table and counter, and has to agree with type: leftType goes
// with false, rightType with true.
void myShareAndRelatedControllerViewController::uploadSendAppDataWithType(const std::string& type, long page, bool wish) {
    auto weak = std::weak_ptr<myShareAndRelatedControllerViewController>(
        std::static_pointer_cast<myShareAndRelatedControllerViewController>(shared_from_this()));
    relativeMineModel::requestWaitForDonationDataWithType(
        type, std::to_string(page), [weak, page, wish](const relativeMineModel::Records& list, const std::optional<Error>& error) {
            auto self = weak.lock();
            if (!self) return;
            ProgressOverlay::hideAllFor(*self->view(), true);
            auto& pulling = wish ? self->RelativePullingDelegate : self->minePullingDelegate;
            if (error) {
                // Said, and the page that failed is asked again by the
                // member's next pull, not before.
                (wish ? self->_withSpage : self->_sendSpage) = std::max(1L, page - 1);
                pulling->dataSourceDidFinishedLoading();
                NetController::showAlertForError(*error);
                return;
            }
            auto& rows = wish ? self->_wishDataArr : self->_sendDataArr;
            // Page 1 starts the list over and later pages add to its end. Clearing waits for a
            // successful reply, so a failed refresh keeps the old rows on screen.
            if (page == 1) rows.clear();
            rows.insert(rows.end(), list.begin(), list.end());
            (wish ? self->_relativeMineTableView : self->_mineTableView)->reloadData();
            pulling->dataSourceDidFinishedLoading();
        });
}

// Type 0 is a refresh; other values ask for more.
bool myShareAndRelatedControllerViewController::reloadWithPullingType(int type) {
    if (type == 0)
        refreshData();
    else
        loadMoreComment();
    return true;
}

// Reloads the current page from its start. Clearing notices and confirming a hand-over also end
// here, so the rows shown come from the service and are not edited locally.
void myShareAndRelatedControllerViewController::refreshData() {
    if (ViewType == 0) {
        uploadDataWithCreatTime(std::nullopt, _currentPage == 0);
        (_currentPage == 0 ? _MineImageViewIcon : _RelativeImageViewIcon)->setHidden(true);
        return;
    }
    if (_currentPage == 1) {
        _withSpage = 1;
        uploadSendAppDataWithType(rightType(), 1, true);
    } else {
        _sendSpage = 1;
        uploadSendAppDataWithType(leftType(), 1, false);
    }
}

void myShareAndRelatedControllerViewController::loadMoreComment() {
    if (ViewType == 0) {
        const auto& notices = listOfPage(_currentPage);
        // The last notice's createTime is where the next page begins. An empty list, or a last
        // notice without a time, yields no value, which makes this a first-page load that replaces
        // the list.
        uploadDataWithCreatTime(notices.empty() ? std::nullopt : notices.back()->createTime, _currentPage == 0);
        return;
    }
    // The counter moves before the request is sent: at 2, a pull asks for page 3, and if that
    // fails the reply sets it back to 2 so the next pull asks for page 3 again.
    if (_currentPage == 1)
        uploadSendAppDataWithType(rightType(), ++_withSpage, true);
    else
        uploadSendAppDataWithType(leftType(), ++_sendSpage, false);
}

void myShareAndRelatedControllerViewController::clearAllData() {
    auto ticket = clearGuard_.begin();
    // No ticket means the guard refused, so a repeated tap sends no second request.
    if (!ticket) return;
    auto weak = std::weak_ptr<myShareAndRelatedControllerViewController>(
        std::static_pointer_cast<myShareAndRelatedControllerViewController>(shared_from_this()));
    relativeMineModel::removeNotificationAllDataFromViewWith(_currentPage != 0, [weak, ticket = *ticket](bool success, const auto&) {
        // The ticket is settled before the screen is looked up, so it is finished even if the
        // screen has closed.
        ticket.finish(success);
        auto self = weak.lock();
        if (!self) return;
        if (!success) Toast::show(*self->view(), "清除失败", 1.5, ToastPosition::Center);
        self->refreshData();
        // The list was emptied: notices that come later can be cleared too.
        self->clearGuard_.rearm();
    });
}

// A table other than _mineTableView counts as the right page. The other table callbacks use the
// same test, so row counts, heights and cells come from the same list.
long myShareAndRelatedControllerViewController::numberOfRows(TableView& table, long) {
    return static_cast<long>(listOfPage(&table == _mineTableView.get() ? 0 : 1).size());
}

double myShareAndRelatedControllerViewController::heightForRow(TableView& table, const IndexPath& indexPath) {
    const auto& rows = listOfPage(&table == _mineTableView.get() ? 0 : 1);
    // A row past the end gets height 0 instead of an out-of-range read, as the list may have
    // shrunk since the table last counted it.
    if (indexPath.row >= static_cast<long>(rows.size())) return 0;
    const auto& record = *rows[static_cast<std::size_t>(indexPath.row)];
    if (ViewType == 0)
        return &table == _mineTableView.get() ? RelativeTableViewCell::cellHeightForNotifation(record.content)
                                              : mineTableViewCell::cellHeightForNotifation(record.content);
    // The height depends on the address text, so it is measured from the string that
    // addreeMessageStr builds for this record.
    return WaitForSendDonationCellTableViewCell::cellHeightForSendDonationAddress(
        WaitForSendDonationCellTableViewCell::addreeMessageStr(record));
}

// The prefixes keep the two kinds apart. A notice of type SHA with keyWord 42, author 7 and no
// time gives "notice:SHA/42/7/"; a missing owner leaves the author part empty. A row outside the
// list gives an empty string.
std::string myShareAndRelatedControllerViewController::itemForRow(TableView& table,
                                                                  const IndexPath& indexPath) {
    const auto& rows = listOfPage(&table == _mineTableView.get() ? 0 : 1);
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(rows.size())) return {};
    const relativeMineModel& record = *rows[static_cast<std::size_t>(indexPath.row)];
    if (ViewType != 0) return "handover:" + record.sendModelId;
    const std::string author = record.itemOwner ? record.itemOwner->userId().value_or("") : std::string();
    return "notice:" + record.replyType + "/" + record.keyWord + "/" + author + "/" +
           record.createTime.value_or("");
}

std::shared_ptr<TableViewCell> myShareAndRelatedControllerViewController::cellForRow(TableView& table,
                                                                                     const IndexPath& indexPath) {
    const long page = &table == _mineTableView.get() ? 0 : 1;
    auto& rows = listOfPage(page);
    if (indexPath.row >= static_cast<long>(rows.size())) return nullptr;
    // Copies the shared pointer, so the record stays alive for the cell setup independently of the
    // list.
    const auto record = rows[static_cast<std::size_t>(indexPath.row)];
    if (ViewType == 0) {
        auto cell = std::dynamic_pointer_cast<NoticeTableViewCell>(table.dequeueReusableCell(page == 0 ? "cell" : "cell2"));
        cell->setIsRelativeType(true);
        cell->setCellModel(record);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<WaitForSendDonationCellTableViewCell>(
        table.dequeueReusableCell(page == 0 ? "cell" : "cell2"));
    // Cells are reused, so type, record, path and delegate are set again each time; a value left
    // out would still be that of an earlier row.
    cell->setType(page == 0 ? leftType() : rightType());
    cell->setModel(record);
    cell->setCellIndexPath(indexPath);
    cell->setCellDelegate(this);
    return cell;
}

void myShareAndRelatedControllerViewController::confirmAcceptWithType(const std::string& type,
                                                                      const std::string& typeId,
                                                                      const std::string& wayBill, bool storeOnly,
                                                                      const IndexPath&, const Record& record) {
    // The text is merely stored when storeOnly is set and typeId is empty. Any other combination
    // goes on to the confirmation question.
    if (!storeOnly || !typeId.empty()) {
        confirmAcceptDonationWithID(typeId, type, wayBill);
        return;
    }
    // Typed into this row: the row's own record keeps it.
    if (record) record->wayBill = wayBill;
}

void myShareAndRelatedControllerViewController::photoBtnActionType(const std::string&, const std::string&,
                                                                   const IndexPath&, const Record& record) {
    if (!navigationController()) return;
    auto scanner = RootViewController::init();
    // The list may be reloaded while the scanner is open. The weak pointer does not keep a
    // replaced record alive, and a code that arrives after the record is gone is dropped.
    std::weak_ptr<relativeMineModel> weakRecord = record;
    scanner->setGetWayBillBlock([weakRecord](const std::string& code) {
        if (auto row = weakRecord.lock()) row->wayBill = code;
    });
    navigationController()->pushViewController(scanner, true);
}

void myShareAndRelatedControllerViewController::textFieldBeginEdit(TextField& field, const IndexPath& path) {
    // The cover is built on the hand-over screens alone, so on the notices screen there is nothing
    // to do.
    if (!fullScreenBtn_) return;
    fullScreenBtn_->setHidden(false);
    view()->bringSubviewToFront(fullScreenBtn_.get());
    // A borrowed pointer, kept so that a tap on the cover can end the editing; the tap then clears
    // it.
    editField_ = &field;
    _mineTableView->scrollToRow(path, TableViewScrollPosition::Top, true);
}

// Nothing is sent until the member answers the question. The id, type and waybill are copied into
// the handler, so the answer applies to the values that were shown to it even if the list changes
// meanwhile.
void myShareAndRelatedControllerViewController::confirmAcceptDonationWithID(const std::string& id,
                                                                            const std::string& type,
                                                                            const std::string& wayBill) {
    auto weak = std::weak_ptr<myShareAndRelatedControllerViewController>(
        std::static_pointer_cast<myShareAndRelatedControllerViewController>(shared_from_this()));
    SimplifyAlertView::alertWithTitle(
        std::string("请确认您的运单信息是否正确!"), std::nullopt,
        [weak, type, id, wayBill](long buttonIndex) {
            auto owner = weak.lock();
            // Index 1 is "是"; any other answer ends here. The guard is taken after this test, so
            // declining does not block a later attempt.
            if (buttonIndex != 1 || !owner) return;
            // One confirmation at a time: a second "是" while one is out sends nothing.
            auto ticket = owner->confirmGuard_.begin();
            if (!ticket) return;
            relativeMineModel::requestConfirmForDonationDataWithType(
                type, id, wayBill, [weak, type, ticket = *ticket](bool success, const std::optional<Error>&) {
                    // Settled first, as in clearAllData, so a closed screen does not leave the
                    // ticket open.
                    ticket.finish(success);
                    auto self = weak.lock();
                    if (!self) return;
                    // The two sending types mean a shipment and the rest a receipt, which decides
                    // the wording of both the success and the failure message.
                    const bool ship = type == kSendToApplicant || type == kSendToWish;
                    const char* text = success ? (ship ? "确认发货成功" : "确认收货成功")
                                               : (ship ? "发货失败，请重新再试" : "收货失败，请重新再试");
                    Toast::show(*self->view(), text, 1.5, ToastPosition::Center);
                    self->refreshData();
                    // The confirmed row changes with the reload: another can be confirmed.
                    if (success) self->confirmGuard_.rearm();
                });
        },
        std::string("否"), {Value("是")});
}

// Hand-over rows open a detail screen from a model that carries just the id: the left page opens a
// share, the right one a wish. Notices vary by row and are passed to pushToDetailViewController.
void myShareAndRelatedControllerViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    const long page = &table == _mineTableView.get() ? 0 : 1;
    auto& rows = listOfPage(page);
    if (indexPath.row >= static_cast<long>(rows.size())) return;
    const auto record = rows[static_cast<std::size_t>(indexPath.row)];
    auto* navigation = navigationController();
    if (!navigation) return;
    if (ViewType == 0) {
        pushToDetailViewController(record);
        return;
    }
    if (page == 0) {
        auto share = DonationModel::init();
        share->itemLocalID = record->sendModelId;
        auto detail = moreShareDetailViewController::initWithItemModel(share);
        // The type is set before the push so that the detail screen already has it when it is
        // shown.
        if (record->donationType == "9") detail->setShareDetailType(moreShareDetailViewController::kAuctionDetailType);
        navigation->pushViewController(detail, true);
    } else {
        auto wish = WishTableListModel::init();
        wish->setRequestId(record->sendModelId);
        navigation->pushViewController(detailWishViewController::initWithItemModel(wish), true);
    }
}

void myShareAndRelatedControllerViewController::pushToDetailViewController(const std::shared_ptr<relativeMineModel>& notice) {
    if (!notice) return;
    // Stays null for a replyType not handled below. No screen opens then, but the notice is still
    // recorded as read.
    std::shared_ptr<ViewController> detail;
    if (notice->replyType == "SHA") {
        auto share = DonationModel::init();
        share->itemLocalID = notice->keyWord;
        detail = moreShareDetailViewController::initWithItemModel(share);
    } else if (notice->replyType == "WISH") {
        auto wish = WishTableListModel::init();
        wish->setRequestId(notice->keyWord);
        detail = detailWishViewController::initWithItemModel(wish);
    } else if (notice->replyType == "INFO") {
        auto entry = std::make_shared<DiscoveryModel>();
        entry->activityId = notice->keyWord;
        auto info = ShareInfonewViewController::init();
        info->setDiscoveryModel(entry);
        detail = info;
    } else if (notice->replyType == "FB") {
        auto feedback = std::make_shared<aboutUsModel>();
        feedback->itemLocalID = notice->keyWord;
        detail = AboutUsDetailViewController::initwithModel(feedback);
    }
    if (detail && navigationController()) navigationController()->pushViewController(detail, true);
    const bool mine = _currentPage == 0;
    const char* file = mine ? kAtMeReadFile : kRelatedReadFile;
    // The key has to be saved before markPage, which reads the file again. In the other order the
    // notice just opened would still show as unread after the reload.
    saveKeys(file, personal::rememberReadKey(readKeys(file), notice->keyWord));
    markPage(mine);
    (mine ? _mineTableView : _relativeMineTableView)->reloadData();
}

void myShareAndRelatedControllerViewController::scrollViewDidScroll(ScrollView& scrollView) {
    if (&scrollView == ContentScrollView.get()) {
        if (marker_) {
            Rect frame = marker_->frame();
            // Scales the scroll offset to half the bar width and adds the centring margin. With a
            // width of 320, offset 0 gives 50, 160 gives 130 and 320 gives 210.
            frame.origin.x = scrollView.contentOffset().x / kPageWidth * (view()->bounds().width() / 2) +
                             (view()->bounds().width() / 2 - 60) / 2;
            marker_->setFrame(frame);
        }
        return;
    }
    const bool left = &scrollView == _mineTableView.get();
    (left ? minePullingDelegate : RelativePullingDelegate)->scrollViewDidScroll(scrollView);
    // Scrolling a table makes its page the current one, so the refresh or load that a pull starts
    // goes to the list being pulled.
    _currentPage = left ? 0 : 1;
}

void myShareAndRelatedControllerViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    if (&scrollView == ContentScrollView.get()) {
        // Without deceleration no further callback follows, so the page is settled here; otherwise
        // scrollViewDidEndDecelerating does it.
        if (!willDecelerate) pageCameToRest();
        return;
    }
    (&scrollView == _mineTableView.get() ? minePullingDelegate : RelativePullingDelegate)
        ->scrollViewDidEndDragging(scrollView, willDecelerate);
}

// Also runs when a table stops. pageCameToRest reads the offset of ContentScrollView and not of
// the sender, so the page is still worked out correctly, and a list that is still empty is
// requested again.
void myShareAndRelatedControllerViewController::scrollViewDidEndDecelerating(ScrollView&) { pageCameToRest(); }

}  // namespace kv

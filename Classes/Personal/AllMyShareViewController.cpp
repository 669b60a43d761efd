#include "Personal/AllMyShareViewController.h"

#include "Foundation/ErrorText.h"
#include "Foundation/NetConnection.h"
#include "Foundation/NetController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/WeakCall.h"
#include "Personal/MySupplyListTableViewCell.h"
#include "Personal/PersonalLook.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ProgressOverlay.h"

namespace kv {

namespace {

constexpr const char* kTabTitles[] = {"全部", "待定申请人", "待发货", "待评价"};
// The red-dot dictionary's keys of tabs 1 to 3, and the warning keys of the lists.
constexpr const char* kDotKeys[] = {"pickSupplyPeople", "waitSend", "waitComment"};
constexpr const char* kWarnKeys[] = {"waitSupplyPeopleKey", "waitSendAddressKey", "waitCommentKey"};
constexpr double kButtonWidth = 70;
constexpr double kIndicatorAnimation = 0.25;

constexpr const char kProgressIdentifier[] = "shareListCell";
constexpr const char kFailIdentifier[] = "auctionCell";
constexpr const char kRevokedIdentifier[] = "canclecell";
constexpr const char kPlainIdentifier[] = "nomalcell";

long number(const std::string& text) { return Value(text).integerValue(); }

}  // namespace

// --- The state tabs --------------------------------------------------------------------------

MyAuctionTableViewController::~MyAuctionTableViewController() {
    if (pickObserver_) NotificationCenter::defaultCenter().removeObserver(pickObserver_);
}

void MyAuctionTableViewController::viewDidLoad() {
    tableView()->registerCellClass<ShareListTableViewCell>("cell");
    auto self = std::static_pointer_cast<MyAuctionTableViewController>(shared_from_this());
    pickObserver_ = NotificationCenter::defaultCenter().addObserver<MyAuctionTableViewController>(
        self, kPickSupplyDonationPersonNotification,
        [](MyAuctionTableViewController& list, const Notification&) { list.refreshData(); });
    PersonalPagedList::viewDidLoad();
}

void MyAuctionTableViewController::requestPage(const std::string& page, MyshareAndSupplyModel::ListBlock finish) {
    MyshareAndSupplyModel::requestMyShareListDataType(dataType, page, std::move(finish));
}

void MyAuctionTableViewController::firstPageArrived() {
    const long type = number(dataType);
    if (type < 1 || type > 3) return;
    NotificationCenter::defaultCenter().post(kAllMyShareWarnNotification, nullptr,
                                             Value::dictionary({{kWarnKeys[type - 1], dataArr.empty()}}));
}

std::shared_ptr<TableViewCell> MyAuctionTableViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ShareListTableViewCell>(table.dequeueReusableCell("cell"));
    if (!cell || indexPath.row >= static_cast<long>(dataArr.size())) return cell;
    cell->setShareListModel(dataArr[static_cast<std::size_t>(indexPath.row)]);
    cell->setCellPath(indexPath);
    cell->setCellDelegate(this);
    return cell;
}

// --- Every share ------------------------------------------------------------------------------

void MyShareTableViewController::viewDidLoad() {
    tableView()->registerCellClass<ShareListTableViewCell>(kProgressIdentifier);
    tableView()->registerCellClass<AuctionFailTableViewCell>(kFailIdentifier);
    tableView()->registerCellClass<MyShareListCell>(kRevokedIdentifier);
    tableView()->registerCellClass<MySupplyListTableViewCell>(kPlainIdentifier);
    PersonalPagedList::viewDidLoad();
}

void MyShareTableViewController::requestPage(const std::string& page, MyshareAndSupplyModel::ListBlock finish) {
    MyshareAndSupplyModel::requestMyShareListDataType("0", page, std::move(finish));
}

std::shared_ptr<TableViewCell> MyShareTableViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    if (indexPath.row >= static_cast<long>(dataArr.size())) return nullptr;
    const auto& record = dataArr[static_cast<std::size_t>(indexPath.row)];
    if (number(record->extraState) >= 1) {
        auto cell = std::dynamic_pointer_cast<ShareListTableViewCell>(table.dequeueReusableCell(kProgressIdentifier));
        cell->setShareListModel(record);
        cell->setCellDelegate(this);
        cell->setCellPath(indexPath);
        return cell;
    }
    if (number(record->auctionFailState) >= 1) {
        auto cell = std::dynamic_pointer_cast<AuctionFailTableViewCell>(table.dequeueReusableCell(kFailIdentifier));
        cell->setAuctionModel(record);
        cell->setCellPath(indexPath);
        cell->setCellDelegate(nullptr);
        return cell;
    }
    if (number(record->state) == 4) {
        auto cell = std::dynamic_pointer_cast<MyShareListCell>(table.dequeueReusableCell(kRevokedIdentifier));
        cell->setCellDelegate(this);
        cell->setCellPath(indexPath);
        cell->setModel(record);
        return cell;
    }
    if (number(record->state) == 3) {
        auto cell = std::dynamic_pointer_cast<AuctionFailTableViewCell>(table.dequeueReusableCell(kFailIdentifier));
        cell->setShareModel(record);
        cell->setCellPath(indexPath);
        cell->setCellDelegate(this);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<MySupplyListTableViewCell>(table.dequeueReusableCell(kPlainIdentifier));
    cell->setCellPath(indexPath);
    if (record->donationType == "9")
        cell->setAuctionModel(record);
    else
        cell->setShareModel(record);
    return cell;
}

double MyShareTableViewController::heightForRecord(const MyshareAndSupplyModel& record) {
    if (number(record.extraState) > 0) return ShareListTableViewCell::kHeight;
    if (record.openRejectView && !record.approvaReason.empty())
        return MyShareListCell::cellForHeightWithReason(record.approvaReason);
    if (record.donationType == "1") return record.state == "1" || record.state == "2" ? 126 : 188;
    if (record.donationType == "9") return number(record.auctionFailState) > 0 ? 188 : 162;
    // Shares of other kinds take no room in this list.
    return 0;
}

double MyShareTableViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row >= static_cast<long>(dataArr.size())) return 0;
    return heightForRecord(*dataArr[static_cast<std::size_t>(indexPath.row)]);
}

void MyShareTableViewController::reloadModelAtIndexPath(const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataArr.size())) return;
    auto& record = *dataArr[static_cast<std::size_t>(indexPath.row)];
    record.openRejectView = !record.openRejectView;
    tableView()->reloadRows({indexPath}, TableViewRowAnimation::Fade);
}

void MyShareTableViewController::deleteCellData(const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataArr.size())) return;
    // The record's id, not its row: the list may be reloaded while the prompt is open.
    const auto& record = dataArr[static_cast<std::size_t>(indexPath.row)];
    auto weak = std::weak_ptr<MyShareTableViewController>(
        std::static_pointer_cast<MyShareTableViewController>(shared_from_this()));
    SimplifyAlertView::alertWithTitle(
        std::string("删除分享"), std::string("您确定要删除此分享"),
        [weak, shareType = record->shareType, shareID = record->shareID](long buttonIndex) {
            auto owner = weak.lock();
            if (buttonIndex != 1 || !owner) return;
            auto ticket = owner->deleteGuard_.begin();
            if (!ticket) return;
            MyshareAndSupplyModel::deleteShareWithType(
                shareType, shareID,
                [weak, shareID, ticket = *ticket](const std::optional<Error>& error, const Value& answer) {
                    ticket.finish(!error && answer["flg"].intValue() == 1);
                    auto self = weak.lock();
                    if (!self) return;
                    ProgressOverlay::hideAllFor(*self->view(), true);
                    if (error || answer["flg"].intValue() != 1) {
                        NetController::showAlertForError(
                            error.value_or(Error(kKovantoErrorDomain, kKovantoErrorGeneric, answer["msg"].stringValue())));
                        return;
                    }
                    std::erase_if(self->dataArr, [&](const auto& row) { return row->shareID == shareID; });
                    self->tableView()->reloadData();
                    // The row is gone: another can be deleted.
                    self->deleteGuard_.rearm();
                    Tool::showTipsOnViewWithText(successText(answer["msg"], "删除成功"));
                });
        },
        std::string("取消"), {Value("确定")});
}

// --- The container ----------------------------------------------------------------------------

AllMyShareViewController::~AllMyShareViewController() {
    if (warnObserver_) NotificationCenter::defaultCenter().removeObserver(warnObserver_);
}

double AllMyShareViewController::gap() const {
    return viewIfLoaded() ? (viewIfLoaded()->bounds().width() - 280) / 5 : 8;
}

void AllMyShareViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("我的分享");
    view()->setBackgroundColor(personal::pageBackground());
    creatHeadView();
    loadSelectController();
    changeOtherVC(nullptr);
    auto self = std::static_pointer_cast<AllMyShareViewController>(shared_from_this());
    warnObserver_ = NotificationCenter::defaultCenter().addObserver<AllMyShareViewController>(
        self, kAllMyShareWarnNotification,
        [](AllMyShareViewController& screen, const Notification& notification) {
            screen.hideOrDisplayWarn(notification);
        });
}

void AllMyShareViewController::creatHeadView() {
    const double width = view()->bounds().width();
    const double g = gap();
    headView = std::make_shared<View>(Rect{0, 0, width, kBarHeight});
    headView->setBackgroundColor(Color::rgb(250, 247, 245));
    for (long i = 0; i < 4; ++i) {
        auto button = std::make_shared<Button>(Rect{g + static_cast<double>(i) * (g + kButtonWidth), 5, kButtonWidth, 30});
        button->setTitle(std::string(kTabTitles[i]));
        button->titleLabel()->setFont(personal::font(14));
        button->setTitleColor(Color::rgb(86, 86, 86));
        button->setTitleColor(personal::accent(), ControlState::Selected);
        button->setBackgroundColor(Color::clear());
        button->setTag(i + 1);
        std::weak_ptr<AllMyShareViewController> weak =
            std::static_pointer_cast<AllMyShareViewController>(shared_from_this());
        Button* raw = button.get();
        button->addTarget(
            [weak, raw](auto&&...) {
                if (auto self = weak.lock()) self->changeOtherVC(raw);
            },
            ControlEvents::TouchUpInside);
        if (i > 0) {
            auto dot = std::make_shared<View>(Rect{i == 1 ? 64.0 : 55.0, 3, 8, 8});
            dot->setBackgroundColor(personal::accent());
            dot->layer()->setCornerRadius(4);
            dot->layer()->setMasksToBounds(true);
            dot->setTag(i + 81);
            dot->setUserInteractionEnabled(false);
            const Value hidden = redTapDic.isDictionary() ? redTapDic[kDotKeys[i - 1]] : Value();
            dot->setHidden(!hidden.isNil() && hidden.boolValue());
            button->addSubview(dot);
            dots_[static_cast<std::size_t>(i - 1)] = dot;
        }
        buttons_[static_cast<std::size_t>(i)] = button;
        headView->addSubview(button);
    }
    indicatorLine = std::make_shared<View>(Rect{g, 38, kButtonWidth, 2});
    indicatorLine->setBackgroundColor(personal::accent());
    headView->addSubview(indicatorLine);
    view()->addSubview(headView);
}

void AllMyShareViewController::changeOtherVC(Button* sender) {
    for (const auto& button : buttons_) button->setSelected(false);
    const double g = gap();
    const long tab = sender ? sender->tag() - 1 : shareType_;
    tabTapped_ = tab;
    std::weak_ptr<AllMyShareViewController> weak =
        std::static_pointer_cast<AllMyShareViewController>(shared_from_this());
    View::animate(
        kIndicatorAnimation,
        [this, g, tab] {
            indicatorLine->setFrame({g + static_cast<double>(tab) * (g + kButtonWidth), 38, kButtonWidth, 2});
        },
        [weak, tab, fromButton = sender != nullptr](bool) {
            auto self = weak.lock();
            if (!self || tab < 0 || tab > 3) return;
            // Another tab tapped since marks itself as its slide ends.
            if (self->tabTapped_ == tab) self->buttons_[static_cast<std::size_t>(tab)]->setSelected(true);
            if (fromButton) {
                self->shareType_ = tab;
                self->loadSelectController();
            }
        });
}

std::shared_ptr<PersonalPagedList> AllMyShareViewController::listOfTab(long tab) const {
    switch (tab) {
        case 0:
            return myShareTableView;
        case 1:
            return mySupplyTableView;
        case 2:
            return waitSendVC;
        case 3:
            return waitForCommentVC;
        default:
            return nullptr;
    }
}

std::shared_ptr<View> AllMyShareViewController::dotOfTab(long tab) const {
    if (tab < 1 || tab > 3) return nullptr;
    return dots_[static_cast<std::size_t>(tab - 1)];
}

std::shared_ptr<Button> AllMyShareViewController::buttonOfTab(long tab) const {
    if (tab < 0 || tab > 3) return nullptr;
    return buttons_[static_cast<std::size_t>(tab)];
}

void AllMyShareViewController::loadSelectController() {
    if (shareType_ < 0 || shareType_ > 3) return;
    for (long tab = 0; tab < 4; ++tab) {
        auto list = listOfTab(tab);
        if (tab == shareType_ || !list || list->parentViewController() != this) continue;
        list->view()->removeFromSuperview();
        list->removeFromParentViewController();
    }
    auto list = listOfTab(shareType_);
    if (list && list->parentViewController() == this) return;
    if (!list) {
        if (shareType_ == 0) {
            myShareTableView = MyShareTableViewController::initWithStyle(TableViewStyle::Plain);
            list = myShareTableView;
        } else {
            auto state = MyAuctionTableViewController::initWithStyle(TableViewStyle::Plain);
            state->setDataType(std::to_string(shareType_));
            (shareType_ == 1 ? mySupplyTableView : shareType_ == 2 ? waitSendVC : waitForCommentVC) = state;
            list = state;
        }
        const Rect bounds = view()->bounds();
        list->view()->setFrame({0, kBarHeight, bounds.width(), bounds.height() - kBarHeight});
    }
    addChildViewController(list);
    view()->addSubview(list->view());
    list->didMoveToParentViewController(this);
}

void AllMyShareViewController::hideOrDisplayWarn(const Notification& notification) {
    const Value& info = notification.userInfo;
    if (!info.isDictionary() || info.asDictionary().empty()) return;
    for (const auto& [key, value] : info.asDictionary()) {
        for (long i = 0; i < 3; ++i) {
            if (key == kWarnKeys[i]) dots_[static_cast<std::size_t>(i)]->setHidden(value.boolValue());
        }
    }
}

}  // namespace kv

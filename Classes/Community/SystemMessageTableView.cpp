#include "Community/SystemMessageTableView.h"

#include "Comments/BaseCommentViewController.h"
#include "Community/CommunityViews.h"
#include "Foundation/ShareDate.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "Personal/AllMyShareViewController.h"
#include "Personal/MySupplyTableViewController.h"
#include "Support/SupportScreens.h"
#include "foundation/Dispatch.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

namespace kv {

// --- The card ---------------------------------------------------------------------------------------------

SystemMessageTableViewCell::SystemMessageTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(Color::clear());
    timeLaber = community::label({120, 8, 80, 20}, 11, Color::white());
    timeLaber->setTextAlignment(TextAlignment::Center);
    timeLaber->setBackgroundColor(Color::white(0.78));
    timeLaber->layer()->setCornerRadius(4);
    timeLaber->setClipsToBounds(true);
    contentBackView = std::make_shared<View>(Rect{10, 34, 300, 156});
    contentBackView->setBackgroundColor(Color::white());
    contentBackView->layer()->setCornerRadius(5);
    contentBackView->setClipsToBounds(true);
    titleLaber = community::label({12, 10, 276, 22}, 15, Color::black());
    contentImageView = std::make_shared<ImageView>(Rect{12, 44, 70, 70});
    contentImageView->setClipsToBounds(true);
    contentLaber = community::label({90, 44, 203, 55}, 13, Color::darkGray());
    contentLaber->setNumberOfLines(0);
    auto more = community::label({12, 124, 276, 22}, 12, Color::gray());
    more->setText("查看详情 >");
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{titleLaber, contentImageView, contentLaber, more})
        contentBackView->addSubview(v);
    contentView()->addSubview(timeLaber);
    contentView()->addSubview(contentBackView);
}

void SystemMessageTableViewCell::setMessageModel(const std::shared_ptr<MessageHistoryModel>& message) {
    if (message == messageModel) return;
    messageModel = message;
    if (!message) return;
    timeLaber->setText(ShareDate::systemMessageListTimeFormatWithTimeString(Value(message->createTm)).value_or(""));
    community::setSquareImageWithURL(contentImageView, message->firstImg, Image::named("LoadImageView_Small"));
    contentLaber->setText(message->content);
    const Size fit = contentLaber->sizeThatFits({203, 1000});
    Rect f = contentLaber->frame();
    f.size = {std::min(203.0, fit.width), std::min(55.0, fit.height)};
    contentLaber->setFrame(f);
    titleLaber->setText(message->title);
}

// --- The list -------------------------------------------------------------------------------------------

std::shared_ptr<SystemMessageTableView> SystemMessageTableView::initWithStyle() {
    return std::make_shared<SystemMessageTableView>();
}

SystemMessageTableView::SystemMessageTableView() : TableViewController(TableViewStyle::Plain) {}

SystemMessageTableView::~SystemMessageTableView() {
    if (pulling_) pulling_->setDelegate(nullptr);
}

const std::shared_ptr<PullingDelegate>& SystemMessageTableView::pullingDelegate() {
    if (!pulling_) {
        pulling_ = PullingDelegate::initWithTableView(tableView(), 1);
        pulling_->setDelegate(this);
    }
    return pulling_;
}

void SystemMessageTableView::viewDidLoad() {
    TableViewController::viewDidLoad();
    setTitle("系统消息");
    view()->setBackgroundColor(community::pageBackground());
    tableView()->registerCellClass<SystemMessageTableViewCell>("cell");
    tableView()->setSeparatorStyle(TableViewSeparatorStyle::None);
    tableView()->setBackgroundColor(community::pageBackground());
    getNewMessageIsRefresh(true);
}

void SystemMessageTableView::getNewMessageIsRefresh(bool refresh) {
    std::optional<std::string> minTm;
    if (!refresh && !dataArr.empty()) minTm = dataArr.front()->createTm;
    std::weak_ptr<SystemMessageTableView> weak = std::static_pointer_cast<SystemMessageTableView>(shared_from_this());
    MessageListItemModel::getSystemMessageFromNetWithMaxTm(
        std::string(), minTm, messageID, kPageSize,
        [weak](bool success, const MessageListItemModel::HistoryList& page) {
            auto self = weak.lock();
            if (!self) return;
            ++self->pagesAnswered;
            // A failure hands back the last stored page: only an empty list
            // takes it, or the same cards would stack up again.
            if (!page.empty() && (success || self->dataArr.empty())) {
                std::vector<std::shared_ptr<MessageHistoryModel>> rows(page.begin(), page.end());
                rows.insert(rows.end(), self->dataArr.begin(), self->dataArr.end());
                self->dataArr = std::move(rows);
            }
            self->pullingDelegate()->dataSourceDidFinishedLoading();
            self->tableView()->reloadData();
            dispatch::main([weak] {
                auto self = weak.lock();
                if (!self || self->dataArr.size() < 2) return;
                self->tableView()->scrollToRow({0, static_cast<long>(self->dataArr.size()) - 1},
                                               TableViewScrollPosition::Bottom, false);
            });
        });
}

bool SystemMessageTableView::reloadWithPullingType(int type) {
    if (type == 0 || type == 1) loadMoreData();
    return true;
}

void SystemMessageTableView::scrollViewDidScroll(ScrollView& scrollView) {
    pullingDelegate()->scrollViewDidScroll(scrollView);
}

void SystemMessageTableView::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    pullingDelegate()->scrollViewDidEndDragging(scrollView, willDecelerate);
}

std::string SystemMessageTableView::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataArr.size())) return {};
    const auto& m = *dataArr[static_cast<std::size_t>(indexPath.row)];
    return "letter:" + (m.msgId.empty() ? m.createTm : m.msgId);
}

std::shared_ptr<TableViewCell> SystemMessageTableView::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SystemMessageTableViewCell>(table.dequeueReusableCell("cell"));
    if (!cell) cell = std::make_shared<SystemMessageTableViewCell>(TableViewCellStyle::Default, "cell");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);

    cell->setMessageModel(dataArr[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

std::shared_ptr<ViewController> SystemMessageTableView::targetFor(const MessageHistoryModel& message) {
    auto share = std::make_shared<DonationModel>();
    share->itemLocalID = message.messageKey;
    const std::string& type = message.messageType;
    if (type == "APP") return moreShareDetailViewController::initWithItemModel(share);
    if (type == "AUCTION") {
        auto screen = moreShareDetailViewController::initWithItemModel(share);
        screen->setShareDetailType(BaseCommentViewController::kAuctionDetailType);
        return screen;
    }
    if (type == "INFORM" || type == "DONEINFORM") return ReportContents::init();
    if (type == "WS" || type == "RS") return AllMyShareViewController::initWithSelectController(2);
    if (type == "WR") return MySupplyTableViewController::initWithStyle(TableViewStyle::Plain);
    if (type == "NOOFFLINE") return AllMyShareViewController::initWithSelectController(0);
    if (type == "APPEAL") return AppealContents::init();
    if (type == "FB") return OurInfoPlateViewController::init();
    return nullptr;
}

void SystemMessageTableView::didSelectRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataArr.size())) return;
    auto target = targetFor(*dataArr[static_cast<std::size_t>(indexPath.row)]);
    if (!target) return;
    if (auto* nav = navigationController()) nav->pushViewController(target, true);
}

}  // namespace kv

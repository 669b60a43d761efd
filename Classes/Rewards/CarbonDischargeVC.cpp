/*
 * Builds a strip of three captioned boxes, a carbon page with the day's figure and rows that push
 * further pages, and a list of the user's own savings. The carbon page sends no request: it reads
 * the figure from the shared SaveDayCarbonDischarge while its view loads. The savings list grows
 * by appending: the first request carries no time, and later ones pass the last record's createTm
 * as minTm. Its requests go through one method, which repeats a failed one once and holds a
 * pending flag until the outcome is final.
 */
#include "Rewards/CarbonDischargeVC.h"

#include "Foundation/ShareDate.h"
#include "Items/BaskModels.h"
#include "Publishing/CreateShareOrRequestViewController.h"
#include "Rewards/FlowersModel.h"
#include "Rewards/RewardRulePages.h"
#include "Rewards/RewardsLook.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"

namespace kv {

// --- The menu strip -----------------------------------------------------------------------------

ShowAllView::ShowAllView(const Rect& frame) : View(frame) {
    // Positions are computed from the bounds here, once; a later change of size does not move the
    // boxes.
    creatView();
}

void ShowAllView::creatView() {
    const char* const captions[] = {"关于碳排放", "如何计算", "我的明细"};
    const double width = bounds().size.width;
    for (int i = 0; i < 3; ++i) {
        // At a width of 320 the boxes start at 30, 110 and 190 and their captions at 55, 135 and
        // 215. The last caption is wider, 70 instead of 50, and ends at 285.
        auto box = std::make_shared<View>(Rect{i * width * 0.25 + 30, 10, 25, 25});
        box->setBackgroundColor(Color::lightGray());
        addSubview(box);
        auto item = std::make_shared<Button>(Rect{box->frame().maxX(), 7, i == 2 ? 70.0 : 50.0, 30});
        // The tags 10, 11 and 12 follow the order of the captions and are what displayMessage
        // receives. Reordering the captions changes which tag belongs to which text.
        item->setTag(10 + i);
        item->setTitle(captions[i]);
        item->setTitleColor(Color::black());
        item->titleLabel()->setFont(Font::system(16));
        // Lets a long caption shrink from 16 points down to 8 to fit its narrow button; what still
        // does not fit is clipped, without dots.
        item->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        item->titleLabel()->setMinimumScaleFactor(0.5);
        item->titleLabel()->setLineBreakMode(LineBreakMode::Clip);
        item->addTarget([this](Control& sender) { displayMessage(sender.tag()); }, ControlEvents::TouchUpInside);
        addSubview(item);
    }
}

// --- The carbon page ----------------------------------------------------------------------------

void CarbonDischargeVC::viewDidLoad() {
    setTitle("减少碳排放");
    view()->setAutoresizingMask(Autoresizing::FlexibleSize);
    view()->setBackgroundColor(Color::white(238.0 / 255));
    const double width = view()->bounds().size.width;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The targets are stored in buttons that the screen owns, so they reach it through a weak
    // pointer to avoid a cycle.
    auto self = [weak] { return std::static_pointer_cast<CarbonDischargeVC>(weak.lock()); };

    showMessageView = std::make_shared<View>(Rect{0, 0, width, 150});
    showMessageView->setBackgroundColor(Color::clear());
    view()->addSubview(showMessageView);
    auto caption = rewards::label({0, 24, width, 20}, 14, Color::white(0.4));
    caption->setTextAlignment(TextAlignment::Center);
    caption->setText("今天你为地球减少了碳排放");
    showMessageView->addSubview(caption);
    displayCarbonCharge = rewards::label({0, 52, width, 44}, 34, rewards::boardGreen());
    displayCarbonCharge->setTextAlignment(TextAlignment::Center);
    // Read once while the view loads, so a figure that arrives later does not change the label.
    // With no figure yet the label is empty rather than a bare "kg".
    const auto& day = SaveDayCarbonDischarge::shared().dayCarbonData;
    // The figure exactly as the board sent it: "0.35" stays "0.35".
    displayCarbonCharge->setText(day ? day->userCount + "kg" : std::string());
    showMessageView->addSubview(displayCarbonCharge);
    pushShareButton = std::make_shared<Button>(Rect{(width - 160) / 2, 104, 160, 34});
    pushShareButton->setBackgroundColor(Color::white());
    pushShareButton->layer()->setCornerRadius(0.1 * 34);
    pushShareButton->setTitle("分享闲置，继续减碳");
    pushShareButton->setTitleColor(Color::rgb(134, 168, 41));
    pushShareButton->addTarget([self](Control&) { if (auto s = self()) s->goToShareButtonClick(); },
                               ControlEvents::TouchUpInside);
    showMessageView->addSubview(pushShareButton);

    // Starts 10 below the 150 high message part and ends at 310, which leaves 20 before the strip
    // at 330. adjustView uses half of that gap on taller screens.
    showMydetailView = std::make_shared<View>(Rect{0, 160, width, 150});
    view()->addSubview(showMydetailView);
    myDetailView = std::make_shared<View>(Rect{10, 0, width - 20, 140});
    myDetailView->setBackgroundColor(Color::clear());
    myDetailView->layer()->setBorderWidth(1.0);
    myDetailView->layer()->setBorderColor(Color::white(128.0 / 255, 0.15));
    showMydetailView->addSubview(myDetailView);
    // Makes the three rows alike, differing in position, title and the method to call. The target
    // copies self and action, because the locals of viewDidLoad are gone by the time of a tap.
    auto row = [&](double y, const char* title, void (CarbonDischargeVC::*action)()) {
        auto button = std::make_shared<Button>(Rect{0, y, width - 20, 44});
        button->setBackgroundColor(Color::clear());
        button->setTitle(title);
        button->setTitleColor(Color::rgb(51, 51, 51));
        button->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
        button->setContentEdgeInsets({0, 15, 0, 0});
        button->addTarget([self, action](Control&) { if (auto s = self()) ((*s).*action)(); },
                          ControlEvents::TouchUpInside);
        myDetailView->addSubview(button);
        return button;
    };
    // The rows are 44 high with 2 between them, at 2, 48 and 94. The last ends at 138, inside the
    // box of 140, so a fourth row would need a taller box.
    myDetailButton = row(2, "我的明细", &CarbonDischargeVC::cheakMyCarbonDetail);
    howToCaluateButton = row(48, "如何计算碳排放", &CarbonDischargeVC::goToHowToCalculate);
    aboutCarbonButton = row(94, "关于碳排放", &CarbonDischargeVC::aboutCarbonDischargeClick);
    showAllView = std::make_shared<ShowAllView>(Rect{0, 330, width, 45});
    showAllView->setUserInteractionEnabled(true);
    view()->addSubview(showAllView);
    // Comes last because it moves a view created above.
    adjustView();
}

void CarbonDischargeVC::adjustView() {
    // The cast drops the fraction before the comparison, so 500.5 counts as 500 and moves nothing,
    // while 568 moves the rows from 160 to 170. The 10 is added to the current position, so a
    // second call would move them again.
    if (static_cast<long>(Screen::size().height) > 500) {
        Rect frame = showMydetailView->frame();
        frame.origin.y += 10;
        showMydetailView->setFrame(frame);
    }
}

void CarbonDischargeVC::goToShareButtonClick() {
    auto create = CreateShareOrRequestViewController::init();
    // Set before the push, so the value is in place when the new page loads its view.
    create->typeCtr = 0;
    if (auto* navigation = navigationController()) navigation->pushViewController(create, true);
}

void CarbonDischargeVC::cheakMyCarbonDetail() {
    // Without a navigation controller the tap does nothing; the other page buttons work the same
    // way.
    if (auto* navigation = navigationController()) navigation->pushViewController(MyDetailVC::init(), true);
}

void CarbonDischargeVC::goToHowToCalculate() {
    if (auto* navigation = navigationController()) navigation->pushViewController(HowToCalculateVC::init(), true);
}

void CarbonDischargeVC::aboutCarbonDischargeClick() {
    if (auto* navigation = navigationController()) navigation->pushViewController(aboutCarbonVC::init(), true);
}

// --- The records --------------------------------------------------------------------------------

MyDetailTableViewCell::MyDetailTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    // The three columns touch without a gap: 15 to 185, 185 to 265 and 265 to 310. Widening one
    // means moving those to its right.
    shareDonationLaber = rewards::label({15, 15, 170, 20}, 14, Color::rgb(51, 51, 51));
    detailDischargeCarbonLaber = rewards::label({185, 15, 80, 20}, 13, rewards::boardGreen());
    detailDateLaber = rewards::label({265, 15, 45, 20}, 12, Color::white(0.6));
    for (const auto& label : {shareDonationLaber, detailDischargeCarbonLaber, detailDateLaber})
        contentView()->addSubview(label);
}

void MyDetailTableViewCell::setModel(const std::shared_ptr<BaskShareModel>& record) {
    // Compares the pointer, not the contents: scrolling back to the same record skips the work,
    // but a record changed in place is not drawn again.
    if (record == model) return;
    model = record;
    if (!record) return;
    shareDonationLaber->setText(record->title.value_or(""));
    // A carbonNum of "0.35" reads "减少0.35kg"; the text from the service is used unrounded.
    detailDischargeCarbonLaber->setText("减少" + record->carbonNum.value_or("") + "kg");
    // A missing time goes to the formatter as an empty text, and a formatter that returns nothing
    // leaves the label empty.
    detailDateLaber->setText(ShareDate::myDetailListTimeFormatWithTimeString(Value(record->createTm.value_or(""))).value_or(""));
}

// Detaches the screen from the table and the pulling delegate, which hold it as a plain pointer
// and could outlive it.
MyDetailVC::~MyDetailVC() {
    if (pullingDelegate_) pullingDelegate_->setDelegate(nullptr);
    if (myDetailTableView) {
        myDetailTableView->setDataSource(nullptr);
        myDetailTableView->setDelegate(nullptr);
    }
}

const std::shared_ptr<PullingDelegate>& MyDetailVC::pullingDelegate() {
    if (!pullingDelegate_ && myDetailTableView) {
        pullingDelegate_ = PullingDelegate::initWithTableView(myDetailTableView, 0);
        pullingDelegate_->setDelegate(this);
    }
    return pullingDelegate_;
}

void MyDetailVC::viewDidLoad() {
    setTitle("我的明细");
    myDetailTableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    myDetailTableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    myDetailTableView->registerCellClass<MyDetailTableViewCell>("cell");
    myDetailTableView->setDataSource(this);
    myDetailTableView->setDelegate(this);
    view()->addSubview(myDetailTableView);
    // Needs the table from above, and comes before the request so that the reply finds a pulling
    // delegate to notify.
    pullingDelegate();
    getdataFromServer();
}

void MyDetailVC::getdataFromServer() {
    auto user = UserModel::sharedUser();
    // Without a minTm the request is not tied to an earlier record. It asks for 3 records, while
    // loadMoreData asks for 2, so full replies take the list from 3 to 5 to 7.
    request(Value::dictionary({{"userId", user->userId().value_or("")},
                               {"pageSize", 3},
                               {"ticket", user->ticket().value_or("")}}),
            true, false);
}

void MyDetailVC::loadMoreData() {
    // With no record to page from, the next step is the first one.
    if (datascorceArr.empty()) {
        getdataFromServer();
        return;
    }
    auto user = UserModel::sharedUser();
    // The last entry marks where to go on, so datascorceArr must keep the order of arrival.
    // Sorting it or adding at the end by hand would shift the next page.
    request(Value::dictionary({{"userId", user->userId().value_or("")},
                               {"minTm", datascorceArr.back()->createTm.value_or("")},
                               {"pageSize", 2},
                               {"ticket", user->ticket().value_or("")}}),
            false, false);
}

void MyDetailVC::request(const Value& parameters, bool firstPage, bool retry) {
    // Stays set through a retry as well, which keeps reloadWithPullingType from starting a second
    // page in between.
    pending_ = true;
    // A retry shows no overlay of its own; the reply to the first try has already hidden the one
    // shown here.
    if (!retry) ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    BaskShareModel::requestCarbonDischargeData(
        [weak, parameters, firstPage, retry](const auto& records, bool success) {
            auto screen = std::static_pointer_cast<MyDetailVC>(weak.lock());
            if (!screen) return;
            ProgressOverlay::hideAllFor(*screen->view(), true);
            // Two tries at most: a first failure calls request with retry set, and a second one
            // falls through to the code below. The parameters are passed on unchanged, so the same
            // page is asked for.
            if (!success && !retry) {
                // Sent once more as it was; what that brings is shown.
                screen->request(parameters, firstPage, true);
                return;
            }
            // Cleared once the outcome is final, after a success or the second failure, so a later
            // pull can load again.
            screen->pending_ = false;
            screen->datascorceArr.insert(screen->datascorceArr.end(), records.begin(), records.end());
            if (firstPage) {
                screen->myDetailTableView->reloadData();
                // Tells the pulling delegate that loading is over; for later pages reloadData does
                // the same.
                if (screen->pullingDelegate_) screen->pullingDelegate_->dataSourceDidFinishedLoading();
            } else {
                screen->reloadData();
            }
        },
        parameters);
}

// Redraws the records already held and ends the pull, without a request.
void MyDetailVC::refreshData() {
    reloadData();
}

void MyDetailVC::reloadData() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    dispatch::main([weak] {
        // The screen may be closed before the main queue reaches this block, hence the weak
        // pointer and the check.
        auto screen = std::static_pointer_cast<MyDetailVC>(weak.lock());
        if (!screen) return;
        screen->myDetailTableView->reloadData();
        if (screen->pullingDelegate_) screen->pullingDelegate_->dataSourceDidFinishedLoading();
    });
}

bool MyDetailVC::reloadWithPullingType(int type) {
    // Type 0 refreshes and other types load more. While a request is out, the last branch just
    // redraws, which still ends the pull gesture that the user has made.
    if (type == 0) refreshData();
    else if (!pending_) loadMoreData();
    else reloadData();
    return true;
}

std::string MyDetailVC::itemForRow(TableView&, const IndexPath& indexPath) {
    // A row outside the list gets an empty item instead of an index past the end.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(datascorceArr.size())) return {};
    const BaskShareModel& record = *datascorceArr[static_cast<std::size_t>(indexPath.row)];
    // The service gives a saving no id: its time and the share's title tell it.
    return "saving:" + record.createTm.value_or("") + "/" + record.title.value_or("");
}

std::shared_ptr<TableViewCell> MyDetailVC::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<MyDetailTableViewCell>(table.dequeueReusableCell("cell"));
    // setModel is skipped for a row outside the list, and the cell is returned as it was dequeued.
    if (indexPath.row >= 0 && indexPath.row < static_cast<long>(datascorceArr.size()))
        cell->setModel(datascorceArr[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

// As the table's delegate the screen receives the scroll events and hands them on; the pull
// gesture depends on this method and the next.
void MyDetailVC::scrollViewDidScroll(ScrollView& scrollView) {
    if (pullingDelegate_) pullingDelegate_->scrollViewDidScroll(scrollView);
}

void MyDetailVC::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    if (pullingDelegate_) pullingDelegate_->scrollViewDidEndDragging(scrollView, willDecelerate);
}

}  // namespace kv

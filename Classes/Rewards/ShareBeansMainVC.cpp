/*
 * Shows a member's bean balance above a table with two sections, ways to earn beans and ways to
 * spend them. Loading the screen first asks the service what each way earns, then builds the
 * header and the table; the reply fills three count strings and reloads the rows. Row texts,
 * pictures and counts come from two constant tables, and taps are handled by row position, so the
 * tables and the tap handler must keep the same order. A notification refreshes the balance text
 * while the screen lives.
 */
#include "Rewards/ShareBeansMainVC.h"

#include <algorithm>

#include "Foundation/ApiTypes.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/Tool.h"
#include "Publishing/CreateShareOrRequestViewController.h"
#include "Rewards/ExchangeThingVC.h"
#include "Rewards/RewardRulePages.h"
#include "Rewards/RewardsLook.h"
#include "Rewards/RunGameViewController.h"
#include "Shell/TavorTabBar.h"
#include "Shell/invitationFriendsVC.h"

#include "foundation/Format.h"
#include "ui/Button.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"

namespace kv {

// --- The ways to earn beans ---------------------------------------------------------------------

void myBeanModel::fetchBeanNumWithDict(const Value& parameters, FinishBlock finish) {
    // Anything but a dictionary is replaced by an empty one, so the request is posted with a
    // dictionary in every case.
    NetController::sharedNetController()->postType(
        ApiType::BeanWays, parameters.isDictionary() ? parameters : Value::dictionary(),
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            if (auto error = operation->error()) {
                finish({}, error);
                return;
            }
            std::vector<std::shared_ptr<myBeanModel>> ways;
            const Value& res = result.value()["res"];
            if (res.isArray()) {
                for (const Value& entry : res.asArray()) {
                    // A malformed entry is skipped and the rest of the list still counts.
                    if (!entry.isDictionary()) continue;
                    auto way = std::make_shared<myBeanModel>();
                    way->type = getRealString(entry["_type"]).stringValue();
                    way->ways = getRealString(entry["ways"]).stringValue();
                    way->count = getRealString(entry["count"]).stringValue();
                    ways.push_back(std::move(way));
                }
            }
            // A reply whose "res" is no array ends here too, as an empty list without an error.
            finish(ways, std::nullopt);
        });
}

// --- The row of one way -------------------------------------------------------------------------

ShareBeansMainCell::ShareBeansMainCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    headImgView = std::make_shared<ImageView>(Rect{15, 14, 32, 32});
    functionLbl = rewards::label({60, 10, 150, 20}, 15, Color::rgb(51, 51, 51));
    beansGetLbl = rewards::label({60, 32, 150, 18}, 12, rewards::red());
    // The casts give the braced list a single element type; without them the loop over mixed view
    // classes would not compile.
    for (const auto& view : {std::static_pointer_cast<View>(headImgView), std::static_pointer_cast<View>(functionLbl),
                             std::static_pointer_cast<View>(beansGetLbl)})
        contentView()->addSubview(view);
}

// --- The centre ---------------------------------------------------------------------------------

namespace {

// Holds a pointer to a member, not a value, so each row reads the screen's current count whenever
// its cell is built.
struct WayRow {
    const char* picture;
    const char* text;
    std::string ShareBeansMainVC::*count;
};
// The index here is the row in section 0. A new entry also needs the row count, the bounds in
// itemForRow and cellForRow, and a branch in didSelectRow.
const WayRow kWayRows[] = {{"beans_edit", "发布分享", &ShareBeansMainVC::shareBeanCount},
                           {"beans_share", "转发", &ShareBeansMainVC::forwordCount},
                           {"beans_heads", "邀请好友", &ShareBeansMainVC::invotionCount}};
const char* const kSpendRows[] = {"去抽奖,赢取丰厚大奖", "兑换专区"};

}  // namespace

ShareBeansMainVC::~ShareBeansMainVC() {
    // A zero token means viewDidLoad never registered the observer, so there is nothing to remove.
    if (beansObserver_) NotificationCenter::defaultCenter().removeObserver(beansObserver_);
    if (sharebeansTableView) {
        // The table was given this object as a raw pointer for both roles; clearing them keeps a
        // table that is still held elsewhere from calling a destroyed screen.
        sharebeansTableView->setDataSource(nullptr);
        sharebeansTableView->setDelegate(nullptr);
    }
}

void ShareBeansMainVC::viewDidLoad() {
    // Sent before the table exists, which is why the reply handler checks for the table before it
    // reloads. If the reply comes earlier, the counts are already stored when the first cells are
    // built.
    requsetBeanNum();
    view()->setBackgroundColor(Color::white());
    setTitle("我的分享豆");

    // The member's header: avatar, name, balance and the rules button.
    headView = std::make_shared<View>(Rect{0, 0, 320, 150});
    headView->setBackgroundColor(rewards::red());
    headImgView = std::make_shared<ImageView>(Rect{20, 30, 70, 70});
    // Half the height of the square frame makes a circle: 70 / 2 gives a radius of 35. The
    // clipping below cuts the picture to that shape.
    headImgView->layer()->setCornerRadius(headImgView->frame().size.height / 2);
    headImgView->setClipsToBounds(true);
    // The picture address, name and balance are read here while the header is built, so an opener
    // must set them before the view loads.
    setImageWithURL(headImgView, imgUrl, Image::named("beans_portrait"));
    nameLbl = rewards::label({105, 36, 200, 22}, 16, Color::white());
    nameLbl->setText(name);
    beansCountLbl = rewards::label({105, 66, 200, 24}, 17, Color::white());
    // The balance is a 64-bit integer whose type need not be long on each platform; the cast makes
    // it match %ld.
    beansCountLbl->setText(format("%ld个分享豆", static_cast<long>(beans)));
    rulesButton = std::make_shared<Button>(Rect{220, 112, 90, 26});
    rulesButton->setTitle("分享豆规则");
    rulesButton->setTitleColor(Color::white());
    rulesButton->titleLabel()->setFont(rewards::font(12));
    rulesButton->layer()->setBorderWidth(0.8);
    rulesButton->layer()->setBorderColor(Color::white());
    rulesButton->layer()->setCornerRadius(4);
    // The screen owns the button and the button owns this handler, so a strong capture would form
    // a cycle and keep the screen alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    rulesButton->addTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<ShareBeansMainVC>(weak.lock())) self->gotoShareBeansRulesButtonTap();
        },
        ControlEvents::TouchUpInside);
    for (const auto& view : {std::static_pointer_cast<View>(headImgView), std::static_pointer_cast<View>(nameLbl),
                             std::static_pointer_cast<View>(beansCountLbl), std::static_pointer_cast<View>(rulesButton)})
        headView->addSubview(view);

    titleView = std::make_shared<View>(Rect{0, 0, 320, 36});
    titleView->setBackgroundColor(rewards::pageBackground());
    auto spend = rewards::label({15, 8, 290, 20}, 13, Color::white(0.4));
    spend->setText("花掉分享豆");
    titleView->addSubview(spend);

    sharebeansTableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    sharebeansTableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    // cellForRow dequeues under this same identifier and uses the result without a null check, so
    // the registration must come before any row is asked for.
    sharebeansTableView->registerCellClass<ShareBeansMainCell>("ShareBeansMainCell");
    sharebeansTableView->setDataSource(this);
    sharebeansTableView->setDelegate(this);
    view()->addSubview(sharebeansTableView);

    // The token is kept for the destructor, which uses it to end the registration.
    beansObserver_ = NotificationCenter::defaultCenter().addObserver<ShareBeansMainVC>(
        std::static_pointer_cast<ShareBeansMainVC>(shared_from_this()), kUpdateBeansNotification,
        [](ShareBeansMainVC& centre, const Notification& n) { centre.updateBeans(n); });
}

void ShareBeansMainVC::requsetBeanNum() {
    // The request may outlast the screen; a weak reference lets the screen go, and a late reply
    // then does nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    myBeanModel::fetchBeanNumWithDict(Value::dictionary(), [weak](const auto& ways, const std::optional<Error>& error) {
        auto self = std::static_pointer_cast<ShareBeansMainVC>(weak.lock());
        if (!self) return;
        // Said: the rows without their beans lines alone would read as ways that earn nothing.
        if (error) {
            Tool::showTipsOnViewWithText(errorText(error));
            return;
        }
        // Matches on the service's codes and ignores other ones. A repeated code overwrites the
        // earlier count, and a code that is absent leaves its string as it was. For example,
        // APPREVIEW with count "5" sets shareBeanCount, and the first row then reads "可获:5颗豆".
        for (const auto& way : ways) {
            if (way->ways == "APPREVIEW") self->shareBeanCount = way->count;
            else if (way->ways == "INVITE_FRI") self->invotionCount = way->count;
            else if (way->ways == "FORWARD_SHA") self->forwordCount = way->count;
        }
        if (self->sharebeansTableView) self->sharebeansTableView->reloadData();
    });
}

void ShareBeansMainVC::updateBeans(const Notification& notification) {
    // The label is built in viewDidLoad; before that there is no text to refresh.
    if (!beansCountLbl) return;
    const Value& balance = notification.userInfo[kUpdateBeansBalanceKey];
    beansCountLbl->setText(getRealString(balance).stringValue() + "个分享豆");
}

void ShareBeansMainVC::gotoShareBeansRulesButtonTap() {
    if (auto* navigation = navigationController()) navigation->pushViewController(ShareBeansRulesVC::init(), true);
}

// Builds a key from the section's prefix and the row's words, such as "earn:转发" for section 0, row
// 1. A row outside its table yields an empty string instead of reading past the array.
std::string ShareBeansMainVC::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0) return {};
    if (indexPath.section == 0)
        return indexPath.row < 3 ? std::string("earn:") + kWayRows[indexPath.row].text : "";
    return indexPath.row < 2 ? std::string("spend:") + kSpendRows[indexPath.row] : "";
}

std::shared_ptr<TableViewCell> ShareBeansMainVC::cellForRow(TableView& table, const IndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<ShareBeansMainCell>(table.dequeueReusableCell("ShareBeansMainCell"));
        // Clamping keeps the index inside the three entries, so a row of 3 or more would show the
        // last one.
        const WayRow& row = kWayRows[std::clamp<long>(indexPath.row, 0, 2)];
        cell->headImgView->setImage(Image::named(row.picture));
        cell->functionLbl->setText(row.text);
        const std::string& count = this->*row.count;
        // An empty count, as before the reply or after a failed request, leaves the line blank
        // instead of showing a sentence without a number.
        cell->beansGetLbl->setText(count.empty() ? std::string() : "可获:" + count + "颗豆");
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    auto cell = table.dequeueReusableCell("Cell");
    // No class is registered under "Cell" here, so a plain cell is made when the table has none to
    // reuse.
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Cell");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->textLabel()->setText(kSpendRows[std::clamp<long>(indexPath.row, 0, 1)]);
    cell->textLabel()->setFont(rewards::font(15));
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

double ShareBeansMainVC::heightForRow(TableView&, const IndexPath& indexPath) {
    return indexPath.section == 0 ? ShareBeansMainCell::kCellHeight : 60;
}

// Takes the height from the header view itself, 150 for the member's header and 36 for the
// spending title, so resizing a view needs no change here. Zero covers a call before the views are
// built.
double ShareBeansMainVC::heightForHeader(TableView&, long section) {
    const auto& header = section == 0 ? headView : titleView;
    return header ? header->frame().size.height : 0;
}

std::shared_ptr<View> ShareBeansMainVC::viewForHeader(TableView&, long section) {
    return section == 0 ? headView : titleView;
}

// Chooses by section and row, in the order of kWayRows and kSpendRows. Every branch needs the
// navigation controller, so without one the tap only clears the selection. Forwarding is the one
// choice that pushes no page: it posts the main page notification, pops to the root and selects
// the first tab.
void ShareBeansMainVC::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    auto* navigation = navigationController();
    if (!navigation) return;
    if (indexPath.section == 0 && indexPath.row == 0) {
        auto create = CreateShareOrRequestViewController::init();
        create->typeCtr = 0;
        navigation->pushViewController(create, true);
    } else if (indexPath.section == 0 && indexPath.row == 1) {
        // Forwarding starts on the channel page of the first tab.
        NotificationCenter::defaultCenter().post(TavorTabBar::kSelectMainPageNotification);
        navigation->popToRootViewControllerAnimated(true);
        if (auto* tabs = tabBarController()) tabs->setSelectedIndex(0);
    } else if (indexPath.section == 0 && indexPath.row == 2) {
        navigation->pushViewController(invitationFriendsVC::init(), true);
    } else if (indexPath.section == 1 && indexPath.row == 0) {
        navigation->pushViewController(RunGameViewController::init(), true);
    } else if (indexPath.section == 1 && indexPath.row == 1) {
        auto shop = ExchangeThingVC::init();
        // The exchange page is given the balance before it is pushed.
        shop->setBeans(beans);
        navigation->pushViewController(shop, true);
    }
}

}  // namespace kv

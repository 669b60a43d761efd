/*
 * Shows a two-section menu under a theme picture and announces recent successful cases. Each
 * appearance refreshes the picture and looks at the tick counter to decide whether to ask the
 * service for a new count. The answer sets the tips image and, when there are cases, starts a
 * repeating timer that moves the counter on. Row choices go straight to the delegate. The views
 * and the kept bask list are made as the view loads, which has to come before the first
 * appearance.
 */
#include "Home/DrawerViewController.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/ErrorText.h"
#include "Foundation/ShareDate.h"
#include "Foundation/Tool.h"
#include "Home/AllExhibitionDonationsViewController.h"
#include "Home/HomePlateModel.h"
#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/GrowingTextView.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

namespace kv {
namespace {

// The drawer's rows, by section.
const std::vector<std::vector<const char*>> kRows = {{"所有分享", "所有求助", "成功分享"}, {"晒单", "主题活动"}};

}  // namespace

DrawerViewController::DrawerViewController() = default;

DrawerViewController::~DrawerViewController() {
    // A repeating timer belongs to the run loop as well, so dropping the pointer alone would leave
    // it firing.
    if (timer) timer->invalidate();
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

void DrawerViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::pattern(Image::named("dawer_bg")));
    exhibition = AllExhibitionDonationsViewController::init();
    themeImgV = std::make_shared<ImageView>(Rect{0, 0, 260, 110});
    themeImgV->setContentMode(ContentMode::ScaleAspectFill);
    themeImgV->setClipsToBounds(true);
    tableView = std::make_shared<TableView>(Rect{0, 110, 260, view()->bounds().size.height - 110}, TableViewStyle::Plain);
    tableView->setAutoresizingMask(Autoresizing::FlexibleHeight);
    tableView->setBackgroundColor(Color::clear());
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    tipsImgView = std::make_shared<ImageView>(Rect{210, 126, 40, 20});
    tipsImgView->setImage(Image::named("Have_Receive_notification_icon"));
    tipsImgView->setContentMode(ContentMode::ScaleAspectFit);
    tipsImgView->setHidden(true);
    view()->addSubview(themeImgV);
    view()->addSubview(tableView);
    view()->addSubview(tipsImgView);
}

void DrawerViewController::observer() {
    // This runs on each appearance, so the old observer goes first; otherwise one notification
    // would be handled several times.
    observers_.removeAll();
    std::weak_ptr<ViewController> weak = shared_from_this();
    observers_.observe("PosterOne", [weak](const Notification&) {
        if (auto drawer = std::dynamic_pointer_cast<DrawerViewController>(weak.lock())) drawer->tipsImgView->setHidden(true);
    });
}

void DrawerViewController::viewWillAppear(bool animated) {
    // The kept bask list's bar goes away with its keyboard.
    exhibition->view();  // its bar exists once its view does
    exhibition->setHiddenSendMessageView(true);
    exhibition->messageTextView()->resignFirstResponder();
    ViewController::viewWillAppear(animated);
    // The URL is read from the defaults each time, so one stored since the last appearance is
    // picked up.
    setImageWithURL(themeImgV, UserDefaults::standard()->stringForKey("themImg"),
                    Image::named("image_home_bannerdefault.png"));
    // Zero means never asked, or that the last request failed. Once a timer runs, the counter
    // climbs from 1 and passes 599 after 599 ticks of two seconds, 1198 seconds or just under
    // twenty minutes. The old timer is stopped before asking, since the answer may start another
    // and two would count at double speed.
    if (number > kFreshTicks || number == 0) {
        if (timer) timer->invalidate();
        timer.reset();
        successApplicationCount();
        number = 1;
    }
    observer();
}

void DrawerViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    observers_.removeAll();
}

void DrawerViewController::successApplicationCount() {
    // The helper gives an optional; when it has no result the request carries an empty time.
    const std::string time =
        ShareDate::subtractTimeFormatWithTimeString(Value(ShareDate::detailTimeStringFromDate(now()))).value_or("");
    std::weak_ptr<ViewController> weak = shared_from_this();
    postHomeRequest(
        ApiType::RecentSuccessCount, Value::dictionary({{"time", time}}),
        [weak](const Value& answer, const std::optional<Error>& error) {
            auto drawer = std::dynamic_pointer_cast<DrawerViewController>(weak.lock());
            if (!drawer) return;
            if (error) {
                // Said, so that a quiet drawer is never taken for "nothing new";
                // the next appearance asks again.
                Tool::showTipsOnViewWithText(errorText(error));
                // Puts the counter back to its never-asked value, which viewWillAppear tests for.
                drawer->number = 0;
                return;
            }
            drawer->count = answer.valueForKeyPath("res.count").intValue();
            if (drawer->count != 0) {
                Tool::showTipsOnViewWithText("最新成功案例:" +
                                             answer.valueForKeyPath("res.reminds").stringValue());
                std::weak_ptr<ViewController> weakAgain = drawer;
                // The timer's block holds the drawer weakly, because the drawer owns the timer and
                // a strong pointer would keep both alive for good.
                drawer->timer = Timer::scheduled(kTickSeconds, true, [weakAgain](Timer&) {
                    if (auto shown = std::dynamic_pointer_cast<DrawerViewController>(weakAgain.lock()))
                        shown->numCount();
                });
            }
            drawer->tipsImgView->setHidden(drawer->count == 0);
        });
}

long DrawerViewController::numberOfRows(TableView&, long section) {
    return section >= 0 && static_cast<std::size_t>(section) < kRows.size()
               ? static_cast<long>(kRows[static_cast<std::size_t>(section)].size())
               : 0;
}

std::string DrawerViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    // Both indexes are checked for below zero before the cast to an unsigned size, where a
    // negative number would turn into a huge one. Anything outside the menu gets an empty name.
    if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= kRows.size()) return {};
    const auto& rows = kRows[static_cast<std::size_t>(indexPath.section)];
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= rows.size()) return {};
    return std::string("menu:") + rows[static_cast<std::size_t>(indexPath.row)];
}

std::shared_ptr<TableViewCell> DrawerViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell("DrawerCell");
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "DrawerCell");
        cell->setBackgroundColor(Color::clear());
        cell->textLabel()->setTextColor(Color::white());
        cell->textLabel()->setFont(Font::named("FZLTXHJW--GB1-0", 16));
    }
    // There is no range check here: the table has to ask just for rows that numberOfSections and
    // numberOfRows reported.
    cell->textLabel()->setText(kRows[static_cast<std::size_t>(indexPath.section)][static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

std::shared_ptr<View> DrawerViewController::viewForHeader(TableView&, long) {
    // A clear, empty view, so the heights from heightForHeader appear as gaps that let the
    // patterned background through.
    auto header = std::make_shared<View>();
    header->setBackgroundColor(Color::clear());
    return header;
}

void DrawerViewController::didSelectRow(TableView&, const IndexPath& indexPath) {
    if (delegate) delegate->drawerViewControllerDidSelectRowAtIndexPath(*this, indexPath);
}

}  // namespace kv

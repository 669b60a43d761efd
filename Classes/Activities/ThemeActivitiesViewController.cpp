/*
 * Shows activity themes page by page, one picture to a row. The first page is requested when the
 * view loads and replaces modelArr; loading more appends the page after ReasonPageNum, and the
 * table takes its rows from modelArr. The picture of the first theme is also kept in the user
 * defaults. A tap on a row goes through clickOnCancelButton(), which opens the theme's calendar
 * page once the member is authorised.
 */
#include "Activities/ThemeActivitiesViewController.h"

#include "Activities/ActivityModel.h"
#include "Activities/CalendarDetailViewController.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Shell/UserModel.h"
#include "foundation/UserDefaults.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/TableViewCell.h"

namespace kv {

namespace {

constexpr const char* kThemeImageKey = "themImg";
constexpr int kPictureTag = 301;

}  // namespace

void ThemeActivitiesViewController::viewDidLoad() {
    ItemTableViewController::viewDidLoad();
    setTitle("主题活动");
    tableView()->setAutoresizingMask(Autoresizing::None);
    tableView()->setFrame({0, 0, 320, Screen::bounds().size.height - 108});
    tableView()->setRowHeight(kRowHeight);
    loadAllActivitiesFromNetForAllDonationsViewBannerWithFinishBlock(nullptr);
}

void ThemeActivitiesViewController::viewWillAppear(bool animated) {
    ItemTableViewController::viewWillAppear(animated);
    tableView()->reloadData();
}

// On failure the page is null: the rows and the page number stay as they were, and finish gets
// null, as it also does for an empty page. If the screen is already gone, finish is not called.
void ThemeActivitiesViewController::loadAllActivitiesFromNetForAllDonationsViewBannerWithFinishBlock(
    std::function<void(const std::shared_ptr<ActivitysMOdel>&)> finish) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    ActivityModel::getAllThemeActivitiesWith("", 15, "1", [weak, finish](const ActivityModel::Activities& page) {
        auto self = std::static_pointer_cast<ThemeActivitiesViewController>(weak.lock());
        if (!self) return;
        if (page) {
            self->modelArr = *page;
            self->ReasonPageNum = 1;
        }
        self->rememberThemeImage();
        self->reloadData();
        if (finish) finish(page && !page->empty() ? page->front() : nullptr);
    });
}

void ThemeActivitiesViewController::rememberThemeImage() {
    auto defaults = UserDefaults::standard();
    // Follows the first theme in the list. With no themes, or no picture in the first, the key is
    // removed, so that the picture of an earlier theme does not linger.
    const std::string picture = modelArr.empty() ? std::string() : modelArr.front()->firstPicture();
    if (picture.empty()) defaults->removeObjectForKey(kThemeImageKey);
    else defaults->setObject(Value(picture), kThemeImageKey);
}

// The request is only started here, so this reload works on the rows already present; the new ones
// appear through the table reload in the request's callback.
void ThemeActivitiesViewController::loadMoreData() {
    getThemeReasonList();
    reloadData();
}

void ThemeActivitiesViewController::getThemeReasonList() {
    // One page at a time: a second pull-up would ask the same page again.
    if (pagePending_) return;
    pagePending_ = true;
    ProgressOverlay::showAddedTo(*view(), true);
    // The stored number moves forward only on success. From ReasonPageNum 1 page 2 is requested;
    // after an error the number is still 1, so the next attempt asks for page 2 again.
    const long page = ReasonPageNum + 1;
    std::weak_ptr<ViewController> weak = weak_from_this();
    NetController::sharedNetController()->postType(
        ApiType::ThemeActivityList, Value::dictionary({{"pageSize", "15"}, {"sPage", page}, {"state", ""}}),
        [weak, page](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            auto self = std::static_pointer_cast<ThemeActivitiesViewController>(weak.lock());
            if (!self) return;
            // Cleared before the error check, or one failed page would block all later ones.
            self->pagePending_ = false;
            ProgressOverlay::hideFor(*self->view(), true);
            if (operation->error()) return;
            self->ReasonPageNum = page;
            for (const Value& row : result.value().valueForKeyPath("res").asArray()) {
                if (auto theme = ActivitysMOdel::creatWithDic(row)) self->modelArr.push_back(std::move(theme));
            }
            self->tableView()->reloadData();
        });
}

void ThemeActivitiesViewController::clickOnCancelButton(long index) {
    if (index < 0 || index >= static_cast<long>(modelArr.size())) return;
    auto theme = modelArr[static_cast<std::size_t>(index)];
    // A theme without activities has nothing to open, so it ends in a notice before the member is
    // asked to authorise.
    if (!theme->activityArray.isArray() || theme->activityArray.asArray().empty()) {
        SimplifyAlertView::alertWithTitle("提示", "亲，该主题下尚未开通活动，敬请期待!", nullptr, "确定");
        return;
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The closure keeps the chosen theme itself rather than its index, because modelArr may be
    // replaced while the authorisation is running.
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak, theme](bool success) {
            auto self = weak.lock();
            if (!success || !self || !self->navigationController()) return;
            self->navigationController()->pushViewController(CalendarDetailViewController::initWithItemModel(theme), true);
        },
        view());
}

long ThemeActivitiesViewController::numberOfRows(TableView&, long) { return static_cast<long>(modelArr.size()); }

std::shared_ptr<TableViewCell> ThemeActivitiesViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell("ThemeCell");
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "ThemeCell");
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        auto picture = std::make_shared<ImageView>(Rect{5, 10, 310, 120});
        picture->setTag(kPictureTag);
        picture->layer()->setCornerRadius(310 * 0.02);
        picture->setClipsToBounds(true);
        cell->contentView()->addSubview(picture);
    }
    auto picture = std::dynamic_pointer_cast<ImageView>(cell->contentView()->viewWithTag(kPictureTag));
    const std::size_t row = static_cast<std::size_t>(indexPath.row);
    // A negative row becomes a huge std::size_t and fails the size test just like a row past the
    // end, which leaves the url empty.
    const std::string url = row < modelArr.size() ? modelArr[row]->firstPicture() : std::string();
    if (picture) {
        // A reused row still carries its former picture. Clearing it first keeps the wrong theme
        // from showing while the new picture loads, or for good when there is none.
        picture->setImage(nullptr);
        if (!url.empty()) setImageWithURL(picture, url);
    }
    return cell;
}

std::string ThemeActivitiesViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    const std::size_t row = static_cast<std::size_t>(indexPath.row);
    return indexPath.row >= 0 && row < modelArr.size() ? "theme:" + modelArr[row]->firstActivityId()
                                                       : std::string();
}

void ThemeActivitiesViewController::didSelectRow(TableView&, const IndexPath& indexPath) {
    clickOnCancelButton(indexPath.row);
}

}  // namespace kv

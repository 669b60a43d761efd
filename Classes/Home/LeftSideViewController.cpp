/*
 * Shows the cached channels as a table with two fixed rows below them and turns a tap into a
 * notification. Loading the view reads the cache at once and also asks for a new list; a good
 * answer, or the "refrashLeftSideView" notification, reads the cache again. Rows are drawn from
 * channels_ and the stored choice, so a pick has to be stored before the table reloads. The row
 * number alone tells a channel from a fixed row, and the row methods share that order.
 */
#include "Home/LeftSideViewController.h"

#include <algorithm>

#include "Foundation/CUserInfoDTO.h"
#include "Home/HomePlateModel.h"
#include "Shell/AppDelegate.h"
#include "Shell/RVSideMenu.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"

namespace kv {

std::shared_ptr<LeftSideViewController> LeftSideViewController::init() {
    return std::make_shared<LeftSideViewController>();
}

// The table was given plain pointers to this object, and tableView() shares its ownership, so the
// table may live on after the screen. Clearing both pointers keeps it from calling a destroyed
// object.
LeftSideViewController::~LeftSideViewController() {
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
}

void LeftSideViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(51, 51, 51));
    const Rect bounds = view()->bounds();
    tableView_ = std::make_shared<TableView>(Rect{0, 60, bounds.size.width - 100, bounds.size.height}, TableViewStyle::Plain);
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setSeparatorStyle(TableViewSeparatorStyle::None);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    view()->addSubview(tableView_);
    // Filled before the first reload, because cellForRow indexes this list and takes its size
    // minus one, which needs at least one entry.
    placeholders_ = {"img_home_plate11", "img_home_plate22", "img_home_plate66", "img_home_plate44", "img_home_plate33",
                     "img_home_plate55", "img_home_plate55", "img_home_plate55", "img_home_plate55"};
    // The request may finish after the drawer is gone; the weak pointer lets the answer be dropped
    // then. shared_from_this needs the object to be owned by a shared_ptr, as init() provides.
    std::weak_ptr<LeftSideViewController> weak =
        std::static_pointer_cast<LeftSideViewController>(shared_from_this());
    HomePlateModel::requestHomePlateList("", "", [weak](const auto&, bool ok) {
        if (auto drawer = weak.lock(); drawer && ok) drawer->refrashLeftSideView();
    });
    // The last cached list shows before the answer arrives.
    refrashLeftSideView();
    // The set goes with this screen, so the handler never outlives it.
    observers_.observe("refrashLeftSideView", [this](const Notification&) { refrashLeftSideView(); });
}

void LeftSideViewController::refrashLeftSideView() {
    channels_ = cachedChannelList();
    if (tableView_) tableView_->reloadData();
}

// With 3 channels there are 5 rows: 0 to 2 are channels, 3 and 4 the fixed ones. An empty list
// still leaves the two fixed rows.
long LeftSideViewController::numberOfRows(TableView&, long) { return static_cast<long>(channels_.size()) + 2; }

std::string LeftSideViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (indexPath.row < 0) return {};
    if (row < channels_.size()) return "channel:" + channels_[row]["id"].stringValue();
    if (row == channels_.size()) return "menu:爱在当下";
    return "menu:关于我们";
}

std::shared_ptr<TableViewCell> LeftSideViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell("HomePlateTable");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "HomePlateTable");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(Color::clear());
    // A reused cell still carries its former icon and label, which would show through the new
    // ones. The loop runs over a copy because removing a subview changes the cell's own list.
    for (const auto& subview : std::vector<std::shared_ptr<View>>(cell->contentView()->subviews())) subview->removeFromSuperview();
    auto icon = std::make_shared<ImageView>(Rect{50, 10, 30, 30});
    icon->layer()->setCornerRadius(15);
    icon->setClipsToBounds(true);
    auto label = std::make_shared<Label>(Rect{105, 12, 200, 30});
    label->setBackgroundColor(Color::clear());
    label->setTextColor(Color::white(0.4));
    label->setFont(Font::system(20));
    const std::size_t row = static_cast<std::size_t>(indexPath.row);
    if (row < channels_.size()) {
        const Value& channel = channels_[row];
        const std::string name = channel["name"].stringValue();
        label->setText(name);
        const auto choice = ChannelChoice::stored();
        // The highlight compares names, as the stored choice keeps them.
        if (choice && choice->channelName == name) {
            label->setTextColor(Color::white());
            label->setFont(Font::named("FZLTXHJW--GB1-0", 24));
        }
        // Rows past the last placeholder share it: with 9 names, row 12 takes index 8.
        setImageWithURL(icon, channel["icon"].stringValue(),
                        Image::named(placeholders_[std::min(row, placeholders_.size() - 1)]));
    } else if (row == channels_.size()) {
        label->setText("爱在当下");
        icon->setImage(Image::named("img_home_plate33"));
    } else {
        label->setText("关于我们");
        icon->setImage(Image::named("img_home_plate55"));
    }
    cell->contentView()->addSubview(icon);
    cell->contentView()->addSubview(label);
    return cell;
}

void LeftSideViewController::didSelectRow(TableView&, const IndexPath& indexPath) {
    if (auto menu = AppDelegate::shared()->sideController()) menu->hideMenuViewController();
    // A negative row wraps to a huge number here and ends at the range check below.
    const std::size_t row = static_cast<std::size_t>(indexPath.row);
    if (row == channels_.size() + 1) {
        NotificationCenter::defaultCenter().post("showAboutViewController", this);
        return;
    }
    if (row == channels_.size()) {
        NotificationCenter::defaultCenter().post("showLoveViewController", this);
        return;
    }
    if (row > channels_.size()) return;
    // A copy, so the pick stays usable if a handler of the notification refreshes channels_.
    const Value channel = channels_[row];
    // Stored before the notification and the reload, since cellForRow reads the stored choice to
    // decide which row to highlight.
    ChannelChoice::fromCacheElement(channel).store();
    if (auto cache = CUserInfoDTO::instance()) cache->setChooseName(channel["name"]);
    NotificationCenter::defaultCenter().post("hideDrawViewandRefrash", this);
    if (tableView_) tableView_->reloadData();
}

}  // namespace kv

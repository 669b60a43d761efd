/*
 * Shows the channels as a two-column grid of tiles inside one table row, with a template carousel
 * as the table's header. Loading runs in a fixed order: the channel request, then the table, then
 * the templates, because the carousel's header takes its width from the table. Each tile carries
 * the tag 1000 plus its index, and pushMMVC turns that number back into a channel or one of the
 * two fixed pages by the current size of dataArray. Replies hold the page weakly, so one that
 * comes after the page is gone does nothing.
 */
#include "Home/HomePlateViewController.h"

#include "Foundation/CycleScrollView.h"
#include "Foundation/WeakCall.h"
#include "Home/DiscoveryViewController.h"
#include "Home/HomePlateModel.h"
#include "Home/SharePlateViewController.h"
#include "Home/TemplateCarousel.h"
#include "Home/TemplateModel.h"
#include "Home/TemplateRouter.h"
#include "Personal/myShareAndRelatedControllerViewController.h"
#include "Shell/UserModel.h"
#include "Support/OurInfoPlateViewController.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/TableViewCell.h"
#include "ui/Toast.h"

namespace kv {

// drawMainView gives the table plain pointers to this page. The table is shared and may outlive
// the page, so both are cleared here. It is still null if no channel reply ever reached the page.
HomePlateViewController::~HomePlateViewController() {
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

// Needs the page to be owned by a shared_ptr already, so it cannot be called from the constructor.
std::shared_ptr<HomePlateViewController> HomePlateViewController::self() {
    return std::static_pointer_cast<HomePlateViewController>(shared_from_this());
}

Rect HomePlateViewController::tileFrame(long index) {
    // Even indexes go left, odd ones right, and the whole-number division gives the row. For index
    // 5, 5 / 2 = 2, so the tile sits at x 175, y 15 + 76 * 2 = 167. Rows are 76 apart and tiles 60
    // high, which leaves a gap of 16.
    return Rect{index % 2 == 0 ? 15.0 : 175.0, 15.0 + 76 * static_cast<double>(index / 2), 130, 60};
}

std::string HomePlateViewController::placeholderName(long index) {
    static const char* kNames[] = {"img_home_plate11", "img_home_plate22", "img_home_plate66",
                                   "img_home_plate44", "img_home_plate33", "img_home_plate55",
                                   "img_home_plate55", "img_home_plate55", "img_home_plate55"};
    constexpr long kCount = sizeof(kNames) / sizeof(kNames[0]);
    // The index is kept inside the table: -1 gives the first name, and 9 or more gives the ninth.
    return kNames[index < 0 ? 0 : (index < kCount ? index : kCount - 1)];
}

void HomePlateViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("Kovanto");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    navigationItem()->setRightBarButtonItem(shareRightBarButtonItem());
    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<HomePlateViewController> weak = self();
    HomePlateModel::requestHomePlateList("", "", [weak](const auto& list, bool ok) {
        auto page = weak.lock();
        if (!page) return;
        ProgressOverlay::hideFor(*page->view(), true);
        // The channels are appended, not replaced, so running this request again on the same page
        // would double the tiles.
        page->dataArray.insert(page->dataArray.end(), list.begin(), list.end());
        // The table does not exist until this call; the reload below and loadTemplates both use it
        // without a test.
        page->drawMainView();
        page->tableView->reloadData();
        // Without the channels the fixed tiles still lead on.
        if (!ok) {
            Toast::show(*page->view(), "频道加载失败", 1.5);
            return;
        }
        page->loadTemplates();
    });
}

void HomePlateViewController::loadTemplates() {
    std::weak_ptr<HomePlateViewController> weak = self();
    TemplateModel::fetchHomeNetTemplatesWithType(
        "HOME", "", [weak](const std::optional<Error>& error, const std::vector<std::shared_ptr<TemplateModel>>& list) {
            auto page = weak.lock();
            // A failure leaves the header as it is and shows no message, while an empty list takes
            // the header away.
            if (!page || error) return;
            if (list.empty()) {
                page->tableView->setTableHeaderView(nullptr);
            } else {
                page->bannerArray = list;
                page->tableView->setTableHeaderView(page->tableViewHeaderViewWithTemplateArray(list));
            }
            page->tableView->reloadData();
        });
}

void HomePlateViewController::drawMainView() {
    if (tableView) return;
    tableView = std::make_shared<TableView>(Rect{0, 0, view()->bounds().size.width, view()->bounds().size.height},
                                            TableViewStyle::Plain);
    tableView->setBackgroundColor(Color::clear());
    tableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    tableView->setSeparatorStyle(TableViewSeparatorStyle::None);
    tableView->setShowsVerticalScrollIndicator(false);
    view()->addSubview(tableView);
}

std::shared_ptr<BarButtonItem> HomePlateViewController::shareRightBarButtonItem() {
    if (shareRightBarButtonItem_) return shareRightBarButtonItem_;
    auto button = std::make_shared<Button>(Rect{0, 0, 50, 30});
    button->setBackgroundColor(Color::clear());
    button->setAccessibilityLabel("通知");
    button->addTarget(weakCall(*this, &HomePlateViewController::shareBtnBarAction), ControlEvents::TouchUpInside);
    auto image = Image::named("Have_Receive_notification_icon");
    auto icon = std::make_shared<ImageView>();
    icon->setImage(image);
    icon->setTag(888);
    // A missing image counts as 20 by 20 points, so the frame still has a size. It then lands at x
    // 50 - 10 - 10 = 30 and y (30 - 20) / 2 = 5.
    const Size size = image ? image->size() : Size{20, 20};
    icon->setFrame(Rect{50 - size.width / 2 - 10, (30 - size.height) / 2, size.width, size.height});
    button->addSubview(icon);
    shareRightBarButtonItem_ = BarButtonItem::initWithCustomView(button);
    return shareRightBarButtonItem_;
}

void HomePlateViewController::shareBtnBarAction() {
    std::weak_ptr<HomePlateViewController> weak = self();
    // Copies of the block share this flag, which guards against more than one yes for a tap: the
    // first opens the page and later ones are ignored. A no does not set it, so a yes that follows
    // still opens the page.
    auto opened = std::make_shared<bool>(false);
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDViewShouldCheckReachbility(
        [weak, opened](bool ok) {
            auto page = weak.lock();
            if (!ok || !page || *opened) return;
            *opened = true;
            auto related = myShareAndRelatedControllerViewController::init();
            related->setViewType(0);
            if (auto* navigation = page->navigationController()) navigation->pushViewController(related, true);
        },
        view(), false);
}

std::shared_ptr<View> HomePlateViewController::tableViewHeaderViewWithTemplateArray(
    const std::vector<std::shared_ptr<TemplateModel>>& list) {
    tableHeadView = std::make_shared<View>(Rect{0, 0, tableView->frame().size.width, 100});
    tableHeadView->setBackgroundColor(Color::clear());
    std::weak_ptr<HomePlateViewController> weak = self();
    auto carousel = makeTemplateCarousel(Rect{0, 0, 320, 100}, list, [weak](const auto& templateModel) {
        if (auto page = weak.lock()) page->handelTemplateTapActionWithTamplateModel(templateModel);
    });
    bannerPanelView = carousel->scrollView;
    tableHeadView->addSubview(carousel);
    return tableHeadView;
}

void HomePlateViewController::handelTemplateTapActionWithTamplateModel(
    const std::shared_ptr<TemplateModel>& templateModel) {
    TemplateRouter::route(templateModel, self(), TemplateCallerProfile::channelGrid());
}

// The table has one row, so this builds the whole grid. A reused cell first loses its old tiles;
// that loop walks a copy of the subview list, because removing a view changes the list itself.
std::shared_ptr<TableViewCell> HomePlateViewController::cellForRow(TableView& table, const IndexPath&) {
    auto cell = table.dequeueReusableCell("HomePlateTable");
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "HomePlateTable");
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Color::clear());
    }
    // The grid is rebuilt for the channels held now.
    for (const auto& old : std::vector<std::shared_ptr<View>>(cell->contentView()->subviews())) old->removeFromSuperview();
    const long channels = static_cast<long>(dataArray.size());
    std::weak_ptr<HomePlateViewController> weak = self();
    // The two extra rounds make the fixed tiles. With 6 channels, i runs from 0 to 7: 0 to 5 are
    // channels, 6 is discovery and 7 is about us.
    for (long i = 0; i < channels + 2; ++i) {
        auto tile = std::make_shared<Button>(tileFrame(i));
        tile->setBackgroundColor(Color::clear());
        tile->setBackgroundImage(Image::named("img_home_platebg"));
        tile->setTag(1000 + i);
        // The index is captured by value, because the loop variable is gone by the time of a tap.
        tile->addTarget([weak, i](auto&&...) { if (auto page = weak.lock()) page->pushMMVC(1000 + i); },
                        ControlEvents::TouchUpInside);
        auto picture = std::make_shared<ImageView>(Rect{10, 10, 40, 40});
        picture->setBackgroundColor(Color::clear());
        // Half of the 40-point side makes the picture a circle once it is clipped.
        picture->layer()->setCornerRadius(20);
        picture->setClipsToBounds(true);
        auto name = std::make_shared<Label>(Rect{60, 22, 60, 16});
        name->setBackgroundColor(Color::clear());
        name->setTextColor(Color::black());
        name->setFont(Font::boldSystem(15));
        name->setTextAlignment(TextAlignment::Right);
        if (i < channels) {
            const HomePlateModel& plate = *dataArray[static_cast<std::size_t>(i)];
            setImageWithURL(picture, plate.icon.value_or(""), Image::named(placeholderName(i)));
            name->setText(plate.name.value_or(""));
        } else if (i == channels) {
            picture->setImage(Image::named("img_home_plate33"));
            name->setText("爱在当下");
        } else {
            picture->setImage(Image::named("img_home_plate55"));
            name->setText("关于我们");
        }
        // The name must be set by now: this label and the item of a fixed tile both read it back.
        tile->setAccessibilityLabel(name->text());
        // Each tile is its channel, or the fixed choice it opens.
        tile->setItem(i < channels
                          ? "channel:" + dataArray[static_cast<std::size_t>(i)]->channelId.value_or("")
                          : "menu:" + name->text());
        tile->addSubview(picture);
        tile->addSubview(name);
        cell->contentView()->addSubview(tile);
    }
    return cell;
}

void HomePlateViewController::pushMMVC(long tag) {
    const long channels = static_cast<long>(dataArray.size());
    auto* navigation = navigationController();
    if (!navigation) return;
    // Taking the channel count off the tag gives the two last tiles fixed numbers. With 6
    // channels, about us has tag 1007 and 1007 - 6 = 1001, while discovery has 1006 and gives
    // 1000. If dataArray changes without the grid being redrawn, the tags no longer match the
    // tiles.
    if (tag - channels == 1001) {
        std::weak_ptr<HomePlateViewController> weak = self();
        auto opened = std::make_shared<bool>(false);
        // About us waits for authorization, unlike discovery. The navigation controller is looked
        // up again inside the block, since the page may have left its stack by then.
        UserModel::sharedUser()->operationAuthorizeWithFinishBlock([weak, opened](bool ok) {
            auto page = weak.lock();
            if (!ok || !page || *opened) return;
            *opened = true;
            if (auto* shown = page->navigationController()) shown->pushViewController(OurInfoPlateViewController::init(), true);
        });
        return;
    }
    if (tag - channels == 1000) {
        navigation->pushViewController(DiscoveryViewController::init(), true);
        return;
    }
    const long index = tag - 1000;
    if (index < 0 || index >= channels) return;
    // Looking at a channel from the grid leaves the member's own channel as it is.
    auto page = SharePlateViewController::init();
    page->setHomePlateModel(dataArray[static_cast<std::size_t>(index)]);
    navigation->pushViewController(page, true);
}

}  // namespace kv

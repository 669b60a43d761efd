/*
 * Runs the share lists by column: a tag bar, a sideways pager that makes do with three tables,
 * pull views, a banner carousel and a tile editor for the columns. The tag answer fills upArray
 * and downArray and then draws the screen. A tag press and a finished swipe both end in
 * setButtonColor, which moves conFrame, the settled page, and loads that column from its cache or
 * the service. Answers come back with their tag name, and one for a column that is no longer
 * current isn't shown. Closing the editor saves the columns and may rebuild the bar and pager.
 */
#include "Home/HomeDonadtionsViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Foundation/ApiTypes.h"
#include "Foundation/CFileOperate.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/CycleScrollView.h"
#include "Foundation/ItemTableViewCell.h"
#include "Foundation/PullingDelegate.h"
#include "Foundation/ShareDate.h"
#include "Foundation/WeakCall.h"
#include "Home/HomeColumns.h"
#include "Home/HomePlateModel.h"
#include "Home/TemplateModel.h"
#include "Home/TemplateRouter.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "ItemDetail/ItemDetailViewController.h"
#include "Items/DonationModel.h"
#include "Publishing/CreateShareViewController.h"
#include "Shell/AppDelegate.h"
#include "Shell/UserModel.h"
#include "Support/SearchDonationAddPeopleVC.h"
#include "foundation/Clock.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "ui/Animation.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"

namespace kv {
namespace {

constexpr const char kTagCacheFolder[] = "HomeTagCache";
const Color kSelectedTag = Color::rgb(137, 169, 53);
const Color kOtherTag = Color::rgb(33, 33, 33);

constexpr double kTagButtonHeight = 35;

// The tag bar: its buttons take the fingers, the clear band below them, where
// the banner shows through, leaves them to the banner.
class TagBarView : public ScrollView {
  public:
    using ScrollView::ScrollView;
    // The point is in the bar's own scrolling coordinates, so the bounds origin is taken off
    // first. With the origin at 0 a touch at y 34 belongs to the bar, while one at 35 falls
    // through the last ten points to whatever lies beneath.
    bool pointInside(Point p, const Event* event) const override {
        return p.y - bounds().origin.y < kTagButtonHeight && ScrollView::pointInside(p, event);
    }
};

// Four tiles to a row, 73 points apart across and 41 down. Slot 5 under a top of 52 is the second
// tile of the second row: x 88.5, y 93. The drag and layout code below relies on this one grid for
// both the shown and the hidden tiles.
Rect tileFrame(std::size_t slot, double top) {
    return Rect{static_cast<double>(slot % 4) * 73 + 15.5, top + static_cast<double>(slot / 4) * 41, 68, 37};
}

}  // namespace

std::shared_ptr<HomeDonadtionsViewController> HomeDonadtionsViewController::init() {
    return std::make_shared<HomeDonadtionsViewController>();
}

HomeDonadtionsViewController::HomeDonadtionsViewController() { setTitle("分享"); }

HomeDonadtionsViewController::~HomeDonadtionsViewController() {
    // Delayed calls are registered with this object as their key, so they are cancelled by it.
    // After that, each table, pull view and tile is told to forget its plain delegate pointer,
    // since a view still held by someone else could call into a destroyed screen. The pull views
    // are checked because a slot has none before its first list.
    RunLoop::main().cancelPerforms(this);
    for (const auto& table : tableViewArray) {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
    for (int i = 0; i < 3; ++i) {
        if (refreshViews[i]) refreshViews[i]->setDelegate(nullptr);
        if (loadViews[i]) loadViews[i]->setDelegate(nullptr);
    }
    for (const auto& tile : upButtons) tile->delegate = nullptr;
    for (const auto& tile : downButtons) tile->delegate = nullptr;
}

std::shared_ptr<HomeDonadtionsViewController> HomeDonadtionsViewController::self() {
    // The base class hands out a pointer to ViewController, and the static cast is sound because
    // this object is the derived class. It needs a shared owner, so it can't be used from the
    // constructor or the destructor.
    return std::static_pointer_cast<HomeDonadtionsViewController>(shared_from_this());
}

// --- Files -----------------------------------------------------------------------------------

std::string HomeDonadtionsViewController::tagCacheName(const std::string& tagName) {
    // Hex of the name's bytes: no tag ("allitem", "../x", "a/b") names another file.
    std::string name = std::string(kTagCacheFolder) + "/tag-";
    // Two hex digits and the closing zero that snprintf writes.
    char hex[3];
    // Read as unsigned, so that bytes of 0x80 and above, as in any Chinese tag, aren't
    // sign-extended into longer numbers. The name "a/b" ends up as "tag-612f62".
    for (unsigned char c : tagName) {
        std::snprintf(hex, sizeof hex, "%02x", c);
        name += hex;
    }
    return name;
}

Value HomeDonadtionsViewController::cachedPage(const std::string& tagName) {
    const Value page = CFileOperate().getArrayFromFile(Value(tagCacheName(tagName)));
    // A file that is missing or holds something else reads as an empty page, so callers can't tell
    // "never cached" from "cached with no rows" and treat both as nothing to show yet.
    return page.isArray() ? page : Value::array();
}

// Hands back the time of the previous request and stores the present one in its place, so each
// call changes the answer of the next; call it once per request. One key serves all columns. On
// the very first call there is no earlier time and the present one is returned.
std::string HomeDonadtionsViewController::getRequestTime() {
    auto defaults = UserDefaults::standard();
    const std::string current = ShareDate::detailTimeStringFromDate(now());
    std::string last = defaults->objectForKey("homerequesttime").stringValue();
    if (last.empty()) last = current;
    defaults->setObject(Value(current), "homerequesttime");
    return last;
}

std::vector<std::shared_ptr<DonationModel>> HomeDonadtionsViewController::getDonModel(const Value& shares) {
    std::vector<std::shared_ptr<DonationModel>> records;
    // Anything but an array gives no records. loadMoreList depends on this, as it passes the
    // answer's list on without testing its type.
    if (!shares.isArray()) return records;
    for (const Value& share : shares.asArray()) records.push_back(ItemModel::allocWithNetDict<DonationModel>(share));
    return records;
}

std::string HomeDonadtionsViewController::currentTag() const {
    // conFrame is a double that setButtonColor fills with a whole page index. Past the end of the
    // columns the name is empty, which showList then compares with the tag of the answer.
    const auto index = static_cast<std::size_t>(conFrame);
    return index < upArray.size() ? upArray[index]["tagName"].stringValue() : std::string();
}

// --- Start-up ---------------------------------------------------------------------------------

void HomeDonadtionsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("分享");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    auto right = std::make_shared<View>(Rect{0, 0, 100, 40});
    auto search = std::make_shared<Button>(Rect{20, 0, 40, 40});
    search->setImage(Image::named("iamge_newhome_search.png"));
    search->setAccessibilityLabel("搜索");
    search->addTarget(weakCall(*this, &HomeDonadtionsViewController::searchBarAction), ControlEvents::TouchUpInside);
    auto add = std::make_shared<Button>(Rect{60, 0, 40, 40});
    add->setImage(Image::named("iamge_newhome_add.png"));
    add->setAccessibilityLabel("发布分享");
    add->addTarget(weakCall(*this, &HomeDonadtionsViewController::shareBarAction), ControlEvents::TouchUpInside);
    right->addSubview(search);
    right->addSubview(add);
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(right));
    // The cache names point into this folder, so it has to exist before the first page is saved.
    FileManager::createDirectory(CFileOperate().dataFilePath(Value(kTagCacheFolder)).stringValue(), true);

    CUserInfoDTO::instance()->setLoadviewType(Value("0"));
    ProgressOverlay::showAddedTo(*view(), true);
    // The answer may come after the member has left; a weak pointer lets the screen go instead of
    // keeping it alive for the request.
    std::weak_ptr<HomeDonadtionsViewController> weak = self();
    postChannelRequest(ApiType::ShareTags, Value::dictionary({{"type", "STUFFTAG"}, {"isNeedSuc", "true"}}),
                       [weak](const Value& answer, bool ok) {
                           auto screen = weak.lock();
                           if (!screen) return;
                           ProgressOverlay::hideFor(*screen->view(), true);
                           CUserInfoDTO::instance()->setLoadviewType(Value("1"));
                           HomeColumns columns;
                           // A good answer is merged with the member's own choice of columns.
                           // Otherwise the last saved service list and the stored columns stand
                           // in, so the screen also works without a connection once it has been
                           // filled.
                           if (ok && answer["res"].isArray()) {
                               screen->itemArray = answer["res"];
                               columns = HomeColumns::reconcile(screen->itemArray);
                           } else {
                               screen->itemArray = CFileOperate().getArrayFromFile(Value(kHomeAllItemFile));
                               if (!screen->itemArray.isArray()) screen->itemArray = Value::array();
                               columns = HomeColumns::stored();
                           }
                           // Without a single tag neither the bar, the pager nor the editor is
                           // built. drawMainView would have no column to fall back on.
                           if (screen->itemArray.empty()) return;
                           screen->upArray = columns.shown;
                           screen->downArray = columns.hidden;
                           screen->drawMainView();
                       });
}

void HomeDonadtionsViewController::drawMainView() {
    // When the member has hidden all the columns, the full service list is shown instead of an
    // empty bar.
    if (upArray.empty()) upArray = itemArray;
    // The bar has to come before the pager: settingScrollViewInfo ends in setButtonColor, which
    // recolours the bar's buttons and moves redImage, and that view is made here.
    settingView(upArray);
    settingScrollViewInfo(upArray);
    auto editor = std::make_shared<Button>(Rect{275, 0, 45, 35});
    editor->setBackgroundImage(Image::named("home_item_titlenormal"));
    auto arrow = std::make_shared<ImageView>(Rect{12, 7, 25, 25});
    arrow->setImage(Image::named("home_item_titledown"));
    editor->addSubview(arrow);
    editor->setAccessibilityLabel("更换栏目");
    editor->addTarget(weakCall(*this, &HomeDonadtionsViewController::addButtonPress), ControlEvents::TouchUpInside);
    // Added after the bar, so it lies over the bar's last five points (275 to 280). The editor
    // panel is added later still and covers both.
    view()->addSubview(editor);
    drawItemView();
}

// --- Tag bar ------------------------------------------------------------------------------------

void HomeDonadtionsViewController::settingView(const Value& tags) {
    // The bar and its ground are made once and kept. The editor calls this method again with other
    // columns, and then just the buttons are replaced.
    if (!topView) {
        topView = std::make_shared<TagBarView>(Rect{0, 0, 280, 45});
        // Only the 35-point buttons stand on white: below them the page's banner or
        // list shows through the bar, as it does under the column-editor button.
        auto ground = std::make_shared<View>(Rect{0, 0, 280, kTagButtonHeight});
        ground->setBackgroundColor(Color::white());
        ground->setUserInteractionEnabled(false);
        view()->addSubview(ground);
        topView->setBackgroundColor(Color::clear());
        topView->setShowsHorizontalScrollIndicator(false);
        view()->addSubview(topView);
    }
    for (const auto& button : bArray) button->removeFromSuperview();
    bArray.clear();
    const double count = static_cast<double>(tags.size());
    // Each gap between two tags adds ten points, and ten more close the row: four tags give four
    // widths plus 40. The maximum keeps an empty list from counting a gap of minus ten.
    topView->setContentSize(Size{count * kTagWidth + std::max(0.0, count - 1) * 10 + 10, 45});
    topView->setContentOffset(Point{0, 0});
    std::weak_ptr<HomeDonadtionsViewController> weak = self();
    for (std::size_t i = 0; i < tags.size(); ++i) {
        auto button = std::make_shared<Button>(Rect{static_cast<double>(i) * kTagWidth, 0, kTagWidth, kTagButtonHeight});
        button->setTitle(tags[i]["tagName"].stringValue());
        button->setTitleColor(i == 0 ? kSelectedTag : Color::black());
        button->titleLabel()->setFont(Font::system(15));
        // The button carries its column index, and the handler reads it back from the sender, so
        // one handler body serves every column.
        button->setTag(static_cast<long>(i));
        button->addTarget(
            [weak](Control& sender) {
                if (auto screen = weak.lock()) screen->buttonSettingPress(sender.tag());
            },
            ControlEvents::TouchUpInside);
        topView->addSubview(button);
        bArray.push_back(button);
    }
    // The underline isn't in bArray, so it outlives a rebuild of the buttons; it is created once
    // and then just moved back under the first column.
    if (!redImage) {
        redImage = std::make_shared<View>(Rect{0, 32, kTagWidth, 4});
        redImage->setBackgroundColor(kSelectedTag);
        topView->addSubview(redImage);
    }
    redImage->setFrame(Rect{0, 32, kTagWidth, 4});
}

// Does more than its name says: it also moves the underline, makes the page the settled one and
// asks for its list. The callers depend on all of this.
void HomeDonadtionsViewController::setButtonColor(long index) {
    for (std::size_t i = 0; i < bArray.size(); ++i) {
        bArray[i]->setTitleColor(static_cast<long>(i) == index ? kSelectedTag : kOtherTag);
    }
    redImage->setFrame(Rect{static_cast<double>(index) * kTagWidth, 32, kTagWidth, 4});
    // Has to be set before the list is asked for. A cached page is shown within that call, and
    // showList compares its tag with the one conFrame points to, so with the old value the page
    // would be dropped.
    conFrame = static_cast<double>(index);
    newsListAllrequest(index);
}

void HomeDonadtionsViewController::buttonSettingPress(long index) {
    // Noted first, so that a deceleration ending on this page finds nothing changed and doesn't
    // load the list a second time.
    scrollPage = index;
    setButtonColor(index);
    tableViewFrameSetting(index);
}

// --- Pager ------------------------------------------------------------------------------------------

void HomeDonadtionsViewController::settingScrollViewInfo(const Value& tags) {
    // The settled page, the swipe position and the bar's own column mark start again together.
    // After an edit the old indexes could point past the new columns or at different ones.
    conFrame = 0;
    currentPage = 0;
    setFrame = 0;
    scrollPage = 0;
    point = 0;
    const double height = view()->bounds().size.height - 35.5;
    if (!scroll) {
        scroll = std::make_shared<ScrollView>(Rect{0, 35.5, kPageWidth, height});
        scroll->setPagingEnabled(true);
        scroll->setShowsHorizontalScrollIndicator(false);
        scroll->setShowsVerticalScrollIndicator(false);
        scroll->setBounces(false);
        scroll->setDelegate(this);
        // Put at the very bottom, so the tag bar and its ground stay above the pager.
        view()->insertSubview(scroll, 0);
        // Three tables serve any number of columns; tableViewFrameSetting moves them about so that
        // the shown page and its neighbours are covered.
        for (int i = 0; i < 3; ++i) {
            auto table = std::make_shared<TableView>(Rect{kPageWidth * i, 0, kPageWidth, height}, TableViewStyle::Plain);
            table->setBackgroundColor(Color::clear());
            table->setSeparatorStyle(TableViewSeparatorStyle::None);
            table->setDataSource(this);
            table->setDelegate(this);
            scroll->addSubview(table);
            tableViewArray.push_back(table);
        }
    }
    // The width follows the number of columns and is set on each call, since the editor can change
    // it while the pager itself is kept.
    scroll->setContentSize(Size{static_cast<double>(tags.size()) * kPageWidth, height});
    scroll->setContentOffset(Point{0, 0});
    tableViewFrameSetting(0);
    if (!tags.empty()) setButtonColor(0);
}

void HomeDonadtionsViewController::tableViewFrameSetting(long page) {
    if (tableViewArray.size() < 3) return;
    const double height = scroll->frame().size.height;
    // Table page mod 3 shows the page; the other two wait on its neighbours.
    const long a = page;
    // Page p belongs to table p mod 3, so a table keeps its page while it remains a neighbour.
    // Page 4 puts the tables on 3, 4, 5; page 5 puts them on 6, 4, 5, moving just the first. Page
    // 0 has no left neighbour, so the third table waits on page 2.
    long pages[3];
    if (a % 3 == 1) {
        pages[0] = a - 1, pages[1] = a, pages[2] = a + 1;
    } else if (a % 3 == 2) {
        pages[0] = a + 1, pages[1] = a - 1, pages[2] = a;
    } else {
        pages[0] = a, pages[1] = a + 1, pages[2] = a == 0 ? 2 : a - 1;
    }
    for (std::size_t slot = 0; slot < 3; ++slot) {
        tableViewArray[slot]->setFrame(Rect{static_cast<double>(pages[slot]) * kPageWidth, 0, kPageWidth, height});
    }
    // After a tag press this is what brings the pager to the chosen page; after a swipe the pager
    // is there already.
    scroll->setContentOffset(Point{static_cast<double>(page) * kPageWidth, 0});
}

void HomeDonadtionsViewController::setButtonSettingWhenScroll(double position) {
    // The position is counted in pages and may be a fraction, so the underline glides along with
    // the finger.
    if (redImage) redImage->setFrame(Rect{position * kTagWidth, 32, kTagWidth, 4});
    // The green title goes to the column the swipe reaches.
    long green = -1;
    // Moving right rounds down and moving left rounds up, so the colour changes when the next
    // column is fully reached. From 1 towards 2, position 1.9 still gives 1 and 2.0 gives 2; from
    // 2 back to 1, 1.1 still gives 2. An unmoved position leaves -1 and the colours as they are.
    if (position > currentPage) green = static_cast<long>(std::floor(position));
    if (position < currentPage) green = static_cast<long>(std::ceil(position));
    if (green >= 0 && static_cast<std::size_t>(green) < bArray.size()) {
        for (std::size_t i = 0; i < bArray.size(); ++i) {
            bArray[i]->setTitleColor(static_cast<long>(i) == green ? kSelectedTag : kOtherTag);
        }
    }
    // The rows keep counting the settled page (`conFrame`) until the pager rests.
    currentPage = position;
}

void HomeDonadtionsViewController::topViewScrollSetting() {
    if (!topView) return;
    // Keeps the column under the swipe in the 280-point bar.
    const long c = static_cast<long>(std::floor(currentPage));
    // A point 30 into the column, used below to judge whether the column is in sight.
    const double d = static_cast<double>(c) * kTagWidth + 30;
    Point offset = topView->contentOffset();
    // First the offset is pulled near when the column is well outside. With d at 330 and the bar
    // at 0, the distance is over 250 and the offset becomes 120. With d at 30 and the bar at 120,
    // it becomes 70.
    if (d + 40 < offset.x) {
        offset.x = d + 40;
    } else if (d - offset.x > 250) {
        offset.x = d - 210;
    }
    const double g = offset.x == 0 ? 280 : offset.x + 280;
    if (c > setFrame) {
        setFrame = c;
        if (d > g) offset.x += 60;
    } else if (c < setFrame) {
        setFrame = c;
        // On the way back, a column still left of the visible part brings the bar 60 points
        // further. With the offset at 70 and d at 30, g is 350 and the difference -320, so the
        // offset ends at 10 and the column is in sight. setFrame limits this to a change of
        // column, or it would repeat on each scroll event.
        if (d - g < -280) offset.x -= 60;
    }
    topView->setContentOffset(offset);
}

void HomeDonadtionsViewController::scrollViewDidScroll(ScrollView& scrollView) {
    // The pager and the three tables all report here. The pager drives the tag bar, while a
    // table's movement goes to the pull views of the current slot. Those are null until that slot
    // has shown its first list.
    if (&scrollView == scroll.get()) {
        setButtonSettingWhenScroll(scrollView.contentOffset().x / kPageWidth);
        topViewScrollSetting();
        return;
    }
    const long slot = currentSlot();
    if (refreshViews[slot]) refreshViews[slot]->quvoRefreshScrollViewDidScroll(scrollView);
    if (loadViews[slot]) loadViews[slot]->quvoRefreshScrollViewDidScroll(scrollView);
}

void HomeDonadtionsViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool) {
    if (&scrollView == scroll.get()) return;
    const long slot = currentSlot();
    if (refreshViews[slot]) refreshViews[slot]->quvoRefreshScrollViewDidEndDragging(scrollView);
    if (loadViews[slot]) loadViews[slot]->quvoRefreshScrollViewDidEndDragging(scrollView);
}

void HomeDonadtionsViewController::scrollViewDidEndDecelerating(ScrollView& scrollView) {
    if (&scrollView != scroll.get()) return;
    const long page = static_cast<long>(scrollView.contentOffset().x / kPageWidth);
    // A swipe that springs back to the same page changes nothing, so its list isn't loaded again.
    if (page == scrollPage) return;
    scrollPage = page;
    // The tables are placed around the new page before setButtonColor makes it current and fills
    // its table.
    tableViewFrameSetting(page);
    setButtonColor(page);
}

// --- Lists --------------------------------------------------------------------------------------------

void HomeDonadtionsViewController::newsListAllrequest(long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= upArray.size()) return;
    // The first column, while no list is held, shows its cached page and still asks the service.
    // That is the case at start-up and after the editor has cleared the lists. Any other column
    // with a cached page is shown from the file alone, until the member pulls to refresh.
    chooseAction(upArray[static_cast<std::size_t>(index)]["tagName"].stringValue(), index == 0 && listArray.empty());
}

Value HomeDonadtionsViewController::firstPageParameters(const std::string& tagName) {
    // Each first page (and refresh) moves the request time on.
    return Value::dictionary({{"pageSize", "20"},
                              {"maxTm", ""},
                              {"minTm", ""},
                              {"lastTm", getRequestTime()},
                              {"cityId", CUserInfoDTO::instance()->getCityName().stringValue()},
                              {"tagName", tagName}});
}

// Shows the cached page at once, if there is one, and goes on to the service when nothing is
// cached or alwaysFetch is set. The tag name travels with the request, because the member may have
// changed columns by the time it is answered.
void HomeDonadtionsViewController::chooseAction(const std::string& tagName, bool alwaysFetch) {
    const Value cached = cachedPage(tagName);
    if (!cached.empty()) {
        showList(tagName, getDonModel(cached));
        if (!alwaysFetch) return;
    }
    std::weak_ptr<HomeDonadtionsViewController> weak = self();
    const Value parameters = firstPageParameters(tagName);
    postChannelRequest(ApiType::TagShareList, parameters, [weak, tagName](const Value& answer, bool ok) {
        auto screen = weak.lock();
        if (!screen) return;
        // Saved even when the member has moved on, so the page is ready on the way back.
        if (ok && answer["res"].isArray()) CFileOperate().saveArrayToFile(answer["res"], Value(tagCacheName(tagName)));
        // Reads the page back from the cache rather than from the answer, so a failed request
        // shows the last saved page. If there is none, an empty list is shown, which still gets
        // its pull views and can be refreshed.
        screen->showList(tagName, getDonModel(cachedPage(tagName)));
    });
}

void HomeDonadtionsViewController::showList(const std::string& tagName,
                                            const std::vector<std::shared_ptr<DonationModel>>& records) {
    // The member moved on to another tag: its answer stays in its cache only.
    if (tagName != currentTag()) return;
    // listArray is the running list of the current column, to which loadMoreList appends;
    // pageArrays, set in the next call, is what the tables read.
    listArray = records;
    selectDataReturn(records);
    // Comes last because selectDataReturn replaces both pull views, and it's the new ones that
    // have to be told that loading is over.
    doneLoadingTableViewData();
}

void HomeDonadtionsViewController::selectDataReturn(const std::vector<std::shared_ptr<DonationModel>>& records) {
    const long slot = currentSlot();
    if (static_cast<std::size_t>(slot) >= tableViewArray.size()) return;
    // The rows have to be in place before reloadData, since the table then asks numberOfRows,
    // which reads them.
    pageArrays[slot] = records;
    TableView& table = *tableViewArray[static_cast<std::size_t>(slot)];
    loadTemplateDataFromNet(table, static_cast<long>(conFrame));
    // Once templates have been loaded, loadSign makes the footer leave room for the carousel, so
    // it is set before the footer is placed.
    if (!bannerArray.empty()) loadSign = true;
    setHeaderViewLoading(table, slot);
    table.reloadData();
    setFooterViewLoading(table, slot);
}

void HomeDonadtionsViewController::setHeaderViewLoading(TableView& table, long slot) {
    // The previous view is taken out first, or each reload would stack another one on the table.
    if (refreshViews[slot]) refreshViews[slot]->removeFromSuperview();
    const double height = table.frame().size.height;
    // One table height above the first row, so it stays out of sight until the member pulls the
    // list down.
    refreshViews[slot] = CPullHeaderViewController::initWithFrame(Rect{0, -height, view()->bounds().size.width, height});
    refreshViews[slot]->setDelegate(this);
    table.addSubview(refreshViews[slot]);
}

void HomeDonadtionsViewController::setFooterViewLoading(TableView& table, long slot) {
    if (loadViews[slot]) loadViews[slot]->removeFromSuperview();
    const double height = table.frame().size.height;
    const double rows = static_cast<double>(pageArrays[slot].size()) * 169;
    // Below the rows at 169 points each, but not higher than the table's bottom edge. In a table
    // 500 high, 2 rows make 338 and the footer goes to 500; 20 rows put it at 3380. A carousel
    // moves either down by 150.
    const double y = (height >= rows ? height : rows) + (loadSign ? 150 : 0);
    loadViews[slot] = CPullFooterViewController::initWithFrame(Rect{0, y, view()->bounds().size.width, height});
    loadViews[slot]->setDelegate(this);
    table.addSubview(loadViews[slot]);
}

// Ends the loading state on the current slot's pull views. Failed loads and pages out of range
// come here too, because a view that was never told would go on showing its loading state.
void HomeDonadtionsViewController::doneLoadingTableViewData() {
    reloading = false;
    const long slot = currentSlot();
    if (static_cast<std::size_t>(slot) >= tableViewArray.size()) return;
    TableView& table = *tableViewArray[static_cast<std::size_t>(slot)];
    if (refreshViews[slot]) refreshViews[slot]->quvoRefreshScrollViewDataSourceDidFinishedLoading(table);
    if (loadViews[slot]) loadViews[slot]->quvoRefreshScrollViewDataSourceDidFinishedLoading(table);
}

void HomeDonadtionsViewController::quvoRefreshTableHeaderDidTriggerRefresh(CPullHeaderViewController&) {
    refrashList(static_cast<long>(conFrame));
}

void HomeDonadtionsViewController::loadMoreTableFooterDidTriggerLoadMore(CPullFooterViewController&) {
    reloading = true;
    loadMoreList(static_cast<long>(conFrame));
}

// Asks for the first page again after a pull. Unlike chooseAction it shows no cached page first,
// and a failure leaves the rows alone.
void HomeDonadtionsViewController::refrashList(long page) {
    if (page < 0 || static_cast<std::size_t>(page) >= upArray.size()) return doneLoadingTableViewData();
    const std::string tagName = upArray[static_cast<std::size_t>(page)]["tagName"].stringValue();
    std::weak_ptr<HomeDonadtionsViewController> weak = self();
    const Value parameters = firstPageParameters(tagName);
    postChannelRequest(ApiType::TagShareListPage, parameters, [weak, tagName](const Value& answer, bool ok) {
        auto screen = weak.lock();
        if (!screen) return;
        const Value& res = answer["res"];
        if (res.isArray() && !res.empty()) {
            // The number of new shares is read from the first record. The index is written as a
            // std::size_t because a bare 0 could also be taken as a null pointer for a text key.
            const Value count = res[std::size_t{0}].valueForKeyPath("relateToSHA.newDonationNum");
            // The banner needs a count that is present and not "0", and a member who is still on
            // the column it belongs to.
            if (!count.isNilOrNull() && count.stringValue() != "0" && tagName == screen->currentTag()) {
                screen->displayImage(count.stringValue());
            }
        }
        if (!ok || !res.isArray()) {
            // A failed refresh ends the pull, so the member can pull again.
            screen->doneLoadingTableViewData();
            return;
        }
        // Saved before showList, which shows nothing when the column has changed; the fresh page
        // is then found in the cache.
        CFileOperate().saveArrayToFile(res, Value(tagCacheName(tagName)));
        screen->showList(tagName, getDonModel(res));
    });
}

void HomeDonadtionsViewController::loadMoreList(long page) {
    if (page < 0 || static_cast<std::size_t>(page) >= upArray.size()) return doneLoadingTableViewData();
    const std::string tagName = upArray[static_cast<std::size_t>(page)]["tagName"].stringValue();
    const auto& shown = pageArrays[currentSlot()];
    // The update time of the last row tells the service where the next page begins. With no rows
    // it is empty, as it is in a first-page request.
    const std::string minTm = shown.empty() ? std::string() : shown.back()->updateTime.value_or("");
    std::weak_ptr<HomeDonadtionsViewController> weak = self();
    const Value parameters = Value::dictionary({{"pageSize", "20"},
                                                {"maxTm", ""},
                                                {"minTm", minTm},
                                                {"lastTm", ""},
                                                {"cityId", CUserInfoDTO::instance()->getCityName().stringValue()},
                                                {"tagName", tagName}});
    postChannelRequest(ApiType::TagShareListPage, parameters, [weak, tagName](const Value& answer, bool ok) {
        auto screen = weak.lock();
        if (!screen) return;
        // listArray belongs to the current column, so rows for another tag must not be appended to
        // it. They aren't cached either: the cache holds first pages.
        if (!ok || tagName != screen->currentTag()) {
            screen->doneLoadingTableViewData();
            return;
        }
        auto more = getDonModel(answer["res"]);
        screen->listArray.insert(screen->listArray.end(), more.begin(), more.end());
        // Passes the whole lengthened list, not just the new rows, since it replaces the slot's
        // rows and the footer has to move below the new end.
        screen->selectDataReturn(screen->listArray);
        screen->doneLoadingTableViewData();
    });
}

void HomeDonadtionsViewController::displayImage(const std::string& count) {
    // The present bar goes in and the one to use comes back, so barView must take the result
    // before anything below touches it.
    barView = showNewSharesBanner(barView, view(), Value(count.empty() ? std::string("0") : count));
    // Shown under the column bar at once, over the lists but beneath the
    // bar's own views: leaving upward it goes behind the bar, which stays whole.
    barView->layer()->removeAllAnimations();
    barView->setFrame(Rect{5, 40, 310, 40});
    barView->setHidden(false);
    if (scroll) view()->insertSubviewAbove(barView, scroll.get());
    // Only the latest count's timer sends the bar away.
    const unsigned long showing = ++bannerShowings_;
    std::weak_ptr<HomeDonadtionsViewController> weak = self();
    RunLoop::main().performAfter(
        2.0,
        [weak, showing] {
            // With two refreshes a second apart, the first timer holds 1 while bannerShowings_ is
            // already 2, so it does nothing and the second count keeps its full two seconds.
            if (auto screen = weak.lock(); screen && screen->bannerShowings_ == showing)
                leaveNewSharesBanner(screen->barView);
        },
        this);
}

// --- Rows -----------------------------------------------------------------------------------------------

long HomeDonadtionsViewController::numberOfRows(TableView& table, long) {
    // One data source serves three tables, so the slot is found by comparing addresses. Each slot
    // keeps its own rows, which lets a neighbouring table show its column during a swipe while
    // another one is current.
    for (std::size_t slot = 0; slot < tableViewArray.size(); ++slot) {
        if (tableViewArray[slot].get() == &table) return static_cast<long>(pageArrays[slot].size());
    }
    return 0;
}

std::string HomeDonadtionsViewController::itemForRow(TableView& table, const IndexPath& indexPath) {
    for (std::size_t slot = 0; slot < tableViewArray.size(); ++slot) {
        if (tableViewArray[slot].get() != &table) continue;
        const auto& records = pageArrays[slot];
        const auto row = static_cast<std::size_t>(indexPath.row);
        if (indexPath.row >= 0 && row < records.size() && records[row]) return records[row]->listItem();
    }
    return {};
}

std::shared_ptr<TableViewCell> HomeDonadtionsViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ItemTableViewCell>(table.dequeueReusableCell("DonationCell"));
    // Also reached when the cast fails, as it gives null for a cell of another type.
    if (!cell) cell = ItemTableViewCell::initWithStyle(TableViewCellStyle::Default, "DonationCell");
    for (std::size_t slot = 0; slot < tableViewArray.size(); ++slot) {
        if (tableViewArray[slot].get() != &table) continue;
        const auto& records = pageArrays[slot];
        if (static_cast<std::size_t>(indexPath.row) < records.size()) cell->setItem(records[static_cast<std::size_t>(indexPath.row)]);
    }
    return cell;
}

double HomeDonadtionsViewController::heightForRow(TableView&, const IndexPath&) { return ItemTableViewCell::kCellHeight; }

void HomeDonadtionsViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    std::shared_ptr<DonationModel> record;
    for (std::size_t slot = 0; slot < tableViewArray.size(); ++slot) {
        if (tableViewArray[slot].get() == &table && static_cast<std::size_t>(indexPath.row) < pageArrays[slot].size()) {
            record = pageArrays[slot][static_cast<std::size_t>(indexPath.row)];
        }
    }
    // The row can lie outside the slot's list, or its record can be null; neither opens anything.
    if (!record) return;
    std::weak_ptr<HomeDonadtionsViewController> weak = self();
    // Lets one tap open one page, even if the login gate calls back more than once. The flag is
    // shared through a pointer because a copied block would otherwise carry its own copy of it.
    auto opened = std::make_shared<bool>(false);
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak, record, opened](bool ok) {
            auto screen = weak.lock();
            if (!ok || !screen || *opened) return;
            *opened = true;
            std::shared_ptr<ViewController> detail;
            // Type "2" is tested first and wins whatever the request count is. Among the rest, a
            // req_counts of "1" opens the single detail page, and any other value, a missing one
            // included, opens the page for several.
            if (record->donationType.value_or("") == "2") {
                auto more = MoreDonationDetailViewController::initWithItemModel(record);
                more->setIsDIY(true);
                detail = more;
            } else if (record->req_counts.value_or("") == "1") {
                detail = DonationDetailViewController::initWithItemModel(record);
            } else {
                detail = MoreDonationDetailViewController::initWithItemModel(record);
            }
            if (auto* navigation = screen->navigationController()) navigation->pushViewController(detail, true);
        },
        view());
}

void HomeDonadtionsViewController::searchBarAction() {
    if (auto* navigation = navigationController()) navigation->pushViewController(SearchDonationAddPeopleVC::init(), true);
}

void HomeDonadtionsViewController::shareBarAction() {
    std::weak_ptr<HomeDonadtionsViewController> weak = self();
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak](bool ok) {
            auto screen = weak.lock();
            if (!ok || !screen) return;
            if (auto* navigation = screen->navigationController()) {
                navigation->pushViewController(CreateShareViewController::init(), true);
            }
        },
        view());
}

// --- Banners -------------------------------------------------------------------------------------------

void HomeDonadtionsViewController::loadTemplateDataFromNet(TableView& table, long index) {
    if (upArray.empty() || index < 0 || static_cast<std::size_t>(index) >= upArray.size()) return;
    const std::string tagName = upArray[static_cast<std::size_t>(index)]["tagName"].stringValue();
    std::weak_ptr<HomeDonadtionsViewController> weak = self();
    // The table is held weakly too: the answer may arrive after the screen and its tables are
    // gone.
    std::weak_ptr<TableView> weakTable = std::static_pointer_cast<TableView>(table.shared_from_this());
    // The same page-to-table rule as in tableViewFrameSetting, so the header is kept under the
    // slot of the table it is set on.
    const long slot = index % 3;
    TemplateModel::fetchHomeNetTemplatesWithType(
        "HOME", tagName, [weak, weakTable, slot, tagName](const std::optional<Error>& error, const auto& templates) {
            auto screen = weak.lock();
            auto shown = weakTable.lock();
            if (!screen || !shown) return;
            // A failure leaves the table's present header where it is.
            if (error) {
                screen->didLoadedBannerTemplateData = false;
                return;
            }
            // Columns 1 and 4 share a table, so a late answer for one could otherwise put its
            // banners over the other's list.
            if (tagName != screen->currentTag()) return;
            if (templates.empty()) {
                // A column without templates must not keep the carousel that another column left
                // on this table.
                shown->setTableHeaderView(nullptr);
                return;
            }
            screen->didLoadedBannerTemplateData = true;
            screen->bannerArray = templates;
            screen->loadSign = true;
            shown->setTableHeaderView(screen->tableViewHeaderViewWithTemplateArray(templates, *shown, slot));
        });
}

std::shared_ptr<View> HomeDonadtionsViewController::tableViewHeaderViewWithTemplateArray(
    const std::vector<std::shared_ptr<TemplateModel>>& templates, TableView& table, long slot) {
    auto header = std::make_shared<View>(Rect{0, 0, table.frame().size.width, 140});
    header->setBackgroundColor(Color::clear());
    auto carousel = CycleScrollView::initWithFrame(Rect{0, 0, 320, 140}, 3.0);
    static constexpr long kTags[] = {123456, 1234567, 12345678};
    // The slot indexes a table of three, so it has to be 0, 1 or 2; the caller's remainder by 3
    // sees to that.
    carousel->setTag(kTags[slot]);
    carousel->scrollView->setPagingEnabled(true);
    carousel->scrollView->setShowsHorizontalScrollIndicator(false);
    carousel->scrollView->setBounces(false);
    std::vector<std::shared_ptr<View>> pages;
    for (std::size_t i = 0; i < templates.size(); ++i) {
        auto picture = std::make_shared<ImageView>(Rect{320.0 * static_cast<double>(i), 0, 320, 140});
        picture->setContentMode(ContentMode::ScaleAspectFit);
        std::weak_ptr<ImageView> weakPicture = picture;
        setImageWithURL(picture, templates[i]->bannerImageUrl(), Image::named("image_home_bannerdefault.png"),
                        ImageLoadOptions::None, {}, [weakPicture](ImagePtr, const std::optional<Error>&, ImageCacheType, bool) {
                            // The placeholder is fitted in proportion; once the load reports back,
                            // the picture is stretched over the full 320 by 140. The view is held
                            // weakly, so a pending load doesn't keep an old carousel's picture
                            // alive.
                            if (auto shown = weakPicture.lock()) shown->setContentMode(ContentMode::ScaleToFill);
                        });
        pages.push_back(picture);
    }
    // The block owns a copy of the page list, so the pictures live as long as the carousel does.
    // An index outside the list throws, which is why the count below comes from the same list.
    carousel->setFetchContentViewAtIndex([pages](long index) { return pages.at(static_cast<std::size_t>(index)); });
    carousel->setTotalPagesCount([count = static_cast<long>(pages.size())] { return count; });
    std::weak_ptr<HomeDonadtionsViewController> weak = self();
    // Captures its own copy of the templates, so a tap opens the one that was drawn, even when
    // bannerArray has been replaced since.
    carousel->setTapActionBlock([weak, templates](long index) {
        auto screen = weak.lock();
        if (screen && index >= 0 && static_cast<std::size_t>(index) < templates.size()) {
            screen->handelTemplateTapActionWithTamplateModel(templates[static_cast<std::size_t>(index)]);
        }
    });
    header->addSubview(carousel);
    tableHeaders_[slot] = header;
    return header;
}

void HomeDonadtionsViewController::handelTemplateTapActionWithTamplateModel(
    const std::shared_ptr<TemplateModel>& templateModel) {
    TemplateRouter::route(templateModel, self(), TemplateCallerProfile::homeColumns());
}

// --- Column editor ------------------------------------------------------------------------------------------

double HomeDonadtionsViewController::lineY(std::size_t shownCount) {
    // Gives the height of the line that closes the shown tiles. A full last row must not count as
    // a new one: 8 tiles give 1 and a line at 203, 9 give 2 and 244. No tiles at all give -1 and
    // 121.
    long rows = static_cast<long>(shownCount / 4);
    if (shownCount % 4 == 0) rows -= 1;
    return static_cast<double>(rows) * 41 + 162;
}

void HomeDonadtionsViewController::drawItemView() {
    const double height = view()->bounds().size.height;
    if (!itemView) {
        itemView = std::make_shared<View>();
        itemView->setBackgroundColor(Color::white());
        view()->addSubview(itemView);
    }
    // Walks over a copy, because removing a subview changes the list being read.
    for (const auto& subview : std::vector<std::shared_ptr<View>>(itemView->subviews())) subview->removeFromSuperview();
    // Parked one screen height above the top, from where addButtonPress slides it down.
    itemView->setFrame(Rect{0, -height, 320, height - 20});
    auto heading = std::make_shared<Label>(Rect{0, 0, 320, 35});
    heading->setText("     更换栏目");
    heading->setFont(Font::system(15));
    heading->setBackgroundColor(Color::white(230.0 / 255));
    heading->setTextColor(Color::white(66.0 / 255));
    itemView->addSubview(heading);
    auto close = std::make_shared<Button>(Rect{280, 0, 40, 35});
    auto up = std::make_shared<ImageView>(Rect{5, 5, 25, 25});
    up->setImage(Image::named("home_item_titleup"));
    close->addSubview(up);
    close->setAccessibilityLabel("收起栏目");
    close->addTarget(weakCall(*this, &HomeDonadtionsViewController::cancelButton), ControlEvents::TouchUpInside);
    itemView->addSubview(close);

    upButtons.clear();
    downButtons.clear();
    // Locked columns lead; each tile shows its own entry's name; numbers are unique, 0 the first shown tile.
    std::vector<Value> order;
    for (const Value& e : upArray.asArray()) if (e["flag"].stringValue() == "unchanged") order.push_back(e);
    for (const Value& e : upArray.asArray()) if (e["flag"].stringValue() != "unchanged") order.push_back(e);
    const double line = lineY(order.size());
    std::weak_ptr<HomeDonadtionsViewController> weak = self();
    // Borrows the locals by reference, so it must not be kept beyond this method. The press
    // handler it installs lives as long as the tile and therefore captures just the weak pointer.
    // Location 0 marks a shown tile and 1 a hidden one; the press and drag code tells the two
    // lists apart by it.
    auto makeTile = [&](const Value& entry, std::size_t slot, double top, long number, std::int32_t location) {
        auto tile = CUIDragButton::initWithFrame(tileFrame(slot, top), Image::named("home_item_titlewhite"), itemView.get(),
                                                 entry["tagName"].stringValue(), entry["flag"].stringValue());
        tile->setTag(number);
        tile->location = location;
        tile->downLineY = static_cast<long>(line);
        tile->delegate = this;
        tile->setTitleColor(Color::white(66.0 / 255));
        tile->addTarget(
            [weak](Control& sender) {
                if (auto screen = weak.lock()) screen->checkButtonPress(static_cast<CUIDragButton&>(sender));
            },
            ControlEvents::TouchUpInside);
        itemView->addSubview(tile);
        return tile;
    };
    for (std::size_t i = 0; i < order.size(); ++i) {
        auto tile = makeTile(order[i], i, 52, static_cast<long>(i), 0);
        if (order[i]["flag"].stringValue() == "unchanged") {
            tile->setBackgroundColor(Color::white(239.0 / 255));
            tile->setEnabled(false);
        }
        upButtons.push_back(tile);
    }
    for (std::size_t i = 0; i < downArray.size(); ++i) {
        // Hidden tiles are numbered on from the shown ones: after 5 shown tiles they get 5, 6, 7
        // and so on. Their grid starts 41 points below the line.
        downButtons.push_back(makeTile(downArray[i], i, line + 41, static_cast<long>(order.size() + i), 1));
    }
    addMidLabel();
}

// Has to run after each change in the number of shown tiles. A ninth tile moves the line from 203
// to 244, and the heading, both rules and the downLineY of every tile have to follow.
void HomeDonadtionsViewController::addMidLabel() {
    const double line = lineY(upButtons.size());
    if (!midLabel_) {
        midLabel_ = std::make_shared<Label>();
        midLabel_->setText("点击增删 拖拽排序");
        midLabel_->setFont(Font::system(15));
        midLabel_->setTextAlignment(TextAlignment::Center);
        midLabel_->setTextColor(Color::white(99.0 / 255));
        leftLine_ = std::make_shared<View>();
        rightLine_ = std::make_shared<View>();
        leftLine_->setBackgroundColor(Color::white(205.0 / 255));
        rightLine_->setBackgroundColor(Color::white(205.0 / 255));
    }
    for (const auto& v : {std::static_pointer_cast<View>(midLabel_), leftLine_, rightLine_}) {
        // drawItemView strips the panel of its subviews while these three are kept as members, so
        // they are put back here when needed.
        if (v->superview() != itemView.get()) itemView->addSubview(v);
    }
    midLabel_->setFrame(Rect{0, line - 30, 320, 30});
    leftLine_->setFrame(Rect{10, line - 15, 75, 1});
    rightLine_->setFrame(Rect{240, line - 15, 75, 1});
    for (const auto& tile : upButtons) tile->downLineY = static_cast<long>(line);
    for (const auto& tile : downButtons) tile->downLineY = static_cast<long>(line);
}

void HomeDonadtionsViewController::setUpButtonsFrameWithAnimate(bool animate, CUIDragButton* without) {
    auto place = [this, without] {
        // Starts at 1 because the first shown tile has a fixed place. Passing a tile as without
        // keeps its frame, so a dragged tile isn't pulled from under the finger, while its
        // lastCenter already names its new slot.
        for (std::size_t k = 1; k < upButtons.size(); ++k) {
            const Rect frame = tileFrame(k, 52);
            upButtons[k]->lastCenter = Point{frame.origin.x + 36, frame.origin.y + 20};
            if (upButtons[k].get() != without) upButtons[k]->setFrame(frame);
        }
    };
    if (animate) View::animate(0.4, place); else place();
}

void HomeDonadtionsViewController::layoutDownButtons(bool animate, CUIDragButton* without) {
    // The line depends on how many tiles are shown, so upButtons must be up to date before the
    // hidden tiles are laid out.
    const double line = lineY(upButtons.size());
    auto place = [this, without, line] {
        for (std::size_t k = 0; k < downButtons.size(); ++k) {
            const Rect frame = tileFrame(k, line + 41);
            downButtons[k]->lastCenter = Point{frame.origin.x + 36, frame.origin.y + 20};
            if (downButtons[k].get() != without) downButtons[k]->setFrame(frame);
        }
    };
    if (animate) View::animate(0.4, place); else place();
}

void HomeDonadtionsViewController::setDownButtonsFrameWithAnimate(bool animate, CUIDragButton& withoutShakingButton) {
    layoutDownButtons(animate, &withoutShakingButton);
}

namespace {

// The returned pointer keeps the tile alive after it has left the list. A tile that isn't there
// changes nothing and gives null.
std::shared_ptr<CUIDragButton> takeOut(std::vector<std::shared_ptr<CUIDragButton>>& tiles, const CUIDragButton& tile) {
    auto it = std::find_if(tiles.begin(), tiles.end(), [&](const auto& t) { return t.get() == &tile; });
    if (it == tiles.end()) return nullptr;
    auto taken = *it;
    tiles.erase(it);
    return taken;
}

}  // namespace

void HomeDonadtionsViewController::arrangeUpButtonsWithButton(CUIDragButton& button, bool add) {
    chooseBtn = true;
    // Taken before the lists change, so the tile still has an owner while it is in neither of
    // them.
    auto tile = std::static_pointer_cast<CUIDragButton>(button.shared_from_this());
    if (!add) {
        takeOut(upButtons, button);
        // Removed from the hidden list as well, so the insertion below can't leave it there twice.
        takeOut(downButtons, button);
        // Its place among the hidden tiles follows its centre's x.
        std::size_t at = downButtons.size();
        // With hidden centres at 50, 123 and 196, a tile at x 100 goes to place 1, one at 40 to
        // the front and one at 300 to the end. Rows play no part in this, just the horizontal
        // position.
        const double x = button.center().x;
        if (!downButtons.empty() && x <= downButtons.front()->center().x) {
            at = 0;
        } else {
            for (std::size_t c = 1; c < downButtons.size(); ++c) {
                if (downButtons[c - 1]->center().x < x && downButtons[c]->center().x >= x) {
                    at = c;
                    break;
                }
            }
        }
        downButtons.insert(downButtons.begin() + static_cast<long>(at), tile);
    } else if (std::none_of(upButtons.begin(), upButtons.end(), [&](const auto& t) { return t.get() == &button; })) {
        // Reached when the tile isn't among the shown ones yet. checkButtonPress has already moved
        // it by the time it calls with add set, so there the call merely lays the tiles out.
        upButtons.push_back(tile);
    }
    if (!upButtons.empty()) setUpButtonsFrameWithAnimate(true, nullptr);
    addMidLabel();
}

// The counterpart for the hidden list. Without add, the tile leaves it and goes to the end of the
// shown ones, with no regard to its position.
void HomeDonadtionsViewController::arrangeDownButtonsWithButton(CUIDragButton& button, bool add) {
    chooseBtn = true;
    auto tile = std::static_pointer_cast<CUIDragButton>(button.shared_from_this());
    if (!add) {
        takeOut(downButtons, button);
        upButtons.push_back(tile);
    } else if (std::none_of(downButtons.begin(), downButtons.end(), [&](const auto& t) { return t.get() == &button; })) {
        downButtons.push_back(tile);
    }
    if (!downButtons.empty()) layoutDownButtons(true, nullptr);
    addMidLabel();
}

// Called for a tile being dragged: it trades places with the first tile it overlaps, at most one
// per call, so a long drag moves through the list step by step.
void HomeDonadtionsViewController::checkLocationOfOthersWithButton(CUIDragButton& button) {
    auto& tiles = button.location == 0 ? upButtons : downButtons;
    auto mine = std::find_if(tiles.begin(), tiles.end(), [&](const auto& t) { return t.get() == &button; });
    if (mine == tiles.end()) return;
    // The first shown tile is never displaced; among the shown only movable tiles swap.
    const std::size_t from = button.location == 0 ? 1 : 0;
    for (std::size_t i = from; i < tiles.size(); ++i) {
        const auto& other = tiles[i];
        if (other.get() == &button || !other->frame().intersects(button.frame())) continue;
        // Any shown tile whose type isn't "canchange" holds its place and is passed over.
        if (button.location == 0 && other->type != "canchange") continue;
        // The dragged tile is itself the first shown one, which may not trade places either.
        if (mine - tiles.begin() < static_cast<long>(from)) return;
        std::iter_swap(mine, tiles.begin() + static_cast<long>(i));
        // The dragged tile is left out of the layout; the other one slides into the place it gave
        // up.
        if (button.location == 0) setUpButtonsFrameWithAnimate(true, &button); else layoutDownButtons(true, &button);
        return;
    }
}

void HomeDonadtionsViewController::removeShakingButton(CUIDragButton& button, bool fromUpButtons) {
    takeOut(fromUpButtons ? upButtons : downButtons, button);
}

void HomeDonadtionsViewController::checkButtonPress(CUIDragButton& tile) {
    chooseBtn = true;
    if (!upButtons.empty() && upButtons.front().get() == &tile) return;  // the first tile stays
    if (tile.location == 1) {
        // The location is switched first. The first call then moves the tile to the other list and
        // closes the gap it leaves, and the second finds it already there and lays out that list.
        // Called the other way round, the tile would for a moment stand in both lists.
        tile.location = 0;
        arrangeDownButtonsWithButton(tile, false);
        arrangeUpButtonsWithButton(tile, true);
    } else {
        tile.location = 1;
        arrangeUpButtonsWithButton(tile, false);
        arrangeDownButtonsWithButton(tile, true);
    }
    addMidLabel();
}

bool HomeDonadtionsViewController::isTabRoot() {
    auto* navigation = navigationController();
    if (!navigation || navigation->viewControllers().empty()) return false;
    // Inside a container it is the container that stands in the navigation stack, so the parent is
    // compared when there is one.
    const ViewController* shown = parentViewController() ? parentViewController() : this;
    return navigation->viewControllers().front().get() == shown;
}

void HomeDonadtionsViewController::addButtonPress() {
    AppDelegate::shared()->hiddenTabbar(true);
    const double height = view()->bounds().size.height;
    View::animate(3.0, [this, height] { itemView->setFrame(Rect{0, 0, 320, height + 29}); });
    // The panel has to cover the tag bar and the editor button as well as the lists.
    view()->bringSubviewToFront(itemView.get());
}

void HomeDonadtionsViewController::cancelButton() {
    const double height = view()->bounds().size.height;
    View::animate(3.0, [this, height] { itemView->setFrame(Rect{0, -height, 320, height}); });
    // Only a tab's root shows the tab bar; pushed above one (as the container
    // is opened) the list keeps the whole screen.
    if (isTabRoot()) AppDelegate::shared()->hiddenTabbar(false);
    Value shown = Value::array(), hidden = Value::array();
    // The order of the tiles becomes the order of the columns, so a rearranged list needs no
    // separate record. Tiles without a title are left out.
    for (const auto& tile : upButtons) if (!tile->title.empty()) shown.append(HomeColumns::entry(tile->title, tile->type));
    for (const auto& tile : downButtons) if (!tile->title.empty()) hidden.append(HomeColumns::entry(tile->title, tile->type));
    upArray = shown;
    downArray = hidden;
    HomeColumns::save(shown, hidden);
    // The columns are saved on every close, but the bar and pager are rebuilt just when a tile was
    // moved or pressed, or the stored button state is "0". Otherwise the member stays on the same
    // page.
    if (chooseBtn || CUserInfoDTO::instance()->getBtnStats().stringValue() == "0") {
        for (auto& page : pageArrays) page.clear();
        // An empty listArray also makes newsListAllrequest fetch the first column afresh when
        // settingScrollViewInfo selects it. The slots are emptied because their rows belong to the
        // old order of columns.
        listArray.clear();
        settingView(upArray);
        settingScrollViewInfo(upArray);
        chooseBtn = false;
        CUserInfoDTO::instance()->setBtnPushStats(Value("1"));
    }
}

}  // namespace kv

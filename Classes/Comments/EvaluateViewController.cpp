/*
 * Shows the evaluations of one user in a table, under a header with that user's standing. A
 * successful load brings a page into pages_, replacing the old pages on a refresh and appended
 * otherwise; rows() flattens them, and the table methods address entries by index in that flat
 * list. makeTable runs after each answer, good or bad, and builds the table and the header when
 * they first become possible. Row height and cell drawing are computed apart and must stay in
 * step. Tapping an evaluator opens the same screen for that user.
 */
#include "Comments/EvaluateViewController.h"

#include "Foundation/LumenImageViewer.h"
#include "Foundation/NullHandle.h"
#include "Foundation/ShareDate.h"
#include "Foundation/StarsView.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/UIViewDrawMessage.h"
#include "ui/EmojiLabel.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/Toast.h"

namespace kv {

namespace {

constexpr const char* kFont = "FZLTXHJW--GB1-0";

std::string text(const std::optional<std::string>& value) {
    return value.value_or("");
}

std::string field(const Value& entry, const char* path) {
    // A dotted path such as "userInfo.nickName" reaches into nested entries; nil and null both
    // come out as an empty string.
    const Value found = entry.valueForKeyPath(path);
    return found.isNilOrNull() ? std::string() : getRealString(found).asString();
}

std::string cleaned(const Value& entry) {
    // Measuring and drawing both start from this text, so a comment made only of spaces and line
    // breaks counts as none in the height and in the cell alike.
    return replaceAll(replaceAll(field(entry, "content"), "\n", ""), " ", "");
}

std::shared_ptr<View> evaluationText(const std::string& content) {
    // The one place that lays out the words: textHeight measures this view and cellForRow shows
    // it, so a change of width or font here reaches both.
    return UIViewDraw::XSXDrawMessage(content, {12, 12}, {210, 0}, Font::named(kFont, 13), Color::rgb(77, 77, 77),
                                      TextAlignment::Left);
}

double textHeight(const Value& entry) {
    const std::string content = cleaned(entry);
    if (content.empty()) return 0;
    auto view = evaluationText(content);
    return view ? view->frame().size.height : 0;
}

std::shared_ptr<Label> fitted(const std::string& content, const Font& font, const Color& colour, Size limit) {
    auto label = std::make_shared<Label>(Rect{0, 0, limit.width, limit.height});
    label->setText(content);
    label->setFont(font);
    label->setTextColor(colour);
    label->sizeToFit();
    Rect f = label->frame();
    // The label shrinks to its text but stays within the limit; callers use the resulting width
    // and height to place what stands next to it.
    f.size.width = std::min(f.size.width, limit.width);
    f.size.height = std::min(f.size.height, limit.height);
    label->setFrame(f);
    return label;
}

// "caption value": the caption's four characters grey, the rest in `rest`.
std::shared_ptr<Label> captioned(const std::string& caption, const std::string& value, const Color& rest) {
    const std::string all = caption + " " + value;
    auto label = fitted(all, Font::named(kFont, 10), rest, {140, 21});
    AttributedText attributed(all);
    // Ranges count UTF-16 units, and each character of the captions used here is one unit. "参与次数
    // 12" has 7: the first 4 turn grey, and the 3 after them, the space included, take the colour
    // in rest.
    const std::size_t length = utf16Length(all);
    attributed.addColor({0, std::min<std::size_t>(4, length)}, Color::rgb(155, 155, 155));
    if (length > 4) attributed.addColor({4, length - 4}, rest);
    label->setAttributedText(attributed);
    return label;
}

}  // namespace

// The viewer asks for the photos of the row it carries; the screen may be gone by then.
class EvaluateViewController::Photos : public LumenImageViewerDatasource {
  public:
    explicit Photos(EvaluateViewController* screen) : screen_(screen) {}
    // Image viewers can share this object beyond the screen's life; after this call it reports no
    // photos instead of following a dangling pointer.
    void forget() { screen_ = nullptr; }
    long numberImagesForImageViewer(LumenImageViewer& viewer) override {
        return static_cast<long>(addresses(viewer).size());
    }
    std::string imageURLAtIndex(long index, LumenImageViewer& viewer) override {
        const auto all = addresses(viewer);
        return index >= 0 && static_cast<std::size_t>(index) < all.size() ? all[static_cast<std::size_t>(index)]
                                                                           : std::string();
    }
    ImagePtr imageDefaultAtIndex(long, LumenImageViewer&) override { return nullptr; }

  private:
    std::vector<std::string> addresses(const LumenImageViewer& viewer) const {
        std::vector<std::string> out;
        if (!screen_) return out;
        // The list is read afresh for each question, so the row is checked against the rows as
        // they are now. A row past the end, or an entry without a photo array, has no addresses.
        const auto all = screen_->rows();
        if (viewer.indexPathRow < 0 || static_cast<std::size_t>(viewer.indexPathRow) >= all.size()) return out;
        const Value photos = all[static_cast<std::size_t>(viewer.indexPathRow)]["imgs"];
        if (!photos.isArray()) return out;
        for (std::size_t i = 0; i < photos.size(); ++i) out.push_back(getRealString(photos[i]).asString());
        return out;
    }
    EvaluateViewController* screen_;
};

EvaluateViewController::EvaluateViewController() : photos_(std::make_shared<Photos>(this)) {}

EvaluateViewController::~EvaluateViewController() {
    // The photo source, the table and the pull helper all point back to this object without owning
    // it, so each is cut loose before it goes.
    photos_->forget();
    if (table_) {
        table_->setDataSource(nullptr);
        table_->setDelegate(nullptr);
    }
    if (pulling_) pulling_->setDelegate(nullptr);
}

// The page number goes out as text and the page size as a number. userId is left out when empty,
// and isFilter is sent only when refresh is set.
Value EvaluateViewController::parameters(long page, bool refresh) const {
    Value p = Value::dictionary();
    if (!currentUserId.empty()) p.set("userId", currentUserId);
    p.set("pageSize", 10);
    p.set("sPage", std::to_string(page));
    p.set("ticket", text(UserModel::sharedUser()->ticket()));
    if (refresh) p.set("isFilter", "false");
    return p;
}

std::vector<Value> EvaluateViewController::rows() const {
    std::vector<Value> all;
    // Pages are joined in the order they were stored: with 10 and 4 entries, row 12 is the third
    // entry of the second page. The result is a copy made on each call, so callers take it once
    // and index into that.
    for (const auto& page : pages_) all.insert(all.end(), page->listArray.begin(), page->listArray.end());
    return all;
}

void EvaluateViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("评价列表");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    // page_ is the number of the next page to ask for, not of the last one shown: it becomes 2
    // once page 1 is in.
    page_ = 1;
    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ViewController> weak = shared_from_this();
    EvaluateListModle::requestEvaluateListData(
        [weak](const auto& pages, bool success) {
            auto self = std::dynamic_pointer_cast<EvaluateViewController>(weak.lock());
            if (!self) return;
            ProgressOverlay::hideAllFor(*self->view(), true);
            if (success && pages && !pages->empty()) {
                // Of the delivered pages just the first is used, here and in the other two
                // requests.
                self->pages_.push_back(pages->front());
                self->page_ += 1;
            }
            // The list is there even after a failure, so a pull can try again;
            // the message goes over it.
            self->makeTable();
            if (!success) Toast::show(*self->view(), "网络有问题，请稍候再试", 1.5, ToastPosition::Center);
            // The loading state ends in a later turn of the run loop, so the screen is looked up
            // again in case it has gone by then.
            RunLoop::main().post([weak] {
                if (auto screen = std::dynamic_pointer_cast<EvaluateViewController>(weak.lock())) screen->finishLoading();
            });
        },
        parameters(1, false));
}

void EvaluateViewController::makeTable() {
    // The method is called after each answer, so the table and its pull helper are made once and
    // later calls come down to a reload.
    if (!table_) {
        table_ = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
        table_->setSeparatorStyle(TableViewSeparatorStyle::None);
        table_->setBackgroundColor(Color::rgb(245, 240, 235));
        table_->setDataSource(this);
        table_->setDelegate(this);
        view()->addSubview(table_);
        pulling_ = PullingDelegate::initWithTableView(table_, 0);
        pulling_->setDelegate(this);
    }
    // The header needs data from the first page. If the first request fails it is left out, and it
    // comes with the first answer that brings a page.
    if (!header_ && !pages_.empty()) {
        header_ = evaluateHeaderView();
        table_->setTableHeaderView(header_);
    }
    table_->reloadData();
}

void EvaluateViewController::finishLoading() {
    if (pulling_) pulling_->dataSourceDidFinishedLoading();
}

void EvaluateViewController::refreshView() {
    std::weak_ptr<ViewController> weak = shared_from_this();
    EvaluateListModle::requestEvaluateListData(
        [weak](const auto& pages, bool success) {
            auto self = std::dynamic_pointer_cast<EvaluateViewController>(weak.lock());
            if (!self) return;
            if (success && pages && !pages->empty()) {
                // The old pages go only when the new first page is here, so a failed refresh
                // leaves both the list and the counter alone.
                self->pages_ = {pages->front()};
                self->page_ = 2;
            }
            self->makeTable();
            self->finishLoading();
        },
        parameters(1, true));
}

// If the first request failed, page_ is still 1, and this pull then fetches the first page.
void EvaluateViewController::getNextPageView() {
    std::weak_ptr<ViewController> weak = shared_from_this();
    EvaluateListModle::requestEvaluateListData(
        [weak](const auto& pages, bool success) {
            auto self = std::dynamic_pointer_cast<EvaluateViewController>(weak.lock());
            if (!self) return;
            // The page counter moves only with a page that arrived.
            if (success && pages && !pages->empty()) {
                self->pages_.push_back(pages->front());
                self->page_ += 1;
            }
            self->makeTable();
            self->finishLoading();
        },
        parameters(page_, false));
}

bool EvaluateViewController::reloadWithPullingType(int type) {
    std::weak_ptr<ViewController> weak = shared_from_this();
    // Type 0 is a refresh and 1 the next page; anything else is refused with false and starts
    // nothing.
    if (type != 0 && type != 1) return false;
    // The work is posted, so the caller gets its answer before the request starts.
    RunLoop::main().post([weak, type] {
        auto self = std::dynamic_pointer_cast<EvaluateViewController>(weak.lock());
        if (!self) return;
        if (type == 0)
            self->refreshView();
        else
            self->getNextPageView();
    });
    return true;
}

void EvaluateViewController::scrollViewDidScroll(ScrollView& scroll) {
    if (pulling_) pulling_->scrollViewDidScroll(scroll);
}

void EvaluateViewController::scrollViewDidEndDragging(ScrollView& scroll, bool willDecelerate) {
    if (pulling_) pulling_->scrollViewDidEndDragging(scroll, willDecelerate);
}

std::shared_ptr<View> EvaluateViewController::evaluateHeaderView() {
    // Reads the first page without a check of its own; makeTable calls this only when pages_ has
    // one.
    const auto& first = *pages_.front();
    auto header = std::make_shared<View>(Rect{0, 0, view()->bounds().size.width, 80});
    header->setBackgroundColor(Color::rgb(250, 247, 245));
    auto avatar = std::make_shared<Button>(Rect{25, 13, 55, 55});
    avatar->layer()->setBorderWidth(2);
    avatar->layer()->setBorderColor(Color::white());
    avatar->layer()->setCornerRadius(27);
    avatar->setClipsToBounds(true);
    avatar->setAccessibilityLabel("分享圈");
    setBackgroundImageWithURL(avatar, text(first.userImageStr), ControlState::Normal, Image::named("img_master_big"));
    std::weak_ptr<ViewController> weak = shared_from_this();
    avatar->addTarget(
        [weak](Control&) {
            if (auto self = std::dynamic_pointer_cast<EvaluateViewController>(weak.lock())) self->checkCommuntiy();
        },
        ControlEvents::TouchUpInside);
    header->addSubview(avatar);
    auto name = fitted(text(first.userNameStr), Font::named(kFont, 13), Color::rgb(67, 67, 67), {140, 21});
    UIViewDraw::setOrigin(*name, {90, 19});
    header->addSubview(name);
    const double score = Value(text(first.userStarStr)).doubleValue();
    auto stars = StarsView::initWithStarSize({15, 15}, 3, 5);
    // The fitted width of the name decides where the stars begin: a name 60 wide puts them at 90 +
    // 60 + 5 = 155, and the mark for a score of zero at 155 + 85 + 5 = 245.
    stars->setFrame({name->frame().origin.x + name->frame().size.width + 5, 20, 85, 21});
    stars->setSelectable(false);
    stars->setSupportDecimal(true);
    stars->setScore(score);
    header->addSubview(stars);
    if (score == 0) {
        auto mark = std::make_shared<Label>(Rect{stars->frame().origin.x + 85 + 5, 19, 43, 12});
        mark->setText("新手上路");
        mark->setFont(Font::boldSystem(10));
        mark->setTextColor(Color::white());
        mark->setTextAlignment(TextAlignment::Center);
        mark->setBackgroundColor(Color::rgb(208, 2, 27));
        header->addSubview(mark);
    }
    const double below = name->frame().origin.y + name->frame().size.height + 5;
    auto registered = captioned("注册时间", ShareDate::compareCurrentTime(Value(text(first.registerTm))).value_or(""),
                                Color::rgb(155, 155, 155));
    UIViewDraw::setOrigin(*registered, {90, below});
    header->addSubview(registered);
    const double third = below + registered->frame().size.height;
    auto deals = captioned("参与次数", text(first.participatedCounts), Color::rgb(208, 2, 27));
    UIViewDraw::setOrigin(*deals, {90, third});
    header->addSubview(deals);
    auto bad = captioned("差评次数", text(first.badRapCounts), Color::rgb(208, 2, 27));
    UIViewDraw::setOrigin(*bad, {90 + deals->frame().size.width + 5, third});
    header->addSubview(bad);
    return header;
}

long EvaluateViewController::numberOfRows(TableView&, long) {
    return static_cast<long>(rows().size());
}

double EvaluateViewController::rowHeight(const Value& entry) {
    // The sums must cover what cellForRow stacks up. With photos, 35 of fixed space, a name of at
    // most 21, the words, a gap of 5 and photos of 40 make h + 101, within h + 104. Words 40 high
    // thus give 144 with photos and 122 without. With neither, 91 clears the badge, which ends at
    // 73 + 12 = 85.
    const double h = textHeight(entry);
    const Value photos = entry["imgs"];
    const bool hasPhotos = photos.isArray() && !photos.empty();
    if (hasPhotos) return h + 104;
    if (h != 0) return h + 82;
    return 91;
}

double EvaluateViewController::heightForRow(TableView&, const IndexPath& path) {
    const auto all = rows();
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= all.size()) return 0;
    return rowHeight(all[static_cast<std::size_t>(path.row)]);
}

std::string EvaluateViewController::itemForRow(TableView&, const IndexPath& path) {
    const auto all = rows();
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= all.size()) return {};
    const Value& entry = all[static_cast<std::size_t>(path.row)];
    // The key is made of the evaluator and the creation time, so it stays with the evaluation when
    // its row changes.
    return "evaluation:" + field(entry, "userInfo.userId") + "@" + entry["createTm"].stringValue();
}

std::shared_ptr<TableViewCell> EvaluateViewController::cellForRow(TableView& table, const IndexPath& path) {
    auto cell = table.dequeueReusableCell("EvaluateTableViewCell");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "EvaluateTableViewCell");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->contentView()->setBackgroundColor(Color::rgb(245, 240, 235));
    // A reused cell still holds the views of another row, and the content is built anew below. The
    // loop walks a copy of the list, since removing a view changes the original.
    for (auto& subview : std::vector<std::shared_ptr<View>>(cell->contentView()->subviews())) subview->removeFromSuperview();
    const auto all = rows();
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= all.size()) return cell;
    const Value entry = all[static_cast<std::size_t>(path.row)];
    auto& content = *cell->contentView();
    const double width = Screen::size().width;
    const long row = path.row;
    std::weak_ptr<ViewController> weak = shared_from_this();
    auto avatar = std::make_shared<Button>(Rect{18, 27, 40, 40});
    avatar->layer()->setCornerRadius(20);
    avatar->setClipsToBounds(true);
    avatar->setTag(row);
    setBackgroundImageWithURL(avatar, field(entry, "userInfo.img"), ControlState::Normal, Image::named("img_master_big"));
    avatar->addTarget(
        [weak, row](Control&) {
            if (auto self = std::dynamic_pointer_cast<EvaluateViewController>(weak.lock())) self->checkEvaluateAction(row);
        },
        ControlEvents::TouchUpInside);
    avatar->setAccessibilityLabel(field(entry, "userInfo.nickName"));
    content.addSubview(avatar);
    char stars[16];
    // One decimal is kept: 4.86 is shown as "4.9".
    std::snprintf(stars, sizeof stars, "%.01f", Value(field(entry, "userInfo.stars")).doubleValue());
    auto badgeText = fitted(stars, Font::named(kFont, 10), Color::white(), {40, 12});
    // The extra 10 makes room for the star to the right of the number. The badge is centred under
    // the avatar: text 14 wide gives a badge of 24 at x = 18 + 8 = 26.
    const double badgeWidth = badgeText->frame().size.width + 10;
    auto badge = std::make_shared<View>(Rect{18 + (40 - badgeWidth) / 2, 73, badgeWidth, 12});
    badge->setBackgroundColor(Color::rgb(208, 2, 27));
    UIViewDraw::setOrigin(*badgeText, {0, 0});
    badge->addSubview(badgeText);
    auto star = std::make_shared<ImageView>(Rect{badgeText->frame().size.width, 1, 10, 10});
    star->setImage(Image::named("img_appraisewhitestar"));
    badge->addSubview(star);
    content.addSubview(badge);
    auto name = fitted(field(entry, "userInfo.nickName"), Font::named(kFont, 13), Color::rgb(67, 67, 67), {140, 21});
    UIViewDraw::setOrigin(*name, {68, 27});
    content.addSubview(name);
    auto time = fitted(ShareDate::compareCurrentTime(entry["createTm"]).value_or(""), Font::named(kFont, 9),
                       Color::rgb(176, 176, 176), {100, 21});
    // Placed by its fitted width, so that it ends 15 short of the right edge.
    UIViewDraw::setOrigin(*time, {width - 15 - time->frame().size.width, 27});
    content.addSubview(time);
    // Marks where the content above the photos ends: without words, the spot where they would have
    // started; with words, their lower edge.
    double bottom = name->frame().size.height + 35;
    const std::string words = cleaned(entry);
    if (!words.empty()) {
        auto message = evaluationText(words);
        Rect f = message->frame();
        f.origin = {68, name->frame().size.height + 35};
        message->setFrame(f);
        content.addSubview(message);
        bottom = f.origin.y + f.size.height;
    }
    const Value photos = entry["imgs"];
    if (photos.isArray()) {
        for (std::size_t i = 0; i < photos.size(); ++i) {
            // Photos are 40 wide with a gap of 8, so x runs 68, 116, 164 and so on.
            auto photo = std::make_shared<ImageView>(Rect{68 + 48.0 * static_cast<double>(i), bottom + 5, 40, 40});
            photo->setContentMode(ContentMode::ScaleAspectFill);
            photo->setClipsToBounds(true);
            setImageWithURL(photo, getRealString(photos[i]).asString(), Image::named("img_sharing_loading"));
            photo->setAccessibilityLabel(kv::format("评价图片%ld", static_cast<long>(i + 1)));
            // The viewer gets the row along with photos_, which uses it to find this entry's
            // addresses again when asked.
            setupImageViewerWithDatasource(photo, photos_, static_cast<long>(i), row, {}, {});
            content.addSubview(photo);
        }
    }
    // The line lies on the last point of the row, so it needs the same rowHeight that the table
    // was given.
    const double height = rowHeight(entry);
    auto separator = std::make_shared<View>(Rect{10, height - 1, width - 20, 1});
    separator->setBackgroundColor(Color::rgb(220, 220, 220));
    content.addSubview(separator);
    return cell;
}

void EvaluateViewController::checkEvaluateAction(long row) {
    const auto all = rows();
    if (row < 0 || static_cast<std::size_t>(row) >= all.size()) return;
    auto next = EvaluateViewController::init();
    // Set before the push, because the new screen's viewDidLoad puts currentUserId into its first
    // request.
    next->currentUserId = field(all[static_cast<std::size_t>(row)], "userInfo.userId");
    next->currentNickName = field(all[static_cast<std::size_t>(row)], "userInfo.nickName");
    if (auto navigation = navigationController()) navigation->pushViewController(next, true);
}

void EvaluateViewController::checkCommuntiy() {
    // The user id and name come from the first page, so until one has arrived a tap does nothing.
    if (pages_.empty()) return;
    auto circle = OtherCommuntiyViewController::init();
    circle->otherUserId = text(pages_.front()->userId);
    circle->otherNickName = text(pages_.front()->userNameStr);
    if (auto navigation = navigationController()) navigation->pushViewController(circle, true);
}

}  // namespace kv

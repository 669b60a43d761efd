/*
 * Shows a page with three tabs, feedback posts and two lists of guide pages, in a single table,
 * together with the screens its rows open. The static request methods turn replies into model
 * lists; requestTab stores them in the array of the tab that asked, moves that tab's page counter,
 * reloads the table and renews the pull views. _tableIndex picks the array that the table methods
 * read, so counts, heights, cells and choices must branch on it alike. On the feedback tab row 0
 * is the prize marquee, which puts post n at row n + 1. The marquee's data travels on the posts
 * and is read from the first one.
 */
#include "Support/OurInfoPlateViewController.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/CFileOperate.h"
#include "Foundation/ComonWebViewController.h"
#include "Foundation/NetController.h"
#include "Foundation/PaomaLabel.h"
#include "Foundation/ShareDate.h"
#include "Foundation/Tool.h"
#include "Publishing/publishShareViewController.h"
#include "Shell/UserModel.h"
#include "Support/AboutUsDetailViewController.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/WebView.h"

namespace kv {

namespace {

const Color kPageColour = Color::rgb(245, 240, 235);
const Color kPink = Color::rgb(250, 215, 208);
const Color kRed = Color::rgb(232, 58, 22);
const Color kGreyText = Color::rgb(170, 170, 170);
constexpr const char kPlateFont[] = "FZLTXHJW--GB1-0";
constexpr const char kPageSize[] = "20";
// The room the plate's table and web page leave at the bottom of the view.
constexpr double kBottomRoom = 60;
// Content up to this height keeps the pull-up footer at the table's height.
constexpr double kFooterContentLimit = 423;

// A missing or null value becomes an empty string, so the models filled through this need no null
// checks later.
std::string text(const Value& d, std::string_view path) {
    const Value& v = d.valueForKeyPath(path);
    return v.isNilOrNull() ? std::string() : v.stringValue();
}

// A reply counts only if the connection had no error and the server's own flag is "1"; an answer
// that arrives with another flag is treated as a failure.
bool replyOk(const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
    return !operation->error() && result.value()["flg"].stringValue() == "1";
}

std::shared_ptr<Label> plateLabel(const Rect& frame, double size, const Color& colour) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(Font::named(kPlateFont, size));
    label->setTextColor(colour);
    label->setBackgroundColor(Color::clear());
    return label;
}

}  // namespace

// --- AboutUsListModel ---------------------------------------------------------------

std::shared_ptr<AboutUsListModel> AboutUsListModel::allocWithDict(const Value& e, const Value& marquees) {
    auto m = std::make_shared<AboutUsListModel>();
    m->_type = text(e, "_type");
    m->createTm = text(e, "createTm");
    // The post's id is called "id" in the reply, while the author's fields below sit one or more
    // levels down under userInfo.
    m->feedId = text(e, "id");
    m->title = text(e, "title");
    m->iconImg = text(e, "userInfo.img");
    m->nickName = text(e, "userInfo.nickName");
    m->userId = text(e, "userInfo.userId");
    m->level = text(e, "userInfo.userLevelDetail.level");
    m->commentNum = text(e, "commentNum");
    // Anything but an array becomes an empty array, so later code can ask for its size without
    // checking the kind.
    m->marquees = marquees.isArray() ? marquees : Value::array();
    return m;
}

// The keys are the model's flat names, not those of the reply: the id goes out as "feedId" and the
// picture as "iconImg". Feeding the result to allocWithDict would therefore lose the id and the
// author's fields.
Value AboutUsListModel::convertToDictionary() const {
    return Value::dictionary({{"_type", _type}, {"commentNum", commentNum}, {"createTm", createTm}, {"feedId", feedId},
                              {"title", title}, {"iconImg", iconImg}, {"nickName", nickName}, {"userId", userId},
                              {"level", level}, {"marquees", marquees}});
}

// All posts of a reply receive the same marquees, which stand beside the posts in it. A reply
// without posts gives an empty list, and its marquees are then not carried along; entries that are
// not dictionaries are skipped.
std::vector<std::shared_ptr<AboutUsListModel>> AboutUsListModel::listOfReply(const Value& reply) {
    std::vector<std::shared_ptr<AboutUsListModel>> list;
    const Value& marquees = reply.valueForKeyPath("res.marquees");
    const Value& posts = reply.valueForKeyPath("res.feedbacks");
    if (posts.isArray())
        for (const Value& e : posts.asArray())
            if (e.isDictionary()) list.push_back(allocWithDict(e, marquees));
    return list;
}

// The mode decides how the stored reply is used. "0" answers from the store when it can and
// otherwise asks the server and stores the answer; "1" neither reads nor writes the store; "2"
// skips reading but stores the new answer.
void AboutUsListModel::requestFeedbackInfo(const std::string& page, const std::string& cacheMode, Finish finish) {
    CFileOperate files;
    if (cacheMode == "0") {
        const Value stored = files.getDctionaryFromFile(Value(kFeedbackListCacheName));
        if (stored.isDictionary()) {
            // With a stored reply finish runs before this method returns, so a caller must have
            // its own state ready before calling.
            finish(listOfReply(stored), true);
            return;
        }
    }
    auto me = UserModel::sharedUser();
    NetController::sharedNetController()->postType(
        ApiType::FeedbackList,
        Value::dictionary({{"sPage", page}, {"pageSize", kPageSize}, {"userId", me->userId().value_or("")},
                           {"ticket", me->ticket().value_or("")}}),
        [cacheMode, finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!replyOk(operation, result)) {
                finish({}, false);
                return;
            }
            // The whole reply is stored, not the models, so a later read goes through listOfReply
            // in the same way. Failed replies have already returned above and do not replace a
            // stored one.
            if (cacheMode != "1") CFileOperate().saveDictionaryToFile(result.value(), Value(kFeedbackListCacheName));
            finish(listOfReply(result.value()), true);
        });
}

// Joins the prizes into one running line. A LOTTERY entry with content "A" and waybill "123" adds
// "抽奖物品: A, 123" and two spaces that part it from the next; entries of other types add nothing.
std::string AboutUsListModel::marqueeText(const Value& marquees) {
    std::string out;
    if (!marquees.isArray()) return out;
    for (const Value& entry : marquees.asArray()) {
        const std::string type = text(entry, "_type");
        const std::string prize = text(entry, "content") + ", " + text(entry, "waybill") + "  ";
        if (type == "LOTTERY") out += "抽奖物品: " + prize;
        else if (type == "EXCHANGE") out += "兑换物品: " + prize;
    }
    return out;
}

// --- TemplatesInUsModel -------------------------------------------------------------

Value TemplatesInUsModel::convertToDictionary() const {
    return Value::dictionary({{"title", title}, {"redirectUrl", redirectUrl}});
}

// Unlike the feedback list this one has no store: each call goes to the server. The type selects
// which set of pages comes back.
void TemplatesInUsModel::requestTemplatesInUsInfo(const std::string& page, const std::string& type, Finish finish) {
    NetController::sharedNetController()->postType(
        ApiType::GuidePages, Value::dictionary({{"sPage", page}, {"pageSize", kPageSize}, {"type", type}}),
        [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!replyOk(operation, result)) {
                finish({}, false);
                return;
            }
            std::vector<std::shared_ptr<TemplatesInUsModel>> list;
            const Value& pages = result.value()["res"];
            // An accepted reply without a list still finishes as a success, with no pages.
            if (pages.isArray())
                for (const Value& e : pages.asArray()) {
                    auto m = std::make_shared<TemplatesInUsModel>();
                    m->title = text(e, "title");
                    m->redirectUrl = text(e, "redirectUrl");
                    list.push_back(m);
                }
            finish(list, true);
        });
}

// --- FeedBackTableViewCell ----------------------------------------------------------

FeedBackTableViewCell::FeedBackTableViewCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
    setBackgroundColor(Color::clear());
    auto card = std::make_shared<View>(Rect{0, 0, 320, 75});
    // The card is only a backdrop, so it lets touches pass to the cell.
    card->setUserInteractionEnabled(false);
    card->setBackgroundColor(Color::white());
    contentView()->addSubview(card);
    _plateImageView = std::make_shared<ImageView>(Rect{10, 10, 40, 40});
    // Half of the 40-point side makes the picture round; the clipping below is needed for the
    // corners to be cut off.
    _plateImageView->layer()->setCornerRadius(20);
    _plateImageView->setClipsToBounds(true);
    contentView()->addSubview(_plateImageView);
    _titleLabel = plateLabel(Rect{60, 10, 250, 20}, 15, Color::black());
    contentView()->addSubview(_titleLabel);
    _nameLabel = plateLabel(Rect{60, 38, 120, 16}, 12, kGreyText);
    contentView()->addSubview(_nameLabel);
    _levelImage = std::make_shared<ImageView>(Rect{180, 38, 30, 15});
    contentView()->addSubview(_levelImage);
    _commentLabel = plateLabel(Rect{60, 56, 120, 14}, 12, kGreyText);
    _commentLabel->setTextAlignment(TextAlignment::Left);
    contentView()->addSubview(_commentLabel);
    _timeLabel = plateLabel(Rect{200, 56, 110, 14}, 12, kGreyText);
    _timeLabel->setTextAlignment(TextAlignment::Right);
    contentView()->addSubview(_timeLabel);
}

std::string FeedBackTableViewCell::levelImageName(const std::string& level) {
    static const char* const names[] = {"user_level_grade_new", "image_sharelevel_11", "image_sharelevel_22",
                                        "image_sharelevel_33",  "image_sharelevel_44", "image_sharelevel_55",
                                        "image_sharelevel_66",  "image_sharelevel_77", "image_sharelevel_88",
                                        "99"};
    // The level is the index into the names: "3" gives "image_sharelevel_33".
    const long n = Value(level).integerValue();
    // Keeps the index within the ten names; level 12 gives an empty name, which setItem shows as
    // no badge.
    if (n < 0 || n > 9) return "";
    return names[n];
}

void FeedBackTableViewCell::setItem(const std::shared_ptr<AboutUsListModel>& record) {
    item = record;
    // A null record is remembered, but the labels keep what they showed before.
    if (!record) return;
    // Type "A" and title "B" show as "[A]B"; without a type the brackets are left out.
    _titleLabel->setText(record->_type.empty() ? record->title : "[" + record->_type + "]" + record->title);
    _nameLabel->setText(record->nickName);
    _timeLabel->setText(ShareDate::compareCurrentTime(Value(record->createTm)).value_or(""));
    _commentLabel->setText(record->commentNum);
    setImageWithURL(_plateImageView, record->iconImg, Image::named("img_master_small"));
    const std::string badge = levelImageName(record->level);
    // The image is cleared when there is no badge, otherwise a reused cell would show the level of
    // its previous post.
    _levelImage->setImage(badge.empty() ? nullptr : Image::named(badge));
}

// --- OurInfoPlateViewController -----------------------------------------------------

OurInfoPlateViewController::~OurInfoPlateViewController() {
    if (_paomaLabel) _paomaLabel->removeFromSuperview();
    // The table holds plain pointers to this controller, which must not be left behind if the
    // table lives longer.
    if (_tableView) {
        _tableView->setDataSource(nullptr);
        _tableView->setDelegate(nullptr);
    }
}

void OurInfoPlateViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("我们");
    view()->setBackgroundColor(kPageColour);
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto holder = std::make_shared<View>(Rect{0, 0, 100, 40});
    auto create = std::make_shared<Button>(Rect{60, 0, 80, 40});
    auto icon = std::make_shared<ImageView>(Rect{20, 12, 17, 17});
    icon->setImage(Image::named("img_plate_creat"));
    create->addSubview(icon);
    // The button carries only a picture, so this text is what names it to assistive tools.
    create->setAccessibilityLabel("写反馈");
    create->addTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<OurInfoPlateViewController>(weak.lock())) self->shareBarAction();
        },
        ControlEvents::TouchUpInside);
    holder->addSubview(create);
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(holder));

    // The table leaves 60 points at the bottom of the view.
    const Rect bounds = view()->bounds();
    _tableView = std::make_shared<TableView>(Rect{0, 0, bounds.size.width, bounds.size.height - kBottomRoom},
                                             TableViewStyle::Plain);
    _tableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    _tableView->setBackgroundColor(Color::clear());
    _tableView->setSeparatorStyle(TableViewSeparatorStyle::None);
    _tableView->setDataSource(this);
    _tableView->setDelegate(this);
    view()->addSubview(_tableView);

    ProgressOverlay::showAddedTo(*view(), true);
    // Counted before the call because a stored reply is delivered inside it, and the callback
    // counts down again.
    ++pending_;
    // Mode "0" lets the first page appear from the store without waiting for the server.
    AboutUsListModel::requestFeedbackInfo("1", "0", [weak](const auto& list, bool ok) {
        auto self = std::static_pointer_cast<OurInfoPlateViewController>(weak.lock());
        if (!self) return;
        --self->pending_;
        ProgressOverlay::hideAllFor(*self->view(), true);
        if (ok) self->_feedListArray.insert(self->_feedListArray.end(), list.begin(), list.end());
        // Reloaded before the pull views are placed, since the footer's position is computed from
        // the table's content height.
        self->_tableView->reloadData();
        // The pull views and the header with the tabs come also when the first page failed.
        self->setHeaderViewLoading(*self->_tableView);
        self->setFooterViewLoading(*self->_tableView);
        self->_tableView->setTableHeaderView(self->tableViewHeaderViewWithOur());
    });
}

// The form is opened only when the authorization passes and this page still exists at that time.
void OurInfoPlateViewController::shareBarAction() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak](bool passed) {
            auto self = weak.lock();
            if (!self || !passed) return;
            auto form = publishShareViewController::init();
            form->publicType = 2;
            if (auto* navigation = self->navigationController()) navigation->pushViewController(form, true);
        },
        view());
}

std::shared_ptr<View> OurInfoPlateViewController::tableViewHeaderViewWithOur() {
    const double width = _tableView->frame().size.width;
    // The height of 115 is the picture's 85 plus the 30 of the tab buttons beneath it.
    _headView = std::make_shared<View>(Rect{0, 0, width, 115});
    _headView->setBackgroundColor(kPink);
    _iconImage = std::make_shared<ImageView>(Rect{0, 0, width, 85});
    _iconImage->setImage(Image::named("img_aboutus_feed"));
    _headView->addSubview(_iconImage);
    const Rect tabs[] = {{0, 85, 106, 30}, {106.5, 85, 106, 30}, {213, 85, 107.5, 30}};
    const char* titles[] = {"用户反馈", "新手上路", "关于我们"};
    // Addresses of the member pointers, so the loop can fill them in tab order. selectTab later
    // recolours the labels through the same members.
    std::shared_ptr<Label>* labels[] = {&_firstLabel, &_secondLabel, &_thirdLabel};
    std::weak_ptr<ViewController> weak = weak_from_this();
    for (long i = 0; i < 3; ++i) {
        auto button = std::make_shared<Button>(tabs[i]);
        button->setBackgroundColor(Color::white());
        button->addTarget(
            [weak, i](Control&) {
                if (auto self = std::static_pointer_cast<OurInfoPlateViewController>(weak.lock())) self->selectTab(i);
            },
            ControlEvents::TouchUpInside);
        auto label = plateLabel(Rect{20, 5, 66, 20}, 14, kRed);
        label->setTextAlignment(TextAlignment::Center);
        label->setText(titles[i]);
        // The label covers part of the button, so it must let the tap through.
        label->setUserInteractionEnabled(false);
        // Follows _tableIndex, so a header built after a tab change still marks the chosen tab.
        label->setBackgroundColor(i == _tableIndex ? kPink : Color::clear());
        button->addSubview(label);
        *labels[i] = label;
        _headView->addSubview(button);
    }
    return _headView;
}

// Tab numbers 0 to 2 index the pictures and labels directly, so no other value may be passed. The
// labels and the picture are checked for null because they do not exist until the header has been
// built.
void OurInfoPlateViewController::selectTab(long tab) {
    static const char* const pictures[] = {"img_aboutus_feed", "img_aboutus_new", "img_aboutus_about"};
    const std::shared_ptr<Label>* labels[] = {&_firstLabel, &_secondLabel, &_thirdLabel};
    for (long i = 0; i < 3; ++i)
        if (*labels[i]) (*labels[i])->setBackgroundColor(i == tab ? kPink : Color::clear());
    if (_iconImage) _iconImage->setImage(Image::named(pictures[tab]));
    // Set before the reload and the request, as the table methods use it to choose their array.
    _tableIndex = tab;
    // A tab that already holds entries is shown from memory without a request. An empty one is
    // asked for again at each choice, also when its last answer was an accepted but empty list.
    const bool filled = tab == kFeedbackTab ? !_feedListArray.empty()
                        : tab == kNewcomerTab ? !_newListArray.empty()
                                              : !_aboutListArray.empty();
    if (filled) {
        _tableView->reloadData();
        setFooterViewLoadingMore(*_tableView);
        doneLoadingTableViewData();
        return;
    }
    // Page 1 in mode "0" replaces the list; the pull views are built only once the page has come.
    requestTab(tab, 1, "0", true, [](OurInfoPlateViewController& self) {
        self.setHeaderViewLoading(*self._tableView);
        self.setFooterViewLoading(*self._tableView);
    });
}

// The one way in for first pages, refreshes and further pages. The tab is fixed at the time of the
// call, so a late answer lands in the list it was asked for even if another tab has been chosen
// meanwhile. The mode matters for the feedback tab alone, because the guide pages take none.
void OurInfoPlateViewController::requestTab(long tab, long page, const std::string& cacheMode, bool replace,
                                            std::function<void(OurInfoPlateViewController&)> installed) {
    // Comes before the request, since a stored feedback reply calls back at once and counts down.
    ++pending_;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // A page counts once it came: the tab's counter names the next page. A
    // failure keeps what was shown and ends the pull views' loading.
    auto done = [weak, page, replace, installed = std::move(installed)](auto pick, const auto& answer, bool ok) {
        auto self = std::static_pointer_cast<OurInfoPlateViewController>(weak.lock());
        if (!self) return;
        --self->pending_;
        if (ok) {
            // The caller's pick names the list and the page counter that belong together, so this
            // code serves all three tabs. After page 3 is appended the counter stands at 4; after
            // a replacement it is 2, whatever it was before.
            auto [list, counter] = pick(*self);
            // The old entries go only here, after success, so a failed refresh leaves the list as
            // it was.
            if (replace) list->clear();
            list->insert(list->end(), answer.begin(), answer.end());
            *counter = replace ? 2 : page + 1;
        }
        // The footer is placed from the content height, so the table takes in the new rows first.
        self->_tableView->reloadData();
        if (ok && installed) installed(*self);
        else self->setFooterViewLoadingMore(*self->_tableView);
        // Runs after the pull views may have been replaced, so the ones now on the table are told
        // that loading has ended.
        self->doneLoadingTableViewData();
    };
    const std::string pageText = std::to_string(page);
    if (tab == kFeedbackTab) {
        AboutUsListModel::requestFeedbackInfo(pageText, cacheMode, [done](const auto& list, bool ok) {
            done([](OurInfoPlateViewController& self) { return std::pair(&self._feedListArray, &self._feedPage); }, list,
                 ok);
        });
        return;
    }
    // The remaining two tabs use the same request and differ only in this type.
    const std::string type = tab == kNewcomerTab ? "FRESHMAN" : "ABOUTUS";
    TemplatesInUsModel::requestTemplatesInUsInfo(pageText, type, [done, tab](const auto& list, bool ok) {
        done(
            [tab](OurInfoPlateViewController& self) {
                return tab == kNewcomerTab ? std::pair(&self._newListArray, &self._newPage)
                                           : std::pair(&self._aboutListArray, &self._aboutPage);
            },
            list, ok);
    });
}

// Mode "2" goes past the stored reply to the server and then replaces it, so the next start shows
// the refreshed first page.
void OurInfoPlateViewController::refrashWishList() { requestTab(_tableIndex, 1, "2", true, nullptr); }

void OurInfoPlateViewController::loadMoreWishList() {
    // The counter already names the page to fetch next, so it is sent as it stands.
    const long page = _tableIndex == kFeedbackTab ? _feedPage : _tableIndex == kNewcomerTab ? _newPage : _aboutPage;
    // Mode "1" keeps later pages out of the store, which would otherwise hold page 2 or 3 in place
    // of the first. The answer is appended to the list.
    requestTab(_tableIndex, page, "1", false, nullptr);
}

// --- Pull views -----------------------------------------------------------------------------------

void OurInfoPlateViewController::setHeaderViewLoading(TableView& table) {
    // The previous pull view loses its delegate before it leaves the table, so it no longer calls
    // this controller.
    if (_headerView) {
        _headerView->setDelegate(nullptr);
        _headerView->removeFromSuperview();
    }
    const double height = table.frame().size.height;
    // A y of minus its own height puts the view directly above the first row: at a height of 400
    // it spans -400 to 0 and comes into sight only when the table is pulled down.
    _headerView = CPullHeaderViewController::initWithFrame(Rect{0, -height, view()->bounds().size.width, height});
    _headerView->setDelegate(this);
    table.addSubview(_headerView);
}

// A content height of 600 puts the footer at 720. At 300 it goes to the table's own height, so
// with little content it waits just below the visible part.
double OurInfoPlateViewController::setFrameAboutFooterView(TableView& table) const {
    const double content = table.contentSize().height;
    return content > kFooterContentLimit ? content + 120 : table.frame().size.height;
}

// Without the extra 120 points, a content height of 600 puts the footer at 600, right under the
// last row.
double OurInfoPlateViewController::setFrameAboutFooterViewMore(TableView& table) const {
    const double content = table.contentSize().height;
    return content > kFooterContentLimit ? content : table.frame().size.height;
}

// Replaces the footer instead of moving it; the two callers differ only in the y they work out.
void OurInfoPlateViewController::placeFooter(TableView& table, double y) {
    if (_footView) {
        _footView->setDelegate(nullptr);
        _footView->removeFromSuperview();
    }
    _footView = CPullFooterViewController::initWithFrame(Rect{0, y, view()->bounds().size.width, table.frame().size.height});
    _footView->setDelegate(this);
    table.addSubview(_footView);
}

void OurInfoPlateViewController::setFooterViewLoading(TableView& table) { placeFooter(table, setFrameAboutFooterView(table)); }

void OurInfoPlateViewController::setFooterViewLoadingMore(TableView& table) {
    placeFooter(table, setFrameAboutFooterViewMore(table));
}

// Tells both pull views that the load is over, whatever its outcome. It may also be called before
// the table or the pull views exist.
void OurInfoPlateViewController::doneLoadingTableViewData() {
    if (!_tableView) return;
    if (_headerView) _headerView->quvoRefreshScrollViewDataSourceDidFinishedLoading(*_tableView);
    if (_footView) _footView->quvoRefreshScrollViewDataSourceDidFinishedLoading(*_tableView);
}

// The pull views do not watch the table themselves; they depend on this and the end of dragging
// being passed on.
void OurInfoPlateViewController::scrollViewDidScroll(ScrollView& scrollView) {
    if (_headerView) _headerView->quvoRefreshScrollViewDidScroll(scrollView);
    if (_footView) _footView->quvoRefreshScrollViewDidScroll(scrollView);
}

void OurInfoPlateViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool) {
    if (_headerView) _headerView->quvoRefreshScrollViewDidEndDragging(scrollView);
    if (_footView) _footView->quvoRefreshScrollViewDidEndDragging(scrollView);
}

void OurInfoPlateViewController::paomaBtnAction() {
    if (_feedListArray.empty()) return;
    auto detail = std::make_shared<PaomaViewController>();
    // The first post stands for the whole list here, the same one whose marquees the running line
    // shows.
    detail->setPaomaModel(_feedListArray.front());
    if (auto* navigation = navigationController()) navigation->pushViewController(detail, true);
}

long OurInfoPlateViewController::numberOfRows(TableView&, long) {
    // Ten posts make eleven rows because of the marquee row; with no posts that row goes too.
    if (_tableIndex == kFeedbackTab) return _feedListArray.empty() ? 0 : static_cast<long>(_feedListArray.size()) + 1;
    return static_cast<long>(_tableIndex == kNewcomerTab ? _newListArray.size() : _aboutListArray.size());
}

// Without prizes the marquee row stays in the count but gets height 0, so the posts keep their row
// numbers.
double OurInfoPlateViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    if (_tableIndex != kFeedbackTab) return 35;
    if (indexPath.row > 0) return FeedBackTableViewCell::kRowHeight;
    return !_feedListArray.empty() && !_feedListArray.front()->marquees.empty() ? 24 : 0;
}

std::string OurInfoPlateViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0) return {};
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (_tableIndex == kFeedbackTab) {
        // Row 0 is named even when it has no prizes and no height. Below it, row 3 names the post
        // at index 2.
        if (row == 0) return "marquee";
        return row - 1 < _feedListArray.size() ? "feedback:" + _feedListArray[row - 1]->feedId
                                               : std::string();
    }
    const auto& pages = _tableIndex == kNewcomerTab ? _newListArray : _aboutListArray;
    return row < pages.size() ? "page:" + pages[row]->title + "|" + pages[row]->redirectUrl : std::string();
}

std::shared_ptr<TableViewCell> OurInfoPlateViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (_tableIndex == kFeedbackTab && row == 0) {
        auto cell = table.dequeueReusableCell("HomePlateTable33");
        if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "HomePlateTable33");
        // Walks a copy of the list, because each removal changes the original while the loop runs.
        for (const auto& sub : std::vector<std::shared_ptr<View>>(cell->contentView()->subviews())) sub->removeFromSuperview();
        const bool shows = !_feedListArray.empty() && !_feedListArray.front()->marquees.empty();
        // Set on every use: a reused cell may still be hidden from a time without prizes.
        cell->contentView()->setHidden(!shows);
        if (!shows) return cell;
        // The button fills the row and handles the tap itself; didSelectRow ignores row 0.
        auto button = std::make_shared<Button>(Rect{0, 0, 320, 24});
        button->setBackgroundColor(kPink);
        std::weak_ptr<ViewController> weak = weak_from_this();
        button->addTarget(
            [weak](Control&) {
                if (auto self = std::static_pointer_cast<OurInfoPlateViewController>(weak.lock())) self->paomaBtnAction();
            },
            ControlEvents::TouchUpInside);
        cell->contentView()->addSubview(button);
        // The old label leaves its parent, which stops its timer.
        if (_paomaLabel) _paomaLabel->removeFromSuperview();
        _paomaLabel = PaomaLabel::initWithFrame(Rect{35, 5, 280, 14});
        _paomaLabel->setFont(Font::named(kPlateFont, 14));
        // Lets the tap reach the button that the line runs across.
        _paomaLabel->setUserInteractionEnabled(false);
        _paomaLabel->setText(AboutUsListModel::marqueeText(_feedListArray.front()->marquees));
        _paomaLabel->setTextColor(kRed);
        button->addSubview(_paomaLabel);
        auto speaker = std::make_shared<ImageView>(Rect{10, 3, 17, 17});
        speaker->setImage(Image::named("img_paoma_laba"));
        button->addSubview(speaker);
        return cell;
    }
    if (_tableIndex == kFeedbackTab) {
        // A cell of another class yields null here and is then replaced by a new one.
        auto cell = std::dynamic_pointer_cast<FeedBackTableViewCell>(table.dequeueReusableCell("feedbackTable"));
        if (!cell) cell = std::make_shared<FeedBackTableViewCell>("feedbackTable");
        // Row 0 has returned above, so the subtraction cannot wrap. A row beyond the list leaves
        // the cell without new content.
        if (row - 1 < _feedListArray.size()) cell->setItem(_feedListArray[row - 1]);
        return cell;
    }
    const auto& list = _tableIndex == kNewcomerTab ? _newListArray : _aboutListArray;
    const std::string identifier = _tableIndex == kNewcomerTab ? "HomePlateTable1" : "HomePlateTable2";
    auto cell = table.dequeueReusableCell(identifier);
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
    // The title and line are built anew each time, so those of the previous use must go first or
    // they would pile up.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(cell->contentView()->subviews())) sub->removeFromSuperview();
    auto title = plateLabel(Rect{9, 8, 300, 14}, 14, Color::black());
    title->setText(row < list.size() ? list[row]->title : "");
    cell->contentView()->addSubview(title);
    // Half a point high at 34.5, the line ends exactly at the 35 points that heightForRow gives
    // these rows.
    auto line = std::make_shared<View>(Rect{9, 34.5, 302, 0.5});
    line->setBackgroundColor(Color::rgb(229, 229, 229));
    cell->contentView()->addSubview(line);
    return cell;
}

void OurInfoPlateViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    auto* navigation = navigationController();
    if (!navigation) return;
    if (_tableIndex == kFeedbackTab) {
        // Row 0 is the marquee, so row 1 opens the post at index 0; a row past the list opens
        // nothing.
        if (row == 0 || row - 1 >= _feedListArray.size()) return;
        auto post = std::make_shared<aboutUsModel>();
        // Only the id is handed on, not the rest of the post held in the list.
        post->itemLocalID = _feedListArray[row - 1]->feedId;
        navigation->pushViewController(AboutUsDetailViewController::initwithModel(post), true);
        return;
    }
    const auto& list = _tableIndex == kNewcomerTab ? _newListArray : _aboutListArray;
    if (row >= list.size()) return;
    auto page = std::make_shared<AboutUsWebViewController>();
    // Given before the push, because viewDidLoad of the page decides from its address whether to
    // load anything.
    page->getModelUrl(list[row]->redirectUrl);
    navigation->pushViewController(page, true);
}

// --- PaomaViewController ------------------------------------------------------------

PaomaViewController::~PaomaViewController() {
    // Takes back the plain pointers given in viewDidLoad; there is no table if the view was never
    // loaded.
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

void PaomaViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("详情");
    view()->setBackgroundColor(Color::rgb(238, 238, 238));
    tableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    tableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    tableView->setBackgroundColor(Color::clear());
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    auto header = std::make_shared<View>(Rect{0, 0, 320, 43});
    header->setBackgroundColor(Color::rgb(238, 238, 238));
    auto heading = std::make_shared<Label>(Rect{50, 10, 220, 16});
    heading->setText("日常事务");
    heading->setTextAlignment(TextAlignment::Center);
    heading->setFont(Font::system(16));
    heading->setTextColor(kRed);
    header->addSubview(heading);
    auto line = std::make_shared<View>(Rect{120, 35, 80, 0.5});
    line->setBackgroundColor(kRed);
    header->addSubview(line);
    tableView->setTableHeaderView(header);
    view()->addSubview(tableView);
}

// An entry of type LOTTERY with content "A" and waybill "123" gives "prize:LOTTERY/A/123". A
// missing model or a row outside the list gives an empty string.
std::string PaomaViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (!paomaModel || !paomaModel->marquees.isArray() || indexPath.row < 0 ||
        static_cast<std::size_t>(indexPath.row) >= paomaModel->marquees.size())
        return {};
    const Value& entry = paomaModel->marquees[static_cast<std::size_t>(indexPath.row)];
    return "prize:" + text(entry, "_type") + "/" + text(entry, "content") + "/" + text(entry, "waybill");
}

long PaomaViewController::numberOfRows(TableView&, long) {
    // Zero rows without a model or an array is what allows cellForRow to use the model without
    // checking it.
    return paomaModel && paomaModel->marquees.isArray() ? static_cast<long>(paomaModel->marquees.size()) : 0;
}

std::shared_ptr<TableViewCell> PaomaViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell("HomePlateTable2");
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "HomePlateTable2");
        // These settings are the same for every row, so they are made once and stay with the cell
        // when it is reused.
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Color::clear());
    }
    for (const auto& sub : std::vector<std::shared_ptr<View>>(cell->contentView()->subviews())) sub->removeFromSuperview();
    const Value& entry = paomaModel->marquees[static_cast<std::size_t>(indexPath.row)];
    const std::string type = text(entry, "_type");
    auto prize = std::make_shared<Label>(Rect{25, 10, 280, 14});
    prize->setFont(Font::system(14));
    // An entry of any other type leaves this line blank, while its waybill is still shown below.
    if (type == "LOTTERY" || type == "EXCHANGE")
        prize->setText("奖品 : " + text(entry, "content") + "  类型 : " + (type == "LOTTERY" ? "抽奖" : "兑换"));
    cell->contentView()->addSubview(prize);
    auto waybill = std::make_shared<Label>(Rect{25, 31, 280, 14});
    waybill->setFont(Font::system(14));
    waybill->setText("单号 : " + text(entry, "waybill"));
    cell->contentView()->addSubview(waybill);
    return cell;
}

// --- AboutUsWebViewController -------------------------------------------------------

AboutUsWebViewController::~AboutUsWebViewController() {
    // Detaches only while this controller is still the delegate, so a delegate set by someone else
    // is left alone.
    if (webView && webView->delegate() == this) {
        webView->stopLoading();
        webView->setDelegate(nullptr);
    }
}

void AboutUsWebViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("规则说明");
    const Rect bounds = view()->bounds();
    // The page reaches the screen's foot: nothing lies under it to leave room for.
    webView = std::make_shared<WebView>(Rect{0, 0, 320, bounds.size.height});
    webView->setAutoresizingMask(Autoresizing::FlexibleHeight);
    // Set before loading begins, so a failure of this first load is reported to this controller.
    webView->setDelegate(this);
    view()->addSubview(webView);
    // With no address the web view stays empty and no load starts, so no failure tip appears
    // either.
    if (!_modelUrl.empty()) webView->loadURL(_modelUrl);
}

void AboutUsWebViewController::webViewDidFailLoadWithError(WebView&, const Error&) {
    // A blank page would read as a page with nothing in it.
    Tool::showTipsOnViewWithText(kWebPageFailureTip);
}

}  // namespace kv

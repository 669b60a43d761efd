/*
 * Fetches praise and comment notices about snapshots and lists them, with a closing row that asks
 * for more. The first request goes by the ids in newsArr and replaces the list; later ones go by
 * creation time and append to it. The two are joined by a pair of marks in the user defaults,
 * written per member while an answer is read, so a request by time is possible only once notices
 * have left a mark. The cell and the height calculation measure the same markup at the same width
 * and have to stay in step.
 */
#include "Community/NewsBaskMassageVC.h"

#include <cmath>

#include "Community/CommunityViews.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/ShareDate.h"
#include "Foundation/Tool.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"

namespace kv {

namespace {

constexpr char kNoticeCell[] = "NewsBaskMassageCell";
constexpr char kLoadMoreCell[] = "NewsBaskLoadMore";

std::string textOf(const Value& v) { return getRealString(v).stringValue(); }
std::string currentUserId() { return UserModel::sharedUser()->userId().value_or(""); }

}  // namespace

// --- The notice -------------------------------------------------------------------------------------------

std::string NewsBaskMassageModel::praiseMarkKey() { return kv::format("newsBaskpMinTm-%@", currentUserId()); }
// Both mark keys end in the member id, so two members on one device page through their notices
// separately.
std::string NewsBaskMassageModel::commentMarkKey() { return kv::format("newsBaskcMinTm-%@", currentUserId()); }

// The content is put inside markup, so it is escaped first; otherwise a comment holding < or &
// could be read as a tag or an entity.
std::string NewsBaskMassageModel::commentMarkup(const std::string& content) {
    return kv::format("<font size=14 color='#333333'>%@</font>", MarkupLabel::escape(content));
}

// Hands the notices on in the order received. On a connection error the callback gets nullopt and
// false, while an answer whose res is no array counts as a success with no notices. The marks are
// stored even when no callback is given.
void NewsBaskMassageModel::requestDynamicInSnapshot(const Value& parameters, ListBlock finished) {
    NetController::sharedNetController()->postType(
        ApiType::BaskNotices, parameters,
        [finished = std::move(finished)](const std::shared_ptr<NetConnection>& operation, const MappedValue& answer) {
            if (operation->error()) {
                if (finished) finished(std::nullopt, false);
                return;
            }
            std::vector<Ptr> notices;
            const Value& res = answer.value()["res"];
            auto defaults = UserDefaults::standard();
            if (res.isArray())
                for (const Value& e : res.asArray()) {
                    auto m = std::make_shared<NewsBaskMassageModel>();
                    m->newsBaskUsr_imgUrl = textOf(e["usr_img"]);
                    m->newsBaskNickName = textOf(e["nickName"]);
                    m->newsBaskContent = textOf(e["content"]);
                    m->newsBaskCreateTm = textOf(e["createTm"]);
                    m->newsBask_type = textOf(e["_type"]);
                    m->newsBaskSnapshotId = textOf(e["snapshotId"]);
                    m->newsBaskSs_img = textOf(e["ss_img"]);
                    // Each notice overwrites the mark of its type, so the last one in the answer
                    // wins: praises with the times 30 and then 20 leave 20, which
                    // getMyselfDataSource sends next. A notice of another type is listed but moves
                    // no mark.
                    if (m->newsBask_type == "SSPRAISE")
                        (void)defaults->setObject(Value(m->newsBaskCreateTm), praiseMarkKey());
                    else if (m->newsBask_type == "SSCOMMENT")
                        (void)defaults->setObject(Value(m->newsBaskCreateTm), commentMarkKey());
                    notices.push_back(std::move(m));
                }
            if (finished) finished(notices, true);
        });
}

// --- The rows ----------------------------------------------------------------------------------------------

NewsBaskMassageCell::NewsBaskMassageCell(TableViewCellStyle style, std::string reuseIdentifier, bool loadMoreRow)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    // The two kinds of row share the class but no subviews. A load-more cell has just the button
    // and its other views stay null, so setNotice must not be called on it; a notice cell in turn
    // has no button. Separate reuse identifiers keep the kinds apart.
    if (loadMoreRow) {
        loadMoreDataButton = std::make_shared<Button>(Rect{10, 6, 300, 32});
        loadMoreDataButton->setTitle("查看更早的消息");
        loadMoreDataButton->setTitleColor(Color::gray());
        loadMoreDataButton->titleLabel()->setFont(Font::named(community::kFontName, 14));
        contentView()->addSubview(loadMoreDataButton);
        return;
    }
    NewsBaskCellBgImgView = std::make_shared<ImageView>(Rect{5, 3, 310, 1});
    NewsBaskCellBgImgView->setBackgroundColor(Color::white());
    NewsBaskUserImgView = std::make_shared<ImageView>(Rect{15, 12, 42, 42});
    // Half of the 42-point side, which together with the clipping makes the portrait round.
    NewsBaskUserImgView->layer()->setCornerRadius(21);
    NewsBaskUserImgView->setClipsToBounds(true);
    NewsBaskUserNameLbl = community::label({67, 12, 163, 20}, 14, Color::rgb(60, 90, 150));
    NewsBaskTimeLbl = community::label({67, 60, 163, 18}, 11, Color::gray());
    // The height stays 0 here because it depends on the text; setNotice measures and sets it.
    NewsBaskMassageLbl = std::make_shared<MarkupLabel>(Rect{67, 43, 163, 0});
    // The heart lies where the comment text begins, and setNotice shows one of the two and hides
    // the other.
    praiseImgV = std::make_shared<ImageView>(Rect{67, 38, 18, 16});
    praiseImgV->setImage(Image::named("img_sharing_heartred"));
    NewsBaskDonationImgView = std::make_shared<ImageView>(Rect{240, 12, 66, 66});
    NewsBaskDonationImgView->setClipsToBounds(true);
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{
             NewsBaskCellBgImgView, NewsBaskUserImgView, NewsBaskUserNameLbl, NewsBaskTimeLbl, NewsBaskMassageLbl,
             praiseImgV, NewsBaskDonationImgView})
        contentView()->addSubview(v);
}

// The cell may have shown another notice before, so texts, images, frames and both hidden flags
// are set anew each time.
void NewsBaskMassageCell::setNotice(const NewsBaskMassageModel& notice) {
    NewsBaskMassageLbl->setText(NewsBaskMassageModel::commentMarkup(notice.newsBaskContent));
    // The width of 163 must be in place before measuring, since the text wraps to it. The height
    // of 1 only holds until optimumSize has given the real one.
    NewsBaskMassageLbl->setFrame({67, 43, 163, 1});
    const double h = NewsBaskMassageLbl->optimumSize().height;
    NewsBaskMassageLbl->setFrame({67, 38, 163, h});
    const bool praise = notice.newsBask_type == "SSPRAISE";
    praiseImgV->setHidden(!praise);
    NewsBaskMassageLbl->setHidden(praise);
    NewsBaskUserNameLbl->setText(notice.newsBaskNickName);
    NewsBaskTimeLbl->setText(
        ShareDate::getApplyUserListTimeDescriptionByCreateTimeString(Value(notice.newsBaskCreateTm)).value_or(""));
    Rect t = NewsBaskTimeLbl->frame();
    // The time sits 4 points below the text but not higher than 60: a text height of 17 gives 59
    // and so 60, a height of 40 gives 82.
    t.origin.y = std::max(60.0, 38 + h + 4);
    NewsBaskTimeLbl->setFrame(t);
    community::setSquareImageWithURL(NewsBaskDonationImgView, notice.newsBaskSs_img,
                                     Image::named("home_cell_image_default"));
    setImageWithURL(NewsBaskUserImgView, notice.newsBaskUsr_imgUrl, Image::named("beans_portrait"));
    // The row's height (as the list measures it) less a margin.
    const double row = notice.newsBaskContent.empty() ? 94 : 83 + h;
    NewsBaskCellBgImgView->setFrame({5, 3, 310, row - 6});
}

// --- The screen -------------------------------------------------------------------------------------------

NewsBaskMassageVC::~NewsBaskMassageVC() { community::detach(table_, pulling_); }

// Built on first use. The table is given this screen as a plain pointer, which is why the
// destructor detaches it.
const std::shared_ptr<TableView>& NewsBaskMassageVC::newsBaskListTableView() {
    if (!table_) {
        table_ = community::plainTable({0, 0, 320, Screen::bounds().size.height - 20 - 44}, this, this);
    }
    return table_;
}

// The direction is read only when the object is made, so currentPullingDelegateDirection has to be
// set before viewDidLoad. The table is created on the way if it does not exist yet.
const std::shared_ptr<PullingDelegate>& NewsBaskMassageVC::pullingDelegate() {
    if (!pulling_) pulling_ = community::pullingFor(newsBaskListTableView(), currentPullingDelegateDirection, this);
    return pulling_;
}

void NewsBaskMassageVC::viewDidLoad() {
    ViewController::viewDidLoad();
    dataOwnerArray.clear();
    // newsArr has to be filled before the view loads, because its ids are read at this call.
    getReportList();
    setTitle("消息");
    view()->setBackgroundColor(community::pageBackground());
    view()->addSubview(newsBaskListTableView());
    // Called for its side effect: the pulling object is created here, and the scroll methods
    // further down forward nothing until it exists.
    pullingDelegate();
    NotificationCenter::defaultCenter().post("refrashSharingView");
}

void NewsBaskMassageVC::getReportList() {
    std::string praise;
    std::string comment;
    // Ids are gathered by type into comma lists: praises 4 and 9 and a comment 7 give "4,9" and
    // "7". Other types are skipped. If newsArr is no array both lists stay empty, and the request
    // is sent all the same.
    if (newsArr.isArray())
        for (const Value& p : newsArr.asArray()) {
            const std::string type = textOf(p["msgType"]);
            std::string* target = type == "SSPRAISE" ? &praise : type == "SSCOMMENT" ? &comment : nullptr;
            if (!target) continue;
            const std::string id = textOf(p["id"]);
            *target = target->empty() ? id : kv::format("%@,%@", *target, id);
        }
    sspraiseStr = praise;
    sscommentStr = comment;
    auto user = UserModel::sharedUser();
    const Value parameters = Value::dictionary({{"userId", Value(user->userId().value_or(""))},
                                                {"ticket", Value(user->ticket().value_or(""))},
                                                {"praiseIds", Value(sspraiseStr)},
                                                {"commentIds", Value(sscommentStr)},
                                                {"isById", Value("1")}});
    ProgressOverlay::showAddedTo(*view(), true);
    // The screen may be closed before the answer comes. The answer is then dropped, although the
    // marks have been stored by that time.
    std::weak_ptr<NewsBaskMassageVC> weak = std::static_pointer_cast<NewsBaskMassageVC>(shared_from_this());
    NewsBaskMassageModel::requestDynamicInSnapshot(
        parameters, [weak](const std::optional<std::vector<NewsBaskMassageModel::Ptr>>& notices, bool success) {
            auto self = weak.lock();
            if (!self) return;
            // Counts failed answers as well as successful ones.
            ++self->requestsAnswered;
            ProgressOverlay::hideFor(*self->view(), true);
            if (success && notices) {
                // Replaces the whole list, even by an empty one, whereas getMyselfDataSource
                // appends.
                self->dataOwnerArray = *notices;
                self->newsBaskListTableView()->reloadData();
                return;
            }
            // The list stays as it was, and says why: unchanged or empty, it would read as "nothing new".
            Tool::showTipsOnViewWithText(kGeneralErrorText);
        });
}

void NewsBaskMassageVC::getMyselfDataSource() {
    auto defaults = UserDefaults::standard();
    const std::string p = defaults->stringForKey(NewsBaskMassageModel::praiseMarkKey());
    const std::string c = defaults->stringForKey(NewsBaskMassageModel::commentMarkKey());
    // With neither mark there is no time to go on from, so no request is sent.
    if (p.empty() && c.empty()) return;
    // A missing mark borrows the other one: with only a comment mark of 100, both times are sent
    // as 100, and likewise the other way round. Neither is ever sent empty.
    const std::string pMinTm = !p.empty() ? p : c;
    const std::string cMinTm = !c.empty() ? c : pMinTm;
    auto user = UserModel::sharedUser();
    const Value parameters = Value::dictionary({{"userId", Value(user->userId().value_or(""))},
                                                {"ticket", Value(user->ticket().value_or(""))},
                                                {"pMinTm", Value(pMinTm)},
                                                {"cMinTm", Value(cMinTm)},
                                                {"pageSize", Value("15")},
                                                {"isById", Value("0")}});
    std::weak_ptr<NewsBaskMassageVC> weak = std::static_pointer_cast<NewsBaskMassageVC>(shared_from_this());
    NewsBaskMassageModel::requestDynamicInSnapshot(
        parameters, [weak](const std::optional<std::vector<NewsBaskMassageModel::Ptr>>& notices, bool success) {
            auto self = weak.lock();
            if (!self) return;
            ++self->requestsAnswered;
            // New notices go behind those already shown. Reading the answer has moved the marks of
            // the types it held, so the next call goes on from there. A failure leaves the list as
            // it is and shows the tip.
            if (success && notices)
                self->dataOwnerArray.insert(self->dataOwnerArray.end(), notices->begin(), notices->end());
            else
                Tool::showTipsOnViewWithText(kGeneralErrorText);
            self->newsBaskListTableView()->reloadData();
        });
}

// The request is answered later, while reloadData ends the pulling state without waiting for it;
// the answer then reloads the table itself. The pull thus also ends when no mark existed and
// nothing was asked.
void NewsBaskMassageVC::loadMoreData() {
    getMyselfDataSource();
    reloadData();
}

void NewsBaskMassageVC::reloadData() {
    std::weak_ptr<NewsBaskMassageVC> weak = std::static_pointer_cast<NewsBaskMassageVC>(shared_from_this());
    // The work is queued, so the screen may be gone when it runs; the weak pointer is checked for
    // that.
    dispatch::main([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->newsBaskListTableView()->reloadData();
        self->pullingDelegate()->dataSourceDidFinishedLoading();
    });
}

// 0 refreshes and 1 asks for more. Any other value does nothing, and the result is true in each
// case.
bool NewsBaskMassageVC::reloadWithPullingType(int type) {
    if (type == 0) refreshData();
    else if (type == 1) loadMoreData();
    return true;
}

void NewsBaskMassageVC::scrollViewDidScroll(ScrollView& scrollView) {
    // Uses the member and not the accessor, so a scroll event does not create the pulling object.
    if (pulling_) pulling_->scrollViewDidScroll(scrollView);
}

void NewsBaskMassageVC::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    if (pulling_) pulling_->scrollViewDidEndDragging(scrollView, willDecelerate);
}

double NewsBaskMassageVC::heightForRow(TableView&, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The row behind the last notice is the load-more row. A negative row turns into a huge
    // unsigned number and ends up here too.
    if (row >= dataOwnerArray.size()) return kLoadMoreRowHeight;
    const auto& notice = *dataOwnerArray[row];
    if (notice.newsBaskContent.empty()) return 94;
    // One label is kept for all measurements. Its width and markup equal the cell's; if they
    // differed, the text would wrap differently and be cut off or leave a gap. A text height of 40
    // gives 83 + 40 = 123.
    if (!measure_) measure_ = std::make_shared<MarkupLabel>(Rect{67, 43, 163, 0});
    measure_->setFrame({67, 43, 163, 1});
    measure_->setText(NewsBaskMassageModel::commentMarkup(notice.newsBaskContent));
    return 83 + measure_->optimumSize().height;
}

std::string NewsBaskMassageVC::itemForRow(TableView&, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Tested on the signed value, since after the cast a negative row would pass for the load-more
    // row.
    if (indexPath.row < 0) return {};
    if (row >= dataOwnerArray.size()) return "more";
    const auto& n = *dataOwnerArray[row];
    // Type and time are included because one snapshot can have several notices, for example
    // notice:12/SSPRAISE@100 and notice:12/SSCOMMENT@120.
    return "notice:" + n.newsBaskSnapshotId + "/" + n.newsBask_type + "@" + n.newsBaskCreateTm;
}

std::shared_ptr<TableViewCell> NewsBaskMassageVC::cellForRow(TableView& table, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= dataOwnerArray.size()) {
        auto cell = std::dynamic_pointer_cast<NewsBaskMassageCell>(table.dequeueReusableCell(kLoadMoreCell));
        if (!cell) {
            cell = std::make_shared<NewsBaskMassageCell>(TableViewCellStyle::Default, kLoadMoreCell, true);
            // The target is attached only when the cell is made; adding it at each reuse would
            // pile up targets, and one tap would load several times. The weak pointer avoids a
            // circle, as this screen owns the table and so its cells.
            std::weak_ptr<NewsBaskMassageVC> weak = std::static_pointer_cast<NewsBaskMassageVC>(shared_from_this());
            cell->loadMoreDataButton->addTarget(
                [weak](Control&) {
                    if (auto self = weak.lock()) self->loadMoreData();
                },
                ControlEvents::TouchUpInside);
        }
        // With no notices the row keeps its height but shows nothing. The flag is set on every
        // pass because a reused cell still has its former state.
        cell->setHidden(dataOwnerArray.empty());
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<NewsBaskMassageCell>(table.dequeueReusableCell(kNoticeCell));
    if (!cell) cell = std::make_shared<NewsBaskMassageCell>(TableViewCellStyle::Default, kNoticeCell, false);
    cell->setNotice(*dataOwnerArray[row]);
    return cell;
}

}  // namespace kv

/*
 * Shows the friend circle as one table: a header in row 0, then one row per snapshot, so row n
 * shows record n - 1. A refresh replaces the records, loading more appends to them, and both
 * answers reload the table. Praising and commenting first remember the place, then send, then
 * refresh, and that refresh restores the place. Row heights and row contents are computed apart
 * but both start from snapshotLayout and commentData, so a change to one side's geometry must be
 * matched on the other. Comments just sent wait in pendingComments until a refresh succeeds.
 */
#include "Friends/FriendFeedinfoViewController.h"

#include <algorithm>
#include <cmath>

#include "Comments/CommentPosting.h"
#include "Comments/InfoCommentBar.h"
#include "Community/CommunityViews.h"
#include "Community/NewsBaskMassageVC.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Foundation/ShareDate.h"
#include "Foundation/SimplifyAlertView.h"
#include "Friends/CircleActions.h"
#include "ItemDetail/SellShareVC.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Shell/UserModel.h"
#include "Support/ComplainViewController.h"
#include "Wishes/WishTableListModel.h"
#include "Wishes/detailWishViewController.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextLayout.h"
#include "ui/Toast.h"

namespace kv {

namespace {

constexpr const char kRefreshNotification[] = "kRefreshNewShareInfoRequestNotification";
constexpr const char kHeaderRowNotification[] = "refreshNowRowDT";
constexpr const char kNewShareCountKey[] = "allNewShareCountKey";
// The row is added to these bases and subtracted again by the handler: row 3 gives avatar tag
// 1002, card tag 1114 and delete tag 1125. The ranges overlap (the avatar of row 2 has 1001, as
// the suggestion card does), so a tag means something only to its own handler.
constexpr long kAvatarTag = 999;
constexpr long kCardTag = 1111;
constexpr long kDeleteTag = 1122;
constexpr long kSuggestionTag = 1001;
// The views the screen adds to a snapshot row, dropped when the row is refilled.
constexpr long kRowExtrasTag = 7070;
constexpr double kButtonWidth = 65;
constexpr double kButtonHeight = 27;

// A missing image counts as height 0, so the layout closes up by that much.
double imageHeight(const char* name) {
    ImagePtr image = Image::named(name);
    return image ? image->size().height : 0;
}
double userLineHeight() { return imageHeight("baskUser_bg"); }       // U
double buttonImageHeight() { return imageHeight("baskAply_Butbg"); }  // A

// Returns a reference, so a path that holds no array needs the static empty one to refer to.
const Array& arrayAt(const Value& v, std::string_view path) {
    static const Array none;
    const Value& list = v.valueForKeyPath(path);
    return list.isArray() ? list.asArray() : none;
}

std::shared_ptr<Label> plainLabel(const Rect& frame, const Font& font, const Color& color) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(Color::clear());
    return label;
}

// Half the height as corner radius gives a circle only for a square frame, and without clipping
// the picture's corners would still show.
std::shared_ptr<ImageView> roundAvatar(const Rect& frame, const std::string& url, const char* placeholder) {
    auto view = std::make_shared<ImageView>(frame);
    view->layer()->setCornerRadius(frame.size.height / 2);
    view->setClipsToBounds(true);
    setImageWithURL(view, url, Image::named(placeholder));
    return view;
}

// Puts the prefix before the last path component: "a/b/c.jpg" with "i_" becomes "a/b/i_c.jpg". An
// address without a slash gets it at the very front.
std::string prefixed(const std::string& address, const char* prefix) {
    const auto slash = address.rfind('/');
    if (slash == std::string::npos) return prefix + address;
    return address.substr(0, slash + 1) + prefix + address.substr(slash + 1);
}

std::string currentUserId() { return UserModel::sharedUser()->userId().value_or(""); }

}  // namespace

std::shared_ptr<FriendFeedinfoViewController> FriendFeedinfoViewController::init() {
    return std::make_shared<FriendFeedinfoViewController>();
}

// The table and the pulling delegate were built with this controller as their target, and a view
// hierarchy may keep the table longer, so both are detached before the members go.
FriendFeedinfoViewController::~FriendFeedinfoViewController() { community::detach(table_, pulling_); }

// Needs a controller already owned by a shared_ptr, so it cannot be called from the constructor or
// the destructor.
std::shared_ptr<FriendFeedinfoViewController> FriendFeedinfoViewController::self() {
    return std::static_pointer_cast<FriendFeedinfoViewController>(shared_from_this());
}

// --- Loading ------------------------------------------------------------------------------------

const std::shared_ptr<TableView>& FriendFeedinfoViewController::baskDisplayTableView() {
    if (!table_) table_ = community::plainTable({0, 0, 320, Screen::bounds().size.height - 20 - 88 - 40}, this, this);
    return table_;
}

const std::shared_ptr<PullingDelegate>& FriendFeedinfoViewController::pullingDelegate() {
    // Goes through the accessor, so the table exists before the pulling delegate is attached to
    // it. The scroll handlers test pulling_ instead and so create nothing.
    if (!pulling_) pulling_ = community::pullingFor(baskDisplayTableView(), currentPullingDelegateDirection, this);
    return pulling_;
}

void FriendFeedinfoViewController::viewDidLoad() {
    // Set before the base loads, because heightForRow and headerCell call asArray() on it without
    // a check.
    cFileOperateArr = Value::array();
    SendMessageBaseViewController::viewDidLoad();
    view()->addSubview(baskDisplayTableView());
    // The list follows the page's height, whoever shows the page: no band stays empty below it.
    baskDisplayTableView()->setFrame({0, 0, 320, view()->bounds().size.height});
    baskDisplayTableView()->setAutoresizingMask(Autoresizing::FlexibleHeight);
    pullingDelegate();
    // With nobody logged in the page stays an empty table: no bar, no request and no header
    // observer.
    if (currentUserId().empty()) return;
    setHiddenSendMessageView(false);
    infocomment::parkBar(*this);
    // Puts the bar's top 28 points past the screen height, at 508 on a 480-point screen, so it
    // starts out of sight.
    sendMessageView()->setFrame({0, Screen::bounds().size.height - 20 + 48, sendMessageView()->frame().size.width,
                                 sendMessageView()->frame().size.height});
    const Rect field = messageTextView()->frame();
    messageTextView()->setFrame({15, 5, 245, field.size.height});
    refreshData();
    // The observer is held by this controller, so a strong capture would keep the controller alive
    // for good.
    std::weak_ptr<FriendFeedinfoViewController> weak = self();
    observers_.observe(kHeaderRowNotification, [weak](const Notification&) {
        if (auto s = weak.lock()) s->refreshNowRow();
    });
}

void FriendFeedinfoViewController::viewWillAppear(bool animated) {
    SendMessageBaseViewController::viewWillAppear(animated);
    // Without needRefresh the page neither reloads on appearing nor listens for refresh
    // notifications.
    if (!needRefresh) return;
    sprite();
    refreshData();
    // Appearing twice without disappearing in between would otherwise leave two observers, and
    // each notification would send two requests.
    visibleObservers_.removeAll();
    std::weak_ptr<FriendFeedinfoViewController> weak = self();
    visibleObservers_.observe(kRefreshNotification, [weak](const Notification&) {
        if (auto s = weak.lock()) s->refreshData();
    });
}

void FriendFeedinfoViewController::viewWillDisappear(bool animated) {
    SendMessageBaseViewController::viewWillDisappear(animated);
    visibleObservers_.removeAll();
    (void)UserDefaults::standard()->removeObjectForKey(kNewShareCountKey);
}

void FriendFeedinfoViewController::refreshNowRow() {
    sprite();
    // Without records the table has no rows, and reloading row 0 would name a row that is not
    // there. The notices are read first because the header's height depends on them.
    if (numberOfRows(*baskDisplayTableView(), 0) > 0)
        baskDisplayTableView()->reloadRows({IndexPath::forRow(0, 0)}, TableViewRowAnimation::None);
}

void FriendFeedinfoViewController::sprite() {
    // A file that yields no array counts as no notices, which keeps the unchecked asArray() calls
    // valid.
    const Value notices = cFileOperate.getArrayFromFile(Value(kNoticesFile));
    cFileOperateArr = notices.isArray() ? notices : Value::array();
}

// The creation time of the last record loaded, sent as "minTm" to fetch what follows it. An empty
// list gives "", the value a refresh sends too, so loading more then starts from the top.
std::string FriendFeedinfoViewController::getCreatTime() const {
    if (allBaskExhibitionDArr.empty()) return "";
    return allBaskExhibitionDArr.back()->snapshotInfo["createTm"].stringValue();
}

void FriendFeedinfoViewController::allExhibitionDonationsListRefresh() {
    auto me = UserModel::sharedUser();
    if (currentUserId().empty()) return;
    // After rememberPlace the page size is the number of records on show: with 30 loaded, 30 are
    // asked for at once, so the restored offset finds its rows again. Otherwise 10 are asked for.
    const Value parameters = Value::dictionary({{"userId", currentUserId()},
                                                {"pageSize", pageSizeCount != 0 ? pageSizeCount : 10L},
                                                {"minTm", ""},
                                                {"ticket", me->ticket().value_or("")},
                                                {"isFilter", "false"}});
    std::weak_ptr<FriendFeedinfoViewController> weak = self();
    FriendFeedinfoModel::requestExhibitionAllBaskShareData(
        [weak](const FriendFeedinfoModel::List& records, bool hasSnapshots, const std::optional<Error>& error) {
            auto s = weak.lock();
            if (!s) return;
            // Counts failed answers too.
            ++s->listAnswers;
            // The remembered place is taken and cleared before the outcome is looked at, so it
            // serves one answer only. A later pull starts from the top with 10 records again.
            const Point offset = s->tableOFF;
            s->pageSizeCount = 0;
            s->tableOFF = {0, 0};
            // A failed refresh keeps what the member sees.
            if (!error) {
                // A circle without snapshots switches to the newcomer page, where the first record
                // serves as the suggestion card.
                s->_isNewTrue = !hasSnapshots;
                s->allBaskExhibitionDArr = records;
                // Pending comments are keyed by row number, which may mean another snapshot once
                // the list is replaced, and those the service now returns would show twice.
                s->pendingComments.clear();
            }
            // The reload has to come before the offset is set, since the offset only makes sense
            // against the new content height.
            s->baskDisplayTableView()->reloadData();
            if (!error && offset.y > kRestoreOffsetBelow) s->baskDisplayTableView()->setContentOffset(offset);
        },
        parameters);
}

void FriendFeedinfoViewController::allExhibitionDonationsList() {
    if (currentUserId().empty()) return;
    const Value parameters = Value::dictionary({{"userId", currentUserId()},
                                                {"pageSize", 10L},
                                                {"minTm", getCreatTime()},
                                                {"ticket", UserModel::sharedUser()->ticket().value_or("")},
                                                {"isFilter", "false"}});
    std::weak_ptr<FriendFeedinfoViewController> weak = self();
    FriendFeedinfoModel::requestExhibitionAllBaskShareData(
        [weak](const FriendFeedinfoModel::List& records, bool, const std::optional<Error>&) {
            auto s = weak.lock();
            if (!s) return;
            ++s->listAnswers;
            // A failed request hands over no records, so nothing is appended and the list stays as
            // it was.
            s->allBaskExhibitionDArr.insert(s->allBaskExhibitionDArr.end(), records.begin(), records.end());
            s->baskDisplayTableView()->reloadData();
        },
        parameters);
}

// The list request reports through its own callback. The two reloads redraw what is at hand and
// let the pulling delegate finish, without waiting for the answer.
void FriendFeedinfoViewController::refreshData() {
    allExhibitionDonationsListRefresh();
    reloadData();
    baskDisplayTableView()->reloadData();
}

void FriendFeedinfoViewController::loadMoreData() {
    allExhibitionDonationsList();
    reloadData();
}

void FriendFeedinfoViewController::reloadData() {
    std::weak_ptr<FriendFeedinfoViewController> weak = self();
    dispatch::main([weak] {
        auto s = weak.lock();
        if (!s) return;
        s->baskDisplayTableView()->reloadData();
        s->pullingDelegate()->dataSourceDidFinishedLoading();
    });
}

bool FriendFeedinfoViewController::reloadWithPullingType(int type) {
    // Type 0 refreshes and type 1 loads more. Any other type does nothing, yet still returns true.
    if (type == 0) refreshData();
    else if (type == 1) loadMoreData();
    return true;
}

void FriendFeedinfoViewController::scrollViewDidScroll(ScrollView& scrollView) {
    if (pulling_) pulling_->scrollViewDidScroll(scrollView);
}

void FriendFeedinfoViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    if (pulling_) pulling_->scrollViewDidEndDragging(scrollView, willDecelerate);
}

// --- Rows ---------------------------------------------------------------------------------------

long FriendFeedinfoViewController::numberOfRows(TableView&, long) {
    // Without records not even the header is shown. A newcomer gets the header alone, although a
    // suggestion record is loaded; otherwise 10 records make 11 rows.
    if (allBaskExhibitionDArr.empty()) return 0;
    if (_isNewTrue) return 1;
    return static_cast<long>(allBaskExhibitionDArr.size()) + 1;
}

std::shared_ptr<FriendFeedinfoModel> FriendFeedinfoViewController::recordAtRow(long row) const {
    // Row 0 is the header, so valid rows run from 1 to the record count. Handlers get their row
    // from tags that may be older than the list, which is why callers test for nullptr.
    if (row < 1 || row > static_cast<long>(allBaskExhibitionDArr.size())) return nullptr;
    return allBaskExhibitionDArr[static_cast<std::size_t>(row - 1)];
}

std::string FriendFeedinfoViewController::getIconUrl(const std::string& address) { return prefixed(address, "i_"); }

std::string FriendFeedinfoViewController::fullScreenUrl(const std::string& thumbnail) {
    // Expects the thumbnail's address, which already carries "i_": "a/b/i_c.jpg" becomes
    // "a/b/w_i_c.jpg". An address without a slash is returned unchanged.
    if (thumbnail.find('/') == std::string::npos) return thumbnail;
    return prefixed(thumbnail, "w_");
}

// Measures at a width of 200, at most 600 high, and adds 10. Both the newcomer header's height and
// its card use this figure: at 50 the card spans 280 to 405, while a 372-point table gives a row
// of 472.
double FriendFeedinfoViewController::getHeight(const std::string& text) {
    return measureText(text, Font::boldSystem(15), Size{200, 600}, LineBreakMode::CharWrap).height + 10;
}

// Also changes the cell passed in: the text and font it measures stay in the cell's comment label.
// snapshotCell relies on this to fill the row, while snapshotRowHeight passes a cell it throws
// away.
FriendFeedinfoViewController::SnapshotLayout FriendFeedinfoViewController::snapshotLayout(
    const FriendFeedinfoModel& record, BaskCommentCell& measure) {
    SnapshotLayout layout;
    const bool card = FriendFeedinfoModel::isItemCardType(record.snapshotType());
    MarkupLabel& text = *measure._baskCommentLabel;
    text.setFont(Font::system(16));
    // An item card draws its own text in fillCard, so the label is emptied for it. Other text is
    // escaped because the label reads markup, and a "<" typed by a member would otherwise be taken
    // for a tag.
    text.setText(card ? std::string() : MarkupLabel::escape(record.snapshotInfo["content"].stringValue()));
    layout.textHeight = std::floor(text.optimumSize().height);
    if (card) {
        layout.buttonLine = 102 + userLineHeight();
    } else {
        const std::size_t pictures = arrayAt(record.snapshotInfo, "imgs").size();
        // One line of pictures, however many.
        layout.pictureBand = pictures == 0 ? 0 : pictures == 1 ? 105 : 75;
        // Two pictures over 38 points of text give 75 + 38 + 37 = 150, plus the author line's
        // height.
        layout.buttonLine = layout.pictureBand + layout.textHeight + 37 + userLineHeight();
    }
    layout.praiseStrip = record.praiseCount() >= 1;
    // The point below the buttons, and below the praise strip when there is one (43 more), from
    // which the comments are laid out.
    layout.collapseHeight = layout.buttonLine + buttonImageHeight() + (layout.praiseStrip ? 43 : 0);
    return layout;
}

// Collects the comment lines for a row: the record's own, then those sent since the last
// successful refresh. For the cell the record's order is turned round, so c3, c2, c1 plus a
// pending p become c1, c2, c3, p.
Value FriendFeedinfoViewController::commentData(long row, bool forCell) const {
    Value list = Value::array();
    if (auto record = recordAtRow(row)) {
        FriendFeedinfoModel::List comments;
        // The block runs before the call returns, so capturing the local list by reference is
        // sound.
        record->allBaskShareComment([&comments](const FriendFeedinfoModel::List& l, bool) { comments = l; },
                                    record->relateToSnapshotInfo.valueForKeyPath("comments.comments"));
        if (forCell) std::reverse(comments.begin(), comments.end());
        for (const auto& c : comments) list.append(c->commentLine());
    }
    if (auto pending = pendingComments.find(row); pending != pendingComments.end())
        for (const auto& c : pending->second) list.append(c->commentLine());
    return Value::dictionary({{"row", kv::format("%ld", row)}, {"commentMutabArr", list}});
}

double FriendFeedinfoViewController::snapshotRowHeight(long row) const {
    auto record = recordAtRow(row);
    if (!record) return 0;
    // A fresh cell per call, as the row's layout file would give one.
    auto measure = AllBaskExhibitionCell::fromNib();
    const SnapshotLayout layout = snapshotLayout(*record, *measure);
    const Value data = commentData(row, false);
    const double c = BaskCommentCell::cellBaskHeightForComment(data);
    const double p = layout.praiseStrip ? kPraiseStripHeight : 0;
    const double a = buttonImageHeight();
    // A card's height is fixed, so neither text nor pictures enter the sum.
    if (FriendFeedinfoModel::isItemCardType(record->snapshotType())) return a + c + 150 + p;
    const bool anyComment = !data["commentMutabArr"].asArray().empty();
    // With 40 points of text, two pictures and no comment this is 40 + 75 + 52 = 167, plus the
    // author line, the buttons, the comment block and the strip. A first comment, pending ones
    // included, turns the 52 into 57.
    return layout.textHeight + layout.pictureBand + userLineHeight() + a + c + (anyComment ? 57 : 52) + p;
}

double FriendFeedinfoViewController::heightForRow(TableView& table, const IndexPath& indexPath) {
    if (indexPath.row != 0) return snapshotRowHeight(indexPath.row);
    if (_isNewTrue) {
        const std::string first =
            allBaskExhibitionDArr.empty() ? "" : allBaskExhibitionDArr[0]->snapshotInfo["content"].stringValue();
        return table.bounds().size.height + getHeight(first) + 50;
    }
    // 180 is the cover alone. The notice bubble (199 to 239) and the line at 258 need the other
    // 80, so this test must agree with the one that hides them in headerCell.
    return cFileOperateArr.asArray().empty() ? 180 : 260;
}

std::string FriendFeedinfoViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row == 0) return "header";
    // Names a post by its snapshot id rather than its row, so it keeps its identity when rows
    // shift.
    const auto record = recordAtRow(indexPath.row);
    return record ? "post:" + record->snapshotId() : std::string();
}

std::shared_ptr<TableViewCell> FriendFeedinfoViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    if (indexPath.row == 0) return headerCell(table);
    return snapshotCell(table, indexPath.row);
}

std::shared_ptr<TableViewCell> FriendFeedinfoViewController::headerCell(TableView&) {
    // The header shows the member and the current notices each time: a new row each time.
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, _isNewTrue ? "TallTitleCell" : "allTitleCell");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    View& content = *cell->contentView();
    auto me = UserModel::sharedUser();
    auto cover = std::make_shared<ImageView>(Rect{0, 0, 320, 180});
    cover->setImage(Image::named("user_default_background"));
    content.addSubview(cover);
    auto name = plainLabel({80, 125, 200, 20}, Font::system(15), Color::white());
    name->setText(me->true_name.value_or(""));
    content.addSubview(name);

    content.addSubview(roundAvatar({10, 100, 60, 60}, me->userImage.value_or(""), "img_master_big"));
    std::weak_ptr<FriendFeedinfoViewController> weak = self();

    if (_isNewTrue) {
        auto welcome = plainLabel({15, 190, 290, 80}, Font::system(15), Color::black());
        welcome->setNumberOfLines(0);
        welcome->setLineBreakMode(LineBreakMode::WordWrap);
        welcome->setText("你还没有任何的圈子动态，赶紧去添加好友或者申请分享吧，一旦成功添加好友or成功申请分享，"
                         "他的分享动态就会出现在你的圈子里啦～～");
        content.addSubview(welcome);
        // Guards the access to the first record below; the welcome text can stand alone.
        if (allBaskExhibitionDArr.empty()) return cell;
        const FriendFeedinfoModel& r = *allBaskExhibitionDArr[0];
        const std::string text = r.snapshotInfo["content"].stringValue();
        const double h = getHeight(text);
        // The body starts at 60 and is h high, which leaves 15 points under it.
        auto card = std::make_shared<Button>(Rect{8, 280, 304, h + 75});
        card->setBackgroundColor(Color::rgb(246, 246, 246));
        card->setTag(kSuggestionTag);
        card->addTarget([weak](Control&) {
            if (auto s = weak.lock()) s->pushBtnAction(kSuggestionTag);
        }, ControlEvents::TouchUpInside);
        card->addSubview(roundAvatar({10, 10, 50, 50}, r.user["usr_img"].stringValue(), "img_master_small"));
        auto author = plainLabel({73, 12, 200, 20}, Font::boldSystem(15), Color::black());
        author->setText(r.user["true_name"].stringValue());
        card->addSubview(author);
        auto city = plainLabel({73, 35, 200, 20}, Font::system(15), Color::black());
        city->setText(r.extDonatorInfo["fromCity"].stringValue());
        card->addSubview(city);
        auto body = plainLabel({73, 60, 200, h}, Font::system(15), Color::black());
        body->setNumberOfLines(0);
        body->setLineBreakMode(LineBreakMode::WordWrap);
        body->setText(text);
        card->addSubview(body);
        content.addSubview(card);
        return cell;
    }

    const Array& notices = cFileOperateArr.asArray();
    // These members are replaced with each header built, so they point at the latest one only.
    pushViewDetails = std::make_shared<View>(Rect{70, 199, 180, 40});
    pushViewDetails->setBackgroundColor(Color::clear());
    auto bubble = std::make_shared<ImageView>(Rect{0, 0, 180, 40});
    bubble->setImage(Image::named("messageCoutBg"));
    pushViewDetails->addSubview(bubble);
    auto arrow = std::make_shared<ImageView>(Rect{150, 15, 11, 11});
    arrow->setImage(Image::named("DetailsArrow"));
    pushViewDetails->addSubview(arrow);
    std::string avatarUrl;
    if (!notices.empty()) {
        // The friend of the newest notice, when the member has them in the friend table.
        const Array rows = ShareDatabaseManager::sharedDBManager()->queryEntity(
            "MyFriends", Value(kv::format("where checkId = %@", sqlQuote(Value(notices.back()["checkId"].stringValue())))));
        if (!rows.empty()) avatarUrl = rows.back()["userImage"].stringValue();
    }
    pushImageViewDetails = roundAvatar({10, 5, 30, 30}, avatarUrl, "default_avatar");
    pushViewDetails->addSubview(pushImageViewDetails);
    messageCountLabel = plainLabel({60, 13, 100, 15}, Font::system(13), Color::white());
    messageCountLabel->setText(kv::format("%ld条新消息", static_cast<long>(notices.size())));
    pushViewDetails->addSubview(messageCountLabel);
    auto tap = std::make_shared<Button>(Rect{0, 0, 180, 40});
    tap->addTarget([weak](Control&) {
        if (auto s = weak.lock()) s->pushBtnBaskMassage();
    }, ControlEvents::TouchUpInside);
    // Added last, the clear button lies over the bubble, avatar and count, so a touch anywhere in
    // the 180 by 40 area opens the notices.
    pushViewDetails->addSubview(tap);
    auto line = std::make_shared<ImageView>(Rect{10, 258, 300, 1});
    line->setImage(Image::named("baskLine_bg"));
    // Without notices the bubble and the line are still built but hidden, in step with the
    // 180-point row height.
    pushViewDetails->setHidden(notices.empty());
    line->setHidden(notices.empty());
    content.addSubview(pushViewDetails);
    content.addSubview(line);
    return cell;
}

void FriendFeedinfoViewController::fillCard(Button& card, const FriendFeedinfoModel& record) const {
    auto picture = std::make_shared<ImageView>(Rect{7, 7, 67, 67});
    picture->setBackgroundColor(Color::clear());
    // Only the first picture is shown, in its "i_" size.
    const Array& imgs = arrayAt(record.snapshotInfo, "imgs");
    if (imgs.empty()) picture->setImage(Image::named("img_master_big"));
    else setImageWithURL(picture, getIconUrl(imgs[0].stringValue()), Image::named("img_master_big"));
    card.addSubview(picture);
    auto text = plainLabel({85, 10, 130, 60}, Font::system(15), Color::black());
    text->setNumberOfLines(0);
    text->setLineBreakMode(LineBreakMode::WordWrap);
    text->setText(record.snapshotInfo["content"].stringValue());
    card.addSubview(text);
    auto arrow = std::make_shared<ImageView>(Rect{218, 34, 8, 12});
    arrow->setImage(Image::named("user_info_arrow"));
    card.addSubview(arrow);
}

std::shared_ptr<TableViewCell> FriendFeedinfoViewController::snapshotCell(TableView& table, long n) {
    auto cell = std::dynamic_pointer_cast<AllBaskExhibitionCell>(table.dequeueReusableCell(AllBaskExhibitionCell::kReuseIdentifier));
    std::weak_ptr<FriendFeedinfoViewController> weak = self();
    if (!cell) {
        cell = AllBaskExhibitionCell::fromNib();
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        // The table keeps the cell and this controller keeps the table, so a strong delegate would
        // close a cycle.
        cell->delegate = std::weak_ptr<CommandMasterDelegate>(self());
    }
    auto record = recordAtRow(n);
    // A row without a record returns the cell as it is, still holding whatever a reused one showed
    // before.
    if (!record) return cell;
    // What an earlier fill added goes first.
    const auto subviews = cell->contentView()->subviews();
    // Loops over a copy, since removing a view changes the content view's own list.
    for (const auto& v : subviews)
        if (v->tag() == kRowExtrasTag) v->removeFromSuperview();
    // What this fill adds goes into one tagged container, so the next fill can drop it in one go.
    // A view added straight to the content view would pile up on reuse.
    auto extras = std::make_shared<View>(cell->contentView()->bounds());
    extras->setTag(kRowExtrasTag);
    extras->setAutoresizingMask(Autoresizing::FlexibleSize);
    cell->contentView()->addSubview(extras);

    // Author line.
    cell->_baskAuthorLabel->setText(record->user["true_name"].stringValue());
    cell->_baskAuthorLabel->setTextColor(Color::black());
    cell->_baskAuthorLabel->setFont(Font::boldSystem(17));
    auto& avatar = cell->_baskAuthorView;
    setImageWithURL(avatar, record->user["usr_img"].stringValue(), Image::named("img_master_small"));
    avatar->layer()->setCornerRadius(avatar->frame().size.height / 2);
    avatar->setTag(n + kAvatarTag);
    avatar->setUserInteractionEnabled(true);
    while (!avatar->gestureRecognizers().empty()) avatar->removeGestureRecognizer(avatar->gestureRecognizers().back().get());
    // The avatar outlives a reuse of the cell, so its old recognizers are removed first; otherwise
    // one tap would open the member several times. The row is read from the tag when the tap
    // comes.
    avatar->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& g) {
        auto s = weak.lock();
        if (s && g.view()) s->UesrClicked(g.view()->tag());
    }));
    cell->_baskDateLabel->setText(ShareDate::compareCurrentTime(record->snapshotInfo["createTm"]).value_or(""));
    cell->_baskDateLabel->setTextAlignment(TextAlignment::Right);

    // Also puts the text into the label, so it has to run before the label's frame is set from the
    // measured height.
    const SnapshotLayout layout = snapshotLayout(*record, *cell);
    const bool cardKind = FriendFeedinfoModel::isItemCardType(record->snapshotType());
    const double t = layout.textHeight;
    cell->_baskCommentLabel->setFrame({BaskCommentCell::kCommentX, BaskCommentCell::kTextTop,
                                       cell->_baskCommentLabel->frame().size.width, t});
    if (cardKind) {
        auto card = std::make_shared<Button>(Rect{57.5, t + 40, 240, 80});
        card->setBackgroundColor(Color::rgb(246, 246, 246));
        card->setTag(n + kCardTag);
        // Only a snapshot whose "isClick" is "true" can be opened. Other cards look the same but
        // take no touches.
        if (record->relateToSnapshotInfo["isClick"].stringValue() == "true")
            card->addTarget([weak, n](Control&) {
                if (auto s = weak.lock()) s->pushViewBtnAction(n + kCardTag);
            }, ControlEvents::TouchUpInside);
        else
            card->setUserInteractionEnabled(false);
        fillCard(*card, *record);
        extras->addSubview(card);
    } else {
        const Array& imgs = arrayAt(record->snapshotInfo, "imgs");
        const double pictureWidth = Screen::bounds().size.width / 3 - 4;
        for (std::size_t i = 0; i < imgs.size(); ++i) {
            // A single picture is 105 high and about 102.7 wide on a 320-point screen. Several are
            // 75-point squares on one line, 80 apart (57.5, 137.5, 217.5). Both heights must equal
            // the picture band in snapshotLayout.
            const Rect frame = imgs.size() == 1 ? Rect{57.5, t + 53, pictureWidth, 105}
                                                : Rect{57.5 + 80.0 * static_cast<double>(i), t + 53, 75, 75};
            auto picture = std::make_shared<ImageView>(frame);
            const std::string thumbnail = getIconUrl(imgs[i].stringValue());
            setImageWithURL(picture, thumbnail, Image::named("home_cell_image_default"));
            picture->setContentMode(ContentMode::ScaleAspectFill);
            picture->setClipsToBounds(true);
            picture->setTag(static_cast<long>(i));
            picture->setUserInteractionEnabled(true);
            auto tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& g) {
                if (auto s = weak.lock()) s->showBigImage(static_cast<TapGestureRecognizer&>(g));
            });
            // showBigImage reads the address from here and the report menu reads the row. The
            // picture's tag holds just its place in the line.
            tap->attachedValues() = Value::dictionary({{"imageURL", thumbnail}, {"row", n}});
            picture->addGestureRecognizer(tap);
            extras->addSubview(picture);
        }
    }

    // Button line.
    const double k = layout.buttonLine;
    const bool praised = record->praised();
    auto praise = std::make_shared<Button>(Rect{57.5, k, kButtonWidth, kButtonHeight});
    praise->setTitle(std::string("   赞"));
    praise->titleLabel()->setFont(Font::system(12));
    praise->setTitleColor(Color::black());
    praise->setBackgroundColor(Color::pattern(Image::named(praised ? "user_share_goodbtn" : "user_share_combtn")));
    auto praiseIcon = std::make_shared<ImageView>(Rect{10, 8, 14, 14});
    praiseIcon->setImage(Image::named(praised ? "user_share_good" : "user_share_allgood"));
    praise->addSubview(praiseIcon);
    praise->setTag(n);
    // The state is captured at filling time, so the button does what its icon shows until the row
    // is filled again.
    praise->addTarget([weak, n, praised](Control&) {
        auto s = weak.lock();
        if (!s) return;
        if (praised) s->goodButtonOutSelectedDonation(n);
        else s->goodButtonSelectedDonation(n);
    }, ControlEvents::TouchUpInside);
    extras->addSubview(praise);

    auto comment = std::make_shared<Button>(Rect{137.5, k, kButtonWidth, kButtonHeight});
    comment->setTitle(std::string("     评论"));
    comment->titleLabel()->setFont(Font::system(12));
    comment->setTitleColor(Color::black());
    comment->setBackgroundColor(Color::pattern(Image::named("user_share_combtn")));
    auto commentIcon = std::make_shared<ImageView>(Rect{10, 6, 14, 14});
    commentIcon->setImage(Image::named("user_share_comment"));
    comment->addSubview(commentIcon);
    comment->setTag(n);
    comment->addTarget([weak, n](Control&) {
        if (auto s = weak.lock()) s->commentButtonSelectedDonation(n);
    }, ControlEvents::TouchUpInside);
    extras->addSubview(comment);

    // Only the member's own posts get the delete button. The test for an empty id keeps a visitor
    // who is not logged in from matching a post without an author id.
    if (!currentUserId().empty() && currentUserId() == record->user["userid"].stringValue()) {
        auto remove = std::make_shared<Button>(Rect{258, k, 40, kButtonHeight});
        remove->setBackgroundImage(Image::named("user_share_deletelight"));
        remove->setImage(Image::named("user_share_deleteBtn"));
        remove->setTag(n + kDeleteTag);
        remove->addTarget([weak, n](Control&) {
            if (auto s = weak.lock()) s->deleteBtnAction(n + kDeleteTag);
        }, ControlEvents::TouchUpInside);
        extras->addSubview(remove);
    }

    if (layout.praiseStrip) {
        auto strip = std::make_shared<ImageView>(Rect{57.5, k + 35, 240, kPraiseStripHeight});
        if (ImagePtr frame = Image::named("allAply_bg")) strip->setImage(frame->resizable({24, 19, 24, 19}));
        auto icon = std::make_shared<ImageView>(Rect{7.5, 20.5, 14, 14});
        icon->setImage(Image::named("user_share_allgood"));
        strip->addSubview(icon);
        const long count = record->praiseCount();
        const Array& praisers = arrayAt(record->relateToSnapshotInfo, "praises.userInfos");
        // The count and the list of praisers come separately and may differ: a count of 8 with 3
        // users listed gives 3 avatars, and the label still says 8. The cast is sound because the
        // strip exists only from a count of 1.
        const std::size_t shown = std::min<std::size_t>({5, static_cast<std::size_t>(count), praisers.size()});
        for (std::size_t i = 0; i < shown; ++i)
            strip->addSubview(roundAvatar({30.5 + 31.0 * static_cast<double>(i), 15.5, 24, 24},
                                          praisers[i]["usr_img"].stringValue(), "img_master_small"));
        if (count > 5) {
            // The fifth avatar ends at 178.5, so the total fits at 185. It gives the whole count,
            // not the remainder.
            auto more = plainLabel({185, 22.5, 100, 18}, Font::system(15), Color::rgb(137, 169, 53));
            more->setText(kv::format("... %ld%@", count, "人"));
            strip->addSubview(more);
        }
        extras->addSubview(strip);
    }

    // Both values are set before layoutComments, which would otherwise work with those of the row
    // this cell showed earlier.
    cell->cellCollapseHeight = layout.collapseHeight;
    cell->allCommentDict = commentData(n, true);
    cell->layoutComments();
    return cell;
}

// --- Actions ------------------------------------------------------------------------------------

void FriendFeedinfoViewController::openMember(const Value& user) {
    auto member = std::make_shared<UserModel>();
    member->userImage = user["usr_img"].stringValue();
    member->setUserName(user["username"].stringValue());
    member->setUserId(user["userid"].stringValue());
    member->true_name = user["true_name"].stringValue();
    // Left unset when the service sent none, so that missing and empty stay apart.
    if (!user["declaration"].isNil()) member->declaration = user["declaration"].stringValue();
    if (auto navigation = navigationController()) navigation->pushViewController(OtherUsersHomeVC::initWithUserModel(member), true);
}

void FriendFeedinfoViewController::UesrClicked(long tag) {
    if (auto record = recordAtRow(tag - kAvatarTag)) openMember(record->user);
}

void FriendFeedinfoViewController::pushBtnAction(long tag) {
    // The suggestion card carries the bare base, so this comes to row 1, the first record.
    if (auto record = recordAtRow(tag - kSuggestionTag + 1)) openMember(record->user);
}

void FriendFeedinfoViewController::pushViewBtnAction(long tag) {
    auto record = recordAtRow(tag - kCardTag);
    auto navigation = navigationController();
    if (!record || !navigation) return;
    const std::string type = record->snapshotType();
    // The item behind the card is named by "_key"; the snapshot's own "id" serves praising,
    // commenting and deleting.
    const std::string key = record->snapshotInfo["_key"].stringValue();
    if (type == "WISH") {
        auto wish = std::make_shared<WishTableListModel>();
        wish->setRequestId(key);
        navigation->pushViewController(detailWishViewController::initWithItemModel(wish), true);
        return;
    }
    // Other types open nothing. Past this line the type is TRIAL, which opens SellShareVC, or SHA,
    // which opens the share's detail page.
    if (type != "TRIAL" && type != "SHA") return;
    auto share = std::make_shared<DonationModel>();
    share->itemLocalID = key;
    if (type == "TRIAL") {
        navigation->pushViewController(SellShareVC::initWithItemModel(share), true);
        return;
    }
    auto detail = moreShareDetailViewController::initWithItemModel(share);
    detail->setIsDonationShare(true);
    navigation->pushViewController(detail, true);
}

void FriendFeedinfoViewController::deleteBtnAction(long tag) {
    // Keeps the row while the question is open; deleteConfirmed looks the record up from it.
    _senderTag = tag - kDeleteTag;
    std::weak_ptr<FriendFeedinfoViewController> weak = self();
    confirmSnapshotDelete(*baskDisplayTableView(), [weak] {
        if (auto s = weak.lock()) s->deleteConfirmed(0);
    });
}

void FriendFeedinfoViewController::deleteConfirmed(long buttonIndex) {
    auto record = recordAtRow(_senderTag);
    // Only button 0 deletes. A row that has no record by now sends nothing.
    if (buttonIndex != 0 || !record) return;
    std::weak_ptr<FriendFeedinfoViewController> weak = self();
    record->postOutGoodComment(record->snapshotId(), [weak](bool ok, const std::optional<Error>&) {
        auto s = weak.lock();
        if (!s) return;
        // The overlay goes after a failure too, but the list is requested again only after a
        // success.
        ProgressOverlay::hideAllFor(*s->view(), true);
        if (ok) s->refreshData();
    });
}

void FriendFeedinfoViewController::pushBtnBaskMassage() {
    auto defaults = UserDefaults::standard();
    const long count = static_cast<long>(cFileOperateArr.asArray().size());
    // Clears one key per notice: three notices remove NEWSHARE0 to NEWSHARE2.
    for (long i = 0; i < count; ++i) (void)defaults->removeObjectForKey(kv::format("NEWSHARE%ld", i));
    // The snapshot notices' total is "APNSSHARETOTAL"; the chat total is not touched.
    for (const char* key : {kNewShareCountKey, "APNSSHARETOTAL"}) {
        (void)defaults->setInteger(0, key);
        (void)defaults->removeObjectForKey(key);
    }
    auto notices = NewsBaskMassageVC::init();
    // The next page gets the notices from memory, so the file can be deleted right after. The
    // header drops its bubble once sprite() has read the file again and the row is redrawn.
    notices->setNewsArr(cFileOperateArr);
    cFileOperate.deleteFilePath(Value(kNoticesFile));
    if (auto navigation = navigationController()) navigation->pushViewController(notices, true);
}

void FriendFeedinfoViewController::showBigImage(TapGestureRecognizer& recognizer) {
    const std::string address = fullScreenUrl(recognizer.attachedValues()["imageURL"].stringValue());
    auto viewer = LumenImageViewer::init();
    viewer->imageCallBackDelegate = std::weak_ptr<LumenImageViewerTapCallBackDelegate>(self());
    viewer->imageURL = address;
    // The recognizer comes as a plain reference, so the owning pointer the viewer keeps is found
    // by looking through the picture's own recognizers.
    if (auto* picture = dynamic_cast<ImageView*>(recognizer.view())) {
        viewer->senderView = std::static_pointer_cast<ImageView>(picture->shared_from_this());
        for (const auto& g : picture->gestureRecognizers())
            if (g.get() == &recognizer) viewer->causeTapGesture = std::static_pointer_cast<TapGestureRecognizer>(g);
    }
    viewer->presentFromRootViewController();
}

void FriendFeedinfoViewController::menuButtonDidTappedAtIndex(long, View* currentShowView, const std::string& imageURL,
                                                              LumenImageViewer& selfView) {
    // The row comes from the tap that opened the viewer, so without that tap there is nothing to
    // report.
    if (!selfView.causeTapGesture) return;
    auto record = recordAtRow(selfView.causeTapGesture->attachedValues()["row"].integerValue());
    if (!record) return;
    std::weak_ptr<FriendFeedinfoViewController> weak = self();
    // Held weakly, as the view may be gone when the sheet is to appear; the sheet then shows in
    // this page's view.
    std::weak_ptr<View> shown = currentShowView ? currentShowView->shared_from_this() : std::weak_ptr<View>();
    // The choice handler holds the record itself, not its row, so a refresh while the sheet is
    // open does not change what gets reported.
    SimplifyActionSheet::actionSheetWithTitle(
        std::string("您正在举报当前图片"), std::string("取消"),
        [shown, weak](const std::shared_ptr<ActionSheet>& sheet) {
            if (auto v = shown.lock()) sheet->showInView(*v);
            else if (auto s = weak.lock()) sheet->showInView(*s->view());
        },
        [weak, record, imageURL](long index, const std::string&) {
            auto s = weak.lock();
            // Index 0 is the sheet's single option, "举报"; other answers do nothing.
            if (!s || index != 0) return;
            auto form = ComplainViewController::init();
            form->type = "DONATION";
            form->index = ComplainViewController::kPictureIndex;
            form->bcontent = imageURL;
            form->buserid = record->user["userid"].stringValue();
            form->bturename = record->user["username"].stringValue();
            form->turename = record->user["true_name"].stringValue();
            // The reported thing is the snapshot.
            form->key = record->snapshotId();
            form->bconentid = record->snapshotId();
            if (auto navigation = s->navigationController()) navigation->pushViewController(form, true);
            NotificationCenter::defaultCenter().post(kManualCloseLumenImageViewerNotification);
        },
        std::string("举报"));
}

// Must run before the request whose refresh is to use it: the next list answer takes both values
// and clears them.
void FriendFeedinfoViewController::rememberPlace() {
    pageSizeCount = static_cast<long>(allBaskExhibitionDArr.size());
    tableOFF = baskDisplayTableView()->contentOffset();
}

void FriendFeedinfoViewController::afterChange(const std::optional<Error>& error, const Value& answer, bool praise) {
    // settleCircleChange decides from the error and the answer whether the list has to be loaded
    // again.
    if (settleCircleChange(*view(), error, answer, praise)) refreshData();
    // The rows show the new state: the next tap sends anew.
    praiseGuard_.rearm();
}

void FriendFeedinfoViewController::goodButtonSelectedDonation(long tag) {
    auto record = recordAtRow(tag);
    if (!record) return;
    // One guard covers praising and withdrawing on all rows, so while either is on its way a
    // praise tap anywhere sends nothing.
    auto ticket = praiseGuard_.begin();
    if (!ticket) return;
    rememberPlace();
    cellTag = tag;
    std::weak_ptr<FriendFeedinfoViewController> weak = self();
    record->postGoodComment(record->snapshotId(), [weak, ticket = *ticket](const Value& answer,
                                                                           const std::optional<Error>& error) {
        // Finished before the controller is looked up, so the ticket is settled even when the page
        // has gone.
        ticket.finish(!error);
        if (auto s = weak.lock()) s->afterChange(error, answer, true);
    });
}

void FriendFeedinfoViewController::goodButtonOutSelectedDonation(long tag) {
    auto record = recordAtRow(tag);
    if (!record) return;
    auto ticket = praiseGuard_.begin();
    if (!ticket) return;
    rememberPlace();
    std::weak_ptr<FriendFeedinfoViewController> weak = self();
    // This request reports no answer body, so afterChange gets an empty Value.
    record->postDeleteInfo(record->snapshotId(), [weak, ticket = *ticket](bool, const std::optional<Error>& error) {
        ticket.finish(!error);
        if (auto s = weak.lock()) s->afterChange(error, Value(), false);
    });
}

void FriendFeedinfoViewController::commentButtonSelectedDonation(long tag) {
    // The place and the row are stored before the bar opens, because sending later reads the row
    // from cellTag.
    rememberPlace();
    cellTag = tag;
    replyCommentByCommentWithCell();
}

// A tap on a comment turns the next one into a reply to `name`, on the row given by `index`.
void FriendFeedinfoViewController::didSelectMenuListItemAtIndex(const std::string& name, long index) {
    cellTag = index;
    replyNameStr = name;
    replyCommentByCommentWithCell();
}

void FriendFeedinfoViewController::replyCommentByCommentWithCell() {
    // Only redraws. A list request here would use up the remembered place before the comment is
    // sent.
    reloadData();
    infocomment::openBar(*this, replyNameStr.empty() ? "" : "回复", true);
}

void FriendFeedinfoViewController::keyboardWillShow(const Notification& notification) {
    infocomment::barFollowsKeyboardUp(*this, notification);
}

void FriendFeedinfoViewController::keyboardWillHide(const Notification& notification) {
    infocomment::barFollowsKeyboardDown(*this, notification);
    // A reply the member walked away from does not turn a later comment into a reply.
    replyNameStr.clear();
}

bool FriendFeedinfoViewController::sendMessageBtnDidTapped() {
    // The target first: the base's check may already take the keyboard away.
    const std::string target = replyNameStr;
    // Refuses while an earlier comment is still held; the bar and its text stay as they are.
    if (commentGuard_.held()) return false;
    if (!SendMessageBaseViewController::sendMessageBtnDidTapped()) return false;
    // Begun only after the base has accepted the text, so a refused one does not hold the guard.
    auto ticket = commentGuard_.begin();
    auto record = recordAtRow(cellTag);
    const std::string text = messageTextView()->text();
    // Replying "ok" to "Ann" sends "回复Ann:ok"; without a name the text goes as typed.
    const std::string comment = target.empty() ? text : kv::format("回复%@:%@", target, text);
    // Copied, since the member may pick another row before the answer comes.
    const long row = cellTag;
    view()->endEditing(true);
    replyNameStr.clear();
    // The bar leaves with the keys and the text is taken: the member may open
    // it for another snap before the answer comes, and must get the keys.
    messageTextView()->setEditable(true);
    messageTextView()->setTextColor(Color::black());
    std::weak_ptr<FriendFeedinfoViewController> weak = self();
    // Serves the service's answer and the missing record below alike, so both settle the ticket
    // and the bar in the same way.
    auto done = [weak, row, comment, ticket = *ticket](const Value& answer, const std::optional<Error>& error) {
        ticket.finish(!error);
        auto s = weak.lock();
        if (!s) return;
        // Opened again since, the bar is the member's: the answer leaves it as it is.
        const bool reopened = s->barOpenedSinceSend();
        if (error) {
            s->sendTextFail();
        } else {
            if (!reopened) s->messageTextView()->setPlaceholder("");
            s->sendTextEnd();
        }
        if (!error) {
            // The bar is free again: the next comment can go.
            s->commentGuard_.rearm();
            auto me = UserModel::sharedUser();
            // Shows the comment under its row on the next redraw, even if the refresh below fails.
            // A successful refresh clears it in favour of the service's list.
            s->pendingComments[row].push_back(
                FriendFeedinfoModel::pendingComment(me->true_name.value_or(""), me->userId().value_or(""), comment));
            Toast::show(*s->view(), rewardMessage("评论成功", answer), 1.5, ToastPosition::Center);
        }
        if (!reopened) infocomment::parkBar(*s);
        s->sprite();
        s->refreshData();
    };
    infocomment::parkBar(*this);
    if (!record) {
        // The snapshot went while the member was typing: nothing is sent, and `done` is called
        // directly with the failure.
        done(Value(), FriendFeedinfoModel::refusedError("这条动态已不存在"));
        return true;
    }
    record->postBaskComment(comment, record->snapshotId(), done);
    baskDisplayTableView()->reloadData();
    return true;
}

}  // namespace kv

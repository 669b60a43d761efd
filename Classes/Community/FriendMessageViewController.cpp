/*
 * Loads the notices about the member's shares page by page, draws each as a row and opens the
 * share behind a tapped one. The first load, a pending marker file and a pull all lead to
 * uploadDataWithCreatTime; its answer changes messageListArray, reloads the table and then ends
 * the pull. A read mark in the user defaults, the time of the first notice on the latest first
 * page, goes out with later list and clear requests. isLoading decides whether a load shows the
 * overlay: viewDidLoad sets it, and a pull clears it.
 */
#include "Community/FriendMessageViewController.h"

#include "Comments/BaseCommentViewController.h"
#include "Community/CommunityViews.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CFileOperate.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/ShareDate.h"
#include "Foundation/Tool.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "Shell/UserModel.h"
#include "device/Analytics.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/UserDefaults.h"
#include "ui/Button.h"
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

constexpr char kPageName[] = "FriendMessageViewController";

std::string textOf(const Value& v) { return getRealString(v).stringValue(); }
std::string currentUserId() { return UserModel::sharedUser()->userId().value_or(""); }

}  // namespace

// --- The notice ---------------------------------------------------------------------------------------

FriendMessageUserModel::Ptr FriendMessageUserModel::allocWithNetDictionary(const Value& entry) {
    // The fields come from three levels of the entry: its own, userInfo and shareInfo. atMeNum and
    // relatedNum are not filled here; the list request hands those counts to its callback
    // separately.
    auto m = std::make_shared<FriendMessageUserModel>();
    m->content = textOf(entry["content"]);
    m->userImg = textOf(entry.valueForKeyPath("userInfo.usr_img"));
    m->nickName = textOf(entry.valueForKeyPath("userInfo.true_name"));
    m->userId = textOf(entry.valueForKeyPath("userInfo.userId"));
    m->firstImg = textOf(entry.valueForKeyPath("shareInfo.firstImg"));
    m->createTm = textOf(entry["createTm"]);
    m->keyWord = textOf(entry["keyWord"]);
    m->shareType = textOf(entry.valueForKeyPath("shareInfo.donationType"));
    m->messageTypeStr = textOf(entry["_type"]);
    return m;
}

Value FriendMessageUserModel::convertToDictionary() const {
    return Value::dictionary({{"userImg", Value(userImg)},
                              {"nickName", Value(nickName)},
                              {"content", Value(content)},
                              {"userId", Value(userId)},
                              {"firstImg", Value(firstImg)},
                              {"createTm", Value(createTm)},
                              {"atMeNum", Value(atMeNum)},
                              {"relatedNum", Value(relatedNum)},
                              {"shareType", Value(shareType)},
                              {"messageTypeStr", Value(messageTypeStr)}});
}

// The member's id is part of the key, so members sharing a device keep separate marks.
std::string FriendMessageUserModel::readMarkKey() { return kv::format("%@-%@", kReadMarkKey, currentUserId()); }

// Callers take an empty text as "no mark yet" and then leave the time fields out of the request.
std::string FriendMessageUserModel::readMark() { return UserDefaults::standard()->stringForKey(readMarkKey()); }

// The callback tells failure from emptiness: nullopt means refused or failed, an empty list means
// the service answered without notices. The two values are the atMeNum and relatedNum counts, and
// the last flag is success.
void FriendMessageUserModel::requestUserMessageListData(ListBlock finished, const Value& parameters) {
    if (currentUserId().empty()) {
        // Runs before the function returns, unlike an answer from the service.
        if (finished) finished(std::nullopt, Value(), Value(), false);
        return;
    }
    NetController::sharedNetController()->postType(
        ApiType::FriendNotices, parameters,
        [finished = std::move(finished)](const std::shared_ptr<NetConnection>& operation, const MappedValue& answer) {
            if (!finished) return;
            if (operation->error()) {
                finished(std::nullopt, Value(), Value(), false);
                return;
            }
            const Value& res = answer.value()["res"];
            std::vector<Ptr> notices;
            // An answer whose replies are missing or not an array counts as a successful empty
            // page.
            if (res["replies"].isArray())
                for (const Value& e : res["replies"].asArray()) notices.push_back(allocWithNetDictionary(e));
            finished(notices, res["atMeNum"], res["relatedNum"], true);
        });
}

void FriendMessageUserModel::removeNotificationAllDataFromViewWith(
    std::function<void(bool, const std::optional<Error>&)> finished) {
    if (currentUserId().empty()) {
        if (finished) finished(false, Error{"KovantoErrorDomain", 2, "请先登录"});
        return;
    }
    Value parameters = Value::dictionary({{"userId", Value(currentUserId())}});
    // One mark serves both times, as in the list request.
    if (const std::string mark = readMark(); !mark.empty()) {
        parameters.set("atMeTm", Value(mark));
        parameters.set("relatedTm", Value(mark));
    }
    NetController::sharedNetController()->postType(
        ApiType::ClearNotices, parameters,
        [finished = std::move(finished)](const std::shared_ptr<NetConnection>& operation, const MappedValue&) {
            if (!finished) return;
            if (auto error = operation->error()) {
                finished(false, error);
                return;
            }
            finished(true, std::nullopt);
        });
}

// --- The row ------------------------------------------------------------------------------------------

FriendMessageTableViewCell::FriendMessageTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    messageUserImage = std::make_shared<Button>(ButtonType::Custom);
    messageUserImage->setFrame({12, 11, 42, 42});
    // Half of the 42-point side, for a round portrait.
    messageUserImage->layer()->setCornerRadius(21);
    messageUserImage->setClipsToBounds(true);
    messageUserName = community::label({64, 12, 150, 21}, 13, Color::black());
    messageInform = community::label({64, 34, 140, 21}, 13, Color::gray());
    messageTime = community::label({0, 0, 50, 21}, 9, Color::lightGray());
    messageFirstImage = std::make_shared<ImageView>(Rect{254, 8, 50, 50});
    messageFirstImage->setClipsToBounds(true);
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{messageUserImage, messageUserName,
                                                                     messageInform, messageTime, messageFirstImage})
        contentView()->addSubview(v);
}

// Rows are reused, so each text and picture is set again here, including the empty ones.
void FriendMessageTableViewCell::setNotice(const FriendMessageUserModel& notice) {
    setBackgroundColor(community::pageBackground());
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundImageWithURL(messageUserImage, notice.userImg, ControlState::Normal, Image::named("img_master_big"));
    messageUserName->setText(notice.nickName);
    messageUserName->setFont(Font::named(community::kFontName, 13));
    std::string inform;
    if (notice.messageTypeStr == "NORMAL") inform = "评论了你的分享";
    else if (notice.messageTypeStr == "REPLY") inform = "在评论中@到了你";
    else if (notice.messageTypeStr == "APPLY") inform = "申请了你的分享";
    // An unknown kind shows no text rather than the previous row's.
    messageInform->setText(inform);
    const Rect f = messageInform->frame();
    // Measured against the fixed 140 by 21 rather than the current frame, so that a row shrunk for
    // a short text can grow again for a longer one.
    const Size fit = messageInform->sizeThatFits({140, 21});
    messageInform->setFrame({f.origin.x, f.origin.y, std::min(140.0, fit.width), std::min(21.0, fit.height)});
    const Rect g = messageInform->frame();
    // The time follows the fitted text: a text 90 wide starting at 64 puts it at 64 + 90 + 5 =
    // 159, two points higher than the text. The frame must therefore be read after the fitting
    // above.
    messageTime->setFrame({g.origin.x + g.size.width + 5, g.origin.y - 2, 50, 21});
    messageTime->setText(ShareDate::compareCurrentTime(Value(notice.createTm)).value_or(""));
    community::setSquareImageWithURL(messageFirstImage, notice.firstImg, Image::named("img_sharing_loading"));
}

// --- The page -----------------------------------------------------------------------------------------

std::shared_ptr<FriendMessageViewController> FriendMessageViewController::init() {
    return std::make_shared<FriendMessageViewController>();
}

// The table and the engine hold this page by raw pointer and may outlive it, so both are cut loose
// here.
FriendMessageViewController::~FriendMessageViewController() { community::detach(table_, pulling_); }

const std::shared_ptr<TableView>& FriendMessageViewController::sysMessageTableView() {
    // Built on first use and not yet added to the view; the first answer does that.
    if (!table_) {
        const Rect b = view()->bounds();
        table_ = community::plainTable({0, 0, b.size.width, b.size.height - 146}, this, this);
    }
    return table_;
}

const std::shared_ptr<PullingDelegate>& FriendMessageViewController::pullingDelegate() {
    // Asking for the engine also builds the table if needed. Direction 0 gives it both the header
    // and the footer.
    if (!pulling_) pulling_ = community::pullingFor(sysMessageTableView(), 0, this);
    return pulling_;
}

void FriendMessageViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(community::pageBackground());
    // Must be set before the request, which reads it to decide on the overlay.
    isLoading = true;
    uploadDataWithCreatTime(std::nullopt);
    const Rect b = view()->bounds();
    const double cut = Tool::DeviceSystemMajorVersion() < 7 ? 18 : 35;
    // From system version 7 the deductions are 44 + 47 + 20 + 35 = 146, the same as in the getter;
    // before it they are 129, so the table is 17 points taller.
    sysMessageTableView()->setFrame({0, 0, b.size.width, b.size.height - 44 - 47 - 20 - cut});
}

void FriendMessageViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    Analytics::shared()->beginLogPageView(kPageName);
    // Checked on each appearance, so notices pushed while the page was hidden are fetched when it
    // comes back.
    imageViewDotHidden();
}

void FriendMessageViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    Analytics::shared()->endLogPageView(kPageName);
}

void FriendMessageViewController::uploadDataWithCreatTime(const std::optional<std::string>& minTm) {
    auto user = UserModel::sharedUser();
    Value parameters = Value::dictionary({{"userId", Value(user->userId().value_or(""))},
                                          {"ticket", Value(user->ticket().value_or(""))},
                                          {"pageSize", Value("10")}});
    // Without a time the service is asked for the first page; with one, for the page after the
    // oldest notice shown.
    if (minTm) parameters.set("minTm", Value(*minTm));
    // The mark is read before the answer can replace it, so a first page is asked for with the
    // mark left by the previous one.
    if (const std::string mark = FriendMessageUserModel::readMark(); !mark.empty()) {
        parameters.set("atMeTm", Value(mark));
        parameters.set("relatedTm", Value(mark));
    }
    if (isLoading) overlay_ = ProgressOverlay::showAddedTo(*view(), true);
    // shared_from_this needs the page to be owned by a shared pointer, as init provides. The weak
    // reference lets an answer arriving after the page has gone be dropped.
    std::weak_ptr<FriendMessageViewController> weak =
        std::static_pointer_cast<FriendMessageViewController>(shared_from_this());
    const bool firstPage = !minTm;
    FriendMessageUserModel::requestUserMessageListData(
        [weak, firstPage](const std::optional<std::vector<FriendMessageUserModel::Ptr>>& notices, const Value&,
                          const Value&, bool) {
            auto self = weak.lock();
            if (!self) return;
            ProgressOverlay::hideFor(*self->view(), true);
            self->overlay_.reset();
            auto table = self->sysMessageTableView();
            // The superview test keeps later answers from adding the table again. It is added
            // after a failed load too, so the member can still pull to retry.
            if (!table->superview()) self->view()->addSubview(table);
            // A failed page keeps what is shown, and says it failed: an unchanged
            // or empty list alone would read as "no notices".
            if (!notices) Toast::show(*self->view(), kGeneralErrorText, 1.5, ToastPosition::Center);
            if (notices) {
                // A first page replaces the list and a later one is appended. Should viewDidLoad
                // and the marker file both start a first page, the second answer replaces the
                // first instead of doubling it.
                if (firstPage) self->messageListArray.clear();
                self->messageListArray.insert(self->messageListArray.end(), notices->begin(), notices->end());
                // An empty page, or a first notice without a time, leaves the old mark in place.
                // Older pages do not touch it, since their notices lie further back.
                if (firstPage && !self->messageListArray.empty() && !self->messageListArray.front()->createTm.empty())
                    UserDefaults::standard()->setObject(Value(self->messageListArray.front()->createTm),
                                                       FriendMessageUserModel::readMarkKey());
            }
            // Must follow the change to the list directly: cellForRow indexes it without a check
            // and relies on the table knowing the current row count.
            table->reloadData();
            self->pullingDelegate();
            // Ending the pull is queued separately, after the reload. The page may go away in
            // between, so it is locked again.
            dispatch::main([weak] {
                auto self = weak.lock();
                if (!self) return;
                self->reloading = false;
                self->pullingDelegate()->dataSourceDidFinishedLoading();
                // Counts failed loads as well as successful ones.
                ++self->loadsFinished;
            });
        },
        parameters);
}

void FriendMessageViewController::imageViewDotHidden() {
    CFileOperate files;
    const Value pending = files.getArrayFromFile(Value(kMarkerFile));
    // A non-empty marker array means unseen notices: the list is fetched again and the dot shown.
    // A missing or empty one hides the dot.
    if (pending.isArray() && !pending.empty()) {
        uploadDataWithCreatTime(std::nullopt);
        // Removed as soon as the request is started, so the next appearance neither reloads nor
        // shows the dot for the same push.
        files.deleteFilePath(Value(kMarkerFile));
        if (imageViewDot) imageViewDot->setHidden(false);
    } else if (imageViewDot) {
        imageViewDot->setHidden(true);
    }
}

long FriendMessageViewController::numberOfRows(TableView&, long) {
    return static_cast<long>(messageListArray.size());
}

std::string FriendMessageViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    // A row outside the list has no identity and gives an empty text.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(messageListArray.size())) return {};
    const auto& n = *messageListArray[static_cast<std::size_t>(indexPath.row)];
    // Joins sender, time, kind and keyWord, since one sender may have several notices:
    // "notice:7@300/REPLY/55".
    return "notice:" + n.userId + "@" + n.createTm + "/" + n.messageTypeStr + "/" + n.keyWord;
}

std::shared_ptr<TableViewCell> FriendMessageViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<FriendMessageTableViewCell>(
        table.dequeueReusableCell("FriendMessageTableViewCell"));
    if (!cell)
        cell = std::make_shared<FriendMessageTableViewCell>(TableViewCellStyle::Default, "FriendMessageTableViewCell");
    cell->setNotice(*messageListArray[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

void FriendMessageViewController::didSelectRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(messageListArray.size())) return;
    const auto& notice = messageListArray[static_cast<std::size_t>(indexPath.row)];
    auto share = std::make_shared<DonationModel>();
    // The tapped notice carries no full share, so a bare model with its id is handed to the detail
    // screen.
    share->itemLocalID = notice->keyWord;
    auto screen = moreShareDetailViewController::initWithItemModel(share);
    // Other share types keep the detail screen's own default.
    if (notice->shareType == "9") screen->setShareDetailType(BaseCommentViewController::kAuctionDetailType);
    // The page lives inside the container: its navigation controller pushes.

    NavigationController* nav = navigationController();
    // With no navigation controller here or on the parent, the tap does nothing.
    if (!nav && parentViewController()) nav = parentViewController()->navigationController();
    if (nav) nav->pushViewController(screen, true);
}

void FriendMessageViewController::scrollViewDidScroll(ScrollView& scrollView) {
    // Uses the field, not the getter: until the first answer there is no engine, and scrolling
    // should not build one.
    if (pulling_) pulling_->scrollViewDidScroll(scrollView);
}

void FriendMessageViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    if (pulling_) pulling_->scrollViewDidEndDragging(scrollView, willDecelerate);
}

bool FriendMessageViewController::reloadWithPullingType(int type) {
    reloading = true;
    // Cleared so that a pull, which has its own indicator, does not bring up the overlay as well.
    isLoading = false;
    std::weak_ptr<FriendMessageViewController> weak =
        std::static_pointer_cast<FriendMessageViewController>(shared_from_this());
    // The request is queued, so the engine gets its true result before any answer, even a refusal
    // given at once, can end the pull.
    dispatch::main([weak, type] {
        auto self = weak.lock();
        if (!self) return;
        if (type == 0) {
            self->uploadDataWithCreatTime(std::nullopt);
        } else if (self->messageListArray.empty()) {
            // With nothing shown there is no oldest time to continue from, so a footer pull asks
            // for the first page.
            self->uploadDataWithCreatTime(std::nullopt);
        } else {
            // The last entry's time is the continuation point: with 300, 200 and 100 shown, minTm
            // is 100.
            self->uploadDataWithCreatTime(self->messageListArray.back()->createTm);
        }
    });
    return true;
}

}  // namespace kv

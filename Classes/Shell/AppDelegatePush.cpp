// The application delegate's push dispatch: each payload's "msgType" decides
// between an alert that opens a screen, counters and notice files for the
// message centre and the community feed, a stored official-team message, or
// nothing. Payloads come from outside: every field is read for its kind, and a
// payload without what its type needs is ignored rather than half handled.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "Comments/WaitforCommentTableViewController.h"
#include "Community/MessageDetailViewController.h"
#include "Community/MessagePublicModel.h"
#include "Foundation/CFileOperate.h"
#include "Foundation/ShareDate.h"
#include "Foundation/SimplifyAlertView.h"
#include "Friends/FriendBookUserModel.h"
#include "ItemDetail/ApplyingDetailViewController.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Personal/AllMyShareViewController.h"
#include "Rewards/GradeUpdateView.h"
#include "Shell/AppDelegate.h"
#include "Shell/BadgeCounters.h"
#include "Shell/UserModel.h"
#include "Support/SupportScreens.h"
#include "device/SystemSound.h"
#include "foundation/Clock.h"
#include "foundation/DateFormatter.h"
#include "foundation/Dispatch.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"

namespace kv {

namespace {

constexpr SystemSoundID kNewMessageSound = 1002;
constexpr double kGradeBannerSeconds = 15.0;
constexpr long kCommunityTab = 1;
constexpr long kMessageTab = 2;

constexpr const char kPraiseNoticeFile[] = "praiseMessage.plist";
constexpr const char kFollowNoticeFile[] = "followNumber.plist";
constexpr const char kCommentNoticeFile[] = "friendmessage.plist";

// A payload field as text: a text as it is, a number as its decimal text;
// anything else (missing, null, a container) has none.
std::optional<std::string> textOf(const Value& value) {
    if (value.isString()) return value.asString();
    if (value.isNumber() && !value.isBool()) return value.stringValue();
    return std::nullopt;
}

// What a push with neither title nor message reads over 忽略 / 去看看.
constexpr char kWordlessPushText[] = "您有一条新消息";

// A payload text for an alert: a push of any length must not stall the layout.
std::optional<std::string> shownText(const Value& value) {
    std::optional<std::string> text = textOf(value);
    if (text) *text = cutForDisplay(*text);
    return text;
}

// The id of the thing a push concerns; empty when the payload has none.
std::string idOf(const Value& payload) {
    return textOf(payload["id"]).value_or("");
}

// A text that is all decimal digits (an optional sign) as an integer.
std::optional<long long> integerOf(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    std::size_t start = (*text)[0] == '-' || (*text)[0] == '+' ? 1 : 0;
    if (start == text->size() || text->size() - start > 18) return std::nullopt;
    for (std::size_t k = start; k < text->size(); ++k)
        if ((*text)[k] < '0' || (*text)[k] > '9') return std::nullopt;
    return std::stoll(*text);
}

// The property-list form of a payload: nulls have none, so they are left out
// (a notice file holding one could not be written at all).
Value withoutNulls(const Value& value) {
    if (value.isDictionary()) {
        Value copy = Value::dictionary();
        for (const auto& [key, element] : value.asDictionary())
            if (!element.isNilOrNull()) copy.set(key, withoutNulls(element));
        return copy;
    }
    if (value.isArray()) {
        Value copy = Value::array();
        for (const Value& element : value.asArray())
            if (!element.isNilOrNull()) copy.append(withoutNulls(element));
        return copy;
    }
    return value;
}

void playNewMessageSound() {
    if (Application::shared()->applicationState() == ApplicationState::Active)
        SystemSound::shared()->play(kNewMessageSound);
}

void showTabDot(AppDelegate& app, long index) {
    app.changeTabBarItemBadgeValueAs(Value(" "), index);
}

// Builds nothing itself: pushes the screen, animated, onto the selected tab's
// navigation controller; nothing when that tab holds none.
void openOnSelectedTab(AppDelegate& app, const std::shared_ptr<ViewController>& screen) {
    if (auto navigation = app.navigationController()) navigation->pushViewController(screen, true);
}

std::shared_ptr<DonationModel> shareRecord(const std::string& id) {
    auto share = std::make_shared<DonationModel>();
    share->itemLocalID = id;
    return share;
}

// Appends the payload to a notice file; with `once`, not when an equal one is there.
void appendNotice(const char* file, const Value& payload, bool once) {
    CFileOperate files;
    Value notices = files.getArrayFromFile(Value(file));
    if (!notices.isArray()) notices = Value::array();
    const Value notice = withoutNulls(payload);
    if (once) {
        for (const Value& stored : notices.asArray())
            if (stored == notice) return;
    }
    notices.append(notice);
    files.saveArrayToFile(notices, Value(file));
}

// The official-team record of a payload, built off the main thread.
std::shared_ptr<MessagePublicModel> teamRecord(const Value& payload, const std::string& deviceToken,
                                               const std::string& receivedAt) {
    auto record = MessagePublicModel::init();
    record->setKvTeamPublicMessage(payload);
    record->setIsSendSucceed(true);
    record->setMasterUserId(deviceToken);
    record->setTimeStamp(receivedAt);
    record->setKvteamAlert(textOf(payload.valueForKeyPath("aps.alert")).value_or(""));
    record->setKvteamBadge(textOf(payload.valueForKeyPath("aps.badge")).value_or(""));
    record->setKvteamSound(textOf(payload.valueForKeyPath("aps.sound")).value_or(""));
    record->setMessageContent(textOf(payload["content"]).value_or(""));
    record->setKvteamId(idOf(payload));
    record->setMsgType(textOf(payload["msgType"]).value_or(""));
    return record;
}

// The current member's official-team row shows the message: today's date
// and an unread mark.
void markTeamRow() {
    const std::string jid = UserDefaults::standard()->stringForKey(FriendBookUserModel::kTeamJidKey);
    FriendBookUserModel team;
    team.unreadMessageCount = "1";
    const std::string today = DateFormatter("yyyyMMdd").string(now());
    team.lastestMessageTimeStamp = today;
    team.UpdateInDatabase(today, toUpper(jid.substr(0, jid.find('@'))));
}

// Official-team and administrator messages: the record is built on a global
// queue; the database, notifications and badge are touched only on the main
// queue, in the order the pushes arrived (records built side by side may be
// ready the other way round).
void storeTeamMessage(AppDelegate& app, const Value& payload, bool administrator) {
    std::weak_ptr<AppDelegate> weak = app.weak_from_this();
    const std::string token = app.deviceToken;
    const std::string receivedAt = ShareDate::detailTimeStringFromDate(now());
    auto slot = std::make_shared<std::function<void()>>();
    app.pendingTeamStores_.push_back(slot);
    dispatch::global([weak, slot, payload, token, receivedAt, administrator] {
        std::shared_ptr<MessagePublicModel> record = teamRecord(payload, token, receivedAt);
        dispatch::main([weak, slot, record, payload, token, administrator] {
            auto self = weak.lock();
            if (!self) return;
            *slot = [weak, record, payload, token, administrator] {
                auto self = weak.lock();
                if (!self) return;
                // An empty token (none registered in this run) must not wipe the stored one.
                if (!token.empty()) UserDefaults::standard()->setObject(Value(token), "deviceTokenID");
                markTeamRow();
                if (!record->insertIntoPushDatabase()) return;
                record->selectPushDTB();
                if (administrator) record->insertIntoPushTeamDatabase(payload);
                auto& center = NotificationCenter::defaultCenter();
                for (const char* name :
                     {"chatBadgeNSNotification", "refreshCathDataNotification", "releflashTDataNotification"})
                    center.post(name, self.get());
                playNewMessageSound();
                showTabDot(*self, kMessageTab);
            };
            auto& pending = self->pendingTeamStores_;
            while (!pending.empty() && *pending.front()) {
                const auto store = std::move(*pending.front());
                pending.pop_front();
                store();
            }
        });
    });
}

std::shared_ptr<Timer>& gradeBannerTimer() {
    static std::shared_ptr<Timer> timer;
    return timer;
}

using Handler = std::function<void(AppDelegate&, const Value&)>;

template <class... Args>
Handler member(void (AppDelegate::*method)(const Value&, Args...), Args... args) {
    return [method, args...](AppDelegate& app, const Value& payload) { (app.*method)(payload, args...); };
}

const std::unordered_map<std::string, Handler>& dispatchTable() {
    static const std::unordered_map<std::string, Handler> table = [] {
        std::unordered_map<std::string, Handler> t;
        t["MSG"] = member(&AppDelegate::deCodingAPNSType_MSG);
        t["APP"] = t["TA"] = member(&AppDelegate::deCodingAPNSType_APP);
        t["FA"] = t["TAF"] = t["RS"] = member(&AppDelegate::deCodingAPNSType_SupplyFull);
        t["REQ"] = member(&AppDelegate::deCodingAPNSType_REQ);
        t["REQ_CFM"] = member(&AppDelegate::deCodingAPNSType_REQ_CFM);
        t["GRADE"] = member(&AppDelegate::deCodingAPNSType_GRADE_MSG);
        t["MSG_TEXT"] = t["MSG_TL"] = t["MSG_NEWS"] = member(&AppDelegate::deCodingAPNSType_KVTEAM);
        t["ADMIN_DEFINED"] = member(&AppDelegate::deCodingAPNSType_ADMIN);
        // Complaints and reports open at once, without the login gate.
        t["INFORM"] = [](AppDelegate& app, const Value&) {
            openOnSelectedTab(app, ComplainMessageViewController::initWithNibName(
                                       "ComplainMessageViewController", std::nullopt));
        };
        t["DONEINFORM"] = [](AppDelegate& app, const Value&) {
            openOnSelectedTab(app, ReportContents::init());
        };
        t["APPROVA_SHA"] = member(&AppDelegate::deCodingAPNSType_SHARE, 1);
        t["APPROVA_REQ"] = member(&AppDelegate::deCodingAPNSType_SHARE, 2);
        t["AUCTION"] = member(&AppDelegate::deCodingAPNSType_SHARE, 3);
        t["FB"] = member(&AppDelegate::deCodingAPNSType_FaceBook);
        t["OFFLINE"] = member(&AppDelegate::deCodingAPNSType_ShareOffLine);
        t["SSPRAISE"] = t["SSCOMMENT"] = member(&AppDelegate::praiseType_SNAPSHOT);
        t["FOLLOW"] = member(&AppDelegate::followType_SNAPSHOT);
        t["SHACOMMENT"] = t["FBCOMMENT"] = t["WISHCOMMENT"] = t["INFOCOMMENT"] =
            member(&AppDelegate::deCodingAPNSType_Comment);
        t["WS"] = member(&AppDelegate::deCodingAPNSType_WS);
        t["WR"] = member(&AppDelegate::deCodingAPNSType_WR);
        t["APPEAL"] = member(&AppDelegate::deCodingAPNSType_APPEAL);
        // "ALERT_MSG", "PASS_FRIEND", "AND_FRIEND", "APPROVA_SAI", "SNAPSHOT",
        // "ACT" and every other type are ignored.
        return t;
    }();
    return table;
}

}  // namespace

void AppDelegate::deCodingAPNSInfo(const Value& payload) {
    if (!payload.isDictionary()) return;
    const Value& type = payload["msgType"];
    if (!type.isString()) return;
    const auto& table = dispatchTable();
    const auto handler = table.find(type.asString());
    if (handler != table.end()) handler->second(*this, payload);
}

// ---- Alert and screens ----------------------------------------------------------------------

void AppDelegate::showAlertWithTitle(const Value& title, const Value& message,
                                     std::function<void()> mainThreadHandleBlock) {
    std::optional<std::string> heading = shownText(title);
    std::optional<std::string> words = shownText(message);
    // A push without words still offers to go and see; nothing failed, so it
    // must not read like a refusal.
    if (trimWhitespaceAndNewlines(heading.value_or("") + words.value_or("")).empty()) {
        heading = std::string();
        words = std::string(kWordlessPushText);
    }
    SimplifyAlertView::alertWithTitle(
        heading, words,
        [block = std::move(mainThreadHandleBlock)](long buttonIndex) {
            if (buttonIndex != 1) return;
            UserModel::sharedUser()->operationAuthorizeWithFinishBlock([block](bool authorized) {
                if (authorized && block) dispatch::main(block);
            });
        },
        "忽略", {Value("去看看")});
}

namespace {

// The alert of a push whose "去看看" opens a screen built by `make`.
void alertThenOpen(AppDelegate& app, const Value& payload,
                   std::function<std::shared_ptr<ViewController>()> make) {
    std::weak_ptr<AppDelegate> weak = app.weak_from_this();
    app.showAlertWithTitle(payload.valueForKeyPath("aps.alert"), payload["title"], [weak, make] {
        if (auto self = weak.lock()) openOnSelectedTab(*self, make());
    });
}

}  // namespace

void AppDelegate::deCodingAPNSType_APP(const Value& payload) {
    const std::string id = idOf(payload);
    if (id.empty()) return;
    const bool auction = payload["msgType"].asString() == "TA";
    alertThenOpen(*this, payload, [id, auction] {
        auto screen = moreShareDetailViewController::initWithItemModel(shareRecord(id));
        if (auction) screen->setShareDetailType(BaseCommentViewController::kAuctionDetailType);
        return screen;
    });
}

void AppDelegate::deCodingAPNSType_SupplyFull(const Value&) {
    showTabDot(*this, kMessageTab);
}

void AppDelegate::deCodingAPNSType_REQ(const Value& payload) {
    const std::string id = idOf(payload);
    if (id.empty()) return;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    showAlertWithTitle(payload.valueForKeyPath("aps.alert"), payload["title"], [weak, id] {
        auto self = weak.lock();
        if (!self) return;
        auto request = std::make_shared<RequestModel>();
        request->itemLocalID = id;
        // Onto the stack of the screen on top of the selected tab.
        auto current = self->currentViewController();
        if (NavigationController* navigation = current ? current->navigationController() : nullptr)
            navigation->pushViewController(ApplyingDetailViewController::initWithItemModel(request), true);
    });
}

void AppDelegate::deCodingAPNSType_REQ_CFM(const Value& payload) {
    deCodingAPNSType_SHARE(payload, 1);
}

void AppDelegate::deCodingAPNSType_SHARE(const Value& payload, int type) {
    const std::string id = idOf(payload);
    if (id.empty()) return;
    alertThenOpen(*this, payload, [id, type] {
        auto screen = moreShareDetailViewController::initWithItemModel(shareRecord(id));
        if (type == 3) screen->setShareDetailType(BaseCommentViewController::kAuctionDetailType);
        return screen;
    });
}

void AppDelegate::deCodingAPNSType_FaceBook(const Value& payload) {
    alertThenOpen(*this, payload, [] { return OurInfoPlateViewController::init(); });
}

void AppDelegate::deCodingAPNSType_ShareOffLine(const Value& payload) {
    alertThenOpen(*this, payload, [] { return AllMyShareViewController::initWithSelectController(0); });
}

void AppDelegate::deCodingAPNSType_WS(const Value& payload) {
    alertThenOpen(*this, payload, [] { return WaitSendViewController::init(); });
}

void AppDelegate::deCodingAPNSType_WR(const Value& payload) {
    alertThenOpen(*this, payload,
                  [] { return WaitforCommentTableViewController::initWithStyle(TableViewStyle::Plain); });
}

void AppDelegate::deCodingAPNSType_APPEAL(const Value& payload) {
    alertThenOpen(*this, payload, [] { return AppealContents::init(); });
}

// ---- Level upgrade ----------------------------------------------------------------------------

void AppDelegate::deCodingAPNSType_GRADE_MSG(const Value& payload) {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    showAlertWithTitle(payload.valueForKeyPath("aps.alert"), payload["title"], [weak] {
        if (auto self = weak.lock()) self->updataGradeAnimation();
    });
}

void AppDelegate::updataGradeAnimation() {
    GradeUpdateView::sharedInstance()->updataGrade();
    std::shared_ptr<Timer>& timer = gradeBannerTimer();
    if (timer) timer->invalidate();  // a later upgrade shows the banner its full time
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    timer = Timer::scheduled(kGradeBannerSeconds, false, [weak](Timer&) {
        if (auto self = weak.lock()) self->viewAnimaitonHide();
    });
}

void AppDelegate::viewAnimaitonHide() {
    GradeUpdateView::sharedInstance()->viewHide();
}

// ---- Letters and counters ---------------------------------------------------------------------

void AppDelegate::deCodingAPNSType_MSG(const Value& payload) {
    auto& center = NotificationCenter::defaultCenter();
    center.post("refreshDataMassages", this);
    MessageDetailCountData();
    auto thread = std::dynamic_pointer_cast<MessageDetailViewController>(currentViewController());
    if (thread) {
        const std::optional<long long> shown =
            thread->messageModel() ? integerOf(thread->messageModel()->id) : std::nullopt;
        const std::optional<long long> pushed = integerOf(textOf(payload["id"]));
        if (shown && pushed && *shown == *pushed) return;
        center.post("kRefreshMessageUnreadCountNotification", this, payload);
        return;
    }
    center.post("refreshDataMassageCount", this);
}

void AppDelegate::MessageDetailCountData() {
    BadgeCounters::increment(kLetterCounters, MessageDetailNewCount);
    NotificationCenter::defaultCenter().post("chatBadgeNSNotification", this);
    playNewMessageSound();
    showTabDot(*this, kMessageTab);
}

// ---- Notices ----------------------------------------------------------------------------------

void AppDelegate::praiseType_SNAPSHOT(const Value& payload) {
    appendNotice(kPraiseNoticeFile, payload, true);
    NotificationCenter::defaultCenter().post("refrashSharingView");
    playNewMessageSound();
    showTabDot(*this, kCommunityTab);
}

void AppDelegate::followType_SNAPSHOT(const Value& payload) {
    appendNotice(kFollowNoticeFile, payload, false);
    NotificationCenter::defaultCenter().post("followRefrashViewController");
    playNewMessageSound();
    showTabDot(*this, kCommunityTab);
}

void AppDelegate::deCodingAPNSType_Comment(const Value& payload) {
    appendNotice(kCommentNoticeFile, payload, false);
    NotificationCenter::defaultCenter().post("receiveRelativeMeNotificationKey", nullptr,
                                             Value::dictionary({{"receiveKey", Value(false)}}));
    showTabDot(*this, kMessageTab);
    playNewMessageSound();
}

// ---- Official team ------------------------------------------------------------------------------

void AppDelegate::deCodingAPNSType_KVTEAM(const Value& payload) {
    storeTeamMessage(*this, payload, false);
}

void AppDelegate::deCodingAPNSType_ADMIN(const Value& payload) {
    storeTeamMessage(*this, payload, true);
}

}  // namespace kv

/*
 * Keeps the member's record in step with the "User" table, the user defaults and the keychain. A
 * login answer fills the fields, then finishLogin saves the password and loginSucceed writes the
 * row and starts the chat; a later getter on the shared user finds that row again through the
 * cached login name. The gate lets a call pass when the shared user has a ticket, and otherwise
 * gathers the callers in one LoginSession for the login screen shown, which a LoginSessionCloser
 * ends. Logout asks the service first and clears the local session only when that worked.
 */
#include "Shell/UserModel.h"

#include <set>
#include <utility>

#include "Addresses/AddressModel.h"
#include "Addresses/DirectionModel.h"
#include "Community/XMPPDelegate.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ErrorText.h"
#include "Foundation/GlobalDataManager.h"
#include "Foundation/NetConnection.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Foundation/Tool.h"
#include "Shell/AppDelegate.h"
#include "Shell/CustomedNavigationBarViewController.h"
#include "Shell/LoginViewController.h"
#include "device/PushService.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/Keychain.h"
#include "foundation/Log.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "net/Reachability.h"
#include "ui/Toast.h"
#include "ui/Window.h"

namespace kv {

namespace {

// A text field that reads the null value as absent.
bool isAbsent(const BasicUserModel::Text& text) {
    return !text.has_value();
}

BasicUserModel::Text at(const Value& answer, std::string_view keyPath) {
    return textField(answer.valueForKeyPath(keyPath));
}

}  // namespace

// The gate callers that one shown login screen serves.
class UserModel::LoginSession {
  public:
    struct Caller {
        AuthorizeBlock result;
        Block closed;
    };

    // Passes the outcome of one login attempt to the callers. A false leaves the session open, so
    // the same caller can hear true after the next attempt.
    void report(bool success) {
        if (!open) return;
        // Set before the callers run and not cleared by a later false: from here on the gate puts
        // new calls into `later` instead of `callers`.
        if (success) succeeded = true;
        // A result may start another gate call; it joins this screen and hears later results.
        const std::size_t count = callers.size();
        // The count is taken beforehand, so a caller added during the round waits for the next
        // report; testing `open` stops the round when a result closes the session.
        for (std::size_t i = 0; i < count && open; ++i) {
            // A copy, because close() moves the callers away and destroys them, which could
            // otherwise happen to the very function that is running.
            AuthorizeBlock result = callers[i].result;
            if (result) result(success);
        }
    }

    void close() {
        if (!open) return;
        // Cleared before the closed blocks run, so a nested close() returns at once and no further
        // report gets through.
        open = false;
        std::vector<Caller> gone = std::move(callers);
        callers.clear();
        for (Caller& caller : gone) {
            if (caller.closed) caller.closed();
        }
    }

    std::vector<Caller> callers;
    // Gate calls that came after a successful login, while the screen was
    // leaving: they are decided again once it has gone.
    std::vector<Caller> later;
    // Weak because the screen's result block holds the session; a strong pointer back would keep
    // both alive for good.
    std::weak_ptr<LoginViewController> screen;
    bool open = true;
    bool succeeded = false;
};

// Ends a login session when its screen goes away, and also when the screen
// is destroyed without having said so, so that every gate caller hears the
// end exactly once.
class UserModel::LoginSessionCloser {
  public:
    LoginSessionCloser(std::weak_ptr<UserModel> owner, std::shared_ptr<LoginSession> session)
        : owner_(std::move(owner)), session_(std::move(session)) {}
    ~LoginSessionCloser() {
        // After a normal end() the session is already closed and nothing is posted. Otherwise the
        // end goes to the main queue with its own copies of both pointers, since this object is
        // gone by the time it runs.
        if (!session_->open) return;
        dispatch::main([owner = owner_, session = session_] { endSession(owner, session); });
    }
    // Destroying a copy would end a session whose screen is still up, hence no copies.
    LoginSessionCloser(const LoginSessionCloser&) = delete;
    LoginSessionCloser& operator=(const LoginSessionCloser&) = delete;

    void end() { endSession(owner_, session_); }

  private:
    // Detaches the session from its owner, tells the callers that the screen has closed, and only
    // then sends the `later` callers through the gate again. Each of those either finds a ticket
    // and hears true, or leads to a new login screen.
    static void endSession(const std::weak_ptr<UserModel>& weak,
                           const std::shared_ptr<LoginSession>& session) {
        if (!session->open) return;
        auto owner = weak.lock();
        if (owner && owner->loginSession_ == session) owner->loginSession_.reset();
        session->close();
        std::vector<LoginSession::Caller> later = std::move(session->later);
        session->later.clear();
        for (auto& caller : later) {
            if (owner)
                owner->operationAuthorizeWithFinishBlock(std::move(caller.result), std::move(caller.closed));
        }
    }

    std::weak_ptr<UserModel> owner_;
    std::shared_ptr<LoginSession> session_;
};

// --- Shared instance and lazy fields --------------------------------------------

std::shared_ptr<UserModel> UserModel::sharedUser() {
    return SharedInstance<UserModel>::get();
}

bool UserModel::isSharedUser() const {
    // Without creating it: a record compared while nobody asked for the shared user is not it.
    auto shared = SharedInstance<UserModel>::get();
    return shared.get() == this;
}

// An absent field on the shared user triggers a reload that replaces all the column fields, not
// just this one. If the row has no value either, the field stays absent and the next read queries
// the table again.
const BasicUserModel::Text& UserModel::userId() {
    if (isAbsent(userId_) && isSharedUser()) initWithUserFromDatabase();
    return userId_;
}

const BasicUserModel::Text& UserModel::userName() {
    if (isAbsent(userName_) && isSharedUser()) initWithUserFromDatabase();
    return userName_;
}

const BasicUserModel::Text& UserModel::ticket() {
    if (isAbsent(ticket_) && isSharedUser()) initWithUserFromDatabase();
    return ticket_;
}

// Takes the part before the colon: "chat:5222" gives "chat" here and "5222" from xmppServerPort,
// while "chat" alone gives no port.
BasicUserModel::Text UserModel::xmppServer() {
    if (isAbsent(xmppServerAddress) && isSharedUser()) initWithUserFromDatabase();
    if (!xmppServerAddress) return std::nullopt;
    const auto parts = split(*xmppServerAddress, ":");
    return parts.empty() ? Text() : Text(parts[0]);
}

BasicUserModel::Text UserModel::xmppServerPort() {
    if (isAbsent(xmppServerAddress) && isSharedUser()) initWithUserFromDatabase();
    if (!xmppServerAddress) return std::nullopt;
    const auto parts = split(*xmppServerAddress, ":");
    return parts.size() > 1 ? Text(parts[1]) : Text();
}

std::string UserModel::userPwd() {
    return Keychain::password(kQBKCKeyLoginUserPassword, kQBKCKeyServeiceName).value_or("");
}

bool UserModel::isCurrentAuthorized() {
    return ticket().has_value();
}

// Fields are listed by hand, so a new member field has to be added here to be carried over. Login
// name, signature and invite fields are not among them. The copy is a different object from the
// shared user, so its getters do not reload.
std::shared_ptr<UserModel> UserModel::copy() const {
    auto other = std::make_shared<UserModel>();
    other->sharingItems = sharingItems;
    other->applyingItems = applyingItems;
    other->userId_ = userId_;
    other->userName_ = userName_;
    other->ticket_ = ticket_;
    other->tm = tm;
    other->phone = phone;
    other->email = email;
    other->rank = rank;
    other->repution = repution;
    other->userLevel = userLevel;
    other->userImage = userImage;
    other->xmppServerAddress = xmppServerAddress;
    other->nickName = nickName;
    other->true_name = true_name;
    return other;
}

// --- The "User" row ---------------------------------------------------------------

void UserModel::initWithUserFromDatabase() {
    // Lets a getter called during the reload return the field as it stands. Without this, an
    // absent field read while the chat is brought up below would start the reload again, without
    // end.
    if (reloading_) return;
    reloading_ = true;
    const Value loginName = UserDefaults::standard()->objectForKey(kUserDefaultCachedLoginNameKey);
    Value row;
    // With no cached login name the table is not queried, and the null row then clears the column
    // fields.
    if (loginName.isString()) {
        const Array rows = ShareDatabaseManager::sharedDBManager()->queryEntity(
            tableName(), kv::format("where loginName = %@", sqlQuote(loginName)));
        if (!rows.empty()) row = rows.back();
    }
    setModelWithDatabaseDict(row);
    // Comes after the fields are filled, because connecting needs them, and before reloading_ is
    // cleared, so that reads made on the way do not reload.
    if (row.isDictionary()) getXmppServerConnected();
    reloading_ = false;
}

// A row that is no dictionary makes each of these fields absent, the ticket included, which is how
// a deleted row turns into a logged-out user.
void UserModel::setModelWithDatabaseDict(const Value& row) {
    auto column = [&row](const char* name) { return row.isDictionary() ? textField(row[name]) : Text(); };
    userId_ = column("userId");
    email = column("email");
    phone = column("phone");
    repution = column("repution");
    userLevel = column("userLevel");
    rank = column("rank");
    true_name = column("true_name");
    userImage = column("usr_img");
    ticket_ = column("ticket");
    tm = column("tm");
    // No account-name column: the shown name stands in for it after a reload.
    nickName = column("nickName");
    userName_ = column("nickName");
    succeedLoginUserName = column("loginName");
    signature = column("signature");
    xmppServerAddress = column("xmppServerAddress");
}

// The counterpart of setModelWithDatabaseDict; the column names must match there. Absent fields
// are left out of the row, except the chat server address, which is written as empty text.
Value UserModel::convertToDictForDatabase() const {
    Value row = Value::dictionary();
    auto put = [&row](const char* name, const Text& field) {
        if (field) row.set(name, *field);
    };
    put("userId", userId_);
    put("email", email);
    put("phone", phone);
    put("repution", repution);
    put("userLevel", userLevel);
    put("rank", rank);
    put("true_name", true_name);
    put("usr_img", userImage);
    put("ticket", ticket_);
    put("tm", tm);
    put("nickName", nickName);
    put("loginName", succeedLoginUserName);
    put("signature", signature);
    row.set("xmppServerAddress", xmppServerAddress.value_or(""));
    return row;
}

// Keeps one row per user id: an id already in the table is updated, a new one inserted, and a
// record without an id is not stored.
bool UserModel::insertIntoDatabase() {
    auto db = ShareDatabaseManager::sharedDBManager();
    const Array rows =
        db->queryEntity(tableName(), kv::format("where userId = %@", sqlQuote(Value(userId_.value_or("")))));
    if (!userId_) return false;
    if (!rows.empty()) return updataInDatabase();
    return db->insert(tableName(), convertToDictForDatabase());
}

// Rows are written by userId but reloaded by loginName, so a stored row needs both to be found
// again.
bool UserModel::updataInDatabase() {
    if (!userId_) return false;
    return ShareDatabaseManager::sharedDBManager()->update(
        tableName(), convertToDictForDatabase(), kv::format("where userId = %@", sqlQuote(*userId_)));
}

bool UserModel::deleteInDatabase() {
    if (!userId_) return false;
    return ShareDatabaseManager::sharedDBManager()->deleteRecord(
        tableName(), kv::format("where userId = %@", sqlQuote(*userId_)));
}

// --- Logins ------------------------------------------------------------------------

namespace {

// A login whose request failed, or whose record went away meanwhile: the
// failure (if any) is shown and `failed` called. Answers whether it was so.
bool loginFailed(NetConnection& operation, const MappedValue& result, bool recordGone,
                 const UserModel::Block& failed) {
    auto error = operation.error();
    // An answer that is no envelope (a bare list) names no member: logging
    // in nobody would be a failure shown as success.
    const bool noEnvelope = !error && !result.value().isDictionary();
    // Past this test the record is alive and the answer is a dictionary; both login callbacks rely
    // on that when they use `self` and read the key paths.
    if (!error && !noEnvelope && !recordGone) return false;
    // At most one tip appears, as noEnvelope excludes an error. A record that went away without an
    // error shows no tip, but `failed` still runs.
    if (error) Tool::showTipsOnViewWithText(error->localizedDescription);
    if (noEnvelope) Tool::showTipsOnViewWithText(kGeneralErrorText);
    if (failed) failed();
    return true;
}

}  // namespace

void UserModel::userLoginWithName(const std::string& name, const std::string& password, Block success,
                                  Block failed) {
    Value parameters = Value::dictionary({{"username", name},
                                          {"password", password},
                                          {"addr_max_tm", AddressModel::getLastestAddressUpdateTime()},
                                          {"token", GlobalDataManager::shared()->token()}});
    // Weak, so a pending request does not keep the record alive; loginFailed handles the case
    // where it has gone.
    std::weak_ptr<UserModel> weak = weak_from_this();
    NetController::sharedNetController()->postType(
        0, parameters,
        [weak, name, password, success = std::move(success), failed = std::move(failed)](
            const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            auto self = weak.lock();
            if (loginFailed(*operation, result, !self, failed)) return;
            const Value& answer = result.value();
            // The typed name goes into the record, and so into the row's loginName, as well as
            // into the user defaults. The two must be the same text, or a reload would not find
            // the row.
            self->succeedLoginUserName = name;
            auto defaults = UserDefaults::standard();
            defaults->setObject(Value(name), kUserDefaultCachedLoginNameKey);
            defaults->synchronize();

            self->takeLoginAnswer(answer);
            self->userName_ = at(answer, "res.user.username");
            self->finishLogin(password);
            if (success) success();
            // The request carried the time of the latest address update; this flag in the answer
            // decides whether the local region table is brought up to date.
            if (answer.valueForKeyPath("res.m_ugd_addr").boolValue()) updateLocalRegions();
        });
}

void UserModel::SNSToLoginWithDict(const Value& parameters, Block success, Block failed) {
    std::weak_ptr<UserModel> weak = weak_from_this();
    NetController::sharedNetController()->postType(
        106, parameters,
        [weak, success = std::move(success), failed = std::move(failed)](
            const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            auto self = weak.lock();
            if (loginFailed(*operation, result, !self, failed)) return;
            const Value& answer = result.value();
            self->takeLoginAnswer(answer);
            const Text name = at(answer, "res.user.username");
            // Here the name comes from the answer in lower case and serves as user name, login
            // name and cached key alike: "Sunny88" becomes "sunny88" in all three.
            self->userName_ = name ? Text(toLower(*name)) : Text();
            self->succeedLoginUserName = self->userName_;
            auto defaults = UserDefaults::standard();
            if (self->userName_) defaults->setObject(Value(*self->userName_), kUserDefaultCachedLoginNameKey);
            defaults->synchronize();

            const Value& isNew = answer.valueForKeyPath("res.user.isNewUser");
            // Only a non-empty string changes the flag; with anything else isNewUser keeps the
            // value it had.
            if (isNew.isString() && !isNew.asString().empty()) self->isNewUser = isNew.boolValue();
            self->finishLogin(kSNSLoginPlaceholderPassword);
            if (success) success();
        });
}

// Overwrites the fields without looking at their old values, so what an earlier login left in them
// does not survive. Nothing is stored yet; that happens in loginSucceed.
void UserModel::takeLoginAnswer(const Value& answer) {
    ticket_ = at(answer, "res.ticket");
    userId_ = at(answer, "res.user.userid");
    tm = at(answer, "res.tm");
    inviteCode = at(answer, "res.user.inviteCode");
    hasWritedCode = at(answer, "res.user.hasWritedCode");
    email = at(answer, "res.user.email");
    phone = at(answer, "res.user.phone");
    rank = at(answer, "res.user.rank");
    repution = at(answer, "res.user.reputation");
    userLevel = at(answer, "res.user.userLevelDetail.level");
    true_name = at(answer, "res.user.true_name");
    // The real name is stored as nickName, from which a reload fills userName_. A member with user
    // name "sun88" and real name "Sunny" is "sun88" right after a password login and "Sunny" once
    // reloaded.
    nickName = true_name;
    userImage = at(answer, "res.user.usr_img");
    xmppServerAddress = at(answer, "res.server");
    signature = at(answer, "res.user.declaration");
}

// The password has to be in the keychain before loginSucceed, because the chat bring-up there
// reads it back to authenticate.
void UserModel::finishLogin(const std::string& password) {
    // A keychain failure costs only the chat authentication.
    (void)Keychain::setPassword(password, kQBKCKeyLoginUserPassword, kQBKCKeyServeiceName);
    loginSucceed();
    if (auto cache = CUserInfoDTO::instance()) cache->deleteAllArray();
}

// Expects the login answer in the fields already: the user id is compared with the last member's,
// and the ticket becomes a default header before the address request goes out.
void UserModel::loginSucceed() {
    clearUserCachedData();
    NetController::sharedNetController()->client().setDefaultHeader("ticket", ticket_);
    GlobalDataManager::shared()->resetUserLocation();
    // Stored before the shared user is asked below, since that user fills absent fields from this
    // row.
    insertIntoDatabase();
    // Drops the earlier connection first; a stream still authenticated for the previous member
    // would make getXmppServerConnected do nothing.
    XMPPDelegate::shared()->disconnect();
    getXmppServerConnected();
    sharedUser()->getDefaultUserCachedAddress();
    PushService::shared()->setTags({kPushNoticeTag}, sharedUser()->userId().value_or(""));
}

void UserModel::getDefaultUserCachedAddress() {
    // Sent from the main thread: the request itself runs on the network
    // worker, and the API client is driven from the main thread only.
    const Value parameters = Value::dictionary({{"userId", Value(userId().value_or(""))},
                                                {"ticket", Value(ticket().value_or(""))},
                                                {"sPage", Value("1")},
                                                {"pageSize", Value("1")}});
    DirectionModel::getUserAddressListDict(parameters, nullptr);
}

void UserModel::updateLocalRegions() {
    // A failed request delivers no rows, so the flag is not looked at.
    AddressModel().upgradeLocalAddressFinished([](bool, const Value& answer) { AddressModel::applyRegionUpdate(answer); });
}

// Compares the new id with the one recorded at the last login. With "41" recorded, a login as "41"
// returns early and keeps the cached values, while a login as "57" removes the address and contact
// keys. With nothing recorded the id is just noted and no key is removed.
void UserModel::clearUserCachedData() {
    auto defaults = UserDefaults::standard();
    const Value last = defaults->objectForKey(kLastLoginUserIdPlistCacheKey);
    const std::string id = userId_.value_or("");
    if (last.isString() && !last.asString().empty()) {
        if (last.asString() == id) return;
        for (const char* key :
             {"kCachedProvinceIdKey", "kCachedProvinceNameKey", "kCachedCityIdKey", "kCachedCityNameKey",
              "kCachedDistrictIdKey", "kCachedDistrictNameKey", "kCachedContactPhone", "kCachesDetailAddress",
              "kCachedUserPhoneNumberAtSelectStore"})
            defaults->removeObjectForKey(key);
        defaults->setObject(Value(sharedUser()->userId().value_or("")), kLastLoginUserIdPlistCacheKey);
        defaults->removeObjectForKey("phone");
        defaults->removeObjectForKey("receiveName");
        // The last member's addresses are not the new one's to send to.
        DirectionModel::forgetDefaultAddress();
        DirectionModel::forgetReceiverAddress();
    } else {
        defaults->setObject(Value(id), kLastLoginUserIdPlistCacheKey);
    }
    defaults->synchronize();
}

// Takes the connection one step further according to its state: a disconnected stream is
// connected, a connected one without authentication is authenticated, and one that is busy or
// finished is left alone. That makes repeated calls from the gate and the reload harmless to a
// running connection.
void UserModel::getXmppServerConnected() {
    auto chat = XMPPDelegate::shared();
    if (!chat->xmppStream()) chat->setupStream();
    auto stream = chat->xmppStream();
    if (stream->isDisconnected() && !stream->isConnecting()) {
        chat->connect();
        return;
    }
    if (stream->isConnected() && !stream->isAuthenticated() && !stream->isAuthenticating()) {
        // Without a readable password the stream stays connected but not authenticated.
        if (auto password = Keychain::password(kQBKCKeyLoginUserPassword, kQBKCKeyServeiceName))
            (void)stream->authenticateWithPassword(*password);
    }
}

// --- Login gate, ticket reset, logout -------------------------------------------------

void UserModel::operationAuthorizeWithFinishBlock(AuthorizeBlock completion, Block loginScreenClosed) {
    // The shared user's ticket decides, whichever record the gate is called on. Reading it may
    // reload the stored row, so a member who logged in during an earlier run passes without a
    // login screen.
    if (!sharedUser()->ticket()) {
        presentModalLoginViewControllerWithFinishedBlock(std::move(completion), std::move(loginScreenClosed));
        return;
    }
    getXmppServerConnected();
    if (completion) completion(true);
}

void UserModel::operationAuthorizeWithFinishBlockShowHUDView(AuthorizeBlock completion,
                                                             const std::shared_ptr<View>&) {
    operationAuthorizeWithFinishBlock(std::move(completion));
}

void UserModel::operationAuthorizeWithFinishBlockShowHUDViewShouldCheckReachbility(
    AuthorizeBlock completion, const std::shared_ptr<View>& view, bool shouldCheckReachbility) {
    if (shouldCheckReachbility &&
        !NetController::sharedNetController()->kovantoServerReachability()->isReachable()) {
        auto app = AppDelegate::shared();
        if (app->window)
            Toast::show(*app->window, "亲，貌似网络已经断开了哦，请检查先~~", 0.5, ToastPosition::Center);
        if (completion) completion(false);
        return;
    }
    // Both branches end in the same gate, and neither passes a block for the closing of the
    // screen.
    if (view) {
        operationAuthorizeWithFinishBlockShowHUDView(std::move(completion), view);
    } else {
        operationAuthorizeWithFinishBlock(std::move(completion));
    }
}

void UserModel::presentModalLoginViewControllerWithFinishedBlock(AuthorizeBlock completion,
                                                                 Block loginScreenClosed) {
    std::weak_ptr<UserModel> weak = weak_from_this();
    // Session and screen are handled on the main queue. If the record has gone by the time this
    // runs, no screen is shown.
    dispatch::main([weak, completion = std::move(completion),
                    closed = std::move(loginScreenClosed)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        if (self->loginSession_ && self->loginSession_->open) {
            // Before a success the caller joins those who hear the next report. After one there
            // may be no further report, so it waits in `later` until the screen has gone.
            auto& list =
                self->loginSession_->succeeded ? self->loginSession_->later : self->loginSession_->callers;
            list.push_back({std::move(completion), std::move(closed)});
            return;
        }
        auto session = std::make_shared<LoginSession>();
        session->callers.push_back({std::move(completion), std::move(closed)});
        self->loginSession_ = session;

        auto login =
            LoginViewController::initWithResultBlock([session](bool success) { session->report(success); });
        // The closer is shared because std::function needs a copyable callable and the closer
        // cannot be copied. It lives as long as this block, so a screen destroyed without calling
        // it still ends the session.
        login->closedBlock = [closer = std::make_shared<LoginSessionCloser>(weak, session)] {
            closer->end();
        };
        session->screen = login;
        auto navigation = CustomedNavigationBarViewController::initWithRootViewController(login);
        auto app = AppDelegate::shared();
        navigation->setDelegate(app.get());

        // Over whatever the root shows already (an alert screen, a picker).
        std::shared_ptr<ViewController> presenter = app->window ? app->window->rootViewController() : nullptr;
        // Climbs to the topmost screen: with an alert over the root, the login is presented from
        // the alert, since a controller that already presents one cannot present another.
        while (presenter && presenter->presentedViewController())
            presenter = presenter->presentedViewController();
        if (!presenter || !presenter->presentViewController(navigation, true)) {
            logWarn("the login screen could not be presented");
            // Dropping the block destroys the closer while the session is open, which posts an end
            // to the main queue; that end finds the session closed below and does nothing.
            login->closedBlock = {};
            if (self->loginSession_ == session) self->loginSession_.reset();
            // Must come before close(), because a closed session no longer reports and the callers
            // would miss the false.
            session->report(false);
            session->close();
        }
    });
}

std::shared_ptr<LoginViewController> UserModel::presentedLoginViewController() const {
    return loginSession_ && loginSession_->open ? loginSession_->screen.lock() : nullptr;
}

void UserModel::resetUserTicket() {
    // Clearing the field alone would not last: the next ticket() on the shared user would read the
    // ticket back from the row. The row is therefore deleted too, while userId_ is still there to
    // name it.
    ticket_.reset();
    deleteInDatabase();
    XMPPDelegate::shared()->disconnect();
    auto defaults = UserDefaults::standard();
    defaults->removeObjectForKey(kCachedUserLocationCoordinateKey);
    defaults->synchronize();
}

void UserModel::logoutWithFinishedBlock(FlagErrorBlock finish) {
    auto shared = sharedUser();
    Value parameters = Value::dictionary();
    // Ticket and id come from the shared user, through the getters that reload; a value still
    // absent is left out of the request.
    if (const auto& ticket = shared->ticket()) parameters.set("ticket", *ticket);
    if (const auto& id = shared->userId()) parameters.set("userId", *id);
    std::weak_ptr<UserModel> weak = weak_from_this();
    NetController::sharedNetController()->postType(
        44, parameters,
        [weak, finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation,
                                           const MappedValue&) {
            if (auto error = operation->error()) {
                if (finish) finish(false, error);
                return;
            }
            // Runs before anything is cleared, so the block can still read the ticket and the user
            // id of the session that is ending.
            if (finish) finish(true, std::nullopt);
            auto self = weak.lock();
            if (!self) return;
            XMPPDelegate::shared()->disconnect();
            self->resetUserTicket();
            // Only after resetUserTicket, whose row deletion needs the id and does nothing without
            // it.
            self->userId_.reset();
            // A member who logs out leaves no password behind on the device.
            (void)Keychain::deletePassword(kQBKCKeyLoginUserPassword, kQBKCKeyServeiceName);
        });
}

void UserModel::logout() {
    // With an empty block nobody hears the result; if the request fails, the member simply stays
    // logged in.
    logoutWithFinishedBlock({});
}

}  // namespace kv

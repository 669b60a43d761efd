// The logged-in member and the session: the shared current user reloaded
// from the "User" table, the logins, the login gate, logout and the member
// operations on the API. The same class is also the record of other members
// (an item's owner, a member in a list); those never reload anything.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Shell/BasicUserModel.h"
#include "foundation/Error.h"
#include "foundation/Value.h"
#include "ui/Image.h"

namespace kv {

class ItemModel;
class LoginViewController;
class View;

// The keychain item of the last login, and the password that stands for it
// after a social-platform login.
inline constexpr const char* kQBKCKeyLoginUserPassword = "kQBKCKeyLoginUserPassword";
inline constexpr const char* kQBKCKeyServeiceName = "kQBKCKeyServeiceName";
inline constexpr const char* kSNSLoginPlaceholderPassword = "plumvex";
// User defaults: the login name of the last successful login (never removed),
// and the member who last logged in on this device.
inline constexpr const char* kUserDefaultCachedLoginNameKey = "kUserDefaultCachedLoginNameKey";
inline constexpr const char* kLastLoginUserIdPlistCacheKey = "kLastLoginUserIdPlistCacheKey";
// The push-service tag every member carries.
inline constexpr const char* kPushNoticeTag = "kovanto_notice";

class UserModel : public BasicUserModel, public std::enable_shared_from_this<UserModel> {
  public:
    using AuthorizeBlock = std::function<void(bool)>;
    using Block = std::function<void()>;
    using ErrorBlock = std::function<void(const std::optional<Error>& error)>;
    using FlagErrorBlock = std::function<void(bool success, const std::optional<Error>& error)>;
    using AnswerBlock = std::function<void(const Value& answer, const std::optional<Error>& error)>;
    using FlagValueBlock = std::function<void(bool success, const Value& value)>;
    using FlagBlock = std::function<void(bool success)>;
    // (YES, the shares newest first, "") or (NO, {}, the error's description).
    using DonationsBlock =
        std::function<void(bool success, const std::vector<std::shared_ptr<ItemModel>>& items,
                           const std::string& errorDescription)>;

    // The one current user of the process.
    static std::shared_ptr<UserModel> sharedUser();
    bool isSharedUser() const;

    // A member record of this class from an API answer (see BasicUserModel).
    static std::shared_ptr<UserModel> allocWithNetDictionary(const Value& dictionary) {
        return BasicUserModel::allocWithNetDictionary<UserModel>(dictionary);
    }

    // --- Session fields ------------------------------------------------------------
    // On the shared user only, an absent id, name or ticket is first reloaded
    // from the stored row; on every other record these are plain getters.
    using BasicUserModel::userId;
    using BasicUserModel::userName;
    const Text& userId() override;
    const Text& userName() override;
    const Text& ticket();
    const Text& ticket() const { return ticket_; }
    void setTicket(Text ticket) { ticket_ = std::move(ticket); }
    // Host and port of xmppServerAddress ("host:port"); absent when it has none.
    Text xmppServer();
    Text xmppServerPort();
    // The keychain item's password; "" when it cannot be read.
    static std::string userPwd();
    // YES when a ticket is present (after the reload, on the shared user).
    bool isCurrentAuthorized();

    Array sharingItems;
    Array applyingItems;
    Text tm;
    Text succeedLoginUserName;
    Text createTm;
    Text fromCity;
    bool isNewUser = false;
    Text inviteCode;
    Text hasWritedCode;
    Text ownerBean;
    Text xmppServerAddress;

    // A copy of the record's shown and session values (always a UserModel).
    std::shared_ptr<UserModel> copy() const;

    // --- The "User" row ------------------------------------------------------------
    static const char* tableName() { return "User"; }
    // Reloads the row of the cached login name (the last row when there are
    // several); with none every column field becomes absent. A found row
    // brings up the chat connection.
    void initWithUserFromDatabase();
    void setModelWithDatabaseDict(const Value& row);
    Value convertToDictForDatabase() const;
    bool insertIntoDatabase();
    bool updataInDatabase();
    bool deleteInDatabase();

    // --- Logins ----------------------------------------------------------------
    // Password login (API type 0). On failure a short tip with the error and
    // `failed`; nothing changes. On success the session is stored, then `success`.
    void userLoginWithName(const std::string& name, const std::string& password, Block success, Block failed);
    // Social-platform login (API type 106) with the parameters the login screen built.
    void SNSToLoginWithDict(const Value& parameters, Block success, Block failed);
    // What every successful login does after storing the answer.
    void loginSucceed();
    // Forgets the previous member's cached address values when another member logs in.
    void clearUserCachedData();
    // Fetches the member's first address, so the address request keeps the
    // default address in user defaults; its answer is not looked at.
    void getDefaultUserCachedAddress();
    // Brings the local region table up to date with the service's changes
    // (after a password login whose answer asks for it).
    static void updateLocalRegions();
    // Brings up the chat connection for the current user, as far as its state allows.
    void getXmppServerConnected();

    // --- Login gate, ticket reset, logout ---------------------------------------
    // With a ticket: the chat connection is requested and the completion runs
    // with YES before this returns. Without one the login screen is presented
    // on a later pass of the main queue and reports to the completion, maybe
    // several times (NO after a failed attempt, YES after a success, NO on
    // cancel). `loginScreenClosed` runs once when that screen goes away.
    // A gate call while a login screen is shown joins that same screen; one
    // that comes after its successful login, while it leaves, is decided
    // again once it has gone.
    void operationAuthorizeWithFinishBlock(AuthorizeBlock completion, Block loginScreenClosed = {});
    // The same; the view is not used.
    void operationAuthorizeWithFinishBlockShowHUDView(AuthorizeBlock completion,
                                                      const std::shared_ptr<View>& view);
    // With `shouldCheckReachbility` and no network: a short message and NO at once.
    void operationAuthorizeWithFinishBlockShowHUDViewShouldCheckReachbility(AuthorizeBlock completion,
                                                                            const std::shared_ptr<View>& view,
                                                                            bool shouldCheckReachbility);
    void presentModalLoginViewControllerWithFinishedBlock(AuthorizeBlock completion,
                                                          Block loginScreenClosed = {});
    // The login screen now shown by the gate; nullptr when none is.
    std::shared_ptr<LoginViewController> presentedLoginViewController() const;

    // The local end of the session: no ticket, the row deleted, chat
    // disconnected, the cached position forgotten.
    void resetUserTicket();
    // API type 44; on error (NO, error) and the session stays; on success
    // (YES, none) first, then the session ends locally and the keychain item
    // is removed.
    void logoutWithFinishedBlock(FlagErrorBlock finish);
    void logout();

    // --- Member operations (API) ---------------------------------------------------
    // Profile change (API type 26) after the avatar upload; values that are
    // absent or empty are not sent. Completion(none) on success.
    void updateUserAvatar(ImagePtr avatar, Text nickName, Text inviteCode, Text telephoneNum,
                          Text declaration, ErrorBlock finish);
    void updateUserAvatarNickNameDeclaration(ImagePtr avatar, Text nickName, Text declaration,
                                             ErrorBlock finish);
    void updateUserAvatarNickNameTelephoneNum(ImagePtr avatar, Text nickName, Text telephoneNum,
                                              ErrorBlock finish);

    // A letter (API type 22) to the member of this record, maybe about an item.
    void sendMessage(const std::string& text, const std::string& title,
                     const std::shared_ptr<ItemModel>& item, FlagBlock finish);
    void sendMessage(const std::string& text, const std::string& title, FlagBlock finish);
    // A letter to the member `toUser`, with a kind and id of its own.
    static void sendMessage(const std::string& text, const std::string& toUser, const std::string& title,
                            const Text& kind, const Text& id, FlagBlock finish);

    // Sent to the current user: whether `other` is a friend (API type 46).
    void queryIsFriend(const std::shared_ptr<BasicUserModel>& other, ErrorBlock finish);
    static void fetchUserReportWithId(const std::string& userId, AnswerBlock finish);
    static void fetchAddPointBySignin(AnswerBlock finish);
    // This member's shares (API type 2); state -1 sends no state.
    void getMyDonationsWithState(int state, int pageSize, int pageCount, DonationsBlock finish);
    void getMyDonationsWithPageSize(int pageSize, int pageCount, DonationsBlock finish);
    void getPersonActivityNumFinishedBlock(FlagValueBlock finish);
    void getPersonActivityLastTm(const std::string& otherUserId, const std::string& pageSize,
                                 FlagValueBlock finish);
    void getChannleIntroduceInformation(const std::string& channelId, FlagValueBlock finish);

  protected:
    bool isKindOfMyClass(const BasicUserModel& other) const override { return sameKind<UserModel>(other); }

  private:
    class LoginSession;
    class LoginSessionCloser;

    // Sets the profile fields of an API type 26 answer and stores the row.
    void takeProfileAnswer(const Value& res, bool withPhone);
    void postProfile(ImagePtr avatar, Value parameters, bool withPhone, ErrorBlock finish);
    // Sets the member fields both login answers (API types 0 and 106) carry;
    // the user name each login takes its own way.
    void takeLoginAnswer(const Value& answer);
    // A login's last steps: the password for the chat, the logged-in state,
    // the user-info cache emptied.
    void finishLogin(const std::string& password);

    Text ticket_;
    // A reload is under way (the chat bring-up it starts reads the fields again).
    bool reloading_ = false;
    std::shared_ptr<LoginSession> loginSession_;
};

}  // namespace kv

// The record of one wish as the wish lists and the wish detail show it, and
// the gateway to the wish requests: the list of all members' wishes (with a
// cache file per list), one wish's detail, its comments, a member's wishes,
// the wishes a member helps, finishing or cancelling a wish and following it.
//
// Every request completes its block exactly once on the main queue. A
// request that cannot be built (nobody logged in, no wish id, a later page
// without a paging key) sends nothing and completes at once with a failure.
// Texts stay as the service sent them; an unset field is the empty text.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Record.h"
#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class ItemModel;

class WishTableListModel : public Record, public std::enable_shared_from_this<WishTableListModel> {
  public:
    using Records = std::vector<std::shared_ptr<WishTableListModel>>;
    // New records and whether the request succeeded; on failure the error
    // (absent when the request was refused before sending).
    using ListBlock = std::function<void(const Records& records, bool success)>;
    using FlagBlock = std::function<void(bool success)>;
    using FlagErrorBlock = std::function<void(bool success, const std::optional<Error>& error)>;

    // The answers' row shapes differ in what they read (see fromRow).
    enum class RowKind { List, Member, Detail };

    static constexpr const char* kListPageSize = "20";
    static constexpr const char* kMemberPageSize = "10";
    static constexpr const char* kCommentPageSize = "10";

    static std::shared_ptr<WishTableListModel> init() { return std::make_shared<WishTableListModel>(); }
    void setRequestId(std::string id) { requestId = std::move(id); }

    // One wish row ("wishSimpleInfo", "userInfo", "extWisherInfo",
    // "relateToWish", "helperInfo") read into a new record.
    static std::shared_ptr<WishTableListModel> fromRow(const Value& row, RowKind kind);
    // The record's text and dictionary fields under their names, unset ones left out.
    Value convertToDictionary() const;
    std::string description() const;

    // --- Class queries ------------------------------------------------------------------
    // API 132. `isRequest` "0" always asks the service; anything else answers
    // at once from the cache file `name` when it holds rows. Only a first
    // page (empty `minTm`) replaces the cache file.
    static void requestWishList(const std::string& minTm, const std::string& lastTime, const std::string& state,
                                const std::string& name, const std::string& isRequest, ListBlock finish);
    // API 136: one record, read with the detail's extra fields.
    static void requestWishDetailWishID(const std::string& wishId, ListBlock finish);
    // API 40: one record carrying the page's `comments` and `commentNum`.
    static void requestWishDetailWishID(const std::string& wishId, const std::string& type, long sPage,
                                        ListBlock finish);
    // API 139 and 144; a failure is shown in the API client's alert.
    static void requestPersonWishDetailWithUserID(const std::string& userId, const std::string& minTm,
                                                  const std::string& state, ListBlock finish);
    static void requestPersonHelpWishDetailWithUserID(const std::string& userId, const std::string& minTm,
                                                      const std::string& state, ListBlock finish);

    // --- Operations on the record -----------------------------------------------------
    // API 25: finish ("2") or cancel ("3") the wish; a failure comes with
    // its error, so the member can be told why.
    void cancelPublicType(const std::string& type, const std::string& state, const std::string& publicId,
                          FlagErrorBlock finish);
    // API 54 while not followed, 55 while followed; `isFocused` follows success.
    void focuseActiontype(const std::string& type, const std::string& wishId, const std::string& wishUserId,
                          FlagErrorBlock finish);

    // --- Fields -------------------------------------------------------------------------
    std::string requestId, title, story, state, rewardBean, icon, type, updateTm;
    Value imgs, WishimgsArr;
    std::string userid, username, true_name, usr_img;
    std::string fromCity, isAvoidAudit, points, reputation, declaration, flowers, userLevel, userType;
    Value userLevelDetail;
    std::string commentNum, newrequestNum, praiseNum, isParise;
    std::string help_img;
    std::shared_ptr<ItemModel> helpInfoModel;
    Value comments;
    bool isFocused = false;
    bool falseHeadImageShow = false;
    std::string focuseCreateTm;
    // Declared by the record; nothing fills or reads them on a wish.
    std::string payFocuseUserId, storeName, storeId, req_counts;
    std::shared_ptr<ItemModel> focusedItem;
    Value commentDic;

    // The pictures as a list of texts (the detail's, else the row's).
    std::vector<std::string> pictureAddresses() const;
    bool isPraised() const;
    bool isWishedByCurrentUser() const;
};

}  // namespace kv

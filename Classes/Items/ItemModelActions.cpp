// The item record's actions (praise, follow, answering a request, cancel,
// move to top), its comment paging and the lists of a member's requests.
#include "Addresses/ItemAddressModel.h"
#include "Foundation/ActionPropModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Foundation/Tool.h"
#include "Items/ItemModel.h"
#include "Items/ShareModel.h"
#include "Shell/UserModel.h"

namespace kv {

namespace {

constexpr const char* kIncompleteAddressTip = "地址填写不完整";
constexpr const char* kNoHookText = "该内容不支持此操作";

// Returns the member id, or nothing when the stored id has no text, so the guarded requests below
// need only test for presence before they dereference it.
items::Text currentUserId() { return ItemModel::currentMemberId(); }

// A missing ticket does not hold a request back: the "ticket" key still goes out, without a value
// of its own. The guards below therefore test the member id, not the ticket.
Value currentTicket() { return Value(UserModel::sharedUser()->ticket().value_or("")); }

}  // namespace

// --- Praise and follow --------------------------------------------------------------

void ItemModel::praiseAction(int apiType, const std::string& type, FlagErrorBlock finish) {
    // Sends the request and changes the record only once the service has accepted it. Praise
    // counts up; every other apiType passed in takes the branch that withdraws the praise, so only
    // the matching pair of types belongs here.
    Value parameters = Value::dictionary(
        {{"userId", items::textValue(currentUserId())}, {"type", type}, {"key", items::textValue(actionKey())}});
    // The callback holds a shared pointer because the answer may arrive after the caller has let
    // the record go. This needs a record that is already owned by a shared_ptr.
    auto self = shared_from_this();
    NetController::sharedNetController()->postType(
        apiType, parameters,
        [self, apiType, finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            // A failed request leaves praise, praiseNum and displayPariseMessage as they were, so
            // there is nothing to roll back.
            if (auto error = operation->error()) {
                if (finish) finish(false, error);
                return;
            }
            if (apiType == ApiType::Praise) {
                self->praise = true;
                // The count is adjusted locally rather than read from the answer: 4 becomes 5
                // after a praise and 4 again after taking it back, while a withdrawal at 0 stays
                // at 0.
                self->praiseNum += 1;
                std::string message;
                const Array& props = result.value().valueForKeyPath("res.actionProps").asArray();
                for (const Value& entry : props)
                    message += Tool::showGetActionPropsMessage(ActionPropModel::fromEntry(entry));
                // The message joins the texts of all returned props in their order. An answer
                // without props keeps the message of an earlier praise instead of blanking it.
                if (!props.empty()) self->displayPariseMessage = message;
            } else {
                self->praise = false;
                // Taking back a praise never goes below none.
                if (self->praiseNum > 0) self->praiseNum -= 1;
            }
            if (finish) finish(true, std::nullopt);
        });
}

void ItemModel::focuseAction(int apiType, const std::string& type, FlagErrorBlock finish) {
    // Follows the same path as the praise request, but each direction is matched by its own type:
    // with an apiType other than FocusItem or UnfocusItem, isFocused stays unchanged and finish
    // still reports success.
    Value parameters = Value::dictionary(
        {{"userId", items::textValue(currentUserId())}, {"type", type}, {"key", items::textValue(actionKey())}});
    auto self = shared_from_this();
    NetController::sharedNetController()->postType(
        apiType, parameters, [self, apiType, finish](const std::shared_ptr<NetConnection>& operation, const MappedValue&) {
            if (auto error = operation->error()) {
                if (finish) finish(false, error);
                return;
            }
            if (apiType == ApiType::UnfocusItem) self->isFocused = false;
            if (apiType == ApiType::FocusItem) self->isFocused = true;
            if (finish) finish(true, std::nullopt);
        });
}

// --- Answering a request, cancel, move to top -----------------------------------------

void ItemModel::shareMyDonationWithId(const Text& donationId, const Text& requestIdText, ResultErrorBlock finish) {
    // Offers one of the member's shares in answer to a request. The checks run before anything is
    // sent, and each refusal reaches finish within this same call. When both the login and an id
    // are missing, the login message wins.
    const auto userId = currentUserId();
    if (!userId || !items::hasText(donationId) || !items::hasText(requestIdText)) {
        if (finish) finish(Value(), itemRefusal(!userId ? "没有登录" : "缺少分享或求助编号"));
        return;
    }
    Value p = Value::dictionary({{"ticket", currentTicket()},
                                 {"userId", *userId},
                                 {"donationId", *donationId},
                                 {"requestId", *requestIdText}});
    const Value entries = address()->convertToPublishDictionary();
    // The address entries are merged in under their own keys, before "order" and the contact keys
    // are set, so those later values are the ones that count if a name is used twice.
    for (const auto& [key, value] : entries.asDictionary()) p.set(key, value);
    p.set("order", isFaceToFaceShare ? 1 : 0);
    // Only a courier delivery needs a full address. A face-to-face share goes out with whatever
    // address entries there are and with "order" set to 1 instead of 0.
    if (!isFaceToFaceShare && !addressModel->isCompleteForCourier()) {
        // The member sees the tip here, and finish gets the same text as an error, so the caller
        // can end its waiting state.
        Tool::showTipsOnViewWithText(kIncompleteAddressTip);
        if (finish) finish(Value(), itemRefusal(kIncompleteAddressTip));
        return;
    }
    // The key is left out altogether when no payer was chosen, which keeps "not chosen" distinct
    // from any real value.
    if (whoPays) p.set("whoPay", *whoPays);
    p.set("tel", contactPhone ? *contactPhone : std::string("0079736189"));
    // The service's own error reaches the caller, which tells the member.
    NetController::sharedNetController()->postType(ApiType::GiveShareToRequest, p, answerOrError(std::move(finish)));
}

namespace {
// Shared by both cancel methods, which differ only in the type they send. The record is read
// before the request leaves and is not captured, so it need not outlive the call. Its own fields
// and any cached row stay untouched; updating them is up to the caller.
void cancelItem(const ItemModel& item, const char* type, ItemModel::FlagBlock finish) {
    const auto userId = currentUserId();
    if (!userId || !items::hasText(item.itemLocalID)) {
        if (finish) finish(false);
        return;
    }
    Value p = Value::dictionary(
        {{"userId", *userId}, {"state", "3"}, {"id", *item.itemLocalID}, {"ticket", currentTicket()}, {"type", type}});
    NetController::sharedNetController()->postType(
        ApiType::CancelItem, p, [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue&) {
            // The outcome is reduced to a flag: a missing login, a missing id and a service error
            // all arrive as false, without a reason.
            if (finish) finish(!operation->error());
        });
}
}  // namespace

void ItemModel::cancelMySharesWithFinishBlock(FlagBlock finish) { cancelItem(*this, "SHA", std::move(finish)); }

void ItemModel::cancelMyApplyingWithFinishBlock(FlagBlock finish) { cancelItem(*this, "REQ", std::move(finish)); }

// Asks the service to move the share with this key to the top. The key comes from the caller, not
// from the record, and no local order changes: the caller has to reload its list to see the
// effect.
void ItemModel::sortshareData(const Text& key, ResultErrorBlock finish) {
    const auto userId = currentUserId();
    if (!userId || !items::hasText(key)) {
        if (finish) finish(Value(), itemRefusal(!userId ? "没有登录" : "缺少分享编号"));
        return;
    }
    Value p = Value::dictionary({{"userId", *userId}, {"ticket", currentTicket()}, {"key", *key}});
    NetController::sharedNetController()->postType(ApiType::MoveToTop, p, answerOrError(std::move(finish)));
}

// --- Hooks the base leaves empty: they fail at once, so no screen waits ---------------

void ItemModel::getItemDetailFromNetFinish(DetailBlock finish) {
    // Like the other hooks here, this calls finish before it returns, so a caller must have its
    // own state ready before calling.
    if (finish) finish(nullptr, itemRefusal(kNoHookText));
}
// This overload takes no API type and is separate from the three-argument one above, which does
// send a request. Here praise and praiseNum stay as they are.
void ItemModel::praiseAction(FlagErrorBlock finish) {
    if (finish) finish(false, itemRefusal(kNoHookText));
}
void ItemModel::focuseAction(FlagErrorBlock finish) {
    if (finish) finish(false, itemRefusal(kNoHookText));
}
void ItemModel::queryCommentsAtPage(long page, CommentsBlock finish) {
    (void)page;
    // The comment loaders reach this through loadCommentPage, where the refusal counts as a failed
    // page: a refresh clears the loaded comments, while a load-more keeps them and its page
    // number.
    if (finish) finish(std::nullopt, itemRefusal(kNoHookText));
}
void ItemModel::queryCommentsAtPage(long page, const std::string& useCache, CommentsBlock finish) {
    (void)page;
    (void)useCache;
    if (finish) finish(std::nullopt, itemRefusal(kNoHookText));
}
void ItemModel::queryImageCommentsAtPage(long page, CommentsBlock finish) {
    (void)page;
    if (finish) finish(std::nullopt, itemRefusal(kNoHookText));
}
void ItemModel::postComment(const std::string& text, ResultErrorBlock finish) {
    (void)text;
    if (finish) finish(Value(), itemRefusal(kNoHookText));
}
void ItemModel::postComment(const std::string& text, const Text& imageUrls, const Value& reply,
                            ResultErrorBlock finish) {
    (void)text;
    (void)imageUrls;
    (void)reply;
    if (finish) finish(Value(), itemRefusal(kNoHookText));
}
void ItemModel::DIYTemplateMoreAtPage(long page, CommentsBlock finish) {
    (void)page;
    if (finish) finish(std::nullopt, itemRefusal(kNoHookText));
}

// Treats an id without text the same as no id at all, so "not logged in" has a single form for
// every caller.
items::Text ItemModel::currentMemberId() {
    const auto& id = UserModel::sharedUser()->userId();
    if (!items::hasText(id)) return std::nullopt;
    return id;
}

// Adapts a ResultErrorBlock to the callback that postType expects. Exactly one side carries
// meaning: an empty Value with the error, or the whole answer with no error. The answer is not
// unpacked, so callers look up "res" themselves.
std::function<void(const std::shared_ptr<NetConnection>&, const MappedValue&)> ItemModel::answerOrError(
    ResultErrorBlock finish) {
    return [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
        if (!finish) return;
        if (auto error = operation->error()) {
            finish(Value(), error);
        } else {
            finish(result.value(), std::nullopt);
        }
    };
}

// Writes the six region keys straight into the caller's dictionary and leaves its other keys
// alone.
void ItemModel::addRegionKeys(Value& parameters, const ItemAddressModel& address) {
    parameters.set("cityId", address.cityId);
    parameters.set("cityName", address.cityName);
    parameters.set("provinceId", address.provinceId);
    parameters.set("provinceName", address.provinceName);
    parameters.set("districtId", address.districtId);
    parameters.set("districtName", address.districtName);
}

// Fetches one page and hands it over without touching comments or currentCommentPage_. Joining
// pages is the work of loadCommentPage, whose hooks deliver their result in this same form.
void ItemModel::queryRawCommentPage(int apiType, long page, const char* type, CommentsBlock finish, long pageSize) {
    auto self = shared_from_this();
    NetController::sharedNetController()->postType(
        apiType,
        Value::dictionary(
            {{"sPage", page}, {"pageSize", pageSize}, {"type", type}, {"key", items::textValue(actionKey())}}),
        [self, finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (auto error = operation->error()) {
                if (finish) finish(std::nullopt, error);
                return;
            }
            // The count comes from the service's own field, not from the size of the list, since a
            // page holds only part of the comments. It is updated only on success.
            self->commentCounts = items::readInteger(result.value().valueForKeyPath("res.commentCount"));
            CommentList list;
            for (const Value& comment : result.value().valueForKeyPath("res.comments").asArray())
                list.emplace_back(comment);
            if (finish) finish(list, std::nullopt);
        });
}

// --- Comment paging -----------------------------------------------------------------

void ItemModel::loadCommentPage(long page, bool refresh, bool clearOnError,
                                const std::function<void(long, CommentsBlock)>& hook, CommentsBlock finish) {
    // One page at a time: a second load-more would ask the same page and append it twice.
    if (!refresh && commentPagePending_) {
        // The refused caller gets its answer at once, and the load already under way is not
        // disturbed.
        if (finish) finish(std::nullopt, itemRefusal("正在加载"));
        return;
    }
    // Set before the hook runs, because a hook may answer within the call; set afterwards, the
    // flag would stay raised and block every later load-more. For the same reason a hook must
    // always call its callback, on failure too.
    if (!refresh) commentPagePending_ = true;
    auto self = shared_from_this();
    hook(page, [self, refresh, clearOnError, finish](const std::optional<CommentList>& list,
                                                     const std::optional<Error>& error) {
        // Lowered before finish is called, so that finish may itself ask for the next page.
        if (!refresh) self->commentPagePending_ = false;
        if (error) {
            if (clearOnError) self->comments.reset();
            if (finish) finish(std::nullopt, error);
            return;
        }
        // From here on, page is the list of fetched comments, not the page number given to the
        // outer method. A success without a list counts as an empty page.
        CommentList page = list.value_or(CommentList());
        if (refresh) {
            self->currentCommentPage_ = 1;
            self->comments = page;
        } else {
            // The page number advances only after a success, so a failed load asks for the same
            // page again. After a refresh it is 1, the next load asks for 2, and if that fails the
            // number stays 1 and the retry asks for 2 once more.
            self->currentCommentPage_ += 1;
            CommentList all = self->comments.value_or(CommentList());
            all.insert(all.end(), page.begin(), page.end());
            self->comments = std::move(all);
        }
        // The caller receives only the newly fetched page; the joined list is in comments.
        if (finish) finish(page, std::nullopt);
    });
}

// Starts again from page 1. On success the loaded comments are replaced, and on failure they are
// cleared, so old comments do not remain beneath an error.
void ItemModel::refreshComments(CommentsBlock finish) {
    auto self = shared_from_this();
    loadCommentPage(
        1, true, true, [self](long page, CommentsBlock done) { self->queryCommentsAtPage(page, std::move(done)); },
        std::move(finish));
}

void ItemModel::refreshComments(const std::string& useCache, CommentsBlock finish) {
    auto self = shared_from_this();
    loadCommentPage(
        1, true, true,
        [self, useCache](long page, CommentsBlock done) { self->queryCommentsAtPage(page, useCache, std::move(done)); },
        std::move(finish));
}

void ItemModel::queryMoreComments(CommentsBlock finish) {
    auto self = shared_from_this();
    // The page asked for is always one past the last page that loaded, so a refresh or an earlier
    // load-more decides where this one continues.
    loadCommentPage(
        currentCommentPage_ + 1, false, false,
        [self](long page, CommentsBlock done) { self->queryCommentsAtPage(page, std::move(done)); }, std::move(finish));
}

void ItemModel::queryShareDetailMoreComments(CommentsBlock finish) {
    // A failed page keeps what the member already reads.
    auto self = shared_from_this();
    // Differs from queryMoreComments only in going through the hook overload that takes useCache,
    // with "0" as its value. Both advance the same page number.
    loadCommentPage(
        currentCommentPage_ + 1, false, false,
        [self](long page, CommentsBlock done) { self->queryCommentsAtPage(page, "0", std::move(done)); },
        std::move(finish));
}

// Template entries use the same comments list, page number and pending flag as the comments do.
// One record should therefore page through only one of the two kinds; switching needs a refresh
// first, or the pages would be joined to the other list.
void ItemModel::DIYTemplateRequestData(CommentsBlock finish) {
    auto self = shared_from_this();
    loadCommentPage(
        1, true, true, [self](long page, CommentsBlock done) { self->DIYTemplateMoreAtPage(page, std::move(done)); },
        std::move(finish));
}

void ItemModel::DIYTemplateMoreRequestData(CommentsBlock finish) {
    auto self = shared_from_this();
    loadCommentPage(
        currentCommentPage_ + 1, false, false,
        [self](long page, CommentsBlock done) { self->DIYTemplateMoreAtPage(page, std::move(done)); },
        std::move(finish));
}

// Deletes on the service only. The comments list and commentCounts keep their old values, so the
// caller removes the entry or refreshes after a success.
void ItemModel::deleteComment(const Text& commentId, FlagErrorBlock finish) {
    const auto userId = currentUserId();
    if (!items::hasText(commentId) || !userId) {
        if (finish) finish(false, itemRefusal(!userId ? "没有登录" : "缺少评论编号"));
        return;
    }
    NetController::sharedNetController()->postType(
        ApiType::DeleteComment, Value::dictionary({{"userId", *userId}, {"commentId", *commentId}}),
        [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue&) {
            if (!finish) return;
            if (auto error = operation->error()) {
                finish(false, error);
            } else {
                finish(true, std::nullopt);
            }
        });
}

// --- A member's requests and applications (API type 3) -------------------------------

void ItemModel::getMyApplyingsFromNetForUserID(const Text& userId, long page, long pageSize, long state,
                                               const Maker& make, RecordsBlock finish) {
    // Lists one page of requests in the given state. Nothing is written to the local database
    // here, unlike in the unfiltered variant below.
    Value p = Value::dictionary({{"pageSize", pageSize}, {"sPage", page}});
    // Without a member id the key is omitted, and the request is still sent.
    if (userId) p.set("userId", *userId);
    p.set("state", state);
    NetController::sharedNetController()->postType(
        ApiType::MemberRequests, p,
        [make, finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (auto error = operation->error()) {
                if (finish) finish(std::nullopt, error);
                return;
            }
            std::vector<std::shared_ptr<ItemModel>> list;
            // The caller's make turns each raw entry into a record, which lets it choose the
            // concrete type. It is called without a check, so it must be set whenever entries can
            // arrive.
            for (const Value& entry : result.value()["res"].asArray()) list.push_back(make(entry));
            if (finish) finish(list, std::nullopt);
        });
}

void ItemModel::getAllApplyingsFromNetForUserID(const Text& userId, long page, long pageSize, const Maker& make,
                                                RecordsBlock finish) {
    // Sends no state, so the list is not narrowed by one, and mirrors the answer into
    // share_table_person as well as returning it.
    Value p = Value::dictionary({{"pageSize", pageSize}, {"sPage", page}});
    if (userId) p.set("userId", *userId);
    NetController::sharedNetController()->postType(
        ApiType::MemberRequests, p,
        [page, make, finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            // The error reaches the caller, who ends its loading.
            if (auto error = operation->error()) {
                if (finish) finish(std::nullopt, error);
                return;
            }
            auto db = ShareDatabaseManager::sharedDBManager();
            // Runs only after the error check, so a failed request leaves the cached rows in
            // place, and before the loop, so it cannot remove rows just written. Page 1 thus
            // replaces the cached list, while page 2 and later add to it.
            if (page == 1) db->deleteRecord("share_table_person", Value("where statetag='1'"));
            std::vector<std::shared_ptr<ItemModel>> list;
            for (const Value& entry : result.value()["res"].asArray()) {
                // The row is built from the raw entry, not from the record that make returns, so
                // the cached columns do not depend on the caller's type.
                db->insert("share_table_person", ShareModel::convertToDictionay(entry, 1));
                list.push_back(make(entry));
            }
            if (finish) finish(list, std::nullopt);
        });
}

}  // namespace kv

/*
 * Turns the service's nested wish rows into flat records and sends the wish requests. A request
 * first checks what it needs, such as a logged-in user or an id, then goes through post(), which
 * separates an error from the answer; the rows of a good answer pass through fromRow() and reach
 * the caller's block as records. Refusals made here complete on a later pass of the main queue,
 * while a list found in the cache file completes before the call returns. The operations on a
 * record report a flag and an error instead of records.
 */
#include "Wishes/WishTableListModel.h"

#include <utility>

#include "Foundation/ApiTypes.h"
#include "Foundation/CFileOperate.h"
#include "Foundation/NetController.h"
#include "Items/ItemModel.h"
#include "Items/ItemReadings.h"
#include "Shell/UserModel.h"
#include "foundation/Json.h"
#include "foundation/Dispatch.h"

namespace kv {

namespace {

std::string text(const Value& row, std::string_view path) { return items::readTextOrEmpty(row.valueForKeyPath(path)); }

// The requests below take an empty id to mean that nobody is logged in.
std::string currentUserId() { return items::orEmpty(UserModel::sharedUser()->userId()); }
std::string currentTicket() { return items::orEmpty(UserModel::sharedUser()->ticket()); }

// A refusal completes on a later pass of the main queue, as an answer
// would, so a caller that sets up after asking still hears it.
void refuseList(WishTableListModel::ListBlock finish) {
    if (!finish) return;
    dispatch::main([finish = std::move(finish)] { finish({}, false); });
}

// Anything but an array gives no records, and entries that are not dictionaries are dropped, so
// there can be fewer records than rows: 20 rows with one nil among them give 19.
WishTableListModel::Records readRows(const Value& rows, WishTableListModel::RowKind kind) {
    WishTableListModel::Records records;
    if (!rows.isArray()) return records;
    for (const Value& row : rows.asArray())
        if (row.isDictionary()) records.push_back(WishTableListModel::fromRow(row, kind));
    return records;
}

// Posts and hands the answer's envelope on, or nil with the error.
void post(int type, const Value& parameters,
          std::function<void(const Value& answer, const std::optional<Error>& error)> done) {
    // done is called without a test for an empty function, so callers must pass a real one; it
    // gets either a nil answer with the error or the answer without one.
    NetController::sharedNetController()->postType(
        type, parameters, [done = std::move(done)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (auto error = operation->error()) {
                done(Value(), error);
                return;
            }
            done(result.value(), std::nullopt);
        });
}

// Shared by the two member lists. The alert is raised before the block runs, so the caller need
// not report the error itself and learns only that the request failed.
void requestMemberRows(int type, Value parameters, WishTableListModel::ListBlock finish) {
    post(type, parameters, [finish = std::move(finish)](const Value& answer, const std::optional<Error>& error) {
        if (error) {
            NetController::showAlertForError(*error);
            if (finish) finish({}, false);
            return;
        }
        if (finish) finish(readRows(answer.valueForKeyPath("res.wishes"), WishTableListModel::RowKind::Member), true);
    });
}

}  // namespace

// The kind decides what is read beyond the common fields. List and Member rows take only the
// helper's picture, into help_img; a Detail row leaves help_img empty and builds helpInfoModel
// instead. Member rows also leave type empty.
std::shared_ptr<WishTableListModel> WishTableListModel::fromRow(const Value& row, RowKind kind) {
    auto wish = init();
    // Each pair ties a field to its path in the row. The names do not always match: userLevel
    // comes from inside userLevelDetail, and newrequestNum from newRequestNum with a capital R.
    for (auto [field, key] : std::initializer_list<std::pair<std::string*, const char*>>{
             {&wish->fromCity, "extWisherInfo.fromCity"}, {&wish->isAvoidAudit, "extWisherInfo.isAvoidAudit"},
             {&wish->points, "extWisherInfo.points"}, {&wish->reputation, "extWisherInfo.reputation"},
             {&wish->declaration, "extWisherInfo.declaration"}, {&wish->flowers, "extWisherInfo.flowers"},
             {&wish->userLevel, "extWisherInfo.userLevelDetail.level"}, {&wish->userType, "extWisherInfo.userType"},
             {&wish->commentNum, "relateToWish.commentNum"}, {&wish->newrequestNum, "relateToWish.newRequestNum"},
             {&wish->praiseNum, "relateToWish.praiseNum"}, {&wish->true_name, "userInfo.true_name"},
             {&wish->userid, "userInfo.userid"}, {&wish->username, "userInfo.username"},
             {&wish->usr_img, "userInfo.usr_img"}, {&wish->icon, "wishSimpleInfo.icon"},
             {&wish->requestId, "wishSimpleInfo.requestId"}, {&wish->state, "wishSimpleInfo.state"},
             {&wish->rewardBean, "wishSimpleInfo.rewardBean"}, {&wish->story, "wishSimpleInfo.story"},
             {&wish->title, "wishSimpleInfo.title"}, {&wish->updateTm, "wishSimpleInfo.updateTm"}})
        *field = text(row, key);
    wish->userLevelDetail = row.valueForKeyPath("extWisherInfo.userLevelDetail");
    wish->imgs = row.valueForKeyPath("wishSimpleInfo.imgs");
    if (kind != RowKind::Member) wish->type = text(row, "wishSimpleInfo._type");
    const Value& helper = row["helperInfo"];
    // List and Member rows end here, so the praise flag, WishimgsArr and helpInfoModel stay unset
    // on their records.
    if (kind != RowKind::Detail) {
        if (helper.isDictionary()) wish->help_img = text(helper, "usr_img");
        return wish;
    }
    wish->isParise = text(row, "relateToWish.isPraise");
    wish->WishimgsArr = wish->imgs;
    // Without helper data helpInfoModel stays null, so a reader has to test it first.
    if (helper.isDictionary()) {
        auto person = ItemModel::init();
        person->usr_img = text(helper, "usr_img");
        auto owner = person->owner();
        owner->setUserId(text(helper, "userid"));
        owner->true_name = text(helper, "true_name");
        owner->declaration = text(helper, "declaration");
        wish->helpInfoModel = person;
    }
    return wish;
}

// The result is flat and keyed by the record's own names, not by the row's paths, so fromRow()
// cannot read it back. type, isParise, WishimgsArr, helpInfoModel and comments are not included.
Value WishTableListModel::convertToDictionary() const {
    Value d = Value::dictionary();
    for (auto [key, field] : std::initializer_list<std::pair<const char*, const std::string*>>{
             {"fromCity", &fromCity}, {"isAvoidAudit", &isAvoidAudit}, {"points", &points},
             {"reputation", &reputation}, {"declaration", &declaration}, {"flowers", &flowers},
             {"userType", &userType}, {"commentNum", &commentNum}, {"newrequestNum", &newrequestNum},
             {"praiseNum", &praiseNum}, {"true_name", &true_name}, {"userid", &userid}, {"username", &username},
             {"usr_img", &usr_img}, {"icon", &icon}, {"requestId", &requestId}, {"state", &state},
             {"rewardBean", &rewardBean}, {"story", &story}, {"title", &title}, {"updateTm", &updateTm},
             {"userLevel", &userLevel}, {"help_img", &help_img}})
        if (!field->empty()) d.set(key, *field);
    if (!userLevelDetail.isNil()) d.set("userLevelDetail", userLevelDetail);
    if (!imgs.isNil()) d.set("imgs", imgs);
    return d;
}

// A record that cannot be written as JSON gives the empty text.
std::string WishTableListModel::description() const { return writeJSON(convertToDictionary()).valueOr(std::string()); }

std::vector<std::string> WishTableListModel::pictureAddresses() const {
    std::vector<std::string> addresses;
    // WishimgsArr wins whenever it is an array, even an empty one; imgs is used only when it is
    // not.
    const Value& list = WishimgsArr.isArray() ? WishimgsArr : imgs;
    if (!list.isArray()) return addresses;
    // Each entry adds exactly one text, so positions here match positions in the list.
    for (const Value& entry : list.asArray()) addresses.push_back(items::readTextOrEmpty(entry));
    return addresses;
}

// fromRow() fills isParise for Detail rows only; on other rows this reads an empty text.
bool WishTableListModel::isPraised() const { return items::readTruth(Value(isParise)); }

bool WishTableListModel::isWishedByCurrentUser() const {
    const std::string me = currentUserId();
    // The test for an empty id matters: without it, a logged-out user would match a record whose
    // userid is unset, since both are empty.
    return !me.empty() && me == userid;
}

// --- Queries ------------------------------------------------------------------------------

void WishTableListModel::requestWishList(const std::string& minTm, const std::string& lastTime,
                                         const std::string& state, const std::string& name,
                                         const std::string& isRequest, ListBlock finish) {
    Value parameters =
        Value::dictionary({{"pageSize", kListPageSize}, {"minTm", minTm}, {"lastTm", lastTime}, {"state", state}});
    // The cache is looked up by name alone, without regard to state or minTm. Each list therefore
    // needs its own name, and a caller asking for a later page must pass "0", or it is handed the
    // cached rows again.
    if (isRequest != "0") {
        const Value cached = CFileOperate().getArrayFromFile(Value(name));
        // A missing or empty cache falls through to the service.
        if (cached.isArray() && !cached.asArray().empty()) {
            if (finish) finish(readRows(cached, RowKind::List), true);
            return;
        }
    }
    const bool firstPage = minTm.empty();
    post(ApiType::WishList, parameters,
         [finish = std::move(finish), name, firstPage](const Value& answer, const std::optional<Error>& error) {
             if (error) {
                 if (finish) finish({}, false);
                 return;
             }
             // Only an array replaces the cache, so an answer without rows leaves the old file in
             // place. It still counts as a success, with an empty list.
             const Value& rows = answer.valueForKeyPath("res.wishes");
             // The cache is what a first visit shows: the first page only.
             if (firstPage && rows.isArray()) CFileOperate().saveArrayToFile(rows, Value(name));
             if (finish) finish(readRows(rows, RowKind::List), true);
         });
}

void WishTableListModel::requestWishDetailWishID(const std::string& wishId, ListBlock finish) {
    const std::string me = currentUserId();
    // The viewer's id is sent along with the wish id, so both must be present.
    if (me.empty() || wishId.empty()) return refuseList(std::move(finish));
    post(ApiType::WishDetail, Value::dictionary({{"id", wishId}, {"userId", me}}),
         [finish = std::move(finish)](const Value& answer, const std::optional<Error>& error) {
             const Value& row = answer["res"];
             // Unlike the lists, an answer without a dictionary is a failure here, so on success
             // the block can rely on exactly one record.
             if (error || !row.isDictionary()) {
                 if (finish) finish({}, false);
                 return;
             }
             if (finish) finish({fromRow(row, RowKind::Detail)}, true);
         });
}

void WishTableListModel::requestWishDetailWishID(const std::string& wishId, const std::string& type, long sPage,
                                                 ListBlock finish) {
    // Comments can be read without a login; only the wish id is required.
    if (wishId.empty()) return refuseList(std::move(finish));
    Value parameters = Value::dictionary(
        {{"key", wishId}, {"type", type}, {"pageSize", kCommentPageSize}, {"sPage", std::to_string(sPage)}});
    post(ApiType::CommentList, parameters,
         [finish = std::move(finish)](const Value& answer, const std::optional<Error>& error) {
             if (error) {
                 if (finish) finish({}, false);
                 return;
             }
             // This record is just a carrier: apart from comments and commentNum its fields are
             // unset, so it must not take the place of a loaded wish.
             auto page = init();
             page->comments = answer.valueForKeyPath("res.comments");
             page->commentNum = text(answer, "res.commentCount");
             if (finish) finish({page}, true);
         });
}

void WishTableListModel::requestPersonWishDetailWithUserID(const std::string& userId, const std::string& minTm,
                                                           const std::string& state, ListBlock finish) {
    const std::string me = currentUserId();
    if (me.empty()) return refuseList(std::move(finish));
    // userId in the request is the logged-in viewer, and otherUserId is the member whose wishes
    // are listed. An empty otherUserId is sent as it is.
    requestMemberRows(ApiType::MemberWishes,
                      Value::dictionary({{"userId", me}, {"otherUserId", userId}, {"pageSize", kMemberPageSize},
                                         {"minTm", minTm}, {"state", state}}),
                      std::move(finish));
}

void WishTableListModel::requestPersonHelpWishDetailWithUserID(const std::string& userId, const std::string& minTm,
                                                               const std::string& state, ListBlock finish) {
    const std::string me = currentUserId();
    if (me.empty()) return refuseList(std::move(finish));
    // Takes the same two ids as the member's own wishes, but this request also carries the
    // viewer's ticket.
    requestMemberRows(ApiType::HelpedWishes,
                      Value::dictionary({{"userId", me}, {"otherUserId", userId}, {"pageSize", kMemberPageSize},
                                         {"minTm", minTm}, {"state", state}, {"ticket", currentTicket()}}),
                      std::move(finish));
}

// --- Operations -----------------------------------------------------------------------------

void WishTableListModel::cancelPublicType(const std::string& type, const std::string& state,
                                          const std::string& publicId, FlagErrorBlock finish) {
    const std::string me = currentUserId();
    if (me.empty() || publicId.empty()) {
        // The same refusal text is used whether the login or the id is missing.
        if (finish) dispatch::main([finish] { finish(false, itemRefusal("请先登录")); });
        return;
    }
    post(ApiType::CancelItem,
         Value::dictionary(
             {{"userId", me}, {"state", state}, {"id", publicId}, {"ticket", currentTicket()}, {"type", type}}),
         [finish](const Value&, const std::optional<Error>& error) {
             // The record's own state is not changed on success, so the caller has to update or
             // reload it.
             if (finish) finish(!error, error);
         });
}

void WishTableListModel::focuseActiontype(const std::string& type, const std::string& wishId, const std::string&,
                                          FlagErrorBlock finish) {
    const std::string me = currentUserId();
    if (me.empty() || wishId.empty()) {
        if (finish) dispatch::main([finish] { finish(false, itemRefusal("请先登录")); });
        return;
    }
    // The direction is fixed when the call is made. Two calls before the first answer both ask for
    // the same thing, and with isFocused false both end in true rather than cancelling out.
    // fromRow() does not fill isFocused, so it has to be set beforehand for a wish that is already
    // followed.
    const bool follow = !isFocused;
    Value parameters = Value::dictionary({{"userId", me}, {"key", wishId}});
    // An empty type is left out of the request instead of being sent as an empty text.
    if (!type.empty()) parameters.set("type", type);
    // The record lives as long as its screen; a weak link lets it go sooner.
    std::weak_ptr<WishTableListModel> weak = weak_from_this();
    post(follow ? ApiType::FocusItem : ApiType::UnfocusItem, parameters,
         [weak, follow, finish](const Value&, const std::optional<Error>& error) {
             if (error) {
                 if (finish) finish(false, error);
                 return;
             }
             // Set before the block runs, so the block already sees the new value. After an error
             // the flag keeps its old value, and if the record is gone the block is still told of
             // the success.
             if (auto self = weak.lock()) self->isFocused = follow;
             if (finish) finish(true, std::nullopt);
         });
}

}  // namespace kv

// One snapshot of the friend circle (a post a friend's bask, share, wish or
// trial produced, with its praises and comments) or one comment on it, and
// the circle's requests: the snapshot list (API 113), commenting (41),
// praising (36), withdrawing a praise (37, `postDeleteInfo`) and deleting a
// snapshot (115, `postOutGoodComment`). The nested objects stay as the
// service sent them; readers take values out by key.
//
// Every request completes exactly once: one refused before sending (nobody
// logged in, no ticket, no snapshot id, a blank comment) completes at once
// as failed and sends nothing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class FriendFeedinfoModel {
  public:
    using List = std::vector<std::shared_ptr<FriendFeedinfoModel>>;
    // The records (none on failure) and whether the circle holds snapshots.
    using ListBlock = std::function<void(const List& records, bool hasSnapshots, const std::optional<Error>& error)>;
    // The whole answer on success; the error otherwise.
    using AnswerBlock = std::function<void(const Value& answer, const std::optional<Error>& error)>;
    using DoneBlock = std::function<void(bool success, const std::optional<Error>& error)>;

    // A snapshot record.
    Value snapshotInfo;
    Value relateToSnapshotInfo;
    Value comments;
    Value extDonatorInfo;
    Value user;
    Array commentsArr;  // the detail screen's comments
    std::optional<std::string> hasSnapshot;
    // A comment record.
    Value userLevelDetail;
    std::optional<std::string> flowers, _key, _type, content, createTm, true_name, userid, usr_img, tm;

    // Readers of the nested objects.
    std::string snapshotId() const { return snapshotInfo["id"].stringValue(); }
    std::string snapshotType() const { return snapshotInfo["_type"].stringValue(); }
    static bool isItemCardType(const std::string& type) { return type == "SHA" || type == "WISH" || type == "TRIAL"; }
    // "isPraise" other than "false" (missing included) reads as praised.
    bool praised() const;
    long praiseCount() const;
    const Array& snapshotComments() const;

    static std::shared_ptr<FriendFeedinfoModel> commentWithDictionary(const Value& object);
    // A comment the member has just sent: name, id and text only.
    static std::shared_ptr<FriendFeedinfoModel> pendingComment(const std::string& name, const std::string& userId,
                                                               const std::string& text);
    Value convertToDictionary() const;
    std::string description() const { return convertToDictionary().description(); }
    // The comment record as the comment lines read it.
    Value commentLine() const;

    static void requestExhibitionAllBaskShareData(ListBlock block, const Value& parameters);
    // One comment record per object, in order; calls `block` before it returns.
    void allBaskShareComment(const std::function<void(const List&, bool)>& block, const Value& comments) const;
    void postBaskComment(const std::string& text, const std::string& snapshotId, AnswerBlock finish) const;
    void postGoodComment(const std::string& snapshotId, AnswerBlock finish) const;
    // Withdraws the member's praise of the snapshot.
    void postDeleteInfo(const std::string& snapshotId, DoneBlock finish) const;
    // Deletes the snapshot.
    void postOutGoodComment(const std::string& snapshotId, DoneBlock finish) const;

    // The error of a request refused before sending.
    static Error refusedError(const std::string& message);
};

}  // namespace kv

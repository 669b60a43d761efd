// The rows of the member's own request and share lists in the table
// share_table_person (tags "1" and "0"), and three requests of the report
// and black-list screens: a report upload, a black-list page and a removal.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/Value.h"

namespace kv {

class UserModel;

class ShareModel {
  public:
    static std::shared_ptr<ShareModel> sharedInstance();

    // The row of a request-list entry, and of a share-list entry; tags 0, 1
    // and 2 give "statetag", "shareid" is always "". Keys the entry lacks are
    // left out of the row; values are stored as the answer gives them.
    static Value convertToDictionay(const Value& entry, int type);
    static Value shareConvertToDictionay(const Value& entry, int type);

    // API type 62: the answer, or {"msg": "举报失败", "flg": "0"} on an error.
    static void complainUpload(const Value& parameters, std::function<void(const Value& answer)> block);
    // API type 64: one member record per element, or nothing on an error.
    static void getBlackFriendsList(
        const Value& parameters,
        std::function<void(const std::optional<std::vector<std::shared_ptr<UserModel>>>& members)> block);
    // API type 71: (answer, yes), or (nil, no) on an error.
    static void deleBlackFriends(const Value& parameters, std::function<void(const Value& answer, bool success)> block);
};

}  // namespace kv

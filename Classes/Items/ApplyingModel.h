// One application a member made for a share, as the member's own
// application list shows it (API type 11, mapped by the request table):
// the share, the reason, the state and its text, the receiver address.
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

class ItemAddressModel;
class UserModel;

class ApplyingModel : public Record {
  public:
    using Text = std::optional<std::string>;
    using ListBlock = std::function<void(const std::optional<std::vector<std::shared_ptr<ApplyingModel>>>& list,
                                         const std::optional<Error>& error)>;

    static std::shared_ptr<ApplyingModel> allocWithNetDict(const Value& dictionary);
    void setValuesForDictionary(const Value& dictionary);

    // API type 11; the state index of a tab is sent plus one.
    static void getMyApplicationByUserId(const Text& userId, long page, long pageSize, long stateIndex,
                                         const Text& otherUserId, ListBlock finish);

    std::string applyStateText() const;
    // Made empty, and kept, when none was set.
    const std::shared_ptr<ItemAddressModel>& address();
    std::string description() const;

    Text donationId;
    Text title;
    Text reason;
    Text applicantId;
    Text applyState;
    Text firstImgUrl;
    Text maxAppCount;
    Text donationCount;
    Text donationType;
    Text createTm;
    Text tm;
    std::shared_ptr<ItemAddressModel> detailAddress;
    std::shared_ptr<UserModel> user;
};

}  // namespace kv

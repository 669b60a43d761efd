// Members in relation to a share: an applicant with the story, state,
// request id and address of the application (ApplyingUserModel), and a
// member with a share id, state and story (DonationUserModel).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Shell/UserModel.h"

namespace kv {

class ItemAddressModel;

class ApplyingUserModel : public UserModel {
  public:
    static std::shared_ptr<ApplyingUserModel> allocWithNetDict(const Value& dictionary);
    // "等待中", "申请成功", "申请失败" for 1 to 3; "未知状态" otherwise.
    std::string stateText() const;
    // The application time as message lists show it.
    std::string createTmText() const;
    // API type 22 to this applicant, with the title as given and no item keys.
    void sendMessage(const std::string& text, const std::string& title, FlagBlock finish);

    Text story;
    Text state;
    std::shared_ptr<ItemAddressModel> addressModel;
    bool isSelected = false;
    Text requestId;
};

class DonationUserModel : public UserModel {
  public:
    static std::shared_ptr<DonationUserModel> allocWithNetDict(const Value& dictionary);

    Text donationId;
    Text state;
    Text story;
};

}  // namespace kv

/*
 * Builds the two kinds of member record from service dictionaries and sends a letter to an
 * applicant. Both factories read key by key into a fresh record, and the display texts are worked
 * out from the stored raw texts on each call, so they follow later changes to those fields.
 */
#include "Items/ApplicantRecords.h"

#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/ShareDate.h"
#include "Items/ItemModel.h"
#include "Items/ItemReadings.h"

namespace kv {

using items::readText;

std::shared_ptr<ApplyingUserModel> ApplyingUserModel::allocWithNetDict(const Value& d) {
    auto user = std::make_shared<ApplyingUserModel>();
    user->setUserId(readText(d["userId"]));
    user->nickName = readText(d["nick_name"]);
    user->userImage = readText(d["usr_img"]);
    user->story = readText(d["story"]);
    user->state = readText(d["state"]);
    user->createTm = readText(d["createTm"]);
    // Selection is local state and is not read from the dictionary; a new record starts
    // unselected.
    user->isSelected = false;
    user->requestId = readText(d["requestId"]);
    user->phone = readText(d["tel"]);
    // The address is read from the same dictionary as the member, not from a nested one.
    user->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(d);
    return user;
}

std::string ApplyingUserModel::stateText() const {
    return items::applicationStateText(state, false);
}

std::string ApplyingUserModel::createTmText() const {
    // A missing time is passed on as empty text, and a time the formatter gives no result for
    // comes out as empty text too.
    return ShareDate::messageListFormattedFromTimeString(Value(items::orEmpty(createTm))).value_or("");
}

void ApplyingUserModel::sendMessage(const std::string& text, const std::string& title, FlagBlock finish) {
    const Text& toUser = static_cast<const BasicUserModel&>(*this).userId();
    // userId is the logged-in sender and toUser the applicant; swapping them would reverse the
    // letter.
    Value p = Value::dictionary({{"userId", items::textValue(ItemModel::currentMemberId())},
                                 {"title", title},
                                 {"content", text},
                                 {"toUser", items::textValue(toUser)},
                                 {"ticket", UserModel::sharedUser()->ticket().value_or("")}});
    NetController::sharedNetController()->postType(
        ApiType::SendLetter, p, [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue&) {
            // Success means that the operation carries no error; the content of the answer is not
            // looked at.
            if (finish) finish(!operation->error());
        });
}

std::shared_ptr<DonationUserModel> DonationUserModel::allocWithNetDict(const Value& d) {
    auto user = std::make_shared<DonationUserModel>();
    user->createTm = readText(d["createTm"]);
    user->donationId = readText(d["donationId"]);
    user->nickName = readText(d["nick_name"]);
    user->state = readText(d["state"]);
    user->story = readText(d["story"]);
    user->setUserId(readText(d["userId"]));
    user->userImage = readText(d["usr_img"]);
    return user;
}

}  // namespace kv

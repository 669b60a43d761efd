#include "Items/ItemModel.h"

#include <cctype>

#include "Addresses/ItemAddressModel.h"
#include "Foundation/NullHandle.h"
#include "Foundation/RecordRegistry.h"
#include "Foundation/Tool.h"
#include "Shell/UserModel.h"

namespace kv {

namespace {

// Only keys that the service sends under these names are registered, so a
// mapping never reaches a property by a name the record does not carry.
const RecordRegistration<ItemModel> kItemRecord("ItemModel", "", [](RecordClassBuilder<ItemModel>& c) {
    c.text("itemLocalID", &ItemModel::itemLocalID);
    c.text("title", &ItemModel::title);
    c.text("story", &ItemModel::story);
    c.text("firstImageUrl", &ItemModel::firstImageUrl);
    c.text("createTime", &ItemModel::createTime);
    c.text("usr_img", &ItemModel::usr_img);
    c.text("isAvoidAudit", &ItemModel::isAvoidAudit);
    c.text("repution", &ItemModel::repution);
    c.text("req_counts", &ItemModel::req_counts);
    c.integer("commentNum", &ItemModel::commentNum);
    c.integer("praiseNum", &ItemModel::praiseNum);
    c.text("state", &ItemModel::state);
    c.record("addressModel", &ItemModel::addressModel);
});

const RecordRegistration<DonationModel> kDonationRecord(
    "DonationModel", "ItemModel", [](RecordClassBuilder<DonationModel>& c) {
        c.text("maxAppCount", &DonationModel::maxAppCount);
        c.text("donationType", &DonationModel::donationType);
        c.text("donationCount", &DonationModel::donationCount);
        c.number("isFaceToFaceShareInHelpList", &DonationModel::isFaceToFaceShareInHelpList);
    });

const RecordRegistration<RequestModel> kRequestRecord("RequestModel", "ItemModel",
                                                      [](RecordClassBuilder<RequestModel>& c) {
                                                          c.dictionary("applyUserLevelDetail",
                                                                       &RequestModel::applyUserLevelDetail);
                                                      });

}  // namespace

ItemModel::ItemModel()
    : itemLocalID(Tool::getUniqueSerialStringAsItemID()),
      itemOwner(std::make_shared<UserModel>()),
      addressModel(std::make_shared<ItemAddressModel>()) {}

std::shared_ptr<DonationModel> DonationModel::allocWithMyDonationsDict(const Value& entry) {
    auto share = std::make_shared<DonationModel>();
    auto text = [&entry](const char* key) { return getRealString(entry[key]).stringValue(); };
    share->itemLocalID = text("id");
    share->title = text("title");
    share->story = text("story");
    share->firstImageUrl = text("fisrtImgUrl");
    share->req_counts = text("req_counts");
    share->state = text("state");
    share->createTime = text("createTm");
    share->maxAppCount = text("maxAppCount");
    share->itemOwner->setUserId(textField(entry["userId"]));
    share->itemOwner->setUserName(textField(entry["username"]));
    share->itemOwner->userImage = textField(entry["usr_img"]);
    share->itemOwner->phone = textField(entry["tel"]);
    return share;
}

std::string ItemModel::stateText() const {
    long code = 0;
    for (char ch : state) {
        if (!std::isdigit(static_cast<unsigned char>(ch))) break;
        code = code * 10 + (ch - '0');
        if (code > 1000) break;
    }
    switch (code) {
        case 0:
            return "审核中";
        case 1:
            return "进行中";
        case 2:
            return "已结束";
        case 3:
            return "已取消";
        case 4:
            return "审核未通过";
        case 5:
            return "求助确认中";
        case 6:
            return "求助已确认";
        default:
            return "未知状态";
    }
}

}  // namespace kv

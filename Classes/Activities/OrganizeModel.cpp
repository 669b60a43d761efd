/*
 * Turns the service's organisation entries into OrganizeModel objects: fetchOrganizeWithDict posts
 * the request, runs initWithDic on the dictionaries in the answer and hands the finished list, or
 * else the error alone, to the caller's callback.
 */
#include "Activities/OrganizeModel.h"

#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Items/ItemReadings.h"
#include "foundation/Format.h"

namespace kv {

std::shared_ptr<OrganizeModel> OrganizeModel::initWithDic(const Value& entry) {
    auto org = init();
    auto text = [&entry](const char* key) { return items::readText(entry[key]); };
    org->userId = text("userid");
    org->userName = text("username");
    org->true_name = text("true_name");
    org->usr_img = text("usr_img");
    org->declaration = text("declaration");
    org->whoPays = text("whoPays");
    org->phone = text("phone");
    org->email = text("email");
    org->rank = text("rank");
    org->reputation = text("reputation");
    org->hasShared = text("hasShared");
    org->userType = text("userType");
    org->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(entry["detailAddress"]);
    return org;
}

void OrganizeModel::fetchOrganizeWithDict(const Value& parameters, Finish finish) {
    NetController::sharedNetController()->postType(
        ApiType::Organisations, parameters,
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            // Calling an empty std::function throws, so a request made without a callback ends
            // here with its answer unread.
            if (!finish) return;
            if (auto error = operation->error()) {
                finish(std::nullopt, error);
                return;
            }
            std::vector<std::shared_ptr<OrganizeModel>> list;
            for (const Value& entry : result.value().valueForKeyPath("res.ngoUsers").asArray()) {
                // Entries that are not dictionaries are dropped and the rest keep the service's
                // order. An empty array gives an empty list, which callers can tell from the
                // nullopt of a failure.
                if (entry.isDictionary()) list.push_back(initWithDic(entry));
            }
            finish(list, std::nullopt);
        });
}

std::string OrganizeModel::cityLine() const {
    // A cityName of "上海" gives "来自上海"; with no address model only "来自" is left.
    return format("来自%s", addressModel ? addressModel->cityName.c_str() : "");
}

}  // namespace kv

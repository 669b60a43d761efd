// One entry of the member's address book on the server, and the client of
// its five requests (list, add, edit, delete, set default). The last list
// answer is kept in the file "addressBuffer" for the member it belongs to,
// and the default entry is mirrored into user defaults, where the forms read
// the member's usual name, phone and address without a request.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Addresses/ItemAddressModel.h"
#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class DirectionModel {
  public:
    using List = std::vector<std::shared_ptr<DirectionModel>>;
    // On success the list (empty for add, edit, delete, set default) and no
    // error; on failure no list and the error. Runs once, on the main queue.
    using Finish = std::function<void(const std::optional<List>& list, const std::optional<Error>& error)>;

    // Parameters: "userId", "ticket", "sPage" (from 1), "pageSize". Writes
    // "addressBuffer" and, for a default entry, the default-address cache:
    // receiver name and phone, the seven cached-address keys and the joined
    // texts below; never the receiver address an application sends.
    static void getUserAddressListDict(const Value& parameters, Finish finish);
    // "provinceId", "provinceName", "cityId", "cityName", "districtId",
    // "districtName", "address", "name", "tel" (and "id" to edit).
    static void saveUserAddressDict(const Value& parameters, Finish finish);
    static void editUserAddressDict(const Value& parameters, Finish finish);
    static void deleteUserAddressDict(const Value& parameters, Finish finish);
    // On success the default-address cache is written from `model`.
    static void editUserDefaultAddressDict(const Value& parameters, std::shared_ptr<DirectionModel> model,
                                           Finish finish);

    // The entries of the cached list, when it is the current member's.
    static List getUserAddressBufferListDict();
    // The seven cached-address keys of the sender and receiver forms.
    static void cacheAddressIntoUserDefaults(const ItemAddressModel& address);
    // The receiver address the application's address path shows and sends:
    // region codes and names, detail and store, all of one address, each in
    // its own field.
    static void rememberReceiverAddress(const ItemAddressModel& address, const std::string& detail);
    // Those values as stored, the detail in `address`.
    static std::shared_ptr<ItemAddressModel> rememberedReceiverAddress();
    // Clears those values (after a successful apply on the address path).
    static void forgetReceiverAddress();
    // The default entry's province, city and district names run together,
    // and the same followed by its detail line; empty before a default was
    // cached. For display: a region without a district stays whole.
    static std::string cachedDefaultRegion();
    static std::string cachedDefaultAddress();
    // Another member logged in: his default is not this one.
    static void forgetDefaultAddress();
    static Value getTrueString(const Value& value);
    // "userId" and "ticket" of the current member and "id" = the entry's id:
    // what delete and set default send.
    static Value entryParameters(const std::string& directionId);

    std::string directionId;
    std::string directionRealName;
    std::string directionPhone;
    bool directionFlag = false;
    std::shared_ptr<ItemAddressModel> addressModel = std::make_shared<ItemAddressModel>();
    std::string directionCount;
    std::string directionTm;
    std::string directionMsg;

  private:
    static std::shared_ptr<DirectionModel> fromEntry(const Value& entry, const Value& count, const Value& tm);
    void cacheAsDefault() const;
};

}  // namespace kv

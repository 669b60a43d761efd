/*
 * Talks to the server about the member's address book and keeps local copies of what comes back.
 * Every request goes through NetController, and its answer reaches the caller as either a list or
 * an error. A successful list answer is also stored in a file stamped with the member's id, and
 * the entry flagged as default is mirrored into UserDefaults and USerDefalut. The receiver address
 * is a separate set of values in USerDefalut, written, read and cleared as one group, which list
 * loading leaves alone.
 */
#include "Addresses/DirectionModel.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/CFileOperate.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/USerDefalut.h"
#include "Shell/UserModel.h"
#include "foundation/UserDefaults.h"

namespace kv {

namespace {

// The list request writes under this name and getUserAddressBufferListDict reads it back, so both
// must use the same one.
constexpr const char kAddressBuffer[] = "addressBuffer";
// Whose list the buffer holds: another member's book is never offered.
constexpr const char kBufferOwnerKey[] = "kvBufferUserId";
// The default entry's names run together, for screens that show the default
// address as one line; never the receiver values an application sends.
constexpr const char kDefaultRegionKey[] = "kCachedDefaultRegionKey";
constexpr const char kDefaultAddressKey[] = "kCachedDefaultAddressKey";

// Gives an empty string when there is no user id, so the owner stamp and its comparison always
// work on a string.
std::string currentMember() { return UserModel::sharedUser()->userId().value_or(""); }

std::string text(const Value& value) { return getRealString(value).stringValue(); }

// Posts and answers an empty list on success: add, edit, delete.
void postForEmptyList(int type, const Value& parameters, std::function<void()> onSuccess,
                      DirectionModel::Finish finish) {
    // The answer's content is ignored here; only the operation's error decides between success and
    // failure.
    NetController::sharedNetController()->postType(
        type, parameters,
        [onSuccess = std::move(onSuccess), finish = std::move(finish)](
            const std::shared_ptr<NetConnection>& operation, const MappedValue&) {
            if (auto error = operation->error()) {
                if (finish) finish(std::nullopt, error);
                return;
            }
            // Runs before finish, so a caller that reads the default-address cache inside finish
            // already sees the new values.
            if (onSuccess) onSuccess();
            if (finish) finish(DirectionModel::List{}, std::nullopt);
        });
}

}  // namespace

// A missing user id or ticket is sent as an empty string, so all three keys are present in every
// request.
Value DirectionModel::entryParameters(const std::string& directionId) {
    auto user = UserModel::sharedUser();
    return Value::dictionary({{"userId", user->userId().value_or("")},
                              {"ticket", user->ticket().value_or("")},
                              {"id", directionId}});
}

// Turns a nil or null value into an empty string and passes anything else through unchanged,
// whatever its type.
Value DirectionModel::getTrueString(const Value& value) { return value.isNilOrNull() ? Value("") : value; }

// Builds a model from one element of "uaInfos". The count and tm arguments come from the caller
// because they describe the answer rather than the address. The region and detail are parsed from
// the nested "detailAddress" value.
std::shared_ptr<DirectionModel> DirectionModel::fromEntry(const Value& entry, const Value& count, const Value& tm) {
    auto model = std::make_shared<DirectionModel>();
    model->directionCount = text(count);
    model->directionTm = text(tm);
    model->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(entry["detailAddress"]);
    model->directionFlag = entry["flag"].boolValue();
    model->directionId = text(entry["id"]);
    model->directionPhone = text(entry["phone"]);
    model->directionRealName = text(entry["realName"]);
    return model;
}

// Writes all seven keys on each call, empty fields included, so no part of a previous address
// stays behind next to the new one.
void DirectionModel::cacheAddressIntoUserDefaults(const ItemAddressModel& address) {
    auto defaults = UserDefaults::standard();
    const std::pair<const char*, const std::string*> keys[] = {
        {"kCachedProvinceIdKey", &address.provinceId}, {"kCachedProvinceNameKey", &address.provinceName},
        {"kCachedCityIdKey", &address.cityId},         {"kCachedCityNameKey", &address.cityName},
        {"kCachedDistrictIdKey", &address.districtId}, {"kCachedDistrictNameKey", &address.districtName},
        {"kCachesDetailAddress", &address.address}};
    // The table holds pointers into address, which stay valid because they are used only within
    // this call.
    for (const auto& [key, value] : keys) defaults->setObject(Value(*value), key);
    defaults->synchronize();
}

// Called for a flagged entry of a list answer and after a successful set-default request. The
// phone goes to two places, USerDefalut and the "kCachedContactPhone" key, and the two must stay
// in step.
void DirectionModel::cacheAsDefault() const {
    auto cache = USerDefalut::shareInstance();
    cache->setReceiveName(Value(directionRealName));
    cache->setPhone(Value(directionPhone));
    UserDefaults::standard()->setObject(Value(directionPhone), "kCachedContactPhone");
    // addressModel must not be null here. A new model starts with an empty one, and code that
    // replaces it has to keep it set.
    const ItemAddressModel& a = *addressModel;
    // The receiver values are left alone: they hold what the member picked
    // on a receiver-address screen, and a book load must not change the
    // address an open form applies with.
    const std::string region = a.provinceName + a.cityName + a.districtName;
    auto defaults = UserDefaults::standard();
    defaults->setObject(Value(region), kDefaultRegionKey);
    // With the names "浙江", "杭州", "西湖区" and the detail "1号", the region key holds "浙江杭州西湖区" and
    // this one "浙江杭州西湖区1号".
    defaults->setObject(Value(region + a.address), kDefaultAddressKey);
    cacheAddressIntoUserDefaults(a);
}

std::string DirectionModel::cachedDefaultRegion() {
    return UserDefaults::standard()->objectForKey(kDefaultRegionKey).stringValue();
}

std::string DirectionModel::cachedDefaultAddress() {
    return UserDefaults::standard()->objectForKey(kDefaultAddressKey).stringValue();
}

void DirectionModel::forgetDefaultAddress() {
    auto defaults = UserDefaults::standard();
    defaults->removeObjectForKey(kDefaultRegionKey);
    defaults->removeObjectForKey(kDefaultAddressKey);
}

// Stores a nil value through each of the ten setters that rememberReceiverAddress uses.
// rememberedReceiverAddress then reads every field as an empty string. A field added to one of the
// three methods belongs in the other two as well.
void DirectionModel::forgetReceiverAddress() {
    auto cache = USerDefalut::shareInstance();
    for (auto setter : {&USerDefalut::setProvinceName, &USerDefalut::setCityName, &USerDefalut::setDistrictName,
                        &USerDefalut::setDetailAddress, &USerDefalut::setProvinceId, &USerDefalut::setCityId,
                        &USerDefalut::setDistrictId, &USerDefalut::setStoreName, &USerDefalut::setStoreId,
                        &USerDefalut::setVirtualAddress})
        ((*cache).*setter)(Value());
}

// The detail line is taken from the separate argument and a.address is not read, so a caller can
// store a detail that differs from the model's own.
void DirectionModel::rememberReceiverAddress(const ItemAddressModel& a, const std::string& detail) {
    auto cache = USerDefalut::shareInstance();
    cache->setDetailAddress(Value(detail));
    cache->setProvinceName(Value(a.provinceName));
    cache->setCityName(Value(a.cityName));
    cache->setDistrictName(Value(a.districtName));
    cache->setProvinceId(Value(a.provinceId));
    cache->setCityId(Value(a.cityId));
    cache->setDistrictId(Value(a.districtId));
    cache->setStoreName(Value(a.storeName));
    cache->setStoreId(Value(a.storeId));
    cache->setVirtualAddress(Value(a.virtualAddr));
}

std::shared_ptr<ItemAddressModel> DirectionModel::rememberedReceiverAddress() {
    auto cache = USerDefalut::shareInstance();
    auto a = std::make_shared<ItemAddressModel>();
    // A cleared or never written value is not a string and becomes empty, so the returned model
    // has no special case for missing fields.
    const auto read = [](const Value& value) { return value.isString() ? value.asString() : std::string(); };
    a->address = read(cache->detailAddress());
    a->provinceName = read(cache->provinceName());
    a->cityName = read(cache->cityName());
    a->districtName = read(cache->districtName());
    a->provinceId = read(cache->provinceId());
    a->cityId = read(cache->cityId());
    a->districtId = read(cache->districtId());
    a->storeName = read(cache->storeName());
    a->storeId = read(cache->storeId());
    a->virtualAddr = read(cache->virtualAddress());
    return a;
}

// The buffer file and the default-address cache are both updated before finish runs, so the caller
// can rely on them there. On an error neither is touched and the last good copy stays.
void DirectionModel::getUserAddressListDict(const Value& parameters, Finish finish) {
    // Taken when asked: the answer belongs to the member who asked.
    const std::string member = currentMember();
    NetController::sharedNetController()->postType(
        ApiType::AddressList, parameters,
        [member, finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation,
                                             const MappedValue& result) {
            if (auto error = operation->error()) {
                if (finish) finish(std::nullopt, error);
                return;
            }
            const Value& res = result.value()["res"];
            // An answer without content does not overwrite the stored list.
            if (res.isDictionary() && !res.empty()) {
                Value buffer = res;
                // The stamp that getUserAddressBufferListDict compares with the current member. It
                // is the member captured at the time of the request, so a change of login while
                // the request is under way cannot put one member's list under another's id.
                buffer.set(kBufferOwnerKey, member);
                CFileOperate().saveDictionaryToFile(buffer, Value(kAddressBuffer));
            }
            // An answer without a "uaInfos" array still counts as success and gives an empty list,
            // not an error.
            List list;
            const Value& entries = res["uaInfos"];
            if (entries.isArray()) {
                for (const Value& entry : entries.asArray()) {
                    if (!entry.isDictionary()) continue;
                    auto model = fromEntry(entry, res["count"], res["tm"]);
                    // If several entries carry the flag, each overwrites the one before and the
                    // last stays cached. If none does, as can happen on a page without the default
                    // entry, the cache keeps its earlier values.
                    if (model->directionFlag) model->cacheAsDefault();
                    list.push_back(std::move(model));
                }
            }
            if (finish) finish(list, std::nullopt);
        });
}

void DirectionModel::saveUserAddressDict(const Value& parameters, Finish finish) {
    postForEmptyList(ApiType::AddAddress, parameters, nullptr, std::move(finish));
}

void DirectionModel::editUserAddressDict(const Value& parameters, Finish finish) {
    postForEmptyList(ApiType::EditAddress, parameters, nullptr, std::move(finish));
}

void DirectionModel::deleteUserAddressDict(const Value& parameters, Finish finish) {
    postForEmptyList(ApiType::DeleteAddress, parameters, nullptr, std::move(finish));
}

// The model should be the entry whose id is in parameters, since its fields are what gets cached;
// the two are not compared. Its directionFlag is not changed here.
void DirectionModel::editUserDefaultAddressDict(const Value& parameters, std::shared_ptr<DirectionModel> model,
                                                Finish finish) {
    postForEmptyList(
        ApiType::SetDefaultAddress, parameters,
        [model = std::move(model)] {
            // Without a model the request still goes out and finish still runs, but the cache
            // stays as it was.
            if (model) model->cacheAsDefault();
        },
        std::move(finish));
}

// Reads the stored list without a request. Unlike the list request it never calls cacheAsDefault,
// so showing the buffer does not change the cached default.
DirectionModel::List DirectionModel::getUserAddressBufferListDict() {
    List list;
    const Value buffer = CFileOperate().getDctionaryFromFile(Value(kAddressBuffer));
    // A missing file, an unreadable one and another member's list all end the same way, with an
    // empty list.
    if (!buffer.isDictionary() || buffer[kBufferOwnerKey] != Value(currentMember())) return list;
    const Value& entries = buffer["uaInfos"];
    if (!entries.isArray()) return list;
    for (const Value& entry : entries.asArray()) {
        // Elements that are not dictionaries are skipped, as in the list request, so one bad
        // element does not lose the rest.
        if (entry.isDictionary()) list.push_back(fromEntry(entry, entry["count"], entry["tm"]));
    }
    return list;
}

}  // namespace kv

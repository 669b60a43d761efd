/*
 * Fills application records in two ways and requests a member's list of them. Answers of the list
 * request are mapped through the registered properties, while allocWithNetDict reads a plain
 * dictionary through setValuesForDictionary. Both ways have to agree on the keys, on the
 * preference for firstImgUrl over its older spelling, and on collecting the address parts in
 * detailAddress. A key added to one way is therefore needed in the other as well.
 */
#include "Items/ApplyingModel.h"

#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/RecordRegistry.h"
#include "Items/ItemReadings.h"
#include "Items/ItemRecordFields.h"
#include "Shell/UserModel.h"

namespace kv {

namespace {

// The answer of API type 11 is mapped key by key onto these fields; the
// address keys of an application arrive at its top level.
const RecordRegistration<ApplyingModel> kApplyingRecord(
    "ApplyingModel", "", [](RecordClassBuilder<ApplyingModel>& c) {
        items::optionalText(c, "donationId", &ApplyingModel::donationId);
        items::optionalText(c, "title", &ApplyingModel::title);
        items::optionalText(c, "reason", &ApplyingModel::reason);
        items::optionalText(c, "applicantId", &ApplyingModel::applicantId);
        items::optionalText(c, "applyState", &ApplyingModel::applyState);
        items::optionalText(c, "maxAppCount", &ApplyingModel::maxAppCount);
        items::optionalText(c, "donationCount", &ApplyingModel::donationCount);
        items::optionalText(c, "donationType", &ApplyingModel::donationType);
        items::optionalText(c, "createTm", &ApplyingModel::createTm);
        items::optionalText(c, "tm", &ApplyingModel::tm);
        items::optionalText(c, "firstImgUrl", &ApplyingModel::firstImgUrl);
        // The older spelling fills the address only while the newer one is absent.
        RecordRegistry::Property fallback;
        // Keys may arrive in either order, so the setter looks at what is already there: with
        // "a.jpg" in firstImgUrl, a later "b.jpg" under the older key is dropped. It still returns
        // true then, since the key was understood.
        fallback.set = [](Record& target, const MappedValue& v) {
            auto* record = dynamic_cast<ApplyingModel*>(&target);
            // A record of another class, or a nested record or list where a plain value belongs,
            // is turned down with false and changes nothing.
            if (!record || v.isRecord() || v.isList()) return false;
            if (!items::hasText(record->firstImgUrl)) record->firstImgUrl = items::readText(v.value());
            return true;
        };
        // The older key can only be written. Reading it gives an empty value, as the text is kept
        // under firstImgUrl.
        fallback.get = [](const Record&) { return MappedValue(); };
        c.property("fisrtImgUrl", fallback);
        using Field = std::string ItemAddressModel::*;
        // Pairs each key with the member it fills, so that one loop can make all the setters. A
        // further address part needs only a row here, provided it is a std::string of
        // ItemAddressModel.
        const std::pair<const char*, Field> parts[] = {
            {"provinceId", &ItemAddressModel::provinceId},     {"provinceName", &ItemAddressModel::provinceName},
            {"cityId", &ItemAddressModel::cityId},             {"cityName", &ItemAddressModel::cityName},
            {"districtId", &ItemAddressModel::districtId},     {"districtName", &ItemAddressModel::districtName},
            {"address", &ItemAddressModel::address},           {"positionCityCode", &ItemAddressModel::positionCityCode},
            {"positionCityName", &ItemAddressModel::positionCityName},
            // A pick-up store decides how the row writes the address.
            {"storeId", &ItemAddressModel::storeId}};
        for (const auto& [key, field] : parts) {
            RecordRegistry::Property part;
            // The member pointer is copied into the setter, which is kept after the loop ends. The
            // setter goes through address(), so whichever part arrives first creates the address
            // and the later ones add to the same object.
            part.set = [field = field](Record& target, const MappedValue& v) {
                auto* record = dynamic_cast<ApplyingModel*>(&target);
                if (!record || v.isRecord() || v.isList()) return false;
                (*record->address()).*field = items::readTextOrEmpty(v.value());
                return true;
            };
            // The address parts are write-only as well; they are read from detailAddress instead.
            part.get = [](const Record&) { return MappedValue(); };
            c.property(key, part);
        }
    });

}  // namespace

std::shared_ptr<ApplyingModel> ApplyingModel::allocWithNetDict(const Value& dictionary) {
    auto record = std::make_shared<ApplyingModel>();
    record->setValuesForDictionary(dictionary);
    return record;
}

// Overwrites the fields listed here, so a record can be filled again from another dictionary. The
// user field is left as it was.
void ApplyingModel::setValuesForDictionary(const Value& d) {
    using items::readText;
    donationId = readText(d["donationId"]);
    title = readText(d["title"]);
    reason = readText(d["reason"]);
    applicantId = readText(d["applicantId"]);
    applyState = readText(d["applyState"]);
    firstImgUrl = readText(d["firstImgUrl"]);
    if (!items::hasText(firstImgUrl)) firstImgUrl = readText(d["fisrtImgUrl"]);
    maxAppCount = readText(d["maxAppCount"]);
    donationCount = readText(d["donationCount"]);
    donationType = readText(d["donationType"]);
    createTm = readText(d["createTm"]);
    tm = readText(d["tm"]);
    // The address object has to be in place before storeId is written onto it in the next step.
    detailAddress = ItemAddressModel::allocWithSharePlatformNetDict(d);
    detailAddress->storeId = items::readTextOrEmpty(d["storeId"]);
}

// Returns a reference to the member itself, so it follows a later replacement of detailAddress;
// copy the pointer to keep a particular address. Reading detailAddress directly can give null
// where this method would create one.
const std::shared_ptr<ItemAddressModel>& ApplyingModel::address() {
    if (!detailAddress) detailAddress = std::make_shared<ItemAddressModel>();
    return detailAddress;
}

std::string ApplyingModel::applyStateText() const {
    return items::applicationStateText(applyState, true);
}

std::string ApplyingModel::description() const {
    using items::orEmpty;
    // Unset fields appear as empty text. The image is listed under firstImageUrl, not the field's
    // name, and maxAppCount and the address are left out.
    return Value::dictionary({{"donationId", orEmpty(donationId)},
                              {"title", orEmpty(title)},
                              {"reason", orEmpty(reason)},
                              {"applicantId", orEmpty(applicantId)},
                              {"applyState", orEmpty(applyState)},
                              {"applyStateText", applyStateText()},
                              {"firstImageUrl", orEmpty(firstImgUrl)},
                              {"createTm", orEmpty(createTm)},
                              {"tm", orEmpty(tm)},
                              {"donationCount", orEmpty(donationCount)},
                              {"donationType", orEmpty(donationType)}})
        .description();
}

void ApplyingModel::getMyApplicationByUserId(const Text& userId, long page, long pageSize, long stateIndex,
                                             const Text& otherUserId, ListBlock finish) {
    Value p = Value::dictionary({{"pageSize", pageSize}, {"sPage", page}});
    if (userId) p.set("userId", *userId);
    if (otherUserId) p.set("otherUserId", *otherUserId);
    // States count from 1 and tabs from 0, so tab 0 asks for state 1 and tab 2 for state 3.
    p.set("state", stateIndex + 1);
    NetController::sharedNetController()->postType(
        ApiType::MyApplications, p, [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            if (auto error = operation->error()) {
                // An absent list marks a failure; a successful answer without records gives an
                // empty list instead.
                finish(std::nullopt, error);
                return;
            }
            // The mapped result may hold a list or one lone record. Both are gathered into the
            // same vector, so the caller handles a single application like a list of one.
            std::vector<std::shared_ptr<ApplyingModel>> list = result.recordsAs<ApplyingModel>();
            if (auto single = result.recordAs<ApplyingModel>()) list.push_back(single);
            finish(list, std::nullopt);
        });
}

}  // namespace kv

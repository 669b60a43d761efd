/*
 * Adapts the general sender form to donations by hiding the name part and keeping the sender under
 * its own set of stored keys. Loading goes from the defaults into the host's record and then to
 * the screen; saving goes from the record back to the defaults. Both directions walk the same key
 * table, so a region field added there is read and written alike. Without a record, loading and
 * caching from the form do nothing.
 */
#include "Addresses/DonSenderInfoVC.h"

#include "Addresses/ItemAddressModel.h"
#include "Items/ItemModel.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/TextField.h"

namespace kv {

namespace {

// The region keys of this form's own cache, with the field each holds.
const std::pair<const char*, std::string ItemAddressModel::*> kRegionKeys[] = {
    {"kDonCachedProvinceIdKey", &ItemAddressModel::provinceId}, {"kDonCachedProvinceNameKey", &ItemAddressModel::provinceName},
    {"kDonCachedCityIdKey", &ItemAddressModel::cityId},         {"kDonCachedCityNameKey", &ItemAddressModel::cityName},
    {"kDonCachedDistrictIdKey", &ItemAddressModel::districtId}, {"kDonCachedDistrictNameKey", &ItemAddressModel::districtName}};

// A value that is not a string reads as empty text, so loading overwrites the record's field with
// an empty one instead of keeping what was there.
std::string cached(const char* key) {
    const Value v = UserDefaults::standard()->objectForKey(key);
    return v.isString() ? v.asString() : "";
}

}  // namespace

std::shared_ptr<DonSenderInfoVC> DonSenderInfoVC::init() { return std::make_shared<DonSenderInfoVC>(); }

std::shared_ptr<DonSenderInfoVC> DonSenderInfoVC::initWithItemModel(std::shared_ptr<ItemModel> item) {
    auto form = init();
    form->setCreatingModel(std::move(item));
    return form;
}

void DonSenderInfoVC::viewDidLoad() {
    SenderInfoViewController::viewDidLoad();
    // Phone, region, detail and locating: no sender's name here.
    if (auto* row = addressReceiveName->superview()) {
        // Everything in the row that starts at 45 or lower is hidden, then the row is cut to that
        // height. A row at y = 10 now ends at 55, which puts the address area at 65.
        for (const auto& sub : row->subviews())
            if (sub->frame().minY() >= 45) sub->setHidden(true);
        Rect shorter = row->frame();
        shorter.size.height = 45;
        row->setFrame(shorter);
        // The address area follows the shorter row.
        Rect address = addressView->frame();
        address.origin.y = shorter.maxY() + 10;
        addressView->setFrame(address);
    }
}

void DonSenderInfoVC::getCachedAddressFromUserDefaults() {
    if (!creatingModel) return;
    ItemAddressModel& a = *creatingModel->address();
    for (const auto& [key, field] : kRegionKeys) a.*field = cached(key);
}

void DonSenderInfoVC::fetchCachedAddressData() {
    if (!creatingModel) return;
    // Called for its effect: it makes sure the view is loaded, so that the text field used next
    // exists.
    view();
    const std::string phone = cached(kPhoneKey);
    contactPhoneTextField->setText(phone);
    creatingModel->contactPhone = phone;
    // Whole characters only: a cached emoji is never split.
    creatingModel->address()->address = cutToUtf16Length(cached(kDetailKey), kDetailMaxLength);
    // The region has to be in the record before reloadData() runs.
    getCachedAddressFromUserDefaults();
    reloadData();
}

void DonSenderInfoVC::cacheSenderInfoToUserDefaults() {
    if (!creatingModel) return;
    // Not flushed here: the address step that follows calls synchronize(), which covers the phone
    // as well.
    UserDefaults::standard()->setObject(Value(creatingModel->contactPhone.value_or("")), kPhoneKey);
    cacheAddressIntoUserDefaults(*creatingModel->address());
}

void DonSenderInfoVC::cacheAddressIntoUserDefaults(const ItemAddressModel& address) {
    auto defaults = UserDefaults::standard();
    // The table pairs each key with a member pointer, so "kDonCachedCityIdKey" receives
    // address.cityId. Empty fields are written too and replace older values.
    for (const auto& [key, field] : kRegionKeys) defaults->setObject(Value(address.*field), key);
    defaults->setObject(Value(address.address), kDetailKey);
    defaults->synchronize();
}

// Leaves the six region keys untouched; they keep what cacheAddressIntoUserDefaults() last stored.
void DonSenderInfoVC::storePublishedSender(const std::string& phone, const std::string& detail) {
    auto defaults = UserDefaults::standard();
    defaults->setObject(Value(phone), kPhoneKey);
    defaults->setObject(Value(detail), kDetailKey);
    defaults->synchronize();
}

}  // namespace kv

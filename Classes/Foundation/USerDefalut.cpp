/*
 * Maps each property to one key in the standard user defaults. The getters and setters hold no
 * logic of their own: they pass a fixed key to read() or write(), which are static and fetch the
 * defaults object on each call. The wrapper therefore keeps no copy of a value, and a getter asks
 * the defaults afresh every time. A getter and its setter must name exactly the same key, since
 * nothing else ties them together.
 */
#include "Foundation/USerDefalut.h"

#include "foundation/Singleton.h"
#include "foundation/UserDefaults.h"

namespace kv {

std::shared_ptr<USerDefalut> USerDefalut::shareInstance() {
    return SharedInstance<USerDefalut>::get();
}

// Hands back whatever is stored without checking or converting its type, so callers must cope with
// nil and with the type that was written.
Value USerDefalut::read(std::string_view key) {
    return UserDefaults::standard()->objectForKey(key);
}

// Storing nil is the way to clear a property: setPhone(nil) removes the key "phone", and phone()
// then finds nothing. The results of both calls are dropped, so a setter tells its caller nothing
// about how the save went.
void USerDefalut::write(std::string_view key, const Value& value) {
    auto defaults = UserDefaults::standard();
    // Each write saves the file before it returns.
    if (value.isNilOrNull()) {
        (void)defaults->removeObjectForKey(key);
    } else {
        (void)defaults->setObject(value, key);
    }
}

// The default address is spread over nine keys, from here to cityId, each saved separately.
// Replacing it takes nine setter calls, and a reader in between sees a mix of old and new parts.
Value USerDefalut::receiveName() const {
    return read("receiveName");
}
void USerDefalut::setReceiveName(const Value& value) {
    write("receiveName", value);
}
Value USerDefalut::phone() const {
    return read("phone");
}
void USerDefalut::setPhone(const Value& value) {
    write("phone", value);
}
Value USerDefalut::provinceName() const {
    return read("provinceName");
}
void USerDefalut::setProvinceName(const Value& value) {
    write("provinceName", value);
}
Value USerDefalut::cityName() const {
    return read("cityName");
}
void USerDefalut::setCityName(const Value& value) {
    write("cityName", value);
}
Value USerDefalut::districtName() const {
    return read("districtName");
}
void USerDefalut::setDistrictName(const Value& value) {
    write("districtName", value);
}
Value USerDefalut::detailAddress() const {
    return read("detailAddress");
}
void USerDefalut::setDetailAddress(const Value& value) {
    write("detailAddress", value);
}
Value USerDefalut::provinceId() const {
    return read("provinceId");
}
void USerDefalut::setProvinceId(const Value& value) {
    write("provinceId", value);
}
// The semicolon is part of the key in both methods. Changing it in one would make the getter miss
// what the setter stores; changing it in both would lose sight of values already saved.
Value USerDefalut::districtId() const {
    return read("districtId;");
}
void USerDefalut::setDistrictId(const Value& value) {
    write("districtId;", value);
}
Value USerDefalut::cityId() const {
    return read("cityId");
}
void USerDefalut::setCityId(const Value& value) {
    write("cityId", value);
}
// The id, name and pick-up address of the store are independent keys, so a caller choosing another
// store has to set all three.
Value USerDefalut::storeId() const {
    return read("storeId");
}
void USerDefalut::setStoreId(const Value& value) {
    write("storeId", value);
}
Value USerDefalut::storeName() const {
    return read("storeName");
}
void USerDefalut::setStoreName(const Value& value) {
    write("storeName", value);
}
Value USerDefalut::virtualAddress() const {
    return read("virtualAddress");
}
void USerDefalut::setVirtualAddress(const Value& value) {
    write("virtualAddress", value);
}
// Text, not a number: row 0 is stored as "0" and so stays distinct from nil, which means no row
// was stored.
Value USerDefalut::cellstr() const {
    return read("cellstr");
}
void USerDefalut::setCellstr(const Value& value) {
    write("cellstr", value);
}
Value USerDefalut::upgradetips() const {
    return read("upgradetips");
}
void USerDefalut::setUpgradetips(const Value& value) {
    write("upgradetips", value);
}
Value USerDefalut::iSFirstStr() const {
    return read("iSFirstStr");
}
void USerDefalut::setISFirstStr(const Value& value) {
    write("iSFirstStr", value);
}
Value USerDefalut::remoteVersion() const {
    return read("remoteVersion");
}
void USerDefalut::setRemoteVersion(const Value& value) {
    write("remoteVersion", value);
}
Value USerDefalut::updateContent() const {
    return read("updateContent");
}
void USerDefalut::setUpdateContent(const Value& value) {
    write("updateContent", value);
}
Value USerDefalut::updateUrl() const {
    return read("updateUrl");
}
void USerDefalut::setUpdateUrl(const Value& value) {
    write("updateUrl", value);
}
Value USerDefalut::wxDownUrl() const {
    return read("wxDownUrl");
}
void USerDefalut::setWxDownUrl(const Value& value) {
    write("wxDownUrl", value);
}
Value USerDefalut::dimensionalCodeScanDownUrl() const {
    return read("dimensionalCodeScanDownUrl");
}
void USerDefalut::setDimensionalCodeScanDownUrl(const Value& value) {
    write("dimensionalCodeScanDownUrl", value);
}
Value USerDefalut::shareOwn() const {
    return read("shareOwn");
}
void USerDefalut::setShareOwn(const Value& value) {
    write("shareOwn", value);
}
Value USerDefalut::applyOwn() const {
    return read("applyOwn");
}
void USerDefalut::setApplyOwn(const Value& value) {
    write("applyOwn", value);
}
// The flag is a text, not a boolean; before the first write, or after it is cleared, the answer is
// nil.
Value USerDefalut::isLogout() const {
    return read("isLogout");
}
void USerDefalut::setIsLogout(const Value& value) {
    write("isLogout", value);
}
Value USerDefalut::ficationType() const {
    return read("ficationType");
}
void USerDefalut::setFicationType(const Value& value) {
    write("ficationType", value);
}
Value USerDefalut::rank() const {
    return read("rank");
}
void USerDefalut::setRank(const Value& value) {
    write("rank", value);
}
Value USerDefalut::removeSubview() const {
    return read("removeSubview");
}
void USerDefalut::setRemoveSubview(const Value& value) {
    write("removeSubview", value);
}
Value USerDefalut::nickName() const {
    return read("nickName");
}
void USerDefalut::setNickName(const Value& value) {
    write("nickName", value);
}
Value USerDefalut::userid() const {
    return read("userid");
}
void USerDefalut::setUserid(const Value& value) {
    write("userid", value);
}
// The key is "userimg", without the underscore of the method names.
Value USerDefalut::usr_img() const {
    return read("userimg");
}
void USerDefalut::setUsr_img(const Value& value) {
    write("userimg", value);
}
Value USerDefalut::shaDateTime() const {
    return read("shaDateTime");
}
void USerDefalut::setShaDateTime(const Value& value) {
    write("shaDateTime", value);
}
Value USerDefalut::reqDateTime() const {
    return read("reqDateTime");
}
void USerDefalut::setReqDateTime(const Value& value) {
    write("reqDateTime", value);
}
// The kind and the id together identify the item being shared, but are saved one after the other;
// set both before anything reads them.
Value USerDefalut::shareBeansType() const {
    return read("shareBeansType");
}
void USerDefalut::setShareBeansType(const Value& value) {
    write("shareBeansType", value);
}
Value USerDefalut::beansTypeId() const {
    return read("beansTypeId");
}
void USerDefalut::setBeansTypeId(const Value& value) {
    write("beansTypeId", value);
}

}  // namespace kv

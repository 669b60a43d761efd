// The wrapper through which screens keep small persistent texts in user
// defaults: each property reads, and writes and saves at once, one key, so a
// value written by one screen is seen by every other and survives restarts.
#pragma once

#include <memory>
#include <string_view>

#include "foundation/Value.h"

namespace kv {

class USerDefalut {
  public:
    // The one wrapper of the process.
    static std::shared_ptr<USerDefalut> shareInstance();

    // Getters answer the stored value, nil when nothing is stored (there are
    // no fallbacks). Setters store the value and save before returning; nil
    // (or null, which user defaults cannot hold) removes the key.
    Value receiveName() const;  // receiver name of the default delivery address
    void setReceiveName(const Value& value);
    Value phone() const;  // receiver phone of the default address
    void setPhone(const Value& value);
    Value provinceName() const;  // province name of the default address
    void setProvinceName(const Value& value);
    Value cityName() const;  // city name of the default address
    void setCityName(const Value& value);
    Value districtName() const;  // district name of the default address
    void setDistrictName(const Value& value);
    Value detailAddress() const;  // street address of the default address
    void setDetailAddress(const Value& value);
    Value provinceId() const;  // province id of the default address
    void setProvinceId(const Value& value);
    Value districtId() const;  // district id of the default address (the key ends with ";")
    void setDistrictId(const Value& value);
    Value cityId() const;  // city id of the default address
    void setCityId(const Value& value);
    Value storeId() const;  // id of the chosen courier store
    void setStoreId(const Value& value);
    Value storeName() const;  // name of the chosen courier store
    void setStoreName(const Value& value);
    Value virtualAddress() const;  // pick-up address of the chosen store
    void setVirtualAddress(const Value& value);
    Value cellstr() const;  // row of the chosen address, as decimal text
    void setCellstr(const Value& value);
    Value upgradetips() const;  // "upgrade" while the server offers a newer version
    void setUpgradetips(const Value& value);
    Value iSFirstStr() const;  // "YES" until the about page showed the upgrade hint
    void setISFirstStr(const Value& value);
    Value remoteVersion() const;  // newest version the server reports
    void setRemoteVersion(const Value& value);
    Value updateContent() const;  // description of the new version
    void setUpdateContent(const Value& value);
    Value updateUrl() const;  // download address of the new version
    void setUpdateUrl(const Value& value);
    Value wxDownUrl() const;  // download link put into pages shared out
    void setWxDownUrl(const Value& value);
    Value dimensionalCodeScanDownUrl() const;  // download link behind the app's QR code
    void setDimensionalCodeScanDownUrl(const Value& value);
    Value shareOwn() const;  // own-share flag
    void setShareOwn(const Value& value);
    Value applyOwn() const;  // own-application flag
    void setApplyOwn(const Value& value);
    Value isLogout() const;  // "YES" after a logout
    void setIsLogout(const Value& value);
    Value ficationType() const;  // unused
    void setFicationType(const Value& value);
    Value rank() const;  // user rank text
    void setRank(const Value& value);
    Value removeSubview() const;  // unused
    void setRemoveSubview(const Value& value);
    Value nickName() const;  // receiver name of the chosen address row
    void setNickName(const Value& value);
    Value userid() const;  // unused
    void setUserid(const Value& value);
    Value usr_img() const;  // unused (the key differs from the name)
    void setUsr_img(const Value& value);
    Value shaDateTime() const;  // time text of the last showing of the personal share list
    void setShaDateTime(const Value& value);
    Value reqDateTime() const;  // the same for the personal request list
    void setReqDateTime(const Value& value);
    Value shareBeansType() const;  // kind of the item being shared out ("SHA", "REQ", ...)
    void setShareBeansType(const Value& value);
    Value beansTypeId() const;  // id of the item being shared out
    void setBeansTypeId(const Value& value);

  private:
    static Value read(std::string_view key);
    static void write(std::string_view key, const Value& value);
};

}  // namespace kv

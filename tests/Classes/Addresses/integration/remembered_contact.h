// What a member gave last time, which the forms fill themselves from, so a
// test reaches a form's ✓ as a returning member does.
#pragma once

#include <utility>

#include "Foundation/USerDefalut.h"
#include "foundation/UserDefaults.h"
#include "foundation/Value.h"

namespace kv::test {

// The contact of the last wish or share.
inline void rememberContact() {
    USerDefalut::shareInstance()->setReceiveName(Value("小林"));
    USerDefalut::shareInstance()->setPhone(Value("13800000000"));
    for (auto [key, value] : {std::pair{"kCachedProvinceIdKey", "330000"}, {"kCachedProvinceNameKey", "浙江"},
                              {"kCachedCityIdKey", "330100"}, {"kCachedCityNameKey", "杭州"},
                              {"kCachesDetailAddress", "文三路90号"}})
        UserDefaults::standard()->setObject(Value(value), key);
}

// The receiver address a member confirmed last time (an application, a
// claim): the receiver forms open with it.
inline void rememberReceiverAddress() {
    auto remembered = USerDefalut::shareInstance();
    remembered->setProvinceName(Value("浙江"));
    remembered->setProvinceId(Value("33"));
    remembered->setCityName(Value("杭州"));
    remembered->setCityId(Value("3301"));
    remembered->setDistrictName(Value("西湖区"));
    remembered->setDistrictId(Value("330106"));
    remembered->setDetailAddress(Value("文三路90号"));
}

}  // namespace kv::test

// The contact a member gave on the last wish or share: the contact form fills
// itself from it, so a test reaches the form's ✓ as a returning member does.
#pragma once

#include <utility>

#include "Foundation/USerDefalut.h"
#include "foundation/UserDefaults.h"
#include "foundation/Value.h"

namespace kv::test {

inline void rememberContact() {
    USerDefalut::shareInstance()->setReceiveName(Value("小林"));
    USerDefalut::shareInstance()->setPhone(Value("13800000000"));
    for (auto [key, value] : {std::pair{"kCachedProvinceIdKey", "330000"}, {"kCachedProvinceNameKey", "浙江"},
                              {"kCachedCityIdKey", "330100"}, {"kCachedCityNameKey", "杭州"},
                              {"kCachesDetailAddress", "文三路90号"}})
        UserDefaults::standard()->setObject(Value(value), key);
}

}  // namespace kv::test

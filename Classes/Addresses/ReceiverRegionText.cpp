/*
 * Joins a receiver's region names into one line, leaving out a city that only repeats its
 * municipality. The overloads share one comparison of names, so the same address reads alike
 * through each.
 */
#include "Addresses/ReceiverRegionText.h"

#include <string_view>

#include "Addresses/ItemAddressModel.h"

namespace kv {

namespace {

// The strict size check leaves a name that is nothing but the suffix whole. The result views the
// caller's text and must not outlive it.
std::string_view withoutCitySuffix(std::string_view name) {
    constexpr std::string_view kCity = "市";
    if (name.size() > kCity.size() && name.substr(name.size() - kCity.size()) == kCity)
        name.remove_suffix(kCity.size());
    return name;
}

// A province that is a city: its city bears its name.
bool sameMunicipality(const std::string& province, const std::string& city) {
    const std::string_view p = withoutCitySuffix(province);
    if (p != withoutCitySuffix(city)) return false;
    for (std::string_view municipality : {"北京", "上海", "天津", "重庆"})
        if (p == municipality) return true;
    return false;
}

}  // namespace

std::string receiverRegionText(const std::string& province, const std::string& city, const std::string& district) {
    return province + (sameMunicipality(province, city) ? std::string() : city) + district;
}

std::string receiverRegionText(const std::string& province, const std::string& located, const std::string& city,
                               const std::string& district) {
    // A located city equal to the city goes even outside the municipalities: 吉林, 吉林, 吉林, 丰满区 gives
    // "吉林吉林丰满区", the city itself staying.
    const bool locatedAgain = located == city || sameMunicipality(province, located);
    return province + (locatedAgain ? std::string() : located) + (sameMunicipality(province, city) ? std::string() : city) +
           district;
}

std::string receiverRegionText(const ItemAddressModel& address) {
    return receiverRegionText(address.provinceName, address.cityName, address.districtName);
}

}  // namespace kv

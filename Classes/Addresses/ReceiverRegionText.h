// How a receiver's region reads on every screen that shows his address: the
// names run together as they stand, a municipality's name once.
#pragma once

#include <string>

namespace kv {

class ItemAddressModel;

// Province, city and district run together. Only 北京, 上海, 天津 and 重庆,
// whose province and city are one name, read it once ("北京朝阳区"); any
// other repeated name is a place of its own and stays ("吉林吉林丰满区").
std::string receiverRegionText(const std::string& province, const std::string& city, const std::string& district);
// The same with the located city between province and city, left out where
// it is the city itself.
std::string receiverRegionText(const std::string& province, const std::string& located, const std::string& city,
                               const std::string& district);
// Province, city and district of an address.
std::string receiverRegionText(const ItemAddressModel& address);

}  // namespace kv

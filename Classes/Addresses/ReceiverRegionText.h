// How a receiver's region reads on every screen that shows his address: the
// names run together, each once.
#pragma once

#include <initializer_list>
#include <string>

namespace kv {

class ItemAddressModel;

// A municipality (province and city the same name) or a located city equal to
// the city reads once; empty names are left out.
std::string receiverRegionText(std::initializer_list<std::string> parts);
// Province, city and district of an address, each once.
std::string receiverRegionText(const ItemAddressModel& address);

}  // namespace kv

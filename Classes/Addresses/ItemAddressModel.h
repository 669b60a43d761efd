// An item's address, as far as the list cells read it: the city of the place
// the item was published from and the city of its address.
#pragma once

#include <string>

#include "Foundation/Record.h"

namespace kv {

class ItemAddressModel : public Record {
  public:
    std::string positionCityName;
    std::string cityName;
};

}  // namespace kv

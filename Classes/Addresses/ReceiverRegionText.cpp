#include "Addresses/ReceiverRegionText.h"

#include <algorithm>
#include <vector>

#include "Addresses/ItemAddressModel.h"

namespace kv {

std::string receiverRegionText(std::initializer_list<std::string> parts) {
    std::string joined;
    std::vector<std::string> written;
    for (const auto& part : parts) {
        if (part.empty() || std::find(written.begin(), written.end(), part) != written.end()) continue;
        written.push_back(part);
        joined += part;
    }
    return joined;
}

std::string receiverRegionText(const ItemAddressModel& address) {
    return receiverRegionText({address.provinceName, address.cityName, address.districtName});
}

}  // namespace kv

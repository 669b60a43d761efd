/*
 * Joins the web base address and a stored name with single slashes: "base//" and "/a.jpg" give
 * "base/imgserver/a.jpg".
 */
#include "Publishing/PublishedAddresses.h"

#include "Items/ItemModel.h"

namespace kv {

std::string firstImageAddress(const std::string& storedName) {
    std::string base = ItemModel::webBaseAddress();
    while (!base.empty() && base.back() == '/') base.pop_back();
    std::size_t start = 0;
    while (start < storedName.size() && storedName[start] == '/') ++start;
    return base + "/imgserver/" + storedName.substr(start);
}

}  // namespace kv

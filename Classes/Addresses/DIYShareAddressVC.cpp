/*
 * Adapts a two-argument address callback to the four-argument one the base screen holds, dropping
 * the last two values.
 */
#include "Addresses/DIYShareAddressVC.h"

namespace kv {

std::shared_ptr<DIYShareAddressVC> DIYShareAddressVC::initWithNibName() { return std::make_shared<DIYShareAddressVC>(); }

void DIYShareAddressVC::setAddressBlock(std::function<void(const std::string&, const std::string&)> block) {
    // An empty block is stored as null, because a wrapper around it would test as set and throw
    // when called.
    if (!block) {
        addressBlock = nullptr;
        return;
    }
    addressBlock = [block = std::move(block)](const std::string& shortLine, const std::string& detail,
                                              const std::string&, const std::string&) { block(shortLine, detail); };
}

}  // namespace kv

// Where a published item's first photo lives on the service's web site.
#pragma once

#include <string>

namespace kv {

// The web base address, "imgserver" and the stored name, joined with one
// slash each whether or not the base ends in one.
std::string firstImageAddress(const std::string& storedName);

}  // namespace kv

// The root of the service's web site (ending with a slash), under which the
// client's explanation and form pages live: set by the program, else
// $KOVANTO_WEB, else the API base address (the sandbox serves both).
#pragma once

#include <string>

namespace kv {

std::string webSiteBaseAddress();
// An address without a trailing slash gets one.
void setWebSiteBaseAddress(std::string address);

}  // namespace kv

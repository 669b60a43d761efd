// The root of the service's web site (ending with a slash), under which the
// client's explanation and form pages live: set by the program, else
// $KOVANTO_WEB, else the API base address (the sandbox serves both).
#pragma once

#include <string>

namespace kv {

std::string webSiteBaseAddress();
// An address without a trailing slash gets one.
void setWebSiteBaseAddress(std::string address);

// The picture a share shows when it has none of its own:
// "images/default.png" at the root of the service's API host (the path of
// the API base address left out).
std::string defaultSharePreviewAddress();

}  // namespace kv

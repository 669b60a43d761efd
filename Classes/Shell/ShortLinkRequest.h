// The short link of an invitation: one GET to the link-shortening service
// (each query value encoded, 30 s time-out) for the long link; the finish
// runs once on the main queue with the short link, or the long link when
// the request failed or the answer held none. Used by the invite-friends
// screen and the address-book invitations.
#pragma once

#include <functional>
#include <string>

namespace kv {

void requestShortLink(const std::string& longLink, std::function<void(std::string link)> finish);

}  // namespace kv

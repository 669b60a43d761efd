// The detail-address limit of the address forms: a text over the limit ends
// editing, shows "请限制字符在%d字以内" and keeps its first characters (whole
// ones: an emoji is never split).
#pragma once

#include <cstddef>

namespace kv {

class TextView;
class View;

// Holds the text view to `maxLength` UTF-16 units, the toast on `host`;
// returns how many are left, never below 0.
long holdDetailAddress(TextView& textView, View& host, std::size_t maxLength);

}  // namespace kv

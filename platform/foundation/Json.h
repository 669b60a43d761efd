// JSON reading and writing for kv::Value. Reading accepts fragments (a bare
// string or number at the top) and keeps the key order of objects.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

// Parses JSON text. Malformed text, or arrays and objects nested deeper than
// kJSONMaxDepth, gives an error of kFoundationErrorDomain
// with code kJSONReadError, never a crash.
Result<Value> parseJSON(std::string_view text);

// Writes JSON. Data and dates have no JSON form: they give an error, as does
// text that is not valid UTF-8.
Result<std::string> writeJSON(const Value& value, bool pretty = false);

inline constexpr long kJSONReadError = 3840;
inline constexpr long kJSONWriteError = 3841;
// Far beyond any real answer, and shallow enough for any recursive walk.
inline constexpr std::size_t kJSONMaxDepth = 512;

}  // namespace kv

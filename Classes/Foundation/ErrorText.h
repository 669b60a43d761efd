// What a member reads for a failure: the error's own text, or the general
// "something went wrong" when the failure came without one, so that no alert,
// tip or toast is ever empty.
#pragma once

#include <optional>
#include <string>

#include "foundation/Error.h"

namespace kv {

inline constexpr char kGeneralErrorText[] = "好像有点小问题，要不再试试？";

inline std::string errorText(const std::optional<Error>& error) {
    if (!error || error->localizedDescription.empty()) return kGeneralErrorText;
    return error->localizedDescription;
}

}  // namespace kv

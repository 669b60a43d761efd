/*
 * Cuts an over-long text back to the limit and reports the room left, counting in UTF-16 units
 * before and after the cut.
 */
#include "Addresses/DetailAddressLimit.h"

#include <algorithm>

#include "foundation/Format.h"
#include "foundation/Text.h"
#include "ui/TextView.h"
#include "ui/Toast.h"

namespace kv {

long holdDetailAddress(TextView& textView, View& host, std::size_t maxLength) {
    if (utf16Length(textView.text()) > maxLength) {
        host.endEditing(true);
        Toast::show(host, kv::format("请限制字符在%d字以内", static_cast<int>(maxLength)), 0.3, ToastPosition::Center);
        textView.setText(cutToUtf16Length(textView.text(), maxLength));
    }
    // Counted again after the cut; both sizes are made signed so the difference cannot wrap
    // around.
    return std::max(0L, static_cast<long>(maxLength) - static_cast<long>(utf16Length(textView.text())));
}

}  // namespace kv

// Class-level helpers used from every screen: system version, the local id of
// a new item, share and application state texts, checks of phone, waybill and
// whole numbers, shrinking a photo and storing its compressed copy, and the
// text of one reward entry.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/ActionPropModel.h"
#include "foundation/Value.h"
#include "ui/AlertView.h"
#include "ui/Image.h"

namespace kv {

class Tool {
  public:
    // The system version's whole major number (8 for "8.3"), and the version
    // read as a single-precision number; each worked out once per process.
    static unsigned DeviceSystemMajorVersion();
    static double DeviceSystemDetailVersion();

    // The common alert: on the main queue (callable from any thread), an
    // alert with the title, the message, the cancel button and, when given,
    // one more button; tag 0 and no delegate unless given.
    static void alertWithTitle(const std::string& title, const std::string& message,
                               const std::string& cancelText, const std::optional<std::string>& confirmText);
    static void alertWithTitle(const std::string& title, const std::string& message,
                               const std::string& cancelText, const std::optional<std::string>& confirmText,
                               long tagNum, std::weak_ptr<AlertViewDelegate> delegete);

    // A short tip: a text-only overlay 150 points below the middle of the
    // key window, hiding itself after 1.5 seconds (or as long as asked);
    // touches still reach the window.
    static void showTipsOnViewWithText(const std::string& text, double seconds = 1.5);

    // Whole seconds from 2013-08-15 00:00:00 (device time zone) to now, "%d".
    static std::string getUniqueSerialStringAsItemID();

    // State texts; a state is read as a whole number (number or text).
    // typeFlag picks the success page's texts for state 1.
    static std::string converShareStateToString(const Value& state, bool typeFlag, bool isAuction);
    static std::string converSupplyStateToString(const Value& state);

    // Whole-text checks; NO for empty text. A mainland mobile number (the
    // server's pattern when it sent one), a mobile or landline number with
    // area code and extension, a 12-digit waybill number, a whole number.
    static bool isCommenPhoneNumber(std::string_view text);
    static bool isPhoneNumber(std::string_view text);
    static bool isWayBill(std::string_view text);
    // One decimal integer, blanks around it and a sign allowed, nothing else.
    static bool isNumber(std::string_view text);

    // The picked photo shrunk to 800 (1600) points on its longer side, turned
    // upright, as JPEG in the item photo store with its thumbnail: the store's
    // result dictionary, or nil when nothing could be written.
    static Value saveCompressImage(const ImagePtr& image);
    static Value saveNewCompressImage(const ImagePtr& image);

    // The image with its longer side (or its width) brought down to the limit
    // in points, aspect kept, at scale 1; the same image when it fits already.
    static ImagePtr thumbnailImageMaxSize(const ImagePtr& image, double maxSize);
    static ImagePtr thumbnailImageMaxWideSize(const ImagePtr& image, double maxWideSize);

    // "贡献度:+%@" and the like for one reward entry; empty for an unknown kind.
    static std::string showGetActionPropsMessage(const ActionPropModel& model);
};

}  // namespace kv

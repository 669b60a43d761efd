// Class operations of the points and rewards screens: place numbers for the
// flower and point leader boards (ties share the first one's place), a keyed
// archive of a value in the documents directory, the short notice of a
// successful bean exchange, and a null-safe text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "ui/View.h"

namespace kv {

class FlowersModel;

// The tag the exchange notice carries on the window.
inline constexpr long kExchangeSuccessViewTag = 10086;

class Algorithm {
  public:
    // 0, 1, ..., n-1; [0] for n of 1 or less.
    static std::vector<int> initDataArray(long count);
    // Entry 0 is the member's own row; entries 1..n-1 the board in the
    // server's order. The place of each row, ties sharing the first one's.
    static std::vector<int> flowerSortBubble(const std::vector<std::shared_ptr<FlowersModel>>& list);
    static std::vector<int> rankSortBubble(const std::vector<std::shared_ptr<FlowersModel>>& list);

    // Writes the keyed archive of the value to Documents/<filename>; false when it was not written.
    static bool save(const Value& object, const std::string& filename);
    // The value archived in Documents/<filename>; an empty dictionary when there is none.
    static Value load(const std::string& filename);

    // Shows the exchange-success notice on the application's window for 1.5 seconds.
    static void ExchangeBeansForsuccessView();
    static void hideSuccessView();

    // "" for nil and the null value, else the value unchanged.
    static Value getTrueString(const Value& value);
};

// The interface file "SuccessView": the exchange-success notice, tagged kExchangeSuccessViewTag.
std::shared_ptr<View> SuccessView();

}  // namespace kv

// One entry of "res.actionProps": points of a kind gained or lost by an
// action (applying, commenting, praising, publishing...).
#pragma once

#include "foundation/Value.h"

namespace kv {

class ActionPropModel {
  public:
    // From an entry {"code", "num", "prop"}; missing keys stay nil.
    static ActionPropModel fromEntry(const Value& entry);

    Value code;  // "1" when gained, anything else when lost
    Value num;   // the amount, shown as it comes
    Value prop;  // "CONTRIBUTION", "ACTIVE", "POPULARITY", "INFLUENCE" or "ALL"
};

}  // namespace kv

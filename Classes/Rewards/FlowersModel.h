// One row of the flower and point leader boards: the small-red-flower count
// and the points, texts holding integers.
#pragma once

#include <string>

#include "Foundation/Record.h"

namespace kv {

class FlowersModel : public Record {
  public:
    std::string flowers;
    std::string point;
};

}  // namespace kv

// The request table: the bundle resource URLConfig.plist, an array indexed by
// API type whose entries give the path ("url"), the path parameters
// ("restfulParmenters") and the response mapping ("response"). Read once.
#pragma once

#include <memory>

#include "foundation/Value.h"

namespace kv {

class URLConfig {
  public:
    // The loaded table (reset between tests, so a test may point the bundle elsewhere).
    static std::shared_ptr<const URLConfig> shared();
    URLConfig();

    const Value& table() const { return table_; }
    // The entry of an API type; nil outside the table.
    const Value& entry(int type) const;

  private:
    Value table_;
};

}  // namespace kv

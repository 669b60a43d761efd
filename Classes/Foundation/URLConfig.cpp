/*
 * The constructor loads the request table from the bundle; a missing file or one that is not an
 * array is logged and leaves the table default-constructed.
 */
#include "Foundation/URLConfig.h"

#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/Plist.h"
#include "foundation/Singleton.h"

namespace kv {

std::shared_ptr<const URLConfig> URLConfig::shared() {
    return SharedInstance<URLConfig>::get();
}

URLConfig::URLConfig() {
    auto path = Bundle::main().pathForResource("URLConfig", "plist");
    if (!path) {
        logError("URLConfig.plist is missing from the bundle");
        return;
    }
    auto table = readPropertyListFile(*path);
    if (!table || !table->isArray()) {
        logError("URLConfig.plist is not an array of entries");
        return;
    }
    table_ = std::move(*table);
}

const Value& URLConfig::entry(int type) const {
    // Tested before the cast, which would turn -1 into a huge index.
    if (type < 0) return nilValue();
    return table_[static_cast<std::size_t>(type)];
}

}  // namespace kv

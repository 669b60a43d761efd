#include "Shell/BadgeCounters.h"

#include <algorithm>

#include "foundation/Format.h"
#include "foundation/UserDefaults.h"

namespace kv {

namespace {

// A damaged total must not make the clear run for ever.
constexpr long kMostItemsCleared = 1L << 16;

}  // namespace

std::string BadgeCounters::itemKey(const BadgeCounterFamily& family, std::int64_t index) {
    return kv::format(family.itemKeyFormat, static_cast<long>(index));
}

long BadgeCounters::increment(const BadgeCounterFamily& family, std::int64_t& index) {
    auto defaults = UserDefaults::standard();
    if (index < 0) index = 0;
    if (family.tagKey && defaults->integerForKey(family.tagKey) == 1 && index >= 2) {
        index = 0;
        defaults->setInteger(0, family.tagKey);
    }
    defaults->setObject(Value("1"), itemKey(family, index));
    defaults->synchronize();
    defaults->setInteger(static_cast<long>(index), family.totalKey);

    // The total was just written from the index; reading it back keeps the
    // sum to the keys this numbering wrote.
    const long total = std::clamp(defaults->integerForKey(family.totalKey), 0L, static_cast<long>(index));
    long sum = 0;
    for (long k = 0; k <= total; ++k) sum += std::max(0L, defaults->integerForKey(itemKey(family, k)));
    defaults->setInteger(sum, family.sumKey);
    defaults->synchronize();
    ++index;
    return sum;
}

void BadgeCounters::clear(const BadgeCounterFamily& family) {
    auto defaults = UserDefaults::standard();
    // Up to the total as well: after a clear at index 1 the next event writes
    // item 1 without restarting, and the sum alone would leave it behind.
    const long last =
        std::min(std::max(sum(family) - 1, defaults->integerForKey(family.totalKey)), kMostItemsCleared);
    for (long k = 0; k <= last; ++k) defaults->removeObjectForKey(itemKey(family, k));
    defaults->removeObjectForKey(family.sumKey);
    defaults->removeObjectForKey(family.totalKey);
    if (family.tagKey) defaults->setInteger(1, family.tagKey);
    defaults->synchronize();
}

long BadgeCounters::sum(const BadgeCounterFamily& family) {
    return std::max(0L, UserDefaults::standard()->integerForKey(family.sumKey));
}

}  // namespace kv

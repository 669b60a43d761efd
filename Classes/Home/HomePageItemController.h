// The fetcher of the tag home lists: it asks the item records for a page of
// shares (data type 0), requests (1) or successful shares (2), keeps the
// local cache current, and always answers with what the cache then holds, so
// a list shows its cache while offline or after a failed request. The theme
// activities (3) come only on a first showing, straight from the service,
// uncached. Every call answers exactly once; one it cannot serve (another
// data type, or 3 for refresh or more) answers at once with nothing and no.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Foundation/Record.h"

namespace kv {

class HomePageItemController {
  public:
    // The cache as it stands, and whether the request (when one went out) was answered.
    using ResultBlock = std::function<void(const std::vector<std::shared_ptr<Record>>& records, bool answered)>;

    static std::shared_ptr<HomePageItemController> init() { return std::make_shared<HomePageItemController>(); }

    // A list appearing: with `isFirstLoad` the newest page, else the cache at once.
    void fetchItemsWhenViewAppearsWithDataType(long dataType, bool isFirstLoad, ResultBlock result);
    void refreshItemsWithDataType(long dataType, ResultBlock result);
    void loadMoreItemsWithDataType(long dataType, ResultBlock result);

    // The cache of a data type as it stands.
    static std::vector<std::shared_ptr<Record>> cachedItems(long dataType);

  private:
    static void fetchNewest(long dataType, ResultBlock result);
    static void fetchThemeActivities(ResultBlock result);
};

}  // namespace kv

/*
 * Fetches pages of records for the home lists and answers from the database. A public call checks
 * the data type, then requestPage picks the matching model's request, store writes the page that
 * comes back, and cachedItems reads the answer. Refreshing replaces the cached rows, while loading
 * more adds to them, so a caller receives the whole list and not just the new page. Theme
 * activities bypass this path and go from the service to the caller. The class keeps no state of
 * its own; the cache is what its calls share.
 */
#include "Home/HomePageItemController.h"

#include <optional>
#include <utility>

#include "Activities/ActivityModel.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Items/DonationModel.h"
#include "Items/ItemModel.h"
#include "Items/RequestModel.h"
#include "Items/SuccessfulSharedItemModel.h"

namespace kv {
namespace {

constexpr long kPageSize = 20;

// A call the fetcher cannot serve still answers once: with nothing, as a failure.
void refuse(const HomePageItemController::ResultBlock& result) {
    if (result) result({}, false);
}

// Converts a typed list to a list of base pointers. The records themselves are shared, not copied,
// and T must derive from Record.
template <class T>
std::vector<std::shared_ptr<Record>> records(const std::vector<std::shared_ptr<T>>& list) {
    return {list.begin(), list.end()};
}

// Stores a page (replacing the cache first when asked and the page holds
// records) and answers with the cache.
template <class T>
void store(long dataType, const std::optional<std::vector<std::shared_ptr<T>>>& page, bool replace,
           const HomePageItemController::ResultBlock& result) {
    // A missing page means the request failed, an empty one that it was answered with no records.
    // Both leave the cache untouched, so an empty refresh keeps the old rows, but the first
    // answers false and the second true.
    if (page && !page->empty()) {
        // One transaction for the page: the list's rows are replaced at once.
        ShareDatabaseManager::sharedDBManager()->inTransaction([&] {
            // Deleting comes only after a page with records has arrived, so a failed refresh
            // cannot empty the list. dataType must fit T, or the rows of another list would be
            // deleted.
            if (replace) {
                if (dataType == 0) DonationModel::deleteAllNetDonationItemModels();
                if (dataType == 1) RequestModel::deleteAllNetRequestItemModels();
                if (dataType == 2) SuccessfulSharedItemModel::deleteAllSuccessfulDonationItemModels();
            }
            for (const auto& record : *page) record->insertIntoDatabase();
            return true;
        });
    }
    // A failed request answers with the cache too, but says so.
    if (result) result(HomePageItemController::cachedItems(dataType), page.has_value());
}

// Sends the request for one page. Without minTm it asks for the newest page; with a time it asks
// for the page that continues from there. The result block moves into the completion, which passes
// its own fixed data type to store.
void requestPage(long dataType, const ItemModel::Text& minTm, bool replace, HomePageItemController::ResultBlock result) {
    switch (dataType) {
        case 0:
            DonationModel::getAllDonationsFromNetWithMaxTm(
                std::nullopt, minTm, kPageSize,
                [replace, result = std::move(result)](const auto& page) { store(0, page, replace, result); });
            return;
        case 1:
            RequestModel::getAllApplyingFromNetWithMaxTm(
                std::nullopt, minTm, kPageSize,
                [replace, result = std::move(result)](const auto& page) { store(1, page, replace, result); });
            return;
        case 2:
            SuccessfulSharedItemModel::getAllSuccessfulDonationWithMaxTm(
                std::nullopt, minTm, kPageSize,
                [replace, result = std::move(result)](const auto& page) { store(2, page, replace, result); });
            return;
        default:
            refuse(result);
            return;
    }
}

}  // namespace

// The three record types come back as one base type, so the caller must remember which data type
// it asked for. An unknown type gives an empty list.
std::vector<std::shared_ptr<Record>> HomePageItemController::cachedItems(long dataType) {
    switch (dataType) {
        case 0: return records(DonationModel::getAllNetDonationItemModelsFromDatabaseCache());
        case 1: return records(RequestModel::getAllNetApplyingItemModelsFromDatabaseCache());
        case 2: return records(SuccessfulSharedItemModel::getAllSuccessfulDonationItemModelsFromDatabaseCache());
        default: return {};
    }
}

// Expects a data type already checked by its callers. The true asks store to replace the cached
// rows, so older pages loaded earlier drop out and paging starts again from the newest one.
void HomePageItemController::fetchNewest(long dataType, ResultBlock result) {
    requestPage(dataType, std::nullopt, true, std::move(result));
}

void HomePageItemController::fetchItemsWhenViewAppearsWithDataType(long dataType, bool isFirstLoad,
                                                                   ResultBlock result) {
    // Must come before the range check, which would refuse type 3.
    if (dataType == 3) {
        fetchThemeActivities(std::move(result));
        return;
    }
    if (dataType < 0 || dataType > 2) return refuse(result);
    if (!isFirstLoad) {
        // No request goes out here, so there is none that could fail and the answer is true even
        // for an empty cache.
        if (result) result(cachedItems(dataType), true);
        return;
    }
    fetchNewest(dataType, std::move(result));
}

void HomePageItemController::fetchThemeActivities(ResultBlock result) {
    // Always the first page, whatever the flag; nothing is cached.
    ActivityModel::getAllThemeActivitiesWith("", 15, "1", [result = std::move(result)](const auto& page) {
        // Without a result block there is nothing to do, since these records are not stored.
        if (!result) return;
        if (!page) {
            result({}, false);
            return;
        }
        // An empty page still counts as answered, unlike a missing one.
        result(records(*page), true);
    });
}

// Type 3 is refused here, as there is no cached list of activities to replace.
void HomePageItemController::refreshItemsWithDataType(long dataType, ResultBlock result) {
    if (dataType < 0 || dataType > 2) return refuse(result);
    fetchNewest(dataType, std::move(result));
}

// Continues the list from its oldest cached record. With 20 rows cached and a full page of 20
// coming back, the answer holds up to 40 rows, so the caller should replace its list with it and
// not append.
void HomePageItemController::loadMoreItemsWithDataType(long dataType, ResultBlock result) {
    if (dataType < 0 || dataType > 2) return refuse(result);
    // The oldest cached time; an empty cache asks for the newest page.
    ItemModel::Text oldest;
    // The range check above leaves exactly one of these three to run. Shares and requests use the
    // same query and differ in its second flag; successful shares are ordered by creation time
    // instead of update time.
    if (dataType == 0) oldest = ItemModel::queryInProgressItemForMaxUpdateTime(false, true);
    if (dataType == 1) oldest = ItemModel::queryInProgressItemForMaxUpdateTime(false, false);
    if (dataType == 2) oldest = SuccessfulSharedItemModel::querySuccessfulItemForMaxCreateTm(false, true);
    // The false keeps the rows already cached; replacing them here would leave only the older page
    // in the list.
    requestPage(dataType, oldest, false, std::move(result));
}

}  // namespace kv

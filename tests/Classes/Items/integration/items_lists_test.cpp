// The list requests of the item records against the loopback API server:
// which keys each sends, the member's cached lists (first page replaces,
// later pages add, an error reaches the caller), and the applicant page.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Foundation/ApiTypes.h"
#include "Foundation/ShareDatabaseManager.h"
#include "items_support.h"

namespace kv::test {
namespace {

// Fetches lists through the item models and compares the recorded request keys and the delivered
// pages with the scripted answers. Paged tests queue one answer per page and wait for each page
// before asking for the next, so that answers and pages stay paired. What is left after the last
// page, in the database or on the share, then shows whether pages were added, replaced or kept
// after a failure.
class ItemsLists : public ItemsLoopbackTest {};

// Starts three list calls together and waits for all of them; they use different API types, so
// their requests cannot be confused. Arguments given as absent must leave their key out, not send
// it empty.
TEST_F(ItemsLists, ListKeysAreSentOnlyWhenGiven) {
    api.setDefaultAnswer(ScriptedAnswer::envelope(Value::array()));
    int calls = 0;
    DonationModel::getAllDonationsFromCityNetWithMaxTm(std::nullopt, std::nullopt, 20, std::nullopt,
                                                       std::string("330100"), [&](const auto& list) {
                                                           // Counts only a list that is present and empty. An
                                                           // absent list stands for a failure and would leave
                                                           // the total below 3.
                                                           calls += list && list->empty();
                                                       });
    DonationModel::getDIYActivitysWithID(std::string("T5"), 2,
                                         [&](const auto& list, const auto& error) { calls += list && !error; });
    // The first lambda turns one answered entry into a record, which lets the shared list code
    // build the type the caller wants. No user id is given, so no userId key may be sent.
    ItemModel::getMyApplyingsFromNetForUserID(
        std::nullopt, 1, 20, 2, [](const Value& e) { return ItemModel::allocWithNetDict<RequestModel>(e); },
        [&](const auto& list, const auto&) { calls += list.has_value(); });
    ASSERT_TRUE(waitFor([&] { return calls == 3; }));
    const auto city = api.requestsOfType(ApiType::TagShareListPage).at(0);
    EXPECT_FALSE(city.field("maxTm"));
    EXPECT_FALSE(city.field("lastTm"));
    EXPECT_EQ(city.field("cityId"), "330100");
    EXPECT_EQ(city.field("pageSize"), "20");
    const auto diy = api.requestsOfType(ApiType::DIYActivityShares).at(0);
    // The caller passes just an activity id and a page number; the page size of 10 is supplied by
    // the method.
    EXPECT_EQ(diy.field("pageSize"), "10");
    EXPECT_EQ(diy.field("sPage"), "2");
    const auto mine = api.requestsOfType(ApiType::MemberRequests).at(0);
    EXPECT_FALSE(mine.field("userId"));
    EXPECT_EQ(mine.field("state"), "2");
}

TEST_F(ItemsLists, ATemplatesRefusedPageHandsTheServicesReasonToItsCaller) {
    api.answerOnce(ApiType::DIYActivityShares, ScriptedAnswer::envelope(Value::dictionary(), 0, "活动数据维护中"));
    std::optional<std::string> said;
    DonationModel::getDIYActivitysWithID(std::string("7009"), 1, [&](const auto& list, const auto& error) {
        // The list is tested first, so a list handed over by mistake would appear as text in the
        // comparison below, and so would a completion with neither list nor error.
        said = list ? std::string("a list") : error ? error->localizedDescription : std::string("nothing");
    });
    ASSERT_TRUE(waitFor([&] { return said.has_value(); }));
    EXPECT_EQ(*said, "活动数据维护中");
}

// Loads three pages of which the last is refused. The callback gets the entries of its own page
// (2, then 1), while the database collects them across pages.
TEST_F(ItemsLists, TheCachedRequestListKeepsEarlierPagesAndReportsItsError) {
    auto entry = [](const std::string& id) { return Value::dictionary({{"id", id}, {"title", "求" + id}}); };
    // Single-use answers are taken in the order they were queued, so page 1 gets two entries, page
    // 2 one entry and page 3 the refusal.
    api.answerOnce(ApiType::MemberRequests, ScriptedAnswer::envelope(Value::array({entry("1"), entry("2")})));
    api.answerOnce(ApiType::MemberRequests, ScriptedAnswer::envelope(Value::array({entry("3")})));
    api.answerOnce(ApiType::MemberRequests, ScriptedAnswer::envelope(Value::dictionary(), 0, "服务器忙"));
    auto make = [](const Value& e) { return ItemModel::allocWithNetDict<RequestModel>(e); };
    std::vector<std::string> outcomes;
    for (long page : {1L, 2L, 3L}) {
        ItemModel::getAllApplyingsFromNetForUserID(std::string("10001"), page, 20, make,
                                                   [&](const auto& list, const auto& error) {
                                                       // Relies on an error being present whenever the list
                                                       // is absent, since the error is dereferenced without
                                                       // a check.
                                                       outcomes.push_back(list ? std::to_string(list->size())
                                                                               : error->localizedDescription);
                                                   });
        // The next page is requested only after this one has completed; otherwise the queued
        // answers could go to the wrong page.
        ASSERT_TRUE(waitFor([&] { return outcomes.size() == static_cast<std::size_t>(page); }));
    }
    EXPECT_EQ(outcomes, (std::vector<std::string>{"2", "1", "服务器忙"}));
    // 2 + 1 = 3: the second page was added to the first, and the refused third page deleted
    // nothing.
    EXPECT_EQ(ShareDatabaseManager::sharedDBManager()->getRecordCount("share_table_person", Value("where statetag='1'")),
              3);
}

// Loads three applicant pages into one share, where a page takes the place of the one before, in
// contrast to the cached lists. The dropped third page must leave the second in place.
TEST_F(ItemsLists, TheApplicantPageReplacesTheLastPage) {
    // Derives the values from the id: "1" gives user "21" and store "S1". The nested address holds
    // a conflicting store id, so reading the store from there would be noticed.
    auto row = [](const std::string& id, const char* order) {
        return Value::dictionary({{"requestId", id},
                                  {"userId", "2" + id},
                                  {"isOrder", order},
                                  {"storeId", "S" + id},
                                  {"detailAddress", Value::dictionary({{"cityName", "杭州市"}, {"storeId", "wrong"}})},
                                  {"extAppUserInfo", Value::dictionary({{"recommendValue", "80"}})}});
    };
    api.answerOnce(ApiType::Applicants,
                   ScriptedAnswer::envelope(Value::dictionary({{"requestList", Value::array({row("1", "0"), row("2", "1")})}})));
    api.answerOnce(ApiType::Applicants,
                   ScriptedAnswer::envelope(Value::dictionary({{"requestList", Value::array({row("3", "0")})}})));
    api.answerOnce(ApiType::Applicants, ScriptedAnswer::drop());
    auto share = newShare();
    share->itemLocalID = "2002";
    std::vector<bool> results;
    for (const char* page : {"1", "2", "3"}) {
        share->getUsersForCurrentDonationItemWithPageSize(10, Value(page), [&](bool ok) { results.push_back(ok); });
        // The page digit gives the number of results expected so far: '2' - '0' = 2. This works
        // for single-digit pages only.
        ASSERT_TRUE(waitFor([&] { return results.size() == static_cast<std::size_t>(page[0] - '0'); }));
        if (page[0] == '1') {
            // Fatal if the size is wrong, because the next checks index both entries.
            ASSERT_EQ(share->requests.size(), 2u);
            EXPECT_TRUE(share->requests[1]->isFaceToFaceShare);
            EXPECT_EQ(share->requests[0]->addressModel->storeId, "S1");  // from the entry, not its address
            EXPECT_EQ(share->requests[0]->recommendValue, "80");
            // Each row must lead back to the share it was loaded for, compared here as the same
            // object.
            EXPECT_EQ(share->requests[0]->belongTo(), share);
        }
    }
    EXPECT_EQ(results, (std::vector<bool>{true, true, false}));
    ASSERT_EQ(share->requests.size(), 1u);  // the second page only; the failed third kept it
    EXPECT_EQ(share->requests[0]->itemLocalID, "3");
}

}  // namespace
}  // namespace kv::test

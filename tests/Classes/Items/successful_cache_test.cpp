// The finished-share cache on a real SQLite file: one entry per (share,
// receiver), receivers read back with their name and phone, updates in
// place, trims that touch only finished shares; and the followed items,
// one row per follow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Addresses/ItemAddressModel.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Items/FocusedItemModel.h"
#include "Items/RequestModel.h"
#include "Items/SuccessfulSharedItemModel.h"
#include "Shell/UserModel.h"

namespace kv {
namespace {

// Feeds service-shaped dictionaries through the cache models into the database, then checks what
// comes back, with two builders supplying the input. A share entry nests its receivers'
// applications, the model turns these into receiver objects, and inserting the model writes the
// share and its receivers as rows. Reading back yields one model per receiver. The last test does
// the same for follows, which it builds by hand and not from a dictionary. The counts are
// absolute, so the tests hold only when their tables start without rows left over.
Value application(const std::string& userId, const std::string& createTm, const std::string& name) {
    return Value::dictionary(
        {{"applicationUserInfo", Value::dictionary({{"userid", userId}, {"username", "u" + userId}, {"phone", "139"}})},
         {"reason", "孩子上学要用"},
         {"createTm", createTm},
         {"name", name},
         {"tel", "13700000000"},
         {"detailAddress", Value::dictionary({{"provinceName", "浙江省"},
                                              {"cityId", "330100"},
                                              {"cityName", "杭州市"},
                                              {"districtName", "西湖区"},
                                              {"address", "文三路90号"}})}});
}

// The share's createTm is "2024110" with the id appended, so id "6" gives "20241106" and "7" gives
// "20241107": a higher id is a later share. This works for one digit only, since a longer id would
// no longer form an eight-digit date.
Value listEntry(const std::string& shareId, const Value& applications) {
    return Value::dictionary(
        {{"donationInfo", Value::dictionary({{"id", shareId},
                                             {"title", "旧书一箱"},
                                             {"state", "2"},
                                             {"createTm", "2024110" + shareId},
                                             {"isOrder", "1"},
                                             {"praiseNum", "3"},
                                             {"shareReason", "送给爱读书的人"}})},
         {"shareUserInfo", Value::dictionary({{"userid", "10001"}, {"username", "小林"}})},
         {"applicationInfos", applications}});
}

TEST(SuccessfulCache, EachReceiverBecomesAnEntryOfTheCache) {
    auto record = SuccessfulSharedItemModel::allocWithNetDictionary(
        listEntry("1", Value::array({application("20001", "20241101", "王芳"), application("20002", "20241102", "李雷")})));
    ASSERT_EQ(record->successfulApprovedUsers.size(), 2u);
    EXPECT_TRUE(record->donatedItem->isFaceToFaceShare);
    EXPECT_EQ(record->donatedItem->shareReason, "送给爱读书的人");
    // The owner comes from the separate "shareUserInfo" dictionary beside "donationInfo".
    EXPECT_EQ(record->donatedItem->itemOwner->userName(), "小林");
    // The list shape carries no receiver name.
    EXPECT_EQ(record->successfulApprovedUsers[0]->receiverTrueName, std::nullopt);
    // The detail answer has to be applied before the insert: the list left receiverTrueName unset,
    // and the name expected from the cache below can only come from here.
    record->setValuesForNetDetailDict(Value::dictionary(
        {{"applicationInfos", Value::array({application("20001", "20241101", "王芳"), application("20002", "20241102", "李雷")})}}));
    ASSERT_TRUE(record->insertIntoDatabase());
    ASSERT_TRUE(record->insertIntoDatabase());  // again: updated in place
    // There is one share but the count is 2, because it counts receivers' entries. The second
    // insert would have made it 4 if it had added rows.
    EXPECT_EQ(SuccessfulSharedItemModel::getSuccessfulDonationItemCount(), 2);
    EXPECT_EQ(ShareDatabaseManager::sharedDBManager()->getRecordCount("SuccessfulGetItemUser"), 2);

    auto cached = SuccessfulSharedItemModel::getAllSuccessfulDonationItemModelsFromDatabaseCache();
    ASSERT_EQ(cached.size(), 2u);
    EXPECT_EQ(cached[0]->currentUser->userId(), "20001");
    EXPECT_EQ(cached[1]->currentUser->userId(), "20002");
    // The entries differ in currentUser only: both belong to share "1", and each carries the full
    // list of two receivers.
    for (const auto& entry : cached) {
        EXPECT_EQ(entry->donatedItem->itemLocalID, "1");
        EXPECT_EQ(entry->successfulApprovedUsers.size(), 2u);
    }
    const auto& receiver = cached[0]->currentUser;
    EXPECT_EQ(receiver->receiverTrueName, "王芳");
    // The application holds two numbers, "139" under "applicationUserInfo" and "13700000000" under
    // "tel". The receiver's phone has to be the latter.
    EXPECT_EQ(receiver->phone, "13700000000");
    EXPECT_EQ(receiver->applyReasonText, "孩子上学要用");
    EXPECT_EQ(receiver->applyAddressModel->address, "文三路90号");
    EXPECT_EQ(receiver->applyAddressModel->cityName, "杭州市");
    // With true first the latest time comes back, with false the earliest. The share's own
    // createTm is "20241101", so "20241102" shows that the receivers' times are compared.
    EXPECT_EQ(SuccessfulSharedItemModel::querySuccessfulItemForMaxCreateTm(true, true), "20241102");
    EXPECT_EQ(SuccessfulSharedItemModel::querySuccessfulItemForMaxCreateTm(false, true), "20241101");
    // With false as the second argument there is no value, although the cache holds two entries.
    EXPECT_FALSE(SuccessfulSharedItemModel::querySuccessfulItemForMaxCreateTm(true, false));
}

TEST(SuccessfulCache, TrimmingTouchesOnlyFinishedShares) {
    // This share goes straight into the "Item" table with no receiver, so it is stored beside the
    // finished shares without counting as one.
    auto older = DonationModel::init();
    older->itemLocalID = "5";
    older->createTime = "20200101";  // older than every finished share, but no finished share
    ASSERT_TRUE(older->insertIntoDatabase());
    // Both receivers applied at "20241101", so the two shares differ in age only by their own
    // createTm. The user ids become "30006" and "30007", giving each share a receiver of its own.
    for (const char* id : {"6", "7"}) {
        auto record = SuccessfulSharedItemModel::allocWithNetDictionary(
            listEntry(id, Value::array({application(std::string("3000") + id, "20241101", "王芳")})));
        ASSERT_TRUE(record->insertIntoDatabase());
    }
    // Share 6, dated "20241106", is the older of the two finished ones and has to go. Share 5 is
    // far older and would be taken first if the trim looked at every row of "Item".
    ASSERT_TRUE(SuccessfulSharedItemModel::deleteTheOldestSuccessfulDonationItemModelsWithCount(1));
    auto db = ShareDatabaseManager::sharedDBManager();
    EXPECT_EQ(db->getRecordCount("Item", Value("where local_id = 5")), 1);
    // The trim removes the share's own row as well, not just its receiver's entry.
    EXPECT_EQ(db->getRecordCount("Item", Value("where local_id = 6")), 0);
    EXPECT_EQ(SuccessfulSharedItemModel::getSuccessfulDonationItemCount(), 1);
    ASSERT_TRUE(SuccessfulSharedItemModel::deleteAllSuccessfulDonationItemModels());
    EXPECT_EQ(SuccessfulSharedItemModel::getSuccessfulDonationItemCount(), 0);
    // Even clearing the whole cache leaves the unfinished share's row in place.
    EXPECT_EQ(db->getRecordCount("Item", Value("where local_id = 5")), 1);
}

TEST(SuccessfulCache, BaskPostsSkipNullsAndReceiversComeFromTheDetail) {
    auto record = SuccessfulSharedItemModel::allocWithNetDictionary(listEntry("8", Value::array()));
    // A receiver is planted first because the list entry brought none; without it the check for an
    // emptied list would pass even if the detail left the list alone.
    record->successfulApprovedUsers.push_back(std::make_shared<SuccessfulGetShareItemUser>());
    record->setValuesForNetDetailDict(Value::dictionary(
        {{"displayShareInfo",
          Value::array({Value::dictionary({{"content", "收到啦"}, {"fileNames", Value::array({"a.jpg", "b.jpg"})}}),
                        Value::null(), Value::dictionary({{"content", "谢谢"}, {"_type", "SAI"}})})}}));
    EXPECT_TRUE(record->successfulApprovedUsers.empty());  // no "applicationInfos": emptied
    // Three elements are sent and the null in the middle is dropped, so index 1 below is the third
    // element, "谢谢".
    ASSERT_EQ(record->successfulBaskUserModels.size(), 2u);
    EXPECT_EQ(record->successfulBaskUserModels[1]->baskContent, "谢谢");
    // The keys change on the way out: "fileNames" is written as "images", and "_type" as "type".
    const Value dict = record->successfulBaskUserModels[0]->convertToDict();
    EXPECT_EQ(dict["images"].size(), 2u);
    EXPECT_EQ(record->successfulBaskUserModels[1]->convertToDict()["type"], Value("SAI"));
}

// --- Followed items -----------------------------------------------------------------

TEST(FocusedItems, OneRowPerFollowOfEachKind) {
    UserModel::sharedUser()->setUserId(std::string("10001"));
    auto share = DonationModel::init();
    share->itemLocalID = "40";
    share->maxAppCount = "2";
    share->praiseNum = 7;
    share->itemOwner->phone = "13800000000";
    share->addressModel->cityName = "杭州市";
    auto request = RequestModel::init();
    // The request has the same id as the share on purpose: the two follows stay apart only if the
    // kind is part of what identifies a row.
    request->itemLocalID = "40";
    std::vector<std::shared_ptr<FocusedItemModel>> follows;
    for (const auto& [item, type, time] : std::vector<std::tuple<std::shared_ptr<ItemModel>, std::string, std::string>>{
             {share, "SHA", "20241201"}, {request, "REQ", "20241105"}}) {
        auto follow = std::make_shared<FocusedItemModel>();
        follow->focusedItem = item;
        follow->itemType = type;
        follow->payFocuseUserId = std::string("10001");
        follow->focuseCreateTm = time;
        ASSERT_TRUE(follow->insertIntoDatabase());
        ASSERT_TRUE(follow->insertIntoDatabase());  // the same follow again: still one row
        follows.push_back(follow);
    }
    EXPECT_EQ(FocusedItemModel::getAllFocusedItemCount(), 2);
    // follows[1] is the request; "maxAppCount" was set on the share alone and must not appear in a
    // request's dictionary.
    EXPECT_FALSE(follows[1]->convertToDictionary().contains("maxAppCount"));
    auto back = FocusedItemModel::getAllFocusedItemsByUserId(std::string("10001"));
    ASSERT_EQ(back.size(), 2u);
    // The cast succeeds only if reading back rebuilt the share's concrete class and not a plain
    // ItemModel. It is asserted because the lines below dereference it.
    auto sharedBack = std::dynamic_pointer_cast<DonationModel>(back[0]->focusedItem);
    ASSERT_TRUE(sharedBack);
    EXPECT_EQ(sharedBack->praiseNum, 7);
    EXPECT_EQ(sharedBack->maxAppCount, "2");
    EXPECT_EQ(sharedBack->itemOwner->phone, "13800000000");
    EXPECT_EQ(sharedBack->addressModel->cityName, "杭州市");
    // True gives the latest follow time, here the share's, and false the earliest, the request's.
    EXPECT_EQ(FocusedItemModel::queryItemMaxCreateTm(true), "20241201");
    EXPECT_EQ(FocusedItemModel::queryItemMaxCreateTm(false), "20241105");
    // Both follows have item id "40" and the same user, so a count of 1 afterwards shows that only
    // the request's follow was removed.
    EXPECT_TRUE(FocusedItemModel::removeFocusedItem(request, std::string("10001")));
    EXPECT_EQ(FocusedItemModel::getAllFocusedItemCount(), 1);
    // The shared user outlives this test, so the id is cleared to keep it from reaching whichever
    // test runs next.
    UserModel::sharedUser()->setUserId(std::nullopt);
}

}  // namespace
}  // namespace kv

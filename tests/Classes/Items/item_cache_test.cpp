// The local item cache on a real SQLite file: the row key (id, kind, draft),
// photos written and rebuilt with their row, the drafts notification, the
// time window, trims beside drafts, refused inserts and quotes in ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/ImageRepresentation.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Items/RequestModel.h"
#include "Items/ShareModel.h"
#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"

namespace kv {
namespace {

// Writes share, request, draft and photo records through their models into the local database,
// then checks the result by counting rows with raw SQL tails or by reading the models back. While
// a test runs, an observer collects the object of every draft-count notification in `posted`, so a
// test can tell which record announced a change and which stayed silent. Tests clear `posted`
// before the step they want to judge. Several counts cover whole kinds of rows or the entire Item
// table, so a test needs to start with that table empty.
class ItemCache : public ::testing::Test {
  protected:
    void SetUp() override {
        db = ShareDatabaseManager::sharedDBManager();
        token = NotificationCenter::defaultCenter().addObserver(
            this, kDarftCountChangedNotification, [this](const Notification& n) { posted.push_back(n.object); });
    }
    // The observer captured `this`, so it has to be removed before the fixture is destroyed; a
    // later notification would otherwise write into a dead object.
    void TearDown() override { NotificationCenter::defaultCenter().removeObserver(token); }

    // The default state "1" is the one the cached share list returns. A test that wants a share
    // left out of that list passes another state.
    static std::shared_ptr<DonationModel> share(const std::string& id, const std::string& updated,
                                                const std::string& state = "1") {
        auto record = DonationModel::init();
        record->itemLocalID = id;
        record->title = "分享" + id;
        record->state = state;
        record->updateTime = updated;
        return record;
    }
    // No file has to exist for this: the paths are just stored, so "/a.jpg" gets
    // "/a.jpg_thumbnail" beside it.
    static std::shared_ptr<ItemImageModel> photo(const std::string& itemId, const std::string& path) {
        return ItemImageModel::allocWithLocalItemId(itemId, path, path + "_thumbnail");
    }
    // The tail goes into the statement as SQL, not as a value, so an id with a quote in it must
    // not be pasted in here. photoPaths() uses sqlQuote for that reason.
    long rows(const std::string& tail) { return db->getRecordCount("Item", Value(tail)); }
    std::vector<std::string> photoPaths(const std::string& itemId) {
        std::vector<std::string> paths;
        for (const auto& p : ItemImageModel::getItemImageModelsWithCondition(
                 "where item_id = " + sqlQuote(Value(itemId))))
            paths.push_back(p->imageOrignalPath);
        return paths;
    }

    std::shared_ptr<ShareDatabaseManager> db;
    ObserverToken token = 0;
    // Raw addresses kept for identity: they are compared with get() of the records and never
    // dereferenced, so they do not keep a record alive.
    std::vector<const void*> posted;
};

TEST_F(ItemCache, ADraftAndACachedShareOfOneIdAreTwoRows) {
    auto cached = share("500", "20241201000000000");
    auto draft = share("500", "20241201000000000");
    draft->isDraftItem = true;
    draft->title = "草稿";
    auto request = RequestModel::init();
    request->itemLocalID = "500";
    ASSERT_TRUE(cached->insertIntoDatabase());
    ASSERT_TRUE(draft->insertIntoDatabase());
    ASSERT_TRUE(request->insertIntoDatabase());
    EXPECT_EQ(rows("where local_id = 500"), 3);

    // Inserting again updates in place and tells nobody.
    posted.clear();
    // The share has the same id, kind and draft flag as its stored row, so this second insert must
    // find that row. The count stays at 3, and the draft's title must survive: an update matching
    // on id alone would have overwritten it.
    cached->title = "改过的标题";
    ASSERT_TRUE(cached->insertIntoDatabase());
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(rows("where local_id = 500"), 3);
    EXPECT_EQ(rows("where title = '草稿'"), 1);

    ASSERT_TRUE(draft->deleteInDatabase());
    // Exactly one entry is expected, since `posted` was cleared earlier and the update in between
    // added nothing.
    EXPECT_EQ(posted, (std::vector<const void*>{draft.get()}));
    EXPECT_EQ(rows("where local_id = 500 and is_donation_item = 1 and is_draft_item = 0"), 1);
    EXPECT_EQ(rows("where local_id = 500 and is_donation_item = 0"), 1);
}

TEST_F(ItemCache, ANewRowGetsTheTimeAndTheNotification) {
    auto record = share("501", "");
    // With no time set, the insert stamps the record itself as well as storing the row, which is
    // why the field can be read back right after. The length is 4 + 2 + 2 + 2 + 2 + 2 + 3 = 17
    // digits.
    record->updateTime.reset();
    ASSERT_TRUE(record->insertIntoDatabase());
    ASSERT_TRUE(record->updateTime);
    EXPECT_EQ(record->updateTime->size(), 17u);  // yyyyMMddHHmmssSSS
    // This row is not a draft and still posts, so a new row of a cached share also reaches those
    // who listen for the draft count.
    EXPECT_EQ(posted, (std::vector<const void*>{record.get()}));
    // Deleting a row that is not there still ran its statement.
    posted.clear();
    // The delete matches no row, yet it reports success and posts. A listener therefore cannot
    // take the notification as proof that a row went away.
    auto ghost = share("999", "x");
    EXPECT_TRUE(ghost->deleteInDatabase());
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(ItemCache, DraftPhotosAreRebuiltFromTheList) {
    auto draft = share("502", "t");
    draft->isDraftItem = true;
    draft->itemImagesModelArray = {photo("502", "/a.jpg"), photo("502", "/b.jpg"), photo("502", "/c.jpg")};
    ASSERT_TRUE(draft->insertIntoDatabase());
    EXPECT_EQ(photoPaths("502"), (std::vector<std::string>{"/a.jpg", "/b.jpg", "/c.jpg"}));

    // Removes /b.jpg from the list. Caching again must replace the stored photo rows, not add to
    // them: appending would give a, b, c, a, c instead of a, c.
    draft->itemImagesModelArray.erase(draft->itemImagesModelArray.begin() + 1);
    ASSERT_TRUE(draft->cacheIntoDatabase());
    EXPECT_EQ(photoPaths("502"), (std::vector<std::string>{"/a.jpg", "/c.jpg"}));

    auto photos = draft->getItemImageModels();
    ASSERT_TRUE(photos);
    EXPECT_EQ(photos->size(), 2u);
    EXPECT_FALSE((*photos)[0]->isNetSource);
    EXPECT_FALSE(share("503", "t")->getItemImageModels());  // none: absent, not empty
}

TEST_F(ItemCache, ACachedItemKeepsItsPhotosWhenUpdatedWithoutAList) {
    auto cached = share("504", "t");
    cached->itemImagesModelArray = {ItemImageModel::allocWithNetItemId("504", "http://s/1.jpg", "http://s/1.jpg")};
    ASSERT_TRUE(cached->insertIntoDatabase());
    // Same id, kind and draft flag as the cached share, so this insert updates its row. For a
    // cached item an empty photo list means nothing was delivered, and the stored photos stay.
    // Treating it as "no photos" would wipe them on each list refresh.
    auto fromList = share("504", "t2");  // a list entry carries no photos
    ASSERT_TRUE(fromList->insertIntoDatabase());
    EXPECT_EQ(photoPaths("504"), (std::vector<std::string>{"http://s/1.jpg"}));
}

TEST_F(ItemCache, DeletingRemovesOwnPhotoFilesOnly) {
    const std::string folder = AppHome::documents() + "/ItemPhotos";
    ASSERT_TRUE(FileManager::createDirectory(folder, true).ok());
    const std::string own = folder + "/own.jpg";
    const std::string outside = testing::TempDir() + "outside_item_photo.jpg";
    const auto thumb = [](const std::string& path) { return ImageRepresentation::thumbnailPathForImagePath(path); };
    // The files must really be there before the delete. If a write failed quietly, the later
    // checks that the own files are gone would pass without proving anything.
    for (const std::string& path : {own, thumb(own), outside, thumb(outside)})
        ASSERT_TRUE(FileManager::writeAtomically(path, std::string_view("jpg")).ok());
    auto draft = share("505", "t");
    draft->isDraftItem = true;
    draft->itemImagesModelArray = {photo("505", own), photo("505", outside)};
    ASSERT_TRUE(draft->insertIntoDatabase());
    ASSERT_TRUE(draft->deleteInDatabase());
    EXPECT_FALSE(FileManager::exists(own));
    EXPECT_FALSE(FileManager::exists(thumb(own)));
    // The photo outside the ItemPhotos folder loses its row, as the next check shows, but its file
    // must stay on disk.
    EXPECT_TRUE(FileManager::exists(outside));
    EXPECT_TRUE(photoPaths("505").empty());
}

TEST_F(ItemCache, ARefusedRowLeavesNoPhotos) {
    // The trigger makes SQLite abort the insert of an item with this one title, which gives a
    // failure on demand while other titles still go in. The call is used here simply to run a
    // statement.
    ASSERT_TRUE(db->executeDeleteSQLString(
        "create trigger refuse_item before insert on Item when new.title = '拒绝' begin select raise(abort, 'no'); end"));
    auto refused = share("506", "t");
    refused->title = "拒绝";
    refused->itemImagesModelArray = {photo("506", "/x.jpg")};
    posted.clear();
    // The refusal must be reported as false and leave nothing behind: a photo row kept for an item
    // that was never stored would have no owner, and a notification would announce a change that
    // did not happen.
    EXPECT_FALSE(refused->insertIntoDatabase());
    EXPECT_TRUE(photoPaths("506").empty());
    EXPECT_TRUE(posted.empty());
}

TEST_F(ItemCache, AQuoteInsideAnIdStaysAValue) {
    // Put between quotes without escaping, this id would turn a condition into local_id = '7' or
    // '1'='1', which is true for every row. The delete below would then take row 8 too, and the
    // photo update could touch foreign rows.
    auto odd = share("7' or '1'='1", "t");
    ASSERT_TRUE(odd->insertIntoDatabase());
    ASSERT_TRUE(share("8", "t")->insertIntoDatabase());
    odd->itemImagesModelArray = {photo("7' or '1'='1", "/q.jpg")};
    ASSERT_TRUE(odd->updateInDatabase());
    EXPECT_EQ(photoPaths("7' or '1'='1"), (std::vector<std::string>{"/q.jpg"}));
    ASSERT_TRUE(odd->deleteInDatabase());
    EXPECT_EQ(rows("where local_id = 8"), 1);  // only its own row went
    EXPECT_EQ(rows(""), 1);
}

TEST_F(ItemCache, TheTimeWindowAndTheCachedLists) {
    ASSERT_TRUE(share("10", "20240101000000000")->insertIntoDatabase());
    ASSERT_TRUE(share("11", "20240301000000000")->insertIntoDatabase());
    ASSERT_TRUE(share("12", "20240201000000000", "2")->insertIntoDatabase());
    // The draft has the latest time of all, so it would win the maximum below if drafts were
    // counted.
    auto draft = share("13", "20250101000000000");
    draft->isDraftItem = true;
    ASSERT_TRUE(draft->insertIntoDatabase());
    auto request = RequestModel::init();
    request->itemLocalID = "14";
    request->createTime = "20230101000000000";
    ASSERT_TRUE(request->insertIntoDatabase());

    // The first argument picks the newest or the oldest time, the second shares or requests.
    // Shares 10, 11 and 12 carry January, March and February, so the newest is share 11 and the
    // oldest share 10. The request answers with its createTime, the one time set on it above.
    EXPECT_EQ(ItemModel::queryInProgressItemForMaxUpdateTime(true, true), "20240301000000000");
    EXPECT_EQ(ItemModel::queryInProgressItemForMaxUpdateTime(false, true), "20240101000000000");
    EXPECT_EQ(ItemModel::queryInProgressItemForMaxUpdateTime(true, false), "20230101000000000");

    // Share 12 drops out through its state "2", and 13 as a draft. The remaining two come back by
    // time, March before January, not in the order they were inserted.
    auto cached = DonationModel::getAllNetDonationItemModelsFromDatabaseCache();
    ASSERT_EQ(cached.size(), 2u);  // state "1", no drafts, no requests; newest first
    EXPECT_EQ(cached[0]->itemLocalID, "11");
    EXPECT_EQ(cached[1]->itemLocalID, "10");
    auto requests = RequestModel::getAllNetApplyingItemModelsFromDatabaseCache();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0]->isDonationsItem());

    // Clearing ignores the state: share 12 goes as well, although the cached list did not show it.
    // With just the draft left among the shares, the time query at the end has no value to give.
    EXPECT_TRUE(DonationModel::deleteAllNetDonationItemModels());
    EXPECT_EQ(rows("where is_donation_item = 1 and is_draft_item = 0"), 0);
    EXPECT_EQ(rows("where is_draft_item = 1"), 1);
    EXPECT_EQ(rows("where is_donation_item = 0"), 1);
    EXPECT_FALSE(ItemModel::queryInProgressItemForMaxUpdateTime(true, true));
}

TEST_F(ItemCache, TrimsTakeTheOldestCachedRowsAndKeepDrafts) {
    for (const auto& [id, time] : std::vector<std::pair<std::string, std::string>>{
             {"20", "20240101000000000"}, {"21", "20240102000000000"}, {"22", "20240103000000000"}})
        ASSERT_TRUE(share(id, time)->insertIntoDatabase());
    // Its time is older than any cached row and its id equals that of the first one to be trimmed.
    // A trim that counted drafts, or deleted by id alone, would remove it.
    auto draft = share("20", "20200101000000000");  // a draft sharing the oldest id
    draft->isDraftItem = true;
    ASSERT_TRUE(draft->insertIntoDatabase());
    EXPECT_EQ(ItemModel::getNetDonationItemCount(), 3);
    // Of the three cached shares, 20 and 21 are the oldest and go, leaving 22. The draft is in
    // neither the count before nor the count after.
    ASSERT_TRUE(ItemModel::deleteTheOldestNetDonationItemModelsWithCount(2));
    EXPECT_EQ(ItemModel::getNetDonationItemCount(), 1);
    EXPECT_EQ(rows("where local_id = 22 and is_draft_item = 0"), 1);
    EXPECT_EQ(rows("where local_id = 20 and is_draft_item = 1"), 1);
    // Asking for more rows than exist, here 5 out of none, is not an error.
    EXPECT_TRUE(ItemModel::deleteTheOldestNetApplyingItemModelsWithCount(5));
    EXPECT_EQ(ItemModel::getNetApplyingItemCount(), 0);
}

// --- Rows of the member's own lists ----------------------------------------------------

TEST(ShareListRows, EachRowHoldsOnlyItsOwnEntry) {
    // The entry is nested, with the address inside donationInfo, while the row made from it is
    // flat. The id is a number here and must stay one, whereas the tag passed as 0 is stored as
    // the text "0".
    const Value shareEntry = Value::dictionary(
        {{"donationInfo", Value::dictionary({{"id", 3},
                                             {"donationType", "2"},
                                             {"detailAddress", Value::dictionary({{"provinceName", "浙江省"}})}})},
         {"donatorInfo", Value::dictionary({{"userid", "10001"}})}});
    const Value shareRow = ShareModel::shareConvertToDictionay(shareEntry, 0);
    EXPECT_EQ(shareRow["id"], Value(3));  // as the answer gives it
    EXPECT_EQ(shareRow["provinceName"], Value("浙江省"));
    EXPECT_EQ(shareRow["statetag"], Value("0"));
    EXPECT_EQ(shareRow["shareid"], Value(""));

    // Converted right after a share that had a kind, a tag and a province, so a value left over
    // from that row would show up here. Keys the entry lacks are left out of the row, apart from
    // shareid, which is written empty.
    const Value requestRow = ShareModel::convertToDictionay(Value::dictionary({{"id", "9"}, {"title", ""}}), 3);
    EXPECT_FALSE(requestRow.contains("donationType"));
    EXPECT_FALSE(requestRow.contains("statetag"));
    EXPECT_FALSE(requestRow.contains("provinceName"));
    EXPECT_FALSE(requestRow.contains("donationCount"));
    EXPECT_EQ(requestRow["title"], Value(""));  // an empty text is written
    EXPECT_EQ(requestRow["shareid"], Value(""));
    // A row with keys missing must still be accepted by the table, since the converter leaves them
    // out.
    EXPECT_TRUE(ShareDatabaseManager::sharedDBManager()->insert("share_table_person", requestRow));
}

}  // namespace
}  // namespace kv

// How the item records read the service's answer shapes and Item rows: the
// truth, integer and face-to-face readings, absent against empty, the state
// and payer texts of each kind, the address value, and the row round trip.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Addresses/ItemAddressModel.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Items/RequestModel.h"
#include "Shell/UserModel.h"

namespace kv {
namespace {

using items::Text;

// One input with both expected readings. Truth and integer are listed separately because neither
// follows from the other: "-3" reads as -3 but is false, and "Yes" is true but reads as 0.
struct Reading {
    const char* name;
    Value value;
    bool truth;
    long integer;
};

// A default-built Value stands for a key that is not there. It is kept apart from Value::null()
// because readers may treat the two differently: a null "isOrder" leaves the flag alone, a missing
// one clears it.
Value absent() { return Value(); }

TEST(ItemReadings, TruthAndIntegerOfEachKindOfValue) {
    // Text gives its leading number after any spaces, so "12abc" reads as 12 and "  7" as 7, and a
    // real loses its fraction, so 2.7 reads as 2. Text without a leading number gives 0, and so
    // does a dictionary, even one with entries.
    const std::vector<Reading> cases = {
        {"absent", absent(), false, 0},
        {"null", Value::null(), false, 0},
        {"zero", Value(0), false, 0},
        {"one", Value(1), true, 1},
        {"real", Value(2.7), true, 2},
        {"true", Value(true), true, 1},
        {"numeric text", Value("12abc"), true, 12},
        {"zero text", Value("0"), false, 0},
        {"padded text", Value("  7"), true, 7},
        {"negative text", Value("-3"), false, -3},
        {"Yes", Value("Yes"), true, 0},
        {"y", Value("y"), true, 0},
        {"True", Value("True"), true, 0},
        {"abc", Value("abc"), false, 0},
        {"empty", Value(""), false, 0},
        {"dictionary", Value::dictionary({{"a", 1}}), false, 0},
    };
    // Both readings are checked for each row, and the row's name is printed on a mismatch because
    // the values alone would not tell which row failed.
    for (const Reading& c : cases) {
        EXPECT_EQ(items::readTruth(c.value), c.truth) << c.name;
        EXPECT_EQ(items::readInteger(c.value), c.integer) << c.name;
    }
}

TEST(ItemReadings, IsOrderKeepsTheFlagOnlyForNull) {
    struct Case {
        const char* name;
        Value value;
        // The flag's value before the entry is read. Where the entry decides the result, this is
        // the opposite of "after", so a reading that left the flag untouched would fail. The two
        // null rows start from true and from false to show that either value survives.
        bool before;
        bool after;
    };
    const std::vector<Case> cases = {
        {"null keeps yes", Value::null(), true, true},
        {"null keeps no", Value::null(), false, false},
        {"absent gives no", absent(), true, false},
        {"1 gives yes", Value(1), false, true},
        {"\"1\" gives yes", Value("1"), false, true},
        {"\"0\" gives no", Value("0"), true, false},
        {"\"Y\" gives yes", Value("Y"), false, true},
    };
    for (const Case& c : cases) {
        auto request = RequestModel::init();
        request->isFaceToFaceShare = c.before;
        Value entry = Value::dictionary({{"id", "5"}});
        // The absent case leaves the key out altogether, while null has to be stored under it.
        // "null keeps yes" and "absent gives no" both start from true, so they can only differ
        // through the entry itself.
        if (!c.value.isNil()) entry.set("isOrder", c.value);
        request->setValuesWithRequestDictionary(entry);
        EXPECT_EQ(request->isFaceToFaceShare, c.after) << c.name;
    }
}

TEST(ItemReadings, StateTextsOfEachKind) {
    // One state with the text expected from each kind of record. The kinds agree up to state 4 and
    // at 7; they part at 5 and 6, and at 8 only a share has a text of its own. A state that is
    // absent or not a number gives the same text as "0".
    struct Case {
        Value state;
        const char* item;
        const char* share;
        const char* request;
    };
    const std::vector<Case> cases = {
        {absent(), "审核中", "审核中", "审核中"},
        {Value("0"), "审核中", "审核中", "审核中"},
        {Value("abc"), "审核中", "审核中", "审核中"},
        {Value("1"), "进行中", "进行中", "进行中"},
        {Value(2), "已结束", "已结束", "已结束"},
        {Value("3"), "已取消", "已取消", "已取消"},
        {Value("4"), "审核未通过", "审核未通过", "审核未通过"},
        {Value("5"), "求助确认中", "等待接受", "等待确认"},
        {Value("6"), "求助已确认", "已接受", "已确认"},
        {Value("7"), "未知状态", "未知状态", "未知状态"},
        {Value("8"), "未知状态", "资料待完善", "未知状态"},
    };
    for (const Case& c : cases) {
        ItemModel item;
        DonationModel share;
        RequestModel request;
        // The braced list needs a single pointer type, so the two derived records are cast to the
        // base. The state is set through that base, and only the class of each record makes the
        // texts differ.
        for (ItemModel* record : {&item, static_cast<ItemModel*>(&share), static_cast<ItemModel*>(&request)})
            record->state = items::readText(c.state);
        EXPECT_EQ(item.stateText(), c.item) << c.state.description();
        EXPECT_EQ(share.stateText(), c.share) << c.state.description();
        EXPECT_EQ(request.stateText(), c.request) << c.state.description();
    }
}

TEST(ItemReadings, PayerTextsAndTheNumberSetter) {
    DonationModel share;
    EXPECT_EQ(share.whoPays, "1");  // a new record: the receiver pays
    EXPECT_EQ(share.whoPaysText(), "物品接收者");
    // The setter takes a number but the field holds text, so 2 is stored as "2", the form that
    // whoPaysText() is then checked against.
    share.setWhoPays(Value(2));
    EXPECT_EQ(share.whoPays, "2");
    EXPECT_EQ(share.whoPaysText(), "物品分享者");
    // A code other than the two known ones still gives a text, the one for an unknown payer.
    share.setWhoPays(Value("9"));
    EXPECT_EQ(share.whoPaysText(), "付费状态未知");
}

TEST(ItemReadings, NewRecordsNeverShareALocalId) {
    // The clock stands still in tests: every record is made "in the same second".
    std::set<std::string> ids;
    // The set drops duplicates, so a size of 50 proves that every id was different. Dereferencing
    // the optional relies on init() having given each record an id.
    for (int i = 0; i < 50; ++i) ids.insert(*ItemModel::init()->itemLocalID);
    EXPECT_EQ(ids.size(), 50u);
}

TEST(ItemReadings, TheFlatRequestEntry) {
    // A flat entry, with the owner's fields beside the item's own. It mixes types on purpose:
    // numbers where the record keeps text, text where it keeps counts or flags, a null title, and
    // a plain text where "applicantInfo" would be an object.
    const Value entry = Value::dictionary(
        {{"commentNum", "4"},
         {"whoPays", 2},
         {"state", "1"},
         {"detailAddress", Value::dictionary({{"cityId", 110100}, {"cityName", "北京市"}, {"provinceName", 11}})},
         {"fisrtImgUrl", "http://s/p/a.jpg"},
         {"title", Value::null()},
         {"story", "求一台旧电脑"},
         {"req_counts", 3},
         {"userId", "10001"},
         {"username", "小林"},
         {"usr_img", "http://s/u.png"},
         {"id", "77"},
         {"createTm", "20241201120000000"},
         {"isRelation", "1"},
         {"isPraise", 0},
         {"extDonatorInfo", Value::dictionary({{"reputation", "88"}, {"isAvoidAudit", "true"}})},
         {"applicantInfo", "not an object"}});
    auto request = ItemModel::allocWithNetDict<RequestModel>(entry);
    // The record has already been filled from this entry once. Setting the counter by hand and
    // reading the entry again shows that a missing key leaves the old value, where a reset would
    // give 0.
    request->praiseNum = 9;
    request->setValuesWithRequestDictionary(entry);  // no "praiseNum": the counter stays
    EXPECT_EQ(request->praiseNum, 9);
    EXPECT_EQ(request->commentNum, 4);
    EXPECT_EQ(request->whoPays, "2");
    // A null title becomes empty text, unlike the missing update time below, which stays without a
    // value. Code that tests for presence sees these two differently.
    EXPECT_EQ(request->title, "");
    EXPECT_EQ(request->req_counts, "3");
    EXPECT_EQ(request->itemLocalID, "77");
    EXPECT_EQ(request->updateTime, std::nullopt);  // absent stays absent
    EXPECT_EQ(request->itemOwner->userId(), "10001");
    EXPECT_EQ(request->itemOwner->userImage, "http://s/u.png");
    // The focus flag comes from "isRelation" and the praise flag from "isPraise"; here one is the
    // text "1" and the other the number 0.
    EXPECT_TRUE(request->isFocused);
    EXPECT_FALSE(request->praise);
    EXPECT_EQ(request->repution, "88");
    EXPECT_EQ(request->usr_img, std::nullopt);  // "applicantInfo" is no object
    EXPECT_FALSE(request->isDonationsItem());
    // A numeric region id is the same region as its decimal text; a name must be text.
    EXPECT_EQ(request->addressModel->cityId, "110100");
    EXPECT_EQ(request->addressModel->cityName, "北京市");
    // The entry gives the province name as the number 11. It is dropped to empty text, whereas the
    // numeric city id above is turned into its digits.
    EXPECT_EQ(request->addressModel->provinceName, "");
}

// The nested form of a share, built anew on each call so that a test can change its own copy.
// Several tests lean on its details: the null "isOrder", the two spellings of the user id, the
// photos in "imgs", and "relateToSHA" having no "commentNum".
Value shareAnswer() {
    return Value::dictionary(
        {{"donationInfo",
          Value::dictionary({{"id", "2001"},
                             {"title", "九成新儿童自行车"},
                             {"story", "孩子长大了"},
                             {"state", "1"},
                             {"whoPays", "2"},
                             {"icon", "http://s/p/bike.jpg"},
                             {"maxAppCount", 5},
                             {"donationType", "9"},
                             {"imgs", Value::array({"http://s/p/1.jpg", "http://s/p/2.jpg"})},
                             {"donationTag", Value::array({"童车"})},
                             {"createTm", "20241201"},
                             {"updateTm", "20241202"},
                             {"isOrder", Value::null()},
                             {"detailAddress", Value::dictionary({{"cityId", "310100"},
                                                                  {"latitude", 31.2},
                                                                  {"longtitude", 121.5}})}})},
         {"donatorInfo", Value::dictionary({{"userid", "10002"}, {"userId", "wrong"}, {"username", "阿梅"}})},
         {"extDonatorInfo",
          Value::dictionary({{"reputation", "95"}, {"userLevelDetail", Value::dictionary({{"level", "6"}})}})},
         {"relateToSHA", Value::dictionary({{"praiseNum", "12"}, {"req_counts", "3"}, {"donationCount", 2}})},
         {"applicantInfo", Value::dictionary({{"usr_img", "http://s/a.png"}})},
         {"isRelation", "Y"},
         {"isPraise", "1"}});
}

TEST(ItemReadings, TheShareAnswerAndTheMyShareEntry) {
    auto share = ItemModel::allocWithNetDict<DonationModel>(shareAnswer());
    share->commentNum = 6;  // no "relateToSHA.commentNum" below: it stays
    share->setValuesWithDonationDictionary(shareAnswer());
    EXPECT_EQ(share->commentNum, 6);
    EXPECT_EQ(share->praiseNum, 12);
    EXPECT_EQ(share->itemLocalID, "2001");
    EXPECT_EQ(share->itemOwner->userId(), "10002");  // lower-case "userid" only
    // The level sits two objects deep, in "userLevelDetail" inside "extDonatorInfo", yet it ends
    // up on the owner and not on the share.
    EXPECT_EQ(share->itemOwner->userLevel, "6");
    EXPECT_EQ(share->maxAppCount, "5");
    EXPECT_EQ(share->donationCount, "2");
    EXPECT_EQ(share->donationType, "9");
    // The first image is taken from "icon", not from the first entry of "imgs", which is 1.jpg.
    EXPECT_EQ(share->firstImageUrl, "http://s/p/bike.jpg");
    EXPECT_EQ(share->usr_img, "http://s/a.png");
    EXPECT_EQ(share->repution, "95");
    EXPECT_TRUE(share->isFocused);
    EXPECT_TRUE(share->praise);
    EXPECT_DOUBLE_EQ(share->addressModel->coordinate.latitude, 31.2);
    EXPECT_TRUE(share->itemImagesModelArray.empty());  // the share answer reads no photos

    // The same answer read through the other constructor. This path fills the photos that the
    // first one leaves empty, and skips the reputation and the applicant's image that the first
    // one reads.
    auto mine = ItemModel::allocWithModelDict<DonationModel>(shareAnswer());
    // This has to stop the test on failure, because the next line takes element 0.
    ASSERT_EQ(mine->itemImagesModelArray.size(), 2u);
    auto first = std::dynamic_pointer_cast<ItemImageModel>(mine->itemImagesModelArray[0]);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isNetSource);
    // The answer has a single address per photo, so the full image and the thumbnail both point to
    // it.
    EXPECT_EQ(first->imageOrignalPath, "http://s/p/1.jpg");
    EXPECT_EQ(first->imageThumbPath, "http://s/p/1.jpg");
    // The photos belong to the share's own id, not to the fresh record's.
    EXPECT_EQ(first->itemLocalID, "2001");
    EXPECT_EQ(mine->repution, std::nullopt);
    EXPECT_EQ(mine->usr_img, std::nullopt);
}

TEST(ItemReadings, FaceToFaceOfAShareAnswerKeepsTheFlagOnNull) {
    auto share = DonationModel::init();
    share->isFaceToFaceShare = true;
    share->setValuesWithDonationDictionary(shareAnswer());  // "donationInfo.isOrder" is null
    EXPECT_TRUE(share->isFaceToFaceShare);
    Value answer = shareAnswer();
    // Only this one value changes, and the same record is read again, so the flag's move from true
    // to false can come from nothing but the "0".
    answer.setValueForKeyPath("donationInfo.isOrder", Value("0"));
    share->setValuesWithDonationDictionary(answer);
    EXPECT_FALSE(share->isFaceToFaceShare);
}

TEST(ItemReadings, ConstructorsKeepTheClassTheyAreCalledOn) {
    const Value entry = Value::dictionary({{"id", "1"}, {"title", "t"}});
    // The entry does carry a title, "t", so the empty title shows that the base class ignored the
    // entry.
    auto plain = ItemModel::allocWithNetDict<ItemModel>(entry);
    EXPECT_EQ(plain->title, "");  // any other class reads nothing
    // The row's kind column contradicts the class here, and again for the share below. The class
    // given as the template argument decides the kind, so a caller must choose it from the row
    // before making the record.
    auto request = ItemModel::allocWithDBDict<RequestModel>(Value::dictionary({{"is_donation_item", 1}}));
    EXPECT_FALSE(request->isDonationsItem());  // a request whatever the row says
    auto share = ItemModel::allocWithDBDict<DonationModel>(Value::dictionary({{"is_donation_item", 0}}));
    EXPECT_TRUE(share->isDonationsItem());
    // This entry is flat: the count, the face-to-face flag and the phone are top-level keys, and
    // "tel" goes to the owner's phone. The numeric id 3 is kept as the text "3".
    auto mine = DonationModel::allocWithMyDonationsDict(
        Value::dictionary({{"id", 3}, {"commentNum", "2"}, {"isOrder", "1"}, {"tel", "13800000000"}}));
    EXPECT_EQ(mine->itemLocalID, "3");
    EXPECT_EQ(mine->commentNum, 2);
    EXPECT_TRUE(mine->isFaceToFaceShare);
    EXPECT_EQ(mine->itemOwner->phone, "13800000000");
}

TEST(ItemReadings, SearchEntryTakesTheLimitOnlyOnShares) {
    // The entry has an "updateTime" on purpose, to show that the search reading passes over it.
    const Value entry = Value::dictionary({{"id", "8"}, {"maxAppCount", "4"}, {"updateTime", "x"}});
    auto share = ItemModel::allocWithSearchNetDict<DonationModel>(entry);
    EXPECT_EQ(share->maxAppCount, "4");
    EXPECT_EQ(share->updateTime, std::nullopt);  // the search entry has no update time
}

// --- Address value -----------------------------------------------------------------

TEST(ItemAddress, SharePlatformShapeAndBothDictionaries) {
    auto fresh = std::make_shared<ItemAddressModel>();
    const Value publish = fresh->convertToPublishDictionary();
    // Twelve is the ten text keys checked below plus "lng" and "lat". An address with nothing
    // filled in still sends every key, with empty text in place of a missing one.
    EXPECT_EQ(publish.size(), 12u);
    for (const char* key : {"provinceId", "provinceName", "cityId", "cityName", "districtId", "districtName",
                            "address", "storeId", "storeName", "virtualAddr"})
        EXPECT_EQ(publish[key], Value("")) << key;
    // The coordinates default to the number 0.0, not to empty text like the other keys.
    EXPECT_EQ(publish["lng"], Value(0.0));
    EXPECT_EQ(publish["lat"], Value(0.0));

    // The longitude key is spelled "longtitude" in these answers, and the reader has to use that
    // spelling. Nulls in both places give the coordinate 0, 0.
    auto nulls = ItemAddressModel::allocWithSharePlatformNetDict(
        Value::dictionary({{"latitude", Value::null()}, {"longtitude", Value::null()}, {"address", "人民路1号"}}));
    EXPECT_EQ(nulls->coordinate, (ItemAddressModel::Coordinate{0, 0}));
    const Value columns = nulls->convertToDictionary();
    EXPECT_EQ(columns.size(), 11u);
    EXPECT_EQ(columns["detailAddress"], Value("人民路1号"));  // the detail line, not "address"
    EXPECT_FALSE(columns.contains("address"));

    // The two halves of the coordinate are read separately: the text "30.5" becomes a number, and
    // the missing longitude stays 0 without discarding the latitude.
    auto half = ItemAddressModel::allocWithSharePlatformNetDict(Value::dictionary({{"latitude", "30.5"}}));
    EXPECT_EQ(half->coordinate, (ItemAddressModel::Coordinate{30.5, 0}));
}

// --- Row round trip -------------------------------------------------------------------

TEST(ItemRows, AShareRoundTripsThroughItsRow) {
    auto share = ItemModel::allocWithNetDict<DonationModel>(shareAnswer());
    // These fields are set by hand so that the round trip carries recognisable values in them and
    // does not merely compare defaults with defaults.
    share->contactPhone = "13800000000";
    share->itemLabelText = "童车";
    share->addressModel->address = "人民路1号";
    share->itemCreateType = 9;
    const Value row = share->convertToDictionay();
    EXPECT_EQ(row["local_id"], Value("2001"));
    // The owner's level is stored in the item's own row, and reading the row back has to return it
    // to the owner.
    EXPECT_EQ(row["donatorLevel"], Value("6"));
    EXPECT_EQ(row["item_create_type"], Value(9));
    EXPECT_EQ(row["is_donation_item"], Value(1));
    EXPECT_EQ(row["updateTime"], Value("20241202"));

    // As SQLite gives it back: integers for the integer columns.
    Value stored = row;
    // Ids and payer codes are text in the record, so an integer column must read back as the same
    // text: 2001 as "2001" and 2 as "2". Otherwise the payer's text, which depends on the code,
    // would be wrong after a reload.
    stored.set("local_id", 2001);
    stored.set("whoPays", 2);
    auto back = ItemModel::allocWithDBDict<DonationModel>(stored);
    EXPECT_EQ(back->itemLocalID, "2001");
    EXPECT_EQ(back->whoPays, "2");
    EXPECT_EQ(back->whoPaysText(), "物品分享者");
    EXPECT_EQ(back->title, share->title);
    EXPECT_EQ(back->story, share->story);
    EXPECT_EQ(back->contactPhone, "13800000000");
    EXPECT_EQ(back->itemLabelText, "童车");
    EXPECT_EQ(back->addressModel->address, "人民路1号");
    EXPECT_EQ(back->addressModel->cityId, "310100");
    EXPECT_EQ(back->maxAppCount, "5");
    EXPECT_EQ(back->itemOwner->userLevel, "6");
    EXPECT_EQ(back->praiseNum, 12);
    EXPECT_TRUE(back->praise);
}

TEST(ItemRows, RequestsAndDraftsWriteTheirOwnColumns) {
    auto request = RequestModel::init();
    // Without an update time the column is left out of the row, not written empty. The other four
    // columns in the loop below are missing because the record is a request.
    request->updateTime.reset();
    const Value row = request->convertToDictionay();
    for (const char* column : {"maxAppCount", "donationType", "donatorLevel", "donationCount", "updateTime"})
        EXPECT_FALSE(row.contains(column)) << column;
    EXPECT_EQ(row["is_donation_item"], Value(0));
    // By contrast, an owner without an image still writes its column, as empty text.
    EXPECT_EQ(row["owner_image"], Value(""));

    auto draft = DonationModel::init();
    draft->isDraftItem = true;
    // A draft may have no id yet. Its row must then lack "local_id" entirely, so a reader of the
    // row has to allow for the missing key.
    draft->itemLocalID.reset();
    const Value draftRow = draft->convertToDictionay();
    EXPECT_FALSE(draftRow.contains("local_id"));
    EXPECT_EQ(draftRow["is_draft_item"], Value(1));
    // A share writes its own columns even when they are unset, so the limit appears as empty text
    // where a request's row has no such column.
    EXPECT_EQ(draftRow["maxAppCount"], Value(""));
}

}  // namespace
}  // namespace kv

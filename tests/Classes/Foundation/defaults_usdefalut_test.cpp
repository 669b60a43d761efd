/*
 * Runs the properties of USerDefalut from one table of getters, setters and keys, and compares
 * what they do with the raw entries in UserDefaults::standard(). A value goes in through a setter,
 * is looked up under its literal key, and is read back through the getter, in places after
 * restart() has dropped the store held in memory. The tests work on the one shared store, so what
 * a test leaves under a key is there for whatever reads that key next. That is why the first test
 * clears the table's keys when it ends, while the second starts from properties that read nil.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Foundation/USerDefalut.h"
#include "foundation/UserDefaults.h"

namespace {

using kv::USerDefalut;
using kv::UserDefaults;
using kv::Value;

// One row of the table. The name labels failures and also builds a distinct test value such as
// "v-phone"; the key is the literal string in the store. The two differ for districtId, kept under
// "districtId;", and usr_img, kept under "userimg".
struct Property {
    const char* name;
    Value (USerDefalut::*get)() const;
    void (USerDefalut::*set)(const Value&);
    const char* key;
};

// Every property with the key the rest of the app (and earlier installs) use.
const std::vector<Property>& properties() {
    // Built on the first call and then returned by reference, so a row keeps its address between
    // calls. The first test relies on that when it compares &q with &p.
    static const std::vector<Property> all = {
        {"receiveName", &USerDefalut::receiveName, &USerDefalut::setReceiveName, "receiveName"},
        {"phone", &USerDefalut::phone, &USerDefalut::setPhone, "phone"},
        {"provinceName", &USerDefalut::provinceName, &USerDefalut::setProvinceName, "provinceName"},
        {"cityName", &USerDefalut::cityName, &USerDefalut::setCityName, "cityName"},
        {"districtName", &USerDefalut::districtName, &USerDefalut::setDistrictName, "districtName"},
        {"detailAddress", &USerDefalut::detailAddress, &USerDefalut::setDetailAddress, "detailAddress"},
        {"provinceId", &USerDefalut::provinceId, &USerDefalut::setProvinceId, "provinceId"},
        {"districtId", &USerDefalut::districtId, &USerDefalut::setDistrictId, "districtId;"},
        {"cityId", &USerDefalut::cityId, &USerDefalut::setCityId, "cityId"},
        {"storeId", &USerDefalut::storeId, &USerDefalut::setStoreId, "storeId"},
        {"storeName", &USerDefalut::storeName, &USerDefalut::setStoreName, "storeName"},
        {"virtualAddress", &USerDefalut::virtualAddress, &USerDefalut::setVirtualAddress, "virtualAddress"},
        {"cellstr", &USerDefalut::cellstr, &USerDefalut::setCellstr, "cellstr"},
        {"upgradetips", &USerDefalut::upgradetips, &USerDefalut::setUpgradetips, "upgradetips"},
        {"iSFirstStr", &USerDefalut::iSFirstStr, &USerDefalut::setISFirstStr, "iSFirstStr"},
        {"remoteVersion", &USerDefalut::remoteVersion, &USerDefalut::setRemoteVersion, "remoteVersion"},
        {"updateContent", &USerDefalut::updateContent, &USerDefalut::setUpdateContent, "updateContent"},
        {"updateUrl", &USerDefalut::updateUrl, &USerDefalut::setUpdateUrl, "updateUrl"},
        {"wxDownUrl", &USerDefalut::wxDownUrl, &USerDefalut::setWxDownUrl, "wxDownUrl"},
        {"dimensionalCodeScanDownUrl", &USerDefalut::dimensionalCodeScanDownUrl,
         &USerDefalut::setDimensionalCodeScanDownUrl, "dimensionalCodeScanDownUrl"},
        {"shareOwn", &USerDefalut::shareOwn, &USerDefalut::setShareOwn, "shareOwn"},
        {"applyOwn", &USerDefalut::applyOwn, &USerDefalut::setApplyOwn, "applyOwn"},
        {"isLogout", &USerDefalut::isLogout, &USerDefalut::setIsLogout, "isLogout"},
        {"ficationType", &USerDefalut::ficationType, &USerDefalut::setFicationType, "ficationType"},
        {"rank", &USerDefalut::rank, &USerDefalut::setRank, "rank"},
        {"removeSubview", &USerDefalut::removeSubview, &USerDefalut::setRemoveSubview, "removeSubview"},
        {"nickName", &USerDefalut::nickName, &USerDefalut::setNickName, "nickName"},
        {"userid", &USerDefalut::userid, &USerDefalut::setUserid, "userid"},
        {"usr_img", &USerDefalut::usr_img, &USerDefalut::setUsr_img, "userimg"},
        {"shaDateTime", &USerDefalut::shaDateTime, &USerDefalut::setShaDateTime, "shaDateTime"},
        {"reqDateTime", &USerDefalut::reqDateTime, &USerDefalut::setReqDateTime, "reqDateTime"},
        {"shareBeansType", &USerDefalut::shareBeansType, &USerDefalut::setShareBeansType, "shareBeansType"},
        {"beansTypeId", &USerDefalut::beansTypeId, &USerDefalut::setBeansTypeId, "beansTypeId"},
    };
    return all;
}

// What a new process sees: user defaults read again from their file.
std::shared_ptr<USerDefalut> restart() {
    // Without this reset the next read could be answered from memory and would prove nothing about
    // what was saved.
    UserDefaults::resetStandard();
    return USerDefalut::shareInstance();
}

// Thirty-three properties on thirty-three keys, and a setter touches no key
// but its own: a saved receiver name never overwrites the saved phone.
TEST(USerDefalutTest, EachOfTheThirtyThreeSettersWritesOnlyItsOwnKey) {
    EXPECT_EQ(properties().size(), 33u);
    // A set drops duplicates, so two rows sharing a key would leave 32 entries here against 33
    // rows.
    std::set<std::string> keys;
    for (const Property& p : properties()) keys.insert(p.key);
    EXPECT_EQ(keys.size(), 33u);
    for (const Property& p : properties()) {
        auto defaults = USerDefalut::shareInstance();
        // Starts each setter from an empty table of keys. Otherwise the value written in the
        // previous round would still be there and be blamed on this setter.
        for (const Property& q : properties()) (void)UserDefaults::standard()->removeObjectForKey(q.key);
        ((*defaults).*p.set)(Value(std::string("only-") + p.name));
        for (const Property& q : properties()) {
            const Value stored = UserDefaults::standard()->objectForKey(q.key);
            // Rows are matched by address, so exactly one key per round is expected to hold the
            // value and the other 32 must be nil.
            if (&q == &p) {
                EXPECT_EQ(stored, Value(std::string("only-") + p.name)) << p.name;
            } else {
                EXPECT_TRUE(stored.isNil()) << p.name << " wrote " << q.key;
            }
        }
    }
    // The last round leaves its own value behind under "beansTypeId", so the keys are cleared once
    // more.
    for (const Property& q : properties()) (void)UserDefaults::standard()->removeObjectForKey(q.key);
}

TEST(USerDefalutTest, EachSetterWritesItsKeyAndEachGetterReadsIt) {
    auto defaults = USerDefalut::shareInstance();
    for (const Property& p : properties()) {
        // The read comes just before the write of the same property, so it also fails if a setter
        // earlier in the loop wrote to this one's key.
        EXPECT_TRUE(((*defaults).*p.get)().isNil()) << p.name;  // no fallbacks
        ((*defaults).*p.set)(Value(std::string("v-") + p.name));
    }
    // Written and saved at once: a new process reads every value back, each
    // under its own key, so no two properties overwrite each other.
    auto again = restart();
    for (const Property& p : properties()) {
        // Looking under the literal key catches a getter and setter that agree with each other on
        // a wrong key; the getter alone would not show it. For usr_img this finds "v-usr_img"
        // under "userimg".
        EXPECT_EQ(UserDefaults::standard()->objectForKey(p.key), Value(std::string("v-") + p.name)) << p.name;
        EXPECT_EQ(((*again).*p.get)(), Value(std::string("v-") + p.name)) << p.name;
    }
}

TEST(USerDefalutTest, SettingNothingRemovesTheKey) {
    auto defaults = USerDefalut::shareInstance();
    // Both kinds of nothing must act alike: the nil Value() and the explicit Value::null().
    for (const Value& nothing : {Value(), Value::null()}) {
        // A real value goes in first, so that there is something to remove.
        defaults->setStoreName("驿站");
        defaults->setStoreName(nothing);
        EXPECT_TRUE(defaults->storeName().isNil());
        // Reading after a restart shows that the removal reached the file and not just the copy in
        // memory.
        EXPECT_TRUE(restart()->storeName().isNil());
    }
}

TEST(USerDefalutTest, OddKeysAreKeptAsTheyAre) {
    auto defaults = USerDefalut::shareInstance();
    // Stores a value under the key without the semicolon; the getter must not pick it up, because
    // it reads "districtId;".
    ASSERT_TRUE(UserDefaults::standard()->setObject(Value("plain"), "districtId").ok());
    EXPECT_TRUE(defaults->districtId().isNil());
    defaults->setDistrictId("110101");
    EXPECT_EQ(UserDefaults::standard()->objectForKey("districtId;"), Value("110101"));
    defaults->setUsr_img("http://img");
    EXPECT_EQ(UserDefaults::standard()->objectForKey("userimg"), Value("http://img"));
    // The property's own name must stay unused as a key, as the value belongs under "userimg".
    EXPECT_TRUE(UserDefaults::standard()->objectForKey("usr_img").isNil());
}

}  // namespace

// The nearby store list against the loopback server on the manual clock: its
// openings (stored stores, location off, restricted, denied, allowed), the
// pages and the distance measured from the answer's own position, refresh
// and pull-down starting again at page 0, a pull-up that locates first, the
// pick reaching the one opener that is set, and a location failure.
#include <gtest/gtest.h>

#include "addresses_support.h"
#include "foundation/Text.h"
#include "Addresses/StoreInfoModel.h"
#include "Addresses/StoreListViewController.h"
#include "Foundation/ApiTypes.h"
#include "Items/RequestModel.h"
#include "device/Location.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/MarkupLabel.h"
#include "ui/TableView.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// The store's id goes into its name and its address, so a row can be traced back to one store. The
// city id can be passed as "", which makes a store that carries a region id key without a value;
// the list leaves such a store out.
Value store(const std::string& id, double latitude, double longitude, const char* cityId = "3301") {
    Value where = Value::dictionary({{"address", "文三路" + id + "号"}, {"provinceid", "33"}, {"provincename", "浙江"},
                                     {"cityid", cityId}, {"cityname", "杭州"}});
    return Value::dictionary({{"store_id", id}, {"store_name", "服务点" + id}, {"service_time", "08:00-20:00"},
                              {"latitude", latitude}, {"longitude", longitude}, {"detailAddress", where}});
}

// A page around (30, 120); the device may be anywhere.
ScriptedAnswer page(std::vector<Value> stores) {
    // With no stores the answer still carries the key "stores", holding an empty array, so
    // page({}) stands for a valid page that has run out, not for a malformed answer.
    Array list(stores.begin(), stores.end());
    return ScriptedAnswer::envelope(Value::dictionary({{"latitude", 30.0}, {"longitude", 120.0}, {"stores", Value(list)}}));
}

// The receiving side of a pick.
class Opener : public ViewController, public StorePickReceiver {
  public:
    // Each pick is appended, so a test can tell one delivery from two and can see that a later
    // failure delivered nothing.
    void storeDidPicked(const Value& store) override { picked.push_back(store); }
    std::vector<Value> picked;
};

// Presents the list over an Opener that is both the presenting screen and the receiver of the
// pick. A test scripts an answer, calls open() and then storesShown(), because open() may return
// before the store request has been answered.
class StoreList : public test::AddressScreensTest {
  protected:
    // The base set-up runs first, since navigation and driver are used right after it. The stored
    // table is emptied because a list left by another test would open from there and send no
    // request.
    void SetUp() override {
        AddressScreensTest::SetUp();
        StoreInfoModel::deleteStoreInfoTable();
        locateNearWensanRoad();
        opener = std::make_shared<Opener>();
        navigation->pushViewController(opener, false);
        driver->settle();
    }
    // Each opening gets a fresh record, so an address read from it was written by this list. The
    // receiver is set before presenting, so it is in place before any row can be tapped.
    std::shared_ptr<StoreListViewController> open() {
        record = RequestModel::init();
        auto list = StoreListViewController::initWithCreatingModel(record);
        list->parentRVC = opener;
        opener->presentViewController(list->wrappedForPresenting(), false);
        driver->settle();
        return list;
    }
    // Until the list shows `rows` after `requests` store requests.
    void storesShown(StoreListViewController& list, std::size_t requests) {
        // The number is the total of store requests since the test began, not the number of new
        // ones; a second page therefore waits for 2, not for 1.
        waitForRequests(ApiType::NearbyStores, requests);
        driver->settle();
        (void)list;
    }
    // Keeps the order of the rows, so comparing the result checks their sequence as well as which
    // stores are there.
    std::vector<std::string> ids(const StoreListViewController& list) {
        std::vector<std::string> out;
        for (const Value& s : list.dataSourceArray) out.push_back(s["store_id"].stringValue());
        return out;
    }
    // Needs at least one store request already sent, since it takes the last one and reads its
    // field without a check; call it after storesShown().
    std::string lastPage() { return *api.requestsOfType(ApiType::NearbyStores).back().field("cur_page"); }

    std::shared_ptr<Opener> opener;
    std::shared_ptr<RequestModel> record;
};

TEST_F(StoreList, OpeningsByTheStoredListAndTheLocationsState) {
    // One way of opening: what is stored, what the location services report, and what must follow.
    // A case that sends no request must also leave the geocoder alone.
    struct Case {
        const char* name;
        bool stored, enabled;
        AuthorizationStatus status;
        const char* alert;  // "" none
        bool requests;
    };
    // The first case has location on and allowed, yet expects no request: stored stores win over
    // locating. Only restricted and denied raise an alert; with location switched off the list
    // just stays empty.
    const Case cases[] = {
        {"stored stores", true, true, AuthorizationStatus::AuthorizedWhenInUse, "", false},
        {"location off", false, false, AuthorizationStatus::AuthorizedWhenInUse, "", false},
        {"restricted", false, true, AuthorizationStatus::Restricted,
         "由于某些限制，如家长控制、活跃限制等，暂不能获取您的位置。", false},
        {"denied", false, true, AuthorizationStatus::Denied,
         "请在系统设置中允许Kovanto获取您的位置，以便获取距离您最近的服务门店。", false},
        {"allowed", false, true, AuthorizationStatus::AuthorizedAlways, "", true},
    };
    // Counts requests over all the cases. It grows only where a request is expected, so the other
    // cases compare against an unchanged total.
    std::size_t sent = 0;
    for (const Case& c : cases) {
        // The cases share one table, so what an earlier case stored has to go before the next one
        // decides how it opens.
        StoreInfoModel::deleteStoreInfoTable();
        if (c.stored) StoreInfoModel::archiveStoreList(Value(Array{store("1", 30, 120)}));
        LocationServices::shared()->setServicesEnabled(c.enabled);
        LocationServices::shared()->setAuthorizationStatus(c.status);
        // The same page is scripted for each case, even those that should not ask. An answer left
        // unused by an earlier case would still show store 7.
        api.answerOnce(ApiType::NearbyStores, page({store("7", 30, 120)}));
        auto list = open();
        if (c.requests) {
            storesShown(*list, ++sent);
            // The record holds "浙江省" and "文三路 90号", while the scripted store says "浙江" and
            // "文三路7号". The address therefore comes from locating the phone, not from a store in
            // the answer.
            EXPECT_EQ(record->address()->provinceName, "浙江省") << c.name;
            EXPECT_EQ(record->address()->address, "文三路 90号") << c.name;
            EXPECT_EQ(ids(*list), std::vector<std::string>{"7"}) << c.name;
        } else {
            // Lets outstanding answers come in before counting; a check made at once could pass
            // just because a request had not been seen yet.
            EXPECT_TRUE(kv::test::waitForAnswers());
            EXPECT_EQ(api.requestsOfType(ApiType::NearbyStores).size(), sent) << c.name;
            EXPECT_EQ(list->isCurrentCachedStore, c.stored) << c.name;
            EXPECT_EQ(list->dataSourceArray.size(), c.stored ? 1u : 0u) << c.name;
            EXPECT_TRUE(api.requestsOfType(ApiType::ReverseGeocode).empty()) << c.name;
        }
        auto alert = driving::topAlert();
        // A missing alert reads as an empty text, so one comparison covers both the cases with a
        // message and those without.
        EXPECT_EQ(alert ? alert->message() : "", c.alert) << c.name;
        if (alert) {
            EXPECT_EQ(alert->title(), "定位服务不可用") << c.name;
            // The alert has to be closed here, or the next case would find it on top and take it
            // for its own.
            ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
        }
        screenshot(std::string("store-list-") + (c.stored ? "stored" : c.requests ? "located" : "empty"));
        // Closes the list so that the opener is free to present the next one.
        list->cancel();
        driver->settle();
    }
}

TEST_F(StoreList, PagesSkipStoresWithoutARegionAndMeasureFromTheAnswer) {
    // Up to and including 1000 the text stays in metres; the larger values here are in kilometres
    // with one decimal, so 12345 becomes 12.345 and shows as 12.3.
    EXPECT_EQ(StoreListViewController::distanceText(1000), "1000米");
    EXPECT_EQ(StoreListViewController::distanceText(1500), "1.5公里");
    EXPECT_EQ(StoreListViewController::distanceText(12345), "12.3公里");

    // Store 2 has an empty city id and is skipped, while store 3 lacks the province key altogether
    // and is kept. An id that is present but empty counts as a missing region; an absent key does
    // not.
    Value noProvinceKey = store("3", 30, 120.01);
    Value where = noProvinceKey["detailAddress"];
    where.remove("provinceid");
    noProvinceKey.set("detailAddress", where);
    api.answerOnce(ApiType::NearbyStores, page({store("1", 30, 120), store("2", 30, 120.1, ""), noProvinceKey}));
    auto list = open();
    storesShown(*list, 1);
    EXPECT_EQ(lastPage(), "0");
    // Measured from the answer's position, not the phone's.
    EXPECT_EQ(ids(*list), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(list->dataSourceArray[0]["distanceFromStore"], Value("0米"));
    // At latitude 30 a hundredth of a degree of longitude is about 111.2 km × cos 30° × 0.01, or
    // 963 metres. Measured from the phone, at latitude 30.2775, it would be some 30 kilometres.
    EXPECT_EQ(list->dataSourceArray[1]["distanceFromStore"], Value("963米"));
    // The table receives the filtered rows: two stores, without the skipped one.
    EXPECT_EQ(StoreInfoModel::deArchiveStoreList().size(), 2u);

    // A page whose stores are all skipped still advances; then two pages.
    api.answerOnce(ApiType::NearbyStores, page({store("4", 30, 120, "")}));
    // The argument 1 is the pull-up that asks for the next page; 0, used further down, is the
    // pull-down that starts over.
    list->reloadWithPullingType(1);
    storesShown(*list, 2);
    EXPECT_EQ(lastPage(), "1");
    // The counter holds the page to ask for next. It moved from 1 to 2 although page 1 added no
    // row; otherwise the next pull-up would ask for the same fruitless page again.
    EXPECT_EQ(list->pageCount, 2);
    api.answerOnce(ApiType::NearbyStores, page({store("5", 30, 120)}));
    list->reloadWithPullingType(1);
    storesShown(*list, 3);
    EXPECT_EQ(lastPage(), "2");
    EXPECT_EQ(ids(*list), (std::vector<std::string>{"1", "3", "5"}));
    screenshot("store-list-pages");

    // Pull-down: page 0 alone; the next pull-up asks page 1.
    api.answerOnce(ApiType::NearbyStores, page({store("1", 30, 120)}));
    list->reloadWithPullingType(0);
    storesShown(*list, 4);
    EXPECT_EQ(lastPage(), "0");
    // The rows of the later pages are gone: a pull-down replaces the list, where a pull-up appends
    // to it.
    EXPECT_EQ(ids(*list), std::vector<std::string>{"1"});
    api.answerOnce(ApiType::NearbyStores, page({}));
    list->reloadWithPullingType(1);
    storesShown(*list, 5);
    EXPECT_EQ(lastPage(), "1");
    // An empty or failed page keeps the rows.
    EXPECT_EQ(ids(*list), std::vector<std::string>{"1"});

    // Refresh: locate again, then page 0 replaces the list.
    api.answerOnce(ApiType::NearbyStores, page({store("8", 30, 120)}));
    list->reloadUserLocation();
    storesShown(*list, 6);
    EXPECT_EQ(lastPage(), "0");
    EXPECT_EQ(ids(*list), std::vector<std::string>{"8"});
    // One lookup belongs to the opening and one to the refresh. The four pulls in between reused
    // the position already found.
    EXPECT_EQ(api.requestsOfType(ApiType::ReverseGeocode).size(), 2u);
}

TEST_F(StoreList, APullUpOverTheStoredListLocatesFirst) {
    StoreInfoModel::archiveStoreList(Value(Array{store("1", 30, 120), store("2", 30, 120)}));
    auto list = open();
    // Guards the premise: without a stored list the pull-up below would be an ordinary next page.
    ASSERT_TRUE(list->isCurrentCachedStore);
    api.answerOnce(ApiType::NearbyStores, page({store("9", 30, 120)}));
    list->reloadWithPullingType(1);
    storesShown(*list, 1);
    const auto sent = api.requestsOfType(ApiType::NearbyStores)[0];
    // This is the phone's latitude, not the 30 of the stored stores, so the position was taken
    // before the request went out. The page is 0 despite the pull-up, because a stored list has no
    // page to continue from.
    EXPECT_EQ(sent.field("latitude"), "30.2775");
    EXPECT_EQ(sent.field("cur_page"), "0");
    // The answer replaces the stored list, in the table too.
    EXPECT_EQ(ids(*list), std::vector<std::string>{"9"});
    EXPECT_FALSE(list->isCurrentCachedStore);
    // Two stores were stored before, so a size of 1 shows that the answer replaced them and was
    // not added to them.
    EXPECT_EQ(StoreInfoModel::deArchiveStoreList().size(), 1u);
}

TEST_F(StoreList, APickReachesTheOpenerThatIsSetAndALocationFailureCloses) {
    api.answerOnce(ApiType::NearbyStores, page({store("1", 30, 120), store("2", 30, 120)}));
    auto list = open();
    storesShown(*list, 1);
    // The point is fixed, with y = 64 + 40 + 105 + 50 = 259, so a change of layout above the
    // second row makes the tap land elsewhere.
    ASSERT_TRUE(driver->tapAt({160, 64 + 40 + 105 + 50}).ok());  // the second row
    driver->settle();
    ASSERT_EQ(opener->picked.size(), 1u);
    EXPECT_EQ(opener->picked[0]["store_id"], Value("2"));
    // The receiver gets the row's own dictionary, including the distance the list added; the
    // service's answer carries no such key.
    EXPECT_EQ(opener->picked[0]["distanceFromStore"], Value("0米"));
    EXPECT_EQ(opener->presentedViewController(), nullptr);

    // A failure while locating: the alert, the list closes, the stores stay.
    StoreInfoModel::deleteStoreInfoTable();
    // With no position known the list has to wait for one, which lets the error below reach it
    // while it is still locating.
    LocationServices::shared()->clearCurrentLocation();
    // Taken after the table was emptied, so anything the failing list stored would show as a
    // difference.
    const auto before = StoreInfoModel::deArchiveStoreList().size();
    auto failing = open();
    LocationServices::shared()->failWithError(kLocationErrorLocationUnknown);
    waitUntil([] { return driving::topAlert() != nullptr; });
    auto alert = driving::topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "定位失败");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "好").ok());
    driver->settle();
    EXPECT_EQ(opener->presentedViewController(), nullptr);
    EXPECT_EQ(StoreInfoModel::deArchiveStoreList().size(), before);
    // Still the one pick from the first half: closing after a failure hands nothing to the opener.
    EXPECT_EQ(opener->picked.size(), 1u);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// A store with a long name and a long address keeps to its row: each line
// ends in "…" and the block neither reaches the row above nor the one below.
TEST_F(StoreList, ALongNameAddressAndServiceTimeStayInsideTheRow) {
    Value longOne = store("1", 30, 120);
    longOne.set("store_name", "文三路与学院路交叉口西北角数码城一楼东侧便民综合服务点");
    Value where = longOne["detailAddress"];
    where.set("address", "浙江省杭州市西湖区文三路与学院路交叉口西北角颐高数码城一楼东侧第三个门面进门左手边");
    longOne.set("detailAddress", where);
    longOne.set("service_time", "周一至周五08:00-20:00，周六周日09:00-18:00，法定节假日另行通知，敬请谅解");
    api.answerOnce(ApiType::NearbyStores, page({longOne, store("2", 30, 120)}));
    auto list = open();
    storesShown(*list, 1);
    // Rows are found by their cell type, since the long texts are cut and cannot be searched for
    // in full.
    const auto rows = driver->findAll([](const View& v) { return dynamic_cast<const StoreListTableViewCell*>(&v); });
    ASSERT_EQ(rows.size(), 2u);
    std::size_t cut = 0;
    for (const auto& view : rows) {
        auto row = std::dynamic_pointer_cast<StoreListTableViewCell>(view);
        const Rect block = row->infoLabel->frame();
        // The block's frame lies in the row's coordinates, so 0 and the row's height are the
        // limits it must not cross. Both rows are checked, not only the long one.
        EXPECT_GE(block.minY(), 0) << row->infoLabel->plainText();
        EXPECT_LE(block.maxY(), row->bounds().height()) << row->infoLabel->plainText();
        const std::string shown = row->infoLabel->plainText();
        if (shown.find("…") != std::string::npos) {
            ++cut;
            EXPECT_NE(shown.find("文三路与学院路交叉口"), std::string::npos);
            // Name, address and service time each one line, cut.
            std::size_t cuts = 0;
            // Stepping on by one byte is enough: "…" takes three bytes in UTF-8 and its later
            // bytes cannot start another match, so no mark is counted twice.
            for (auto at = shown.find("…"); at != std::string::npos; at = shown.find("…", at + 1)) ++cuts;
            // Three marks mean that each long line was cut by itself. Were the block cut as a
            // whole, there would be a single mark and the distance line, checked below, could be
            // lost.
            EXPECT_EQ(cuts, 3u) << shown;
            EXPECT_NE(shown.find("服务时间：周一至周五"), std::string::npos) << shown;
            EXPECT_NE(shown.find("距离我："), std::string::npos) << shown;
            // Each Chinese character here takes three bytes, so a cut made by byte count could
            // split one and leave invalid text.
            EXPECT_TRUE(isValidUtf8(shown));
        }
    }
    EXPECT_EQ(cut, 1u) << "the long store is cut, the short one is whole";
    screenshot("store-list-long-texts");
}

}  // namespace
}  // namespace kv

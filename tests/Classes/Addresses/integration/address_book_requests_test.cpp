// The address-book requests against the loopback server: what each sends,
// the records of a list page, the default-address cache in user defaults,
// the "addressBuffer" file of the member who asked, and how every failure
// reaches the caller once.
#include <gtest/gtest.h>

#include "../../../support/ApiServer.h"
#include "../../../support/Waiting.h"
#include "Addresses/DirectionModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CFileOperate.h"
#include "Foundation/NetController.h"
#include "Foundation/USerDefalut.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "foundation/UserDefaults.h"

namespace kv {
namespace {

using test::ApiServer;
using test::ScriptedAnswer;

// Runs DirectionModel's static request calls end to end: a test scripts the answer for a request
// type, starts the call with a callback that fills an Outcome, and turns the main run loop until
// that callback has run. The checks then read the Outcome, the default entry cached in
// UserDefaults (directly or through USerDefalut) and the buffered list. The answer must be
// scripted before the call goes out, and the current member must be set before the buffer is read,
// since it selects whose list comes back.
Value entry(const char* id, bool isDefault, const char* district = "西湖区") {
    Value detail = Value::dictionary({{"provinceId", "33"}, {"provinceName", "浙江"}, {"cityId", "3301"},
                                      {"cityName", "杭州"}, {"districtId", "330106"}, {"address", "文三路90号"}});
    // A null district leaves the districtName key out altogether while districtId stays 330106, so
    // an entry can carry a district code without a name.
    if (district) detail.set("districtName", district);
    return Value::dictionary({{"id", id}, {"realName", std::string("收件人") + id}, {"phone", "13800000000"},
                              {"flag", isDefault ? "1" : "0"}, {"detailAddress", detail}});
}

class AddressBookRequests : public ::testing::Test {
  protected:
    void SetUp() override {
        // The server must be up before its base address is handed to NetController; if it fails to
        // start, SetUp ends here and gtest skips the test body.
        ASSERT_TRUE(api.start());
        NetController::setApiBaseAddress(api.baseUrl());
        as("10001");
    }
    void TearDown() override {
        // Drops the shared controller and the base address, because the server they point to is
        // destroyed with this fixture.
        SharedInstance<NetController>::reset();
        NetController::setApiBaseAddress("");
    }
    static void as(const char* member) {
        UserModel::sharedUser()->setUserId(std::string(member));
        UserModel::sharedUser()->setTicket(std::string("ticket-") + member);
    }
    // Counts the callbacks as well as keeping the last one, so a second report shows up as calls
    // == 2. An absent list means failure; a present but empty list is a success.
    struct Outcome {
        int calls = 0;
        std::optional<DirectionModel::List> list;
        std::optional<Error> error;
    };
    // The callback holds a reference to the outcome, so the outcome must stay alive until the
    // answer is in; callers wait on it in the same scope.
    DirectionModel::Finish record(Outcome& outcome) {
        return [&outcome](const std::optional<DirectionModel::List>& list, const std::optional<Error>& error) {
            ++outcome.calls;
            outcome.list = list;
            outcome.error = error;
        };
    }
    static void wait(const Outcome& outcome) {
        RunLoop::main().runUntil([&] { return outcome.calls > 0; }, 20);
        // The first run stops at the first callback. Draining the loop afterwards gives a wrongly
        // repeated callback the chance to be counted before calls is checked. A timeout reports
        // nothing here and leaves calls at 0.
        RunLoop::main().runUntilIdle();
    }
    Outcome list(const Value& res) {
        api.answerOnce(ApiType::AddressList, ScriptedAnswer::envelope(res));
        Outcome outcome;
        DirectionModel::getUserAddressListDict(Value::dictionary({{"sPage", "1"}, {"pageSize", "20"}}), record(outcome));
        wait(outcome);
        return outcome;
    }
    static Value defaults(const char* key) { return UserDefaults::standard()->objectForKey(key); }

    ApiServer api;
};

TEST_F(AddressBookRequests, APageBuildsRecordsAndCachesTheLastDefault) {
    const Outcome outcome = list(Value::dictionary(
        {{"count", Value(3)}, {"tm", "20241201"},
         {"uaInfos", Value::array({entry("1", false), entry("2", true, nullptr), entry("3", true)})}}));
    ASSERT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.list);
    ASSERT_EQ(outcome.list->size(), 3u);
    EXPECT_EQ((*outcome.list)[1]->directionRealName, "收件人2");
    EXPECT_TRUE((*outcome.list)[1]->directionFlag);
    // The page's single numeric count is carried on the records as text, here read from the first
    // one.
    EXPECT_EQ((*outcome.list)[0]->directionCount, "3");
    EXPECT_EQ((*outcome.list)[0]->addressModel->cityName, "杭州");
    // The later default wins.
    EXPECT_EQ(USerDefalut::shareInstance()->receiveName(), Value("收件人3"));
    // The joined texts for display; the receiver values an application
    // sends are not the book's to write.
    EXPECT_EQ(DirectionModel::cachedDefaultRegion(), "浙江杭州西湖区");
    EXPECT_EQ(DirectionModel::cachedDefaultAddress(), "浙江杭州西湖区文三路90号");
    for (const Value& value : {USerDefalut::shareInstance()->provinceName(), USerDefalut::shareInstance()->cityName(),
                               USerDefalut::shareInstance()->districtName(), USerDefalut::shareInstance()->cityId(),
                               USerDefalut::shareInstance()->detailAddress()})
        EXPECT_TRUE(value.isNil()) << value.stringValue();
    // The book keeps the city id under its own key, apart from USerDefalut's cityId, which was
    // just checked to be nil.
    EXPECT_EQ(defaults("kCachedCityIdKey"), Value("3301"));
    EXPECT_EQ(defaults("kCachedContactPhone"), Value("13800000000"));
    EXPECT_EQ(DirectionModel::getUserAddressBufferListDict().size(), 3u);
}

TEST_F(AddressBookRequests, ADefaultWithoutDistrictKeepsItsJoinedRegionWhole) {
    list(Value::dictionary({{"uaInfos", Value::array({entry("2", true, nullptr)})}}));
    EXPECT_EQ(DirectionModel::cachedDefaultRegion(), "浙江杭州");
    EXPECT_EQ(DirectionModel::cachedDefaultAddress(), "浙江杭州文三路90号");
    EXPECT_EQ(defaults("kCachedCityNameKey"), Value("杭州"));
    // The missing name reads back as an empty text, not as nil.
    EXPECT_EQ(defaults("kCachedDistrictNameKey"), Value(""));
}

TEST_F(AddressBookRequests, APageWithoutDefaultOrAnEmptyAnswerKeepsWhatIsCached) {
    list(Value::dictionary({{"uaInfos", Value::array({entry("1", true)})}}));
    // Entry 5 is no default, so this page replaces the buffered list but leaves entry 1's name
    // cached.
    list(Value::dictionary({{"uaInfos", Value::array({entry("5", false)})}}));
    EXPECT_EQ(USerDefalut::shareInstance()->receiveName(), Value("收件人1"));
    const Outcome empty = list(Value::dictionary());
    ASSERT_TRUE(empty.list);
    EXPECT_TRUE(empty.list->empty());
    // The empty answer did not replace the file.
    ASSERT_EQ(DirectionModel::getUserAddressBufferListDict().size(), 1u);
    EXPECT_EQ(DirectionModel::getUserAddressBufferListDict()[0]->directionId, "5");
}

TEST_F(AddressBookRequests, TheBufferBelongsToTheMemberWhoAsked) {
    list(Value::dictionary({{"uaInfos", Value::array({entry("1", false)})}}));
    as("10002");
    EXPECT_TRUE(DirectionModel::getUserAddressBufferListDict().empty());
    // Switching back shows that the first member's list was still stored and only hidden from the
    // other member.
    as("10001");
    EXPECT_EQ(DirectionModel::getUserAddressBufferListDict().size(), 1u);
}

TEST_F(AddressBookRequests, ChangesAnswerAnEmptyListAndSetDefaultCachesTheEntry) {
    using Send = void (*)(const Value&, DirectionModel::Finish);
    // These three share one signature and can run from a table; setting the default also takes the
    // chosen record, so it is tested separately below.
    const std::pair<int, Send> changes[] = {{ApiType::AddAddress, &DirectionModel::saveUserAddressDict},
                                            {ApiType::EditAddress, &DirectionModel::editUserAddressDict},
                                            {ApiType::DeleteAddress, &DirectionModel::deleteUserAddressDict}};
    for (const auto& [type, send] : changes) {
        api.answerOnce(type, ScriptedAnswer::envelope());
        Outcome outcome;
        send(Value::dictionary({{"id", "7"}}), record(outcome));
        wait(outcome);
        EXPECT_EQ(outcome.calls, 1) << type;
        ASSERT_TRUE(outcome.list) << type;
        EXPECT_TRUE(outcome.list->empty());
        ASSERT_EQ(api.requestsOfType(type).size(), 1u);
        EXPECT_EQ(api.requestsOfType(type)[0].field("id"), "7");
    }
    auto chosen = std::make_shared<DirectionModel>();
    chosen->directionRealName = "新默认";
    chosen->directionPhone = "13900000000";
    chosen->addressModel->cityId = "4401";
    api.answerOnce(ApiType::SetDefaultAddress, ScriptedAnswer::envelope());
    Outcome outcome;
    // The answer carries no address, so the name and city id cached afterwards can only come from
    // the chosen record passed here.
    DirectionModel::editUserDefaultAddressDict(Value::dictionary({{"id", "9"}}), chosen, record(outcome));
    wait(outcome);
    EXPECT_EQ(USerDefalut::shareInstance()->receiveName(), Value("新默认"));
    EXPECT_EQ(defaults("kCachedCityIdKey"), Value("4401"));
}

TEST_F(AddressBookRequests, EveryFailureReachesTheCallerOnceWithoutAList) {
    const std::pair<const char*, ScriptedAnswer> failures[] = {
        {"refused", ScriptedAnswer::envelope(Value::dictionary(), 0, "地址不存在")},
        {"unparsable", ScriptedAnswer::html()},
        {"no connection", ScriptedAnswer::drop()},
    };
    for (const auto& [name, answer] : failures) {
        // Written anew each round as a marker: if a failed call touched the cache, the check at
        // the end of the round would find another name.
        USerDefalut::shareInstance()->setReceiveName(Value("原来的"));
        // Both calls are started before either is waited for. Answers are scripted by request type
        // and each call has its own outcome, so the order of arrival doesn't matter.
        api.answerOnce(ApiType::AddressList, answer);
        api.answerOnce(ApiType::SetDefaultAddress, answer);
        Outcome listed, made;
        DirectionModel::getUserAddressListDict(Value::dictionary(), record(listed));
        auto chosen = std::make_shared<DirectionModel>();
        chosen->directionRealName = "不该写";
        DirectionModel::editUserDefaultAddressDict(Value::dictionary(), chosen, record(made));
        wait(listed);
        wait(made);
        for (const Outcome* o : {&listed, &made}) {
            EXPECT_EQ(o->calls, 1) << name;
            EXPECT_FALSE(o->list) << name;
            EXPECT_TRUE(o->error) << name;
        }
        EXPECT_EQ(USerDefalut::shareInstance()->receiveName(), Value("原来的")) << name;
    }
}

}  // namespace
}  // namespace kv

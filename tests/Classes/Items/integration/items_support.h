// The fixture of the item operations' loopback tests: the loopback API
// server and image store, the shared client pointed at them, the session
// cache the app makes at launch, a logged-in member (小林, 10001), and a
// record of how often each completion ran.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../../../support/ApiServer.h"
#include "../../../support/Waiting.h"
#include "../../../support/StoreServer.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NetController.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "net/UploadClient.h"

namespace kv::test {

// How often a completion ran and what it got last.
template <class... Args>
struct Calls {
    int count = 0;
    std::tuple<std::decay_t<Args>...> last;
    std::function<void(Args...)> block() {
        return [this](Args... args) {
            ++count;
            last = std::make_tuple(std::decay_t<Args>(args)...);
        };
    }
};

class ItemsLoopbackTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(api.start());
        ASSERT_TRUE(store.start());
        NetController::setApiBaseAddress(api.baseUrl());
        UploadClient::setUploadAddress(store.uploadUrl());
        factory = CFactoryClass::init();
        logIn();
    }
    void TearDown() override {
        SharedInstance<NetController>::reset();
        NetController::setApiBaseAddress("");
        UploadClient::setUploadAddress("");
    }

    static void logIn() {
        UserModel::sharedUser()->setUserId(std::string("10001"));
        UserModel::sharedUser()->setTicket(std::string("ticket-10001"));
    }
    static void logOut() {
        UserModel::sharedUser()->setUserId(std::nullopt);
        UserModel::sharedUser()->setTicket(std::nullopt);
    }
    // Runs the main loop until the predicate holds (20 s at most), then
    // lets queued work run, so a second completion would show.
    static bool waitFor(const std::function<bool()>& predicate) {
        const bool ok = RunLoop::main().runUntil(predicate, 20);
        RunLoop::main().runUntilIdle();
        return ok;
    }
    // Until what was sent has been answered: also how a test sees that nothing more arrives.
    void settle() { EXPECT_TRUE(test::waitForAnswers(api)) << "a request is still without its answer"; }

    static std::shared_ptr<ItemAddressModel> courierAddress() {
        auto address = ItemAddressModel::allocWithSharePlatformNetDict(
            Value::dictionary({{"provinceId", "330000"},
                               {"provinceName", "浙江省"},
                               {"cityId", "330100"},
                               {"cityName", "杭州市"},
                               {"districtId", "330106"},
                               {"districtName", "西湖区"},
                               {"address", "文三路90号"}}));
        return address;
    }
    std::shared_ptr<DonationModel> newShare() {
        auto share = DonationModel::init();
        share->title = "九成新儿童自行车";
        share->story = "孩子长大了，送给需要的小朋友";
        share->contactPhone = "13800000000";
        share->addressModel = courierAddress();
        share->itemOwner->setUserId(std::string("10001"));
        return share;
    }

    ApiServer api;
    StoreServer store;
    std::shared_ptr<CFactoryClass> factory;
};

}  // namespace kv::test

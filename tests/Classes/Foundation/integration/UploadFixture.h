// A logged-in member, the loopback API server and the loopback cloud stores,
// with the API client and the upload client pointed at them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../../../support/ApiServer.h"
#include "../../../support/Waiting.h"
#include "../../../support/StoreServer.h"
#include "Foundation/NetController.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "net/UploadClient.h"

namespace kv::test {

class LoopbackStoresTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(api.start());
        ASSERT_TRUE(store.start());
        NetController::setApiBaseAddress(api.baseUrl());
        UploadClient::setUploadAddress(store.uploadUrl());
        UserModel::sharedUser()->setUserId(std::string("42"));
        UserModel::sharedUser()->setTicket(std::string("ticket-42"));
    }
    void TearDown() override {
        NetController::setApiBaseAddress("");
        UploadClient::setUploadAddress("");
    }

    // Runs the main loop until the flag is set; fails the test after 20 s.
    static void waitUntil(const bool& flag) {
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return flag; }, 20)) << "no answer";
        RunLoop::main().runUntilIdle();
    }

    ApiServer api;
    StoreServer store;
};

}  // namespace kv::test

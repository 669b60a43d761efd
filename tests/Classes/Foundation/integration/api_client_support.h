// The fixture of the API client's loopback tests: a loopback server serving
// the request table, the shared client pointed at it, and a record of each
// finish call.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../../../support/ApiServer.h"
#include "../api_test_support.h"
#include "Foundation/NetController.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"

namespace kv::test {

// What one request's finish received, and how often it ran.
struct FinishRecord {
    int calls = 0;
    std::shared_ptr<NetConnection> operation;
    MappedValue result;

    std::optional<Error> error() const { return operation ? operation->error() : std::nullopt; }
};

class ApiClientFixture : public ::testing::Test {
  protected:
    // A request table of the test's own for client and server; nil: the app's URLConfig.
    virtual Value requestTable() const { return Value(); }

    void SetUp() override {
        if (Value table = requestTable(); !table.isNil())
            scopedTable = std::make_unique<ScopedRequestTable>(table);
        server = std::make_unique<ApiServer>();
        ASSERT_TRUE(server->start());
        NetController::setApiBaseAddress(server->baseUrl());
        net = NetController::sharedNetController();
    }
    void TearDown() override {
        // The client goes first: closing its connections lets the server stop at once.
        net.reset();
        SharedInstance<NetController>::reset();
        NetController::setApiBaseAddress("");
        server.reset();
        scopedTable.reset();
    }

    std::shared_ptr<FinishRecord> post(int type, const Value& parameters, const std::string& cookieUrl = "") {
        auto record = std::make_shared<FinishRecord>();
        net->postType(type, parameters, cookieUrl,
                      [record](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
                          ++record->calls;
                          record->operation = operation;
                          record->result = result;
                      });
        return record;
    }
    // Posts and waits for the finish.
    std::shared_ptr<FinishRecord> call(int type, const Value& parameters, const std::string& cookieUrl = "") {
        auto record = post(type, parameters, cookieUrl);
        EXPECT_TRUE(waitFor([&] { return record->calls > 0; })) << "no finish for API type " << type;
        return record;
    }
    static bool waitFor(const std::function<bool()>& predicate, double limit = 5) {
        return RunLoop::main().runUntil(predicate, limit);
    }
    // Lets real time pass while the loop runs, to see that nothing more arrives.
    static void settle(double seconds = 0.3) {
        RunLoop::main().runUntil([] { return false; }, seconds);
    }
    static void logIn(const std::string& userId, const std::string& ticket) {
        UserModel::sharedUser()->setUserId(userId);
        UserModel::sharedUser()->setTicket(ticket);
    }

    std::unique_ptr<ScopedRequestTable> scopedTable;
    std::unique_ptr<ApiServer> server;
    std::shared_ptr<NetController> net;
};

}  // namespace kv::test

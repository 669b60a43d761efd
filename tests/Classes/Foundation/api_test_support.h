// Helpers of the API client tests: a request table of the test's own, and
// record classes for the response mapping.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "Foundation/RecordRegistry.h"
#include "Foundation/URLConfig.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Plist.h"
#include "foundation/Singleton.h"
#include "foundation/Value.h"

namespace kv::test {

// Points the bundle, for one test, at a folder whose URLConfig.plist is the given table.
class ScopedRequestTable {
  public:
    explicit ScopedRequestTable(const Value& table) {
        const std::string dir = testHome() + "/TestResources";
        FileManager::createDirectory(dir, true);
        writePropertyListFile(dir + "/URLConfig.plist", table);
        Bundle::setResourcePath(dir);
        SharedInstance<URLConfig>::reset();
    }
    ~ScopedRequestTable() {
        Bundle::setResourcePath("");
        SharedInstance<URLConfig>::reset();
    }
    ScopedRequestTable(const ScopedRequestTable&) = delete;
    ScopedRequestTable& operator=(const ScopedRequestTable&) = delete;
};

// Record classes standing in for the app's own, registered once per process.
struct ApiTestOwner : Record {
    std::string userId;
    std::string nickName;
};

struct ApiTestShare : Record {
    std::string itemLocalID;
    std::string title;
    long praiseNum = 0;
    bool isPraised = false;
    Value isFaceToFaceShareInHelpList;
    Value extra;  // a dictionary
    std::shared_ptr<ApiTestOwner> itemOwner = std::make_shared<ApiTestOwner>();
    std::vector<std::shared_ptr<ApiTestOwner>> helpers;
};

struct ApiTestRequest : Record {
    std::string itemLocalID;
    Value applyUserLevelDetail;
    Value extAppUserInfo;
};

inline void registerApiTestRecords() {
    static const bool once = [] {
        auto& registry = RecordRegistry::shared();
        registry.registerClass<ApiTestOwner>("ApiTestOwner", "", [](RecordClassBuilder<ApiTestOwner>& c) {
            c.text("userId", &ApiTestOwner::userId);
            c.text("nickName", &ApiTestOwner::nickName);
        });
        // Named as a kind of share, so the share rules of the mapping apply to it.
        registry.registerClass<ApiTestShare>(
            "ApiTestShare", "DonationModel", [](RecordClassBuilder<ApiTestShare>& c) {
                c.text("itemLocalID", &ApiTestShare::itemLocalID);
                c.text("title", &ApiTestShare::title);
                c.integer("praiseNum", &ApiTestShare::praiseNum);
                c.boolean("isPraised", &ApiTestShare::isPraised);
                c.number("isFaceToFaceShareInHelpList", &ApiTestShare::isFaceToFaceShareInHelpList);
                c.dictionary("extra", &ApiTestShare::extra);
                c.record("itemOwner", &ApiTestShare::itemOwner);
                c.records("helpers", &ApiTestShare::helpers);
            });
        registry.registerClass<ApiTestRequest>(
            "ApiTestRequest", "RequestModel", [](RecordClassBuilder<ApiTestRequest>& c) {
                c.text("itemLocalID", &ApiTestRequest::itemLocalID);
                c.dictionary("applyUserLevelDetail", &ApiTestRequest::applyUserLevelDetail);
                c.value("extAppUserInfo", &ApiTestRequest::extAppUserInfo);
            });
        return true;
    }();
    (void)once;
}

}  // namespace kv::test

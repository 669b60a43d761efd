/*
 * Checks the registry that makes records from a class name and reads or writes their properties by
 * name. Each class is described once by a registration giving its name, its base's name and its
 * properties; some are registered while the program starts, the shared test records by a call. A
 * write answers with a SetResult that tells an unknown key from a value of the wrong type, so
 * callers can react without exceptions.
 */
#include <gtest/gtest.h>

#include <string>

#include "Foundation/RecordRegistry.h"
#include "api_test_support.h"

namespace {

using kv::MappedValue;
using kv::RecordRegistry;
using kv::Value;
using kv::test::ApiTestShare;

// Exists only to be registered at namespace scope, so that the test can make it by name without
// any call to register it first.
struct ApiStartupRecord : kv::Record {
    std::string name;
};

// Registered when the program starts, as the app's record classes do.
const kv::RecordRegistration<ApiStartupRecord> kStartupRecord(
    "ApiStartupRecord", "",
    [](kv::RecordClassBuilder<ApiStartupRecord>& c) { c.text("name", &ApiStartupRecord::name); });

TEST(ApiRecordRegistry, MakesRecordsByNameAndSetsPropertiesByKeyPath) {
    kv::test::registerApiTestRecords();
    auto& registry = RecordRegistry::shared();

    auto startup = registry.make("ApiStartupRecord");
    ASSERT_TRUE(startup);
    EXPECT_EQ(registry.setValueForKey(*startup, "name", Value("n")), RecordRegistry::SetResult::Set);
    // The registry hands out the base type, so the field is read through a cast; this is valid
    // only because the record was made under this very class name.
    EXPECT_EQ(static_cast<ApiStartupRecord&>(*startup).name, "n");
    EXPECT_FALSE(registry.make("NoSuchModel"));

    auto record = registry.make("ApiTestShare");
    ASSERT_TRUE(record);
    EXPECT_EQ(registry.classNameOf(*record), "ApiTestShare");
    EXPECT_TRUE(registry.isKindOf(*record, "ApiTestShare"));
    EXPECT_TRUE(registry.isKindOf(*record, "DonationModel"));  // its base, by name
    EXPECT_FALSE(registry.isKindOf(*record, "RequestModel"));

    // The path is walked one step at a time: itemOwner gives the nested record, then userId is set
    // on that. The share must already hold an owner for this to succeed.
    EXPECT_EQ(registry.setValueForKeyPath(*record, "itemOwner.userId", Value("u1")),
              RecordRegistry::SetResult::Set);
    EXPECT_EQ(registry.valueForKeyPath(*record, "itemOwner.userId").value(), Value("u1"));
    EXPECT_EQ(registry.setValueForKey(*record, "noSuchKey", Value(1)), RecordRegistry::SetResult::NoSuchKey);
    // "title" exists but is a text with nothing beneath it, so the path fails as an unknown key,
    // not as a wrong type.
    EXPECT_EQ(registry.setValueForKeyPath(*record, "title.deeper", Value(1)),
              RecordRegistry::SetResult::NoSuchKey);
    EXPECT_EQ(registry.setValueForKey(*record, "title", Value::dictionary()),
              RecordRegistry::SetResult::NotAcceptable);
    EXPECT_EQ(registry.setValueForKey(*record, "itemOwner", Value("text")),
              RecordRegistry::SetResult::NotAcceptable);
    EXPECT_TRUE(registry.valueForKey(*record, "noSuchKey").isNil());
    // The refused write of a text to itemOwner left the old owner in place, with the "u1" set
    // earlier.
    EXPECT_EQ(static_cast<ApiTestShare&>(*record).itemOwner->userId, "u1");
}

struct ApiUnrelatedBase : kv::Record {
    std::string secret;
};
// Derives straight from Record and shares nothing with ApiUnrelatedBase, although its registration
// names that as the base.
struct ApiMisnamedRecord : kv::Record {
    std::string name;
};

// Names a base it does not derive from: the base's properties must not be
// written through a wrong cast.
const kv::RecordRegistration<ApiUnrelatedBase> kUnrelatedBase(
    "ApiUnrelatedBase", "",
    [](kv::RecordClassBuilder<ApiUnrelatedBase>& c) { c.text("secret", &ApiUnrelatedBase::secret); });
const kv::RecordRegistration<ApiMisnamedRecord> kMisnamed("ApiMisnamedRecord", "ApiUnrelatedBase",
                                                          [](kv::RecordClassBuilder<ApiMisnamedRecord>& c) {
                                                              c.text("name", &ApiMisnamedRecord::name);
                                                          });

TEST(ApiRecordRegistry, ABaseNamedWrongIsNeverWrittenThrough) {
    auto& registry = RecordRegistry::shared();
    auto record = registry.make("ApiMisnamedRecord");
    ASSERT_TRUE(record);
    // Only success is ruled out; which of the failures comes back is left open.
    EXPECT_NE(registry.setValueForKey(*record, "secret", Value("x")), RecordRegistry::SetResult::Set);
    EXPECT_TRUE(registry.valueForKey(*record, "secret").isNil());
    // The wrong base costs the record only the inherited properties; its own still work.
    EXPECT_EQ(registry.setValueForKey(*record, "name", Value("n")), RecordRegistry::SetResult::Set);
}

}  // namespace

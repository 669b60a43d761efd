// The sandbox the tours and `make run` talk to: which fixture file answers a
// request (by its fields, the most specific file winning), the times filled
// in relative to the answer, and the file named in the request's record.
#include <gtest/gtest.h>

#include <httplib.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "../../support/ApiServer.h"
#include "../../support/Waiting.h"
#include "../../support/SandboxAnswers.h"
#include "../../support/TestEnvironment.h"
#include "foundation/FileManager.h"
#include "foundation/Json.h"

namespace kv::test {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A request table of one entry, type 0 at "api/share/list", and its fixtures.
class SandboxAnswers : public ::testing::Test {
  protected:
    void SetUp() override {
        data = testHome() + "/data";
        ASSERT_TRUE(FileManager::createDirectory(data + "/api/share", true));
        for (const auto& [name, text] : std::map<std::string, std::string>{
                 {"list.json", R"({"flg":1,"res":"plain"})"},
                 {"list@type=1.json", R"({"flg":1,"res":"type 1"})"},
                 {"list@sPage=2.json", R"({"flg":1,"res":"page 2"})"},
                 {"list@sPage=2@type=1.json", R"({"flg":1,"res":"page 2 of type 1"})"},
                 {"list@city=%E5%8C%97%2F%40.json", R"({"flg":1,"res":"encoded"})"},
                 {"list@minTm=*.json", R"({"flg":1,"res":"a later page"})"},
                 // Out of order: never chosen.
                 {"list@type=1@sPage=3.json", R"({"flg":1,"res":"unordered"})"},
                 // Another type's files in the same folder.
                 {"listing.json", R"({"flg":1,"res":"other"})"},
                 {"list@@x.json", R"({"flg":1,"res":"broken"})"},
             })
            ASSERT_TRUE(FileManager::writeAtomically(data + "/api/share/" + name, std::string_view(text)));
    }

    std::string chosen(const Pairs& fields) {
        RecordedRequest request;
        request.fields = fields;
        auto path = chooseFixture(data, "api/share/list", request);
        if (!path) return "(none)";
        return path->substr(path->rfind('/') + 1);
    }

    std::string data;
};

TEST_F(SandboxAnswers, TheMostSpecificFileWhoseFieldsAllMatchAnswers) {
    struct Case {
        Pairs fields;
        std::string file;
    };
    const std::vector<Case> cases = {
        {{}, "list.json"},
        {{{"userId", "7"}}, "list.json"},
        {{{"type", "1"}}, "list@type=1.json"},
        {{{"type", "2"}}, "list.json"},
        {{{"sPage", "2"}}, "list@sPage=2.json"},
        {{{"sPage", "3"}, {"type", "1"}}, "list@type=1.json"},
        {{{"type", "1"}, {"sPage", "2"}, {"pageSize", "10"}}, "list@sPage=2@type=1.json"},
        {{{"city", "北/@"}}, "list@city=%E5%8C%97%2F%40.json"},
        // A field's value is compared whole.
        {{{"type", "10"}}, "list.json"},
        {{{"minTm", "20241209100000000"}}, "list@minTm=*.json"},
        {{{"minTm", ""}}, "list.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(chosen(c.fields), c.file);
    }
}

TEST_F(SandboxAnswers, FileNamesAreReadAsConditionsInAFixedOrder) {
    struct Case {
        std::string name;
        bool accepted;
        Pairs conditions;
    };
    const std::vector<Case> cases = {
        {"list.json", true, {}},
        {"list@a=1@b=2.json", true, {{"a", "1"}, {"b", "2"}}},
        {"list@a=.json", true, {{"a", ""}}},
        {"list@b=1@a=2.json", false, {}},
        {"list@a=1@a=2.json", false, {}},
        {"list@=1.json", false, {}},
        {"list@a.json", false, {}},
        {"listing.json", false, {}},
        {"list.txt", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto conditions = fixtureConditions(c.name, "list");
        ASSERT_EQ(conditions.has_value(), c.accepted);
        if (conditions) {
            EXPECT_EQ(*conditions, c.conditions);
        }
    }
}

TEST(SandboxFill, TimesAreFilledRelativeToTheAnswerAndOtherTextStays) {
    const long long now = 1'700'000'000;
    std::tm local{};
    const std::time_t later = static_cast<std::time_t>(now + 3600);
    localtime_r(&later, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y%m%d%H%M%S000", &local);
    struct Case {
        std::string text;
        std::string filled;
    };
    const std::vector<Case> cases = {
        {"${NOW}", "1700000000"},
        {R"({"end":"${NOW+3600}","at":${NOW-86400}})", R"({"end":"1700003600","at":1699913600})"},
        {"${DATE:NOW+3600}", date},
        {"${SANDBOX}pictures/a.png", "http://127.0.0.1:1/pictures/a.png"},
        {"${NOW+}${NOW*2}${TOMORROW}${DATE:soon}", "${NOW+}${NOW*2}${TOMORROW}${DATE:soon}"},
        {"${NOW", "${NOW"},
        {"价格 ${NOW-0} 元", "价格 1700000000 元"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fillFixture(c.text, {{"SANDBOX", "http://127.0.0.1:1/"}}, now), c.filled);
    }
}

// A file never answers for another than it tells of: a page past its list's
// last file, a member other than the asker or a thing that some file is keyed
// to but the chosen one is not, gets the chosen file with its lists emptied.
TEST_F(SandboxAnswers, AnAnswerForAnotherPageMemberOrThingHasNoRows) {
    const std::string told = R"({"flg":1,"res":{"owner":"7","rows":[1,2],"more":{"list":[{"a":[3]}]}}})";
    for (const char* name : {"detail.json", "detail@id=5.json", "detail@otherUserId=8.json"})
        ASSERT_TRUE(FileManager::writeAtomically(data + "/api/share/" + name, std::string_view(told)));
    struct Case {
        std::string base;
        Pairs fields;
        std::string why;  // empty: answered as it is
    };
    const std::vector<Case> cases = {
        {"list", {{"sPage", "3"}, {"type", "1"}}, "sPage=3"},
        {"list", {{"sPage", "3"}}, "sPage=3"},
        {"list", {{"sPage", "2"}, {"type", "1"}}, ""},
        {"list", {{"sPage", "1"}, {"type", "1"}}, ""},
        {"list", {{"sPage", "2"}, {"type", "2"}}, ""},
        {"list", {{"minTm", "20241209100000000"}}, ""},
        {"detail", {{"sPage", "2"}}, "sPage=2"},
        {"detail", {{"minTm", "20241209100000000"}}, "minTm=20241209100000000"},
        {"detail", {{"minTm", ""}}, ""},
        {"detail", {{"id", "5"}}, ""},
        {"detail", {{"id", "6"}}, "id=6"},
        {"detail", {{"otherUserId", "8"}}, ""},
        {"detail", {{"otherUserId", "9"}}, "otherUserId=9"},
        // The asker himself, and a field no file of this answer is keyed to.
        {"detail", {{"otherUserId", "10001"}}, ""},
        {"detail", {{"userId", "9"}}, ""},
    };
    for (const Case& c : cases) {
        RecordedRequest request;
        request.fields = c.fields;
        request.headers = {{"userId", "10001"}};
        SCOPED_TRACE(c.base + " " + (c.fields.empty() ? "" : c.fields.front().first + "=" + c.fields.front().second));
        const auto chosen = chooseFixture(data, "api/share/" + c.base, request);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(unansweredName(data, "api/share/" + c.base, request, *chosen).value_or(""), c.why);
    }
    // None: no rows; for a member or thing no count either, and the member
    // asked for in place of whoever the file shows, as the roster has him.
    ASSERT_TRUE(FileManager::writeAtomically(
        data + "/roster.json",
        std::string_view(R"({"members":[{"id":"9","name":"阿九","account":"13800000009","avatar":"a/9.png",)"
                         R"("credit":"90","declaration":"九九","level":"3"}]})")));
    const std::string header =
        R"({"flg":1,"res":{"userInfo":{"userId":"7","nickName":"七","img":"a/7.png","stars":"4.9","declaration":"七七"},)"
        R"("numbers":{"fansNum":"12","pages":2},"commentCount":3,"posts":[{"title":"车","img":"p.png"}]}})";
    struct None {
        std::string why;
        std::string answer;
    };
    const std::vector<None> nones = {
        {"sPage=3", R"({"flg":1,"res":{"userInfo":{"userId":"7","nickName":"七","img":"a/7.png","stars":"4.9",)"
                    R"("declaration":"七七"},"numbers":{"fansNum":"12","pages":2},"commentCount":3,"posts":[]}})"},
        {"key=6", R"({"flg":1,"res":{"userInfo":{"userId":"7","nickName":"七","img":"a/7.png","stars":"4.9",)"
                  R"("declaration":"七七"},"numbers":{"fansNum":"0","pages":2},"commentCount":0,"posts":[]}})"},
        {"otherUserId=9", R"({"flg":1,"res":{"userInfo":{"userId":"9","nickName":"阿九","img":"${SANDBOX}a/9.png",)"
                          R"("stars":"4.5","declaration":"九九"},"numbers":{"fansNum":"0","pages":2},)"
                          R"("commentCount":0,"posts":[]}})"},
    };
    for (const None& none : nones) {
        SCOPED_TRACE(none.why);
        EXPECT_EQ(*parseJSON(noneAnswer(header, data, none.why)), *parseJSON(none.answer));
    }

    // Over HTTP: the body has no rows and the record says why.
    ApiServer::Options options;
    options.dataDir = data;
    options.requestTable = Value(Array{Value::dictionary({{"url", "api/share/detail"}})});
    ApiServer server(options);
    ASSERT_TRUE(server.start());
    httplib::Client client("127.0.0.1", server.port());
    auto response = client.Post("/api/share/detail", httplib::MultipartFormDataItems{{"id", "6", "", ""}});
    ASSERT_TRUE(response);
    EXPECT_EQ((*parseJSON(response->body))["res"]["rows"], Value(Array{}));
    const std::string by = server.requests().at(0).answeredBy;
    EXPECT_EQ(by.substr(by.rfind('/') + 1), "detail.json emptied for id=6");
}

// Over HTTP: a multipart POST's fields choose the file, the record names it,
// and the times count from the moment the server started.
TEST_F(SandboxAnswers, TheServerAnswersAMultipartPostFromTheChosenFileAndRecordsIt) {
    ASSERT_TRUE(FileManager::writeAtomically(data + "/api/share/list@sPage=9.json",
                                             std::string_view(R"({"flg":1,"res":{"end":${NOW+60}}})")));
    ApiServer::Options options;
    options.dataDir = data;
    options.requestTable = Value(Array{Value::dictionary({{"url", "api/share/list"}})});
    const long long startedAt = 1797427293;
    options.clock = [] { return startedAt; };
    ApiServer server(options);
    ASSERT_TRUE(server.start());
    httplib::Client client("127.0.0.1", server.port());
    struct Case {
        httplib::MultipartFormDataItems fields;
        std::string bodyPart;
        std::string file;
    };
    const std::vector<Case> cases = {
        {{{"type", "1", "", ""}}, "type 1", "list@type=1.json"},
        {{{"type", "1", "", ""}, {"sPage", "2", "", ""}}, "page 2 of type 1", "list@sPage=2@type=1.json"},
        {{{"sPage", "1", "", ""}}, "plain", "list.json"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.file);
        auto response = client.Post("/api/share/list", c.fields);
        ASSERT_TRUE(response);
        EXPECT_NE(response->body.find(c.bodyPart), std::string::npos) << response->body;
        const std::string by = server.requests().at(i).answeredBy;
        EXPECT_EQ(by.substr(by.rfind('/') + 1), c.file);
    }
    auto response = client.Post("/api/share/list", httplib::MultipartFormDataItems{{"sPage", "9", "", ""}});
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, R"({"flg":1,"res":{"end":1797427353}})");

    // A path outside the table with no file is "not found"; a type without any file gets the default.
    EXPECT_EQ(client.Post("/nothing/here", "", "text/plain")->status, 404);
    EXPECT_EQ(server.requests().back().answeredBy, "not found");
}

}  // namespace
}  // namespace kv::test

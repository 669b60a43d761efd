// The member search: what a page asks for, the members it answers, and the
// failures and the logged-out refusal, each answered exactly once.
#include <gtest/gtest.h>

#include "../../Foundation/integration/api_client_support.h"
#include "Friends/SearchResultUserModel.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// Each test scripts the local server's answer for request type 34, starts one search and then
// examines both what was sent and what came back.
class UserSearch : public test::ApiClientFixture {
  protected:
    struct Outcome {
        int calls = 0;
        // Starting as an empty list means an Error found here can only have come from the
        // callback.
        SearchResultUserModel::Result result = SearchResultUserModel::List{};
    };
    // The callback holds its own reference to the outcome, so an answer that comes late still
    // writes to live memory. The 10 is the page size and the 2 the page number.
    std::shared_ptr<Outcome> search(const std::string& keyword) {
        auto out = std::make_shared<Outcome>();
        SearchResultUserModel().searchUsersWithKeyWord(keyword, 10, 2, [out](const SearchResultUserModel::Result& r) {
            ++out->calls;
            out->result = r;
        });
        return out;
    }
};

TEST_F(UserSearch, APageAsksWithItsNumbersAndAnswersTheMembers) {
    logIn("10001", "t1");
    server->answer(34, ScriptedAnswer::envelope(Value::array(
                           {Value::dictionary({{"userid", "7"}, {"true_name", "小周"}, {"isFriend", "true"}})})));
    auto out = search("小");
    ASSERT_TRUE(waitFor([&] { return out->calls > 0; }));
    const auto* members = std::get_if<SearchResultUserModel::List>(&out->result);
    ASSERT_TRUE(members);
    ASSERT_EQ(members->size(), 1u);
    EXPECT_TRUE((*members)[0]->isFriend);
    const auto sent = server->requestsOfType(34).front();
    EXPECT_EQ(sent.field("search"), "小");
    EXPECT_EQ(sent.field("sPage"), "2");
    EXPECT_EQ(sent.field("pageSize"), "10");
}

TEST_F(UserSearch, FailuresAndTheLoggedOutRefusalAnswerOnce) {
    logIn("10001", "t1");
    for (const auto& answer : {ScriptedAnswer::envelope(Value(), 0), ScriptedAnswer::drop(), ScriptedAnswer::html()}) {
        server->answer(34, answer);
        auto out = search("x");
        ASSERT_TRUE(waitFor([&] { return out->calls > 0; }));
        // The wait ends at the first answer, so a second one could only show up after it.
        settle();
        EXPECT_EQ(out->calls, 1);
        EXPECT_TRUE(std::holds_alternative<Error>(out->result));
    }
    UserModel::sharedUser()->setTicket(std::string());
    auto out = search("x");
    // There is no wait here: the refusal has to arrive before the search call returns.
    EXPECT_EQ(out->calls, 1);
    EXPECT_TRUE(std::holds_alternative<Error>(out->result));
    // Three requests come from the loop; the refused search adds none.
    EXPECT_EQ(server->requestsOfType(34).size(), 3u);
}

}  // namespace
}  // namespace kv

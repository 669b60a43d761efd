// Reading the link-shortening service's wrapped answer: the bracketed part,
// its first "url_short", and the long link for every other answer.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Shell/invitationFriendsVC.h"

namespace kv {
namespace {

// Feeds raw answer texts to two static functions of invitationFriendsVC and compares the returned
// string with the row's expected one. The cut suite checks only which characters are kept; the
// answer suite checks the way from a whole answer to a link, with kLong passed in as the fallback,
// so a row that expects kLong is an answer without a usable short link. Row names must be unique
// within a suite, because they become part of the test names.
constexpr const char kLong[] = "http://site.test/invite?sign=1";

struct CutCase {
    const char* name;
    std::string text;
    std::string expected;
};
// Names the case in test listings instead of its bytes.
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class InviteJsonCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(InviteJsonCut, TakesFromTheFirstOpeningToTheLastClosingBracket) {
    // The cut goes by characters and not by JSON structure: in "a[1]b]c" it runs from index 1 to
    // index 5 and gives "[1]b]", which is not valid JSON. With no closing bracket after the
    // opening one, the rest of the text is kept.
    EXPECT_EQ(invitationFriendsVC::subStringForJson(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, InviteJsonCut,
                         ::testing::Values(CutCase{"wrapped", "cb([1,2]);", "[1,2]"},
                                           CutCase{"no_opening", "cb({\"a\":1})", ""},
                                           CutCase{"empty", "", ""}, CutCase{"no_closing", "cb([1,2", "[1,2"},
                                           CutCase{"closing_only_before", "] cb([1", "[1"},
                                           CutCase{"nested_keeps_the_outer", "x([[1],[2]])y", "[[1],[2]]"},
                                           CutCase{"last_closing_wins", "a[1]b]c", "[1]b]"}),
                         [](const ::testing::TestParamInfo<CutCase>& info) {
                             return std::string(info.param.name);
                         });

struct AnswerCase {
    const char* name;
    std::string answer;
    std::string expected;
};
// Names the case in test listings instead of its bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class InviteShortLinkAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(InviteShortLinkAnswer, GivesTheFirstShortLinkOrTheLongOne) {
    EXPECT_EQ(invitationFriendsVC::shortUrlFromAnswer(GetParam().answer, kLong), GetParam().expected);
}

// A usable url_short is a non-empty string: null, 12 and "" all fall back to kLong. In
// nested_lists_inside the first closing bracket belongs to annotations, so a cut ending there
// would leave a broken list. A bracket after the answer, as in "// [x]", stretches the part beyond
// the list, and the good link in front is lost with it.
INSTANTIATE_TEST_SUITE_P(
    Answers, InviteShortLinkAnswer,
    ::testing::Values(
        AnswerCase{"jsonp",
                   "oojhnmfxyvddt806([{\"url_short\":\"http://t.cn/RzK2a\",\"url_long\":\"http://site.test/"
                   "invite?sign=1\",\"type\":0},{\"url_short\":\"http://t.cn/other\"}])",
                   "http://t.cn/RzK2a"},
        AnswerCase{"guarded_jsonp_with_blanks",
                   "try{ oojhnmfxyvddt806( [ {\"type\":0, \"url_short\" : \"http://t.cn/x\"} ] );}catch(e){}",
                   "http://t.cn/x"},
        AnswerCase{"nested_lists_inside", "cb([{\"url_short\":\"http://t.cn/n\",\"annotations\":[]}])",
                   "http://t.cn/n"},
        AnswerCase{"error_object_without_list", "cb({\"error\":\"source paramter(appkey) is missing\"})",
                   kLong},
        AnswerCase{"empty_list", "cb([])", kLong},
        AnswerCase{"not_closed", "cb([{\"url_short\":\"http://t.cn/", kLong},
        AnswerCase{"html_page", "<html><body>502 Bad Gateway</body></html>", kLong},
        AnswerCase{"nothing", "", kLong}, AnswerCase{"list_of_texts", "cb([\"http://t.cn/a\"])", kLong},
        AnswerCase{"no_url_short", "cb([{\"url_long\":\"http://site.test/\"}])", kLong},
        AnswerCase{"url_short_null", "cb([{\"url_short\":null}])", kLong},
        AnswerCase{"url_short_number", "cb([{\"url_short\":12}])", kLong},
        AnswerCase{"url_short_empty", "cb([{\"url_short\":\"\"}])", kLong},
        AnswerCase{"trailing_bracket_spoils_the_part", "cb([{\"url_short\":\"http://t.cn/a\"}]) // [x]",
                   kLong},
        AnswerCase{"invalid_utf8", "cb([{\"url_short\":\"\xff\xfe\"}])", kLong}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv

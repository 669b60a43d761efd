// Where a web page's Chinese text may break: between ideographs, at spaces,
// never before a closing mark nor after an opening one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/LineBreakWords.h"

namespace {

// Pieces joined with "|", spaces shown as "_".
std::string pieces(const std::string& text) {
    std::vector<kv::BreakSpan> spans;
    kv::lineBreakSpans(text, spans);
    std::string out;
    for (const kv::BreakSpan& p : spans) {
        if (!out.empty()) out += "|";
        out += p.space ? "_" : text.substr(p.begin, p.end - p.begin);
    }
    return out;
}

TEST(LineBreakWordsTest, PunctuationStaysWithWhatItBelongsTo) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"积分越高。", "积|分|越|高。"},
        {"积分，越高", "积|分，|越|高"},
        {"读《小王子》吧", "读|《小|王|子》|吧"},
        {"（注）好", "（注）|好"},
        {"每位会员有 100 分。", "每|位|会|员|有|_|100|_|分。"},
        {"用Kovanto送书！", "用|Kovanto|送|书！"},
        {"OK。好", "OK。|好"},
        {"好……", "好……"},
        {"。开头", "。|开|头"},
        {"", ""},
        {"a b", "a|_|b"},
    };
    for (const auto& c : cases) EXPECT_EQ(pieces(c.text), c.expected) << c.text;
}

TEST(LineBreakWordsTest, BadBytesAreKeptAsTheyCome) {
    const std::string text = std::string("好") + "\xff" + "。";
    std::vector<kv::BreakSpan> spans;
    kv::lineBreakSpans(text, spans);
    std::string joined;
    for (const kv::BreakSpan& p : spans) joined += text.substr(p.begin, p.end - p.begin);
    EXPECT_EQ(joined, text);
}

}  // namespace

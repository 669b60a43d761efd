// The markup reader on text built to make it slow or deep: runs of "<" read
// in one pass with the right tags found, and tags nested past what any real
// text needs are dropped with their text kept.
#include <gtest/gtest.h>

#include <string>

#include "ui/MarkupLabel.h"

namespace kv {
namespace {

std::string repeated(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(MarkupLimits, AnyRunOfOpeningBracketsFindsTheRightTags) {
    const struct {
        const char* name;
        std::string markup;
        std::string text;
        std::size_t boldAt;  // an index of bold text, or npos
    } cases[] = {
        {"a bracket inside a bracket", "a<b<b>d>e", "a<bd>e", 3},
        {"brackets before a tag", "<<b>x", "<x", 1},
        {"a closing bracket first", "x>y<b>z", "x>yz", 3},
        {"two tags", "<b><u>t", "t", 0},
        {"no closing bracket at all", "<<<b", "<<<b", std::string::npos},
        {"100,000 brackets, then a tag", std::string(100'000, '<') + "b>x", std::string(99'999, '<') + "x",
         99'999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MarkupDocument document = MarkupLabel::parse(c.markup);
        EXPECT_EQ(document.text, c.text);
        if (c.boldAt != std::string::npos) {
            EXPECT_TRUE(document.styleAt(c.boldAt).bold);
        }
    }
}

TEST(MarkupLimits, TagsNestedPastTheLimitAreDroppedWithTheirText) {
    const MarkupDocument document =
        MarkupLabel::parse(repeated("<u>", 70) + "深" + repeated("</u>", 70) + "后" + repeated("<b>", 100'000) + "末");
    EXPECT_EQ(document.text, "深后末");
    EXPECT_TRUE(document.styleAt(0).underline);
    EXPECT_FALSE(document.styleAt(1).underline);
    EXPECT_TRUE(document.styleAt(2).bold);
}

}  // namespace
}  // namespace kv

// Tables inside tables: the page keeps the table layout as deep as pages
// nest them, and past that lays the inner tables out as blocks (their cells
// one under the other), leaving nothing out; tables made with CSS count the
// same as table tags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/HtmlPage.h"

namespace kv {
namespace {

// `depth` tables one inside the other; the innermost has the given cells,
// each a word, and every outer one a second cell with a word of its own.
std::string nestedTables(int depth, const std::vector<std::string>& innermost, bool css) {
    const std::string table =
        css ? "<div style=\"display:table\"><div style=\"display:table-row\">" : "<table><tr>";
    const std::string cell = css ? "<div style=\"display:table-cell\">" : "<td>";
    const std::string cellEnd = css ? "</div>" : "</td>";
    const std::string tableEnd = css ? "</div></div>" : "</tr></table>";
    std::string html = "<html><body style=\"font-size:14px\">";
    for (int level = 0; level < depth - 1; ++level)
        html += table + cell + "外" + std::to_string(level) + cellEnd + cell;
    html += table;
    for (const std::string& word : innermost) html += cell + word + cellEnd;
    html += tableEnd;
    for (int level = 0; level < depth - 1; ++level) html += cellEnd + tableEnd;
    return html + "</body></html>";
}

struct Laid {
    double height = 0;
    std::string text;
};

Laid layOut(const std::string& html) {
    auto page = HtmlPage::parse(html, "http://127.0.0.1/page.html");
    EXPECT_TRUE(page);
    if (!page) return {};
    Laid out;
    out.height = (*page)->layout(320);
    out.text = (*page)->plainText();
    return out;
}

TEST(HtmlPageTables, DeeplyNestedTablesAreLaidOutAsBlocks) {
    struct Case {
        int depth;
        bool css;
        bool sideBySide;  // the innermost cells on one line
    };
    const std::vector<Case> cases = {
        {1, false, true}, {6, false, true}, {7, false, false}, {14, false, false},
        {6, true, true},  {7, true, false}, {14, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + (c.css ? " made with CSS" : " of table tags"));
        const Laid one = layOut(nestedTables(c.depth, {"甲"}, c.css));
        const Laid two = layOut(nestedTables(c.depth, {"甲", "乙"}, c.css));
        ASSERT_GT(one.height, 0);
        if (c.sideBySide) {
            EXPECT_DOUBLE_EQ(two.height, one.height);
        } else {
            EXPECT_GT(two.height, one.height);  // the second cell on a line of its own
        }
        // Every word of every level is still there, in order.
        std::size_t at = 0;
        for (int level = 0; level < c.depth - 1; ++level) {
            at = two.text.find("外" + std::to_string(level), at);
            EXPECT_NE(at, std::string::npos) << level;
        }
        EXPECT_NE(two.text.find("甲", at == std::string::npos ? 0 : at), std::string::npos);
        EXPECT_NE(two.text.find("乙"), std::string::npos);
    }
}

}  // namespace
}  // namespace kv

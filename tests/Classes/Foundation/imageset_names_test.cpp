/*
 * Collects the image names drawn by the table, scans the .cpp and .h sources under Classes for
 * literal Image::named calls, and reports the names without a row together in one failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Every image the app's code asks for by a literal name must be drawn by the
// image-set table; a name the table lacks would show nothing on screen.
TEST(ImageSetNames, EveryNameTheCodeAsksForIsInTheTable) {
    const fs::path root = KV_SOURCE_DIR;
    std::set<std::string> drawn;
    std::ifstream table(root / "Resources/Images/imageset.tsv");
    ASSERT_TRUE(table) << "the image table is missing";
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') continue;
        // The name is the text before the first tab; a line without a tab is taken whole.
        drawn.insert(line.substr(0, line.find('\t')));
    }

    // Only a quoted literal directly inside the call matches, so names built at run time are not
    // checked.
    const std::regex named(R"re(Image::named\("([^"]+)"\))re");
    std::set<std::string> missing;
    int asked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root / "Classes")) {
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator it(source.begin(), source.end(), named), end; it != end; ++it) {
            std::string name = (*it)[1];
            for (const char* ext : {".png", ".jpg"}) {
                // Both extensions have four characters: "a.png" becomes "a", while a bare ".png"
                // is left alone.
                if (name.size() > 4 && name.compare(name.size() - 4, 4, ext) == 0)
                    name.resize(name.size() - 4);
            }
            ++asked;
            if (!drawn.count(name)) missing.insert(name + " (" + entry.path().filename().string() + ")");
        }
    }
    // Guards against passing merely because nothing matched.
    EXPECT_GT(asked, 0);
    std::string list;
    for (const auto& m : missing) list += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << "images the code names but the table does not draw:" << list;
}

}  // namespace

// A bask post's comment that runs to a second line, by a line break or by its
// length: every line is inked inside the comment frame drawn behind it, clear
// of the frame's left and right edges, as the screen shows it in the tab bar.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../../Foundation/integration/sandbox_app_support.h"
#include "Friends/AllBaskExhibitionCell.h"
#include "Home/AllExhibitionDonationsViewController.h"
#include "media/Bitmap.h"
#include "ui/Image.h"
#include "ui/MarkupLabel.h"
#include "ui/TableView.h"

namespace kv::test {
namespace {

Value comment(const std::string& id, const std::string& name, const std::string& content) {
    return Value::dictionary({{"id", id}, {"userid", "10002"}, {"true_name", name}, {"content", content}});
}

Value postWithComments(const Array& comments) {
    return Value::dictionary(
        {{"displayShaInfo", Value::dictionary({{"content", "自行车收到啦"},
                                               {"createTm", "20241211120000000"},
                                               {"disShareId", "5101"},
                                               {"key", "2001"},
                                               {"fileNames", Value::array()},
                                               {"title", "九成新儿童自行车"}})},
         {"displayShaUser", Value::dictionary({{"true_name", "阿芳"}, {"userid", "10004"}, {"username", "13800000003"}})},
         {"donatorInfo", Value::dictionary({{"true_name", "阿梅"}})},
         {"comments", Value::dictionary({{"comments", Value(comments)}})}});
}

// The horizontal extent of the dark ink (text, not the frame's light edge)
// drawn in a window rectangle; min > max when there is none.
struct Ink {
    double minX = std::numeric_limits<double>::max();
    double maxX = std::numeric_limits<double>::lowest();
};
Ink darkInk(const Driver& driver, const Rect& r) {
    Ink ink;
    const auto shot = driver.snapshot();
    if (!shot) return ink;
    const Bitmap& bitmap = shot->uprightBitmap();
    const double scale = shot->scale();
    for (int y = static_cast<int>(std::ceil(r.minY() * scale)); y < static_cast<int>(r.maxY() * scale); ++y)
        for (int x = static_cast<int>(r.minX() * scale); x < static_cast<int>(std::ceil(r.maxX() * scale)); ++x) {
            const Rgba8 c = bitmap.colorAt(x, y);
            if (0.299 * c.r + 0.587 * c.g + 0.114 * c.b > 110) continue;
            ink.minX = std::min(ink.minX, x / scale);
            ink.maxX = std::max(ink.maxX, (x + 1) / scale);
        }
    return ink;
}

class BaskCommentLines : public SandboxAppTest {};

TEST_F(BaskCommentLines, ASecondLineIsInkedInsideTheCommentFrame) {
    server->answer(ApiType::BaskExhibition,
                   ScriptedAnswer::envelope(Value::array({postWithComments(
                       {comment("1", "阿梅", "骑得开心就好\n下次再送你一个车筐"),
                        comment("2", "小周", "这辆车看起来真不错，我家孩子也想要一辆一模一样的自行车呢")})})));
    showApp();
    // The list of bask posts, on the home tab's stack.
    auto list = AllExhibitionDonationsViewController::init();
    AppDelegate::shared()->navigationController()->pushViewController(list, true);
    Driver& driver = finger();
    std::shared_ptr<AllBaskExhibitionCell> cell;
    ASSERT_TRUE(driver.waitUntil([&] {
        cell = std::dynamic_pointer_cast<AllBaskExhibitionCell>(list->baskDisplayTableView()->cellForRow({0, 0}));
        return cell && cell->commentViews().size() == 3;
    }));
    driver.settle();
    shot("bask-comment-lines");

    const Rect frame = inWindow(*cell->commentViews()[0]);
    for (std::size_t i = 1; i < cell->commentViews().size(); ++i) {
        auto line = std::dynamic_pointer_cast<MarkupLabel>(cell->commentViews()[i]);
        ASSERT_TRUE(line);
        SCOPED_TRACE(line->plainText());
        const Rect label = inWindow(*line);
        ASSERT_GE(label.minY(), 64) << "the comment is under the bar";
        ASSERT_LE(label.maxY(), Screen::size().height);
        ASSERT_GT(label.height(), 30) << "two lines";
        // The lower line only: the first begins with the commenter's name.
        const Ink second = darkInk(driver, Rect{frame.minX() - 4, label.minY() + label.height() / 2, frame.width() + 8,
                                                label.height() / 2});
        ASSERT_LE(second.minX, second.maxX) << "no ink on the second line";
        EXPECT_GE(second.minX, frame.minX() + 5) << "the second line starts on the frame's left edge";
        EXPECT_LE(second.maxX, frame.maxX() - 5) << "the second line runs to the frame's right edge";
    }
}

}  // namespace
}  // namespace kv::test

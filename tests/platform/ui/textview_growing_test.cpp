// The growing text view: it grows line by line between its minimum and
// maximum, telling its delegate before and after each change, scrolls past
// the maximum, shows its placeholder only while empty, and follows the
// component's rule for the return key.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "ui/GrowingTextView.h"
#include "ui/Label.h"
#include "ui/TextDriving.h"

namespace kv {
namespace {

// Keeps the heights announced before and after a change in separate lists, so a test can look
// between the two. The two questions are answered from the optionals below.
class Heights : public GrowingTextViewDelegate {
  public:
    void growingTextViewWillChangeHeight(GrowingTextView&, double h) override { will.push_back(h); }
    void growingTextViewDidChangeHeight(GrowingTextView&, double h) override { did.push_back(h); }
    std::optional<bool> growingTextViewShouldChangeTextInRange(GrowingTextView&, Range,
                                                               const std::string&) override {
        return change;
    }
    std::optional<bool> growingTextViewShouldReturn(GrowingTextView&) override { return returns; }

    std::vector<double> will, did;
    // Empty means no answer, which leaves the decision to the component; that is not the same as
    // false.
    std::optional<bool> change;
    std::optional<bool> returns;
};

class GrowingTest : public testing::WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        bar = std::make_shared<GrowingTextView>(Rect(40, 500, 218, 30));
        bar->setFont(Font::system(15));
        bar->setMinNumberOfLines(1);
        bar->setMaxNumberOfLines(3);
        bar->setAnimationDuration(0.25);
        bar->setPlaceholder("说点什么吧");
        bar->setDelegate(&heights);
        window->addSubview(bar);
        // The view starts with a frame 30 high, which need not be its one-line height. The refresh
        // and the second of waiting let it settle, and clearing the lists then leaves each test
        // with only its own changes.
        bar->refreshHeight();
        advance(1);
        heights.will.clear();
        heights.did.clear();
    }
    void TearDown() override {
        bar->setDelegate(nullptr);
        WindowTest::TearDown();
    }
    Heights heights;
    std::shared_ptr<GrowingTextView> bar;
};

TEST_F(GrowingTest, GrowsLineByLineToItsMaximumThenScrolls) {
    const double one = bar->minHeight();
    EXPECT_EQ(bar->frame().height(), one);
    ASSERT_TRUE(bar->becomeFirstResponder());
    // The line break alone opens the second line, before anything is typed on it.
    ASSERT_TRUE(driving::typeText("第一行\n"));
    // Fatal, because the first entry is read next.
    ASSERT_EQ(heights.will.size(), 1u);
    const double two = heights.will[0];
    EXPECT_GT(two, one);
    EXPECT_TRUE(heights.did.empty());  // after the animation
    // Exactly the animation's length set in SetUp, so the second call must have come by now.
    advance(0.25);
    EXPECT_EQ(heights.did, heights.will);
    EXPECT_EQ(bar->frame().height(), two);

    // Continues on the empty second line and makes five lines, two more than the maximum of three.
    ASSERT_TRUE(driving::typeText("二\n三\n四\n五"));
    advance(1);
    EXPECT_EQ(bar->frame().height(), bar->maxHeight());
    EXPECT_TRUE(bar->internalTextView()->isScrollEnabled());
    EXPECT_EQ(heights.did.back(), bar->maxHeight());

    // Shrinking goes from the maximum straight back to one line, and scrolling must be switched
    // off again with it.
    ASSERT_TRUE(driving::clearText());
    advance(1);
    EXPECT_EQ(bar->frame().height(), one);
    EXPECT_FALSE(bar->internalTextView()->isScrollEnabled());
}

TEST_F(GrowingTest, ThePlaceholderShowsOnlyWhileEmpty) {
    // Looks at the first label among the direct subviews. It returns false both for a hidden label
    // and for none at all.
    auto placeholderShown = [&] {
        for (const auto& v : bar->subviews()) {
            if (auto l = std::dynamic_pointer_cast<Label>(v)) return !l->isHidden();
        }
        return false;
    };
    EXPECT_TRUE(placeholderShown());
    ASSERT_TRUE(bar->becomeFirstResponder());
    ASSERT_TRUE(driving::typeText("x"));
    EXPECT_FALSE(placeholderShown());
    ASSERT_TRUE(driving::pressBackspace());
    EXPECT_TRUE(placeholderShown());
    // The placeholder must also go when code sets the text, with no typing involved.
    bar->setText("来自代码");
    EXPECT_FALSE(placeholderShown());
}

TEST_F(GrowingTest, ReturnFollowsTheComponentsRule) {
    // The edit answer comes first and settles the matter if there is one. Otherwise a
    // should-return of true ends editing, while false or no answer lets the line break in.
    struct Case {
        const char* name;
        std::optional<bool> change, returns;
        bool lineBreak, stillEditing;
    };
    const Case cases[] = {
        {"no answers: a line break", std::nullopt, std::nullopt, true, true},
        {"the edit answer decides, return is not asked", true, true, true, true},
        {"should-return yes ends editing", std::nullopt, true, false, false},
        {"should-return no lets the line break in", std::nullopt, false, true, true},
        {"the edit answer refuses", false, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heights.change = c.change;
        heights.returns = c.returns;
        // Every row starts from "a", so a line break left by the row before does not count.
        bar->setText("a");
        ASSERT_TRUE(bar->becomeFirstResponder());
        ASSERT_TRUE(driving::pressReturn());
        EXPECT_EQ(bar->text(), c.lineBreak ? "a\n" : "a");
        EXPECT_EQ(bar->isFirstResponder(), c.stillEditing);
        // Most rows leave the view editing; this makes the next one focus it anew.
        bar->resignFirstResponder();
    }
}

}  // namespace
}  // namespace kv

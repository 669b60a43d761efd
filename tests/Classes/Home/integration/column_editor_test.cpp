// The home column editor, presented as its opener does: the boundary and the
// places by the number of chosen columns, taps moving tiles across (the
// fixed first one staying), drags by a finger reordering and carrying tiles,
// and both column files as the back button leaves them.
#include <string>
#include <vector>

#include "Home/HomeColumns.h"
#include "Home/ShareItemViewController.h"
#include "home_support.h"

namespace kv::test {
namespace {

class ColumnEditor : public HomeLoopbackTest, public IAddViewDelegate {
  protected:
    void SetUp() override {
        HomeLoopbackTest::SetUp();
        storeChoice("GOODS", "11", "闲置");
        showApp();
    }
    void setSelectArray(const Value& selected, const Value& unselected) override {
        told = {selected, unselected};
    }
    std::shared_ptr<ShareItemViewController> present(std::initializer_list<const char*> up,
                                                     std::initializer_list<const char*> down) {
        auto editor = ShareItemViewController::init();
        bool first = true;
        for (const char* name : up) {
            editor->upArray.append(HomeColumns::entry(name, first ? "unchanged" : "tag"));
            first = false;
        }
        for (const char* name : down) editor->downArray.append(HomeColumns::entry(name, "tag"));
        editor->delegate = this;
        AppDelegate::shared()->navigationController()->presentViewController(editor, false);
        RunLoop::main().advance(1);
        return editor;
    }
    static std::vector<std::string> names(const std::vector<std::shared_ptr<CUIDragButton>>& tiles) {
        std::vector<std::string> out;
        for (const auto& tile : tiles) out.push_back(tile->title);
        return out;
    }
    static std::vector<std::string> names(const Value& entries) {
        std::vector<std::string> out;
        for (const Value& entry : entries.asArray()) out.push_back(entry["tagName"].stringValue());
        return out;
    }
    std::pair<Value, Value> told;
};

TEST_F(ColumnEditor, TheBoundaryAndPlacesFollowTheNumberOfChosenColumns) {
    struct Case {
        std::size_t chosen;
        double line;
    };
    for (const Case& c : {Case{0, 121}, Case{1, 162}, Case{3, 162}, Case{4, 203}, Case{6, 203}, Case{7, 244}}) {
        SCOPED_TRACE(c.chosen);
        EXPECT_DOUBLE_EQ(ShareItemViewController::downLineY(c.chosen), c.line);
    }
    EXPECT_EQ(ShareItemViewController::upperPlace(3), (Rect{22.5, 82, 72, 40}));
    EXPECT_EQ(ShareItemViewController::lowerPlace(0, 121), (Rect{22.5, 162, 72, 40}));

    auto editor = present({"推荐", "家居", "数码", "图书"}, {"服饰", "母婴"});
    EXPECT_DOUBLE_EQ(editor->lineY, 203);
    EXPECT_EQ(editor->midLabel->frame().origin.y, 173);
    EXPECT_EQ(editor->upButtons[3]->frame().origin, (Point{22.5, 82}));
    app->driver->screenshot(outputDirectory() + "/home-column-editor.png");
}

TEST_F(ColumnEditor, TapsMoveTilesAcrossAndTheFixedFirstStays) {
    auto editor = present({"推荐", "家居", "数码"}, {"服饰", "母婴"});
    auto drawn = [&] {
        app->driver->settle();
        return drawnTextsIn(*app->driver, *editor->view());
    };
    EXPECT_EQ(drawn(), (std::vector<std::string>{"更换栏目", "推荐", "家居", "数码", "点击增删 拖拽排序", "服饰", "母婴"}));
    // The fixed tile takes no finger; a touch on it anyway changes nothing.
    const Status fixed = app->driver->canTakeFinger(*editor->upButtons[0]);
    ASSERT_FALSE(fixed.ok()) << "the fixed tile takes a finger";
    EXPECT_EQ(fixed.error().code, kDriverDisabled);
    (void)app->driver->tapNow(*editor->upButtons[0]);
    // 母婴 tapped below the line joins the chosen columns at their end, on a second row.
    ASSERT_TRUE(app->driver->tap("母婴").ok());
    EXPECT_EQ(drawn(), (std::vector<std::string>{"更换栏目", "推荐", "家居", "数码", "母婴", "点击增删 拖拽排序", "服饰"}));
    EXPECT_DOUBLE_EQ(editor->lineY, 203) << "a fourth chosen column moves the line";
    EXPECT_EQ(app->driver->findByText("服饰")->frame().origin.y, 244);
    // 家居 tapped above the line goes below it; the others close up.
    ASSERT_TRUE(app->driver->tap("家居").ok());
    EXPECT_EQ(drawn(), (std::vector<std::string>{"更换栏目", "推荐", "数码", "母婴", "点击增删 拖拽排序", "服饰", "家居"}));
    app->driver->screenshot(outputDirectory() + "/home-column-editor-tapped.png");
}

TEST_F(ColumnEditor, DragsReorderAndCarryTilesAndNeverDisplaceTheFixedOne) {
    auto editor = present({"推荐", "家居", "数码"}, {"服饰", "母婴", "运动"});
    // 家居 dragged onto 数码 trades places with it.
    auto home = editor->upButtons[1];
    { const Status dragged = app->driver->drag(*home, Point{73, 0}, 200); ASSERT_TRUE(dragged.ok()) << dragged.error().localizedDescription; }
    RunLoop::main().advance(1);
    EXPECT_EQ(names(editor->upButtons), (std::vector<std::string>{"推荐", "数码", "家居"}));
    // 数码 dragged onto the fixed 推荐: no trade.
    ASSERT_TRUE(app->driver->drag(*editor->upButtons[1], Point{-73, 0}, 200).ok());
    RunLoop::main().advance(1);
    EXPECT_EQ(editor->upButtons.front()->title, "推荐");
    // 运动 carried above the line joins the chosen columns at their end.
    auto sports = editor->downButtons[2];
    ASSERT_TRUE(app->driver->drag(*sports, Point{0, -120}, 200).ok());
    RunLoop::main().advance(1);
    EXPECT_EQ(editor->upButtons.back()->title, "运动");
    EXPECT_EQ(sports->location, 0);
}

TEST_F(ColumnEditor, TheBackButtonWritesBothFilesAndTellsTheDelegate) {
    auto editor = present({"推荐", "家居"}, {"服饰"});
    ASSERT_TRUE(app->driver->tap("服饰").ok());
    app->driver->settle();
    ASSERT_TRUE(app->driver->tap(*app->driver->findByAccessibilityLabel("返回")).ok());
    RunLoop::main().advance(1);
    const HomeColumns stored = HomeColumns::stored();
    EXPECT_EQ(names(stored.shown), (std::vector<std::string>{"推荐", "家居", "服饰"}));
    EXPECT_TRUE(stored.hidden.empty());
    EXPECT_EQ(names(told.first), names(stored.shown));
    EXPECT_EQ(stored.shown[0]["flag"].stringValue(), "unchanged");
    EXPECT_FALSE(AppDelegate::shared()->navigationController()->presentedViewController());
}

}  // namespace
}  // namespace kv::test

// The common alert and the short tip of Tool: the alert shown on a later turn
// of the main queue, from any thread, with the cancel button first and the
// optional confirm button; the tip below the middle of the window for 1.5 s.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "Foundation/Tool.h"
#include "foundation/RunLoop.h"
#include "ui/AlertView.h"
#include "ui/ProgressOverlay.h"
#include "ui/Window.h"

namespace {

using kv::AlertView;
using kv::Tool;

class RecordingDelegate : public kv::AlertViewDelegate {};

TEST(ToolAlertTest, ShownOnTheMainQueueWithItsButtons) {
    auto window = std::make_shared<kv::Window>();
    window->makeKeyAndVisible();

    Tool::alertWithTitle("提示", "确定删除吗？", "取消", std::string("删除"));
    EXPECT_TRUE(AlertView::visibleAlerts().empty());  // not before the next turn
    kv::RunLoop::main().runUntilIdle();
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1u);
    auto alert = AlertView::visibleAlerts().back();
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "确定删除吗？");
    EXPECT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "取消");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "删除");
    EXPECT_EQ(alert->tag(), 0);
    EXPECT_FALSE(alert->delegate());

    // From a worker, with a tag and a delegate; no confirm button.
    auto delegate = std::make_shared<RecordingDelegate>();
    std::thread worker(
        [delegate] { Tool::alertWithTitle("", "网络错误", "确定", std::nullopt, 7, delegate); });
    worker.join();
    kv::RunLoop::main().runUntilIdle();
    ASSERT_EQ(AlertView::visibleAlerts().size(), 2u);
    alert = AlertView::visibleAlerts().back();
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    EXPECT_EQ(alert->tag(), 7);
    EXPECT_EQ(alert->delegate(), delegate);
}

TEST(ToolAlertTest, TipShowsBelowTheMiddleAndGoesAfterASecondAndAHalf) {
    kv::RunLoop::main().useManualClock();
    auto window = std::make_shared<kv::Window>();
    window->makeKeyAndVisible();
    auto button = std::make_shared<kv::View>(kv::Rect(0, 0, 320, 568));
    window->addSubview(button);

    Tool::showTipsOnViewWithText("已复制到剪贴板");
    auto tip = kv::ProgressOverlay::overlayFor(*window);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->mode(), kv::ProgressOverlayMode::Text);
    EXPECT_EQ(tip->labelText(), "已复制到剪贴板");
    EXPECT_EQ(tip->margin(), 10);
    EXPECT_EQ(tip->yOffset(), 150);
    kv::RunLoop::main().runUntilIdle();
    // Touches on the tip reach what lies under it.
    const kv::Rect box = tip->boxRect();
    const kv::Point inBox = tip->convertPointTo(box.center(), window.get());
    EXPECT_EQ(window->hitTest(inBox, nullptr), button);

    kv::RunLoop::main().advance(1.4);
    EXPECT_EQ(tip->superview(), window.get());
    kv::RunLoop::main().advance(1.0);  // 1.5 s and the fade
    EXPECT_EQ(tip->superview(), nullptr);
    EXPECT_FALSE(kv::ProgressOverlay::overlayFor(*window));
}

}  // namespace

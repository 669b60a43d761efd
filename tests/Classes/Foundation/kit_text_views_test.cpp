// The placeholder text box through the driver (hint shown, cleared by a tap,
// back after an empty edit) and the marquee label on the manual clock
// (a quarter of the average character width every 0.1 s, the next pass
// half a label behind, its own counters, stopped when taken off).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../support/TestEnvironment.h"
#include "Foundation/PaomaLabel.h"
#include "Foundation/PlaceHolderTextView.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "ui/Driver.h"
#include "ui/Renderer.h"
#include "ui/TextDriving.h"
#include "ui/Window.h"

namespace {

using kv::Color;
using kv::PaomaLabel;
using kv::PlaceHolderTextView;
using kv::Rect;

class KitTextViewsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kv::RunLoop::main().useManualClock();
        window_ = std::make_shared<kv::Window>();
        window_->makeKeyAndVisible();
    }
    std::shared_ptr<kv::Window> window_;
};

TEST_F(KitTextViewsTest, PlaceholderShowsUntilEditingAndComesBackWhenEmpty) {
    auto box = PlaceHolderTextView::initWithFrame(Rect(10, 80, 300, 100));
    window_->addSubview(box);
    box->setPlaceholder("请输入申请理由");
    EXPECT_EQ(box->realText(), "请输入申请理由");
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(box->textColor(), Color::lightGray());

    kv::Driver driver(window_);
    ASSERT_TRUE(kv::driving::typeInto(driver, *box, "想要"));
    EXPECT_EQ(box->text(), "想要");
    EXPECT_EQ(box->textColor(), Color::black());
    ASSERT_TRUE(driver.screenshot(kv::test::outputDirectory() + "/kit_placeholder_typed.png"));

    ASSERT_TRUE(kv::driving::clearText());
    ASSERT_TRUE(box->resignFirstResponder());
    EXPECT_EQ(box->realText(), "请输入申请理由");
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(box->textColor(), Color::lightGray());
    ASSERT_TRUE(driver.screenshot(kv::test::outputDirectory() + "/kit_placeholder_hint.png"));

    // Tapping in again clears the hint before anything is typed.
    ASSERT_TRUE(driver.tap(*box));
    EXPECT_EQ(box->realText(), "");
}

TEST_F(KitTextViewsTest, SetTextAndColoursWhileTheHintShows) {
    auto box = PlaceHolderTextView::initWithFrame(Rect(0, 0, 200, 80));
    box->setPlaceholder("地址");
    box->setText("");
    EXPECT_TRUE(box->showsPlaceholder());
    EXPECT_EQ(box->textColor(), Color::lightGray());

    // A colour set while the hint shows is kept for typed text only.
    box->setTextColor(Color::red());
    EXPECT_EQ(box->textColor(), Color::lightGray());
    EXPECT_EQ(box->realTextColor(), Color::red());

    box->setText("北京市");
    EXPECT_EQ(box->text(), "北京市");
    EXPECT_EQ(box->textColor(), Color::red());

    // A new hint does not replace typed text.
    box->setPlaceholder("新提示");
    EXPECT_EQ(box->text(), "北京市");
    box->setText("");
    EXPECT_EQ(box->realText(), "新提示");
}

TEST_F(KitTextViewsTest, MarqueeStepsAQuarterCharacterEveryTenthOfASecond) {
    auto label = PaomaLabel::initWithFrame(Rect(20, 100, 280, 14));
    label->setFont(kv::Font::system(14));
    std::string text;
    for (int i = 0; i < 40; ++i) text += "滚动通知";
    label->setText(text.substr(0, 40 * 3));  // 40 CJK characters
    window_->addSubview(label);
    const double tw = label->textWidth();
    ASSERT_GT(tw, 280);
    const double g = label->stepLength();
    EXPECT_NEAR(g, tw / 40 * 0.25, 1e-9);

    EXPECT_FALSE(label->isRunning());
    kv::snapshot(*window_);  // the first drawing starts the ticks
    EXPECT_TRUE(label->isRunning());
    EXPECT_NEAR(label->position().x, g, 1e-9);  // step -1

    kv::RunLoop::main().advance(0.1);
    EXPECT_NEAR(label->position().x, 0, 1e-9);
    kv::RunLoop::main().advance(1.0);
    EXPECT_NEAR(label->position().x, -10 * g, 1e-6);

    // Run until the end has passed the middle: the next pass comes in at the
    // right edge, half a label's width behind the end.
    bool sawNext = false;
    for (int i = 0; i < 2000 && !sawNext; ++i) {
        kv::RunLoop::main().advance(0.1);
        auto pos = label->position();
        if (pos.nextX) {
            sawNext = true;
            EXPECT_LT(pos.x + tw, 140);
            EXPECT_NEAR(*pos.nextX - (pos.x + tw), 140, 1e-6);
            EXPECT_LE(*pos.nextX, 280);
        }
    }
    EXPECT_TRUE(sawNext);
    ASSERT_TRUE(kv::renderToPNG(*window_, kv::test::outputDirectory() + "/kit_marquee.png"));

    // Once the first pass has left, the next one runs on from where it was.
    double lastNext = 0;
    bool wrapped = false;
    for (int i = 0; i < 2000 && !wrapped; ++i) {
        auto pos = label->position();
        if (pos.nextX) lastNext = *pos.nextX;
        kv::RunLoop::main().advance(0.1);
        auto after = label->position();
        if (after.x > 0 && !after.nextX) {
            wrapped = true;
            EXPECT_NEAR(after.x, lastNext - g, g + 1e-6);
        }
    }
    EXPECT_TRUE(wrapped);

    label->removeFromSuperview();
    EXPECT_FALSE(label->isRunning());
}

TEST_F(KitTextViewsTest, MarqueeLabelsKeepTheirOwnPositions) {
    auto a = PaomaLabel::initWithFrame(Rect(0, 0, 100, 14));
    auto b = PaomaLabel::initWithFrame(Rect(0, 20, 100, 14));
    a->setText("这是一条很长很长很长很长的滚动通知");
    b->setText("另一条很长很长很长很长很长的滚动通知");
    window_->addSubview(a);
    window_->addSubview(b);
    kv::snapshot(*window_);
    kv::RunLoop::main().advance(0.5);
    EXPECT_NEAR(a->position().x, -4 * a->stepLength(), 1e-6);
    EXPECT_NEAR(b->position().x, -4 * b->stepLength(), 1e-6);
    // A new text restarts only that label.
    a->setText("第三条很长很长很长很长很长很长的滚动通知");
    EXPECT_NEAR(a->position().x, a->stepLength(), 1e-6);
    EXPECT_NEAR(b->position().x, -4 * b->stepLength(), 1e-6);
}

TEST_F(KitTextViewsTest, TextThatFitsStandsStill) {
    auto label = PaomaLabel::initWithFrame(Rect(0, 0, 280, 14));
    label->setText("短通知");
    window_->addSubview(label);
    kv::snapshot(*window_);
    EXPECT_FALSE(label->isRunning());
    auto empty = PaomaLabel::initWithFrame(Rect(0, 20, 280, 14));
    window_->addSubview(empty);
    kv::snapshot(*window_);
    EXPECT_FALSE(empty->isRunning());
}

}  // namespace

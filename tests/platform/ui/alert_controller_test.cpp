// The alert controller of system version 8 on: the action-sheet style with a
// caller's grid on the card (as the share sheets build it) over a presenter
// that stays in view, a tap on an action running its handler exactly once
// after the dismissal, dismissal by code running none, taps on the dim doing
// nothing, the alert style with a text field and a disabled action, and the
// refusals the platform makes (a second cancel action, fields in a sheet).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControllerTestSupport.h"
#include "ui/AlertController.h"
#include "ui/AlertDriving.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextField.h"

namespace kv {
namespace {

class AlertControllerTest : public testing::ControllerTest {
  protected:
    void SetUp() override {
        ControllerTest::SetUp();
        root = probe("root");
        show(root);
        runTurn();
        take();
    }

    bool presenterInWindow() const { return root->view()->window() == window.get(); }

    std::shared_ptr<testing::Probe> root;
    std::vector<std::string> handled;
};

// The share sheet as the screens build it: no title, twelve line breaks of
// message for room, a paged strip with a caption and icon tiles, and actions.
std::shared_ptr<AlertController> shareSheet(std::vector<std::string>* handled, std::vector<int>* tapped) {
    auto sheet = AlertController::alertControllerWithTitle(std::nullopt, std::string(12, '\n'),
                                                           AlertControllerStyle::ActionSheet);
    auto strip = std::make_shared<ScrollView>(Rect(0, 10, 300, 230));
    strip->setPagingEnabled(true);
    strip->setBackgroundColor(Color::clear());
    auto caption = std::make_shared<Label>();
    caption->setFrame(Rect(20, 0, 80, 50));
    caption->setText("分享到");
    strip->addSubview(caption);
    const char* names[] = {"朋友圈", "微博", "微信好友", "QQ空间", "QQ好友"};
    for (int i = 0; i < 5; ++i) {
        auto tile = std::make_shared<Button>(ButtonType::Custom);
        tile->setFrame(i < 4 ? Rect(10 + 70 * i, 30, 70, 80) : Rect(10, 110, 70, 80));
        tile->setBackgroundColor(Color::rgb(90 + 30 * i, 160, 220 - 30 * i));
        tile->setTitle(names[i]);
        tile->addTarget([tapped, i](Control&) { tapped->push_back(i); }, ControlEvents::TouchUpInside);
        strip->addSubview(tile);
    }
    sheet->view()->addSubview(strip);
    auto record = [handled](AlertAction& a) { handled->push_back(a.title()); };
    sheet->addAction(AlertAction::actionWithTitle("取消", AlertActionStyle::Cancel, record));
    sheet->addAction(AlertAction::actionWithTitle("关注", AlertActionStyle::Default, record));
    sheet->addAction(AlertAction::actionWithTitle("举报", AlertActionStyle::Destructive, record));
    return sheet;
}

TEST_F(AlertControllerTest, ASheetWithAGridRunsTheTappedActionOnceAfterItHasGone) {
    std::vector<int> tapped;
    auto sheet = shareSheet(&handled, &tapped);
    ASSERT_TRUE(root->presentViewController(sheet, true));
    advance(1);
    Driver driver(window);
    EXPECT_EQ(driving::topAlertController(), sheet);
    EXPECT_EQ(driving::alertActionTitles(*sheet), (std::vector<std::string>{"取消", "关注", "举报"}));
    EXPECT_TRUE(presenterInWindow()) << "the presenter stays in view under the sheet";
    EXPECT_EQ(take(), (testing::Log{})) << "and does not disappear";

    // The card sits at the bottom with 8 points on each side; the cancel
    // action lies apart, last.
    const Rect card = sheet->view()->frame();
    EXPECT_DOUBLE_EQ(card.minX(), 8);
    EXPECT_DOUBLE_EQ(card.width(), 304);
    EXPECT_DOUBLE_EQ(card.maxY(), window->bounds().maxY() - 8);
    const Rect cancel = sheet->buttonForAction(*sheet->actions()[0])->frame();
    const Rect report = sheet->buttonForAction(*sheet->actions()[2])->frame();
    EXPECT_DOUBLE_EQ(cancel.maxY(), card.height());
    EXPECT_DOUBLE_EQ(cancel.minY(), report.maxY() + 8);
    const Rect follow = sheet->buttonForAction(*sheet->actions()[1])->frame();
    EXPECT_GE(follow.minY(), 10 + 190) << "the message's line breaks keep the grid's tiles clear of the actions";
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("alert_controller_share_sheet.png")));

    // A tile on the card takes its tap and the sheet stays; the dim takes a tap and nothing happens.
    ASSERT_TRUE(driver.tap("微信好友"));
    ASSERT_TRUE(driver.tapAt({160, 40}));
    advance(1);
    EXPECT_EQ(tapped, (std::vector<int>{2}));
    EXPECT_EQ(driving::topAlertController(), sheet);

    // The strip reaches over the top of the first action; the actions lie
    // above the caller's views, so a finger on that edge still takes the action.
    const Point edge = sheet->view()->convertPointTo({follow.midX(), follow.minY() + 3}, nullptr);
    ASSERT_TRUE(driver.tapAt(edge));
    EXPECT_TRUE(handled.empty()) << "the handler waits for the dismissal";
    advance(1);
    EXPECT_EQ(handled, (std::vector<std::string>{"关注"}));
    EXPECT_EQ(driving::topAlertController(), nullptr);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(sheet->view()->window());
    EXPECT_EQ(take(), (testing::Log{}));
    EXPECT_FALSE(driving::pressAlertAction(driver, "取消")) << "gone";
    advance(1);
    EXPECT_EQ(handled.size(), 1u);
}

TEST_F(AlertControllerTest, DismissalByCodeRunsNoHandlerAndASecondTapIsIgnored) {
    std::vector<int> tapped;
    auto sheet = shareSheet(&handled, &tapped);
    ASSERT_TRUE(root->presentViewController(sheet, true));
    advance(1);
    sheet->dismissViewControllerAnimated(true);
    advance(1);
    EXPECT_TRUE(handled.empty());
    EXPECT_TRUE(driving::topAlertController() == nullptr);

    auto again = shareSheet(&handled, &tapped);
    ASSERT_TRUE(root->presentViewController(again, false));
    runTurn();
    Driver driver(window);
    auto cancel = again->buttonForAction(*again->actions()[0]);
    ASSERT_TRUE(driver.tap(*cancel));
    // A second finger on another action before the sheet has gone.
    (void)driver.tapNow(*again->buttonForAction(*again->actions()[2]));
    advance(1);
    EXPECT_EQ(handled, (std::vector<std::string>{"取消"}));
}

TEST_F(AlertControllerTest, AnAlertWithATextFieldAndADisabledAction) {
    auto alert = AlertController::alertControllerWithTitle("修改备注", "请输入新的备注名", AlertControllerStyle::Alert);
    EXPECT_TRUE(alert->addTextFieldWithConfigurationHandler([](TextField& f) { f.setPlaceholder("备注名"); }));
    auto ok = AlertAction::actionWithTitle("确定", AlertActionStyle::Default,
                                           [this](AlertAction&) { handled.push_back("确定"); });
    ok->setEnabled(false);
    alert->addAction(AlertAction::actionWithTitle("取消", AlertActionStyle::Cancel));
    alert->addAction(ok);
    ASSERT_TRUE(root->presentViewController(alert, true));
    advance(1);
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("alert_controller_text_field.png")));

    // Two actions side by side, the cancel one on the left; the card centred.
    const Rect card = alert->view()->frame();
    EXPECT_DOUBLE_EQ(card.width(), 270);
    EXPECT_NEAR(card.midY(), window->bounds().midY(), 0.5);
    EXPECT_LT(alert->buttonForAction(*alert->actions()[0])->frame().minX(),
              alert->buttonForAction(*ok)->frame().minX());

    Driver driver(window);
    // The finger lands on the switched-off button at once (a waiting tap would wait for it to switch on).
    ASSERT_TRUE(driver.tapNow(*alert->buttonForAction(*ok)));
    advance(1);
    EXPECT_TRUE(handled.empty()) << "a disabled action does nothing";
    EXPECT_EQ(driving::topAlertController(), alert);
    ok->setEnabled(true);
    ASSERT_TRUE(driving::pressAlertAction(driver, "确定"));
    advance(1);
    EXPECT_EQ(handled, (std::vector<std::string>{"确定"}));
}

TEST_F(AlertControllerTest, RefusesWhatThePlatformRefuses) {
    auto sheet = AlertController::alertControllerWithTitle("标题", std::nullopt, AlertControllerStyle::ActionSheet);
    EXPECT_TRUE(sheet->addAction(AlertAction::actionWithTitle("取消", AlertActionStyle::Cancel)));
    EXPECT_FALSE(sheet->addAction(AlertAction::actionWithTitle("关闭", AlertActionStyle::Cancel)));
    EXPECT_FALSE(sheet->addAction(nullptr));
    EXPECT_FALSE(sheet->addTextFieldWithConfigurationHandler());
    EXPECT_EQ(sheet->actions().size(), 1u);
    EXPECT_TRUE(sheet->textFields().empty());
}

}  // namespace
}  // namespace kv

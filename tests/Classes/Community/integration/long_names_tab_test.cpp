// The longest texts the service gives, where the member reads them on tab
// "消息": a friend's 24-character name in the friend book, and a request's
// 64-character signature on "新的朋友"; and on "分享圈" a fan's 64-character
// line. Each ends in "…" (or the row's own "...") inside its row: short of
// the list's edge, clear of 忽略 and 验证通过, above the next row.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../Foundation/integration/api_client_support.h"
#include "Foundation/ApiTypes.h"
#include "Shell/AppDelegate.h"
#include "ui/DrawnLayout.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"
#include "ui/TextLayout.h"
#include "ui/TextPlacement.h"

namespace kv::test {
namespace {

const std::string kLongName = "小林的朋友们都叫他大个子王二小来自杭州西湖区阿明";  // 24 characters
const std::string kLongSignature =
    "闲置的东西送给需要的人，家里的书本玩具和衣服都想送给需要的小朋友，周末在家随时可以联系我，也可以约在地铁站见面。谢谢大家多多关照";  // 64 characters

class LongTextsOnTheTab : public ApiClientFixture {
  protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        AppDelegate::shared()->configGlobalUIAppearance();
        server->setDefaultAnswer(ScriptedAnswer::envelope());
        Array friends;
        for (const auto& [id, name] : {std::pair<std::string, std::string>{"20001", "阿芳"}, {"20002", kLongName}})
            friends.push_back(Value::dictionary({{"userid", id},
                                                 {"username", "u" + id},
                                                 {"true_name", name},
                                                 {"jid", "f" + id + "@localhost"},
                                                 {"symbol", "0"}}));
        server->answer(38, ScriptedAnswer::envelope(Value::dictionary({{"friends", Value(friends)}})));
        server->answer(45, ScriptedAnswer::envelope(Value::array({Value::dictionary(
                               {{"userid", "20003"},
                                {"true_name", "晓晨"},
                                {"declaration", kLongSignature},
                                {"jid", "r20003@localhost"}})})));
        logInStored("10001", "t1");
        app = std::make_unique<AppWindow>();
    }
    void TearDown() override {
        app.reset();
        ApiClientFixture::TearDown();
    }
    // The label showing a text that starts as `start`, found on screen.
    const Label* labelStarting(const std::string& start) {
        for (const ScreenText& shown : app->driver->visibleTexts())
            if (shown.text.rfind(start, 0) == 0)
                if (auto* label = dynamic_cast<const Label*>(shown.view.get())) return label;
        return nullptr;
    }
    // The text ends in "…" and its glyphs stand inside its row, under
    // nothing, and the drawn-layout check finds nothing wrong with it.
    ::testing::AssertionResult endsInAnEllipsisInsideItsRow(const Label& label) {
        const DrawnTextPlacement placed =
            placeDrawnText(label.attributedText(), label.effectiveStyle(label.bounds().width()), label.bounds(),
                           TextVerticalAlignment::Center);
        // A row that shortens its text itself ("..." after its first characters) draws that whole.
        const std::string& text = label.text();
        const bool shortened = text.size() > 3 && text.compare(text.size() - 3, 3, "...") == 0 && !placed.leftOut;
        if (!placed.ellipsized && !shortened)
            return ::testing::AssertionFailure() << "\"" << text << "\" ends with no …";
        const View* row = &label;
        while (row && !dynamic_cast<const TableViewCell*>(row)) row = row->superview();
        if (!row) return ::testing::AssertionFailure() << "not in a row";
        const Rect ink = label.convertRectTo(placed.ink, nullptr);
        const Rect inside = row->convertRectTo(row->bounds(), nullptr).intersection(app->window->bounds());
        if (ink.minX() < inside.minX() - 0.5 || ink.maxX() > inside.maxX() + 0.5 ||
            ink.minY() < inside.minY() - 0.5 || ink.maxY() > inside.maxY() + 0.5)
            return ::testing::AssertionFailure() << "\"" << label.text() << "\" runs past its row: x " << ink.minX()
                                                 << "-" << ink.maxX() << ", y " << ink.minY() << "-" << ink.maxY()
                                                 << " in x " << inside.minX() << "-" << inside.maxX() << ", y "
                                                 << inside.minY() << "-" << inside.maxY();
        for (const DrawnLayoutFinding& f : checkDrawnLayout(*app->window))
            if (f.text == label.text()) return ::testing::AssertionFailure() << f.describe();
        return ::testing::AssertionSuccess();
    }
    std::unique_ptr<AppWindow> app;
};

TEST_F(LongTextsOnTheTab, ALongNameAndALongSignatureEndInAnEllipsisInsideTheirRows) {
    Driver& driver = *app->driver;
    ASSERT_TRUE(driver.tap("消息").ok());
    ASSERT_TRUE(driver.waitForText("站内信"));
    ASSERT_TRUE(driver.tap("好友").ok());
    ASSERT_TRUE(driver.waitForText("阿芳"));
    driver.settle();
    ASSERT_TRUE(driver.screenshot(outputDirectory() + "/community-friend-book-long-name.png").ok());
    const Label* name = labelStarting(kLongName.substr(0, 9));
    ASSERT_TRUE(name) << "the long name is on screen";
    EXPECT_TRUE(endsInAnEllipsisInsideItsRow(*name));

    ASSERT_TRUE(driver.tap("新的朋友").ok());
    ASSERT_TRUE(driver.waitForText("晓晨"));
    RunLoop::main().advance(1);
    driver.settle();
    ASSERT_TRUE(driver.screenshot(outputDirectory() + "/community-requests-long-signature.png").ok());
    const Label* signature = labelStarting(kLongSignature.substr(0, 9));
    ASSERT_TRUE(signature) << "the signature is on screen";
    EXPECT_TRUE(endsInAnEllipsisInsideItsRow(*signature));
}

// A fan's 64-character line under her name, on the fans list the 分享圈 tab's
// 粉丝 opens: it wraps over the lines the row holds and ends in "…" inside it.
TEST_F(LongTextsOnTheTab, AFansLongLineEndsInAnEllipsisInsideItsRow) {
    server->answer(ApiType::FansList,
                   ScriptedAnswer::envelope(Value::dictionary(
                       {{"fans", Value::array({Value::dictionary(
                                     {{"userInfo", Value::dictionary({{"userId", "20004"}, {"nickName", "绿叶子"}, {"img", ""}})},
                                      {"content", kLongSignature},
                                      {"isFollowed", "false"}})})}})));
    // The feed's first page: one post of the member's, his figures over it.
    server->answer(
        ApiType::CommunityPosts,
        ScriptedAnswer::envelope(Value::dictionary(
            {{"snapshots",
              Value::array({Value::dictionary(
                  {{"user", Value::dictionary({{"userid", "10001"}, {"true_name", "小林"}})},
                   {"snapshotInfo", Value::dictionary({{"_key", "s1"},
                                                       {"_type", "SAI"},
                                                       {"content", "好东西"},
                                                       {"createTm", "20241201100000000"},
                                                       {"id", "1"},
                                                       {"imgs", Value::array()}})}})})},
             {"numbers", Value::dictionary({{"fansNum", "1"}, {"concernNum", "3"}, {"snapshotNum", "1"}})},
             {"userInfo", Value::dictionary({{"userId", "10001"}, {"nickName", "小林"}, {"stars", "4.5"}})},
             {"hasSnapshot", "true"}})));
    Driver& driver = *app->driver;
    ASSERT_TRUE(driver.tap("分享圈").ok());
    ASSERT_TRUE(driver.waitUntil([&] { return driver.findByAccessibilityLabel("粉丝") != nullptr; }));
    driver.settle();
    ASSERT_TRUE(driver.tap(*driver.findByAccessibilityLabel("粉丝")).ok());
    ASSERT_TRUE(driver.waitForText("绿叶子"));
    RunLoop::main().advance(1);
    driver.settle();
    ASSERT_TRUE(driver.screenshot(outputDirectory() + "/community-fans-long-line.png").ok());
    const Label* line = labelStarting(kLongSignature.substr(0, 9));
    ASSERT_TRUE(line) << "the fan's line is on screen";
    EXPECT_GT(line->bounds().height(), 30) << "it wraps";
    EXPECT_TRUE(endsInAnEllipsisInsideItsRow(*line));
}

}  // namespace
}  // namespace kv::test

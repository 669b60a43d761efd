// The waybill typed on the shipping screen, reached from the personal centre
// as a member reaches it: every digit goes into a field that stands whole
// between the share's header and the number pad, and the page comes back to
// its place when the typing ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "../../../support/FingerBack.h"
#include "../../../support/FingerRoad.h"
#include "../../../support/TypingEnds.h"
#include "../../Foundation/integration/sandbox_app_support.h"
#include "Addresses/DeliverGoodsViewController.h"
#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/DrawnLayout.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/TableView.h"
#include "ui/TextField.h"

namespace kv::test {
namespace {

class WaybillInSight : public SandboxAppTest {
  protected:
    // The shipping screen by 我要发货 on 我的分享's 待发货 page, reached from
    // the personal centre unless the member already stands on that page.
    std::shared_ptr<DeliverGoodsViewController> openShipping(bool fromCentre) {
        Driver& driver = finger();
        if (fromCentre) {
            EXPECT_TRUE(tapThrough(driver, {"个人中心", "我的分享", "待发货"}));
        }
        EXPECT_TRUE(tapThrough(driver, {"我要发货"}));
        auto ship = waitForTop<DeliverGoodsViewController>();
        if (!ship) return nullptr;
        EXPECT_TRUE(driver.waitUntil([&] { return ship->waybillField != nullptr && ship->confirmButton != nullptr; }));
        driver.settle();
        return ship;
    }
};

// How many pixels of the label's place in the window differ from its whole
// text drawn with the room it needs (the label's look, on the ground the
// window shows there): nought when every line is drawn and none is cut.
long unlikeTheWholeText(Window& window, const Label& shown) {
    const double scale = kDefaultRenderScale;
    const double needed = std::ceil(shown.sizeThatFits({shown.bounds().width(), kTextUnbounded}).height);
    const Rect place = shown.convertRectTo(shown.bounds(), nullptr);
    const Rect area{place.origin, {place.width(), std::max(place.height(), needed)}};
    const Bitmap drawn = renderViewArea(window, area, scale);
    // The ground: the colour most of the place shows.
    std::map<std::uint32_t, int> counts;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const Rgba8 c = drawn.colorAt(x, y);
            ++counts[static_cast<std::uint32_t>(c.r) << 16 | c.g << 8 | c.b];
        }
    const std::uint32_t ground =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    auto plate = std::make_shared<View>(Rect{{0, 0}, area.size});
    plate->setBackgroundColor(Color::rgb(ground >> 16 & 255, ground >> 8 & 255, ground & 255));
    auto whole = std::make_shared<Label>(Rect{{0, 0}, area.size});
    whole->setAttributedText(shown.attributedText());
    whole->setFont(shown.font());
    whole->setTextColor(shown.textColor());
    whole->setTextAlignment(shown.textAlignment());
    whole->setNumberOfLines(0);
    plate->addSubview(whole);
    const Bitmap meant = renderView(*plate, scale);
    long unlike = 0;
    for (int y = 0; y < std::min(drawn.height(), meant.height()); ++y)
        for (int x = 0; x < std::min(drawn.width(), meant.width()); ++x) {
            const Rgba8 a = drawn.colorAt(x, y), b = meant.colorAt(x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24) ++unlike;
        }
    return unlike;
}

TEST_F(WaybillInSight, TheFieldStandsWholeBetweenTheHeaderAndTheKeysWhileTheDigitsAreTyped) {
    showApp();
    Driver& driver = finger();
    auto ship = openShipping(true);
    ASSERT_TRUE(ship);
    if (HasFailure()) return;
    const double tableAtRest = ship->deliverGoodsTableView->frame().minY();

    ASSERT_TRUE(driver.tap(*ship->waybillField).ok());
    driver.settle();
    ASSERT_TRUE(Keyboard::shared()->isVisible());
    ASSERT_EQ(ship->waybillField->text(), "") << "the sample shipment has no waybill yet";
    const std::string bill = "368512794023";
    std::string typed;
    for (char digit : bill) {
        ASSERT_TRUE(tapKeys(driver, std::string(1, digit)));
        typed += digit;
        SCOPED_TRACE(typed);
        const Rect field = inWindow(*ship->waybillField);
        const Rect header = inWindow(*ship->topView);
        EXPECT_GE(field.minY(), header.maxY()) << "the field's top lies under the share's header";
        EXPECT_LE(field.maxY(), keysTop()) << "the field's bottom lies under the keys";
        EXPECT_EQ(ship->waybillField->text(), typed);
        // What the member reads: the digits so far, nothing drawn over them.
        EXPECT_TRUE(driver.showsText(typed)) << "the digits are typed blind";
        if (::testing::Test::HasFailure()) break;
    }
    shot("waybill-typing-in-sight");

    // A tap beside the field ends the typing; the page is back where it was.
    ASSERT_TRUE(driver.tapAt({160, 100}).ok());
    driver.settle();
    EXPECT_FALSE(Keyboard::shared()->isVisible());
    EXPECT_EQ(ship->deliverGoodsTableView->frame().minY(), tableAtRest);
    EXPECT_TRUE(driver.showsText(bill));
}

// A receiver's long address, as the service sends it for the sample
// shipment: the shipping screen shows all of it, line after line, and what
// lies below it (the order line, the waybill, 确认单号) moves down and
// stays whole and in a finger's reach.
TEST_F(WaybillInSight, TheWholeReceiverAddressShowsAndWhatFollowsMovesDown) {
    struct Case {
        std::string detailLine;
        std::string shotName;
    };
    const Case cases[] = {
        // One line past the two the card used to have.
        {"望京西路50号望京科技园三号楼东侧二单元十七层一七零一室（前台代收，放门口右侧的柜子）", "waybill-long-address"},
        {"望京西路50号望京科技园三号楼东侧二单元十七层一七零一室，快递请放在前台右手边的第二个柜子里，"
         "不在时请打电话联系物业的王师傅代收，谢谢您的耐心和帮助，祝您工作顺利生活愉快",
         "waybill-longest-address"},
    };
    for (const auto& [detailLine, shotName] : cases) {
        SCOPED_TRACE(detailLine);
        Value record = Value::dictionary(
            {{"applyId", "9011"},
             {"hasOrdered", "0"},
             {"waybill", ""},
             {"shareInfo", Value::dictionary({{"id", "2011"}, {"title", "九成新电饭煲，功能完好"}, {"firstImg", ""}})},
             {"applicantInfo",
              Value::dictionary({{"nickName", "王芳"},
                                 {"stars", "4.0"},
                                 {"userId", "10003"},
                                 {"expressInfo", Value::dictionary({{"provinceName", "北京"},
                                                                    {"cityName", "北京"},
                                                                    {"districtName", "朝阳区"},
                                                                    {"address", detailLine},
                                                                    {"name", "王芳"},
                                                                    {"tel", "13800000013"}})}})}});
        server->answer(ApiType::DeliveryData, ScriptedAnswer::envelope(record));
        // The first time from the tab; then back on the list of shares to ship.
        const bool first = !app;
        if (first) showApp();
        Driver& driver = finger();
        auto ship = openShipping(first);
        ASSERT_TRUE(ship);
        if (HasFailure()) return;

        const std::string address = "收件地址: 北京朝阳区" + detailLine;
        std::shared_ptr<View> where;
        std::string drawn;
        for (const ScreenText& text : driver.visibleTexts())
            if (text.text.rfind("收件地址: ", 0) == 0) {
                where = text.view;
                drawn = text.text;
            }
        ASSERT_TRUE(where) << "no address drawn";
        EXPECT_EQ(drawn, address);
        // The pixels: the whole address, its last characters on its last
        // line and no "…", just as it reads with all the room it needs.
        EXPECT_EQ(unlikeTheWholeText(*app->window, dynamic_cast<const Label&>(*where)), 0)
            << "the address is not drawn whole";
        for (const auto& finding : checkDrawnLayout(*app->window))
            if (finding.text == address || finding.other == address) ADD_FAILURE() << finding.describe();
        // What follows lies below the address, none of it over its lines.
        const Rect lines = inWindow(*where);
        for (const char* below : {"需要快递上门收件?", "一键快递下单"}) {
            auto shown = driver.findByText(below);
            ASSERT_TRUE(shown) << below;
            EXPECT_GE(inWindow(*shown).minY(), lines.maxY()) << below;
        }
        EXPECT_GE(inWindow(*ship->waybillField).minY(), lines.maxY());
        shot(shotName);
        // 确认单号 is there for a finger, the list dragged up if it must be.
        for (int stroke = 0; stroke < 3 && !driver.canTakeFinger(*ship->confirmButton).ok(); ++stroke) {
            ASSERT_TRUE(driver.drag(*ship->deliverGoodsTableView, {0, -150}, 0).ok());
            driver.settle();
            RunLoop::main().advance(1);
            driver.settle();
        }
        EXPECT_TRUE(driver.canTakeFinger(*ship->confirmButton).ok()) << "确认单号 out of reach";
        EXPECT_LE(inWindow(*ship->confirmButton).maxY(), Screen::size().height);
        ASSERT_TRUE(goBack(driver, *ship->navigationController()));
        driver.settle();
        RunLoop::main().advance(1);
        driver.settle();
    }
}

}  // namespace
}  // namespace kv::test

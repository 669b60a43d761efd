// The waybill typed on the shipping screen, reached from the personal centre
// as a member reaches it: every digit goes into a field that stands whole
// between the share's header and the number pad, and the page comes back to
// its place when the typing ends.
#include <gtest/gtest.h>

#include "../../../support/TypingEnds.h"
#include "../../Foundation/integration/sandbox_app_support.h"
#include "Addresses/DeliverGoodsViewController.h"
#include "ui/TableView.h"
#include "ui/TextField.h"

namespace kv::test {
namespace {

class WaybillInSight : public SandboxAppTest {};

TEST_F(WaybillInSight, TheFieldStandsWholeBetweenTheHeaderAndTheKeysWhileTheDigitsAreTyped) {
    showApp();
    Driver& driver = finger();
    ASSERT_TRUE(driver.tap("个人中心").ok());
    ASSERT_TRUE(driver.waitForTouchable("我的分享"));
    ASSERT_TRUE(driver.tap("我的分享").ok());
    ASSERT_TRUE(driver.waitForTouchable("待发货"));
    ASSERT_TRUE(driver.tap("待发货").ok());
    ASSERT_TRUE(driver.waitForTouchable("我要发货"));
    ASSERT_TRUE(driver.tap("我要发货").ok());
    auto ship = waitForTop<DeliverGoodsViewController>();
    ASSERT_TRUE(ship);
    ASSERT_TRUE(driver.waitUntil([&] { return ship->waybillField != nullptr; }));
    driver.settle();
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

}  // namespace
}  // namespace kv::test

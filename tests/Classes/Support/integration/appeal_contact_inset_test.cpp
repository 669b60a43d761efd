// The appeal form, reached from the personal centre's More page and the
// report list: the contact a member types is inked inside its box, clear of
// the box's left border, as the reason above it is.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../../../support/TypingEnds.h"
#include "../../Foundation/integration/sandbox_app_support.h"
#include "Support/AppealViewController.h"
#include "media/Bitmap.h"
#include "ui/Image.h"

namespace kv::test {
namespace {

// The leftmost dark (text) ink in a window rectangle, or infinity.
double leftmostInk(const Driver& driver, const Rect& r) {
    double left = std::numeric_limits<double>::infinity();
    const auto shot = driver.snapshot();
    if (!shot) return left;
    const Bitmap& bitmap = shot->uprightBitmap();
    const double scale = shot->scale();
    for (int y = static_cast<int>(std::ceil(r.minY() * scale)); y < static_cast<int>(r.maxY() * scale); ++y)
        for (int x = static_cast<int>(r.minX() * scale); x < static_cast<int>(std::ceil(r.maxX() * scale)); ++x) {
            const Rgba8 c = bitmap.colorAt(x, y);
            if (0.299 * c.r + 0.587 * c.g + 0.114 * c.b <= 110) left = std::min(left, x / scale);
        }
    return left;
}

class AppealContactInset : public SandboxAppTest {};

TEST_F(AppealContactInset, TheTypedContactStandsClearOfTheBoxsLeftBorder) {
    showApp();
    Driver& driver = finger();
    ASSERT_TRUE(driver.tap("个人中心").ok());
    ASSERT_TRUE(driver.waitForTouchable("我的分享"));
    // The settings button at the bar's right opens the More page.
    ASSERT_TRUE(driver.tapAt({285, 42}).ok());
    ASSERT_TRUE(driver.waitForTouchable("举报列表"));
    ASSERT_TRUE(driver.tap("举报列表").ok());
    ASSERT_TRUE(driver.waitForTouchable("申诉"));
    ASSERT_TRUE(driver.tap("申诉").ok());
    auto form = waitForTop<AppealViewController>();
    ASSERT_TRUE(form);
    TextField& contact = *form->appealBrenlowText;

    ASSERT_TRUE(driver.tap(contact).ok());
    ASSERT_TRUE(Keyboard::shared()->isVisible());
    ASSERT_TRUE(tapKeys(driver, "qq123"));
    EXPECT_EQ(contact.text(), "qq123");
    shot("appeal-contact-typed");
    const Rect box = inWindow(contact);
    ASSERT_LE(box.maxY(), keysTop()) << "the box lies under the keys";
    const double ink = leftmostInk(driver, box.insetBy(EdgeInsets{2, 0, 2, 0}));
    ASSERT_LT(ink, box.maxX()) << "no text inked in the box";
    EXPECT_GE(ink, box.minX() + 4) << "the contact is drawn flush on the box's left border";
}

}  // namespace
}  // namespace kv::test

// Every form with a photo strip, opened as the tours open it, two different
// photos picked through the photo area, the add-photo entry and the album: a
// nervous double tap (0.15 s, off centre) on the first photo's delete deletes
// that photo alone, the next one that slid under the finger stays; two
// deletes 0.5 s apart, a member's pace, delete both.
//
// The forms: every screen whose class makes an ItemPhotoStrip or derives from
// one that does,
//   grep -rn -B3 "ItemPhotoStrip::make(" Classes   (publishShareModle,
//     CreateShareViewController, and in CampaignDonation.cpp the gift form
//     CompaignDSReceiveVC)
//   grep -rn "class .* : public \(publishShareModle\|CreateShareViewController\)\b" Classes
// each by the name the screen registry opens it with.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../Foundation/integration/sandbox_app_support.h"
#include "Foundation/ScreenRegistry.h"
#include "Items/ItemImageModel.h"
#include "Publishing/ItemPhotoStrip.h"
#include "ui/Button.h"
#include "ui/ImagePicker.h"
#include "ui/ImageView.h"
#include "ui/TableView.h"

namespace kv::test {
namespace {

struct StripForm {
    const char* form;      // what a member calls it
    const char* screen;    // its registered name
    std::vector<std::pair<std::string, std::string>> arguments;
};

const std::vector<StripForm>& stripForms() {
    static const std::vector<StripForm> forms = {
        {"share form", "CreateShareViewController", {}},
        {"channel share form", "publishShareViewController", {{"publicType", "1"}, {"channelName", "闲置分享"}}},
        {"story form", "publishHistoryView", {{"channelName", "分享故事"}}},
        {"stand-alone share form", "publishShareView", {}},
        {"re-release form",
         "ReReleaseShareVC",
         {{"photos", "pictures/items/2001_1.png,pictures/items/2001_2.png"}}},
        {"DIY release form", "ActivitysReleaseVC", {}},
        {"gift form", "CompaignDSReceiveVC", {{"id", "88"}}},
    };
    return forms;
}

class PhotoStripDoubleTap : public SandboxAppTest {
  protected:
    void SetUp() override {
        SandboxAppTest::SetUp();
        ImagePickerController::setPhotoFolder(std::string(KV_SOURCE_DIR) + "/tests/support/photos");
    }
    void TearDown() override {
        ImagePickerController::setPhotoFolder("");
        SandboxAppTest::TearDown();
    }
    // The form pushed on the first tab's stack, its first answers in.
    std::shared_ptr<ViewController> open(const StripForm& form) {
        auto made = ScreenRegistry::shared().make(form.screen, ScreenArguments(form.arguments));
        EXPECT_TRUE(made.ok()) << form.screen;
        if (!made.ok()) return nullptr;
        auto stack = std::dynamic_pointer_cast<NavigationController>(AppDelegate::shared()->tab()->selectedViewController());
        if (!stack) return nullptr;
        stack->popToRootViewControllerAnimated(false);
        finger().settle();
        stack->pushViewController(made->controller, true);
        finger().waitUntil([&] { return stack->topViewController() == made->controller; });
        test::waitForAnswers(*server);
        finger().advance(1);
        finger().settle();
        return made->controller;
    }
    // The strip the form shows: the list whose data source is a photo strip.
    static ItemPhotoStrip* stripIn(const View& view) {
        if (const auto* table = dynamic_cast<const TableView*>(&view))
            if (auto* strip = dynamic_cast<ItemPhotoStrip*>(table->dataSource())) return strip;
        for (const auto& sub : view.subviews())
            if (auto* strip = stripIn(*sub)) return strip;
        return nullptr;
    }
    // The album's picture `index` into the strip, as a finger adds it: the
    // empty photo area, or the add-photo entry, then 相册 and the picture.
    ::testing::AssertionResult addPhoto(ItemPhotoStrip& strip, int index) {
        Driver& driver = finger();
        const std::size_t before = strip.photoCount();
        if (before == 0) {
            if (Status s = driver.tap(*strip.takePhotoView); !s)
                return ::testing::AssertionFailure() << "the photo area: " << s.error().localizedDescription;
        } else {
            auto entry = std::dynamic_pointer_cast<ItemPhotoTableViewCell>(
                strip.itemPhotoTableView->cellForRow({0, static_cast<long>(before)}));
            if (!entry) return ::testing::AssertionFailure() << "no add-photo entry after " << before << " photos";
            if (Status s = driver.tap(*entry->thumbImageView); !s)
                return ::testing::AssertionFailure() << "the add-photo entry: " << s.error().localizedDescription;
        }
        if (Status s = driver.tap("相册"); !s)
            return ::testing::AssertionFailure() << "相册: " << s.error().localizedDescription;
        std::shared_ptr<ImagePickerController> picker;
        if (!driver.waitUntil([&] {
                for (auto at = app->window->rootViewController()->presentedViewController(); at;
                     at = at->presentedViewController())
                    if ((picker = std::dynamic_pointer_cast<ImagePickerController>(at))) return true;
                return false;
            }))
            return ::testing::AssertionFailure() << "no picker came up";
        if (!picker->pickImageAtIndex(index)) return ::testing::AssertionFailure() << "no picture " << index;
        if (!driver.waitUntil([&] { return strip.photoCount() == before + 1; }))
            return ::testing::AssertionFailure() << "the strip shows " << strip.photoCount() << " photos";
        driver.settle();
        return ::testing::AssertionSuccess();
    }
    // The form with two photos in its strip, unlike each other.
    ItemPhotoStrip* formWithTwoPhotos(const StripForm& form) {
        auto screen = open(form);
        if (!screen) return nullptr;
        ItemPhotoStrip* strip = stripIn(*screen->view());
        EXPECT_TRUE(strip) << form.screen << " shows no photo strip";
        if (!strip) return nullptr;
        // The re-release comes with its share's photos.
        finger().waitUntil([&] { return strip->photoCount() == 2; }, 2);
        for (int index = static_cast<int>(strip->photoCount()); index < 2; ++index)
            EXPECT_TRUE(addPhoto(*strip, index));
        finger().settle();
        return strip->photoCount() == 2 ? strip : nullptr;
    }
    // Where a finger lands on the first photo's delete: off centre, toward
    // the next photo.
    Point onFirstDelete(ItemPhotoStrip& strip) {
        auto cell = std::dynamic_pointer_cast<ItemPhotoTableViewCell>(strip.itemPhotoTableView->cellForRow({0, 0}));
        EXPECT_TRUE(cell);
        if (!cell) return {};
        const Rect frame = cell->deleteButton->convertRectTo(cell->deleteButton->bounds(), nullptr);
        return {frame.midX() + 6, frame.midY() - 5};
    }
};

TEST_F(PhotoStripDoubleTap, ADoubleTapOnADeleteDeletesOnePhotoAndTwoTapsApartDeleteTwo) {
    showApp();
    for (const StripForm& form : stripForms()) {
        SCOPED_TRACE(form.form);
        for (const double apart : {0.15, 0.5}) {
            SCOPED_TRACE(apart == 0.15 ? "a double tap, 0.15 s apart" : "two taps 0.5 s apart");
            ItemPhotoStrip* strip = formWithTwoPhotos(form);
            if (!strip) {
                ADD_FAILURE() << "the form shows no strip of two photos";
                continue;
            }
            const Point at = onFirstDelete(*strip);
            Driver& driver = finger();
            driver.waitSinceLastTap(Driver::kMemberPace);
            ASSERT_TRUE(driver.tapAt(at).ok());
            ASSERT_EQ(strip->photoCount(), 1u) << "the first tap deleted no photo";
            driver.waitSinceLastTap(apart);
            (void)driver.tapAt(at);  // a dropped tap is the driver's error
            driver.settle();
            EXPECT_EQ(strip->photoCount(), apart < 0.3 ? 1u : 0u)
                << (apart < 0.3 ? "the double tap deleted the photo that slid under the finger"
                                : "the member's second delete deleted nothing");
        }
    }
}

}  // namespace
}  // namespace kv::test

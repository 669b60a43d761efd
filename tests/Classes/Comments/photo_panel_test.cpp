// The comment photo panel: at most three photos, counting picks still being
// stored; deleting the middle one; clearing on "commentmessageHaveSend"; the
// stored files removed with the photo, and only inside the app's photo store.
#include <gtest/gtest.h>

#include "Comments/ChatUtilityViewController.h"
#include "Foundation/ImageRepresentation.h"
#include "Items/ItemImageModel.h"
#include "comments_support.h"
#include "foundation/FileManager.h"
#include "ui/Button.h"

namespace kv {
namespace {

class Reports : public ChatUtilityViewControllerDelegate {
  public:
    void showPhotoViewWithArr(const PhotoList& photos) override {
        last = photos;
        sizes.push_back(photos ? photos->size() : 0);
    }
    PhotoList last;
    std::vector<std::size_t> sizes;
};

class PhotoPanelTest : public comments_test::ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        preparePhotos();
        panel = ChatUtilityViewController::create();
        panel->delegate = &reports;
        home->addChildViewController(panel);
        home->view()->addSubview(panel->view());
        panel->view()->setFrame({0, 200, 320, 280});
        driver->settle();
    }
    void TearDown() override {
        panel->delegate = nullptr;
        ScreenFixture::TearDown();
    }
    // Taps the album tile and picks the first picture, without waiting for it to be stored.
    bool pickOne() {
        panel->selectTile(1);
        driver->settle();
        auto picker = std::dynamic_pointer_cast<ImagePickerController>(navigation->presentedViewController());
        if (!picker) return false;
        const bool picked = picker->pickImageAtIndex(0);
        driver->settle();
        return picked;
    }
    Reports reports;
    std::shared_ptr<ChatUtilityViewController> panel;
};

TEST_F(PhotoPanelTest, ThreePhotosAtMostCountingThoseBeingStored) {
    ASSERT_TRUE(pickOne());
    ASSERT_TRUE(pickOne());
    ASSERT_TRUE(pickOne());
    // Three picks are held (stored or on their way): a fourth tile tap opens nothing.
    panel->selectTile(1);
    driver->settle();
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    ASSERT_TRUE(waitFor([&] { return panel->storedCount() == 3; }));
    EXPECT_EQ(panel->pendingCount(), 0u);
    ASSERT_NE(reports.last, nullptr);
    EXPECT_EQ(reports.last->size(), 3u);
    EXPECT_DOUBLE_EQ((*reports.last)[0]->size().width, 1200);  // scaled to 1200 on the longer side
    screenshot("photo-panel-three");
    panel->selectTile(0);
    driver->settle();
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
}

TEST_F(PhotoPanelTest, DeletingTheMiddlePhotoRemovesItAndItsFiles) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pickOne());
    ASSERT_TRUE(waitFor([&] { return panel->storedCount() == 3; }));
    const auto first = (*panel->tempArr)[0];
    const auto third = (*panel->tempArr)[2];
    const std::string middle = panel->photoArr[1]->imageOrignalPath;
    ASSERT_TRUE(FileManager::exists(middle));
    const auto reportsBefore = reports.sizes.size();
    ASSERT_TRUE(driver->tap(*panel->photoItems[1]->deleBtn).ok());
    EXPECT_EQ(panel->storedCount(), 2u);
    EXPECT_EQ((*panel->tempArr)[0], first);
    EXPECT_EQ((*panel->tempArr)[1], third);
    EXPECT_TRUE(panel->photoItems[2]->isHidden());
    EXPECT_EQ(reports.sizes.size(), reportsBefore);  // no new report, the shared list shrank
    EXPECT_EQ(reports.last->size(), 2u);
    EXPECT_FALSE(FileManager::exists(middle));
    EXPECT_FALSE(FileManager::exists(ImageRepresentation::thumbnailPathForImagePath(middle)));
    // A tile works again.
    ASSERT_TRUE(pickOne());
    ASSERT_TRUE(waitFor([&] { return panel->storedCount() == 3; }));
}

TEST_F(PhotoPanelTest, SentCommentClearsPhotosAndTheirFilesOnly) {
    ASSERT_TRUE(pickOne());
    ASSERT_TRUE(waitFor([&] { return panel->storedCount() == 1; }));
    const std::string stored = panel->photoArr[0]->imageOrignalPath;
    // A record naming a file outside the photo store never removes it.
    const std::string outside = test::testHome() + "/photos/b.png";
    panel->photoArr.push_back(ItemImageModel::allocWithLocalItemId(std::nullopt, outside, outside));
    panel->tempArr->push_back(panel->tempArr->front());
    NotificationCenter::defaultCenter().post(kCommentMessageHaveSendNotification);
    EXPECT_EQ(panel->storedCount(), 0u);
    EXPECT_EQ(reports.sizes.back(), 0u);
    EXPECT_FALSE(FileManager::exists(stored));
    EXPECT_TRUE(FileManager::exists(outside));
    EXPECT_TRUE(panel->photoItems[0]->isHidden());
}

}  // namespace
}  // namespace kv

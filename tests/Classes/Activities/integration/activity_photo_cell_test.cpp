// The activity photo cell's taps: a finger on its picture or its × reaches
// the one back reference its form set, once, and a cell without one ignores
// both. The strips set a back reference on every cell they make and the cell
// lives and dies with its strip, so no member meets a cell without one: the
// cell is shown here on its own, in the window, and tapped there.
#include <gtest/gtest.h>

#include "Activities/ActivitysSharePhotoCell.h"
#include "Items/ItemImageModel.h"
#include "activities_support.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/ViewController.h"

namespace kv {
namespace {

// A form's answers to its strip's cells, counted.
struct CountingOwner : PhotoStripOwner {
    int deletes = 0;
    int reviews = 0;
    void deleteImageAndCell(ItemPhotoTableViewCell&) override { ++deletes; }
    void reviewBigImage(ItemPhotoTableViewCell&) override { ++reviews; }
};

class ActivityPhotoCell : public test::ActivitiesFixture {};

TEST_F(ActivityPhotoCell, TapsReachTheBackReferenceThatIsSetAndNothingWithoutOne) {
    enum class Link { None, Release, ReRelease, Campaign };
    struct Case {
        const char* name;
        Link link;
    };
    const Case cases[] = {
        {"no back reference", Link::None},
        {"the activity release", Link::Release},
        {"the re-release", Link::ReRelease},
        {"the campaign donation", Link::Campaign},
    };
    const std::string photo = std::string(KV_SOURCE_DIR) + "/tests/support/photos/mug.jpg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingOwner owner;
        auto cell = ActivitysSharePhotoCell::initWithStyle(TableViewCellStyle::Default,
                                                           ActivitysSharePhotoCell::kReuseIdentifier);
        if (c.link == Link::Release) cell->parentController = &owner;
        if (c.link == Link::ReRelease) cell->setParentVC(&owner);
        if (c.link == Link::Campaign) cell->CarentVC = &owner;
        cell->setImageModel(ItemImageModel::allocWithLocalItemId(std::string("L1"), photo, photo));
        cell->setFrame({20, 120, 120, 120});
        root->view()->addSubview(cell);
        driver->settle();
        ASSERT_TRUE(driver->isVisible(*cell->deleteButton)) << "a photo has its ×";
        const std::size_t sent = server->requestCount();

        const Status viewed = driver->tap(*cell->thumbImageView);
        ASSERT_TRUE(viewed.ok()) << viewed.error().localizedDescription;
        driver->settle();
        const Status deleted = driver->tap(*cell->deleteButton);
        ASSERT_TRUE(deleted.ok()) << deleted.error().localizedDescription;
        driver->settle();

        const int expected = c.link == Link::None ? 0 : 1;
        EXPECT_EQ(owner.reviews, expected);
        EXPECT_EQ(owner.deletes, expected);
        EXPECT_EQ(navigation->topViewController(), root) << "nothing pushed";
        EXPECT_FALSE(navigation->presentedViewController()) << "nothing shown over the page";
        EXPECT_EQ(server->requestCount(), sent) << "nothing sent";
        cell->removeFromSuperview();
    }
}

}  // namespace
}  // namespace kv

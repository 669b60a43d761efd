// The member level badge: one picture per level from -3 to 9, the previous
// picture for any other level, one picture view however often the level is
// set, and the badge's own frame 18 points short of the picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../../support/TestEnvironment.h"
#include "Shell/UserLevelGradeView.h"
#include "foundation/Bundle.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

namespace kv {
namespace {

TEST(ProfileLevelBadge, EveryLevelHasItsPicture) {
    struct Case {
        long level;
        const char* picture;
    };
    const Case cases[] = {
        {-3, "user_level_grade_0"},  {-2, "user_level_grade_1"}, {-1, "user_level_grade_2"},
        {0, "user_level_grade_new"}, {1, "image_sharelevel_11"}, {2, "image_sharelevel_22"},
        {3, "image_sharelevel_33"},  {4, "image_sharelevel_44"}, {5, "image_sharelevel_55"},
        {6, "image_sharelevel_66"},  {7, "image_sharelevel_77"}, {8, "image_sharelevel_88"},
        {9, "image_sharelevel_99"},
    };
    auto userName = std::make_shared<View>();
    for (const Case& c : cases) {
        auto badge = UserLevelGradeView::allocWithUserLevel(c.level, userName);
        EXPECT_EQ(badge->userLevel(), c.level);
        EXPECT_EQ(badge->imagePathArray(), std::vector<std::string>{c.picture}) << c.level;
        ASSERT_EQ(badge->subviews().size(), 1u) << c.level;
        auto picture = std::dynamic_pointer_cast<ImageView>(badge->subviews()[0]);
        ASSERT_NE(picture, nullptr);
        // The picture is drawn from the image set, at its natural size.
        ASSERT_NE(picture->image(), nullptr) << c.picture;
        EXPECT_EQ(picture->image(), Image::named(c.picture));
        EXPECT_EQ(picture->frame(), Rect(Point{0, 0}, picture->image()->size()));
        EXPECT_EQ(badge->userNameView.lock(), userName);
    }
}

TEST(ProfileLevelBadge, LevelsOutsideTheTableKeepThePreviousPicture) {
    struct Step {
        long level;
        std::vector<std::string> pictures;
    };
    const Step steps[] = {
        {10, {}},  // nothing set before: nothing drawn
        {-4, {}},
        {5, {"image_sharelevel_55"}},
        {5, {"image_sharelevel_55"}},  // the same level again: still one picture view
        {42, {"image_sharelevel_55"}},
        {-100, {"image_sharelevel_55"}},
        {-1, {"user_level_grade_2"}},
    };
    auto badge = std::make_shared<UserLevelGradeView>(Rect{10, 10, 100, 30});
    EXPECT_TRUE(badge->subviews().empty());
    for (const Step& s : steps) {
        badge->setUserLevel(s.level);
        EXPECT_EQ(badge->imagePathArray(), s.pictures) << s.level;
        EXPECT_EQ(badge->subviews().size(), s.pictures.size()) << s.level;
    }
    badge = std::make_shared<UserLevelGradeView>();
    badge->setUserLevel(99);
    EXPECT_EQ(badge->frame().standardized(), Rect(0, 0, -18, -18).standardized());
}

TEST(ProfileLevelBadge, FrameIsThePictureLessEighteenAndDoesNotClip) {
    // A bundle of its own whose level-0 picture is 40 x 20 points.
    const std::string bundle = test::testHome() + "/bundle";
    std::filesystem::create_directories(bundle + "/Images");
    auto png = Image::withColor(Color::rgb(60, 120, 200), {80, 40})->pngData();
    ASSERT_TRUE(png);
    std::ofstream(bundle + "/Images/user_level_grade_new@2x.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    Bundle::setResourcePath(bundle);
    Image::clearNamedCache();

    auto badge = UserLevelGradeView::allocWithUserLevel(0, nullptr);
    EXPECT_EQ(badge->frame(), Rect(0, 0, 22, 2));
    ASSERT_EQ(badge->subviews().size(), 1u);
    EXPECT_EQ(badge->subviews()[0]->frame(), Rect(0, 0, 40, 20));
    EXPECT_FALSE(badge->clipsToBounds());

    Bundle::setResourcePath("");
    Image::clearNamedCache();
}

}  // namespace
}  // namespace kv

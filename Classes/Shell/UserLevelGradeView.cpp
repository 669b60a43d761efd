/*
 * Shows a level as pictures laid left to right. Setting a level removes the old pictures, looks up
 * the name for the level, adds fresh image views and finally fits the view's own frame to them.
 */
#include "Shell/UserLevelGradeView.h"

#include <array>

#include "ui/Image.h"
#include "ui/ImageView.h"

namespace kv {

namespace {
constexpr long kLowestLevel = -3;
// The position is the level less kLowestLevel, so the order of the names is the mapping: level -3
// takes entry 0, level 0 entry 3 and level 9 entry 12.
constexpr std::array<const char*, 13> kLevelPictures = {
    "user_level_grade_0",  "user_level_grade_1",  "user_level_grade_2",  "user_level_grade_new",
    "image_sharelevel_11", "image_sharelevel_22", "image_sharelevel_33", "image_sharelevel_44",
    "image_sharelevel_55", "image_sharelevel_66", "image_sharelevel_77", "image_sharelevel_88",
    "image_sharelevel_99",
};
}  // namespace

UserLevelGradeView::UserLevelGradeView() : UserLevelGradeView(Rect()) {}

UserLevelGradeView::UserLevelGradeView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::clear());
}

std::shared_ptr<UserLevelGradeView> UserLevelGradeView::allocWithUserLevel(
    long level, const std::shared_ptr<View>& userNameView) {
    auto badge = std::make_shared<UserLevelGradeView>(Rect());
    badge->userNameView = userNameView;
    badge->setUserLevel(level);
    return badge;
}

void UserLevelGradeView::setUserLevel(long level) {
    userLevel_ = level;
    for (const auto& picture : pictures_) picture->removeFromSuperview();
    pictures_.clear();
    drawUserGradeView();
}

void UserLevelGradeView::fillTheImagePathArray() {
    const long index = userLevel_ - kLowestLevel;
    // An index outside the table leaves imagePathArray_ as it was, so the earlier name is drawn
    // again.
    if (index >= 0 && index < static_cast<long>(kLevelPictures.size()))
        imagePathArray_ = {kLevelPictures[static_cast<std::size_t>(index)]};
}

void UserLevelGradeView::drawUserGradeView() {
    fillTheImagePathArray();
    double x = 0;
    double h = 0;
    for (const std::string& name : imagePathArray_) {
        ImagePtr image = Image::named(name);
        // A picture that cannot be found counts as zero by zero and takes no room in the row.
        const Size size = image ? image->size() : Size{0, 0};
        auto picture = std::make_shared<ImageView>(image);
        picture->setFrame(Rect(x, 0, size.width, size.height));
        addSubview(picture);
        pictures_.push_back(picture);
        x += size.width;
        h = size.height;
    }
    // The origin goes back to 0, 0 on every draw, so callers must place the badge after setting
    // the level.
    setFrame(Rect(0, 0, x - 18, h - 18));
    setBackgroundColor(Color::clear());
}

}  // namespace kv

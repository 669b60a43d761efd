// A member's level as one picture beside the member's name. The badge's own
// frame is the pictures' width and height less 18 points (callers place it by
// that frame); the pictures keep their full size and reach past it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/View.h"

namespace kv {

class UserLevelGradeView : public View {
  public:
    UserLevelGradeView();
    explicit UserLevelGradeView(const Rect& frame);
    static std::shared_ptr<UserLevelGradeView> allocWithUserLevel(long level,
                                                                  const std::shared_ptr<View>& userNameView);

    long userLevel() const { return userLevel_; }
    // Keeps the level, drops the pictures shown and draws again. A level
    // outside -3..9 shows the previous level's picture again.
    void setUserLevel(long level);
    const std::vector<std::string>& imagePathArray() const { return imagePathArray_; }
    std::weak_ptr<View> userNameView;

  private:
    void drawUserGradeView();
    void fillTheImagePathArray();

    long userLevel_ = 0;
    std::vector<std::string> imagePathArray_;
    std::vector<std::shared_ptr<View>> pictures_;
};

}  // namespace kv

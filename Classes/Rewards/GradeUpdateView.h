// The level-upgrade banner: the window darkened, "亲,恭喜你升级了!" in its
// middle and twenty small flowers falling down the screen, one every 0.3 s;
// the app shell hides it 15 s later. GradeUpdate makes the flowers.
#pragma once

#include <memory>
#include <vector>

#include "foundation/RunLoop.h"

namespace kv {

class ImageView;
class View;

class GradeUpdate {
  public:
    // Twenty flowers above the top edge: sides 10 to 29, random x, alpha 0 to 0.9.
    static std::vector<std::shared_ptr<ImageView>> loadImagesArray();
};

class GradeUpdateView {
  public:
    static constexpr long kOverlayTag = 808000;
    static constexpr double kFlowerInterval = 0.3;
    static constexpr double kFallSeconds = 6.0;

    // Made once; any thread.
    static std::shared_ptr<GradeUpdateView> sharedInstance();

    // Shows the banner over the application window and starts the flowers.
    void updataGrade();
    void makeSnow();
    void snowFall(const std::shared_ptr<ImageView>& flower);
    // Stops the flowers and takes the banner's own views off the window.
    void viewHide();

    // The overlay of the banner shown last, else nullptr.
    std::shared_ptr<View> overlay() const;

    std::shared_ptr<View> v;
    std::shared_ptr<Timer> timer;
    std::vector<std::shared_ptr<ImageView>> dataArry;
    int i = 0;

  private:
    // Every view a banner put on the window: only these go when it hides.
    std::vector<std::weak_ptr<View>> shown_;
};

}  // namespace kv

// A bubble that pops into a view at a point, scaling up from nothing with a
// slight overshoot, and stays until removed. Its background is a guide
// bubble picture, tiled. The colour may be set for all bubbles through the
// appearance defaults of the class ("NPPopup", "popupColor").
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/Geometry.h"
#include "ui/View.h"

namespace kv {

class NPPopup : public View {
  public:
    static constexpr const char* kNPAnimationKeyPopup = "kNPAnimationKeyPopup";

    NPPopup() = default;

    // Both take the name of an image (not a text).
    static std::shared_ptr<NPPopup> popupWithText(const std::string& imageName);
    static std::shared_ptr<NPPopup> popupWithImageName(const std::string& imageName);
    static std::shared_ptr<NPPopup> initWithText(const std::string& imageName);
    static std::shared_ptr<NPPopup> initWithFrame(const Rect& frame, const std::string& imageName);

    // Every bubble is as large as the picture "guide_four_1"; the origin stays.
    void sizeToFit();

    void showInView(View& view, Point centerAtPoint, double beginDuration, double waitDuration,
                    std::function<void()> completion);
    // Removes the bubble, then calls the stored completion (if any).
    void removeAnimateion();

    Color popupColor = Color::white();
    double forwardAnimationDuration = static_cast<float>(0.4);
    double backwardAnimationDuration = static_cast<float>(0.4);
    EdgeInsets textInsets{12, 12, 12, 12};
    double maxWidth = 200;
    void* popDelegate = nullptr;  // not owned; the bubble never calls it
    std::function<void()> animationCompletion;
};

}  // namespace kv

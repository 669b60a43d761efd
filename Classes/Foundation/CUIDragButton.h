// A channel tile the member drags with one finger between the chosen group
// (above a line) and the other channels (below it); the owning editor, as its
// delegate, lays the groups out and swaps tiles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/PanGestureRecognizer.h"

namespace kv {

class CUIDragButton;

class UIDragButtonDelegate {
  public:
    virtual ~UIDragButtonDelegate() = default;
    // add false: the tile left the group; true: put it back if it is not there.
    virtual void arrangeUpButtonsWithButton(CUIDragButton& button, bool add) = 0;
    virtual void arrangeDownButtonsWithButton(CUIDragButton& button, bool add) = 0;
    virtual void setDownButtonsFrameWithAnimate(bool animate, CUIDragButton& withoutShakingButton) = 0;
    virtual void checkLocationOfOthersWithButton(CUIDragButton& button) = 0;
    virtual void removeShakingButton(CUIDragButton& button, bool fromUpButtons) = 0;
};

class CUIDragButton : public Button {
  public:
    static constexpr double kTileWidth = 68;
    static constexpr double kTileHeight = 37;
    // The slot's reference point sits this far from the tile's top-left corner.
    static constexpr double kSlotOffsetX = 36;
    static constexpr double kSlotOffsetY = 20;
    static constexpr const char* kShakeKey = "shakeAnimation";

    CUIDragButton() = default;

    static std::shared_ptr<CUIDragButton> initWithFrame(const Rect& frame, ImagePtr image, View* inView,
                                                        const std::string& title, const std::string& type);

    // Follows the finger in the view given at creation.
    void drag(PanGestureRecognizer& recognizer);
    void startShake();
    void stopShake();

    std::int32_t location = 0;  // 0 above the line (chosen), 1 below (others)
    Point lastCenter;           // (0, 0): no slot yet
    UIDragButtonDelegate* delegate = nullptr;
    long downLineY = 0;
    std::string title;
    std::string type;

  private:
    static Rect slotFrame(Point reference);

    View* followView_ = nullptr;
    Point lastPoint_;
};

}  // namespace kv

// The score pop-up: a round gauge that fills to a level with a one-line
// message, shown over everything (above the keyboard), fading out by itself
// and celebrating a full gauge with a short burst. One for the process;
// quick successive calls move the same gauge on instead of stacking pop-ups.
#pragma once

#include <memory>
#include <string>

#include "foundation/RunLoop.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"
#include "ui/Window.h"

namespace kv {

class LKAddScoreView : public ImageView {
  public:
    static constexpr long kMessageTag = 1121;

    LKAddScoreView();
    ~LKAddScoreView() override;

    static std::shared_ptr<LKAddScoreView> shareInstance();

    // Shows the pop-up or moves its gauge from `fromScore` to `toScore` (0..1).
    // The sub-message is accepted and not shown.
    void showMessage(const std::string& message, const std::string& subMes, float fromScore, float toScore);

    // The keyboard's window when there is one, otherwise the key window.
    static std::shared_ptr<Window> getShowWindow();
    // The full-gauge burst ("太棒了", turning rays, stars).
    static void showFullScore();
    // One pair of stars on `view`, mirrored across its horizontal middle.
    static void addStartWithView(View& view, int index);

    // State, readable for the screens and tests.
    const std::shared_ptr<GradientLayer>& pregress() const { return pregress_; }
    const std::shared_ptr<View>& labelLayer() const { return labelLayer_; }
    const std::shared_ptr<View>& whiteLayer() const { return whiteLayer_; }
    const std::shared_ptr<View>& pinkLayer() const { return pinkLayer_; }
    float nowTo() const { return nowTo_; }
    bool isAnimationing() const { return isAnimationing_; }
    bool isFadingIn() const { return fadeIn_; }
    bool isFadingOut() const { return fadeOut_; }

  private:
    void build();
    void startFrom(float from, float to);
    void animationDidStop(bool finished);
    void beginFadeOut();
    void dismiss();
    void scheduleFadeOut(double delay);
    static std::shared_ptr<View> addLabelToView(View& view, const Color& textColor);
    static void view(View& view, const std::string& mes, const std::string& sub);

    std::shared_ptr<GradientLayer> pregress_;
    std::shared_ptr<View> labelLayer_;
    std::shared_ptr<View> whiteLayer_;
    std::shared_ptr<View> pinkLayer_;
    float nowTo_ = 0;
    float nextTo_ = 0;
    bool hasTo_ = false;
    bool isAnimationing_ = false;
    bool fadeIn_ = false;
    bool fadeOut_ = false;
    RunLoop::CallId fadeOutCall_{};
    RunLoop::CallId dismissCall_{};
    unsigned fillGeneration_ = 0;  // tells a stale fill's end from the current one's
};

}  // namespace kv

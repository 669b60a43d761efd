// What the pull header and footer views of the channel, discovery and wish
// lists share: a two-line status label, an arrow layer, a grey spinner, the
// pulling/normal/loading state and their colours. Both are plain views that
// the owning screen places above or below its scroll view's content.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/View.h"

namespace kv {

class ActivityIndicatorView;
class Label;
class Layer;
class ScrollView;

class CPullStatusView : public View {
  public:
    // A pull this far triggers; a loading view is held in sight by the smaller inset.
    static constexpr double kTriggerDistance = 65;
    static constexpr double kLoadingInset = 60;

    // Each may be absent: the background stays clear whatever is passed, the
    // text colour defaults to RGB(87, 108, 137) and the arrow to "img_blueArrow.png".
    void setBackgroundColor(const std::optional<Color>& background, const std::optional<Color>& textColor,
                            ImagePtr arrowImage);
    // The view's own background is always clear.
    void setBackgroundColor(const Color& color) override;

    int state() const { return state_; }
    virtual void setState(int state) = 0;
    bool isLoading() const { return isLoading_; }
    const std::string& alertString() const { return m_alertString; }
    virtual void getAlertString(const std::string& text) { m_alertString = text; }

    const std::shared_ptr<Label>& statusLabel() const { return statusLabel_; }
    const std::shared_ptr<Layer>& arrowImage() const { return arrowImage_; }
    const std::shared_ptr<ActivityIndicatorView>& activityView() const { return activityView_; }

  protected:
    CPullStatusView(const Rect& frame, const Rect& labelFrame, const Rect& arrowFrame,
                    const Rect& spinnerFrame);
    // The arrow turned half a turn or not; animated over 0.18 s, or at once.
    void turnArrow(bool halfTurned, bool animated);
    void showArrow(bool shown);
    // While a finger drags the edge `pulled` points past its rest (negative),
    // switches between normal and pulling at the trigger distance.
    void followDrag(double pulled);
    // Runs `trigger` (the delegate asked for its page) and answers whether the
    // view should now hold itself loading: not when the owner already ended
    // the load inside the trigger (nothing to load, a refusal at once), so the
    // spinner never starts after its page has ended.
    bool triggerAndStillLoading(const std::function<void()>& trigger);
    // The finish of a load, whenever the owner reports it: the loading inset
    // is gone, and the list comes back to rest within its content.
    void endLoading();
    void comeToRest(ScrollView& scrollView);

    int state_ = 0;
    bool isLoading_ = false;
    // Counts the loads ended, so a trigger can tell whether its own ended inside it.
    unsigned loadsEnded_ = 0;
    std::string m_alertString;
    std::shared_ptr<Label> statusLabel_;
    std::shared_ptr<Layer> arrowImage_;
    std::shared_ptr<ActivityIndicatorView> activityView_;
};

}  // namespace kv

// The progress overlay laid over a view (or a window) while something runs:
// a dark rounded box in the middle with a spinner, a custom view or text only,
// a label and a detail label under it, optionally dimming everything around.
// It fades in and out on the run loop's clock, can hide itself after a delay,
// and is taken out of its view when hidden if asked (always for those made by
// showAddedTo). While shown it takes the touches over its view's area unless
// user interaction is switched off. The box stands at its offset from the
// centre unless that is out of sight: then it moves just inside the overlay,
// and above the keyboard while one is up; a text too long for the room keeps
// the lines that fit.
//
// The app changes every overlay as it is made through the init hook, which
// runs before the overlay adds its own indicator and labels (so views the
// hook adds lie below them) and may set the label fonts.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Font.h"
#include "ui/Tip.h"
#include "ui/View.h"

namespace kv {

class ActivityIndicatorView;
class Label;

enum class ProgressOverlayMode { Indeterminate, Text, CustomView };

class ProgressOverlay : public View, public Tip {
    struct Private {};

  public:
    static constexpr double kAnimationDuration = 0.3;
    using InitHook = std::function<void(ProgressOverlay&)>;

    // Runs for every overlay made from now on; null removes it.
    static void setInitHook(InitHook hook);

    // An overlay covering `view`'s bounds, not yet added or shown.
    static std::shared_ptr<ProgressOverlay> make(View& view);
    // Makes one, adds it on top of `view` and shows it; it leaves `view` when hidden.
    static std::shared_ptr<ProgressOverlay> showAddedTo(View& view, bool animated);
    // Hides the overlay added last to `view` and takes it out; false when none.
    static bool hideFor(View& view, bool animated);
    // Hides (and takes out) every overlay of `view`; how many there were.
    static std::size_t hideAllFor(View& view, bool animated);
    // The overlay added last to `view` that is still shown, and all of them.
    static std::shared_ptr<ProgressOverlay> overlayFor(View& view);
    static std::vector<std::shared_ptr<ProgressOverlay>> allOverlaysFor(View& view);

    ProgressOverlay(Private, const Rect& frame);
    ~ProgressOverlay() override;

    ProgressOverlayMode mode() const { return mode_; }
    void setMode(ProgressOverlayMode mode);
    const std::string& labelText() const { return labelText_; }
    void setLabelText(std::string text);
    const std::string& detailsLabelText() const { return detailsText_; }
    void setDetailsLabelText(std::string text);
    // Bold system fonts at 16 and 12 points unless set.
    const Font& labelFont() const { return labelFont_; }
    void setLabelFont(const Font& font);
    const Font& detailsLabelFont() const { return detailsFont_; }
    void setDetailsLabelFont(const Font& font);
    const Color& labelColor() const { return labelColor_; }
    void setLabelColor(const Color& color);
    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view);

    // The box: black at 80% unless set.
    const Color& color() const { return color_; }
    void setColor(const Color& color);
    // Dims the whole area around the box, darker towards the edges.
    bool dimBackground() const { return dimBackground_; }
    void setDimBackground(bool dim);
    // Room between the box's edge and its content (20 unless set).
    double margin() const { return margin_; }
    void setMargin(double margin);
    // The box's offset from the centre.
    double xOffset() const { return xOffset_; }
    void setXOffset(double offset);
    double yOffset() const { return yOffset_; }
    void setYOffset(double offset);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    Size minSize() const { return minSize_; }
    void setMinSize(Size size);
    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool remove) { removeOnHide_ = remove; }

    void show(bool animated);
    void hide(bool animated);
    // Hides after `delay` seconds on the run loop's clock.
    void hide(bool animated, double delay);
    // Shown and not yet hiding.
    bool isShowing() const { return showing_; }

    // A text overlay is a tip: its label and details. A spinner's or a
    // custom view's box reads no tip words.
    std::string tipWords() const override;
    bool giveWay() override;

    // Where the box is, in the overlay's coordinates.
    Rect boxRect() const { return box_; }
    const std::shared_ptr<Label>& label() const { return label_; }
    const std::shared_ptr<Label>& detailsLabel() const { return detailsLabel_; }

    void layoutSubviews() override;
    void draw(cairo_t* cr, const Rect& dirty) override;

  private:
    Rect visibleArea() const;
    void setupContent();
    void updateIndicator();
    void done();

    ProgressOverlayMode mode_ = ProgressOverlayMode::Indeterminate;
    std::string labelText_;
    std::string detailsText_;
    Font labelFont_ = Font::boldSystem(16);
    Font detailsFont_ = Font::boldSystem(12);
    Color labelColor_ = Color::white();
    Color color_ = Color(0, 0, 0, 0.8);
    std::shared_ptr<ActivityIndicatorView> indicator_;
    std::shared_ptr<View> customView_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<Label> detailsLabel_;
    Rect box_;
    Size minSize_;
    double margin_ = 20;
    double xOffset_ = 0;
    double yOffset_ = 0;
    double cornerRadius_ = 10;
    std::uint64_t hideGeneration_ = 0;
    bool dimBackground_ = false;
    bool removeOnHide_ = false;
    bool showing_ = false;
};

}  // namespace kv

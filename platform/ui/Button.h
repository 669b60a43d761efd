// A push button: per-state title, attributed title, title colour, title shadow
// colour, image and background image, shown through its titleLabel and
// imageView subviews and placed by content and edge insets.
//
// Per-state values: a state without its own value uses the Normal state's
// (also for Selected | Highlighted and Disabled), as on the platform.
#pragma once

#include <map>
#include <memory>
#include <functional>
#include <optional>
#include <string>

#include "ui/Control.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {

// Custom draws only what it is given (white titles by default); System has
// tinted titles that fade while pressed.
enum class ButtonType { Custom, System };

class Button : public Control {
  public:
    explicit Button(ButtonType type = ButtonType::Custom);
    explicit Button(const Rect& frame, ButtonType type = ButtonType::Custom);

    ButtonType buttonType() const { return type_; }

    // A callback the owner attaches to find again in its action; the button
    // never calls it by itself.
    std::function<void()> actionBlock;

    // nullopt / nullptr removes the state's own value.
    void setTitle(std::optional<std::string> title, ControlState state = ControlState::Normal);
    void setAttributedTitle(std::optional<AttributedText> title, ControlState state = ControlState::Normal);
    void setTitleColor(std::optional<Color> color, ControlState state = ControlState::Normal);
    void setTitleShadowColor(std::optional<Color> color, ControlState state = ControlState::Normal);
    void setImage(ImagePtr image, ControlState state = ControlState::Normal);
    void setBackgroundImage(ImagePtr image, ControlState state = ControlState::Normal);

    // The value for a state, falling back to Normal's.
    std::optional<std::string> titleForState(ControlState state) const;
    std::optional<AttributedText> attributedTitleForState(ControlState state) const;
    // With the button type's defaults when no colour is set.
    Color titleColorForState(ControlState state) const;
    std::optional<Color> titleShadowColorForState(ControlState state) const;
    ImagePtr imageForState(ControlState state) const;
    ImagePtr backgroundImageForState(ControlState state) const;

    // The values for the current state. currentTitle is empty when there is none.
    std::string currentTitle() const;
    std::optional<AttributedText> currentAttributedTitle() const { return attributedTitleForState(state()); }
    Color currentTitleColor() const { return titleColorForState(state()); }
    ImagePtr currentImage() const { return imageForState(state()); }
    ImagePtr currentBackgroundImage() const { return backgroundImageForState(state()); }

    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    const EdgeInsets& contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    const EdgeInsets& titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(const EdgeInsets& insets);
    const EdgeInsets& imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(const EdgeInsets& insets);

    // Without a highlighted (disabled) image of their own, the image and the
    // background image are drawn darker while pressed (lighter and half
    // see-through while disabled, so a white picture shows it too).
    bool adjustsImageWhenHighlighted() const { return adjustsWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool on);
    bool adjustsImageWhenDisabled() const { return adjustsWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool on);

    // Placement, overridable: the image sits left of the title, the pair
    // aligned in the content rect; each rect then moves by its own insets.
    virtual Rect backgroundRectForBounds(const Rect& bounds) const;
    virtual Rect contentRectForBounds(const Rect& bounds) const;
    virtual Rect titleRectForContentRect(const Rect& contentRect) const;
    virtual Rect imageRectForContentRect(const Rect& contentRect) const;

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void draw(cairo_t* cr, const Rect& dirty) override;

  protected:
    void stateDidChange() override;

  private:
    enum class Adjustment { None, Darker, Lighter };
    template <class T>
    using PerState = std::map<unsigned, T>;

    void refresh();
    Size titleSize() const;
    Size imageSize() const;
    // How an image that falls back from another state is drawn now.
    Adjustment adjustmentFor(bool hasOwnValue) const;
    ImagePtr adjusted(const ImagePtr& image, Adjustment how) const;

    ButtonType type_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    PerState<std::string> titles_;
    PerState<AttributedText> attributedTitles_;
    PerState<Color> titleColors_;
    PerState<Color> titleShadowColors_;
    PerState<ImagePtr> images_;
    PerState<ImagePtr> backgroundImages_;
    EdgeInsets contentInsets_;
    EdgeInsets titleInsets_;
    EdgeInsets imageInsets_;
    bool adjustsWhenHighlighted_ = true;
    bool adjustsWhenDisabled_ = true;
    // Adjusted images by source (kept alive here, so the key stays unique).
    mutable std::map<std::pair<const Image*, int>, std::pair<ImagePtr, ImagePtr>> adjustedCache_;
};

}  // namespace kv

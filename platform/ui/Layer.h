// The drawn side of a view: geometry, background, rounded corners, border,
// shadow, contents image and extra sublayers (plain or gradient). Every view owns
// one layer (view->layer()); extra layers are shared objects added to it.
//
// A view's layer holds the view's geometry and visibility: frame, bounds,
// position (the view's centre), transform, opacity (alpha) and hidden are the
// same values seen from either side, and geometry set here goes through the
// view's setters (autoresizing, layout requests).
//
// The values set here are the model. The animation code (later) hooks in
// through AnimationHooks: it hears of every change of an animatable value and
// tells the renderer what to draw while an animation runs.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/Color.h"
#include "ui/Geometry.h"

typedef struct _cairo cairo_t;

namespace kv {

class View;
class Image;
class Layer;
class LayerAnimation;

enum class AnimatableProperty { Position, Bounds, Transform, Opacity, BackgroundColor };
using AnimatableValue = std::variant<Point, Rect, AffineTransform, double, Color>;

// What the renderer draws for a layer while it animates; unset fields draw
// the model value. `locations` is for gradient layers.
struct LayerPresentation {
    std::optional<Point> position;
    std::optional<Rect> bounds;
    std::optional<AffineTransform> transform;
    std::optional<double> opacity;
    std::optional<Color> backgroundColor;
    std::optional<std::vector<double>> locations;
};

// The seams of the animation code; both empty until it installs them.
struct AnimationHooks {
    // After each change of an animatable model value (also through the
    // owning view's setters), with the value before it.
    std::function<void(Layer&, AnimatableProperty, const AnimatableValue& oldValue)> didChange;
    // Asked by the renderer for each layer it draws; nullopt draws the model.
    std::function<std::optional<LayerPresentation>(const Layer&)> presentation;
    // As a layer is destroyed (its animations end unfinished).
    std::function<void(Layer&)> willDestroy;
};

class Layer {
  public:
    static void setAnimationHooks(AnimationHooks hooks);
    static const AnimationHooks& animationHooks();
    // The presentation for a layer now (nullopt without animations).
    static std::optional<LayerPresentation> presentationOf(const Layer& layer);

    Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    virtual ~Layer();

    // --- Geometry -------------------------------------------------------------
    // frame is derived from position, bounds size, anchor point and transform:
    // the box around the transformed bounds, placed so the anchor point sits at
    // `position` in the superlayer.
    const Rect& bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point position() const { return position_; }
    void setPosition(Point position);
    // In unit coordinates of the bounds; (0.5, 0.5) by default. Changing it
    // moves the frame, not the position.
    Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(Point anchor) { anchorPoint_ = anchor; }
    const AffineTransform& affineTransform() const { return transform_; }
    void setAffineTransform(const AffineTransform& t);
    Rect frame() const;
    // With a transform other than the identity the platform leaves this
    // undefined; here the frame's centre becomes the centre and the bounds
    // size is chosen so the transformed box has the frame's size where the
    // transform allows (scales, quarter turns); otherwise only the centre moves.
    void setFrame(const Rect& frame);
    // Siblings draw in ascending zPosition; equal ones in sublayer order.
    double zPosition() const { return zPosition_; }
    void setZPosition(double z) { zPosition_ = z; }
    // Maps this layer's own (bounds) coordinates into its superlayer's.
    AffineTransform transformToSuperlayer() const;
    // The same map for any values (the renderer uses it for presentations).
    static AffineTransform transformFor(const Rect& bounds, Point anchorPoint,
                                        const AffineTransform& transform, Point position);

    // --- Visibility -----------------------------------------------------------
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }

    // --- Look -------------------------------------------------------------------
    const Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& c);
    // Rounds the background and the border; clips contents, sublayers and
    // subviews only with masksToBounds.
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r) { cornerRadius_ = r; }
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool m) { masksToBounds_ = m; }
    // Drawn inside the bounds, above everything else of the layer.
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w) { borderWidth_ = w; }
    const Color& borderColor() const { return borderColor_; }
    void setBorderColor(const Color& c) { borderColor_ = c; }
    // On/off lengths in points (e.g. {4, 2}); empty draws a solid border.
    const std::vector<double>& borderDashPattern() const { return borderDash_; }
    void setBorderDashPattern(std::vector<double> pattern) { borderDash_ = std::move(pattern); }

    // Shown when shadowOpacity > 0: the shadow path, or else the (rounded)
    // bounds, filled in shadowColor, moved by shadowOffset and blurred by shadowRadius.
    const Color& shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& c) { shadowColor_ = c; }
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double o) { shadowOpacity_ = o; }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s) { shadowOffset_ = s; }
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double r) { shadowRadius_ = r; }
    const std::optional<Path>& shadowPath() const { return shadowPath_; }
    void setShadowPath(std::optional<Path> p) { shadowPath_ = std::move(p); }

    // An image drawn over the background, placed in the bounds by gravity.
    const std::shared_ptr<const Image>& contents() const { return contents_; }
    void setContents(std::shared_ptr<const Image> image) { contents_ = std::move(image); }
    ContentMode contentsGravity() const { return contentsGravity_; }
    void setContentsGravity(ContentMode g) { contentsGravity_ = g; }

    // A shape mask in the layer's coordinates: only what lies inside is drawn
    // (background, contents, sublayers and subviews alike).
    const std::optional<Path>& maskPath() const { return maskPath_; }
    void setMaskPath(std::optional<Path> p) { maskPath_ = std::move(p); }

    // --- Sublayers ----------------------------------------------------------------
    // Bottom to top; the layers of subviews are sublayers too, so an extra layer
    // can sit below or above a given subview.
    std::size_t sublayerCount() const { return children_.size(); }
    Layer* sublayerAt(std::size_t index) const { return children_[index].layer; }
    std::vector<Layer*> sublayers() const;
    Layer* superlayer() const { return superlayer_; }
    // The view whose layer this is; null for extra layers.
    View* view() const { return view_; }

    // Extra layers. Adding takes a layer out of its previous superlayer. An
    // index past the end appends; a sibling that is not a sublayer appends (above)
    // or puts it first (below).
    void addSublayer(const std::shared_ptr<Layer>& layer);
    void insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index);
    void insertSublayerBelow(const std::shared_ptr<Layer>& layer, const Layer* sibling);
    void insertSublayerAbove(const std::shared_ptr<Layer>& layer, const Layer* sibling);
    // For an extra layer. A view's layer leaves with its view (removeFromSuperview).
    void removeFromSuperlayer();

    // --- Keyed animations (Animation.h; defined with the animation code) -------
    // Adding under a key in use replaces that animation, which stops
    // unfinished; an empty key never replaces. The layer keeps the object:
    // set it up before adding.
    void addAnimation(std::shared_ptr<LayerAnimation> animation, const std::string& key = {});
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    std::shared_ptr<LayerAnimation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;

    // Own content of a layer class, drawn in the layer's coordinates after the
    // background and contents image (and clipped to the mask and corners).
    virtual void drawInContext(cairo_t* cr) const;

  private:
    friend class View;
    struct Child {
        std::shared_ptr<Layer> owned;  // extra layers; empty for a subview's layer
        Layer* layer;
    };

    void notify(AnimatableProperty property, const AnimatableValue& oldValue);
    std::size_t indexOfChild(const Layer* layer) const;
    void insertChild(std::size_t index, Child child);
    // Splits a frame into the bounds size and position that give it.
    void geometryForFrame(const Rect& frame, Size* size, Point* position) const;

    View* view_ = nullptr;
    Layer* superlayer_ = nullptr;
    std::vector<Child> children_;

    Rect bounds_;
    Point position_;
    Point anchorPoint_{0.5, 0.5};
    AffineTransform transform_;
    double zPosition_ = 0;
    double opacity_ = 1;
    bool hidden_ = false;

    Color backgroundColor_;
    double cornerRadius_ = 0;
    bool masksToBounds_ = false;
    double borderWidth_ = 0;
    Color borderColor_ = Color::black();
    std::vector<double> borderDash_;
    Color shadowColor_ = Color::black();
    double shadowOpacity_ = 0;
    Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    std::optional<Path> shadowPath_;
    std::shared_ptr<const Image> contents_;
    ContentMode contentsGravity_ = ContentMode::ScaleToFill;
    std::optional<Path> maskPath_;
};

// A linear gradient filling the layer's bounds (inside its mask path, if any).
class GradientLayer : public Layer {
  public:
    const std::vector<Color>& colors() const { return colors_; }
    void setColors(std::vector<Color> colors) { colors_ = std::move(colors); }
    // Stops 0..1, one per colour; otherwise (e.g. empty) the colours spread evenly.
    const std::vector<double>& locations() const { return locations_; }
    void setLocations(std::vector<double> locations) { locations_ = std::move(locations); }
    // In unit coordinates of the bounds; top to bottom by default.
    Point startPoint() const { return start_; }
    void setStartPoint(Point p) { start_ = p; }
    Point endPoint() const { return end_; }
    void setEndPoint(Point p) { end_ = p; }

    void drawInContext(cairo_t* cr) const override;

  private:
    std::vector<Color> colors_;
    std::vector<double> locations_;
    Point start_{0.5, 0};
    Point end_{0.5, 1};
};

}  // namespace kv

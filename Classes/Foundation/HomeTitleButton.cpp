/*
 * Plays a press effect on touch down: an animation shrinks the button to 85 %, and its completion
 * brings the old size back whether or not the finger has lifted, as touchUp does nothing. Both
 * constructors go through commonInit, which sets the shadow path and hooks up the touches.
 */
#include "Foundation/HomeTitleButton.h"

namespace kv {

HomeTitleButton::HomeTitleButton() {
    commonInit();
}

HomeTitleButton::HomeTitleButton(const Rect& frame) : Button(frame) {
    commonInit();
}

std::shared_ptr<HomeTitleButton> HomeTitleButton::initWithFrame(const Rect& frame) {
    return std::make_shared<HomeTitleButton>(frame);
}

void HomeTitleButton::commonInit() {
    enableShadow();
    // Actions run only while the button is alive, so capturing this is safe.
    addTarget([this](Control& sender) { touchDown(sender); }, ControlEvents::TouchDown);
    addTarget([this](Control&) { touchUp(); }, ControlEvents::TouchUpInside | ControlEvents::TouchUpOutside);
}

void HomeTitleButton::enableShadow() {
    layer()->setMasksToBounds(false);
    layer()->setShadowPath(Path::rect(bounds()));
}

void HomeTitleButton::disableShadow() {
    layer()->setShadowColor(Color::clear());
}

void HomeTitleButton::layoutSubviews() {
    Button::layoutSubviews();
    // disableShadow clears the colour but leaves the path, so the path still follows the bounds
    // after it.
    if (layer()->shadowPath()) layer()->setShadowPath(Path::rect(bounds()));
}

// Changing the anchor alone would shift the view, so the layer position moves by the same
// distance, measured through the transform. For an untransformed 100 x 40 view, going from (0, 0)
// to (0.5, 0.5) adds (50, 20) to the position.
void HomeTitleButton::setAnchorPoint(Point point, View& view) {
    const Size size = view.bounds().size;
    const Point oldAnchor = view.layer()->anchorPoint();
    Point newPoint = view.transform().apply(Point{size.width * point.x, size.height * point.y});
    Point oldPoint = view.transform().apply(Point{size.width * oldAnchor.x, size.height * oldAnchor.y});
    const Point origin = view.transform().apply(Point{0, 0});
    newPoint = {newPoint.x - origin.x, newPoint.y - origin.y};
    oldPoint = {oldPoint.x - origin.x, oldPoint.y - origin.y};
    Point position = view.layer()->position();
    position.x += newPoint.x - oldPoint.x;
    position.y += newPoint.y - oldPoint.y;
    view.layer()->setPosition(position);
    view.layer()->setAnchorPoint(point);
}

void HomeTitleButton::touchDown(Control& sender) {
    originalSize = sender.layer()->frame().size;
    originalCenter = sender.center();
    setAnchorPoint({0.5, 0.5}, sender);
    // The completion runs later: another press may have overwritten the members by then, and the
    // view may be gone, hence the local copies and the weak pointer.
    const Size size = originalSize;
    const Point center = originalCenter;
    std::weak_ptr<View> weak = sender.weak_from_this();
    View::animate(
        kPressDuration,
        [&sender, size, center] {
            sender.layer()->setZPosition(0);
            const Rect f = sender.frame();
            // setCenter then overrides the origin, so only the size lasts: 100 x 40 becomes 85 x
            // 34.
            sender.setFrame(Rect(f.origin.x * 1.2, f.origin.y * 1.2, size.width * 0.85, size.height * 0.85));
            sender.setCenter(center);
        },
        [weak, size, center](bool) {
            if (auto view = weak.lock()) {
                const Rect f = view->frame();
                view->setFrame(Rect(f.origin, size));
                view->setCenter(center);
            }
        });
}

}  // namespace kv

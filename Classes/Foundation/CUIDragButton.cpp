/*
 * Moves a tile with the finger and keeps track of which side of a dividing line it is on. Each pan
 * event goes to drag, which shifts the tile by the finger's last step and, when its centre crosses
 * downLineY, flips location and has the delegate rearrange the groups. On release the tile glides
 * to the slot in lastCenter or, if it has none, the delegate is asked to add it to the group
 * location names. The owner must set downLineY and delegate, as creation does not.
 */
#include "Foundation/CUIDragButton.h"

#include <limits>

#include "Foundation/CUserInfoDTO.h"
#include "ui/Animation.h"
#include "ui/Font.h"
#include "ui/Label.h"

namespace kv {

namespace {

Color tileTitleGrey() {
    return Color::rgb(66, 66, 66);
}

}  // namespace

// A reference of (100, 100) gives a tile at (64, 80), 68 by 37.
Rect CUIDragButton::slotFrame(Point reference) {
    return {reference.x - kSlotOffsetX, reference.y - kSlotOffsetY, kTileWidth, kTileHeight};
}

std::shared_ptr<CUIDragButton> CUIDragButton::initWithFrame(const Rect& frame, ImagePtr image, View* inView,
                                                            const std::string& title,
                                                            const std::string& type) {
    auto button = std::make_shared<CUIDragButton>();
    button->setFrame(frame);
    button->lastCenter = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
    // Held as a plain pointer, so the view must outlive every drag of this tile.
    button->followView_ = inView;
    button->setBackgroundImage(std::move(image));
    button->setTitle(title);
    button->setTitleColor(tileTitleGrey(), ControlState::Highlighted);
    button->titleLabel()->setFont(Font::system(15));
    button->title = title;
    button->type = type;
    // The button keeps the recognizer and with it this closure; a strong pointer here would keep
    // the button alive forever.
    std::weak_ptr<CUIDragButton> weak = button;
    button->addGestureRecognizer(std::make_shared<PanGestureRecognizer>([weak](GestureRecognizer& sender) {
        auto self = weak.lock();
        auto* pan = dynamic_cast<PanGestureRecognizer*>(&sender);
        if (self && pan) self->drag(*pan);
    }));
    return button;
}

void CUIDragButton::drag(PanGestureRecognizer& recognizer) {
    if (auto info = CUserInfoDTO::instance()) info->setBtnPushStats(Value("0"));
    // Measured in followView_ because the tile itself moves: in its own coordinates the finger
    // would seem to stand still.
    const Point p = recognizer.locationInView(followView_);
    switch (recognizer.state()) {
        case GestureState::Began:
            setAlpha(1);
            lastPoint_ = p;
            setBackgroundImage(Image::named("home_item_titlewhite"));
            setTitleColor(tileTitleGrey(), ControlState::Highlighted);
            break;
        case GestureState::Changed: {
            const auto dx = static_cast<float>(p.x - lastPoint_.x);
            const auto dy = static_cast<float>(p.y - lastPoint_.y);
            setCenter({center().x + dx, center().y + dy});
            const Point c = center();
            const Rect moved(c.x + dx - kSlotOffsetX, c.y + dy - kSlotOffsetY, kTileWidth, kTileHeight);
            // Testing location as well makes each crossing report once, not at every move. With
            // downLineY 200, a centre at 200 counts as above and 201 as below. lastCenter is
            // cleared and location set before the delegate is called, so it sees the tile already
            // on its new side.
            if (c.y <= static_cast<double>(downLineY) && location == 1) {
                lastCenter = {0, 0};
                location = 0;
                if (delegate) delegate->arrangeDownButtonsWithButton(*this, false);
                View::animate(0.2, [this, moved] { setFrame(moved); });
            } else if (c.y > static_cast<double>(downLineY) && location == 0) {
                lastCenter = {0, 0};
                location = 1;
                if (delegate) {
                    delegate->arrangeUpButtonsWithButton(*this, false);
                    delegate->setDownButtonsFrameWithAnimate(true, *this);
                }
                View::animate(0.2, [this, moved] { setFrame(moved); });
            }
            // The next step is measured from here. A finger at 100, 110, then 125 moves the tile
            // by 10 and 15; without this the second step would be 25.
            lastPoint_ = p;
            if (delegate) delegate->checkLocationOfOthersWithButton(*this);
            break;
        }
        case GestureState::Ended: {
            stopShake();
            setAlpha(1);
            // With any other location the tile stays where it was dropped.
            if (location != 0 && location != 1) break;
            std::weak_ptr<View> weak = weak_from_this();
            View::animate(
                0.5,
                [this] {
                    // Only x is tested, so a slot whose x is 0 counts as none.
                    if (lastCenter.x != 0) {
                        setFrame(slotFrame(lastCenter));
                    } else if (delegate) {
                        if (location == 1)
                            delegate->arrangeDownButtonsWithButton(*this, true);
                        else
                            delegate->arrangeUpButtonsWithButton(*this, true);
                    }
                },
                [weak](bool) {
                    // The tile may be gone when the half second is over, hence the weak pointer.
                    if (auto self = std::dynamic_pointer_cast<CUIDragButton>(weak.lock()))
                        self->setBackgroundImage(Image::named("home_item_titlewhite"));
                });
            break;
        }
        case GestureState::Cancelled:
        case GestureState::Failed:
            stopShake();
            setAlpha(1);
            break;
        default:
            break;
    }
}

void CUIDragButton::startShake() {
    auto shake = BasicAnimation::make("transform");
    // Rocks 0.1 radians to either side of the tile's present transform, so an already transformed
    // tile keeps its pose. One swing there and back takes 0.16 seconds, and the huge repeat count
    // keeps it going until stopShake removes it by the same key.
    const AffineTransform current = transform();
    shake->fromValue = current.rotated(-0.1);
    shake->toValue = current.rotated(0.1);
    shake->duration = 0.08;
    shake->autoreverses = true;
    shake->repeatCount = std::numeric_limits<float>::max();
    layer()->addAnimation(shake, kShakeKey);
}

void CUIDragButton::stopShake() {
    layer()->removeAnimation(kShakeKey);
}

}  // namespace kv

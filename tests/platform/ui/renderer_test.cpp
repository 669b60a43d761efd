// The renderer, probed pixel by pixel at scale 2, and PNG output that a person
// can look at (under $KV_TEST_OUTPUT/ui, else ./test-output/ui).
#include <gtest/gtest.h>

#include <numbers>

#include "UiTestSupport.h"
#include "foundation/FileManager.h"
#include "media/ImageCodec.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/Renderer.h"
#include "ui/SegmentedControl.h"
#include "ui/Switch.h"

namespace kv {
namespace {

using testing::kBlack;
using testing::kBlue;
using testing::kClear;
using testing::kRed;
using testing::kWhite;
using testing::outputPath;
using testing::pixelIs;
using testing::UiTest;

// Builds small trees of views and layers, renders them to bitmaps and checks the colours of chosen
// pixels. Trees are laid out in points but probes are in device pixels; at the default scale of 2,
// point (10, 20) starts at pixel (20, 40). Most tests use a white 100-point root, giving a
// 200-pixel picture in which white means nothing was drawn, while a view rendered alone leaves
// clear pixels instead. A bitmap is a picture of one moment, so after changing the tree a test
// renders again.
class RendererTest : public UiTest {
  protected:
    // A white 100 x 100 root.
    std::shared_ptr<View> root() {
        auto v = std::make_shared<View>(Rect(0, 0, 100, 100));
        v->setBackgroundColor(Color::white());
        return v;
    }
    static std::shared_ptr<View> box(const Rect& frame, const Color& color) {
        auto v = std::make_shared<View>(frame);
        v->setBackgroundColor(color);
        return v;
    }
    // Pixels in a device rectangle that differ from `background`.
    static int countOther(const Bitmap& b, PixelRect r, Rgba8 background) {
        int n = 0;
        // The right and bottom ends are excluded: {0, 0, 100, 100} covers pixels 0 to 99 each way,
        // which is the top-left quarter of the usual root.
        for (int y = r.y; y < r.y + r.height; ++y) {
            for (int x = r.x; x < r.x + r.width; ++x) {
                // The tolerance of 16 keeps slight differences in shade from counting as ink.
                if (!testing::near(b.colorAt(x, y), background, 16)) ++n;
            }
        }
        return n;
    }
};

TEST_F(RendererTest, ASquareLandsAtTwiceItsCoordinates) {
    auto r = root();
    // Points 10 to 40 across and 20 to 60 down become pixels 20 to 79 and 40 to 119, so the probes
    // below sit on the last pixels inside and the first ones outside.
    r->addSubview(box(Rect(10, 20, 30, 40), Color::red()));
    Bitmap b = renderView(*r);
    ASSERT_EQ(b.width(), 200);
    ASSERT_EQ(b.height(), 200);
    EXPECT_TRUE(pixelIs(b, 20, 40, kRed));                  // top-left pixel of the square
    EXPECT_TRUE(pixelIs(b, 79, 119, kRed));                 // bottom-right pixel
    EXPECT_TRUE(pixelIs(b, 19, 40, kWhite));                // just left
    EXPECT_TRUE(pixelIs(b, 80, 119, kWhite));               // just right
    EXPECT_TRUE(pixelIs(b, 20, 120, kWhite));               // just below
    EXPECT_TRUE(pixelIs(renderView(*r, 1), 10, 20, kRed));  // the scale is a choice
}

TEST_F(RendererTest, HiddenAndTransparentViewsDrawNothing) {
    auto r = root();
    auto hidden = box(Rect(0, 0, 50, 50), Color::red());
    hidden->setHidden(true);
    // Blue differs from both the white root and the red parent, so drawing it would show up in the
    // count for the top-left quarter.
    hidden->addSubview(box(Rect(0, 0, 10, 10), Color::blue()));  // nor do its subviews
    auto faded = box(Rect(50, 50, 50, 50), Color::red());
    faded->setAlpha(0);
    auto half = box(Rect(0, 50, 50, 50), Color::black());
    half->setAlpha(0.5);
    r->addSubview(hidden);
    r->addSubview(faded);
    r->addSubview(half);
    Bitmap b = renderView(*r);
    EXPECT_EQ(countOther(b, {0, 0, 100, 100}, kWhite), 0);
    EXPECT_EQ(countOther(b, {100, 100, 100, 100}, kWhite), 0);
    // Half black over white is 255 x 0.5 = 127.5, hence 128 with a tolerance of 2 for rounding.
    EXPECT_TRUE(pixelIs(b, 50, 150, Rgba8{128, 128, 128, 255}, 2));

    // Hiding the view rendered itself gives an empty (transparent) picture.
    r->setHidden(true);
    Bitmap none = renderView(*r);
    EXPECT_EQ(countOther(none, {0, 0, 200, 200}, kClear), 0);
}

TEST_F(RendererTest, OpacityAppliesToTheGroupNotEachLayer) {
    // A red parent with a red child, both in a half-transparent group: one even pink.
    auto r = root();
    auto parent = box(Rect(0, 0, 50, 50), Color::red());
    parent->addSubview(box(Rect(10, 10, 20, 20), Color::red()));
    parent->setAlpha(0.5);
    r->addSubview(parent);
    Bitmap b = renderView(*r);
    EXPECT_TRUE(pixelIs(b, 4, 4, Rgba8{255, 128, 128, 255}, 2));
    // This pixel is point (20, 20), where parent and child overlap. Blending the group once gives
    // green and blue of 255 x 0.5 = 128; blending each view separately would halve them again to
    // about 64 and show a darker square.
    EXPECT_TRUE(pixelIs(b, 40, 40, Rgba8{255, 128, 128, 255}, 2));
}

TEST_F(RendererTest, RoundedCornersLeaveTheCornersClear) {
    auto disc = box(Rect(0, 0, 40, 40), Color::red());
    // A radius of half the side turns the square into a disc centred on pixel (40, 40) with a
    // radius of 40 pixels. Pixel (1, 1) is about 54 pixels from that centre, so it must stay
    // clear.
    disc->layer()->setCornerRadius(20);
    Bitmap b = renderView(*disc);
    EXPECT_TRUE(pixelIs(b, 1, 1, kClear));
    EXPECT_TRUE(pixelIs(b, 78, 78, kClear));
    EXPECT_TRUE(pixelIs(b, 40, 40, kRed));
    EXPECT_TRUE(pixelIs(b, 40, 1, kRed));  // the middle of the top edge
}

TEST_F(RendererTest, ClippingFollowsClipsToBoundsAndRoundedMasks) {
    for (bool clips : {false, true}) {
        SCOPED_TRACE(clips ? "clipping" : "not clipping");
        auto r = root();
        auto frame = box(Rect(10, 10, 40, 40), Color::white());
        frame->setClipsToBounds(clips);
        frame->layer()->setCornerRadius(clips ? 20 : 0);
        // The frame is in the parent's coordinates, so in the root the child spans points 0 to 60
        // while the parent spans only 10 to 50.
        frame->addSubview(box(Rect(-10, -10, 60, 60), Color::red()));  // bigger than its parent
        r->addSubview(frame);
        Bitmap b = renderView(*r);
        EXPECT_TRUE(pixelIs(b, 10, 10, clips ? kWhite : kRed));  // outside the parent
        // Pixel (22, 22) is about point (11, 11): inside the parent's square, but about 27 points
        // from its centre at (30, 30), so beyond the 20-point radius. Only a mask that follows the
        // rounded shape hides the child here.
        EXPECT_TRUE(pixelIs(b, 22, 22, clips ? kWhite : kRed));  // in its rounded-off corner
        EXPECT_TRUE(pixelIs(b, 60, 60, kRed));                   // inside
    }
}

TEST_F(RendererTest, TransformsTurnTheDrawing) {
    auto r = root();
    auto bar = box(Rect(30, 45, 40, 10), Color::red());                  // a flat bar at the centre...
    // The turn is about the bar's centre, (50, 50), so 40 x 10 becomes 10 x 40: points 45 to 55
    // across and 30 to 70 down. The last probe, at point (32, 50), lay on the flat bar and must
    // now be white.
    bar->setTransform(AffineTransform::rotation(std::numbers::pi / 2));  // ...stood upright
    r->addSubview(bar);
    Bitmap b = renderView(*r);
    EXPECT_TRUE(pixelIs(b, 100, 64, kRed));    // 18 points above the centre
    EXPECT_TRUE(pixelIs(b, 100, 136, kRed));   // 18 below
    EXPECT_TRUE(pixelIs(b, 64, 100, kWhite));  // 18 left: off the upright bar
}

TEST_F(RendererTest, BorderShadowAndGradient) {
    auto r = root();
    auto framed = box(Rect(10, 10, 30, 30), Color::white());
    // The border is drawn inward from the frame's edge, here over points 10 to 12, or pixels 20 to
    // 23.
    framed->layer()->setBorderWidth(2);
    framed->layer()->setBorderColor(Color::blue());
    auto shadowed = box(Rect(60, 10, 30, 30), Color::white());
    shadowed->layer()->setShadowOpacity(1);
    shadowed->layer()->setShadowColor(Color::black());
    shadowed->layer()->setShadowOffset(Size{0, 5});
    // No blur gives a hard-edged copy of the box moved 5 points down. Only its lowest strip shows,
    // points 40 to 45 or pixels 80 to 89, and the probe at 84 falls in it.
    shadowed->layer()->setShadowRadius(0);
    auto gradient = std::make_shared<GradientLayer>();
    gradient->setFrame(Rect(10, 60, 80, 30));
    // With no start or end point set, the colours run from top to bottom. The probes lie one pixel
    // in from each end of rows 120 to 179, where a little of the other colour is already mixed in,
    // hence the tolerance of 20.
    gradient->setColors({Color::red(), Color::blue()});
    r->addSubview(framed);
    r->addSubview(shadowed);
    r->layer()->addSublayer(gradient);
    Bitmap b = renderView(*r);
    EXPECT_TRUE(pixelIs(b, 21, 40, kBlue));        // in the 2-point border
    EXPECT_TRUE(pixelIs(b, 30, 40, kWhite));       // inside it
    EXPECT_TRUE(pixelIs(b, 150, 84, kBlack));      // the shadow below the box
    EXPECT_TRUE(pixelIs(b, 150, 50, kWhite));      // the box over its shadow
    EXPECT_TRUE(pixelIs(b, 100, 121, kRed, 20));   // gradient top
    EXPECT_TRUE(pixelIs(b, 100, 178, kBlue, 20));  // gradient bottom
}

TEST_F(RendererTest, ABlurredShadowFadesOut) {
    auto r = root();
    auto card = box(Rect(30, 30, 40, 40), Color::white());
    card->layer()->setShadowOpacity(1);
    card->layer()->setShadowOffset(Size{0, 0});
    card->layer()->setShadowRadius(4);
    r->addSubview(card);
    Bitmap b = renderView(*r);
    // The card's left edge is at pixel 60, so these samples lie about 1 and 5 points outside it.
    // Only their order and a visible darkening are checked, which leaves the exact blur curve
    // free.
    Rgba8 nearEdge = b.colorAt(58, 100), farther = b.colorAt(50, 100);
    EXPECT_LT(nearEdge.r, 250);
    EXPECT_GT(farther.r, nearEdge.r);
}

TEST_F(RendererTest, ExtraLayersDrawInTheirPlaceAmongSubviews) {
    auto r = root();
    auto picture = box(Rect(20, 20, 40, 40), Color::red());
    r->addSubview(picture);
    auto under = std::make_shared<Layer>();
    under->setFrame(Rect(30, 30, 40, 40));
    under->setBackgroundColor(Color::blue());
    // Subviews' layers and bare layers share one drawing order, so a layer can be placed relative
    // to a view's layer. Point (50, 50) lies in both squares and point (65, 65) only in the blue
    // one.
    r->layer()->insertSublayerBelow(under, picture->layer());
    Bitmap b = renderView(*r);
    EXPECT_TRUE(pixelIs(b, 100, 100, kRed));   // overlap: the picture is on top
    EXPECT_TRUE(pixelIs(b, 130, 130, kBlue));  // the layer shows beside it

    // The z position outranks the order of insertion, so the layer comes to the front without
    // being moved in the list.
    under->setZPosition(1);  // now it rises above
    EXPECT_TRUE(pixelIs(renderView(*r), 100, 100, kBlue));
}

TEST_F(RendererTest, AnimationHooksHearChangesAndDrawPresentations) {
    struct Change {
        const Layer* layer;
        AnimatableProperty property;
        AnimatableValue old;
    };
    std::vector<Change> changes;
    const Layer* animated = nullptr;
    AnimationHooks hooks;
    hooks.didChange = [&](Layer& l, AnimatableProperty p, const AnimatableValue& old) {
        changes.push_back(Change{&l, p, old});
    };
    hooks.presentation = [&](const Layer& l) -> std::optional<LayerPresentation> {
        // No presentation means the layer is drawn from its own values. The pointer is null until
        // the report checks are over, so until then this holds for every layer.
        if (&l != animated) return std::nullopt;
        LayerPresentation p;
        p.position = Point{75, 75};  // drawn half-way elsewhere
        return p;
    };
    // The hooks are shared by all layers and capture this test's locals by reference, so they must
    // be removed before the test returns.
    Layer::setAnimationHooks(hooks);

    auto r = root();
    auto square = box(Rect(0, 0, 50, 50), Color::red());
    r->addSubview(square);
    // Building the tree may already have reported changes; only those made from here on are
    // counted.
    changes.clear();
    // The size stays the same, so only the position is reported. It is the centre that moves, from
    // (25, 25) to (35, 25), and the old value is what the hook receives.
    square->setFrame(Rect(10, 0, 50, 50));  // moves only
    square->setAlpha(0.5);
    square->setAlpha(0.5);  // no change, no report
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].property, AnimatableProperty::Position);
    EXPECT_EQ(std::get<Point>(changes[0].old), (Point{25, 25}));
    EXPECT_EQ(changes[1].property, AnimatableProperty::Opacity);
    EXPECT_EQ(std::get<double>(changes[1].old), 1.0);
    // Full opacity again, so the rendered square can be compared with pure red.
    square->setAlpha(1);

    // From here the square is drawn centred on (75, 75), covering pixels 100 to 199 each way. Its
    // model frame still covers pixel (40, 40), which must therefore show the white root.
    animated = square->layer();
    Bitmap b = renderView(*r);
    Layer::setAnimationHooks({});
    EXPECT_TRUE(pixelIs(b, 150, 150, kRed));       // at the presented place
    EXPECT_TRUE(pixelIs(b, 40, 40, kWhite));       // not at the model's
    EXPECT_EQ(square->center(), (Point{35, 25}));  // the model is untouched
}

TEST_F(RendererTest, PatternColoursTile) {
    Bitmap tile(2, 2, kWhite);
    // One black pixel in a 2 x 2 tile makes every pixel with even x and even y black. At scale 1 a
    // tile pixel is a device pixel, so (8, 8) is black after four repeats and (1, 0) is white.
    tile.fillRect({0, 0, 1, 1}, kBlack);
    auto v = box(Rect(0, 0, 10, 10), Color::pattern(Image::fromBitmap(tile)));
    Bitmap b = renderView(*v, 1);
    EXPECT_TRUE(pixelIs(b, 0, 0, kBlack));
    EXPECT_TRUE(pixelIs(b, 1, 0, kWhite));
    EXPECT_TRUE(pixelIs(b, 8, 8, kBlack));
}

TEST_F(RendererTest, ACJKLabelDrawsInsideItsFrameOnly) {
    auto r = root();
    auto label = std::make_shared<Label>(Rect(10, 30, 80, 30));
    label->setFont(Font::named("FZLTXHJW--GB1-0", 17));
    label->setText("暂无数据");
    r->addSubview(label);
    Bitmap b = renderView(*r);
    // The label's frame in device pixels: points 10 to 90 across and 30 to 60 down, doubled.
    int inside = countOther(b, {20, 60, 160, 60}, kWhite);
    // The frame holds 160 x 60 = 9600 pixels, so 400 is a low bar: it shows that glyphs were drawn
    // without fixing their exact shapes.
    EXPECT_GT(inside, 400);
    EXPECT_EQ(countOther(b, {0, 0, 200, 60}, kWhite), 0);
    EXPECT_EQ(countOther(b, {0, 120, 200, 80}, kWhite), 0);

    // Centred vertically: as much ink above the middle as below, roughly.
    int above = countOther(b, {20, 60, 160, 30}, kWhite);
    int below = countOther(b, {20, 90, 160, 30}, kWhite);
    // The two halves add up to the whole, so these bounds together keep the upper share between 40
    // and 70 percent. That leaves room for glyphs whose ink is not spread evenly.
    EXPECT_GT(above, 0.4 * inside);
    EXPECT_GT(below, 0.3 * inside);
}

TEST_F(RendererTest, ButtonsDrawTheirStateAndDarkenWhenPressed) {
    auto r = root();
    auto button = std::make_shared<Button>(Rect(0, 0, 100, 40));
    button->setBackgroundImage(Image::withColor(Color::white()), ControlState::Normal);
    r->addSubview(button);
    Bitmap normal = renderView(*r);
    // Only the normal state has an image so far, so the pressed button falls back to it and
    // darkens it: white drops below 200 at the button's centre.
    button->setHighlighted(true);
    Bitmap pressed = renderView(*r);
    EXPECT_TRUE(pixelIs(normal, 100, 40, kWhite));
    EXPECT_LT(pressed.colorAt(100, 40).r, 200);
    // The button is still highlighted, so the new image takes effect at the next render.
    button->setBackgroundImage(Image::withColor(Color::red()), ControlState::Highlighted);
    EXPECT_TRUE(pixelIs(renderView(*r), 100, 40, kRed));  // its own image: not darkened
}

TEST_F(RendererTest, SnapshotsWritePNGsThatDecodeBack) {
    // A small screen: the look of a list row and the basic controls.
    auto screen = std::make_shared<View>(Rect(0, 0, 320, 568));
    screen->setBackgroundColor(Color::rgb(245, 240, 235));
    auto row = std::make_shared<View>(Rect(0, 20, 320, 150));
    row->setBackgroundColor(Color::white());
    auto picture = std::make_shared<ImageView>(Rect(10, 10, 100, 100));
    picture->setImage(Image::withColor(Color::rgb(126, 158, 46), Size{10, 10}));
    picture->layer()->setBorderWidth(3);
    picture->layer()->setBorderColor(Color::white());
    auto shadow = std::make_shared<Layer>();
    shadow->setFrame(picture->frame());
    // The path is in the shadow layer's own coordinates, so it starts at (0, 0) although the
    // layer's frame matches the picture's. The layer has no background and adds only the shadow.
    shadow->setShadowPath(Path::rect(Rect(0, 0, 100, 100)));
    shadow->setShadowOffset(Size{0, 1.5});
    shadow->setShadowColor(Color::lightGray());
    shadow->setShadowOpacity(1);
    shadow->setShadowRadius(1.5);
    row->addSubview(picture);
    // The picture has to be in the row already, since its layer is the sibling this one is placed
    // below.
    row->layer()->insertSublayerBelow(shadow, picture->layer());
    auto title = std::make_shared<Label>(Rect(120, 10, 190, 22));
    title->setFont(Font::boldSystem(16));
    title->setText("九成新的自行车，送给需要的人");
    auto story = std::make_shared<Label>(Rect(120, 36, 190, 60));
    story->setFont(Font::named("FZLTXHJW--GB1-0", 13));
    story->setTextColor(Color::darkGray());
    // Zero means no limit on lines, so the text wraps as far as the frame allows.
    story->setNumberOfLines(0);
    story->setText("搬家带不走，车况良好，刹车灵敏。😀 Pick-up only.");
    auto badge = std::make_shared<Label>(Rect(120, 110, 60, 16));
    badge->setText("信用: 95'");
    badge->setFont(Font::system(12));
    badge->setTextAlignment(TextAlignment::Center);
    badge->setTextColor(Color::rgb(134, 158, 41));
    badge->layer()->setCornerRadius(8);
    badge->layer()->setBorderWidth(1);
    badge->layer()->setBorderColor(Color::rgb(134, 158, 41));
    row->addSubview(title);
    row->addSubview(story);
    row->addSubview(badge);
    screen->addSubview(row);

    auto button = std::make_shared<Button>(Rect(20, 200, 130, 40));
    button->setTitle("立即申请");
    button->setBackgroundImage(Image::withColor(Color::rgb(232, 58, 22)));
    button->layer()->setCornerRadius(6);
    // The background image is square-cornered; clipping is what makes it follow the 6-point
    // corners.
    button->setClipsToBounds(true);
    auto system = std::make_shared<Button>(Rect(170, 200, 130, 40), ButtonType::System);
    system->setTitle("取消分享");
    auto toggle = std::make_shared<Switch>(Rect(20, 260, 0, 0));
    toggle->setOn(true);
    auto segments =
        std::make_shared<SegmentedControl>(std::vector<SegmentedControl::Item>{"全部", "物品", "求助"});
    segments->setFrame(Rect(90, 261, 210, 29));
    segments->setSelectedSegmentIndex(1);
    auto pages = std::make_shared<PageControl>(Rect(0, 300, 320, 37));
    pages->setNumberOfPages(4);
    pages->setCurrentPage(1);
    pages->setPageIndicatorTintColor(Color::lightGray());
    pages->setCurrentPageIndicatorTintColor(Color::rgb(232, 58, 22));
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    spinner->setCenter(Point{160, 370});
    spinner->startAnimating();
    auto gradientHost = std::make_shared<View>(Rect(20, 400, 280, 60));
    auto gradient = std::make_shared<GradientLayer>();
    gradient->setFrame(gradientHost->bounds());
    gradient->setColors({Color::rgb(255, 208, 0), Color::rgb(232, 58, 22)});
    // Start and end are fractions of the layer's size, so these two points at half height run the
    // colours from left to right.
    gradient->setStartPoint(Point{0, 0.5});
    gradient->setEndPoint(Point{1, 0.5});
    // A radius of 30 is half the host's height of 60, which gives the strip fully round ends.
    gradient->setMaskPath(Path::roundedRect(gradientHost->bounds(), 30));
    gradientHost->layer()->addSublayer(gradient);
    auto dashed = std::make_shared<Label>(Rect(20, 480, 120, 30));
    dashed->setText("面交");
    dashed->setTextAlignment(TextAlignment::Center);
    dashed->layer()->setBorderWidth(1);
    dashed->layer()->setBorderColor(Color::rgb(232, 58, 22));
    dashed->layer()->setBorderDashPattern({4, 2});
    dashed->layer()->setCornerRadius(15);
    for (auto v : std::vector<std::shared_ptr<View>>{button, system, toggle, segments, pages, spinner,
                                                     gradientHost, dashed}) {
        screen->addSubview(v);
    }

    const std::string path = outputPath("snapshot_screen.png");
    Status written = renderToPNG(*screen, path);
    // Later steps read this file and use the decoded result, so each one stops the test on failure
    // instead of going on without data.
    ASSERT_TRUE(written.ok()) << written.error().localizedDescription;
    Result<Bytes> bytes = FileManager::readBytes(path);
    ASSERT_TRUE(bytes.ok());
    Result<DecodedImage> decoded = decodeImage(*bytes);
    ASSERT_TRUE(decoded.ok());
    // The screen of 320 x 568 points at scale 2 gives 640 x 1136 pixels.
    EXPECT_EQ(decoded->bitmap.width(), 640);
    EXPECT_EQ(decoded->bitmap.height(), 1136);

    ImagePtr shot = snapshot(*row);
    ASSERT_TRUE(shot);
    // A snapshot reports its size in points and carries its scale separately, so the row's 320 x
    // 150 is not doubled here.
    EXPECT_EQ(shot->size(), (Size{320, 150}));
    EXPECT_EQ(shot->scale(), 2);

    auto empty = std::make_shared<View>();
    // A view made without a frame has no area to draw, and rendering it must return an error
    // rather than report success.
    EXPECT_FALSE(renderToPNG(*empty, outputPath("empty.png")).ok());
}

}  // namespace
}  // namespace kv

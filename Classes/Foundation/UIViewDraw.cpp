/*
 * Builds ready-configured controls and applies a few shared looks to existing views. The functions
 * keep no state between calls: each factory creates a control, sets it up and hands it back to the
 * caller. Pictures are looked up by name through imageWithName(), which yields null for a missing
 * one, and most image buttons then take their size from the normal picture. Bar button factories
 * wrap such a button in an item, some of them pairing it with a separator line. Factories that
 * accept a handler run it last, so the caller can override the defaults.
 */
#include "Foundation/UIViewDraw.h"

#include "Foundation/CustomedSegmentedControl.h"
#include "Foundation/PlaceHolderTextView.h"
#include "foundation/Log.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/TextView.h"

namespace kv::UIViewDraw {

namespace {

// A null image counts as zero by zero, so the frame calculations below need no check of their own;
// a button whose normal picture is missing ends up with an empty frame.
Size imageSize(const ImagePtr& image) {
    return image ? image->size() : Size{};
}

// Leaves the frame unset: each caller sizes the button by its own rule after this returns. Without
// a selected name the Selected state is not touched, and an empty action registers no target.
std::shared_ptr<Button> imageButton(Action action, const std::string& normal,
                                    const std::optional<std::string>& selected) {
    auto button = std::make_shared<Button>(ButtonType::Custom);
    button->setImage(imageWithName(normal), ControlState::Normal);
    if (selected) button->setImage(imageWithName(*selected), ControlState::Selected);
    if (action) button->addTarget(std::move(action), ControlEvents::TouchUpInside);
    return button;
}

// Only the order of the two items depends on the flag: button then line when it is true, line then
// button otherwise. The button must already have its frame, as nothing here sizes it.
std::vector<std::shared_ptr<BarButtonItem>> withSeparator(const std::shared_ptr<Button>& button,
                                                          const std::string& lineImageName,
                                                          bool isRightAlignment) {
    auto line = std::make_shared<ImageView>(imageWithName(lineImageName));
    auto buttonItem = BarButtonItem::initWithCustomView(button);
    auto lineItem = BarButtonItem::initWithCustomView(line);
    if (isRightAlignment) return {buttonItem, lineItem};
    return {lineItem, buttonItem};
}

}  // namespace

// A light grey, 239 of 255, or about 0.937 on the scale from 0 to 1.
Color pageBackgroundColor() {
    return Color::white(239.0 / 255.0);
}

std::shared_ptr<Label> labelWithFrame(const Rect& frame, std::string text, const Color& textColor,
                                      const Color& bkColor, const Font& font) {
    auto label = std::make_shared<Label>(frame);
    label->setText(std::move(text));
    label->setTextColor(textColor);
    label->setBackgroundColor(bkColor);
    label->setFont(font);
    return label;
}

// Pass the name without its extension, since ".png" is appended here. A missing or empty name is a
// normal way to ask for no picture and returns null silently; a name that finds nothing also
// returns null but is logged.
ImagePtr imageWithName(const std::optional<std::string>& name) {
    if (!name || name->empty()) return nullptr;
    // The bundle is searched for "<name>.png" (and its @2x form).
    ImagePtr image = Image::named(*name + ".png");
    if (!image) logWarn("missing image \"" + *name + "\"");
    return image;
}

std::shared_ptr<Button> buttonWithOrigin(Point origin, Action action, const std::string& normalImageName,
                                         const std::string& selectedImageName,
                                         const std::string& highlightedImageName) {
    auto button = imageButton(std::move(action), normalImageName, selectedImageName);
    button->setImage(imageWithName(highlightedImageName), ControlState::Highlighted);
    // The size comes from the normal picture alone, so selected or highlighted pictures of another
    // size do not change the frame.
    button->setFrame(Rect(origin, imageSize(button->imageForState(ControlState::Normal))));
    return button;
}

// Unlike the overload without a title, this one puts the pictures in the background, stretchable
// within the caps, and lets the button draw the title over them. The frame is still the normal
// picture's own size, whatever the length of the title.
std::shared_ptr<Button> buttonWithOrigin(Point origin, const Color& tintColor, std::string title,
                                         Action action, const std::string& normalImageName,
                                         const std::string& selectedImageName,
                                         const std::string& highlightedImageName) {
    auto button = std::make_shared<Button>(ButtonType::Custom);
    const EdgeInsets caps{5, 6, 10, 6};
    // The null check is needed because resizable() is called on the image itself; a missing
    // picture is passed on as null. Capturing caps by reference is fine as the lambda is used only
    // within this function.
    auto stretch = [&caps](const std::string& name) -> ImagePtr {
        ImagePtr image = imageWithName(name);
        return image ? image->resizable(caps) : nullptr;
    };
    ImagePtr normal = stretch(normalImageName);
    button->setBackgroundImage(normal, ControlState::Normal);
    button->setBackgroundImage(stretch(selectedImageName), ControlState::Selected);
    button->setBackgroundImage(stretch(highlightedImageName), ControlState::Highlighted);
    button->setTitle(std::move(title), ControlState::Normal);
    button->setTitleColor(tintColor, ControlState::Normal);
    if (action) button->addTarget(std::move(action), ControlEvents::TouchUpInside);
    // The action and title have been moved from by now, but normal was passed by copy and can
    // still be measured.
    button->setFrame(Rect(origin, imageSize(normal)));
    return button;
}

// The title is a separate label laid over the image button, not the button's own title, so a long
// text does not widen the button, whose frame follows the normal picture.
std::shared_ptr<BarButtonItem> barButtonWithTarget(const Color& tintColor, std::string title, Action action,
                                                   const std::string& normalImageName,
                                                   const std::string& selectedImageName,
                                                   const std::string& highlightedImageName) {
    auto button =
        buttonWithOrigin({0, 0}, std::move(action), normalImageName, selectedImageName, highlightedImageName);
    auto label = std::make_shared<Label>();
    label->setText(std::move(title));
    label->setFont(Font::system(15));
    label->setTextColor(tintColor);
    label->setBackgroundColor(Color::clear());
    // Sizing has to follow the text and font, which determine the measured size. setOrigin() then
    // moves the label to (11, 4) and keeps that size.
    label->sizeToFit();
    setOrigin(*label, {11, 4});
    button->addSubview(label);
    return BarButtonItem::initWithCustomView(button);
}

// A text-only item with a fixed 60 by 30 button; the frame does not grow with the title. The
// second colour shows while the button is disabled.
std::shared_ptr<BarButtonItem> barButtonWithTarget(const Color& normalTitleColor,
                                                   const Color& disableTitleColor, std::string title,
                                                   Action action) {
    auto button = std::make_shared<Button>(Rect(0, 0, 60, 30), ButtonType::Custom);
    button->setTitle(std::move(title), ControlState::Normal);
    button->setTitleColor(normalTitleColor, ControlState::Normal);
    button->setTitleColor(disableTitleColor, ControlState::Disabled);
    if (action) button->addTarget(std::move(action), ControlEvents::TouchUpInside);
    return BarButtonItem::initWithCustomView(button);
}

std::shared_ptr<BarButtonItem> lineBarButtonsWithTargetTitleName(Action action, const std::string& imageName,
                                                                 const std::optional<std::string>& title,
                                                                 bool /*isRightAlignment*/) {
    auto button = imageButton(std::move(action), imageName, std::nullopt);
    const Size size = imageSize(button->imageForState(ControlState::Normal));
    // The button is twice as wide as its picture, and the left alignment leaves the extra half
    // free for the title: a 20 by 30 picture gives a 40 by 30 button.
    button->setFrame(Rect(0, 0, size.width * 2, size.height));
    button->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    if (title) button->setTitle(*title, ControlState::Normal);
    return BarButtonItem::initWithCustomView(button);
}

std::vector<std::shared_ptr<BarButtonItem>> lineBarButtonsWithTarget(
    Action action, const std::string& imageName, const std::optional<std::string>& selectedImageName,
    const std::string& lineImageName, bool isRightAlignment) {
    auto button = imageButton(std::move(action), imageName, selectedImageName);
    const Size size = imageSize(button->imageForState(ControlState::Normal));
    // A fifth is added to the width only, so a picture 50 wide and 30 high gives a button of 60 by
    // 30. The frame must be set before the button is wrapped in its item.
    button->setFrame(Rect(0, 0, size.width * 1.2, size.height));
    return withSeparator(button, lineImageName, isRightAlignment);
}

// Passes no selected name, so the Selected state keeps whatever the button does by default.
std::vector<std::shared_ptr<BarButtonItem>> lineBarButtonsWithTarget(Action action,
                                                                     const std::string& imageName,
                                                                     const std::string& lineImageName,
                                                                     bool isRightAlignment) {
    return lineBarButtonsWithTarget(std::move(action), imageName, std::nullopt, lineImageName,
                                    isRightAlignment);
}

std::vector<std::shared_ptr<BarButtonItem>> lineBarButtonsWithTargetEnableImageName(
    Action action, const std::string& imageName, const std::string& enableImageName,
    const std::string& lineImageName, bool isRightAlignment) {
    auto button = imageButton(std::move(action), imageName, std::nullopt);
    // The second picture is looked up once and serves two states: as the image when disabled and
    // as the background when selected. If it is missing, both are given null. The frame is the
    // normal picture's exact size, with no added width.
    ImagePtr second = imageWithName(enableImageName);
    button->setImage(second, ControlState::Disabled);
    button->setBackgroundImage(second, ControlState::Selected);
    button->setFrame(Rect({0, 0}, imageSize(button->imageForState(ControlState::Normal))));
    return withSeparator(button, lineImageName, isRightAlignment);
}

std::shared_ptr<CustomedSegmentedControl> segmentedControlWithItems(std::vector<std::string> items,
                                                                    const Rect& frame,
                                                                    SegmentedControlStyle style) {
    // The control takes segment items rather than strings, so each text is converted to an item in
    // the same order; an empty list gives a control with no segments.
    std::vector<SegmentedControl::Item> segments(items.begin(), items.end());
    auto control = CustomedSegmentedControl::initWithItems(std::move(segments));
    control->setFrame(frame);
    control->setSegmentedControlStyle(style);
    return control;
}

std::shared_ptr<CustomedSegmentedControl> segmentedControlBarStyledWithItems(std::vector<std::string> items,
                                                                             int selectedIndex,
                                                                             Action action) {
    std::vector<SegmentedControl::Item> segments(items.begin(), items.end());
    auto control = CustomedSegmentedControl::initWithItems(std::move(segments));
    control->setSegmentedControlStyle(SegmentedControlStyle::Bar);
    // Only the width is replaced, by 120; the origin and height stay as the control set them
    // itself.
    Rect frame = control->frame();
    frame.size.width = 120;
    control->setFrame(frame);
    // The index is set before the action is attached, so this initial choice cannot trigger the
    // caller's action. It is passed on without a range check.
    control->setSelectedSegmentIndex(selectedIndex);
    if (action) control->addTarget(std::move(action), ControlEvents::ValueChanged);
    return control;
}

// Data source and delegate are plain pointers and pass no ownership, so the caller keeps
// responsibility for their lifetime. Both are in place before the handler runs, which happens
// before this function returns.
std::shared_ptr<TableView> tableViewWithFrame(const Rect& frame, TableViewStyle style,
                                              TableViewDataSource* dataSource, TableViewDelegate* delegate,
                                              const Handle<TableView>& handleTableView) {
    auto table = std::make_shared<TableView>(frame, style);
    table->setDataSource(dataSource);
    table->setDelegate(delegate);
    if (handleTableView) handleTableView(*table);
    return table;
}

std::shared_ptr<TextField> textFieldWithFrame(const Rect& frame, TextBorderStyle borderStyle,
                                              std::string placeHolder, TextAlignment alignment,
                                              const Color& textColor, const Handle<TextField>& handle) {
    auto field = std::make_shared<TextField>(frame);
    field->setBorderStyle(borderStyle);
    field->setPlaceholder(std::move(placeHolder));
    field->setTextAlignment(alignment);
    field->setTextColor(textColor);
    field->setContentVerticalAlignment(ContentVerticalAlignment::Center);
    // Runs after all the defaults above, so whatever the handler sets on the field wins. The same
    // holds for the text view factories below.
    if (handle) handle(*field);
    return field;
}

std::shared_ptr<TextView> textViewWithFrame(const Rect& frame, const Color& textColor,
                                            const Handle<TextView>& handle) {
    auto view = std::make_shared<TextView>(frame);
    view->setTextColor(textColor);
    if (handle) handle(*view);
    return view;
}

std::shared_ptr<PlaceHolderTextView> placeholderTextViewWithFrame(const Rect& frame, const Color& textColor,
                                                                  const Color& placeholderColor,
                                                                  std::string placeHolder,
                                                                  const Handle<PlaceHolderTextView>& handle) {
    auto view = PlaceHolderTextView::initWithFrame(frame);
    view->setPlaceholderColor(placeholderColor);
    view->setPlaceholder(std::move(placeHolder));
    view->setTextColor(textColor);
    if (handle) handle(*view);
    return view;
}

std::shared_ptr<ImageView> imageViewWithName(const std::string& name, const Rect& frame,
                                             const Handle<ImageView>& handle) {
    auto view = std::make_shared<ImageView>(imageWithName(name));
    // A default-constructed rectangle means "use the picture's own size", placed at the origin.
    // With a missing picture that size is zero, so pass a real frame if the view must take up room
    // regardless.
    if (frame == Rect())
        view->setFrame(Rect({0, 0}, imageSize(view->image())));
    else
        view->setFrame(frame);
    if (handle) handle(*view);
    return view;
}

// Returns the view without a frame of its own, so the caller has to place and size it. The
// placeholder goes through imageWithName(), and an empty name means none. Either callback may be
// left empty.
std::shared_ptr<ImageView> imageViewWithURLString(const std::string& url,
                                                  const std::string& placeHolderImageName,
                                                  std::function<void(ImagePtr)> success,
                                                  std::function<void(const Error&)> failure) {
    auto view = std::make_shared<ImageView>();
    setImageWithURL(view, url, imageWithName(placeHolderImageName), ImageLoadOptions::None, {},
                    [success = std::move(success), failure = std::move(failure)](
                        ImagePtr image, const std::optional<Error>& error, ImageCacheType, bool finished) {
                        // Reports that are not final are dropped, so neither callback runs for a
                        // partial result. A final report calls at most one of them: failure when
                        // there is an error, otherwise success.
                        if (!finished) return;
                        if (error) {
                            if (failure) failure(*error);
                        } else if (success) {
                            success(std::move(image));
                        }
                    });
    return view;
}

// A null image gives null back. A scale of zero or less is treated as 1, which keeps the division
// below defined.
ImagePtr dealWithImage(const Rect& rect, const ImagePtr& image) {
    if (!image) return nullptr;
    // The rectangle counts the image's pixels; cropped() counts points.
    const double scale = image->scale() > 0 ? image->scale() : 1;
    return image->cropped(Rect(0, 0, rect.size.width / scale, 2 * rect.size.height / scale));
}

// Draws on the view's layer and returns the same view, so calls can be chained.
View& drawBounderWidth(View& view, double width, const Color& color) {
    view.layer()->setBorderWidth(width);
    view.layer()->setBorderColor(color);
    return view;
}

void drawCommonBorderStyle(View& view) {
    drawBounderWidth(view, 1, Color::lightGray());
    view.layer()->setCornerRadius(3);
    // Clipping makes the content follow the rounded corners instead of showing past them.
    view.setClipsToBounds(true);
}

// Call this once the view has its final frame and sits in a superview; without a superview it does
// nothing, not even round the corners. The shadow is a sibling view with a copy of the frame, so
// it does not follow later moves, and each further call inserts another one.
void drawShadowForInputView(View& view) {
    View* superview = view.superview();
    if (!superview) return;  // nothing to put the shadow under
    auto shadow = std::make_shared<View>(view.frame());
    // The shadow is there to be looked at only and must not take touches.
    shadow->setUserInteractionEnabled(false);
    Layer* layer = shadow->layer();
    layer->setShadowPath(Path::rect(view.bounds()));
    layer->setShadowColor(Color::gray());
    layer->setShadowOffset({0, 1});
    layer->setShadowOpacity(0.7);
    layer->setShadowRadius(1.5);
    superview->insertSubviewBelow(shadow, &view);
    view.layer()->setCornerRadius(4);
    // Clipping to the rounded corners would also cut off a shadow drawn by this view's own layer,
    // which is why the shadow lives in a separate view underneath.
    view.setClipsToBounds(true);
}

void setBackGroundViewGlobal(View& view) {
    view.setBackgroundColor(pageBackgroundColor());
}

// The upper limits are inclusive: 79 gives creditPointRank_80 while 80 gives creditPointRank_90.
// Negative values land in the lowest band and anything from 90 up in the highest. The same limits
// choose the title colour in buttonWithReputionPoint(), so change both together.
std::string creditBadgeImageName(long reputation) {
    if (reputation <= 49) return "creditPointRank_50";
    if (reputation <= 59) return "creditPointRank_60";
    if (reputation <= 79) return "creditPointRank_80";
    if (reputation <= 89) return "creditPointRank_90";
    return "creditPointRank_100";
}

std::shared_ptr<Button> buttonWithReputionPoint(const Value& reputation, const Rect& frame) {
    auto button = std::make_shared<Button>(ButtonType::Custom);
    // Only the origin of the given frame is used. The size is that of the lowest band's badge for
    // every value, so the button keeps one size whatever the reputation.
    button->setFrame(Rect(frame.origin, imageSize(imageWithName(std::string("creditPointRank_50")))));
    button->setTitle("信用: " + reputation.description() + "'", ControlState::Normal);
    button->titleLabel()->setFont(Font::system(12));
    // The title shows the value's own text, while the band is chosen from its whole number. For 85
    // the title colour is (255, 208, 0) and the badge creditPointRank_90.
    const long value = reputation.integerValue();
    Color title;
    if (value <= 49)
        title = Color::rgb(129, 18, 162);
    else if (value <= 59)
        title = Color::rgb(198, 44, 44);
    else if (value <= 79)
        title = Color::rgb(234, 139, 157);
    else if (value <= 89)
        title = Color::rgb(255, 208, 0);
    else
        title = Color::rgb(134, 158, 41);
    // The badge fills the background as a pattern colour. If the picture is missing, the
    // background is left alone and the coloured title still appears.
    if (ImagePtr band = imageWithName(creditBadgeImageName(value)))
        button->setBackgroundColor(Color::pattern(band));
    button->setTitleColor(title, ControlState::Normal);
    return button;
}

Point origin(const View& view) {
    return view.frame().origin;
}

// Moves the view and keeps its size, so any sizing may be done beforehand.
void setOrigin(View& view, Point origin) {
    view.setFrame(Rect(origin, view.frame().size));
}

}  // namespace kv::UIViewDraw

// The screens' toolbox of one-call view factories: labels, image buttons,
// bar-button items, segmented controls, tables, text inputs, image views;
// border and shadow styles; and the member's credit badge. The factories do
// not depend on any receiving view; the styles take the view they change.
// The message text layout with emoticons lives in UIViewDrawMessage.h.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Value.h"
#include "ui/Control.h"
#include "ui/Image.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/TextLayout.h"

namespace kv {

class BarButtonItem;
class Button;
class CustomedSegmentedControl;
class ImageView;
class Label;
class PlaceHolderTextView;
class TextView;
enum class SegmentedControlStyle;

namespace UIViewDraw {

using Action = Control::Action;
template <class T>
using Handle = std::function<void(T&)>;

// The page background: white 239/255.
Color pageBackgroundColor();

std::shared_ptr<Label> labelWithFrame(const Rect& frame, std::string text, const Color& textColor,
                                      const Color& bkColor, const Font& font);
// The bundle image named base name + ".png"; nothing for an absent or empty name.
ImagePtr imageWithName(const std::optional<std::string>& name);

// A custom button at `origin`, sized to its normal image, with images for
// normal, selected and highlighted; the action on touch-up-inside.
std::shared_ptr<Button> buttonWithOrigin(Point origin, Action action, const std::string& normalImageName,
                                         const std::string& selectedImageName,
                                         const std::string& highlightedImageName);
// The same with stretchable background images (caps 5, 6, 10, 6) and a title.
std::shared_ptr<Button> buttonWithOrigin(Point origin, const Color& tintColor, std::string title,
                                         Action action, const std::string& normalImageName,
                                         const std::string& selectedImageName,
                                         const std::string& highlightedImageName);

// An item whose custom view is the image button above with the title in a
// label at (11, 4), system font 15.
std::shared_ptr<BarButtonItem> barButtonWithTarget(const Color& tintColor, std::string title, Action action,
                                                   const std::string& normalImageName,
                                                   const std::string& selectedImageName,
                                                   const std::string& highlightedImageName);
// An item wrapping a 60 x 30 title button: one colour normal, another disabled.
std::shared_ptr<BarButtonItem> barButtonWithTarget(const Color& normalTitleColor,
                                                   const Color& disableTitleColor, std::string title,
                                                   Action action);

// One item: a button twice its image's width, the image on the left, the
// optional title. The alignment flag is not used.
std::shared_ptr<BarButtonItem> lineBarButtonsWithTargetTitleName(Action action, const std::string& imageName,
                                                                 const std::optional<std::string>& title,
                                                                 bool isRightAlignment);
// Two items: a button 1.2 times its image's width (selected image optional)
// and the separator line; [button, separator] when right-aligned, else
// [separator, button].
std::vector<std::shared_ptr<BarButtonItem>> lineBarButtonsWithTarget(
    Action action, const std::string& imageName, const std::optional<std::string>& selectedImageName,
    const std::string& lineImageName, bool isRightAlignment);
std::vector<std::shared_ptr<BarButtonItem>> lineBarButtonsWithTarget(Action action,
                                                                     const std::string& imageName,
                                                                     const std::string& lineImageName,
                                                                     bool isRightAlignment);
// As the two-item form, the button exactly its image's width; the second
// image for the disabled state and as the selected background.
std::vector<std::shared_ptr<BarButtonItem>> lineBarButtonsWithTargetEnableImageName(
    Action action, const std::string& imageName, const std::string& enableImageName,
    const std::string& lineImageName, bool isRightAlignment);

std::shared_ptr<CustomedSegmentedControl> segmentedControlWithItems(std::vector<std::string> items,
                                                                    const Rect& frame,
                                                                    SegmentedControlStyle style);
// Bar style, 120 points wide, `selectedIndex` selected, the action on value change.
std::shared_ptr<CustomedSegmentedControl> segmentedControlBarStyledWithItems(std::vector<std::string> items,
                                                                             int selectedIndex,
                                                                             Action action);

std::shared_ptr<TableView> tableViewWithFrame(const Rect& frame, TableViewStyle style,
                                              TableViewDataSource* dataSource, TableViewDelegate* delegate,
                                              const Handle<TableView>& handleTableView = {});
std::shared_ptr<TextField> textFieldWithFrame(const Rect& frame, TextBorderStyle borderStyle,
                                              std::string placeHolder, TextAlignment alignment,
                                              const Color& textColor, const Handle<TextField>& handle = {});
std::shared_ptr<TextView> textViewWithFrame(const Rect& frame, const Color& textColor,
                                            const Handle<TextView>& handle = {});
std::shared_ptr<PlaceHolderTextView> placeholderTextViewWithFrame(
    const Rect& frame, const Color& textColor, const Color& placeholderColor, std::string placeHolder,
    const Handle<PlaceHolderTextView>& handle = {});
// Sized to the image when `frame` is the zero rectangle.
std::shared_ptr<ImageView> imageViewWithName(const std::string& name, const Rect& frame,
                                             const Handle<ImageView>& handle = {});
// Loads the address through the image loader over the placeholder; exactly
// one of the callbacks runs when the load ends.
std::shared_ptr<ImageView> imageViewWithURLString(const std::string& url,
                                                  const std::string& placeHolderImageName,
                                                  std::function<void(ImagePtr)> success,
                                                  std::function<void(const Error&)> failure);
// The part (0, 0, width, 2 x height) of the image, in its own pixels.
ImagePtr dealWithImage(const Rect& rect, const ImagePtr& image);

View& drawBounderWidth(View& view, double width, const Color& color);
// Width 1, light grey, corner radius 3, clipped.
void drawCommonBorderStyle(View& view);
// A shadow layer under the view in its superview; the view must have one.
void drawShadowForInputView(View& view);
void setBackGroundViewGlobal(View& view);

// The credit badge "信用: <reputation>'" in the colours of its band; callers
// attach their own action. `reputation` is a text or a number.
std::shared_ptr<Button> buttonWithReputionPoint(const Value& reputation, const Rect& frame);
// The background image of the band a reputation falls in.
std::string creditBadgeImageName(long reputation);

Point origin(const View& view);
void setOrigin(View& view, Point origin);

}  // namespace UIViewDraw
}  // namespace kv

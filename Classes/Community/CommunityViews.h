// Small pieces the message-centre screens share: the badge count text, the
// page and selection colours, labels in the app's font, a picture shown as
// its centred square, and the cut of a long preview text.
#pragma once

#include <memory>
#include <string>

#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/Image.h"

namespace kv {

class Font;
class ImageView;
class Label;
class PullingDelegate;
class PullingDelegateProtocol;
class TableView;
class TableViewDataSource;
class TableViewDelegate;

namespace community {

inline constexpr const char kFontName[] = "FZLTXHJW--GB1-0";

// RGB (245, 240, 235), behind every message-centre page.
Color pageBackground();
// RGB (232, 58, 22): selected titles, badges and dots.
Color selectedColor();

// A badge's count: the number up to 99, "99+" from 100; negative as 0.
std::string newCounts(long count);
// A preview of 16 characters or more becomes its first 13 and "..." (whole
// characters only).
std::string shortPreview(const std::string& text);
// The text on one line of the width in the font, ending in "…" when cut.
std::string previewOnOneLine(const std::string& text, const Font& font, double width);
// A cut (a beginning of text) that would end inside an emoticon code ends
// before the code instead: the member reads no "[fa".
std::string keepEmoticonWhole(const std::string& cut, const std::string& text);

std::shared_ptr<Label> label(const Rect& frame, double fontSize, const Color& color);
// Loads the picture and shows the centred square of it; the placeholder
// stays when none arrives.
void setSquareImageWithURL(const std::shared_ptr<ImageView>& view, const std::string& url,
                           const ImagePtr& placeholder);

// A plain table without separators on a clear background, fed and told by `owner`.
std::shared_ptr<TableView> plainTable(const Rect& frame, TableViewDataSource* source, TableViewDelegate* delegate);
// A conversation's table: a plain table that keeps its margins to the view's
// edges when the view is resized (the navigation bar takes its top after the
// view was built), so the newest row ends above the input bar.
std::shared_ptr<TableView> conversationTable(const Rect& frame, TableViewDataSource* source,
                                             TableViewDelegate* delegate);
// The pull engine of the table (direction 0 both views, 1 header, 2 footer).
std::shared_ptr<PullingDelegate> pullingFor(const std::shared_ptr<TableView>& table, int direction,
                                            PullingDelegateProtocol* owner);
// The owner goes away: the table and the engine no longer call it.
void detach(const std::shared_ptr<TableView>& table, const std::shared_ptr<PullingDelegate>& pulling);

}  // namespace community
}  // namespace kv

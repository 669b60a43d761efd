// The look the personal pages share: their font, the accent colour of
// counters, dots and selected titles, the page background, and the pieces
// their rows and cards are built of.
#pragma once

#include <memory>
#include <string>

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Geometry.h"

namespace kv {
class ImageView;
class Label;
class View;
}  // namespace kv

namespace kv::personal {

inline Font font(double size) { return Font::named("FZLTXHJW--GB1-0", size); }
inline Color accent() { return Color::rgb(232, 58, 22); }
inline Color pageBackground() { return Color::rgb(245, 240, 235); }

// A label in the pages' font, added to the parent.
std::shared_ptr<Label> addLabel(View& parent, const Rect& frame, double size, const Color& color,
                                const std::string& text = "");
// A plain coloured view (a line, a box), added to the parent.
std::shared_ptr<View> addBox(View& parent, const Rect& frame, const Color& color);
// Loads the picture, showing the placeholder meanwhile, and shows it cropped
// to its centred square (the longer side trimmed equally at both ends).
void loadSquarePicture(const std::shared_ptr<ImageView>& view, const std::string& url, const char* placeholder);

// The top of a share row: the date, the state on the right, a line, the
// picture and the title beside it, on a white card from y 8.
struct ShareRowTop {
    std::shared_ptr<View> card;
    std::shared_ptr<Label> date;
    std::shared_ptr<Label> state;
    std::shared_ptr<View> separator;
    std::shared_ptr<ImageView> picture;
    std::shared_ptr<Label> title;
};
ShareRowTop buildShareRowTop(View& content, double cardHeight);

}  // namespace kv::personal

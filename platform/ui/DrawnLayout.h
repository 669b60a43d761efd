// The drawn-layout check: what a member would see wrong with the texts of a
// window as it stands, found from the view tree and the text layout rather
// than from pixels, so that it names the text and what spoils it.
//
// Texts are the labels' (button titles are labels too) and what text fields
// and text views show, measured by the ink of the glyphs they draw. A
// visible text is found wanting when
//  - its glyphs reach past its own box (drawing is clipped there, so they
//    are cut mid-character), or the line limits leave characters out with no
//    ellipsis to say so; a text view's box counts so when it cannot scroll
//    the cut lines into sight (scrolling off, no touches, no more content);
//  - its glyphs run past the window or a clipping ancestor, unless that
//    ancestor is a scroll view whose content moves that way (a list cuts
//    its rows at its edges; a finger brings them in);
//  - its glyphs stand outside the view it is drawn on: the nearest ancestor
//    painting a ground (a card, a box, a row), below any list;
//  - another text, or a picture (an image view's image, a button's
//    background image), is drawn above it over its glyphs. A picture drawn
//    below a text is what the text stands on (a banner's title) and fine; so
//    is a text above a view that hides the one beneath (an alert's card, a
//    cell over a cell), a text a finger can scroll out from under a fixed
//    cover (a list under a bar), or wholly beneath a picture (nothing of it
//    shows to be misread). A text counts as covered only where it would
//    show but for the cover; a picture only where its pixels are not clear.
// Every view is read where it is drawn now: a view in the middle of an
// animation where the animation shows it, not where it is headed.
// The input being typed into is found wanting when the line its caret stands
// on is not whole in sight: past the window or a clipping ancestor (a list's
// edge too), or under anything drawn above it (the keyboard, a bar, a header).
#pragma once

#include <string>
#include <vector>

#include "ui/Geometry.h"

namespace kv {

class View;

struct DrawnLayoutFinding {
    enum class Kind {
        CutByItsBox,        // glyphs reach past the label's bounds
        CutWithoutEllipsis, // the limits left characters out unmarked
        PastTheEdge,        // glyphs run past the window or a clipping ancestor
        UnderText,          // another text is drawn over its glyphs
        UnderPicture,       // an icon or picture is drawn over its glyphs
        OutsideItsView,     // glyphs stand outside the card, box or row they are drawn on
        CaretLineHidden,    // the line being typed is cut by an edge or lies under a view
    };
    Kind kind;
    std::string text;   // the text found wanting (for the caret's line, the input's text)
    Rect ink;           // its glyphs, in the root's coordinates
    std::string other;  // what cuts or covers it: "the window", a class name, the covering text
    Rect otherRect;     // where that is, in the root's coordinates (the overlap for a cover)

    // One line: the text, what is wrong and where.
    std::string describe() const;
};

// The findings in the visible tree of `root` (a window, in the tests any
// view), in paint order of the texts found wanting. Runs pending layout first.
std::vector<DrawnLayoutFinding> checkDrawnLayout(View& root);

}  // namespace kv

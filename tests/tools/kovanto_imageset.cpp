// kovanto-imageset: draws the app's own image set. Every row of
// Resources/Images/imageset.tsv becomes <name>@2x.png (and <name>.png where the
// row asks for 1x too) in the same folder, drawn flat with the ui renderer in the
// app's warm red palette. With --sheet it also writes a contact sheet of every
// image (stretchable ones shown stretched) for a person to look at.
//
//   kovanto-imageset [--table FILE] [--out DIR] [--sheet FILE] [--only NAME]

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/FileManager.h"
#include "foundation/Text.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Geometry.h"
#include "ui/Image.h"
#include "ui/Renderer.h"
#include "ui/TextLayout.h"

#ifndef KV_IMAGESET_DIR
// The default for both the table's folder and the output folder. A build may define it beforehand;
// this relative path counts from the working directory.
#define KV_IMAGESET_DIR "Resources/Images"
#endif

namespace {

using namespace kv;

// Angles go to cairo in radians. With y growing downwards they run clockwise on screen: 0 points
// right, kPi / 2 down, kPi left and -kPi / 2 up.
constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------- the table

struct Row {
    // Also the stem of the output file, the key that --only compares, and what the duplicate check
    // in run looks at.
    std::string name;
    // In points, not pixels; the scale is applied when the image is rendered.
    Size size;
    // Asks run for a second drawing at scale 1 beside the one at scale 2.
    bool oneX = false;
    // Picks the branch of drawRow. A word that no branch knows makes drawRow return false, which
    // run reports with the row's line number.
    std::string kind;
    // The edges that stay unstretched when the image is resized. Empty when the table has "-"; the
    // contact sheet uses that to tell plain images from stretchable ones.
    std::optional<EdgeInsets> caps;
    // What the two colours paint depends on the kind: often fg is the glyph or line and bg the
    // area behind it, but the star kind fills with fg and outlines with bg.
    Color fg;
    Color bg;
    // Read according to the kind: "@name" is a shape from glyphs(), other text is drawn as a
    // label, a face has key=value pairs here, and bubbles, bars and two-frame pictures keep a side
    // or a frame letter here.
    std::string glyph;
    // Takes precedence over a plain-text glyph as the label. For the page kind it holds a title
    // and a second line, parted by " // ".
    std::string text;
    // The 1-based line in the table file, kept for run's messages.
    int line = 0;
};

// The palette the table names; everything else is #RRGGBB.
const std::map<std::string, Color>& palette() {
    // Built on the first call and shared afterwards. The keys are matched exactly, so "Red" is not
    // found.
    static const std::map<std::string, Color> colors = {
        {"red", Color::rgb(232, 58, 22)},
        {"deepred", Color::rgb(198, 44, 16)},
        {"orange", Color::rgb(245, 130, 31)},
        {"gold", Color::rgb(245, 180, 0)},
        {"yellow", Color::rgb(255, 210, 63)},
        {"green", Color::rgb(134, 168, 41)},
        {"olive", Color::rgb(126, 158, 46)},
        {"teal", Color::rgb(39, 174, 138)},
        {"blue", Color::rgb(45, 140, 240)},
        {"slate", Color::rgb(87, 108, 137)},
        {"rose", Color::rgb(199, 82, 103)},
        {"purple", Color::rgb(129, 18, 162)},
        {"cream", Color::rgb(245, 240, 235)},
        {"tan", Color::rgb(250, 215, 208)},
        {"sand", Color::rgb(239, 227, 217)},
        {"paper", Color::rgb(250, 247, 245)},
        {"white", Color::white()},
        {"black", Color::black()},
        {"line", Color::rgb(221, 214, 207)},
        {"lightgrey", Color::rgb(238, 238, 238)},
        {"grey", Color::rgb(170, 170, 170)},
        {"warmgrey", Color::rgb(147, 141, 133)},
        {"dark", Color::rgb(51, 51, 51)},
        {"charcoal", Color::rgb(58, 52, 48)},
        {"pink", Color::rgb(255, 170, 190)},
        {"skyblue", Color::rgb(140, 200, 250)},
        {"tomato", Color::rgb(250, 110, 80)},
        {"lavender", Color::rgb(190, 170, 240)},
        {"mint", Color::rgb(150, 220, 150)},
    };
    return colors;
}

// Reads a palette name or #RRGGBB, with an optional ":alpha" behind it. "red:0.5" is cut at the
// colon into "red" and 0.5, and the palette entry comes back with its own alpha times 0.5. An
// empty optional means the field could not be read.
std::optional<Color> parseColor(const std::string& field) {
    // No colour is a valid answer, so it comes back as clear and not as an empty optional. The
    // drawing code then skips such a colour where it asks visible().
    if (field.empty() || field == "-" || field == "clear") return Color::clear();
    std::string base = field;
    double alpha = 1;
    if (auto colon = field.find(':'); colon != std::string::npos) {
        base = field.substr(0, colon);
        try {
            // std::stod throws when no number can be read, as for "red:" where nothing follows the
            // colon. The catch turns that into an unreadable field.
            alpha = std::stod(field.substr(colon + 1));
        } catch (...) {
            return std::nullopt;
        }
    }
    // Seven characters are the '#' and six digits; the short three-digit form falls through to the
    // palette lookup and fails there.
    if (base.size() == 7 && base[0] == '#') {
        unsigned v = 0;
        if (std::sscanf(base.c_str() + 1, "%6x", &v) != 1) return std::nullopt;
        // Two hex digits per channel: #E83A16 gives 0xE8 = 232, 0x3A = 58 and 0x16 = 22, the same
        // red as the palette's.
        return Color::rgb(int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255), alpha);
    }
    auto it = palette().find(base);
    if (it == palette().end()) return std::nullopt;
    // Multiplied, not replaced, so a palette entry that is itself translucent would stay so.
    return it->second.withAlpha(it->second.a * alpha);
}

// An empty result has two meanings: "-" leaves `problem` untouched and says the image has no caps,
// while a bad field fills `problem`. The caller must therefore check `problem` and not the
// optional.
std::optional<EdgeInsets> parseCaps(const std::string& field, std::string& problem) {
    if (field == "-") return std::nullopt;
    std::vector<std::string> parts = split(field, ",");
    if (parts.size() != 4) {
        problem = "caps need four numbers";
        return std::nullopt;
    }
    double v[4];
    for (int i = 0; i < 4; ++i) {
        try {
            v[i] = std::stod(parts[i]);
        } catch (...) {
            problem = "bad cap " + parts[i];
            return std::nullopt;
        }
    }
    // The numbers go in unchanged, so the table's order is the order of EdgeInsets' own fields.
    return EdgeInsets{v[0], v[1], v[2], v[3]};
}

// Reads the table line by line and gives up at the first bad row, so the caller gets either every
// row or one error that names the file and line. The row order is kept; run and writeSheet rely on
// it to match rows with images.
Result<std::vector<Row>> readTable(const std::string& path) {
    Result<std::string> text = FileManager::readText(path);
    if (!text) return text.error();
    std::vector<Row> rows;
    int lineNumber = 0;
    // The first line that is neither empty nor a '#' comment is dropped as the header, whatever it
    // says. A table without column names would lose its first image.
    bool header = true;
    for (const std::string& line : split(*text, "\n")) {
        // Counted before any line is skipped, so the number matches what a text editor shows.
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        if (header) {  // the column names
            header = false;
            continue;
        }
        std::vector<std::string> f = split(line, "\t");
        // Ties the message to the current line, as in "path:12: bad size".
        auto fail = [&](const std::string& why) {
            return Error("imageset", 1, path + ":" + std::to_string(lineNumber) + ": " + why);
        };
        // The eleventh column has to be present, but nothing below reads it.
        if (f.size() != 11) return fail("expected 11 columns, found " + std::to_string(f.size()));
        Row row;
        row.line = lineNumber;
        row.name = f[0];
        try {
            row.size = {std::stod(f[1]), std::stod(f[2])};
        } catch (...) {
            return fail("bad size");
        }
        // Faces and the mascot scale the context by these sides, and a scale of zero puts a cairo
        // context into an error state that stops all later drawing on it.
        if (row.size.isEmpty()) return fail("empty size");
        // A substring test, so the column may list other scales next to 1x.
        row.oneX = contains(f[3], "1x");
        row.kind = f[4];
        // Starts empty for each row; parseCaps fills it only on an error.
        std::string problem;
        row.caps = parseCaps(f[5], problem);
        if (!problem.empty()) return fail(problem);
        auto fg = parseColor(f[6]);
        auto bg = parseColor(f[7]);
        // Clear is a filled optional, so this catches just the fields that parseColor could not
        // read.
        if (!fg || !bg) return fail("unknown colour");
        row.fg = *fg;
        row.bg = *bg;
        // "-" marks an empty cell in the table and is turned into an empty string here, so the
        // drawing code can simply ask empty().
        row.glyph = f[8] == "-" ? "" : f[8];
        row.text = f[9] == "-" ? "" : f[9];
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---------------------------------------------------------------- drawing helpers

void setColor(cairo_t* cr, const Color& c) {
    // The source stays set until something replaces it or a cairo_restore brings back an earlier
    // one. Code that paints in a colour of its own has to set the row's colour again afterwards.
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Decides whether a fill or a stroke happens at all, so "-" in the table removes an outline or a
// background disc.
bool visible(const Color& c) {
    return c.a > 0;
}

// A rounded rectangle with its own radius per corner (tl, tr, br, bl).
void roundedRect(cairo_t* cr, const Rect& r, double tl, double tr, double br, double bl) {
    double x = r.minX(), y = r.minY(), w = r.width(), h = r.height();
    // Without a new sub-path cairo would draw a line from the last point to the first arc. The
    // four arcs run clockwise from the top right; cairo joins the end of one to the start of the
    // next, which makes the straight edges. A radius of 0 leaves a square corner.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - tr, y + tr, tr, -kPi / 2, 0);
    cairo_arc(cr, x + w - br, y + h - br, br, 0, kPi / 2);
    cairo_arc(cr, x + bl, y + h - bl, bl, kPi / 2, kPi);
    cairo_arc(cr, x + tl, y + tl, tl, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// The same radius for all corners, cut down so that opposite corners cannot overlap: 14 asked for
// in a 10 x 30 rectangle becomes min(14, 5, 15) = 5. The overload with four radii takes its values
// as they are.
void roundedRect(cairo_t* cr, const Rect& r, double radius) {
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    roundedRect(cr, r, radius, radius, radius, radius);
}

// Adds a circle to the path without painting it, so several can share one fill or stroke. The new
// sub-path keeps a line from running to it from the previous shape.
void circle(cairo_t* cr, double cx, double cy, double radius) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
}

// Paints the current path in up to two colours. The fill comes first because the stroke is centred
// on the outline: its inner half has to lie over the fill.
void fillAndStroke(cairo_t* cr, const Color& fill, const Color& stroke, double width) {
    if (visible(fill)) {
        setColor(cr, fill);
        // A plain cairo_fill uses up the path, so it is preserved while a stroke still has to
        // follow.
        if (visible(stroke))
            cairo_fill_preserve(cr);
        else
            cairo_fill(cr);
    }
    if (visible(stroke)) {
        setColor(cr, stroke);
        cairo_set_line_width(cr, width);
        cairo_stroke(cr);
    }
    // With both colours clear nothing has used up the path. Dropping it here keeps it out of the
    // next shape.
    cairo_new_path(cr);
}

// Hairlines are one device pixel (half a point at 2x).
constexpr double kHairline = 0.5;

// The largest font size (from `start` down) at which every line of `text`
// fits `box`.
Font fittingFont(const std::string& text, Size box, double start, bool bold) {
    // Goes down in half-point steps. From 16 it tries 16, 15.5 and so on to 4.5; if none fits, 4
    // is returned without measuring. A start of 4 or less comes back as it is.
    double size = start;
    // Lines are measured one by one: every line has to fit the width, while their heights add up
    // against the height of the box.
    std::vector<std::string> lines = split(text, "\n");
    for (; size > 4; size -= 0.5) {
        Font font = bold ? Font::boldSystem(size) : Font::system(size);
        double height = 0;
        bool fits = true;
        for (const std::string& line : lines) {
            Size s = measureText(line, font);
            if (s.width > box.width) fits = false;
            height += s.height;
        }
        if (fits && height <= box.height) return font;
    }
    return bold ? Font::boldSystem(size) : Font::system(size);
}

// Centres text in a box at the largest fitting size, from `startSize` down. `startSize` is a
// ceiling, so callers can pass a generous one and let the box decide.
void drawLabel(cairo_t* cr, const std::string& text, const Rect& box, const Color& color, double startSize,
               bool bold = true) {
    // Many rows have no label; returning here lets the callers skip that test.
    if (text.empty()) return;
    TextStyle style;
    style.font = fittingFont(text, box.size, startSize, bold);
    style.color = color;
    style.alignment = TextAlignment::Center;
    style.lineBreak = LineBreakMode::Clip;
    drawText(cr, AttributedText(text), style, box, TextVerticalAlignment::Center);
}

// ---------------------------------------------------------------- glyphs
//
// Simple geometric icons on a 24-unit grid, scaled into the box keeping their
// aspect. Holes are cut with the clear operator inside a group, so a glyph can
// sit on a coloured tile.

struct Pen {
    // Borrowed from the caller, who must keep it alive. The members fall into two groups: line,
    // poly, circ and rrect add to the current path, while stroke, fill, hole and holeStroke paint
    // the path and use it up.
    cairo_t* cr;
    void line(double x1, double y1, double x2, double y2) const {
        // Starts with a move, so several lines can be laid down first and painted by one stroke
        // without being joined.
        cairo_move_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
    }
    void poly(std::initializer_list<Point> pts, bool close) const {
        bool first = true;
        for (Point p : pts) {
            if (first)
                cairo_move_to(cr, p.x, p.y);
            else
                cairo_line_to(cr, p.x, p.y);
            first = false;
        }
        // An open polyline ends in two round caps; closing it joins the last point to the first.
        if (close) cairo_close_path(cr);
    }
    // The width is in grid units, since cairo applies the current scale when it strokes: 2.2 in a
    // 48-point box is 4.4 points wide.
    void stroke(double width = 2.2) const {
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    void fill() const { cairo_fill(cr); }
    // Erases the inside of the path. Within the group that drawGlyph opens, this clears just the
    // glyph's own pixels, and whatever lies behind shows through. Outside a group it would cut
    // into the image itself. The operator goes back to OVER because the next shape would otherwise
    // erase too.
    void hole() const {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    // Like hole, but cuts a line: ticks, seams and gaps in a filled shape.
    void holeStroke(double width) const {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        stroke(width);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    void circ(double cx, double cy, double r) const { circle(cr, cx, cy, r); }
    void rrect(double x, double y, double w, double h, double r) const {
        roundedRect(cr, Rect(x, y, w, h), r);
    }
};

// Two mirrored curves between the bottom tip and the notch on top. With cy = 12.5 and s = 10 the
// tip is at y = 22 and the notch at y = 8, so the shape is not evenly spread around cy.
void heartPath(cairo_t* cr, double cx, double cy, double s) {
    // s = half width
    cairo_move_to(cr, cx, cy + s * 0.95);
    cairo_curve_to(cr, cx - s * 1.3, cy + s * 0.05, cx - s * 1.0, cy - s * 1.05, cx, cy - s * 0.45);
    cairo_curve_to(cr, cx + s * 1.0, cy - s * 1.05, cx + s * 1.3, cy + s * 0.05, cx, cy + s * 0.95);
    cairo_close_path(cr);
}

// Ten corners, 36 degrees apart, starting straight up. Even ones lie on the outer radius and odd
// ones on the inner, which gives five points.
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner) {
    for (int i = 0; i < 10; ++i) {
        double r = i % 2 ? inner : outer;
        double a = -kPi / 2 + i * kPi / 5;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// Head and shoulders go into one path, so a single fill paints both. At scale 1 the head spans top
// + 0.5 to top + 8.5, the shoulders begin at about top + 13 and end at top + 19, which leaves a
// gap for the neck.
void personPath(cairo_t* cr, double cx, double top, double s) {
    // head and shoulders, s = scale (1 for the 24 grid)
    circle(cr, cx, top + 4.5 * s, 4 * s);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx - 8 * s, top + 19 * s);
    cairo_curve_to(cr, cx - 8 * s, top + 11 * s, cx + 8 * s, top + 11 * s, cx + 8 * s, top + 19 * s);
    cairo_close_path(cr);
}

using GlyphFn = std::function<void(const Pen&)>;

// Maps a shape name, without its '@', to the function that draws it. drawGlyph calls these with an
// empty path, the colour set and the 24-unit grid in place. A function should use up the path it
// builds, and may cut holes because it runs inside a group. A new shape needs just an entry here.
const std::map<std::string, GlyphFn>& glyphs() {
    static const std::map<std::string, GlyphFn> table = {
        {"plus",
         [](const Pen& p) {
             p.line(12, 4, 12, 20);
             p.line(4, 12, 20, 12);
             p.stroke(2.6);
         }},
        {"cross",
         [](const Pen& p) {
             p.line(5.5, 5.5, 18.5, 18.5);
             p.line(18.5, 5.5, 5.5, 18.5);
             p.stroke(2.6);
         }},
        {"check",
         [](const Pen& p) {
             p.poly({{4.5, 12.5}, {10, 18}, {19.5, 6.5}}, false);
             p.stroke(2.8);
         }},
        {"checkcircle",
         [](const Pen& p) {
             p.circ(12, 12, 11);
             p.fill();
             // The tick is cut out of the disc and not painted, so it takes the colour of whatever
             // is behind the icon.
             p.poly({{6.5, 12.5}, {10.5, 16.5}, {17.5, 8}}, false);
             p.holeStroke(2.6);
         }},
        {"pluscircle",
         [](const Pen& p) {
             p.circ(12, 12, 10);
             p.stroke(1.8);
             p.line(12, 7, 12, 17);
             p.line(7, 12, 17, 12);
             p.stroke(1.8);
         }},
        {"back",
         [](const Pen& p) {
             p.poly({{15, 4}, {7, 12}, {15, 20}}, false);
             p.stroke(2.8);
         }},
        {"chevronright",
         [](const Pen& p) {
             p.poly({{8, 3}, {17, 12}, {8, 21}}, false);
             p.stroke(3.2);
         }},
        {"chevronleft",
         [](const Pen& p) {
             p.poly({{16, 3}, {7, 12}, {16, 21}}, false);
             p.stroke(3.2);
         }},
        {"chevrondown",
         [](const Pen& p) {
             p.poly({{4, 8.5}, {12, 16.5}, {20, 8.5}}, false);
             p.stroke(2.4);
         }},
        {"chevronup",
         [](const Pen& p) {
             p.poly({{4, 15.5}, {12, 7.5}, {20, 15.5}}, false);
             p.stroke(2.4);
         }},
        {"tridown",
         [](const Pen& p) {
             p.poly({{7, 9}, {17, 9}, {12, 15}}, true);
             p.fill();
         }},
        {"triup",
         [](const Pen& p) {
             p.poly({{7, 15}, {17, 15}, {12, 9}}, true);
             p.fill();
         }},
        {"heart",
         [](const Pen& p) {
             heartPath(p.cr, 12, 12.5, 10);
             p.fill();
         }},
        {"heartline",
         [](const Pen& p) {
             heartPath(p.cr, 12, 12.5, 9);
             p.stroke(2);
         }},
        {"star",
         [](const Pen& p) {
             // A star reaches its full radius upwards but about 0.81 of it downwards, so its
             // centre sits a little below the middle of the grid: it spans y = 1.3 to about 22.1.
             starPath(p.cr, 12, 12.8, 11.5, 4.8);
             p.fill();
         }},
        {"search",
         [](const Pen& p) {
             p.circ(10.5, 10.5, 6.5);
             p.stroke(2.4);
             p.line(15.5, 15.5, 20.5, 20.5);
             p.stroke(3);
         }},
        {"pen",
         [](const Pen& p) {
             p.poly({{15.5, 4}, {20, 8.5}, {9, 19.5}, {4, 20}, {4.5, 15}}, true);
             p.fill();
             // A thin cut parallel to the blunt end sets the end piece apart from the barrel.
             p.line(13.5, 6, 18, 10.5);
             p.holeStroke(1.2);
         }},
        {"trash",
         [](const Pen& p) {
             p.line(4, 6.5, 20, 6.5);
             p.stroke(2.2);
             p.rrect(9.5, 3, 5, 3, 1);
             p.fill();
             p.poly({{6, 8.5}, {18, 8.5}, {17, 21}, {7, 21}}, true);
             p.fill();
             p.line(10, 11.5, 10, 18);
             p.line(14, 11.5, 14, 18);
             p.holeStroke(1.4);
         }},
        {"gear",
         [](const Pen& p) {
             // Eight teeth, 45 degrees apart. Each is drawn straight up in a turned coordinate
             // system, and the restore undoes the turn before the next one.
             for (int i = 0; i < 8; ++i) {
                 cairo_save(p.cr);
                 cairo_translate(p.cr, 12, 12);
                 cairo_rotate(p.cr, i * kPi / 4);
                 p.rrect(-2.2, -11, 4.4, 5, 1);
                 p.fill();
                 cairo_restore(p.cr);
             }
             // The disc reaches 7.5 from the centre and the teeth start at 6, so they overlap and
             // no gap shows between them.
             p.circ(12, 12, 7.5);
             p.fill();
             p.circ(12, 12, 3);
             p.hole();
         }},
        {"refresh",
         [](const Pen& p) {
             // Runs from -63 to 261 degrees. The 36 degrees left open lie just right of the top,
             // where the arrow head goes.
             cairo_arc(p.cr, 12, 12, 7.5, -kPi * 0.35, kPi * 1.45);
             p.stroke(2.4);
             p.poly({{14.5, 1.8}, {20.8, 6.2}, {14, 9.4}}, true);
             p.fill();
         }},
        {"share",
         [](const Pen& p) {
             p.line(7, 12, 17, 6);
             p.line(7, 12, 17, 18);
             p.stroke(1.8);
             p.circ(6, 12, 3.3);
             p.circ(18, 5.5, 3.3);
             p.circ(18, 18.5, 3.3);
             p.fill();
         }},
        {"person",
         [](const Pen& p) {
             personPath(p.cr, 12, 2.5, 1.0);
             p.fill();
         }},
        {"personplus",
         [](const Pen& p) {
             personPath(p.cr, 9.5, 2.5, 0.95);
             p.fill();
             p.line(19.5, 7, 19.5, 15);
             p.line(15.5, 11, 23.5, 11);
             p.stroke(2.2);
         }},
        {"people",
         [](const Pen& p) {
             personPath(p.cr, 16, 2.5, 0.78);
             p.fill();
             personPath(p.cr, 8.5, 5, 0.9);  // the front one, parted by a gap
             p.holeStroke(2.4);
             // Cutting the gap used up the path, so the same figure is built again for its fill.
             // Half of the 2.4 stroke lies outside the outline and stays as a gap of 1.2 units.
             personPath(p.cr, 8.5, 5, 0.9);
             p.fill();
         }},
        {"envelope",
         [](const Pen& p) {
             p.rrect(2.5, 5, 19, 14, 2);
             p.fill();
             p.poly({{3.5, 6.5}, {12, 13}, {20.5, 6.5}}, false);
             p.holeStroke(1.6);
         }},
        {"chat",
         [](const Pen& p) {
             p.rrect(2, 3, 20, 14.5, 5);
             p.fill();
             p.poly({{6.5, 16}, {6, 21.5}, {12, 16.5}}, true);
             p.fill();
             p.circ(7.5, 10.2, 1.5);
             p.circ(12, 10.2, 1.5);
             p.circ(16.5, 10.2, 1.5);
             p.hole();
         }},
        {"comment",
         [](const Pen& p) {
             p.rrect(3, 4, 18, 13, 4);
             p.stroke(2);
             p.poly({{7.5, 17}, {7, 21}, {11.5, 17}}, false);
             p.stroke(2);
         }},
        {"camera",
         [](const Pen& p) {
             p.rrect(2, 7, 20, 14, 3);
             p.fill();
             p.poly({{8, 7.5}, {9.5, 4}, {14.5, 4}, {16, 7.5}}, true);
             p.fill();
             // The lens is a hole of radius 4.6 with a disc of radius 2.6 put back inside it,
             // which leaves a see-through ring 2 units wide. The order matters: the hole would
             // erase the disc.
             p.circ(12, 14, 4.6);
             p.hole();
             p.circ(12, 14, 2.6);
             p.fill();
         }},
        {"picture",
         [](const Pen& p) {
             p.rrect(2.5, 4, 19, 16, 2.5);
             p.stroke(2);
             p.poly({{4.5, 18}, {10, 11}, {13.5, 15}, {16, 12.5}, {19.5, 18}}, true);
             p.fill();
             p.circ(16.5, 8.5, 1.8);
             p.fill();
         }},
        {"pin",
         [](const Pen& p) {
             cairo_move_to(p.cr, 12, 22);
             // Ends at (4, 9.5), exactly where the arc of radius 8 around (12, 9.5) begins, so the
             // side runs into the round top without a corner from a joining line.
             cairo_curve_to(p.cr, 5, 14, 4, 11, 4, 9.5);
             cairo_arc(p.cr, 12, 9.5, 8, kPi, 2 * kPi);
             cairo_curve_to(p.cr, 20, 11, 19, 14, 12, 22);
             cairo_close_path(p.cr);
             p.fill();
             p.circ(12, 9.5, 3);
             p.hole();
         }},
        {"clock",
         [](const Pen& p) {
             p.circ(12, 12, 9.5);
             p.stroke(2.2);
             p.poly({{12, 6.5}, {12, 12}, {16, 14.5}}, false);
             p.stroke(2.2);
         }},
        {"calendar",
         [](const Pen& p) {
             p.rrect(3, 5, 18, 16, 2.5);
             p.stroke(2);
             p.rrect(3, 5, 18, 5, 2);
             p.fill();
             p.line(8, 2.5, 8, 6.5);
             p.line(16, 2.5, 16, 6.5);
             p.stroke(2);
             p.circ(8.5, 15, 1.4);
             p.circ(12, 15, 1.4);
             p.circ(15.5, 15, 1.4);
             p.fill();
         }},
        {"tag",
         [](const Pen& p) {
             p.poly({{3, 3}, {12, 3}, {21, 12}, {12, 21}, {3, 12}}, true);
             p.fill();
             p.circ(8, 8, 2);
             p.hole();
         }},
        {"truck",
         [](const Pen& p) {
             p.rrect(1.5, 5, 13, 11, 1.5);
             p.fill();
             p.poly({{15.5, 8}, {19.5, 8}, {22.5, 12}, {22.5, 16}, {15.5, 16}}, true);
             p.fill();
             // The wheels are first cut out larger than they are and then filled, so a gap of 1.2
             // units parts them from the body.
             p.circ(6.5, 17.5, 3.2);
             p.circ(18, 17.5, 3.2);
             p.hole();
             p.circ(6.5, 17.5, 2);
             p.circ(18, 17.5, 2);
             p.fill();
         }},
        {"gift",
         [](const Pen& p) {
             p.rrect(3, 9, 18, 4.5, 1);
             p.fill();
             p.rrect(4.5, 13.5, 15, 8, 1);
             p.fill();
             p.line(12, 9, 12, 21.5);
             p.holeStroke(2.2);
             // The loops are circles stretched 1.6 times sideways. cairo fixes path points under
             // the scale in force when they are added, but the pen under the one at stroke time;
             // restoring before the stroke keeps the line evenly thick.
             cairo_save(p.cr);
             cairo_translate(p.cr, 8.3, 6);
             cairo_scale(p.cr, 1.6, 1);
             p.circ(0, 0, 2.3);
             cairo_restore(p.cr);
             cairo_save(p.cr);
             cairo_translate(p.cr, 15.7, 6);
             cairo_scale(p.cr, 1.6, 1);
             p.circ(0, 0, 2.3);
             cairo_restore(p.cr);
             p.stroke(1.8);
         }},
        {"flower",
         [](const Pen& p) {
             for (int i = 0; i < 5; ++i) {
                 double a = -kPi / 2 + i * 2 * kPi / 5;
                 p.circ(12 + 5.6 * std::cos(a), 12 + 5.6 * std::sin(a), 4.6);
                 p.fill();
             }
             // A hole of radius 3.2 around a disc of radius 2 makes the ring in the middle. It has
             // to follow the petals, whose fills would cover it.
             p.circ(12, 12, 3.2);
             p.hole();
             p.circ(12, 12, 2);
             p.fill();
         }},
        {"bean",
         [](const Pen& p) {
             // A circle of radius 10 squeezed to 7.2 in height and tilted by 36 degrees.
             cairo_save(p.cr);
             cairo_translate(p.cr, 12, 12);
             cairo_rotate(p.cr, -kPi / 5);
             cairo_scale(p.cr, 1, 0.72);
             p.circ(0, 0, 10);
             cairo_restore(p.cr);
             p.fill();
             cairo_save(p.cr);
             cairo_translate(p.cr, 12, 12);
             cairo_rotate(p.cr, -kPi / 5);
             // The crease is part of a circle whose centre lies 9 above the bean's own centre.
             // With radius 8 its lowest point passes 1 unit above the middle, seen along the
             // tilted axes.
             cairo_arc(p.cr, 0, -9, 8, kPi * 0.3, kPi * 0.7);
             cairo_restore(p.cr);
             p.holeStroke(1.6);
         }},
        {"menu",
         [](const Pen& p) {
             p.line(3, 5, 21, 5);
             p.line(3, 12, 21, 12);
             p.line(3, 19, 21, 19);
             p.stroke(2.6);
         }},
        {"dots",
         [](const Pen& p) {
             p.circ(5, 12, 2.3);
             p.circ(12, 12, 2.3);
             p.circ(19, 12, 2.3);
             p.fill();
         }},
        {"lock",
         [](const Pen& p) {
             cairo_arc(p.cr, 12, 9.5, 5, kPi, 2 * kPi);
             // The arc stops at y = 9.5; these two short legs carry the shackle down to the body,
             // which starts at 11.
             p.line(7, 9.5, 7, 11);
             p.line(17, 9.5, 17, 11);
             p.stroke(2.2);
             p.rrect(4.5, 11, 15, 10.5, 2);
             p.fill();
             p.circ(12, 15.5, 1.6);
             p.hole();
         }},
        {"speaker",
         [](const Pen& p) {
             p.poly({{3, 9}, {7, 9}, {12.5, 4.5}, {12.5, 19.5}, {7, 15}, {3, 15}}, true);
             p.fill();
             cairo_arc(p.cr, 13, 12, 4.5, -kPi / 3.5, kPi / 3.5);
             p.stroke(1.8);
             cairo_new_sub_path(p.cr);
             cairo_arc(p.cr, 13, 12, 8, -kPi / 3.5, kPi / 3.5);
             p.stroke(1.8);
         }},
        {"barcode",
         [](const Pen& p) {
             // Left edges and widths of the bars, paired by index. Adding a bar means extending
             // both arrays and the loop's limit.
             const double xs[] = {3, 5.5, 7, 9.5, 12, 13.5, 16, 17.5, 20};
             const double ws[] = {1.5, 0.8, 1.8, 1.2, 0.8, 1.8, 0.8, 1.4, 1.5};
             for (int i = 0; i < 9; ++i) {
                 cairo_rectangle(p.cr, xs[i], 5, ws[i], 14);
             }
             p.fill();
         }},
        {"home",
         [](const Pen& p) {
             p.poly({{12, 3}, {22, 11.5}, {19, 11.5}, {19, 21}, {5, 21}, {5, 11.5}, {2, 11.5}}, true);
             p.fill();
             p.rrect(10, 14.5, 4, 6.5, 0.8);
             p.hole();
         }},
        {"moment",
         [](const Pen& p) {
             p.circ(12, 12, 9.5);
             p.stroke(2.2);
             for (int i = 0; i < 3; ++i) {
                 double a = -kPi / 2 + i * 2 * kPi / 3;
                 p.circ(12 + 4.4 * std::cos(a), 12 + 4.4 * std::sin(a), 2.3);
             }
             p.fill();
         }},
        {"bag",
         [](const Pen& p) {
             p.poly({{4, 8}, {20, 8}, {21, 21.5}, {3, 21.5}}, true);
             p.fill();
             cairo_arc(p.cr, 12, 8, 4, kPi, 2 * kPi);
             p.stroke(2);
             p.circ(8.5, 11.5, 1.2);
             p.circ(15.5, 11.5, 1.2);
             p.hole();
         }},
        {"box",
         [](const Pen& p) {
             p.poly({{3, 8}, {12, 4}, {21, 8}, {21, 18}, {12, 22}, {3, 18}}, true);
             p.fill();
             // Three seams that meet at (12, 12) split the filled hexagon into a lid and two
             // sides. Cutting them is what makes the flat shape read as a box.
             p.poly({{3, 8}, {12, 12}, {21, 8}}, false);
             p.line(12, 12, 12, 22);
             p.holeStroke(1.4);
         }},
        {"list",
         [](const Pen& p) {
             p.circ(4.5, 6, 1.8);
             p.circ(4.5, 12, 1.8);
             p.circ(4.5, 18, 1.8);
             p.fill();
             p.line(9, 6, 21, 6);
             p.line(9, 12, 21, 12);
             p.line(9, 18, 21, 18);
             p.stroke(2.2);
         }},
        {"hand",
         [](const Pen& p) {
             heartPath(p.cr, 12, 7.5, 5.5);
             p.fill();
             p.poly({{2, 15}, {7, 15}, {12, 18.5}, {17, 15}, {22, 15}}, false);
             p.stroke(2.4);
             p.line(5, 20.5, 19, 20.5);
             p.stroke(2.4);
         }},
        {"crown",
         [](const Pen& p) {
             p.poly({{3, 8}, {8, 12.5}, {12, 4.5}, {16, 12.5}, {21, 8}, {19.5, 19}, {4.5, 19}}, true);
             p.fill();
         }},
        {"shield",
         [](const Pen& p) {
             p.poly({{12, 2}, {21, 5.5}, {20, 13}, {12, 22}, {4, 13}, {3, 5.5}}, true);
             p.fill();
             p.poly({{8, 12}, {11, 15}, {16.5, 8.5}}, false);
             p.holeStroke(2.2);
         }},
        {"smile",
         [](const Pen& p) {
             p.circ(12, 12, 9.5);
             p.stroke(2);
             p.circ(8.6, 9.5, 1.5);
             p.circ(15.4, 9.5, 1.5);
             p.fill();
             cairo_arc(p.cr, 12, 12.5, 5, kPi * 0.15, kPi * 0.85);
             p.stroke(2);
         }},
        {"backspace",
         [](const Pen& p) {
             p.poly({{8, 5}, {21.5, 5}, {21.5, 19}, {8, 19}, {2.5, 12}}, true);
             p.stroke(1.9);
             p.line(11.5, 9, 17.5, 15);
             p.line(17.5, 9, 11.5, 15);
             p.stroke(1.9);
         }},
        {"book",
         [](const Pen& p) {
             p.rrect(4.5, 2.5, 15, 19, 2);
             p.fill();
             p.line(8, 2.5, 8, 21.5);
             p.holeStroke(1.4);
             p.circ(14, 10, 2.4);
             p.hole();
             p.poly({{10.5, 16.5}, {17.5, 16.5}}, false);
             p.holeStroke(2.2);
         }},
        {"warning",
         [](const Pen& p) {
             p.poly({{12, 2.5}, {22.5, 20.5}, {1.5, 20.5}}, true);
             p.fill();
             p.line(12, 8.5, 12, 14);
             p.holeStroke(2.2);
             p.circ(12, 17.3, 1.3);
             p.hole();
         }},
        {"reply",
         [](const Pen& p) {
             p.poly({{9, 5}, {3, 10.5}, {9, 16}}, false);
             p.stroke(2.2);
             cairo_move_to(p.cr, 3.5, 10.5);
             cairo_curve_to(p.cr, 13, 10.5, 20, 11, 20.5, 19.5);
             p.stroke(2.2);
         }},
        {"shake",
         [](const Pen& p) {
             p.rrect(7.5, 3, 9, 18, 2);
             p.stroke(1.8);
             p.circ(12, 18, 0.9);
             p.fill();
             // The two arcs lie on one circle around the middle, 27 degrees up and down from the
             // left and right. The new sub-path before the second keeps it clear of anything drawn
             // earlier.
             cairo_arc(p.cr, 12, 12, 9.5, kPi * 0.85, kPi * 1.15);
             p.stroke(1.5);
             cairo_new_sub_path(p.cr);
             cairo_arc(p.cr, 12, 12, 9.5, -kPi * 0.15, kPi * 0.15);
             p.stroke(1.5);
         }},
        {"arrowdown",
         [](const Pen& p) {
             // Designed for a tall, narrow box: drawGlyph stretches this shape by width and height
             // separately.
             p.line(12, 2, 12, 19);
             p.stroke(2.4);
             p.poly({{6, 15}, {12, 22}, {18, 15}}, true);
             p.fill();
         }},
    };
    return table;
}

// Draws a glyph (an @shape name, or text) into `box` in `color`.
bool drawGlyph(cairo_t* cr, const std::string& glyph, const Rect& box, const Color& color,
               double textStart = 0) {
    // An empty glyph counts as drawn. False is kept for one case, an '@' name that glyphs() does
    // not have.
    if (glyph.empty()) return true;
    if (glyph[0] != '@') {
        // Text is not placed on the 24-unit grid. " // " becomes a line break, and the size starts
        // at 80 percent of the box height unless the caller gives another.
        drawLabel(cr, replaceAll(glyph, " // ", "\n"), box, color,
                  textStart > 0 ? textStart : box.height() * 0.8);
        return true;
    }
    auto it = glyphs().find(glyph.substr(1));
    // Checked before cairo_save, so this early return has no context state to undo.
    if (it == glyphs().end()) return false;
    cairo_save(cr);
    // The glyph is drawn on a layer of its own. The clear operator in hole and holeStroke then
    // erases from that layer, and the tile or disc already painted below stays whole.
    cairo_push_group(cr);
    setColor(cr, color);
    if (glyph == "@arrowdown") {
        // the long pull arrow keeps the box's own proportions
        cairo_translate(cr, box.minX(), box.minY());
        // A 20 x 56 box gives scales of about 0.83 across and 2.33 down, so the shaft grows long
        // while the head stays narrow.
        cairo_scale(cr, box.width() / 24, box.height() / 24);
    } else {
        // The shorter side sets the scale: a 60 x 60 box gives 2.5. The shift puts the grid's
        // middle, (12, 12), on the middle of the box, so any spare room is shared by both sides.
        double s = std::min(box.width(), box.height()) / 24;
        cairo_translate(cr, box.midX() - 12 * s, box.midY() - 12 * s);
        cairo_scale(cr, s, s);
    }
    // cairo_save does not put the path aside, so points left by the caller would otherwise end up
    // in the glyph.
    cairo_new_path(cr);
    it->second(Pen{cr});
    // The finished layer becomes the source and is painted once. The restore after it gives the
    // caller back its own colour and scale.
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

// ---------------------------------------------------------------- emoticons

std::map<std::string, std::string> keyValues(const std::string& field) {
    // "eyes=dot;mouth=smile" becomes two entries. A part without '=' is dropped, a repeated key
    // keeps its last value, and a value may itself contain '=' because the cut is at the first
    // one.
    std::map<std::string, std::string> out;
    for (const std::string& part : split(field, ";")) {
        auto eq = part.find('=');
        if (eq != std::string::npos) out[part.substr(0, eq)] = part.substr(eq + 1);
    }
    return out;
}

// Draws an emoticon from the parts named in the glyph column. Eyes and mouth are required, since
// an empty name matches no branch; `extra` may be missing. An unknown name returns false with the
// face half drawn, and drawRow passes that on to run.
bool drawFace(cairo_t* cr, const Row& row) {
    auto f = keyValues(row.glyph);
    // operator[] adds an empty string for a missing key, so an absent part and an empty one are
    // treated alike.
    const std::string eyes = f["eyes"], mouth = f["mouth"], extra = f["extra"];
    double S = std::min(row.size.width, row.size.height);
    cairo_save(cr);
    // From here to the restore all numbers are in units of a face 30 across; in a 60-point image
    // one unit is two points.
    cairo_scale(cr, S / 30, S / 30);  // a 30-unit face
    Pen p{cr};
    // head with a soft darker rim
    p.circ(15, 15, 13.6);
    setColor(cr, row.bg);
    cairo_fill_preserve(cr);
    // Translucent brown darkens whatever head colour the row has. The outer edge is at 13.6 + 0.5
    // = 14.1 units, so the rim stays inside the picture.
    setColor(cr, Color(0.4, 0.25, 0.1, 0.35));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    setColor(cr, row.fg);
    const double ly = 12, lx = 10, rx = 20;
    // Runs the given drawing at both eye positions, which lie 5 units to either side of the
    // middle. Eyes that are not symmetrical, such as the wink, are drawn without it.
    auto eyePair = [&](const std::function<void(double)>& one) {
        one(lx);
        one(rx);
    };
    if (eyes == "dot") {
        eyePair([&](double x) {
            p.circ(x, ly, 1.8);
            p.fill();
        });
    } else if (eyes == "happy") {
        eyePair([&](double x) {
            cairo_new_sub_path(cr);
            // The upper half of a circle, an arch. The closed eyes further down use the lower part
            // instead, so their line sags.
            cairo_arc(cr, x, ly + 1, 2.6, kPi, 2 * kPi);
            p.stroke(1.6);
        });
    } else if (eyes == "wink") {
        p.circ(lx, ly, 1.8);
        p.fill();
        p.line(rx - 2.6, ly, rx + 2.6, ly);
        p.stroke(1.6);
    } else if (eyes == "heart") {
        setColor(cr, Color::rgb(230, 40, 70));
        eyePair([&](double x) {
            heartPath(cr, x, ly, 3.2);
            p.fill();
        });
    } else if (eyes == "star") {
        setColor(cr, Color::rgb(245, 150, 0));
        eyePair([&](double x) {
            starPath(cr, x, ly, 3.6, 1.5);
            p.fill();
        });
    } else if (eyes == "cross") {
        eyePair([&](double x) {
            p.line(x - 2, ly - 2, x + 2, ly + 2);
            p.line(x + 2, ly - 2, x - 2, ly + 2);
            p.stroke(1.5);
        });
    } else if (eyes == "closed") {
        eyePair([&](double x) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, x, ly - 1, 2.6, 0.1 * kPi, 0.9 * kPi);
            p.stroke(1.6);
        });
    } else if (eyes == "big") {
        eyePair([&](double x) {
            p.circ(x, ly, 3.4);
            // White eyeball, outline, then the pupil, in that order; the colour has to return to
            // fg before the outline. The pupil sits 0.4 lower than the eyeball's centre.
            setColor(cr, Color::white());
            cairo_fill_preserve(cr);
            setColor(cr, row.fg);
            cairo_set_line_width(cr, 0.9);
            cairo_stroke(cr);
            p.circ(x, ly + 0.4, 1.6);
            p.fill();
        });
    } else if (eyes == "shades") {
        p.rrect(5.5, 9.5, 8.5, 5, 2);
        p.rrect(16, 9.5, 8.5, 5, 2);
        p.fill();
        p.line(13, 11, 17, 11);
        p.stroke(1.2);
    } else if (eyes == "angry") {
        eyePair([&](double x) {
            p.circ(x, ly + 1, 1.7);
            p.fill();
        });
        // The brows drop towards the nose: the left one goes from (7, 8.5) to (12.5, 10.5), and
        // the right one mirrors it.
        p.line(lx - 3, ly - 3.5, lx + 2.5, ly - 1.5);
        p.line(rx + 3, ly - 3.5, rx - 2.5, ly - 1.5);
        p.stroke(1.5);
    } else {
        // Undoes the save from the start of the function, so the context is balanced on the
        // failing path too. The other early returns below do the same.
        cairo_restore(cr);
        return false;
    }
    // Heart and star eyes leave their own colour set, which the mouth must not inherit.
    setColor(cr, row.fg);
    const double my = 19.5;
    if (mouth == "smile") {
        cairo_new_sub_path(cr);
        // The lower part of a circle whose centre is above the mouth line, from 36 to 144 degrees.
        // Its lowest point is at 16.5 + 5.5 = 22. The frown uses the upper part of a circle
        // centred below.
        cairo_arc(cr, 15, my - 3, 5.5, 0.2 * kPi, 0.8 * kPi);
        p.stroke(1.6);
    } else if (mouth == "grin" || mouth == "laugh") {
        // The line ends at x = 21, where the half circle of radius 6 around x = 15 begins, so both
        // close to a half disc. A laugh adds a tongue on top.
        cairo_move_to(cr, 9, my - 1.5);
        cairo_line_to(cr, 21, my - 1.5);
        cairo_arc(cr, 15, my - 1.5, 6, 0, kPi);
        cairo_close_path(cr);
        p.fill();
        if (mouth == "laugh") {
            setColor(cr, Color::rgb(240, 100, 110));
            p.circ(15, my + 2.6, 2.4);
            p.fill();
        }
    } else if (mouth == "frown") {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 15, my + 4, 5, 1.2 * kPi, 1.8 * kPi);
        p.stroke(1.6);
    } else if (mouth == "o") {
        p.circ(15, my + 0.5, 2.3);
        p.fill();
    } else if (mouth == "flat") {
        p.line(11, my, 19, my);
        p.stroke(1.6);
    } else if (mouth == "tongue") {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 15, my - 3, 5.5, 0.2 * kPi, 0.8 * kPi);
        p.stroke(1.6);
        setColor(cr, Color::rgb(240, 100, 110));
        p.rrect(13, my + 1, 4.5, 4.5, 2.2);
        p.fill();
    } else if (mouth == "kiss") {
        cairo_move_to(cr, 14, my - 2.5);
        cairo_curve_to(cr, 17.5, my - 2, 17.5, my, 15, my);
        cairo_curve_to(cr, 17.5, my, 17.5, my + 2, 14, my + 2.5);
        p.stroke(1.4);
    } else if (mouth == "teeth") {
        p.rrect(9.5, my - 2.5, 11, 5, 1.5);
        setColor(cr, Color::white());
        cairo_fill_preserve(cr);
        setColor(cr, row.fg);
        cairo_set_line_width(cr, 1.1);
        cairo_stroke(cr);
        p.line(9.5, my, 20.5, my);
        p.stroke(0.8);
    } else if (mouth == "wavy") {
        cairo_move_to(cr, 10, my);
        cairo_curve_to(cr, 11.5, my - 2, 12.5, my - 2, 13.5, my);
        cairo_curve_to(cr, 14.5, my + 2, 15.5, my + 2, 16.5, my);
        cairo_curve_to(cr, 17.5, my - 2, 18.5, my - 2, 20, my);
        p.stroke(1.4);
    } else {
        cairo_restore(cr);
        return false;
    }
    if (extra == "blush") {
        setColor(cr, Color::rgb(245, 120, 130, 0.55));
        p.circ(7, 16.5, 2.4);
        p.circ(23, 16.5, 2.4);
        p.fill();
    } else if (extra == "tears" || extra == "tear") {
        setColor(cr, Color::rgb(70, 160, 240));
        // The tip is at y - 3 and the round bottom at y + 2.2. "tear" puts one drop under the left
        // eye, "tears" adds one under the right.
        auto drop = [&](double x, double y) {
            cairo_move_to(cr, x, y - 3);
            cairo_curve_to(cr, x + 2.5, y, x + 2, y + 2.2, x, y + 2.2);
            cairo_curve_to(cr, x - 2, y + 2.2, x - 2.5, y, x, y - 3);
            p.fill();
        };
        drop(lx - 1, ly + 4.5);
        if (extra == "tears") drop(rx + 1, ly + 4.5);
    } else if (extra == "sweat") {
        setColor(cr, Color::rgb(90, 170, 240));
        cairo_move_to(cr, 24, 4.5);
        cairo_curve_to(cr, 27, 8, 26.5, 10.5, 24, 10.5);
        cairo_curve_to(cr, 21.5, 10.5, 21, 8, 24, 4.5);
        p.fill();
    } else if (extra == "zzz") {
        drawLabel(cr, "z", Rect(21, 1, 8, 8), Color::rgb(90, 90, 160), 8);
    } else if (extra == "heart") {
        setColor(cr, Color::rgb(230, 40, 70));
        heartPath(cr, 24.5, 6, 3);
        // Unlike eyes and mouth, an empty `extra` is fine, so the next test rejects only names
        // that are given but unknown.
        p.fill();
    } else if (!extra.empty()) {
        cairo_restore(cr);
        return false;
    }
    cairo_restore(cr);
    return true;
}

// ---------------------------------------------------------------- kinds

// Corner radius of a stretchable shape: it must stay inside the caps it touches.
double capRadius(double wanted, double a, double b) {
    // Keeps one unit of distance to the cap's edge, because a curve reaching into the stretched
    // middle would be distorted. A wanted 7 between caps of 6 and 10 gives min(7, 5, 9) = 5; a cap
    // of 1 or less gives a square corner.
    return std::max(0.0, std::min({wanted, a - 1, b - 1}));
}

// Draws a rounded body with a tail on the side that the glyph column names. Another word there
// leaves a plain rounded box. The caps limit both the corner radii and the place of the tail, so
// that stretching the image later leaves them in shape.
void speechBubble(cairo_t* cr, const Row& row) {
    const Size sz = row.size;
    // Without caps each edge gets half the size, so a 40 x 30 bubble works with 15 and 20 and the
    // corners can take their full radius.
    EdgeInsets caps = row.caps.value_or(EdgeInsets{sz.height / 2, sz.width / 2, sz.height / 2, sz.width / 2});
    const double tail = 6;
    const std::string side = row.glyph;
    // Half a point is left free all round because the outline is one point wide and centred on the
    // path. The cases below also give up 6 points on the tail's side.
    Rect body(0.5, 0.5, sz.width - 1, sz.height - 1);
    if (side == "left") body = Rect(tail + 0.5, 0.5, sz.width - tail - 1, sz.height - 1);
    if (side == "right") body = Rect(0.5, 0.5, sz.width - tail - 1, sz.height - 1);
    if (side == "top" || side == "topleft") body = Rect(0.5, tail + 0.5, sz.width - 1, sz.height - tail - 1);
    if (side == "bottom") body = Rect(0.5, 0.5, sz.width - 1, sz.height - tail - 1);
    // left caps include the tail on the left side; each corner stays in its caps
    double leftCap = caps.left - (side == "left" ? tail : 0);
    // The caps are counted from the image's edge but the corners from the body's edge, so the
    // tail's 6 points come off on its side.
    double rightCap = caps.right - (side == "right" ? tail : 0);
    double topCap = caps.top - (side == "top" || side == "topleft" ? tail : 0);
    double bottomCap = caps.bottom - (side == "bottom" ? tail : 0);
    const double r = 7;
    double tl = capRadius(r, leftCap, topCap), tr = capRadius(r, rightCap, topCap);
    double br = capRadius(r, rightCap, bottomCap), bl = capRadius(r, leftCap, bottomCap);
    roundedRect(cr, body, tl, tr, br, bl);
    // the tail sits where the caps keep it from stretching
    if (side == "left") {
        // The tail is 7 high and has to end above the cap's edge. With a top cap of 16 it starts
        // at min(10, 8) = 8 and ends at 15.
        double y = std::min(10.0, caps.top - 8);
        cairo_move_to(cr, body.minX() + 0.5, y);
        cairo_line_to(cr, 0.5, y + 3);
        cairo_line_to(cr, body.minX() + 0.5, y + 7);
    } else if (side == "right") {
        double y = std::min(10.0, caps.top - 8);
        cairo_move_to(cr, body.maxX() - 0.5, y);
        cairo_line_to(cr, sz.width - 0.5, y + 3);
        cairo_line_to(cr, body.maxX() - 0.5, y + 7);
    } else if (side == "top" || side == "topleft") {
        // The same rule sideways for a tail 8 wide: a left cap of 18 gives a start of 9 and an end
        // of 17. Without caps nothing gets stretched, and 16 is used.
        double x = row.caps ? std::min(12.0, caps.left - 9) : 16;
        cairo_move_to(cr, x, body.minY() + 0.5);
        cairo_line_to(cr, x + 4, 0.5);
        cairo_line_to(cr, x + 8, body.minY() + 0.5);
    } else if (side == "bottom") {
        // Half of the tail's width of 12, so it is centred.
        double x = sz.width / 2 - 6;
        cairo_move_to(cr, x, body.maxY() - 0.5);
        cairo_line_to(cr, x + 6, sz.height - 0.5);
        cairo_line_to(cr, x + 12, body.maxY() - 0.5);
    }
    cairo_close_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    fillAndStroke(cr, row.bg, row.fg, kHairline * 2);
}

// Two big circles, one at the top right and a fainter one at the bottom left. Their centres lie
// near the corners, so the image's edge cuts them off. Both radii come from the width, so the look
// holds for tall pages and wide banners.
void softCircles(cairo_t* cr, Size sz, const Color& color) {
    setColor(cr, color);
    circle(cr, sz.width * 0.92, sz.height * 0.05, sz.width * 0.42);
    cairo_fill(cr);
    setColor(cr, color.withAlpha(color.a * 0.7));
    circle(cr, sz.width * 0.05, sz.height * 0.97, sz.width * 0.36);
    cairo_fill(cr);
}

// Guide and launch pages: a big round picture, a title and a line under it.
void page(cairo_t* cr, const Row& row) {
    const Size sz = row.size;
    setColor(cr, row.bg);
    cairo_paint(cr);
    // The background colour picks the layout: the palette's red gives a white rounded square with
    // a red glyph and white text, other colours a disc in fg with a white glyph.
    bool launch = row.bg == *parseColor("red");
    softCircles(cr, sz, launch ? Color::white(1, 0.08) : Color::rgb(250, 215, 208, 0.55));
    // The first piece is the title and the second the smaller line below; further pieces are not
    // drawn.
    std::vector<std::string> lines = split(row.text, " // ");
    double cy = sz.height * 0.36;
    double r = 62;
    if (launch) {
        setColor(cr, Color::white());
        roundedRect(cr, Rect(sz.width / 2 - 48, cy - 48, 96, 96), 22);
        cairo_fill(cr);
        drawGlyph(cr, row.glyph, Rect(sz.width / 2 - 30, cy - 30, 60, 60), *parseColor("red"));
    } else {
        setColor(cr, row.fg);
        circle(cr, sz.width / 2, cy, r);
        cairo_fill(cr);
        drawGlyph(cr, row.glyph, Rect(sz.width / 2 - 36, cy - 36, 72, 72), Color::white());
    }
    // Counted from the disc's radius in both layouts, though the launch square is smaller, so the
    // title stands at the same height on every page: 96 points below the picture's centre.
    double ty = cy + r + 34;
    if (!lines.empty())
        drawLabel(cr, lines[0], Rect(20, ty, sz.width - 40, 40), launch ? Color::white() : row.fg, 30);
    if (lines.size() > 1)
        drawLabel(cr, lines[1], Rect(20, ty + 46, sz.width - 40, 24),
                  launch ? Color::white(1, 0.85) : Color::rgb(110, 100, 92), 16, false);
}

void banner(cairo_t* cr, const Row& row) {
    const Size sz = row.size;
    setColor(cr, row.bg);
    cairo_paint(cr);
    softCircles(cr, sz, Color::white(1, 0.12));
    // 62 percent of the height up to a limit: a banner 100 high gets a disc of 62, one 200 high
    // gets 90.
    double d = std::min(sz.height * 0.62, 90.0);
    double cx = sz.width * 0.28, cy = sz.height / 2;
    setColor(cr, Color::white(1, 0.25));
    circle(cr, cx, cy, d / 2);
    cairo_fill(cr);
    drawGlyph(cr, row.glyph, Rect(cx - d * 0.32, cy - d * 0.32, d * 0.64, d * 0.64), row.fg);
    // The text box starts 10 points right of the disc and ends 14 points before the right edge;
    // drawLabel shrinks long text to fit it.
    drawLabel(cr, row.text,
              Rect(cx + d / 2 + 10, cy - sz.height * 0.22, sz.width - cx - d / 2 - 24, sz.height * 0.44),
              row.fg, 28);
}

void stamp(cairo_t* cr, const Row& row) {
    const Size sz = row.size;
    cairo_save(cr);
    // The origin moves to the middle first, so the turn of 15 degrees is around the stamp's centre
    // and everything below counts from there.
    cairo_translate(cr, sz.width / 2, sz.height / 2);
    cairo_rotate(cr, -kPi / 12);
    double r = std::min(sz.width, sz.height) / 2 - 4;
    Color c = row.fg.withAlpha(0.85);
    setColor(cr, c);
    circle(cr, 0, 0, r);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    circle(cr, 0, 0, r - 5);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // For a 60 x 60 stamp r is 26: the text box is 34 wide and about 21 high, and its corners,
    // some 20 from the centre, stay inside the inner ring at 21.
    drawLabel(cr, row.text, Rect(-r + 9, -r * 0.4, 2 * r - 18, r * 0.8), c, 22);
    cairo_restore(cr);
}

void mascot(cairo_t* cr, const Row& row) {
    // a round bear; frame "b" blinks and waves
    const bool second = row.glyph == "b";
    Pen p{cr};
    cairo_save(cr);
    // Puts an 80 x 80 grid over the image, scaled separately across and down, so a row that is not
    // square gives a stretched bear.
    cairo_scale(cr, row.size.width / 80, row.size.height / 80);
    Color fur = row.fg, light = Color::rgb(240, 205, 160), dark = Color::rgb(60, 40, 30);
    // Painted from back to front: ears, head, muzzle, then the features. The head covers the inner
    // halves of the ears, so it has to come after them.
    setColor(cr, fur);
    p.circ(22, 22, 10);
    p.circ(58, 22, 10);
    p.fill();
    setColor(cr, light);
    p.circ(22, 22, 5);
    p.circ(58, 22, 5);
    p.fill();
    setColor(cr, fur);
    p.circ(40, 44, 28);
    p.fill();
    setColor(cr, light);
    cairo_save(cr);
    // The muzzle is a circle of radius 10 widened to 13 across.
    cairo_translate(cr, 40, 54);
    cairo_scale(cr, 1.3, 1);
    p.circ(0, 0, 10);
    cairo_restore(cr);
    p.fill();
    setColor(cr, dark);
    p.circ(40, 50, 3.5);
    p.fill();
    if (second) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 30, 40, 3.5, kPi, 2 * kPi);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 50, 40, 3.5, kPi, 2 * kPi);
        p.stroke(2);
    } else {
        p.circ(30, 39, 3.2);
        p.circ(50, 39, 3.2);
        p.fill();
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, 40, 55, 5, 0.15 * kPi, 0.85 * kPi);
    p.stroke(1.8);
    setColor(cr, Color::rgb(245, 120, 130, 0.6));
    p.circ(24, 50, 3.5);
    p.circ(56, 50, 3.5);
    p.fill();
    // a heart held up, higher on the second frame
    setColor(cr, *parseColor("red"));
    // The 8 units between the two heights are the wave when the frames alternate.
    heartPath(cr, 66, second ? 60 : 68, 6);
    p.fill();
    cairo_restore(cr);
}

void slotMachine(cairo_t* cr, const Row& row) {
    const Size sz = row.size;
    // The frame's thickness comes from the caps, which places the window; these numbers stand in
    // when the table gives none.
    const EdgeInsets in = row.caps.value_or(EdgeInsets{15, 18, 10, 10});
    setColor(cr, row.bg);
    roundedRect(cr, Rect(0, 0, sz.width, sz.height), 14);
    cairo_fill(cr);
    // The window over the reels is cut out: the reels show through it.
    cairo_save(cr);
    // No group is open here, so this erases the image's own pixels and leaves them transparent.
    // The restore brings back the normal operator, without which the bulbs would erase as well.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    roundedRect(cr,
                Rect(in.left + 6, in.top + 8, sz.width - in.left - in.right - 12,
                     sz.height - in.top - in.bottom - 16),
                6);
    cairo_fill(cr);
    cairo_restore(cr);
    // bulbs around the frame, every other one lit; the second picture swaps them
    const bool swap = row.glyph == "b";
    int index = 0;
    auto bulb = [&](double x, double y) {
        // The count runs on through all four sides, so lit and dim bulbs keep alternating around
        // the corners. Numbers 0, 2, 4 are lit in one picture and 1, 3, 5 in the other.
        bool lit = (index++ % 2 == 0) != swap;
        setColor(cr, lit ? row.fg : Color::rgb(255, 240, 200, 0.45));
        circle(cr, x, y, 3.2);
        cairo_fill(cr);
    };
    // The four loops go clockwise from the top left, 16 points apart. Reversing one would break
    // the run of alternating bulbs at its corners.
    for (double x = 14; x <= sz.width - 14; x += 16) bulb(x, 7.5);
    for (double y = 22; y <= sz.height - 12; y += 16) bulb(sz.width - 6, y);
    for (double x = sz.width - 14; x >= 14; x -= 16) bulb(x, sz.height - 5.5);
    for (double y = sz.height - 22; y >= 22; y -= 16) bulb(7.5, y);
}

// Draws one row by its kind, in points from the top left corner. False means an unknown kind, an
// unknown shape in a branch that checks for it, or a bad face; the canvas may then hold part of a
// picture. A new kind needs a branch in this chain.
bool drawRow(cairo_t* cr, const Row& row) {
    const Size sz = row.size;
    const Rect all(0, 0, sz.width, sz.height);
    const std::string& k = row.kind;
    const double minSide = std::min(sz.width, sz.height);
    // The text column wins, then a glyph that is no '@' name. Glyph "VIP" with no text gives the
    // label "VIP" and no shape; glyph "@heart" gives the shape and an empty label.
    const std::string label =
        !row.text.empty() ? row.text : (row.glyph.empty() || row.glyph[0] == '@' ? "" : row.glyph);
    const std::string shape = !row.glyph.empty() && row.glyph[0] == '@' ? row.glyph : "";

    if (k == "face") return drawFace(cr, row);
    if (k == "page") {
        page(cr, row);
    } else if (k == "banner") {
        banner(cr, row);
    } else if (k == "backdrop") {
        setColor(cr, row.bg);
        cairo_paint(cr);
        softCircles(cr, sz, row.fg.withAlpha(row.fg.a * 0.5));
    } else if (k == "overlay") {
        setColor(cr, row.bg);
        cairo_paint(cr);
        // Tall overlays get a label, a long arrow and a line at the top saying that a tap anywhere
        // closes it. The distances count from the bottom edge, so the arrow stays there on taller
        // screens. Small ones carry just the label.
        if (sz.height > 200) {
            drawLabel(cr, label, Rect(30, sz.height - 190, sz.width - 60, 60), row.fg, 20);
            drawGlyph(cr, "@arrowdown", Rect(sz.width / 2 - 10, sz.height - 120, 20, 56), row.fg);
            drawLabel(cr, "轻触任意处关闭", Rect(30, 90, sz.width - 60, 24), row.fg.withAlpha(0.75), 14,
                      false);
        } else {
            drawLabel(cr, label, all.insetBy(10, 6), row.fg, 16);
        }
    } else if (k == "fill") {
        setColor(cr, row.bg);
        cairo_paint(cr);
    } else if (k == "bar" || k == "underline" || k == "ruled") {
        setColor(cr, row.bg);
        cairo_paint(cr);
        setColor(cr, row.fg);
        // An underline is 3 points thick, the other two half a point. The strip lies along the
        // bottom edge unless the glyph column says "top".
        double h = k == "underline" ? 3 : kHairline;
        if (row.glyph == "top")
            cairo_rectangle(cr, 0, 0, sz.width, h);
        else
            cairo_rectangle(cr, 0, sz.height - h, sz.width, h);
        cairo_fill(cr);
    } else if (k == "line") {
        setColor(cr, row.fg);
        // Here the top edge is the default and "bottom" the exception, the reverse of the bars
        // above.
        cairo_rectangle(cr, 0, row.glyph == "bottom" ? sz.height - kHairline * 2 : 0, sz.width,
                        kHairline * 2);
        cairo_fill(cr);
    } else if (k == "pattern") {
        setColor(cr, row.bg);
        cairo_paint(cr);
        setColor(cr, row.fg);
        circle(cr, sz.width / 2, sz.height / 2, 1.2);
        cairo_fill(cr);
    } else if (k == "tab") {
        // A 24-point box, so one grid unit is one point. It sits 4 points from the top and not in
        // the middle of the image's height.
        if (!drawGlyph(cr, shape, Rect(sz.width / 2 - 12, 4, 24, 24), row.fg)) return false;
    } else if (k == "icon") {
        if (visible(row.bg)) {
            setColor(cr, row.bg);
            circle(cr, sz.width / 2, sz.height / 2, minSide / 2);
            cairo_fill(cr);
        }
        // On a disc the glyph has to stay clear of the round edge, so it gets 58 percent of the
        // shorter side; without one it gets 86. For 30 points that is 17.4 against 25.8.
        double g = visible(row.bg) ? minSide * 0.58 : minSide * 0.86;
        Rect box(sz.width / 2 - g / 2, sz.height / 2 - g / 2, g, g);
        // The long arrow takes nearly the whole image in place of a centred square.
        if (shape == "@arrowdown") box = all.insetBy(sz.width * 0.1, sz.height * 0.04);
        if (!shape.empty()) {
            if (!drawGlyph(cr, shape, box, row.fg)) return false;
        } else {
            drawLabel(cr, label, visible(row.bg) ? box : all.insetBy(2, 2), row.fg, minSide * 0.7);
        }
    } else if (k == "tile") {
        setColor(cr, row.bg);
        roundedRect(cr, all, minSide * 0.24);
        // A white tile would vanish on a white screen, so it alone gets a thin outline.
        if (row.bg == Color::white()) {
            cairo_fill_preserve(cr);
            setColor(cr, *parseColor("line"));
            cairo_set_line_width(cr, kHairline * 2);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
        double g = minSide * 0.56;
        Rect box(sz.width / 2 - g / 2, sz.height / 2 - g / 2, g, g);
        if (!shape.empty()) {
            if (!drawGlyph(cr, shape, box, row.fg)) return false;
        } else {
            drawLabel(cr, label, box, row.fg, minSide * 0.56);
        }
    } else if (k == "medal" || k == "round" || k == "hero") {
        setColor(cr, row.bg);
        circle(cr, sz.width / 2, sz.height / 2, minSide / 2);
        cairo_fill(cr);
        setColor(cr, row.fg.withAlpha(0.45));
        // Both the ring's distance from the edge and its width have a lower limit, so small medals
        // keep a visible ring: 60 points give 4.8 and 1.8, while 20 points give 2 and 1.
        circle(cr, sz.width / 2, sz.height / 2, minSide / 2 - std::max(2.0, minSide * 0.08));
        cairo_set_line_width(cr, std::max(1.0, minSide * 0.03));
        cairo_stroke(cr);
        double g = minSide * 0.5;
        Rect box(sz.width / 2 - g / 2, sz.height / 2 - g / 2, g, g);
        if (!shape.empty()) {
            if (!drawGlyph(cr, shape, box, row.fg)) return false;
        } else {
            drawLabel(cr, label, box, row.fg, minSide * 0.6);
        }
    } else if (k == "button" || k == "outline" || k == "pill") {
        double r = k == "pill" ? sz.height / 2 : std::min(sz.height / 2, 5.0);
        // An outline button has a border in any case, a pill only when it carries neither label
        // nor shape.
        bool border = k == "outline" || (k == "pill" && label.empty() && shape.empty());
        // The border is one point wide; moving the path in by half of that keeps its outer half
        // from being cut off at the image's edge.
        Rect body = border ? all.insetBy(kHairline, kHairline) : all;
        roundedRect(cr, body, r);
        fillAndStroke(cr, row.bg, border ? row.fg : Color::clear(), kHairline * 2);
        if (!shape.empty()) {
            double g = sz.height * 0.66;
            if (!drawGlyph(cr, shape, Rect(sz.width / 2 - g / 2, sz.height / 2 - g / 2, g, g), row.fg))
                return false;
        }
        // Drawn after the shape and over the same middle. The side margin is 30 percent of the
        // height but at most 8 points, so a 30-point button uses 8.
        drawLabel(cr, label, all.insetBy(std::min(8.0, sz.height * 0.3), sz.height * 0.14), row.fg,
                  sz.height * 0.6);
    } else if (k == "stretch") {
        const EdgeInsets& c = *row.caps;
        double want = 6;
        // A corner touching a cap of zero is square: that edge is part of the stretched area, and
        // a curve there would be pulled out of shape. Other corners go through capRadius with the
        // two caps they touch.
        auto corner = [&](double a, double b) { return (a <= 0 || b <= 0) ? 0.0 : capRadius(want, a, b); };
        roundedRect(cr, all.insetBy(kHairline, kHairline), corner(c.top, c.left), corner(c.top, c.right),
                    corner(c.bottom, c.right), corner(c.bottom, c.left));
        fillAndStroke(cr, row.bg, row.fg, kHairline * 2);
    } else if (k == "bubble") {
        speechBubble(cr, row);
    } else if (k == "avatar") {
        setColor(cr, row.bg);
        cairo_paint(cr);
        setColor(cr, row.fg);
        cairo_save(cr);
        cairo_translate(cr, 0, sz.height * 0.08);
        // In a 48 x 48 avatar the scale is 1.9 and the shoulders end at about y = 49.5, just past
        // the bottom edge, so the figure looks cropped and does not float.
        personPath(cr, sz.width / 2, sz.height * 0.2, minSide / 24 * 0.95);
        cairo_restore(cr);
        cairo_fill(cr);
    } else if (k == "photo") {
        setColor(cr, row.bg);
        cairo_paint(cr);
        double g = minSide * 0.42;
        drawGlyph(cr, "@picture", Rect(sz.width / 2 - g / 2, sz.height / 2 - g / 2, g, g), row.fg);
    } else if (k == "addtile") {
        setColor(cr, row.bg);
        roundedRect(cr, all.insetBy(1, 1), 4);
        cairo_fill_preserve(cr);
        setColor(cr, row.fg);
        // Three points drawn, two left out.
        double dash[] = {3, 2};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // The dash belongs to the context and would carry over into the strokes of the glyph
        // below.
        cairo_set_dash(cr, nullptr, 0, 0);
        // A label makes the glyph smaller and moves it up: in an 80-point tile it goes from 36
        // points centred at 40 to 28.8 points centred at 32.
        double g = minSide * (label.empty() ? 0.45 : 0.36);
        double cy = label.empty() ? sz.height / 2 : sz.height * 0.4;
        drawGlyph(cr, shape.empty() ? "@plus" : shape, Rect(sz.width / 2 - g / 2, cy - g / 2, g, g), row.fg);
        if (!label.empty())
            drawLabel(cr, label, Rect(4, sz.height * 0.64, sz.width - 8, sz.height * 0.22), row.fg, 13);
    } else if (k == "empty") {
        double g = minSide * 0.55;
        drawGlyph(cr, shape, Rect(sz.width / 2 - g / 2, sz.height * 0.08, g, g), row.fg);
        drawLabel(cr, label, Rect(0, sz.height * 0.72, sz.width, sz.height * 0.2), row.fg, 15, false);
    } else if (k == "stamp") {
        stamp(cr, row);
    } else if (k == "digit") {
        // Starts above the box height, since the shrinking in fittingFont ends at the largest size
        // that fits anyway.
        drawLabel(cr, label, all, row.fg, sz.height * 1.2);
    } else if (k == "text") {
        drawLabel(cr, label, all, row.fg, sz.height);
    } else if (k == "star") {
        double r = minSide / 2;
        // The centre is moved down slightly because a star reaches less far below its centre than
        // above it.
        starPath(cr, sz.width / 2, sz.height / 2 + r * 0.06, r * 0.96, r * 0.42);
        fillAndStroke(cr, row.fg, row.bg, std::max(kHairline * 2, minSide * 0.06));
    } else if (k == "dot") {
        setColor(cr, row.fg);
        circle(cr, sz.width / 2, sz.height / 2, minSide / 2);
        cairo_fill(cr);
    } else if (k == "ring") {
        setColor(cr, row.fg);
        circle(cr, sz.width / 2, sz.height / 2, minSide / 2 - 1);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    } else if (k == "card") {
        setColor(cr, row.bg);
        roundedRect(cr, all.insetBy(kHairline, kHairline), 8);
        cairo_fill_preserve(cr);
        setColor(cr, row.fg.withAlpha(0.25));
        cairo_set_line_width(cr, kHairline * 2);
        cairo_stroke(cr);
        setColor(cr, row.fg);
        roundedRect(cr, Rect(0, 0, sz.width, 6), 8, 8, 0, 0);
        cairo_fill(cr);
    } else if (k == "flowercard") {
        setColor(cr, row.bg);
        roundedRect(cr, Rect(0, 13, sz.width, sz.height - 13), 5);
        cairo_fill(cr);
        setColor(cr, Color::rgb(253, 236, 238));
        // The disc's centre at y = 58 is also the middle of the 76-point flower box that starts at
        // 20; move both together.
        circle(cr, sz.width / 2, 58, 50);
        cairo_fill(cr);
        drawGlyph(cr, "@flower", Rect(sz.width / 2 - 38, 20, 76, 76), row.fg);
    } else if (k == "ribbon") {
        // The two tails are painted first and fainter, to look as if they lie behind. They reach
        // 26 points in and the band starts at 16, so it covers their inner ends.
        setColor(cr, row.bg.withAlpha(0.75));
        cairo_move_to(cr, 0, sz.height * 0.3);
        cairo_line_to(cr, 26, sz.height * 0.3);
        cairo_line_to(cr, 26, sz.height * 0.9);
        cairo_line_to(cr, 0, sz.height * 0.9);
        // This point lies inward of the two outer corners and makes the notch in the ribbon's end.
        cairo_line_to(cr, 10, sz.height * 0.6);
        cairo_close_path(cr);
        cairo_move_to(cr, sz.width, sz.height * 0.3);
        cairo_line_to(cr, sz.width - 26, sz.height * 0.3);
        cairo_line_to(cr, sz.width - 26, sz.height * 0.9);
        cairo_line_to(cr, sz.width, sz.height * 0.9);
        cairo_line_to(cr, sz.width - 10, sz.height * 0.6);
        cairo_close_path(cr);
        cairo_fill(cr);
        setColor(cr, row.bg);
        roundedRect(cr, Rect(16, sz.height * 0.15, sz.width - 32, sz.height * 0.62), 6);
        cairo_fill(cr);
    } else if (k == "rays") {
        setColor(cr, row.fg);
        double cx = sz.width / 2, cy = sz.height / 2, r = minSide / 2;
        // Sixteen wedges, 22.5 degrees apart. Each spans 0.18 radians, about 10 degrees, so the
        // gaps are slightly wider than the rays. All go into one path and one fill.
        for (int i = 0; i < 16; ++i) {
            double a = i * 2 * kPi / 16;
            cairo_move_to(cr, cx, cy);
            cairo_line_to(cr, cx + r * std::cos(a - 0.09), cy + r * std::sin(a - 0.09));
            cairo_line_to(cr, cx + r * std::cos(a + 0.09), cy + r * std::sin(a + 0.09));
            cairo_close_path(cr);
        }
        cairo_fill(cr);
    } else if (k == "mascot") {
        mascot(cr, row);
    } else if (k == "slot") {
        slotMachine(cr, row);
    } else if (k == "signin") {
        setColor(cr, row.bg);
        // The sheet starts 8 points down, which lets the two binding rings, drawn from y = 0 to
        // 18, stick out above it.
        roundedRect(cr, Rect(0, 8, sz.width, sz.height - 8), 10);
        cairo_fill(cr);
        setColor(cr, Color::white());
        roundedRect(cr, Rect(6, 30, sz.width - 12, sz.height - 36), 6);
        cairo_fill(cr);
        setColor(cr, Color::rgb(120, 30, 10));
        roundedRect(cr, Rect(18, 0, 7, 18), 3.5);
        roundedRect(cr, Rect(sz.width - 25, 0, 7, 18), 3.5);
        cairo_fill(cr);
        drawLabel(cr, label, Rect(8, 34, sz.width - 16, 34), row.bg, 26);
        drawGlyph(cr, "@check", Rect(sz.width / 2 - 11, 68, 22, 22), *parseColor("green"));
    } else if (k == "frame") {
        setColor(cr, row.fg);
        double L = 28, t = 4;
        // Draws one corner bracket per turn: c % 2 selects the right side and c / 2 the bottom.
        // For c = 3 the flat bar starts at (width - 28, height - 4) and the upright one at (width
        // - 4, height - 28).
        for (int c = 0; c < 4; ++c) {
            double x = c % 2 ? sz.width - t : 0, y = c / 2 ? sz.height - t : 0;
            double lx = c % 2 ? sz.width - L : 0, ly = c / 2 ? sz.height - L : 0;
            cairo_rectangle(cr, lx, y, L, t);
            cairo_rectangle(cr, x, ly, t, L);
        }
        cairo_fill(cr);
        setColor(cr, row.fg.withAlpha(0.35));
        cairo_rectangle(cr, kHairline, kHairline, sz.width - 1, sz.height - 1);
        cairo_set_line_width(cr, kHairline * 2);
        cairo_stroke(cr);
    } else if (k == "combutton") {
        roundedRect(cr, all.insetBy(kHairline, kHairline), 4);
        fillAndStroke(cr, row.bg, *parseColor("line"), kHairline * 2);
        drawGlyph(cr, shape, Rect(9, sz.height / 2 - 7, 14, 14), row.fg);
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- output

std::string join2(const std::string& dir, const std::string& file) {
    // An empty folder gives the bare file name, a path relative to the working directory. Testing
    // for that first also keeps back() from being called on an empty string.
    return dir.empty() || dir.back() == '/' ? dir + file : dir + "/" + file;
}

// <name>@2x.png, or the name as it stands when it already carries its scale.
std::string fileName(const std::string& name, double scale) {
    if (scale == 2) return hasSuffix(name, "@2x") ? name + ".png" : name + "@2x.png";
    return name + ".png";
}

// Passes on the first step that fails: no image, encoding, or writing. Testing for a null image
// here spares the callers that check.
Status writePng(const ImagePtr& image, const std::string& path) {
    if (!image) return Error("imageset", 2, "nothing drawn for " + path);
    Result<Bytes> png = image->pngData();
    if (!png) return png.error();
    return FileManager::writeAtomically(path, *png);
}

ImagePtr drawImage(const Row& row, double scale, bool& ok) {
    ok = true;
    // The drawing runs inside renderImage's callback, so its verdict comes out through `ok`. An
    // image may come back even when `ok` is false; the caller has to look at both.
    return renderImage(row.size, scale, false, [&](cairo_t* cr) { ok = drawRow(cr, row); });
}

// Pages of a grid of every image at its point size (shrunk to fit a cell),
// stretchable images shown stretched, with the name under each: <path>-1.png, ...
Status writeSheet(const std::vector<Row>& rows, const std::vector<ImagePtr>& images,
                  const std::string& path) {
    const double cellW = 100, cellH = 104;
    // Five rows of ten per page. The two numbers and the cell size fix a full page at 1000 x 520
    // points.
    const std::size_t columns = 10, perPage = 50;
    // The page number goes before the extension: "sheet.png" becomes "sheet-1.png", "sheet-2.png"
    // and so on.
    std::string stem = hasSuffix(path, ".png") ? path.substr(0, path.size() - 4) : path;
    for (std::size_t first = 0, page = 1; first < rows.size(); first += perPage, ++page) {
        std::size_t count = std::min(perPage, rows.size() - first);
        // The last page is only as tall as it needs to be: 23 images take ceil(2.3) = 3 rows, or
        // 312 points.
        Size size{cellW * columns, cellH * std::ceil(double(count) / columns)};
        ImagePtr sheet = renderImage(size, 2, true, [&](cairo_t* cr) {
            for (std::size_t n = 0; n < count; ++n) {
                std::size_t i = first + n;
                // The division is done on integers before the cast, which is what rounds it down
                // to a row: number 23 lands in column 3 of row 2, at (300, 208).
                double x = double(n % columns) * cellW, y = double(n / columns) * cellH;
                // a light checkerboard shows transparency
                for (int cy = 0; cy < 8; ++cy)
                    for (int cx = 0; cx < 8; ++cx) {
                        setColor(cr, (cx + cy) % 2 ? Color::rgb(120, 128, 138) : Color::rgb(142, 150, 160));
                        cairo_rectangle(cr, x + 6 + cx * 11, y + 4 + cy * 10, 11, 10);
                        cairo_fill(cr);
                    }
                const ImagePtr& img = images[i];
                // Images left out by --only are null. Their cells keep the bare checkerboard, so
                // the others stay at their usual places.
                if (!img) continue;
                // Matches the checkerboard, 8 squares of 11 by 8 of 10; a change to one needs the
                // other.
                Rect area(x + 6, y + 4, 88, 80);
                Size s = img->size();
                if (rows[i].caps) {
                    ImagePtr stretched = img->resizable(*rows[i].caps);
                    // Makes the stretching visible but keeps it inside the cell. A 30 x 30 image
                    // is shown at 60 x 39: 1.6 times is 48, raised to the minimum of 60, and 1.3
                    // times is 39.
                    double w = std::min(88.0, std::max(s.width * 1.6, 60.0));
                    double h = std::min(80.0, std::max(s.height * 1.3, 24.0));
                    stretched->drawInRect(cr, Rect(area.midX() - w / 2, area.midY() - h / 2, w, h));
                } else {
                    // The 1.0 keeps small images at their own size. A 176 x 40 image gets 0.5 from
                    // its width and is shown at 88 x 20.
                    double k = std::min({1.0, area.width() / s.width, area.height() / s.height});
                    Rect r(area.midX() - s.width * k / 2, area.midY() - s.height * k / 2, s.width * k,
                           s.height * k);
                    img->drawInRect(cr, r);
                }
                TextStyle style;
                style.font = Font::system(8);
                style.color = Color::white(0.2);
                style.alignment = TextAlignment::Center;
                // Cutting in the middle keeps both the beginning and the end of a long name
                // readable, which is where similar names tend to differ.
                style.lineBreak = LineBreakMode::TruncateMiddle;
                style.numberOfLines = 1;
                drawText(cr, AttributedText(rows[i].name), style, Rect(x + 2, y + 86, cellW - 4, 14));
            }
        });
        // Stops at the first page that cannot be written; the pages before it stay on disk.
        if (Status s = writePng(sheet, stem + "-" + std::to_string(page) + ".png"); !s) return s;
    }
    return {};
}

// Reads the options, then the table, draws and writes row by row, and ends with the optional sheet
// and a summary. The result is the exit code: 0 when all went well, 1 for a bad table or any
// failed row or file, 2 for a wrong option.
int run(int argc, char** argv) {
    std::string table = std::string(KV_IMAGESET_DIR) + "/imageset.tsv";
    std::string out = KV_IMAGESET_DIR;
    std::string sheetPath, only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the option's value and moves `i` past it, so the loop does not read it as an
        // option. An option at the very end gets an empty string.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--table")
            table = next();
        else if (a == "--out")
            out = next();
        else if (a == "--sheet")
            sheetPath = next();
        else if (a == "--only")
            only = next();
        else {
            std::fprintf(stderr,
                         "usage: kovanto-imageset [--table FILE] [--out DIR] [--sheet FILE] [--only NAME]\n");
            return 2;
        }
    }
    // The whole table is checked before anything is drawn, so a bad row leaves the output folder
    // as it was.
    Result<std::vector<Row>> rows = readTable(table);
    if (!rows) {
        std::fprintf(stderr, "%s\n", rows.error().localizedDescription.c_str());
        return 1;
    }
    // `seen` holds the row names and finds duplicates; `written` holds the file names that reached
    // the disk and serves the check for leftovers and the summary.
    std::set<std::string> seen;
    std::set<std::string> written;
    std::vector<ImagePtr> images;
    int failures = 0;
    std::uint64_t bytes = 0;
    for (const Row& row : *rows) {
        // A repeated name counts as a failure, but the row is still drawn, and its file replaces
        // the one from the earlier row.
        if (!seen.insert(row.name).second) {
            std::fprintf(stderr, "line %d: %s is listed twice\n", row.line, row.name.c_str());
            ++failures;
        }
        if (!only.empty() && row.name != only) {
            // The empty entry keeps `images` in step with the rows, which writeSheet reads by the
            // same index.
            images.push_back(nullptr);
            continue;
        }
        bool ok = true;
        ImagePtr image = drawImage(row, 2, ok);
        if (!ok) {
            std::fprintf(stderr, "line %d: %s: cannot draw kind \"%s\" with glyph \"%s\"\n", row.line,
                         row.name.c_str(), row.kind.c_str(), row.glyph.c_str());
            // Failures are counted and the loop goes on, so one run reports all the bad rows and
            // not just the first.
            ++failures;
        }
        images.push_back(image);
        std::vector<std::pair<ImagePtr, std::string>> outputs = {{image, fileName(row.name, 2)}};
        // Drawn anew from the row at scale 1, not shrunk from the larger picture.
        if (row.oneX) outputs.push_back({drawImage(row, 1, ok), fileName(row.name, 1)});
        for (const auto& [img, file] : outputs) {
            std::string path = join2(out, file);
            if (Status s = writePng(img, path); !s) {
                std::fprintf(stderr, "%s: %s\n", path.c_str(), s.error().localizedDescription.c_str());
                ++failures;
                continue;
            }
            written.insert(file);
            // A size that cannot be read counts as 0; it affects the summary alone.
            bytes += FileManager::fileSize(path).valueOr(0);
        }
    }
    // With --only most rows write no file, so their images would all be reported as leftovers.
    if (only.empty()) {
        // PNGs in the folder that no row makes any more
        if (auto names = FileManager::contentsOfDirectory(out)) {
            // These are warnings: they leave the exit code alone, and nothing is deleted.
            for (const std::string& n : *names)
                if (hasSuffix(n, ".png") && !written.count(n))
                    std::fprintf(stderr, "warning: %s is not in the table\n", n.c_str());
        }
    }
    if (!sheetPath.empty()) {
        // Gets all rows even with --only; writeSheet leaves the skipped ones blank.
        if (Status s = writeSheet(*rows, images, sheetPath); !s) {
            std::fprintf(stderr, "%s: %s\n", sheetPath.c_str(), s.error().localizedDescription.c_str());
            ++failures;
        }
    }
    // The first number counts the rows of the table, including those that --only skipped; the
    // second counts the files written in this run.
    std::printf("%zu images, %zu files, %.1f KiB in %s\n", rows->size(), written.size(), bytes / 1024.0,
                out.c_str());
    return failures ? 1 : 0;
}

}  // namespace

// fontconfig keeps its caches until exit; not our leak (as in the test programs).
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by its exact C name at exit. In a build without the
    // sanitizer nothing calls it.
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    return run(argc, argv);
}

// kovanto-sample-photos: draws the sandbox item world's sample photos, each
// thing on a table against a wall, lit from the upper left, as a member's
// phone photo of it would show it. It writes <name>_<n>.png (240 x 180) and
// w_<name>_<n>.png (480 x 360) into tests/support/sandbox-data/pictures/items
// (or the folder given); run it after changing a drawing and commit the pictures.
// With --prizes it draws the reward prizes' square pictures (120 x 120) and
// their lottery icons (<name>_icon.png, 44 x 44) into
// tests/support/sandbox-data/pictures/rewards instead; with --shares the
// square pictures of the channel lists' shares (pictures/channel) and of the
// member's own items (pictures/personal), each with its large "w_" version.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

struct Rgb {
    double r, g, b;
};
Rgb hex(unsigned v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }
void set(cairo_t* c, Rgb k, double a = 1) { cairo_set_source_rgba(c, k.r, k.g, k.b, a); }
Rgb shade(Rgb k, double f) { return {k.r * f, k.g * f, k.b * f}; }

void roundRect(cairo_t* c, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(c);
    cairo_arc(c, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(c, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(c, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(c, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(c);
}

// A vertical gradient fill of the current path.
void fillGradient(cairo_t* c, double y0, double y1, Rgb top, Rgb bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(c, p);
    cairo_fill(c);
    cairo_pattern_destroy(p);
}

// Wall and table top in a 320 x 240 scene; the table's edge at y 170.
void room(cairo_t* c, Rgb wall, Rgb table) {
    cairo_rectangle(c, 0, 0, 320, 170);
    fillGradient(c, 0, 170, shade(wall, 1.05), shade(wall, 0.86));
    cairo_rectangle(c, 0, 170, 320, 70);
    fillGradient(c, 170, 240, table, shade(table, 0.78));
    // A soft light from the upper left.
    cairo_pattern_t* light = cairo_pattern_create_radial(40, 20, 10, 40, 20, 300);
    cairo_pattern_add_color_stop_rgba(light, 0, 1, 1, 1, 0.28);
    cairo_pattern_add_color_stop_rgba(light, 1, 1, 1, 1, 0);
    cairo_set_source(c, light);
    cairo_paint(c);
    cairo_pattern_destroy(light);
}

void shadow(cairo_t* c, double cx, double cy, double rx, double ry) {
    cairo_save(c);
    cairo_translate(c, cx, cy);
    cairo_scale(c, rx, ry);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_set_source(c, p);
    cairo_arc(c, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(c);
    cairo_pattern_destroy(p);
    cairo_restore(c);
}

void wheel(cairo_t* c, double x, double y, double r) {
    set(c, hex(0x2b2b2b));
    cairo_set_line_width(c, 7);
    cairo_arc(c, x, y, r, 0, 2 * M_PI);
    cairo_stroke(c);
    set(c, hex(0xb8bcc2));
    cairo_set_line_width(c, 1.2);
    for (int i = 0; i < 16; ++i) {
        const double a = i * M_PI / 8;
        cairo_move_to(c, x, y);
        cairo_line_to(c, x + std::cos(a) * (r - 3), y + std::sin(a) * (r - 3));
    }
    cairo_stroke(c);
    set(c, hex(0x888888));
    cairo_arc(c, x, y, 4, 0, 2 * M_PI);
    cairo_fill(c);
}

void bike(cairo_t* c, Rgb frame, double scale) {
    room(c, hex(0xdfe9f0), hex(0xb7a58c));
    cairo_save(c);
    cairo_translate(c, 160, 150);
    cairo_scale(c, scale, scale);
    cairo_translate(c, -160, -150);
    shadow(c, 160, 205, 120, 10);
    wheel(c, 90, 160, 42);
    wheel(c, 230, 160, 42);
    set(c, frame);
    cairo_set_line_width(c, 7);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(c, 90, 160);
    cairo_line_to(c, 145, 160);
    cairo_line_to(c, 125, 105);
    cairo_close_path(c);
    cairo_move_to(c, 125, 105);
    cairo_line_to(c, 205, 105);
    cairo_line_to(c, 145, 160);
    cairo_move_to(c, 205, 105);
    cairo_line_to(c, 230, 160);
    cairo_move_to(c, 205, 105);
    cairo_line_to(c, 200, 85);
    cairo_stroke(c);
    set(c, hex(0x333333));
    cairo_set_line_width(c, 5);
    cairo_move_to(c, 188, 82);
    cairo_line_to(c, 214, 84);
    cairo_stroke(c);
    roundRect(c, 108, 90, 34, 9, 4);
    cairo_fill(c);
    cairo_move_to(c, 125, 99);
    cairo_line_to(c, 125, 105);
    cairo_stroke(c);
    set(c, hex(0x999999));
    cairo_arc(c, 145, 160, 9, 0, 2 * M_PI);
    cairo_fill(c);
    cairo_restore(c);
}

void bookStack(cairo_t* c, const std::vector<unsigned>& colours, double x, double y, double w) {
    double top = y;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const double h = 16 + (i % 3) * 4;
        const double dx = (i % 2 ? 6 : -4);
        top -= h;
        roundRect(c, x + dx, top, w, h, 2);
        set(c, hex(colours[i]));
        cairo_fill_preserve(c);
        set(c, shade(hex(colours[i]), 0.7));
        cairo_set_line_width(c, 1);
        cairo_stroke(c);
        // The page edges.
        set(c, hex(0xf4efe4));
        cairo_rectangle(c, x + dx + w - 6, top + 3, 5, h - 6);
        cairo_fill(c);
        set(c, hex(0xffffff), 0.7);
        cairo_rectangle(c, x + dx + 12, top + h / 2 - 1.5, w * 0.4, 3);
        cairo_fill(c);
    }
}

void studyBooks(cairo_t* c) {
    room(c, hex(0xe9e4da), hex(0x9c7b5b));
    shadow(c, 160, 205, 95, 10);
    bookStack(c, {0x2f5d8a, 0xc8553d, 0x3f7d4e, 0xe0b13a, 0x6b4c8a, 0x2f5d8a}, 85, 205, 150);
}

// A knitted scarf in four stripes; its fringe in the first one's colour.
void scarf(cairo_t* c, const std::array<unsigned, 4>& stripes) {
    room(c, hex(0xf0e6e0), hex(0xd9cbbd));
    shadow(c, 160, 200, 120, 12);
    for (int band = 0; band < 8; ++band) {
        cairo_move_to(c, 30, 80 + band * 13);
        for (int x = 30; x <= 290; x += 10)
            cairo_line_to(c, x, 80 + band * 13 + std::sin(x / 30.0) * 18);
        for (int x = 290; x >= 30; x -= 10)
            cairo_line_to(c, x, 93 + band * 13 + std::sin(x / 30.0) * 18);
        cairo_close_path(c);
        set(c, hex(stripes[band % 4]));
        cairo_fill(c);
    }
    // The knit's ribs.
    set(c, hex(0x000000), 0.08);
    cairo_set_line_width(c, 1);
    for (int x = 34; x < 290; x += 6) {
        cairo_move_to(c, x, 80 + std::sin(x / 30.0) * 18);
        cairo_line_to(c, x, 184 + std::sin(x / 30.0) * 18);
    }
    cairo_stroke(c);
    set(c, hex(stripes[0]));
    cairo_set_line_width(c, 2);
    for (int i = 0; i < 8; ++i) {
        cairo_move_to(c, 290, 84 + i * 13 + std::sin(290 / 30.0) * 18);
        cairo_line_to(c, 306, 90 + i * 13 + std::sin(290 / 30.0) * 18);
    }
    cairo_stroke(c);
}

void shelf(cairo_t* c) {
    room(c, hex(0xf3efe6), hex(0xa88560));
    set(c, hex(0x8a6642));
    cairo_rectangle(c, 30, 40, 260, 130);
    cairo_fill(c);
    set(c, hex(0x6e5033));
    cairo_rectangle(c, 38, 48, 244, 54);
    cairo_rectangle(c, 38, 110, 244, 54);
    cairo_fill(c);
    const unsigned colours[] = {0xc8553d, 0x2f5d8a, 0xe0b13a, 0x3f7d4e, 0x6b4c8a, 0xd98aa6, 0x4aa3a1, 0xe27d3a};
    for (int row = 0; row < 2; ++row) {
        double x = 42;
        for (int i = 0; x < 270; ++i) {
            const double w = 12 + (i * 7 % 9);
            const double h = 40 + (i * 5 % 12);
            set(c, hex(colours[(i + row * 3) % 8]));
            cairo_rectangle(c, x, 48 + row * 62 + 54 - h, w, h);
            cairo_fill(c);
            set(c, hex(0xffffff), 0.5);
            cairo_rectangle(c, x + 2, 48 + row * 62 + 54 - h + 6, w - 4, 2);
            cairo_fill(c);
            x += w + 1.5;
        }
    }
}

void riceCooker(cairo_t* c) {
    room(c, hex(0xe6eef0), hex(0xcfd6d8));
    shadow(c, 160, 200, 90, 10);
    roundRect(c, 85, 95, 150, 105, 30);
    fillGradient(c, 95, 200, hex(0xfafafa), hex(0xcfcfcf));
    cairo_save(c);
    cairo_translate(c, 160, 98);
    cairo_scale(c, 78, 26);
    cairo_arc(c, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(c);
    fillGradient(c, 72, 124, hex(0xe8e8e8), hex(0xb5b5b5));
    roundRect(c, 145, 68, 30, 12, 5);
    set(c, hex(0x555555));
    cairo_fill(c);
    roundRect(c, 130, 140, 60, 26, 6);
    set(c, hex(0x2d3b45));
    cairo_fill(c);
    set(c, hex(0x6fd3ff));
    cairo_rectangle(c, 138, 147, 28, 11);
    cairo_fill(c);
    set(c, hex(0xe25b45));
    cairo_arc(c, 178, 153, 5, 0, 2 * M_PI);
    cairo_fill(c);
}

// A travel mug with a lid and a handle.
void mug(cairo_t* c, Rgb body) {
    room(c, hex(0xeef0e6), hex(0xd6d0bf));
    shadow(c, 160, 204, 70, 9);
    // The handle behind the body's right edge.
    cairo_set_line_width(c, 14);
    set(c, shade(body, 0.8));
    cairo_arc(c, 206, 140, 30, -M_PI / 2, M_PI / 2);
    cairo_stroke(c);
    roundRect(c, 112, 82, 96, 120, 14);
    cairo_pattern_t* p = cairo_pattern_create_linear(112, 0, 208, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, body.r * 0.8, body.g * 0.8, body.b * 0.8);
    cairo_pattern_add_color_stop_rgb(p, 0.35, std::min(1.0, body.r * 1.15), std::min(1.0, body.g * 1.15),
                                     std::min(1.0, body.b * 1.15));
    cairo_pattern_add_color_stop_rgb(p, 1, body.r * 0.7, body.g * 0.7, body.b * 0.7);
    cairo_set_source(c, p);
    cairo_fill(c);
    cairo_pattern_destroy(p);
    // The lid and its sip slot.
    roundRect(c, 106, 66, 108, 22, 8);
    fillGradient(c, 66, 88, hex(0x4a4a4a), hex(0x222222));
    roundRect(c, 140, 70, 40, 6, 3);
    set(c, hex(0x111111));
    cairo_fill(c);
    // A band around the middle.
    cairo_rectangle(c, 112, 132, 96, 14);
    set(c, hex(0xffffff), 0.35);
    cairo_fill(c);
}

void speaker(cairo_t* c) {
    room(c, hex(0x2f3a45), hex(0x7d6b5a));
    shadow(c, 160, 196, 100, 10);
    roundRect(c, 70, 100, 180, 92, 34);
    fillGradient(c, 100, 192, hex(0x3a86c8), hex(0x1f4f7a));
    set(c, hex(0x163a59));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 12; ++x) {
            cairo_arc(c, 95 + x * 12.5, 118 + y * 12, 2.6, 0, 2 * M_PI);
            cairo_fill(c);
        }
    set(c, hex(0xffffff), 0.8);
    cairo_arc(c, 160, 186, 3, 0, 2 * M_PI);
    cairo_fill(c);
}

void polygon(cairo_t* c, std::initializer_list<std::pair<double, double>> points);

// A rangefinder film camera: black leatherette body, chrome top plate, lens
// with its rings, the wind lever and the finder windows. `angle` 0 shows it
// from the front, 1 a little from above (the dials), 2 with its lens cap off
// on a cloth, 3 its back (the film door), 4 in its brown leather case.
void filmCamera(cairo_t* c, int angle) {
    room(c, angle == 2 ? hex(0xe9e4da) : hex(0xd8dde2), angle == 2 ? hex(0x8a3b3b) : hex(0x9c8466));
    shadow(c, 160, 200, 112, 11);
    const Rgb chrome = hex(0xcfd3d6);
    const Rgb leather = hex(0x26272a);
    const double top = angle == 1 ? 92 : 104;
    if (angle == 4) {
        roundRect(c, 52, top - 8, 216, 104, 16);
        fillGradient(c, top - 8, top + 96, hex(0x8a5a32), hex(0x5e3a1e));
        set(c, hex(0xf2d9b0), 0.7);
        cairo_set_line_width(c, 1.2);
        const double dashes[] = {4, 3};
        cairo_set_dash(c, dashes, 2, 0);
        roundRect(c, 60, top, 200, 88, 12);
        cairo_stroke(c);
        cairo_set_dash(c, nullptr, 0, 0);
    }
    // Chrome top plate, then the leather body under it.
    roundRect(c, 60, top, 200, 30, 8);
    fillGradient(c, top, top + 30, shade(chrome, 1.08), shade(chrome, 0.82));
    roundRect(c, 60, top + 26, 200, 66, 6);
    fillGradient(c, top + 26, top + 92, shade(leather, 1.3), leather);
    if (angle == 3) {
        // The back: the film door's seam, the counter window and the rewind knob.
        set(c, hex(0x111214));
        cairo_set_line_width(c, 1.5);
        roundRect(c, 78, top + 36, 164, 48, 4);
        cairo_stroke(c);
        set(c, hex(0xf0c24b));
        roundRect(c, 200, top + 8, 22, 12, 3);
        cairo_fill(c);
        set(c, hex(0x3a3b3f));
        cairo_arc(c, 92, top + 14, 10, 0, 2 * M_PI);
        cairo_fill(c);
        return;
    }
    // Finder and rangefinder windows, the shutter dial and the wind lever.
    set(c, hex(0x1b2a3a));
    roundRect(c, 76, top + 8, 30, 14, 3);
    cairo_fill(c);
    roundRect(c, 206, top + 8, 22, 14, 3);
    cairo_fill(c);
    set(c, shade(chrome, 0.7));
    cairo_arc(c, 150, top - (angle == 1 ? 2 : 0), 11, M_PI, 2 * M_PI);
    cairo_fill(c);
    cairo_rectangle(c, 232, top - 6, 26, 6);
    cairo_fill(c);
    // The lens: barrel, focus ring with its knurls, glass with a highlight.
    const double lx = 160, ly = top + 60;
    set(c, shade(chrome, 0.75));
    cairo_arc(c, lx, ly, 38, 0, 2 * M_PI);
    cairo_fill(c);
    set(c, hex(0x1d1e21));
    cairo_arc(c, lx, ly, 31, 0, 2 * M_PI);
    cairo_fill(c);
    set(c, shade(chrome, 0.95));
    cairo_set_line_width(c, 1);
    for (int i = 0; i < 36; ++i) {
        const double a = i * M_PI / 18;
        cairo_move_to(c, lx + 34 * std::cos(a), ly + 34 * std::sin(a));
        cairo_line_to(c, lx + 38 * std::cos(a), ly + 38 * std::sin(a));
        cairo_stroke(c);
    }
    if (angle == 2) {
        // The cap beside the camera.
        set(c, hex(0x18191b));
        cairo_arc(c, 274, 190, 18, 0, 2 * M_PI);
        cairo_fill(c);
    }
    cairo_pattern_t* glass = cairo_pattern_create_radial(lx - 8, ly - 8, 2, lx, ly, 22);
    cairo_pattern_add_color_stop_rgb(glass, 0, 0.55, 0.62, 0.78);
    cairo_pattern_add_color_stop_rgb(glass, 1, 0.07, 0.09, 0.16);
    cairo_set_source(c, glass);
    cairo_arc(c, lx, ly, 22, 0, 2 * M_PI);
    cairo_fill(c);
    cairo_pattern_destroy(glass);
    set(c, hex(0xffffff), 0.55);
    cairo_arc(c, lx - 8, ly - 9, 5, 0, 2 * M_PI);
    cairo_fill(c);
}

// A padded winter coat laid flat: its quilted body, sleeves, hood and zip.
void winterCoat(cairo_t* c, Rgb cloth) {
    room(c, hex(0xf3efe9), hex(0xb99a78));
    shadow(c, 160, 212, 120, 10);
    // Sleeves, then the body over them.
    set(c, shade(cloth, 0.88));
    polygon(c, {{104, 70}, {58, 150}, {76, 206}, {106, 200}, {116, 120}});
    cairo_fill(c);
    polygon(c, {{216, 70}, {262, 150}, {244, 206}, {214, 200}, {204, 120}});
    cairo_fill(c);
    roundRect(c, 100, 62, 120, 150, 16);
    fillGradient(c, 62, 212, shade(cloth, 1.1), shade(cloth, 0.82));
    // The hood with its fur trim.
    set(c, shade(cloth, 0.95));
    cairo_arc(c, 160, 62, 30, M_PI, 2 * M_PI);
    cairo_fill(c);
    set(c, hex(0xf1e6d6));
    cairo_set_line_width(c, 7);
    cairo_arc(c, 160, 62, 30, M_PI, 2 * M_PI);
    cairo_stroke(c);
    // Quilting lines and the zip.
    set(c, shade(cloth, 0.7), 0.8);
    cairo_set_line_width(c, 1.2);
    for (double y = 92; y < 210; y += 22) {
        cairo_move_to(c, 104, y);
        cairo_line_to(c, 216, y);
        cairo_stroke(c);
    }
    set(c, hex(0xd9d9d9));
    cairo_set_line_width(c, 2.2);
    cairo_move_to(c, 160, 64);
    cairo_line_to(c, 160, 210);
    cairo_stroke(c);
}

void pictureBooks(cairo_t* c, bool rug) {
    room(c, hex(0xfdf3e3), rug ? hex(0xe7b7a2) : hex(0xc9a67e));
    const unsigned colours[] = {0xf2a93b, 0x4fb0c6, 0xe86a6a, 0x7cc36b, 0x9b7ad0};
    shadow(c, 160, 205, 110, 10);
    for (int i = 0; i < 5; ++i) {
        cairo_save(c);
        cairo_translate(c, 160, 215);
        cairo_rotate(c, (i - 2) * 0.22);
        roundRect(c, -45, -150, 90, 120, 4);
        set(c, hex(colours[i]));
        cairo_fill(c);
        // A drawn sun and a house on the cover.
        set(c, hex(0xffffff), 0.85);
        cairo_arc(c, 20, -125, 10, 0, 2 * M_PI);
        cairo_fill(c);
        cairo_move_to(c, -28, -60);
        cairo_line_to(c, -8, -82);
        cairo_line_to(c, 12, -60);
        cairo_close_path(c);
        cairo_fill(c);
        cairo_rectangle(c, -24, -60, 32, 20);
        cairo_fill(c);
        cairo_restore(c);
    }
}

// A picture book's cover, its top left at (x, y): a plain colour with a
// child's drawing on it (0 a sun over a house, 1 a moon and stars, 2 a tree,
// 3 a fish in waves).
void pictureBookCover(cairo_t* c, double x, double y, double w, double h, unsigned colour, int drawing) {
    roundRect(c, x, y, w, h, 3);
    set(c, hex(colour));
    cairo_fill(c);
    // The spine's shade along the left edge.
    cairo_rectangle(c, x, y, 6, h);
    set(c, shade(hex(colour), 0.8));
    cairo_fill(c);
    const double cx = x + w / 2, cy = y + h / 2;
    set(c, hex(0xffffff), 0.88);
    switch (drawing) {
        case 0:
            cairo_arc(c, cx + w * 0.2, y + h * 0.22, w * 0.1, 0, 2 * M_PI);
            cairo_fill(c);
            polygon(c, {{cx - w * 0.25, cy + h * 0.05},
                        {cx - w * 0.05, cy - h * 0.15},
                        {cx + w * 0.15, cy + h * 0.05}});
            cairo_fill(c);
            cairo_rectangle(c, cx - w * 0.21, cy + h * 0.05, w * 0.32, h * 0.2);
            cairo_fill(c);
            break;
        case 1:
            cairo_arc(c, cx, cy - h * 0.05, w * 0.18, 0, 2 * M_PI);
            cairo_fill(c);
            set(c, hex(colour));
            cairo_arc(c, cx + w * 0.08, cy - h * 0.1, w * 0.16, 0, 2 * M_PI);
            cairo_fill(c);
            set(c, hex(0xfff3b0));
            for (int i = 0; i < 4; ++i) {
                cairo_arc(c, x + w * (0.2 + 0.2 * i), y + h * (0.2 + 0.5 * (i % 2)), 2.2, 0, 2 * M_PI);
                cairo_fill(c);
            }
            break;
        case 2:
            cairo_rectangle(c, cx - w * 0.04, cy, w * 0.08, h * 0.28);
            cairo_fill(c);
            cairo_arc(c, cx, cy - h * 0.05, w * 0.24, 0, 2 * M_PI);
            cairo_fill(c);
            break;
        default:
            cairo_save(c);
            cairo_translate(c, cx, cy - h * 0.05);
            cairo_scale(c, w * 0.22, h * 0.1);
            cairo_arc(c, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(c);
            cairo_fill(c);
            polygon(c, {{cx + w * 0.18, cy - h * 0.05},
                        {cx + w * 0.34, cy - h * 0.15},
                        {cx + w * 0.34, cy + h * 0.05}});
            cairo_fill(c);
            cairo_set_line_width(c, 2);
            for (int i = 0; i < 2; ++i) {
                const double wy = cy + h * (0.18 + 0.1 * i);
                cairo_move_to(c, x + w * 0.15, wy);
                cairo_curve_to(c, cx - w * 0.1, wy - 5, cx + w * 0.1, wy + 5, x + w * 0.85, wy);
            }
            cairo_stroke(c);
            break;
    }
}

// Four picture books laid out flat on a child's rug, each cover showing.
void fourPictureBooks(cairo_t* c) {
    room(c, hex(0xfbeedc), hex(0xd9b8c9));
    const unsigned colours[] = {0x4fb0c6, 0xf2a93b, 0x7cc36b, 0xe86a6a};
    for (int i = 0; i < 4; ++i) {
        const double x = 62 + (i % 2) * 104, y = 28 + (i / 2) * 96;
        shadow(c, x + 46, y + 86, 48, 6);
        cairo_save(c);
        cairo_translate(c, x + 46, y + 44);
        cairo_rotate(c, (i % 2 == 0 ? -1 : 1) * 0.05 * (i + 1));
        pictureBookCover(c, -46, -44, 92, 88, colours[i], i);
        cairo_restore(c);
    }
}

// A picture book open at bedtime on a blanket, its pages showing the moon,
// the other three beside it.
void openPictureBook(cairo_t* c) {
    room(c, hex(0xe9e4f2), hex(0x9fb5d6));
    shadow(c, 150, 212, 120, 10);
    // The open pages, a little raised towards the fold.
    for (int side = 0; side < 2; ++side) {
        const double x = side == 0 ? 40 : 150;
        roundRect(c, x, 120, 110, 86, 3);
        fillGradient(c, 120, 206, hex(0xfffdf6), hex(0xeee6d2));
    }
    // The night sky with a crescent: a pale disc, the sky's colour bitten out of it.
    const Rgb night = hex(0x2f3f6b);
    set(c, night);
    cairo_rectangle(c, 48, 128, 94, 70);
    cairo_fill(c);
    for (const auto& [k, x, y, r] :
         {std::tuple{hex(0xfff3b0), 95.0, 158.0, 18.0}, std::tuple{night, 103.0, 152.0, 16.0}}) {
        set(c, k);
        cairo_arc(c, x, y, r, 0, 2 * M_PI);
        cairo_fill(c);
    }
    // Big letters of the story on the right page.
    set(c, hex(0x6b6b6b));
    for (int line = 0; line < 4; ++line) {
        cairo_rectangle(c, 162, 136 + line * 16, line == 3 ? 50 : 84, 5);
        cairo_fill(c);
    }
    set(c, shade(hex(0xeee6d2), 0.8));
    cairo_set_line_width(c, 1.5);
    cairo_move_to(c, 150, 120);
    cairo_line_to(c, 150, 206);
    cairo_stroke(c);
    // The other three on the right: two lying in a stack, the third stood on them.
    shadow(c, 290, 210, 30, 6);
    const unsigned colours[] = {0xe86a6a, 0x7cc36b};
    for (int i = 0; i < 2; ++i) {
        roundRect(c, 266 - i * 2, 196 - i * 12, 50, 12, 2);
        set(c, hex(colours[i]));
        cairo_fill(c);
    }
    pictureBookCover(c, 264, 130, 50, 54, 0x4fb0c6, 2);
}

void guitar(cairo_t* c) {
    room(c, hex(0xe8e1d5), hex(0x8b6a4a));
    cairo_save(c);
    cairo_translate(c, 170, 150);
    cairo_scale(c, 0.75, 0.75);
    cairo_rotate(c, -0.5);
    shadow(c, 10, 55, 70, 12);
    Rgb wood = hex(0xc98b3f);
    cairo_arc(c, 0, 40, 52, 0, 2 * M_PI);
    cairo_arc(c, 0, -25, 38, 0, 2 * M_PI);
    fillGradient(c, -63, 92, shade(wood, 1.15), shade(wood, 0.8));
    set(c, hex(0x2b1b0e));
    cairo_arc(c, 0, 8, 14, 0, 2 * M_PI);
    cairo_fill(c);
    set(c, hex(0x5a3a1c));
    cairo_rectangle(c, -7, -150, 14, 120);
    cairo_fill(c);
    roundRect(c, -11, -180, 22, 34, 4);
    cairo_fill(c);
    set(c, hex(0xe5e5e5));
    cairo_set_line_width(c, 0.8);
    for (int i = -2; i <= 3; ++i) {
        cairo_move_to(c, i * 2.2, -175);
        cairo_line_to(c, i * 2.2, 60);
    }
    cairo_stroke(c);
    set(c, hex(0x3b2412));
    cairo_rectangle(c, -16, 58, 32, 6);
    cairo_fill(c);
    cairo_restore(c);
}

// The guitar with the songbook its first tune is learnt from, open on the table.
void guitarAndSongbook(cairo_t* c) {
    guitar(c);
    shadow(c, 70, 222, 52, 5);
    for (int side = 0; side < 2; ++side) {
        roundRect(c, 22 + side * 48, 186, 48, 34, 2);
        set(c, hex(0xfaf7ef));
        cairo_fill(c);
    }
    set(c, hex(0x444444));
    cairo_set_line_width(c, 0.7);
    for (int side = 0; side < 2; ++side)
        for (int line = 0; line < 5; ++line) {
            cairo_move_to(c, 27 + side * 48, 192 + line * 3);
            cairo_line_to(c, 65 + side * 48, 192 + line * 3);
        }
    cairo_stroke(c);
    for (int note = 0; note < 6; ++note) {
        cairo_arc(c, 32 + note * 14 + (note > 2 ? 6 : 0), 193 + (note * 5) % 12, 1.6, 0, 2 * M_PI);
        cairo_fill(c);
    }
}

void laptop(cairo_t* c, Rgb body, Rgb screenTop) {
    room(c, hex(0xe4e8ec), hex(0xa99a86));
    shadow(c, 160, 200, 120, 10);
    cairo_move_to(c, 60, 195);
    cairo_line_to(c, 260, 195);
    cairo_line_to(c, 240, 165);
    cairo_line_to(c, 80, 165);
    cairo_close_path(c);
    fillGradient(c, 165, 195, shade(body, 1.1), shade(body, 0.85));
    roundRect(c, 85, 55, 150, 110, 6);
    set(c, shade(body, 0.9));
    cairo_fill(c);
    cairo_rectangle(c, 92, 62, 136, 96);
    fillGradient(c, 62, 158, screenTop, hex(0x1d2b4a));
    set(c, hex(0x000000), 0.25);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 12; ++k) {
            cairo_rectangle(c, 96 + k * 11 + r * 3, 170 + r * 7, 8, 4);
        }
    cairo_fill(c);
}

void wheelCloseUp(cairo_t* c) {
    room(c, hex(0xd7e4d0), hex(0x9aa58f));
    shadow(c, 160, 215, 110, 10);
    cairo_save(c);
    cairo_translate(c, 160, 120);
    cairo_scale(c, 2.2, 2.2);
    wheel(c, 0, 0, 40);
    cairo_restore(c);
}

void seatCloseUp(cairo_t* c) {
    room(c, hex(0xf0e3d0), hex(0xb7a58c));
    set(c, hex(0x1f7a6b));
    cairo_set_line_width(c, 16);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(c, 160, 240);
    cairo_line_to(c, 150, 120);
    cairo_stroke(c);
    cairo_move_to(c, 70, 95);
    cairo_curve_to(c, 110, 70, 230, 70, 260, 98);
    cairo_curve_to(c, 220, 122, 110, 122, 70, 95);
    fillGradient(c, 72, 122, hex(0x4a4a4a), hex(0x1d1d1d));
}

// A closed path through the points.
// A folding baby stroller from the side: its hood, seat, handle and wheels.
void stroller(cairo_t* c) {
    room(c, hex(0xeef0ea), hex(0xb9a184));
    shadow(c, 160, 204, 104, 10);
    set(c, hex(0x5b6168));
    cairo_set_line_width(c, 5);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(c, 104, 186);
    cairo_line_to(c, 150, 132);
    cairo_line_to(c, 222, 186);
    cairo_move_to(c, 150, 132);
    cairo_line_to(c, 236, 66);
    cairo_stroke(c);
    set(c, hex(0x2b2b2b));
    roundRect(c, 228, 58, 30, 10, 5);
    cairo_fill(c);
    // The seat, then the hood over it.
    const Rgb cloth = hex(0x4d8fb0);
    polygon(c, {{96, 116}, {186, 116}, {176, 150}, {108, 150}});
    fillGradient(c, 116, 150, shade(cloth, 1.05), shade(cloth, 0.8));
    cairo_move_to(c, 96, 118);
    cairo_arc(c, 126, 118, 46, M_PI, 1.75 * M_PI);
    cairo_close_path(c);
    fillGradient(c, 72, 118, shade(cloth, 1.2), shade(cloth, 0.9));
    set(c, hex(0xffffff), 0.45);
    cairo_set_line_width(c, 1.5);
    for (double r : {24.0, 36.0}) {
        cairo_arc(c, 126, 118, r, 1.05 * M_PI, 1.7 * M_PI);
        cairo_stroke(c);
    }
    for (double x : {104.0, 222.0}) {
        set(c, hex(0x2b2b2b));
        cairo_arc(c, x, 188, 16, 0, 2 * M_PI);
        cairo_fill(c);
        set(c, hex(0xb8bcc2));
        cairo_arc(c, x, 188, 7.2, 0, 2 * M_PI);
        cairo_fill(c);
    }
}

// A hand-thrown stoneware teapot with two cups on a bamboo mat.
void teaSet(cairo_t* c) {
    room(c, hex(0xf0ebe2), hex(0x8c6b4e));
    set(c, hex(0xd8c08c));
    cairo_rectangle(c, 40, 184, 240, 30);
    cairo_fill(c);
    set(c, hex(0xb39a66));
    cairo_set_line_width(c, 1);
    for (double x = 46; x < 280; x += 8) {
        cairo_move_to(c, x, 184);
        cairo_line_to(c, x, 214);
    }
    cairo_stroke(c);
    shadow(c, 150, 190, 70, 8);
    const Rgb clay = hex(0x8a5a3c);
    // Spout and handle behind the body.
    set(c, shade(clay, 0.85));
    polygon(c, {{104, 150}, {70, 112}, {64, 116}, {96, 168}});
    cairo_fill(c);
    cairo_set_line_width(c, 9);
    cairo_arc(c, 200, 146, 22, -0.5 * M_PI, 0.5 * M_PI);
    cairo_stroke(c);
    cairo_save(c);
    cairo_translate(c, 150, 150);
    cairo_scale(c, 54, 40);
    cairo_arc(c, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(c);
    fillGradient(c, 110, 190, shade(clay, 1.25), shade(clay, 0.75));
    set(c, hex(0xd9c7a8), 0.7);
    cairo_save(c);
    cairo_translate(c, 150, 114);
    cairo_scale(c, 28, 7);
    cairo_arc(c, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(c);
    cairo_fill(c);
    set(c, shade(clay, 0.6));
    cairo_arc(c, 150, 104, 6, 0, 2 * M_PI);
    cairo_fill(c);
    for (double x : {226.0, 256.0}) {
        shadow(c, x, 200, 16, 4);
        polygon(c, {{x - 14, 172}, {x + 14, 172}, {x + 10, 198}, {x - 10, 198}});
        fillGradient(c, 172, 198, hex(0xe9dcc4), hex(0xb8a482));
        set(c, hex(0x6d4a30));
        cairo_rectangle(c, x - 14, 172, 28, 3);
        cairo_fill(c);
    }
}

// A tub of building bricks, some tipped out on the floor.
void brickTub(cairo_t* c) {
    room(c, hex(0xe8eef4), hex(0xc4b49c));
    shadow(c, 150, 204, 110, 10);
    const unsigned colours[] = {0xd63a2f, 0xf2c12e, 0x2f6fd6, 0x3fa34d, 0xf28a2e, 0xffffff};
    auto brick = [&](double x, double y, double w, unsigned colour) {
        roundRect(c, x, y, w, 16, 2);
        fillGradient(c, y, y + 16, shade(hex(colour), 1.05), shade(hex(colour), 0.8));
        set(c, shade(hex(colour), 1.1));
        for (double sx = x + 5; sx < x + w - 4; sx += 10) {
            cairo_rectangle(c, sx, y - 4, 6, 4);
            cairo_fill(c);
        }
    };
    // Bricks heaped above the rim, then the tub's front over them.
    for (int i = 0; i < 7; ++i) brick(98 + i * 15 - (i % 2) * 6, 82 + (i % 3) * 7, 26, colours[i % 6]);
    roundRect(c, 86, 96, 130, 108, 10);
    fillGradient(c, 96, 204, hex(0xe0473a), hex(0xa82a20));
    set(c, hex(0xffffff), 0.9);
    roundRect(c, 116, 134, 70, 30, 6);
    cairo_fill(c);
    set(c, hex(0xe0473a));
    for (int i = 0; i < 3; ++i) {
        cairo_arc(c, 134 + i * 17, 149, 5, 0, 2 * M_PI);
        cairo_fill(c);
    }
    brick(224, 188, 36, colours[1]);
    brick(236, 170, 26, colours[2]);
    brick(40, 190, 36, colours[3]);
}

void polygon(cairo_t* c, std::initializer_list<std::pair<double, double>> points) {
    bool first = true;
    for (const auto& [x, y] : points) {
        first ? cairo_move_to(c, x, y) : cairo_line_to(c, x, y);
        first = false;
    }
    cairo_close_path(c);
}

// The reward prizes as the shop's product shots: square, the thing alone on
// a pale ground with a soft shadow, in a 240 x 240 frame.
void productGround(cairo_t* c, Rgb ground) {
    cairo_rectangle(c, 0, 0, 240, 240);
    fillGradient(c, 0, 240, shade(ground, 1.04), shade(ground, 0.9));
    shadow(c, 120, 206, 86, 10);
}

void toteBag(cairo_t* c) {
    productGround(c, hex(0xeef2ee));
    // Handles behind the bag.
    set(c, hex(0xc9b48a));
    cairo_set_line_width(c, 9);
    for (double x : {86.0, 154.0}) {
        cairo_arc(c, x, 78, 22, M_PI, 2 * M_PI);
        cairo_stroke(c);
    }
    polygon(c, {{52, 76}, {188, 76}, {198, 204}, {42, 204}});
    fillGradient(c, 76, 204, hex(0xf1e5c8), hex(0xd8c7a0));
    // The stitched hem and the printed leaf mark.
    set(c, hex(0xb59d70));
    cairo_set_line_width(c, 1.2);
    const double dashes[] = {4, 3};
    cairo_set_dash(c, dashes, 2, 0);
    cairo_move_to(c, 53, 88);
    cairo_line_to(c, 187, 88);
    cairo_stroke(c);
    cairo_set_dash(c, nullptr, 0, 0);
    set(c, hex(0x3f8a4f));
    cairo_save(c);
    cairo_translate(c, 120, 146);
    cairo_rotate(c, -M_PI / 5);
    cairo_scale(c, 16, 30);
    cairo_arc(c, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(c);
    cairo_fill(c);
    set(c, hex(0xf1e5c8));
    cairo_set_line_width(c, 2);
    cairo_move_to(c, 104, 170);
    cairo_line_to(c, 136, 122);
    cairo_stroke(c);
}

// A backpack seen from the front: two straps over the top, a front pocket and a zip.
void backpack(cairo_t* c, Rgb cloth) {
    productGround(c, hex(0xeef0f2));
    // The carry loop and the shoulder straps behind the body.
    set(c, shade(cloth, 0.7));
    cairo_set_line_width(c, 6);
    cairo_arc(c, 120, 52, 12, M_PI, 2 * M_PI);
    cairo_stroke(c);
    roundRect(c, 62, 48, 116, 160, 34);
    fillGradient(c, 48, 208, shade(cloth, 1.1), shade(cloth, 0.82));
    // The zip along the top.
    set(c, shade(cloth, 0.6));
    cairo_set_line_width(c, 2);
    cairo_arc(c, 120, 112, 50, 1.12 * M_PI, 1.88 * M_PI);
    cairo_stroke(c);
    // The front pocket with its own zip and pull.
    roundRect(c, 80, 130, 80, 62, 14);
    fillGradient(c, 130, 192, shade(cloth, 0.95), shade(cloth, 0.75));
    set(c, shade(cloth, 0.55));
    cairo_move_to(c, 86, 142);
    cairo_line_to(c, 154, 142);
    cairo_stroke(c);
    set(c, hex(0xd0d0d0));
    roundRect(c, 140, 140, 6, 14, 2);
    cairo_fill(c);
}

void couponTicket(cairo_t* c) {
    productGround(c, hex(0xf6efe8));
    cairo_save(c);
    cairo_translate(c, 120, 132);
    cairo_rotate(c, -0.12);
    roundRect(c, -92, -50, 184, 100, 10);
    fillGradient(c, -50, 50, hex(0xf05a3c), hex(0xc9381f));
    // The stub's perforation and its notches.
    set(c, hex(0xf6efe8));
    for (double y = -42; y <= 42; y += 10) {
        cairo_arc(c, 42, y, 2.2, 0, 2 * M_PI);
        cairo_fill(c);
    }
    for (double y : {-50.0, 50.0}) {
        cairo_arc(c, 42, y, 8, 0, 2 * M_PI);
        cairo_fill(c);
    }
    set(c, hex(0xffffff));
    cairo_select_font_face(c, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(c, 46);
    cairo_move_to(c, -80, 16);
    cairo_show_text(c, "\u00a520");
    set(c, hex(0xffe08a));
    cairo_arc(c, 66, 0, 13, 0, 2 * M_PI);
    cairo_fill(c);
    set(c, hex(0xc9381f));
    cairo_set_line_width(c, 3);
    cairo_move_to(c, 60, 0);
    cairo_line_to(c, 72, 0);
    cairo_move_to(c, 66, -6);
    cairo_line_to(c, 66, 6);
    cairo_stroke(c);
    cairo_restore(c);
}

void lunchBox(cairo_t* c) {
    productGround(c, hex(0xe9eef2));
    // Two steel tiers, a lid and the carrying clip.
    for (int tier = 0; tier < 2; ++tier) {
        const double y = 120 + tier * 42;
        roundRect(c, 58, y, 124, 40, 8);
        fillGradient(c, y, y + 40, hex(0xe3e7ea), hex(0x9aa3aa));
        set(c, hex(0xffffff), 0.55);
        cairo_rectangle(c, 66, y + 6, 108, 4);
        cairo_fill(c);
    }
    roundRect(c, 54, 100, 132, 22, 10);
    fillGradient(c, 100, 122, hex(0x5fb38a), hex(0x3b8a64));
    set(c, hex(0x6d767d));
    cairo_set_line_width(c, 6);
    cairo_move_to(c, 76, 110);
    cairo_curve_to(c, 76, 62, 164, 62, 164, 110);
    cairo_stroke(c);
}

void deskLamp(cairo_t* c) {
    productGround(c, hex(0xf1efe9));
    cairo_save(c);
    cairo_translate(c, 92, 202);
    cairo_scale(c, 48, 10);
    cairo_arc(c, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(c);
    fillGradient(c, 192, 212, hex(0x4f5a63), hex(0x2c3338));
    set(c, hex(0x3c454c));
    cairo_set_line_width(c, 7);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(c, 92, 198);
    cairo_line_to(c, 120, 112);
    cairo_line_to(c, 164, 74);
    cairo_stroke(c);
    cairo_arc(c, 120, 112, 6, 0, 2 * M_PI);
    cairo_fill(c);
    // The shade, lit from inside.
    polygon(c, {{150, 60}, {196, 76}, {190, 112}, {148, 96}});
    fillGradient(c, 60, 112, hex(0x4a9bd1), hex(0x2f6f9c));
    set(c, hex(0xfff3b0), 0.8);
    polygon(c, {{148, 96}, {190, 112}, {186, 118}, {150, 103}});
    cairo_fill(c);
}

// A handheld game console lying on a table, its screen lit.
void gameConsole(cairo_t* c) {
    room(c, hex(0xe6e9ee), hex(0xb59d7e));
    shadow(c, 160, 200, 96, 9);
    roundRect(c, 74, 112, 172, 86, 30);
    fillGradient(c, 112, 198, hex(0x5b6270), hex(0x343a44));
    // The screen in its dark bezel.
    roundRect(c, 124, 122, 72, 52, 5);
    set(c, hex(0x1c1f24));
    cairo_fill(c);
    cairo_rectangle(c, 130, 128, 60, 40);
    fillGradient(c, 128, 168, hex(0x7fc3e8), hex(0x3f8fc2));
    set(c, hex(0xf2c12e));
    cairo_rectangle(c, 142, 150, 10, 10);
    cairo_fill(c);
    set(c, hex(0x3fa34d));
    cairo_rectangle(c, 130, 162, 60, 6);
    cairo_fill(c);
    // The cross pad on the left, four buttons on the right.
    set(c, hex(0x22262c));
    cairo_rectangle(c, 88, 146, 26, 8);
    cairo_fill(c);
    cairo_rectangle(c, 97, 137, 8, 26);
    cairo_fill(c);
    const unsigned buttons[] = {0xd63a2f, 0x2f6fd6, 0x3fa34d, 0xf2c12e};
    const double at[][2] = {{220, 140}, {230, 150}, {210, 150}, {220, 160}};
    for (int i = 0; i < 4; ++i) {
        set(c, hex(buttons[i]));
        cairo_arc(c, at[i][0], at[i][1], 5, 0, 2 * M_PI);
        cairo_fill(c);
    }
}

// A gift box of scented candles: three glass jars with their flames in an
// open box, a ribbon on its lid beside it.
void candleBox(cairo_t* c) {
    room(c, hex(0xf1e9e4), hex(0xb89c84));
    shadow(c, 150, 204, 104, 10);
    // The lid leaning behind the box.
    roundRect(c, 172, 92, 84, 100, 4);
    fillGradient(c, 92, 192, hex(0xc75267), hex(0x95384a));
    set(c, hex(0xf2d28a));
    cairo_rectangle(c, 208, 92, 12, 100);
    cairo_fill(c);
    // The jars, then the box's front over their feet.
    for (int i = 0; i < 3; ++i) {
        const double x = 82 + i * 38;
        roundRect(c, x, 118, 30, 50, 5);
        fillGradient(c, 118, 168, hex(0xf7efe2), hex(0xdccbb0));
        set(c, hex(0x3a2a20));
        cairo_rectangle(c, x + 14, 108, 2, 10);
        cairo_fill(c);
        cairo_save(c);
        cairo_translate(c, x + 15, 100);
        cairo_scale(c, 4, 8);
        cairo_arc(c, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(c);
        set(c, hex(0xffb43a));
        cairo_fill(c);
    }
    roundRect(c, 72, 150, 124, 54, 3);
    fillGradient(c, 150, 204, hex(0xc75267), hex(0x95384a));
    set(c, hex(0xf2d28a));
    cairo_rectangle(c, 72, 172, 124, 8);
    cairo_fill(c);
}

struct Photo {
    std::string name;
    std::function<void(cairo_t*)> draw;
    // Where the frame starts in the scene: kMiddle crops a 320-wide room scene to
    // a square around its middle; a product shot is square already.
    double left = 0;
};
constexpr double kMiddle = 40;

// The same thing photographed from its other side: a thing's second photo
// is never the first again.
std::function<void(cairo_t*)> otherSide(void (*draw)(cairo_t*)) {
    return [draw](cairo_t* c) {
        cairo_translate(c, 320, 0);
        cairo_scale(c, -1, 1);
        draw(c);
    };
}

void write(const Photo& photo, double scale, const std::string& file, double width = 320) {
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width * scale), static_cast<int>(240 * scale));
    cairo_t* c = cairo_create(s);
    cairo_scale(c, scale, scale);
    cairo_translate(c, -photo.left, 0);
    photo.draw(c);
    cairo_surface_write_to_png(s, file.c_str());
    cairo_destroy(c);
    cairo_surface_destroy(s);
}

}  // namespace

int main(int argc, char** argv) {
    // --prizes [folder]: the reward prizes' square pictures instead.
    if (argc > 1 && std::string(argv[1]) == "--prizes") {
        const std::string folder = std::string(argc > 2 ? argv[2] : KV_PRIZE_PICTURE_DIR) + "/";
        const std::vector<Photo> prizes = {
            {"prize_bag", toteBag}, {"prize_coupon", couponTicket}, {"prize_lunchbox", lunchBox}, {"prize_lamp", deskLamp}};
        for (const Photo& prize : prizes) {
            write(prize, 0.5, folder + prize.name + ".png", 240);
            // The lottery reels draw an icon at its own size in a 50 x 46 row.
            write(prize, 44.0 / 240, folder + prize.name + "_icon.png", 240);
        }
        // The coupon's text loaded the font configuration: let it go before the leak check.
        cairo_debug_reset_static_data();
        FcFini();
        return 0;
    }
    // --shares [folder]: the square pictures of the channel lists' shares
    // (channel/, 200 x 200 and 400 x 400 as their full-size "w_" pictures) and
    // of the member's own items (personal/, 240 x 240 and 480 x 480 as "w_")
    // instead.
    if (argc > 1 && std::string(argv[1]) == "--shares") {
        const std::string folder = std::string(argc > 2 ? argv[2] : KV_SANDBOX_PICTURE_DIR) + "/";
        auto square = [](const Photo& photo, double side, const std::string& file) {
            write(photo, side / 240, file, 240);
        };
        const std::vector<Photo> shares = {
            {"share_bike", [](cairo_t* c) { bike(c, hex(0x2e6e9e), 1.0); }, kMiddle},
            {"share_blocks", brickTub, kMiddle},
            {"share_camera", [](cairo_t* c) { filmCamera(c, 0); }, kMiddle},
            {"share_coat", [](cairo_t* c) { winterCoat(c, hex(0x2e6e9e)); }, kMiddle},
            {"share_guitar", guitar, kMiddle},
            {"share_lamp", deskLamp},
            {"share_novels", studyBooks, kMiddle},
            {"share_story", shelf, kMiddle},
            {"share_stroller", stroller, kMiddle},
            {"share_teapot", teaSet, kMiddle},
            {"share_mug", [](cairo_t* c) { mug(c, hex(0x2e8b7a)); }, kMiddle},
            {"share_console", gameConsole, kMiddle},
            {"share_candles", candleBox, kMiddle},
        };
        for (const Photo& share : shares) {
            square(share, 200, folder + "channel/" + share.name + "@2x.png");
            square(share, 400, folder + "channel/w_" + share.name + "@2x.png");
        }
        const std::vector<Photo> items = {
            {"item_bag", toteBag},
            {"item_bike", [](cairo_t* c) { bike(c, hex(0x1f7a6b), 1.0); }, kMiddle},
            {"item_books", studyBooks, kMiddle},
            {"item_camera", [](cairo_t* c) { filmCamera(c, 4); }, kMiddle},
            {"item_coat", [](cairo_t* c) { winterCoat(c, hex(0xb08a5b)); }, kMiddle},
            {"item_cooker", riceCooker, kMiddle},
            {"item_guitar", guitar, kMiddle},
            {"item_lamp", deskLamp},
            {"item_mug", [](cairo_t* c) { mug(c, hex(0xc0392b)); }, kMiddle},
            {"item_backpack", [](cairo_t* c) { backpack(c, hex(0x2f5d8a)); }},
        };
        // A share's detail shows its large "w_" picture, as for the channel's shares.
        for (const Photo& item : items) {
            square(item, 240, folder + "personal/" + item.name + ".png");
            square(item, 480, folder + "personal/w_" + item.name + ".png");
        }
        return 0;
    }
    const std::string folder = std::string(argc > 1 ? argv[1] : KV_SAMPLE_PHOTO_DIR) + "/";
    const std::vector<Photo> photos = {
        {"2001_1", [](cairo_t* c) { bike(c, hex(0x1f7a6b), 1.0); }},
        {"2001_2", [](cairo_t* c) { bike(c, hex(0x1f7a6b), 1.25); }},
        // 小林's own child's bike: red, so it is not taken for 阿梅's.
        {"30418_1", [](cairo_t* c) { bike(c, hex(0xc0392b), 1.0); }},
        {"30418_2", [](cairo_t* c) { bike(c, hex(0xc0392b), 1.25); }},
        // 阿梅's two bikes given away before: blue and yellow, neither taken for the green one she shares
        // now.
        {"2010_1", [](cairo_t* c) { bike(c, hex(0x2f5d8a), 1.0); }},
        {"2010_2", [](cairo_t* c) { bike(c, hex(0xd4a017), 1.0); }},
        {"2002_1", studyBooks},
        {"2002_2", [](cairo_t* c) { shelf(c); }},
        // Dark grey, as its story says.
        {"2003_1",
         [](cairo_t* c) {
             scarf(c, {0x4a4d52, 0x6b6f75, 0x3a3c40, 0x6b6f75});
         }},
        {"2003_2",
         [](cairo_t* c) {
             scarf(c, {0x3a3c40, 0x5c6066, 0x4a4d52, 0x5c6066});
         }},
        {"2004_1", shelf},
        {"2004_2", studyBooks},
        {"2005_1", riceCooker},
        {"2005_2", otherSide(riceCooker)},
        {"2006_1", speaker},
        {"2006_2", otherSide(speaker)},
        {"2007_1", [](cairo_t* c) { pictureBooks(c, false); }},
        {"2007_2", [](cairo_t* c) { pictureBooks(c, true); }},
        {"2008_1", guitar},
        {"2008_2", otherSide(guitar)},
        {"3101_1", [](cairo_t* c) { filmCamera(c, 0); }},
        {"3101_2", [](cairo_t* c) { filmCamera(c, 1); }},
        {"3101_3", [](cairo_t* c) { filmCamera(c, 2); }},
        {"3101_4", [](cairo_t* c) { filmCamera(c, 3); }},
        {"3101_5", [](cairo_t* c) { filmCamera(c, 4); }},
        {"30430_1", [](cairo_t* c) { winterCoat(c, hex(0xc0392b)); }},
        {"30430_2", [](cairo_t* c) { winterCoat(c, hex(0x2e6e9e)); }},
        {"3001_1", [](cairo_t* c) { laptop(c, hex(0xc7ccd1), hex(0x4a78c2)); }},
        {"3001_2", [](cairo_t* c) { laptop(c, hex(0x3c3f44), hex(0x4aa37a)); }},
        {"3002_1", [](cairo_t* c) { laptop(c, hex(0x3c3f44), hex(0x4aa37a)); }},
        {"3002_2", [](cairo_t* c) { laptop(c, hex(0xc7ccd1), hex(0x4a78c2)); }},
        {"bask1_1", [](cairo_t* c) { pictureBooks(c, true); }},
        {"bask1_2", [](cairo_t* c) { pictureBooks(c, false); }},
        // 小周's post on the four picture books of 宝宝绘本二十本 she received.
        {"bask5102_1", fourPictureBooks},
        {"bask5102_2", openPictureBook},
        // A post on a folk guitar received, its first tune being learnt.
        {"bask5104_1", guitarAndSongbook},
        {"c1_1", wheelCloseUp},
        {"c1_2", seatCloseUp},
        {"c2_1", [](cairo_t* c) { bike(c, hex(0x1f7a6b), 1.4); }},
        {"c2_2", wheelCloseUp},
    };
    for (const Photo& photo : photos) {
        write(photo, 0.75, folder + photo.name + ".png");
        write(photo, 1.5, folder + "w_" + photo.name + ".png");
    }
    return 0;
}

// Fonts by name and size. Every name resolves to the CJK font the setup script
// installs (WenQuanYi Micro Hei, emoji from Noto Color Emoji through fontconfig):
// the app's "FZLTXHJW--GB1-0", "HelveticaNeue" and the system fonts alike; names
// with "Bold" and the bold system font draw it bold. Metrics come from pango.
#pragma once

#include <string>
#include <string_view>

struct _PangoContext;
struct _PangoFontDescription;

namespace kv {

class Font {
  public:
    // The system font at the platform's default label size.
    Font() : Font(system(17)) {}

    // Never fails: an unknown name stands in as the CJK font.
    static Font named(std::string_view name, double pointSize);
    static Font system(double pointSize);
    static Font boldSystem(double pointSize);

    // The name as asked for (the system fonts report ".SystemFont" names).
    const std::string& fontName() const { return name_; }
    double pointSize() const { return size_; }
    bool isBold() const { return bold_; }
    Font withSize(double pointSize) const;

    // Distances in points from the baseline: ascender up (positive), descender
    // down (negative, as the platform reports it); lineHeight of one line of text.
    double ascender() const;
    double descender() const;
    double lineHeight() const;

    bool operator==(const Font& o) const { return size_ == o.size_ && bold_ == o.bold_ && name_ == o.name_; }

    // For the text code: the shared description of this font (owned by a cache).
    const _PangoFontDescription* pangoDescription() const;

  private:
    Font(std::string name, double size, bool bold) : name_(std::move(name)), size_(size), bold_(bold) {}

    std::string name_;
    double size_ = 17;
    bool bold_ = false;
};

namespace detail {
// The calling thread's pango context: 1 unit = 1 point, no hinting and unrounded
// glyph positions, so text laid out here draws the same at any scale.
_PangoContext* textContext();
}  // namespace detail

}  // namespace kv

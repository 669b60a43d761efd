// Colours of the view system: straight (not premultiplied) RGBA in 0..1, or a
// pattern made of an image that is tiled wherever the colour is filled.
#pragma once

#include <memory>

namespace kv {

class Image;

class Color {
  public:
    double r = 0, g = 0, b = 0, a = 0;  // straight alpha

    Color() = default;  // clear
    Color(double red, double green, double blue, double alpha = 1.0) : r(red), g(green), b(blue), a(alpha) {}

    // From 0..255 channel values (the form screens write colours in); alpha 0..1.
    static Color rgb(int red, int green, int blue, double alpha = 1.0);
    static Color white(double w, double alpha = 1.0) { return Color(w, w, w, alpha); }
    // Tiled image, drawn at the colour's alpha; a null image gives clear.
    static Color pattern(std::shared_ptr<const Image> image);

    static Color clear() { return {}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color darkGray() { return white(1.0 / 3.0); }
    static Color gray() { return white(0.5); }
    static Color lightGray() { return white(2.0 / 3.0); }
    static Color red() { return {1, 0, 0, 1}; }
    static Color green() { return {0, 1, 0, 1}; }
    static Color blue() { return {0, 0, 1, 1}; }
    static Color yellow() { return {1, 1, 0, 1}; }
    static Color orange() { return {1, 0.5, 0, 1}; }
    static Color purple() { return {0.5, 0, 0.5, 1}; }
    static Color brown() { return {0.6, 0.4, 0.2, 1}; }
    static Color cyan() { return {0, 1, 1, 1}; }
    static Color magenta() { return {1, 0, 1, 1}; }
    // The grouped-table background the platform draws behind grouped lists.
    static Color groupTableViewBackground() { return rgb(239, 239, 244); }

    Color withAlpha(double alpha) const;
    bool isPattern() const { return pattern_ != nullptr; }
    const std::shared_ptr<const Image>& patternImage() const { return pattern_; }
    // Nothing would be drawn: zero alpha and no pattern.
    bool isClear() const { return a <= 0 && !pattern_; }

    bool operator==(const Color& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a && pattern_ == o.pattern_;
    }

  private:
    std::shared_ptr<const Image> pattern_;
};

}  // namespace kv

#include "ui/Font.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "ui/TextMeasurements.h"
#include "ui/TextAttributes.h"

namespace kv {

namespace {

// The one face every font name maps to; emoji fall back by fontconfig.
constexpr const char* kFamily = "WenQuanYi Micro Hei";

struct DescriptionFree {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};

struct Metrics {
    double ascent = 0, descent = 0, height = 0;
};

// The size a font is made at. The font engine cannot make a font of tens of
// thousands of pixels (the text is not drawn, and the failed font is never
// freed), and a page may ask for any size: no screen shows more than this.
double madeSize(double pointSize) {
    constexpr double kLargest = 1000;
    if (!(pointSize > 0)) return 0;  // not a number too
    return std::min(pointSize, kLargest);
}

bool nameIsBold(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower.find("bold") != std::string::npos;
}

// The calling thread's text engine and the fonts it made: each font's
// description and metrics, made once. A web page may ask for any size it
// likes, so only the fonts used last are kept; one asked for again after it
// went is made again, the same as before. Pango keeps what it resolved for
// every size asked of a font map (about 14 KB each) for the life of the map,
// so the map forgets it too each time as many fonts went as the cache holds.
struct ThreadText {
    using Key = std::pair<bool, double>;
    struct Made {
        std::unique_ptr<PangoFontDescription, DescriptionFree> description;
        std::optional<Metrics> metrics;
        std::list<Key>::iterator use;
    };

    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    std::map<Key, Made> fonts;
    std::list<Key> uses;  // the most recently used first
    std::size_t droppedSinceClear = 0;

    // The entry of a font, made (and the least recently used dropped) when missing.
    Made& font(const Key& key) {
        auto found = fonts.find(key);
        if (found != fonts.end()) {
            uses.splice(uses.begin(), uses, found->second.use);
            return found->second;
        }
        if (fonts.size() >= kFontCacheLimit) {
            fonts.erase(uses.back());
            uses.pop_back();
            if (++droppedSinceClear >= kFontCacheLimit) {
                droppedSinceClear = 0;
                if (PANGO_IS_FC_FONT_MAP(fontMap)) pango_fc_font_map_cache_clear(PANGO_FC_FONT_MAP(fontMap));
            }
        }
        uses.push_front(key);
        Made& made = fonts[key];
        made.use = uses.begin();
        return made;
    }

    ThreadText() {
        fontMap = pango_cairo_font_map_new();
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap), 72.0);
        context = pango_font_map_create_context(fontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
        PangoLanguage* zh = pango_language_from_string("zh-cn");
        pango_context_set_language(context, zh);
    }
    ~ThreadText() {
        fonts.clear();
        g_object_unref(context);
        g_object_unref(fontMap);
    }
};

ThreadText& threadText() {
    thread_local ThreadText text;
    return text;
}

Metrics metricsFor(const Font& font) {
    ThreadText::Made& made = threadText().font({font.isBold(), madeSize(font.pointSize())});
    if (made.metrics) return *made.metrics;
    PangoFontMetrics* m = pango_context_get_metrics(threadText().context, font.pangoDescription(), nullptr);
    Metrics out;
    out.ascent = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
    out.descent = pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
    out.height = pango_font_metrics_get_height(m) / double(PANGO_SCALE);
    if (out.height <= 0) out.height = out.ascent + out.descent;
    pango_font_metrics_unref(m);
    made.metrics = out;
    return out;
}

}  // namespace

namespace detail {
PangoContext* textContext() {
    return threadText().context;
}

PangoAttrList* newTextAttributes() {
    PangoAttrList* list = pango_attr_list_new();
    pango_attr_list_insert(list, pango_attr_insert_hyphens_new(FALSE));
    return list;
}
}  // namespace detail

Font Font::named(std::string_view name, double pointSize) {
    return Font(std::string(name), pointSize, nameIsBold(name));
}

Font Font::system(double pointSize) {
    return Font(".SystemFont", pointSize, false);
}

Font Font::boldSystem(double pointSize) {
    return Font(".SystemFont-Bold", pointSize, true);
}

Font Font::withSize(double pointSize) const {
    return Font(name_, pointSize, bold_);
}

double Font::ascender() const {
    return metricsFor(*this).ascent;
}

double Font::descender() const {
    return -metricsFor(*this).descent;
}

double Font::lineHeight() const {
    return metricsFor(*this).height;
}

const PangoFontDescription* Font::pangoDescription() const {
    const double size = madeSize(size_);
    auto& slot = threadText().font({bold_, size}).description;
    if (!slot) {
        PangoFontDescription* d = pango_font_description_from_string(kFamily);
        pango_font_description_set_family(d, kFamily);
        pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
        pango_font_description_set_weight(d, bold_ ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        slot.reset(d);
    }
    return slot.get();
}

std::size_t fontsKept() {
    return threadText().fonts.size();
}

}  // namespace kv

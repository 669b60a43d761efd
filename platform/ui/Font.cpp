#include "ui/Font.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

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

struct FontCache {
    std::mutex mutex;
    std::map<std::pair<bool, double>, std::unique_ptr<PangoFontDescription, DescriptionFree>> descriptions;
    std::map<std::pair<bool, double>, Metrics> metrics;
};

FontCache& cache() {
    static FontCache* c = new FontCache;  // lives to the end; descriptions are handed out as raw pointers
    return *c;
}

bool nameIsBold(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower.find("bold") != std::string::npos;
}

struct ThreadText {
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;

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
        g_object_unref(context);
        g_object_unref(fontMap);
    }
};

Metrics metricsFor(const Font& font) {
    auto key = std::make_pair(font.isBold(), font.pointSize());
    {
        std::lock_guard lock(cache().mutex);
        auto it = cache().metrics.find(key);
        if (it != cache().metrics.end()) return it->second;
    }
    PangoFontMetrics* m = pango_context_get_metrics(detail::textContext(), font.pangoDescription(), nullptr);
    Metrics out;
    out.ascent = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
    out.descent = pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
    out.height = pango_font_metrics_get_height(m) / double(PANGO_SCALE);
    if (out.height <= 0) out.height = out.ascent + out.descent;
    pango_font_metrics_unref(m);
    std::lock_guard lock(cache().mutex);
    cache().metrics.emplace(key, out);
    return out;
}

}  // namespace

namespace detail {
PangoContext* textContext() {
    thread_local ThreadText text;
    return text.context;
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
    auto key = std::make_pair(bold_, size_);
    std::lock_guard lock(cache().mutex);
    auto& slot = cache().descriptions[key];
    if (!slot) {
        PangoFontDescription* d = pango_font_description_from_string(kFamily);
        pango_font_description_set_family(d, kFamily);
        pango_font_description_set_absolute_size(d, std::max(size_, 0.0) * PANGO_SCALE);
        pango_font_description_set_weight(d, bold_ ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        slot.reset(d);
    }
    return slot.get();
}

}  // namespace kv

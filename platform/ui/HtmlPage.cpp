#include "ui/HtmlPage.h"

#include <cairo.h>
#include <litehtml/litehtml.h>
// after litehtml.h, which they need
#include <litehtml/el_div.h>
#include <litehtml/el_td.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/Log.h"
#include "net/Url.h"
#include "ui/Font.h"
#include "ui/LineBreakWords.h"

namespace kv {

namespace {

// The browser's own style sheet: what every page starts from.
constexpr const char kMasterStyleSheet[] = R"CSS(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6,
noframes, ol, p, ul, center, dir, hr, menu, pre, article, aside, footer, header, nav, section, main, figure,
figcaption, details, summary { display: block; }
head, script, style, title, meta, link, noscript, template, iframe, object, embed { display: none; }
html { background-color: white; }
body { margin: 8px; color: black; font-size: 16px; line-height: 1.4; }
h1 { font-size: 2em; margin: .67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: .75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: .83em 0; font-weight: bold; }
h4, p, blockquote, ul, fieldset, form, ol, dl, dir, menu { margin: 1.12em 0; }
h4 { font-weight: bold; }
h5 { font-size: .83em; margin: 1.5em 0; font-weight: bold; }
h6 { font-size: .75em; margin: 1.67em 0; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, address { font-style: italic; }
pre, tt, code, kbd, samp { white-space: pre; }
pre { margin: 1em 0; }
big { font-size: 1.17em; }
small, sub, sup { font-size: .83em; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
s, strike, del { text-decoration: line-through; }
u, ins { text-decoration: underline; }
a:link, a { color: #0645ad; text-decoration: underline; }
center { text-align: center; }
blockquote { margin-left: 40px; margin-right: 40px; }
ul, ol, dir, menu, dd { margin-left: 0; padding-left: 30px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
li { display: list-item; }
ul ul, ol ul { list-style-type: circle; }
ol ol ul, ol ul ul, ul ol ul, ul ul ul { list-style-type: square; }
hr { border: 1px inset #cccccc; margin: .5em auto; height: 0; }
img { display: inline-block; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
input, textarea, select, button { display: inline-block; border: 1px solid #999999; padding: 2px; }
br { display: block; }
)CSS";

struct FontEntry {
    PangoFontDescription* description = nullptr;
    unsigned decoration = 0;
    double ascent = 0;
    double descent = 0;
    std::uint64_t shape = 0;  // what decides a word's width: size, weight and slant
};

// The widths of words measured in a font, kept from page to page on the
// thread that lays pages out: pages repeat the same words (each Chinese
// character is one), and shaping a word is most of what measuring costs. A
// fixed table of slots, a word kept in its hash's slot in place of what was
// there: it never grows, and keeping a word allocates nothing. A word longer
// than a slot holds is measured each time.
class WordWidths {
  public:
    static WordWidths& ofThread() {
        thread_local std::unique_ptr<WordWidths> widths = std::make_unique<WordWidths>();
        return *widths;
    }

    std::optional<int> find(std::uint64_t shape, std::string_view word) const {
        const Slot& slot = slots_[slotOf(shape, word)];
        if (slot.shape != shape || slot.length != word.size() || std::memcmp(slot.word, word.data(), word.size()) != 0)
            return std::nullopt;
        return slot.width;
    }

    void keep(std::uint64_t shape, std::string_view word, int width) {
        if (word.size() > kLongestWord) return;
        Slot& slot = slots_[slotOf(shape, word)];
        slot.shape = shape;
        slot.width = width;
        slot.length = static_cast<std::uint8_t>(word.size());
        std::memcpy(slot.word, word.data(), word.size());
    }

  private:
    static constexpr std::size_t kSlots = 4096;
    static constexpr std::size_t kLongestWord = 22;
    struct Slot {
        std::uint64_t shape = 0;  // 0: empty
        std::int32_t width = 0;
        std::uint8_t length = 0;
        char word[kLongestWord] = {};
    };

    static std::size_t slotOf(std::uint64_t shape, std::string_view word) {
        return (std::hash<std::string_view>()(word) ^ (shape * 0x9e3779b97f4a7c15ULL)) % kSlots;
    }

    std::array<Slot, kSlots> slots_{};
};

// A font's ascent and descent by what decides them (size, weight and slant),
// kept from page to page on the thread that lays pages out: pango works them
// out by shaping a sample text, which cost more than a small page's own text,
// and every page makes its fonts anew. A fixed table, a font kept in its
// slot in place of what was there: it never grows and allocates nothing.
class FontMetricsKept {
  public:
    struct Metrics {
        double ascent = 0;
        double descent = 0;
    };

    static FontMetricsKept& ofThread() {
        thread_local FontMetricsKept kept;
        return kept;
    }

    Metrics of(std::uint64_t shape, const PangoFontDescription* description) {
        Slot& slot = slots_[(shape * 0x9e3779b97f4a7c15ULL) >> (64 - kSlotBits)];
        if (slot.shape == shape) return slot.metrics;
        PangoFontMetrics* metrics = pango_context_get_metrics(detail::textContext(), description, nullptr);
        slot.shape = shape;
        slot.metrics.ascent = pango_font_metrics_get_ascent(metrics) / double(PANGO_SCALE);
        slot.metrics.descent = pango_font_metrics_get_descent(metrics) / double(PANGO_SCALE);
        pango_font_metrics_unref(metrics);
        return slot.metrics;
    }

  private:
    static constexpr unsigned kSlotBits = 6;
    struct Slot {
        std::uint64_t shape = 0;  // 0: empty
        Metrics metrics;
    };
    std::array<Slot, std::size_t{1} << kSlotBits> slots_{};
};

void setSource(cairo_t* cr, const litehtml::web_color& c) {
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

Rect rectOf(const litehtml::position& p) {
    return Rect(p.x, p.y, p.width, p.height);
}

void roundedPath(cairo_t* cr, const litehtml::position& p, const litehtml::border_radiuses& r) {
    const double x = p.x, y = p.y, w = p.width, h = p.height;
    // A corner without a radius is a plain corner point.
    auto corner = [&](double cx, double cy, double rx, double ry, double from) {
        if (rx <= 0 || ry <= 0) {
            cairo_line_to(cr, cx, cy);
            return;
        }
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
        cairo_restore(cr);
    };
    cairo_new_sub_path(cr);
    corner(x + w - r.top_right_x, y + r.top_right_y, r.top_right_x, r.top_right_y, -M_PI / 2);
    corner(x + w - r.bottom_right_x, y + h - r.bottom_right_y, r.bottom_right_x, r.bottom_right_y, 0);
    corner(x + r.bottom_left_x, y + h - r.bottom_left_y, r.bottom_left_x, r.bottom_left_y, M_PI / 2);
    corner(x + r.top_left_x, y + r.top_left_y, r.top_left_x, r.top_left_y, M_PI);
    cairo_close_path(cr);
}

bool hasRadius(const litehtml::border_radiuses& r) {
    return r.top_left_x > 0 || r.top_right_x > 0 || r.bottom_left_x > 0 || r.bottom_right_x > 0;
}

// --- Table cells laid out once per width ---------------------------------------------------------

// A table lays each of its cells out three times (at its narrowest, at its
// widest, then at the width it gets), so a table inside a cell is laid out
// three times for each pass over that cell, and the work grows threefold with
// every level of nesting. Within one layout of the page a cell's layout
// depends on nothing but the width it is given, so a cell keeps the sizes it
// came to at each width and answers from them when asked again. Only the
// answer comes from memory: what lies inside the cell stays as the last
// layout made for real left it. A cell answered at another width than that is
// laid out for real again once the page is done, outer cells first, at the
// width it was last given, and put back where its table put it.

class CellRecall {
  public:
    virtual ~CellRecall() = default;
    // Lays the cell out for real at the width it was last given, when what
    // is inside it is of another layout.
    virtual void catchUp() = 0;
};

// One layout of the page: which one it is (0 between layouts, when cells lay
// themselves out as litehtml does), and the cells answered from memory at
// another width than the one they were laid out at.
struct PageLayout {
    unsigned number = 0;
    unsigned last = 0;
    std::vector<std::pair<std::weak_ptr<litehtml::element>, CellRecall*>> behind;
};

template <class Element>
class RecallingCell final : public Element, public CellRecall {
  public:
    RecallingCell(const std::shared_ptr<litehtml::document>& doc, PageLayout* layout)
        : Element(doc), layout_(layout) {}

    int render(int x, int y, int max_width, bool second_pass) override {
        if (!layout_->number || this->get_display() != litehtml::display_table_cell) {
            layoutNumber_ = 0;
            behind_ = false;
            return Element::render(x, y, max_width, second_pass);
        }
        if (layoutNumber_ != layout_->number) {
            layoutNumber_ = layout_->number;
            sizes_.clear();
            laidOut_.reset();
        }
        const Width width{max_width, second_pass};
        last_ = {x, y, width};
        alignLater_ = false;
        for (const Sizes& known : sizes_) {
            if (!(known.width == width)) continue;
            this->m_margins = known.margins;
            this->m_padding = known.padding;
            this->m_borders = known.borders;
            this->m_pos.x = x + this->content_margins_left();
            this->m_pos.y = y + this->content_margins_top();
            this->m_pos.width = known.contentWidth;
            this->m_pos.height = known.contentHeight;
            const bool wasBehind = behind_;
            behind_ = !(laidOut_ && *laidOut_ == width);
            if (behind_ && !wasBehind) layout_->behind.emplace_back(this->weak_from_this(), this);
            return known.answer;
        }
        const int answer = Element::render(x, y, max_width, second_pass);
        sizes_.push_back({width, answer, this->m_pos.width, this->m_pos.height, this->m_margins, this->m_padding,
                          this->m_borders});
        laidOut_ = width;
        behind_ = false;
        return answer;
    }

    void apply_vertical_align() override {
        if (behind_ && layoutNumber_) {
            alignLater_ = true;
            return;
        }
        laidOut_.reset();  // what is inside moved: no longer a fresh layout at its width
        Element::apply_vertical_align();
    }

    void catchUp() override {
        if (!behind_) return;
        behind_ = false;
        const litehtml::position placed = this->m_pos;
        Element::render(last_.x, last_.y, last_.width.maxWidth, last_.width.secondPass);
        laidOut_ = last_.width;
        this->m_pos = placed;
        if (alignLater_) {
            alignLater_ = false;
            laidOut_.reset();
            Element::apply_vertical_align();
        }
    }

  private:
    struct Width {
        int maxWidth = 0;
        bool secondPass = false;
        bool operator==(const Width& other) const {
            return maxWidth == other.maxWidth && secondPass == other.secondPass;
        }
    };
    struct Sizes {
        Width width;
        int answer = 0;
        int contentWidth = 0;
        int contentHeight = 0;
        litehtml::margins margins, padding, borders;
    };
    struct Call {
        int x = 0, y = 0;
        Width width;
    };

    PageLayout* layout_;
    unsigned layoutNumber_ = 0;
    std::vector<Sizes> sizes_;
    std::optional<Width> laidOut_;  // the width what is inside was laid out at, untouched since
    Call last_;
    bool behind_ = false;      // answered from memory at another width than laidOut_
    bool alignLater_ = false;  // its table aligned it while it was behind
};

int depthOf(const litehtml::element& el) {
    int depth = 0;
    for (auto up = el.parent(); up; up = up->parent()) ++depth;
    return depth;
}

// The page's root: numbers each layout of the page, and when litehtml has laid
// it out, brings the cells answered from memory up to date, outer ones first
// (laying one out again asks the cells inside it anew), before the page's size
// is taken from the positions.
class PageRoot final : public litehtml::html_tag {
  public:
    PageRoot(const std::shared_ptr<litehtml::document>& doc, PageLayout* layout) : html_tag(doc), layout_(layout) {}

    int render(int x, int y, int max_width, bool second_pass) override {
        if (layout_->number) return html_tag::render(x, y, max_width, second_pass);
        struct Ending {
            PageLayout* layout;
            ~Ending() {
                layout->number = 0;
                layout->behind.clear();
            }
        } ending{layout_};
        layout_->number = ++layout_->last;
        const int answer = html_tag::render(x, y, max_width, second_pass);
        while (!layout_->behind.empty()) {
            // The outermost cells behind first: laying one out asks the cells
            // inside it anew, which may put them behind, never one further out.
            std::vector<std::pair<std::weak_ptr<litehtml::element>, CellRecall*>> behind;
            behind.swap(layout_->behind);
            std::vector<int> depths;
            int outermost = -1;
            for (auto& [weak, cell] : behind) {
                const auto el = weak.lock();
                depths.push_back(el ? depthOf(*el) : -1);
                if (depths.back() >= 0 && (outermost < 0 || depths.back() < outermost)) outermost = depths.back();
            }
            for (std::size_t i = 0; i < behind.size(); ++i) {
                if (depths[i] == outermost)
                    behind[i].second->catchUp();
                else if (depths[i] > outermost)
                    layout_->behind.push_back(std::move(behind[i]));
            }
        }
        return answer;
    }

  private:
    PageLayout* layout_;
};

}  // namespace

// --- The document container ---------------------------------------------------------------------

class HtmlPage::Container final : public litehtml::document_container {
  public:
    explicit Container(std::string baseURL, std::vector<std::string>* imageOrder)
        : baseURL_(std::move(baseURL)), imageOrder_(imageOrder) {}

    ~Container() {
        document_.reset();  // it deletes its fonts through us
        clearLayouts();
        for (auto& [handle, entry] : fonts_) pango_font_description_free(entry.description);
    }

    static litehtml::context& context() {
        static litehtml::context* shared = [] {
            auto* c = new litehtml::context;
            c->load_master_stylesheet(kMasterStyleSheet);
            return c;
        }();
        return *shared;
    }

    litehtml::document::ptr document_;
    std::map<std::string, ImagePtr> images_;
    double width_ = 320;
    std::string caption_;

    std::string absolute(const char* src, const char* base) const {
        const std::string reference = src ? src : "";
        if (reference.empty()) return {};
        const std::string baseText = base && *base ? base : baseURL_;
        // The layout asks a picture's size on every pass over its table, and
        // nested tables pass over their cells again and again: resolve each
        // address once.
        std::string key = baseText;
        key.push_back('\0');
        key += reference;
        if (auto found = resolved_.find(key); found != resolved_.end()) return found->second;
        if (resolved_.size() >= kResolvedLimit) resolved_.clear();
        std::string result = reference;
        if (auto baseUrl = Url::parse(baseText)) {
            if (auto url = Url::resolve(reference, *baseUrl)) result = url->absoluteString();
            else if (auto plain = Url::parse(reference)) result = plain->absoluteString();
        } else if (auto plain = Url::parse(reference)) {
            result = plain->absoluteString();
        }
        resolved_.emplace(std::move(key), result);
        return result;
    }
    static constexpr std::size_t kResolvedLimit = 256;
    mutable std::unordered_map<std::string, std::string> resolved_;

    // --- Fonts and text ---
    litehtml::uint_ptr create_font(const char*, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override {
        const Font base = weight >= 600 ? Font::boldSystem(size) : Font::system(size);
        FontEntry entry;
        entry.description = pango_font_description_copy(base.pangoDescription());
        if (italic == litehtml::fontStyleItalic) pango_font_description_set_style(entry.description, PANGO_STYLE_ITALIC);
        entry.decoration = decoration;
        // The description is made from these alone (decorations are drawn
        // apart); the family's bold and slant are made from its regular face
        // with the same advances, but a face of their own would not be.
        entry.shape = (std::uint64_t{1} << 63) | (std::uint64_t{static_cast<std::uint32_t>(size)} << 2) |
                      (weight >= 600 ? 2u : 0u) | (italic == litehtml::fontStyleItalic ? 1u : 0u);
        const FontMetricsKept::Metrics metrics = FontMetricsKept::ofThread().of(entry.shape, entry.description);
        entry.ascent = metrics.ascent;
        entry.descent = metrics.descent;
        if (fm) {
            fm->ascent = static_cast<int>(std::lround(entry.ascent));
            fm->descent = static_cast<int>(std::lround(entry.descent));
            fm->height = fm->ascent + fm->descent;
            fm->x_height = static_cast<int>(std::lround(entry.ascent * 0.5));
            fm->draw_spaces = italic == litehtml::fontStyleItalic || decoration != 0;
        }
        const litehtml::uint_ptr handle = ++lastFont_;
        fonts_[handle] = entry;
        return handle;
    }

    void delete_font(litehtml::uint_ptr handle) override {
        auto it = fonts_.find(handle);
        if (it == fonts_.end()) return;
        pango_font_description_free(it->second.description);
        fonts_.erase(it);
    }

    // The shaped text of a word in a font, made once a page: litehtml measures
    // and draws word by word (each Chinese character is a word of its own) and
    // asks for the same ones again and again, and shaping is most of the cost
    // of a page. The page's layouts hold nothing but the word and the font, so
    // one drawn twice comes out the same.
    PangoLayout* layoutFor(const char* text, litehtml::uint_ptr handle) {
        key_.assign(reinterpret_cast<const char*>(&handle), sizeof handle);
        key_ += text;
        auto found = layouts_.find(key_);
        if (found != layouts_.end()) return found->second;
        std::string key = key_;
        if (layouts_.size() >= kLayoutLimit) clearLayouts();
        auto it = fonts_.find(handle);
        PangoLayout* layout = pango_layout_new(detail::textContext());
        if (it != fonts_.end()) pango_layout_set_font_description(layout, it->second.description);
        pango_layout_set_text(layout, text, -1);
        layouts_.emplace(std::move(key), layout);
        return layout;
    }

    void clearLayouts() {
        for (auto& [key, layout] : layouts_) g_object_unref(layout);
        layouts_.clear();
    }

    int text_width(const char* text, litehtml::uint_ptr handle) override {
        auto font = fonts_.find(handle);
        const std::uint64_t shape = font != fonts_.end() ? font->second.shape : 0;
        const std::string_view word = text;
        WordWidths& widths = WordWidths::ofThread();
        if (shape)
            if (auto known = widths.find(shape, word)) return *known;
        PangoRectangle logical;
        pango_layout_get_extents(layoutFor(text, handle), nullptr, &logical);
        const int width = static_cast<int>(std::ceil(logical.width / double(PANGO_SCALE)));
        if (shape) widths.keep(shape, word, width);
        return width;
    }

    void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr handle, litehtml::web_color color,
                   const litehtml::position& pos) override {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        auto it = fonts_.find(handle);
        const double descent = it != fonts_.end() ? it->second.descent : 0;
        const double baselineY = pos.y + pos.height - descent;
        PangoLayout* layout = layoutFor(text, handle);
        const double layoutBaseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
        cairo_save(cr);
        setSource(cr, color);
        cairo_move_to(cr, pos.x, baselineY - layoutBaseline);
        pango_cairo_show_layout(cr, layout);
        if (it != fonts_.end() && it->second.decoration) {
            PangoRectangle logical;
            pango_layout_get_extents(layout, nullptr, &logical);
            const double w = logical.width / double(PANGO_SCALE);
            cairo_set_line_width(cr, 1);
            auto line = [&](double y) {
                cairo_move_to(cr, pos.x, y);
                cairo_line_to(cr, pos.x + w, y);
                cairo_stroke(cr);
            };
            if (it->second.decoration & litehtml::font_decoration_underline) line(baselineY + 1.5);
            if (it->second.decoration & litehtml::font_decoration_linethrough)
                line(baselineY - it->second.ascent * 0.35);
            if (it->second.decoration & litehtml::font_decoration_overline) line(baselineY - it->second.ascent);
        }
        cairo_restore(cr);
    }

    int pt_to_px(int pt) const override { return pt; }
    int get_default_font_size() const override { return 16; }
    const char* get_default_font_name() const override { return "FZLTXHJW--GB1-0"; }

    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        const litehtml::position& p = marker.pos;
        cairo_save(cr);
        setSource(cr, marker.color);
        switch (marker.marker_type) {
            case litehtml::list_style_type_circle:
                cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, p.width / 2.0 - 0.5, 0, 2 * M_PI);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
                break;
            case litehtml::list_style_type_square:
                cairo_rectangle(cr, p.x, p.y, p.width, p.height);
                cairo_fill(cr);
                break;
            case litehtml::list_style_type_decimal: {
                const std::string number = std::to_string(marker.index) + ".";
                cairo_restore(cr);
                litehtml::position at = p;
                at.x = p.x - text_width(number.c_str(), marker.font) + p.width;
                draw_text(hdc, number.c_str(), marker.font, marker.color, at);
                return;
            }
            default:
                cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, p.width / 2.0, 0, 2 * M_PI);
                cairo_fill(cr);
                break;
        }
        cairo_restore(cr);
    }

    // --- Pictures ---
    void load_image(const char* src, const char* baseurl, bool) override {
        const std::string url = absolute(src, baseurl);
        if (url.empty()) return;
        if (std::find(imageOrder_->begin(), imageOrder_->end(), url) == imageOrder_->end())
            imageOrder_->push_back(url);
    }

    void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override {
        auto it = images_.find(absolute(src, baseurl));
        if (it == images_.end() || !it->second) {
            sz.width = sz.height = 0;
            return;
        }
        const Size s = it->second->size();
        sz.width = static_cast<int>(std::lround(s.width));
        sz.height = static_cast<int>(std::lround(s.height));
    }

    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        cairo_save(cr);
        if (hasRadius(bg.border_radius))
            roundedPath(cr, bg.border_box, bg.border_radius);
        else
            cairo_rectangle(cr, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
        cairo_clip(cr);
        if (bg.color.alpha) {
            setSource(cr, bg.color);
            cairo_paint(cr);
        }
        auto it = bg.image.empty() ? images_.end() : images_.find(absolute(bg.image.c_str(), bg.baseurl.c_str()));
        if (it != images_.end() && it->second) {
            const Rect at(bg.position_x, bg.position_y, bg.image_size.width, bg.image_size.height);
            if (bg.repeat == litehtml::background_repeat_no_repeat)
                it->second->drawInRect(cr, at);
            else
                it->second->drawTiled(cr, rectOf(bg.clip_box), at.origin);
        }
        cairo_restore(cr);
    }

    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& pos,
                      bool) override {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        cairo_save(cr);
        auto side = [&](const litehtml::border& b, double x1, double y1, double x2, double y2) {
            if (b.width <= 0 || b.style == litehtml::border_style_none || b.style == litehtml::border_style_hidden)
                return;
            setSource(cr, b.color);
            cairo_set_line_width(cr, b.width);
            if (b.style == litehtml::border_style_dashed) {
                const double dash[] = {3.0 * b.width, 2.0 * b.width};
                cairo_set_dash(cr, dash, 2, 0);
            } else if (b.style == litehtml::border_style_dotted) {
                const double dash[] = {double(b.width), double(b.width)};
                cairo_set_dash(cr, dash, 2, 0);
            } else {
                cairo_set_dash(cr, nullptr, 0, 0);
            }
            cairo_move_to(cr, x1, y1);
            cairo_line_to(cr, x2, y2);
            cairo_stroke(cr);
        };
        const double x = pos.x, y = pos.y, w = pos.width, h = pos.height;
        side(borders.top, x, y + borders.top.width / 2.0, x + w, y + borders.top.width / 2.0);
        side(borders.bottom, x, y + h - borders.bottom.width / 2.0, x + w, y + h - borders.bottom.width / 2.0);
        side(borders.left, x + borders.left.width / 2.0, y, x + borders.left.width / 2.0, y + h);
        side(borders.right, x + w - borders.right.width / 2.0, y, x + w - borders.right.width / 2.0, y + h);
        cairo_restore(cr);
    }

    // --- Page ---
    void set_caption(const char* caption) override { caption_ = caption ? caption : ""; }
    void set_base_url(const char* base) override {
        if (base && *base) baseURL_ = absolute(base, baseURL_.c_str());
    }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const char* url, const litehtml::element::ptr&) override {
        clicked_ = absolute(url, baseURL_.c_str());
    }
    void set_cursor(const char*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
        if (tt == litehtml::text_transform_uppercase)
            for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (tt == litehtml::text_transform_lowercase)
            for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Linked style sheets are not fetched: pages come with their styles inline.
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
    void del_clip() override {}
    void get_client_rect(litehtml::position& client) const override {
        client.x = 0;
        client.y = 0;
        client.width = static_cast<int>(width_);
        client.height = 568;
    }
    // Cells that recall their sizes, and the root that numbers the layouts;
    // everything else is litehtml's own.
    std::shared_ptr<litehtml::element> create_element(const char* tag, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>& doc) override {
        if (!tag) return nullptr;
        if (!std::strcmp(tag, "td") || !std::strcmp(tag, "th"))
            return std::make_shared<RecallingCell<litehtml::el_td>>(doc, &layout_);
        if (!std::strcmp(tag, "div")) return std::make_shared<RecallingCell<litehtml::el_div>>(doc, &layout_);
        if (!std::strcmp(tag, "html")) return std::make_shared<PageRoot>(doc, &layout_);
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = static_cast<int>(width_);
        media.height = 568;
        media.device_width = 320;
        media.device_height = 568;
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 326;
    }
    // Chinese breaks between ideographs, but never before a closing mark or
    // after an opening one.
    void split_text(const char* text, const std::function<void(const char*)>& on_word,
                    const std::function<void(const char*)>& on_space) override {
        const std::string_view all = text ? text : "";
        lineBreakSpans(all, spans_);
        for (const BreakSpan& span : spans_) {
            piece_.assign(all, span.begin, span.end - span.begin);
            (span.space ? on_space : on_word)(piece_.c_str());
        }
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "zh";
        culture = "CN";
    }

    std::string takeClicked() {
        std::string out;
        out.swap(clicked_);
        return out;
    }

  private:
    PageLayout layout_;  // the document, let go first, holds cells that point here
    std::string baseURL_;
    std::vector<std::string>* imageOrder_;
    std::map<litehtml::uint_ptr, FontEntry> fonts_;
    litehtml::uint_ptr lastFont_ = 0;
    // Keyed by the font handle's bytes and the text. Handles are never reused
    // within a page, so a deleted font's layouts are only left unused.
    static constexpr std::size_t kLayoutLimit = 4096;
    std::unordered_map<std::string, PangoLayout*> layouts_;
    // Kept from call to call so that looking a word up and splitting a text
    // make no copies once they have grown.
    std::string key_;
    std::vector<BreakSpan> spans_;
    std::string piece_;
    std::string clicked_;
};

// --- Deeply nested tables ------------------------------------------------------------------------

// A table lays each of its cells out three times (at its narrowest, at its
// widest, then at the width it gets), so a table inside a cell is laid out
// three times for each pass over that cell, and the work grows threefold with
// every level: a page of tables a dozen deep took minutes. Pages nest a few
// at most; a table inside more than this many is laid out as blocks, its
// rows and cells one under the other, with nothing left out.
constexpr int kMostNestedTables = 6;

bool isTablePart(litehtml::style_display display) {
    switch (display) {
        case litehtml::display_inline_table:
        case litehtml::display_table:
        case litehtml::display_table_caption:
        case litehtml::display_table_cell:
        case litehtml::display_table_column:
        case litehtml::display_table_column_group:
        case litehtml::display_table_footer_group:
        case litehtml::display_table_header_group:
        case litehtml::display_table_row:
        case litehtml::display_table_row_group:
            return true;
        default:
            return false;
    }
}

bool isTable(litehtml::style_display display) {
    return display == litehtml::display_table || display == litehtml::display_inline_table;
}

// Every table part of the subtree becomes a block. The rule goes into the
// element's own style attribute, after what the page wrote there, so that
// reading its styles again (which reads the attribute last) keeps it; that
// reading does not go down to the children, so each part is read on its own,
// parents first.
void layOutAsBlocks(const litehtml::element::ptr& table) {
    std::vector<litehtml::element::ptr> todo{table};
    while (!todo.empty()) {
        litehtml::element::ptr el = std::move(todo.back());
        todo.pop_back();
        if (isTablePart(el->get_display())) {
            std::string style = el->get_attr("style", "");
            style += ";display:block !important";
            el->set_attr("style", style.c_str());
            el->parse_styles(true);
        }
        for (std::size_t i = el->get_children_count(); i-- > 0;)
            todo.push_back(el->get_child(static_cast<int>(i)));
    }
    table->init();
}

void boundNestedTables(const litehtml::element::ptr& root) {
    std::vector<std::pair<litehtml::element::ptr, int>> todo{{root, 0}};  // an element, the tables around it
    while (!todo.empty()) {
        auto [el, around] = std::move(todo.back());
        todo.pop_back();
        if (isTable(el->get_display())) {
            if (around >= kMostNestedTables) {
                layOutAsBlocks(el);
                continue;
            }
            ++around;
        }
        for (std::size_t i = el->get_children_count(); i-- > 0;)
            todo.emplace_back(el->get_child(static_cast<int>(i)), around);
    }
}

// --- The page ------------------------------------------------------------------------------------

HtmlPage::HtmlPage() = default;

HtmlPage::~HtmlPage() = default;

Result<std::unique_ptr<HtmlPage>> HtmlPage::parse(std::string_view html, std::string baseURL) {
    const Error cannot("KVHtmlErrorDomain", 1, "the page cannot be laid out");
    if (html.find_first_not_of(" \t\r\n") == std::string_view::npos) return cannot;
    std::unique_ptr<HtmlPage> page(new HtmlPage);
    page->container_ = std::make_unique<Container>(std::move(baseURL), &page->imageOrder_);
    try {
        const std::string text(html);
        page->container_->document_ =
            litehtml::document::createFromUTF8(text.c_str(), page->container_.get(), &Container::context());
    } catch (const std::exception& e) {
        logWarn(std::string("HtmlPage: ") + e.what());
        return cannot;
    }
    if (!page->container_->document_ || !page->container_->document_->root()) return cannot;
    boundNestedTables(page->container_->document_->root());
    return page;
}

double HtmlPage::layout(double width) {
    width_ = std::max(1.0, width);
    container_->width_ = width_;
    try {
        container_->document_->render(static_cast<int>(std::floor(width_)));
    } catch (const std::exception& e) {
        logWarn(std::string("HtmlPage: ") + e.what());
    }
    return height();
}

double HtmlPage::height() const {
    return container_->document_ ? container_->document_->height() : 0;
}

void HtmlPage::draw(cairo_t* cr, const Rect& clip) {
    litehtml::position box;
    box.x = static_cast<int>(std::floor(clip.minX()));
    box.y = static_cast<int>(std::floor(clip.minY()));
    box.width = static_cast<int>(std::ceil(clip.width())) + 1;
    box.height = static_cast<int>(std::ceil(clip.height())) + 1;
    cairo_save(cr);
    container_->document_->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &box);
    cairo_restore(cr);
}

bool HtmlPage::setImage(const std::string& url, ImagePtr image) {
    if (std::find(imageOrder_.begin(), imageOrder_.end(), url) == imageOrder_.end()) return false;
    container_->images_[url] = std::move(image);
    return true;
}

std::optional<std::string> HtmlPage::linkAt(Point point) {
    const int x = static_cast<int>(std::lround(point.x));
    const int y = static_cast<int>(std::lround(point.y));
    litehtml::position::vector redraw;
    auto& doc = *container_->document_;
    doc.on_mouse_over(x, y, x, y, redraw);
    doc.on_lbutton_down(x, y, x, y, redraw);
    doc.on_lbutton_up(x, y, x, y, redraw);
    doc.on_mouse_leave(redraw);
    std::string url = container_->takeClicked();
    if (url.empty()) return std::nullopt;
    return url;
}

std::string HtmlPage::plainText() const {
    std::string text;
    if (!container_->document_ || !container_->document_->root()) return text;
    // The body's text: what the page shows (the head's title and styles are not shown).
    litehtml::element::ptr body = container_->document_->root()->select_one("body");
    (body ? body : container_->document_->root())->get_text(text);
    return text;
}

bool HtmlPage::showsNothing() const {
    if (!imageOrder_.empty()) return false;
    for (unsigned char c : plainText())
        if (c > 0x20 && c != 0x7f) return false;  // any visible character, multi-byte ones included
    return true;
}

}  // namespace kv

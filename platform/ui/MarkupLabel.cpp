/*
 * Turns a small HTML-like markup into plain text with style runs, paragraphs and image places, and
 * shows it as a label with tappable links. setText() parses the markup once into document_; the
 * parser cuts the source at its tags and gives text the style on top of a stack of open tags.
 * richText() joins that document with the label's base style on each call, and measuring, drawing
 * and link lookup go through it, so they work from the same input. pressedLink_ carries a pressed
 * link from touch down to lift, where the delegate is told.
 */
#include "ui/MarkupLabel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "ui/TextDriving.h"

namespace kv {

namespace {

// The cast matters: a byte of a multi-byte UTF-8 character can be a negative char, which
// std::isalpha must not be given.
bool isNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == ':';
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string lowered(std::string_view s) {
    return toLower(s);
}

// "&lt;" and friends, "&#38;", "&#x26;"; anything else stays as written.
std::string decodeEntities(std::string_view s) {
    // Text without "&" has nothing to decode and is copied whole.
    if (s.find('&') == std::string_view::npos) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] != '&') {
            out += s[i++];
            continue;
        }
        const std::size_t semi = s.find(';', i + 1);
        // The longest name looked up has nine characters, so a stray "&" in prose does not swallow
        // text up to a distant ";". The "&" is then copied alone and scanning goes on right after
        // it.
        if (semi == std::string_view::npos || semi - i > 10) {
            out += s[i++];
            continue;
        }
        // Lowercased, so "&LT;" and "&#X26;" decode as well.
        const std::string name = lowered(s.substr(i + 1, semi - i - 1));
        std::optional<char32_t> cp;
        if (name == "lt") cp = U'<';
        if (name == "gt") cp = U'>';
        if (name == "amp") cp = U'&';
        if (name == "quot") cp = U'"';
        if (name == "apos") cp = U'\'';
        if (name == "nbsp") cp = U'\u00A0';
        if (name.size() > 1 && name[0] == '#') {
            // "&#x26;" leaves the digits "26" read in base 16, and "&#38;" leaves "38" read in
            // base 10; both give 38, an ampersand.
            const bool hex = name[1] == 'x';
            const std::string digits = name.substr(hex ? 2 : 1);
            char* end = nullptr;
            const unsigned long v = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            // The whole of the digits must parse, and zero, surrogates and values past the end of
            // Unicode are refused: a surrogate has no valid UTF-8 form. A refused reference stays
            // in the text as written.
            if (!digits.empty() && end && *end == '\0' && v > 0 && v <= 0x10FFFF &&
                !(v >= 0xD800 && v <= 0xDFFF))
                cp = static_cast<char32_t>(v);
        }
        if (!cp) {
            out += s[i++];
            continue;
        }
        appendUtf8(out, *cp);
        // Continues after the ";" without looking at the decoded character again, so "&amp;lt;"
        // becomes the text "&lt;" and not "<".
        i = semi + 1;
    }
    return out;
}

using Attributes = std::vector<std::pair<std::string, std::string>>;

// The first attribute of that name wins when a tag repeats it. Keys were lowercased by
// parseAttributes(), so `name` must be lowercase too.
std::optional<std::string> attribute(const Attributes& attrs, std::string_view name) {
    for (const auto& [k, v] : attrs) {
        if (k == name) return v;
    }
    return std::nullopt;
}

// Attributes of a tag: key=value, key='value', key="value" or a bare key.
// A quote left open runs to the end of the tag.
Attributes parseAttributes(std::string_view s) {
    Attributes out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (isSpace(s[i]) || s[i] == '/')) ++i;
        const std::size_t keyStart = i;
        while (i < s.size() && !isSpace(s[i]) && s[i] != '=') ++i;
        std::string key = lowered(s.substr(keyStart, i - keyStart));
        while (i < s.size() && isSpace(s[i])) ++i;
        std::string value;
        if (i < s.size() && s[i] == '=') {
            ++i;
            while (i < s.size() && isSpace(s[i])) ++i;
            if (i < s.size() && (s[i] == '\'' || s[i] == '"')) {
                const char quote = s[i++];
                const std::size_t close = s.find(quote, i);
                // run() ends a tag at the first ">", even one inside quotes, so the closing quote
                // may be absent here; the value then takes what is left.
                const std::size_t end = close == std::string_view::npos ? s.size() : close;
                value = std::string(s.substr(i, end - i));
                i = close == std::string_view::npos ? s.size() : close + 1;
            } else {
                const std::size_t start = i;
                while (i < s.size() && !isSpace(s[i])) ++i;
                // An unquoted value runs to the next space and so picks up the slash of a
                // self-closing tag: "src=a.png/" first reads as "a.png/" and loses the slash
                // below.
                value = std::string(s.substr(start, i - start));
                while (!value.empty() && value.back() == '/') value.pop_back();
            }
        }
        // A value with no key before it, as in "=5", is read past and dropped; a bare key is kept
        // with an empty value.
        if (!key.empty()) out.emplace_back(std::move(key), decodeEntities(value));
    }
    return out;
}

// Reads the leading number and ignores what follows, so "18px" gives 18. Zero, negative, infinite
// and non-numeric sizes give nothing, which leaves the inherited size in force; large ones are
// capped at 500.
std::optional<double> parseSize(std::string_view text) {
    std::string s = trimWhitespace(text);
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || !std::isfinite(v) || v <= 0) return std::nullopt;
    return std::min(v, 500.0);
}

TextAlignment parseAlignment(std::string_view text, TextAlignment fallback) {
    const std::string a = lowered(trimWhitespace(text));
    if (a == "left") return TextAlignment::Left;
    if (a == "center" || a == "centre") return TextAlignment::Center;
    if (a == "right") return TextAlignment::Right;
    if (a == "justify") return TextAlignment::Justified;
    return fallback;
}

// An element still open. Its style is complete, with what it inherited already merged in, so
// popping the entry brings back the outer look with nothing to undo. The last two fields matter
// for "p" alone.
struct OpenTag {
    std::string name;
    MarkupStyle style;  // the style inside the tag
    std::size_t paragraphStart = 0;
    TextAlignment alignment = TextAlignment::Left;
};

// Serves one parse: the document is moved out at the end of run(). Positions count UTF-16 units
// while the text itself is UTF-8, so length_ is kept apart from doc_.text.size(): "中" adds three
// bytes but one unit.
class Parser {
  public:
    static constexpr std::size_t kMaxOpenTags = 64;

    MarkupDocument run(std::string_view src) {
        std::size_t i = 0;
        std::size_t textStart = 0;
        // The first ">" after a "<" serves every "<" before it: looking it up
        // again for each would make a run of "<" quadratic.
        std::size_t close = 0;
        bool closeKnown = false;
        while (i < src.size()) {
            if (src[i] != '<') {
                ++i;
                continue;
            }
            // Looked up again only once the known ">" lies behind. A failed search stays valid,
            // since no later "<" can find a ">" either.
            if (!closeKnown || (close != std::string_view::npos && close <= i)) {
                close = src.find('>', i + 1);
                closeKnown = true;
            }
            const std::size_t nextOpen = src.find('<', i + 1);
            // "<" with no ">" before the next "<" (or none at all) is text.
            if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
                ++i;
                continue;
            }
            std::string_view inner = src.substr(i + 1, close - i - 1);
            const bool closing = !inner.empty() && inner[0] == '/';
            std::string_view body = closing ? inner.substr(1) : inner;
            // A tag needs a letter after "<" or "</", so "<3>" is text. textStart is left alone
            // here, which keeps the "<" in the stretch that the next real tag flushes.
            if (body.empty() || !isNameStart(body[0])) {
                ++i;
                continue;
            }
            std::size_t n = 0;
            while (n < body.size() && isNameChar(body[n])) ++n;
            std::string name = lowered(body.substr(0, n));
            std::string_view rest = body.substr(n);
            const bool selfClosing =
                !closing && !trimWhitespace(rest).empty() && trimWhitespace(rest).back() == '/';
            // Flushed before the tag takes effect, so the text in front of it gets the style that
            // held there.
            appendText(src.substr(textStart, i - textStart));
            if (closing) {
                closeTag(name);
            } else {
                openTag(name, parseAttributes(rest), selfClosing);
            }
            i = close + 1;
            textStart = i;
        }
        appendText(src.substr(textStart));
        // Paragraphs left open run to the end.
        for (const OpenTag& t : stack_) {
            if (t.name == "p") addParagraph(t);
        }
        // Paragraphs are recorded as they close, inner before outer: "<p>a<p>b</p></p>" records
        // the one at 1 before the one at 0.
        std::sort(doc_.paragraphs.begin(), doc_.paragraphs.end(),
                  [](const RichParagraph& a, const RichParagraph& b) {
                      return a.range.location < b.range.location;
                  });
        // The move is spelled out because a member returned by name would be copied.
        return std::move(doc_);
    }

  private:
    MarkupStyle current() const { return stack_.empty() ? MarkupStyle{} : stack_.back().style; }

    // Entities are decoded only now, after the tags were found, so "&lt;b&gt;" shows as "<b>" and
    // opens nothing.
    void appendText(std::string_view raw) {
        if (raw.empty()) return;
        std::string s = decodeEntities(raw);
        if (s.empty()) return;
        const Range r{length_, utf16Length(s)};
        doc_.text += s;
        length_ += r.length;
        MarkupStyle style = current();
        // Plain text gets no run; styleAt() answers with the default style for places no run
        // covers.
        if (style == MarkupStyle{}) return;
        // Touching runs of one style are joined: "<b>a</b><b>b</b>" gives a single run of length
        // 2. A line break between them adds a unit that belongs to neither, so they stay apart.
        if (!doc_.runs.empty() && doc_.runs.back().range.end() == r.location &&
            doc_.runs.back().style == style) {
            doc_.runs.back().range.length += r.length;
        } else {
            doc_.runs.push_back(MarkupRun{r, std::move(style)});
        }
    }

    void openTag(const std::string& name, const Attributes& attrs, bool selfClosing) {
        if (name == "br") {
            appendLineBreak();
            return;
        }
        if (name == "img") {
            // A void element: it never opens anything, closed or not.
            const std::string src = trimWhitespace(attribute(attrs, "src").value_or(""));
            if (!src.empty()) {
                // Recorded before the placeholder is appended, so the location is that of the
                // placeholder itself. Going through appendText() gives it the surrounding style,
                // from which richText() takes the picture's size and the link, if there is one.
                doc_.images.push_back(MarkupImage{length_, src});
                appendText(kObjectReplacementCharacter);
            }
            return;
        }
        // Comes after "br" and "img", which act whether or not they close themselves; any other
        // such tag has no content to style.
        if (selfClosing) return;
        OpenTag tag;
        tag.name = name;
        // Starts from the enclosing style and overwrites only what this tag sets, so "<b><font
        // size=20>" is bold at size 20. An unreadable size or colour changes nothing.
        tag.style = current();
        if (name == "font") {
            if (auto v = attribute(attrs, "size")) {
                if (auto size = parseSize(*v)) tag.style.size = *size;
            }
            if (auto v = attribute(attrs, "color")) {
                if (auto color = parseMarkupColor(*v)) tag.style.color = *color;
            }
            if (auto v = attribute(attrs, "face")) {
                std::string face = trimWhitespace(*v);
                if (!face.empty()) tag.style.face = face;
            }
        } else if (name == "b") {
            tag.style.bold = true;
        } else if (name == "u") {
            tag.style.underline = true;
            if (auto v = attribute(attrs, "color")) {
                if (auto color = parseMarkupColor(*v)) tag.style.underlineColor = *color;
            }
        } else if (name == "a") {
            if (auto href = attribute(attrs, "href")) tag.style.link = trimWhitespace(*href);
        } else if (name == "p") {
            tag.paragraphStart = length_;
            tag.alignment = parseAlignment(attribute(attrs, "align").value_or(""), TextAlignment::Left);
        }
        // Anything else (<style>, unknown names) wraps its text unchanged.
        // Beyond a depth no real text reaches, a tag is dropped with its text
        // kept, so closing tags stay cheap.
        if (stack_.size() >= kMaxOpenTags) return;
        stack_.push_back(std::move(tag));
    }

    // Closes the innermost open tag of this name along with all opened inside it: in
    // "<b><u>x</b>y" the "</b>" ends both, and "y" is plain. Paragraphs among them are recorded
    // now, while length_ still marks where they end.
    void closeTag(const std::string& name) {
        for (std::size_t k = stack_.size(); k-- > 0;) {
            if (stack_[k].name != name) continue;
            for (std::size_t j = k; j < stack_.size(); ++j) {
                if (stack_[j].name == "p") addParagraph(stack_[j]);
            }
            stack_.resize(k);
            return;
        }
        // A closing tag with nothing open of its name is dropped.
    }

    void addParagraph(const OpenTag& tag) {
        doc_.paragraphs.push_back(
            RichParagraph{Range{tag.paragraphStart, length_ - tag.paragraphStart}, tag.alignment});
    }

    void appendLineBreak() {
        // A break belongs to no run: it carries no look.
        doc_.text += "\n";
        length_ += 1;
    }

    MarkupDocument doc_;
    std::vector<OpenTag> stack_;
    std::size_t length_ = 0;
};

struct NamedColor {
    const char* name;
    Color color;
};

}  // namespace

// `index` counts UTF-16 units, like the runs. A run's end is exclusive, so the unit just past it
// already has another style.
MarkupStyle MarkupDocument::styleAt(std::size_t index) const {
    for (const MarkupRun& r : runs) {
        if (index >= r.range.location && index < r.range.end()) return r.style;
    }
    return MarkupStyle{};
}

// Accepts "#" or "0x" followed by hex digits, or a colour name in any case. Hex digits without a
// prefix are looked up as a name, so "ff0000" gives nothing.
std::optional<Color> parseMarkupColor(std::string_view text) {
    std::string s = trimWhitespace(text);
    // Removes one pair of matching quotes left inside the value, as in color="'red'". The length
    // check keeps a lone quote from counting as both ends.
    if (s.size() >= 2 && (s.front() == '\'' || s.front() == '"') && s.back() == s.front())
        s = s.substr(1, s.size() - 2);
    if (s.empty()) return std::nullopt;
    std::string_view hex = s;
    bool hashed = hex.front() == '#';
    if (hashed) {
        hex.remove_prefix(1);
    } else if (hex.size() > 2 && (hex.substr(0, 2) == "0x" || hex.substr(0, 2) == "0X")) {
        hex.remove_prefix(2);
        hashed = true;
    }
    std::size_t digits = 0;
    while (digits < hex.size() && std::isxdigit(static_cast<unsigned char>(hex[digits]))) ++digits;
    if (hashed) {
        // Hex reading stops at the first other character, and a prefix with no digit after it is
        // no colour.
        if (digits == 0) return std::nullopt;
        std::string d(hex.substr(0, digits));
        // The short form doubles each digit: "f00" becomes "ff0000". Other short lengths are read
        // as a plain number, so "#12" is a blue of 18.
        if (d.size() == 3) d = std::string{d[0], d[0], d[1], d[1], d[2], d[2]};
        // The low 24 bits, as the platform's hex scanner leaves them.
        if (d.size() > 6) d = d.substr(d.size() - 6);
        const unsigned long v = std::strtoul(d.c_str(), nullptr, 16);
        return Color::rgb(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                          static_cast<int>(v & 0xFF));
    }
    static const NamedColor names[] = {
        {"black", Color::black()},   {"darkgray", Color::darkGray()}, {"lightgray", Color::lightGray()},
        {"white", Color::white()},   {"gray", Color::gray()},         {"grey", Color::gray()},
        {"red", Color::red()},       {"green", Color::green()},       {"blue", Color::blue()},
        {"cyan", Color::cyan()},     {"yellow", Color::yellow()},     {"magenta", Color::magenta()},
        {"orange", Color::orange()}, {"purple", Color::purple()},     {"brown", Color::brown()},
        {"clear", Color::clear()},
    };
    const std::string name = toLower(s);
    for (const NamedColor& n : names) {
        if (name == n.name) return n.color;
    }
    return std::nullopt;
}

// --- The label ---------------------------------------------------------------------------------

MarkupLabel::MarkupLabel() : MarkupLabel(Rect()) {}

MarkupLabel::MarkupLabel(const Rect& frame) : View(frame) {
    driving::registerTextReaders();
    style_.base.font = Font::system(15);
    style_.base.color = Color::black();
    style_.base.lineBreak = LineBreakMode::WordWrap;
    style_.lineSpacing = kDefaultLineSpacing;
    setBackgroundColor(Color::clear());
}

// Each call makes its own parser, since a parser's stack and length carry over from what it has
// read.
MarkupDocument MarkupLabel::parse(std::string_view markup) {
    return Parser().run(markup);
}

// The inverse of parse() for plain text: "a<b" becomes "a&lt;b", which parses back to "a<b".
// Quotes are escaped too, so the result also fits inside a quoted attribute. Bytes of multi-byte
// characters never equal these ASCII marks and pass through intact.
std::string MarkupLabel::escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

void MarkupLabel::setText(std::string markup) {
    if (markup == markup_) return;
    markup_ = std::move(markup);
    document_ = parse(markup_);
    // The pressed link came from the old text and may not exist in the new one, so a lift after
    // this change must not report it.
    pressedLink_.reset();
    setNeedsDisplay();
}

// The document holds only what the markup sets, so a change of base look needs a redraw but no new
// parse. The setters below follow the same pattern.
void MarkupLabel::setFont(const Font& font) {
    if (font == style_.base.font) return;
    style_.base.font = font;
    setNeedsDisplay();
}

void MarkupLabel::setTextColor(const Color& color) {
    if (color == style_.base.color) return;
    style_.base.color = color;
    setNeedsDisplay();
}

void MarkupLabel::setTextAlignment(TextAlignment alignment) {
    if (alignment == style_.base.alignment) return;
    style_.base.alignment = alignment;
    setNeedsDisplay();
}

void MarkupLabel::setLineSpacing(double spacing) {
    if (spacing == style_.lineSpacing) return;
    style_.lineSpacing = spacing;
    setNeedsDisplay();
}

RichText MarkupLabel::richText() const {
    RichText rich;
    rich.text = document_.text;
    rich.paragraphs = document_.paragraphs;
    const Font& base = style_.base.font;
    for (const MarkupImage& image : document_.images) {
        // A picture the bundle lacks leaves its place empty rather than
        // showing the replacement character.
        const MarkupStyle at = document_.styleAt(image.location);
        // A square as high as a line at the size in force at that place, in the base font even
        // where the markup names another face.
        const double side = std::round(Font::named(base.fontName(), at.size.value_or(base.pointSize())).lineHeight());
        rich.images.push_back(RichImage{image.location, Image::named(image.name), Size{side, side}});
    }
    for (const MarkupRun& run : document_.runs) {
        RichRun r;
        r.range = run.range;
        const MarkupStyle& s = run.style;
        // Only a run that changes size, face or weight names a font; a run that is merely
        // coloured, underlined or linked leaves r.font untouched. What the markup leaves out is
        // filled from the base font.
        if (s.size || !s.face.empty() || s.bold) {
            const double size = s.size.value_or(base.pointSize());
            std::string name = s.face.empty() ? base.fontName() : s.face;
            // Bold is asked for by name, and a face whose name already says bold in any case is
            // not given the suffix twice.
            if (s.bold && toLower(name).find("bold") == std::string::npos) name += "-Bold";
            r.font = Font::named(name, size);
        }
        r.color = s.color;
        r.underline = s.underline;
        r.underlineColor = s.underlineColor;
        r.link = s.link;
        rich.runs.push_back(std::move(r));
    }
    return rich;
}

// The height needed at the label's present width, with that width handed back as it is. A label
// without a width yet is measured unbounded and gets its natural width.
Size MarkupLabel::optimumSize() const {
    const double width = bounds().width();
    Size text = measureRichText(richText(), style_, width > 0 ? width : kTextUnbounded);
    return Size{width > 0 ? width : text.width, text.height};
}

// Unlike optimumSize(), returns the measured width, which may be less than the one offered. The
// offered height is ignored, and a width of zero or less means unbounded.
Size MarkupLabel::sizeThatFits(Size size) const {
    return measureRichText(richText(), style_, size.width > 0 ? size.width : kTextUnbounded);
}

std::optional<std::string> MarkupLabel::linkAtPoint(Point p) const {
    // The lookup counts from the corner of the text, so the bounds origin is taken off: with
    // bounds starting at (0, 20), the point (5, 30) becomes (5, 10).
    return richTextLinkAt(richText(), style_, bounds().width(),
                          Point{p.x - bounds().minX(), p.y - bounds().minY()});
}

void MarkupLabel::draw(cairo_t* cr, const Rect&) {
    drawRichText(cr, richText(), style_, bounds());
}

// A touch that lands on a link is kept by the label; any other goes to View. The end and cancel
// handlers make the same choice from pressedLink_, so View sees either both ends of a touch or
// neither. Only the first touch counts.
void MarkupLabel::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
    pressedLink_.reset();
    if (!touches.empty()) pressedLink_ = linkAtPoint(touches.front().locationInView(this));
    if (!pressedLink_) View::touchesBegan(touches, event);
}

void MarkupLabel::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
    if (!pressedLink_) {
        View::touchesEnded(touches, event);
        return;
    }
    std::optional<std::string> link = std::move(pressedLink_);
    // Moving from an optional leaves it engaged, so without this reset the label would still count
    // as pressed.
    pressedLink_.reset();
    // The finger must still be on the same link when it lifts.
    if (touches.empty() || linkAtPoint(touches.front().locationInView(this)) != link) return;
    // The delegate may drop the last reference to this label during the call; `keep` holds it
    // until the method returns. The link is a local for the same reason: a setText() from the
    // delegate cannot change the string it was given.
    std::shared_ptr<View> keep = weak_from_this().lock();
    if (delegate_) delegate_->markupLabelDidSelectLinkWithURL(*this, *link);
}

void MarkupLabel::touchesCancelled(const std::vector<Touch>& touches, const Event& event) {
    if (!pressedLink_) {
        View::touchesCancelled(touches, event);
        return;
    }
    // Forgets the press without telling the delegate.
    pressedLink_.reset();
}

}  // namespace kv

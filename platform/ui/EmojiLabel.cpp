/*
 * Turns a string into drawable rich text, with emoji tokens as inline pictures and links styled,
 * and finds the link under a finger. tokens() matches the pattern and looks up pictures; display()
 * merges these with link detection, and measuring, drawing and hit testing build its result anew,
 * so no cached layout can go stale. Positions are UTF-16 units in one of two spaces: the source
 * text, where a token keeps its full length, and the displayed text, where a picture takes one
 * unit. A press is held in pressed_ and reported only if the finger lifts on a link with the same
 * text.
 */
#include "ui/EmojiLabel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "foundation/Bundle.h"
#include "foundation/Plist.h"
#include "ui/Image.h"
#include "ui/TextDriving.h"

namespace kv {

namespace {

const Color kLinkColor = Color::rgb(0, 90, 200);

struct LinkPattern {
    EmojiLinkType type;
    const char* pattern;
};

// Links found in a stretch of plain text, in order, without overlaps.
std::vector<std::pair<Range, EmojiLinkType>> detectLinks(std::string_view text) {
    // The order is the priority: detectLinks() keeps the earlier pattern's find when two overlap.
    // The lookarounds of the phone pattern refuse digits that belong to a longer run, so
    // "138000000001" gives no link instead of its first 11 digits.
    static const LinkPattern patterns[] = {
        {EmojiLinkType::URL, R"((?:https?://|www\.)[A-Za-z0-9\-._~:/?#@!$&'()*+,;=%]+)"},
        {EmojiLinkType::Email, R"([A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,})"},
        {EmojiLinkType::PhoneNumber,
         R"((?<!\d)(?:\+?86[- ]?)?(?:1[3-9]\d{9}|0\d{2,3}-?\d{7,8}|\d{3,4}-\d{7,8})(?!\d))"},
    };
    // Built once, on the first call, and shared by all labels. A pattern that fails to compile is
    // left out, so its kind of link is not found while the others still work.
    static const std::vector<std::pair<Regex, EmojiLinkType>> compiled = [] {
        std::vector<std::pair<Regex, EmojiLinkType>> out;
        for (const LinkPattern& p : patterns) {
            auto r = Regex::compile(p.pattern);
            if (r) out.emplace_back(std::move(*r), p.type);
        }
        return out;
    }();
    std::vector<std::pair<Range, EmojiLinkType>> found;
    for (const auto& [regex, type] : compiled) {
        for (const RegexMatch& m : regex.findAll(text)) {
            const Range r = m.range();
            const bool overlaps = std::any_of(found.begin(), found.end(), [&](const auto& f) {
                return r.location < f.first.end() && f.first.location < r.end();
            });
            if (!overlaps) found.emplace_back(r, type);
        }
    }
    // Finds are grouped by pattern up to here; callers expect them in text order.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first.location < b.first.location; });
    return found;
}

}  // namespace

EmojiLabel::EmojiLabel() : EmojiLabel(Rect()) {}

EmojiLabel::EmojiLabel(const Rect& frame) : View(frame) {
    driving::registerTextReaders();
    style_.base.font = Font::system(17);
    style_.base.color = Color::black();
    style_.base.numberOfLines = 1;
    style_.base.lineBreak = LineBreakMode::WordWrap;
}

void EmojiLabel::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    // A press begun on the old text must not be reported for the new one.
    pressed_.reset();
    setNeedsDisplay();
}

void EmojiLabel::setFont(const Font& font) {
    if (font == style_.base.font) return;
    style_.base.font = font;
    setNeedsDisplay();
}

void EmojiLabel::setTextColor(const Color& color) {
    if (color == style_.base.color) return;
    style_.base.color = color;
    setNeedsDisplay();
}

void EmojiLabel::setTextAlignment(TextAlignment alignment) {
    if (alignment == style_.base.alignment) return;
    style_.base.alignment = alignment;
    setNeedsDisplay();
}

void EmojiLabel::setNumberOfLines(int lines) {
    lines = std::max(0, lines);
    if (lines == style_.base.numberOfLines) return;
    style_.base.numberOfLines = lines;
    setNeedsDisplay();
}

void EmojiLabel::setLineBreakMode(LineBreakMode mode) {
    if (mode == style_.base.lineBreak) return;
    style_.base.lineBreak = mode;
    setNeedsDisplay();
}

void EmojiLabel::setCustomEmojiRegex(std::string pattern) {
    if (pattern == pattern_) return;
    pattern_ = std::move(pattern);
    // An empty pattern leaves regex_ null, which tokens() takes as "no tokens". The compiled
    // pattern comes from a cache and is shared, so it must stay unmodified.
    regex_ = pattern_.empty() ? nullptr : cachedRegex(pattern_);
    setNeedsDisplay();
}

// Returns a reference even when no table is set, hence the static empty map. Don't keep the
// reference past the next change of table: the label may have held the last share of the old one.
const std::map<std::string, std::string>& EmojiLabel::emojiTable() const {
    static const std::map<std::string, std::string> none;
    return table_ ? *table_ : none;
}

void EmojiLabel::setEmojiTable(std::map<std::string, std::string> table) {
    table_ = std::make_shared<const std::map<std::string, std::string>>(std::move(table));
    setNeedsDisplay();
}

// The table is replaced only on success; each error return leaves the current one in use.
Status EmojiLabel::loadEmojiTable(std::string_view plistName) {
    auto path = Bundle::main().pathForResource(plistName, "");
    if (!path) return Error{kFoundationErrorDomain, 4, "no resource named " + std::string(plistName)};
    // Every message row loads the same table: it is read from its file once.
    static std::mutex mutex;
    // Keyed by the resolved path, not by the name passed in. Entries are never removed, so a file
    // changed later is not read again.
    static std::map<std::string, std::shared_ptr<const std::map<std::string, std::string>>> read;
    {
        std::lock_guard lock(mutex);
        if (auto it = read.find(*path); it != read.end()) {
            table_ = it->second;
            setNeedsDisplay();
            return {};
        }
    }
    // Read without holding the mutex, so a slow file does not block other labels. Two threads may
    // then both read the same file; emplace keeps the first table, and the second thread uses its
    // own equal copy.
    auto plist = readPropertyListFile(*path);
    if (!plist) return plist.error();
    if (plist->type() != Value::Type::Dictionary)
        return Error{kFoundationErrorDomain, 5, std::string(plistName) + " is not a dictionary"};
    std::map<std::string, std::string> table;
    for (const auto& [token, name] : plist->asDictionary()) {
        // Entries whose value is not a string are skipped, and the rest of the table still loads.
        if (name.type() == Value::Type::String) table.emplace(token, name.asString());
    }
    auto shared = std::make_shared<const std::map<std::string, std::string>>(std::move(table));
    {
        std::lock_guard lock(mutex);
        read.emplace(*path, shared);
    }
    table_ = std::move(shared);
    setNeedsDisplay();
    return {};
}

void EmojiLabel::setDetectsLinks(bool on) {
    if (on == detectsLinks_) return;
    detectsLinks_ = on;
    setNeedsDisplay();
}

double EmojiLabel::emojiSide() const {
    return std::round(style_.base.font.lineHeight());
}

std::vector<EmojiToken> EmojiLabel::tokens() const {
    std::vector<EmojiToken> out;
    if (!regex_) return out;
    for (const RegexMatch& m : regex_->findAll(text_)) {
        EmojiToken t;
        t.range = m.range();
        t.text = m.text();
        if (table_) {
            auto it = table_->find(t.text);
            // The picture must load, not just be named in the table: otherwise imageName stays
            // empty and the token is shown as text.
            if (it != table_->end() && Image::named(it->second)) t.imageName = it->second;
        }
        out.push_back(std::move(t));
    }
    return out;
}

EmojiLabel::Display EmojiLabel::display() const {
    Display out;
    const double side = emojiSide();
    std::size_t sourceAt = 0;  // UTF-16, in text_
    std::size_t shownAt = 0;   // UTF-16, in the displayed text
    std::string plain;         // plain text waiting for link detection
    std::size_t plainStart = 0;

    auto flushPlain = [&] {
        if (plain.empty()) return;
        if (detectsLinks_) {
            for (const auto& [r, type] : detectLinks(plain)) {
                // Detection counts from the start of the plain stretch, so its start in the
                // displayed text is added: 4 + 1 = 5 in the example above.
                Range shown{plainStart + r.location, r.length};
                std::string linkText = substringWithRange(plain, r);
                RichRun run;
                run.range = shown;
                run.color = kLinkColor;
                run.underline = true;
                run.link = linkText;
                out.rich.runs.push_back(std::move(run));
                out.links.push_back(EmojiLink{shown, std::move(linkText), type});
            }
        }
        plain.clear();
    };
    auto addPlain = [&](std::string_view s) {
        if (s.empty()) return;
        if (plain.empty()) plainStart = shownAt;
        plain += s;
        out.rich.text += s;
        shownAt += utf16Length(s);
    };

    for (const EmojiToken& t : tokens()) {
        addPlain(substringWithRange(text_, Range{sourceAt, t.range.location - sourceAt}));
        sourceAt = t.range.end();
        ImagePtr image = t.imageName.empty() ? nullptr : Image::named(t.imageName);
        if (!image) {
            // A token without a picture joins the surrounding plain text and does not flush it, so
            // a link running across it is still found whole.
            addPlain(t.text);
            continue;
        }
        // A picture ends the stretch: no link may span it. The flush must come before the
        // placeholder is added.
        flushPlain();
        out.rich.images.push_back(RichImage{shownAt, image, Size{side, side}});
        out.rich.text += kObjectReplacementCharacter;
        shownAt += 1;
    }
    // The tail after the last token, or the whole text when there are no tokens.
    addPlain(substringFromIndex(text_, sourceAt));
    flushPlain();
    return out;
}

RichText EmojiLabel::richText() const {
    return display().rich;
}

std::vector<EmojiLink> EmojiLabel::links() const {
    // In the text's own units: detected between the tokens drawn as pictures.
    std::vector<EmojiLink> out;
    if (!detectsLinks_) return out;
    std::size_t at = 0;
    auto scan = [&](std::size_t from, std::size_t to) {
        if (to <= from) return;
        std::string chunk = substringWithRange(text_, Range{from, to - from});
        for (const auto& [r, type] : detectLinks(chunk))
            out.push_back(EmojiLink{Range{from + r.location, r.length}, substringWithRange(chunk, r), type});
    };
    for (const EmojiToken& t : tokens()) {
        if (t.imageName.empty()) continue;
        scan(at, t.range.location);
        at = t.range.end();
    }
    scan(at, utf16Length(text_));
    return out;
}

Size EmojiLabel::sizeThatFits(Size size) const {
    // A width of zero or less means no limit, so the text is measured without wrapping to a width.
    return measureRichText(richText(), style_, size.width > 0 ? size.width : kTextUnbounded);
}

Rect EmojiLabel::textRect() const {
    const Rect b = bounds();
    Size s = measureRichText(richText(), style_, b.width());
    const double h = std::min(s.height, b.height());
    // Text 20 high in bounds 40 high starts 10 down. Taller text is cut to the bounds' height and
    // starts at the top.
    return Rect(b.minX(), b.minY() + (b.height() - h) / 2, b.width(), h);
}

void EmojiLabel::draw(cairo_t* cr, const Rect&) {
    if (text_.empty()) return;
    const Rect r = textRect();
    drawRichText(cr, richText(), style_, r);
}

std::optional<EmojiLink> EmojiLabel::linkAtPoint(Point p) const {
    Display d = display();
    const Rect r = textRect();
    // The point is made relative to textRect(), the rectangle draw() uses; the two must agree or
    // taps would miss the links as drawn.
    auto link = richTextLinkAt(d.rich, style_, r.width(), Point{p.x - r.minX(), p.y - r.minY()});
    if (!link) return std::nullopt;
    for (const EmojiLink& l : d.links) {
        if (l.text == *link) return l;
    }
    return std::nullopt;
}

void EmojiLabel::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
    pressed_.reset();
    if (!touches.empty()) pressed_ = linkAtPoint(touches.front().locationInView(this));
    // Touches that start off a link go on to View, and the ended and cancelled handlers do the
    // same while pressed_ is empty, so View sees either the whole sequence or none of it.
    if (!pressed_) View::touchesBegan(touches, event);
}

void EmojiLabel::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
    if (!pressed_) {
        View::touchesEnded(touches, event);
        return;
    }
    std::optional<EmojiLink> link = std::move(pressed_);
    // Moving out of an optional leaves it engaged, so it has to be reset for the next touch to
    // start clean.
    pressed_.reset();
    if (touches.empty()) return;
    auto now = linkAtPoint(touches.front().locationInView(this));
    if (!now || now->text != link->text) return;
    // The delegate may release the last reference to this label; this one keeps it alive until the
    // call returns.
    std::shared_ptr<View> keep = weak_from_this().lock();
    if (delegate_) delegate_->emojiLabelDidSelectLink(*this, link->text, link->type);
}

void EmojiLabel::touchesCancelled(const std::vector<Touch>& touches, const Event& event) {
    if (!pressed_) {
        View::touchesCancelled(touches, event);
        return;
    }
    pressed_.reset();
}

}  // namespace kv

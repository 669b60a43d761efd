// A label that reads an HTML-like markup: <font size color face>, <b>,
// <u color>, <a href> (links, reported to the delegate when tapped),
// <p align>, <br>, <img src> (a picture of the bundle inline with the text, as
// tall as the line's font) and the transparent wrapper <style>. Line breaks in the text
// break lines. The text is drawn from the top of the bounds, wrapped to their
// width; optimumSize() tells the height the text needs.
//
// Bad markup never fails: a "<" that starts no tag is text, unknown tags are
// dropped with their text kept, unclosed tags run to the end, a closing tag
// closes the nearest open tag of its name (and those opened after it), and a
// colour that cannot be read leaves the colour as it was, and tags nested
// past 64 levels are dropped with their text kept. Malformed hex
// colours are read as the platform's scanner reads them: "#3333333" is
// #333333 (the low 24 bits). The entities &lt; &gt; &amp; &quot; &apos; and
// numeric ones are decoded; escape() makes text safe to put into markup.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/RichText.h"
#include "ui/View.h"

namespace kv {

class MarkupLabel;

// The look one stretch of markup asks for; unset values keep the label's.
struct MarkupStyle {
    std::optional<double> size;
    std::optional<Color> color;
    std::string face;
    bool bold = false;
    bool underline = false;
    std::optional<Color> underlineColor;
    std::string link;

    bool operator==(const MarkupStyle&) const = default;
};

struct MarkupRun {
    Range range;  // UTF-16 units of the plain text
    MarkupStyle style;
};

// An <img>: the picture's name, standing on the object replacement
// character at `location` (UTF-16) of the plain text.
struct MarkupImage {
    std::size_t location = 0;
    std::string name;

    bool operator==(const MarkupImage&) const = default;
};

// The markup read: the plain text, its styled runs (covering every styled
// character; unstyled stretches have no run), paragraphs and inline pictures.
struct MarkupDocument {
    std::string text;
    std::vector<MarkupRun> runs;
    std::vector<RichParagraph> paragraphs;
    std::vector<MarkupImage> images;

    // The style at a UTF-16 index (the default style where no run is).
    MarkupStyle styleAt(std::size_t index) const;
};

// A colour as markup writes it: "#RGB", "#RRGGBB" (other lengths: the low 24
// bits of the hex digits), or a name ("black", "gray", "white", "red", ...).
std::optional<Color> parseMarkupColor(std::string_view text);

class MarkupLabelDelegate {
  public:
    virtual ~MarkupLabelDelegate() = default;
    virtual void markupLabelDidSelectLinkWithURL(MarkupLabel& label, const std::string& url) = 0;
};

class MarkupLabel : public View {
  public:
    // Room between lines unless set, as the component has it.
    static constexpr double kDefaultLineSpacing = 3;

    MarkupLabel();
    explicit MarkupLabel(const Rect& frame);

    static MarkupDocument parse(std::string_view markup);
    // "<", ">", "&", quotes as entities, so member text shows as typed.
    static std::string escape(std::string_view text);

    const std::string& text() const { return markup_; }
    void setText(std::string markup);
    const MarkupDocument& document() const { return document_; }
    const std::string& plainText() const { return document_.text; }

    // The style of text outside any tag: the system font at 15 points, black.
    const Font& font() const { return style_.base.font; }
    void setFont(const Font& font);
    const Color& textColor() const { return style_.base.color; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return style_.base.alignment; }
    void setTextAlignment(TextAlignment alignment);
    double lineSpacing() const { return style_.lineSpacing; }
    void setLineSpacing(double spacing);

    MarkupLabelDelegate* delegate() const { return delegate_; }
    void setDelegate(MarkupLabelDelegate* delegate) { delegate_ = delegate; }

    // The label's width and the height the text needs in it.
    Size optimumSize() const;
    // The link under a point of the label, if any.
    std::optional<std::string> linkAtPoint(Point p) const;
    // The text as drawn: the document in the label's font and colour.
    RichText richText() const;

    Size sizeThatFits(Size size) const override;
    void draw(cairo_t* cr, const Rect& dirty) override;
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;

  private:
    std::string markup_;
    MarkupDocument document_;
    RichTextStyle style_;
    MarkupLabelDelegate* delegate_ = nullptr;
    std::optional<std::string> pressedLink_;
};

}  // namespace kv

// A label for chat and comment texts: tokens matched by a pattern (such as
// "[face101]") that the emoticon table names are drawn as inline pictures,
// square and as tall as the font's line; tokens missing from the table (or
// whose picture is missing) stay text. Addresses, phone numbers and e-mail
// addresses in the text are links, drawn blue and underlined and reported to
// the delegate when tapped. Text is centred vertically, as labels draw.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Regex.h"
#include "ui/RichText.h"
#include "ui/View.h"

namespace kv {

class EmojiLabel;

enum class EmojiLinkType { URL, PhoneNumber, Email };

// A token of the text that the pattern matched.
struct EmojiToken {
    Range range;            // UTF-16 units of the text
    std::string text;       // "[face101]"
    std::string imageName;  // empty when the table has no picture for it (shown as text)
};

struct EmojiLink {
    Range range;  // UTF-16 units of the text
    std::string text;
    EmojiLinkType type = EmojiLinkType::URL;
};

class EmojiLabelDelegate {
  public:
    virtual ~EmojiLabelDelegate() = default;
    virtual void emojiLabelDidSelectLink(EmojiLabel& label, const std::string& link, EmojiLinkType type) = 0;
};

class EmojiLabel : public View {
  public:
    EmojiLabel();
    explicit EmojiLabel(const Rect& frame);

    const std::string& text() const { return text_; }
    void setText(std::string text);

    const Font& font() const { return style_.base.font; }
    void setFont(const Font& font);
    const Color& textColor() const { return style_.base.color; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return style_.base.alignment; }
    void setTextAlignment(TextAlignment alignment);
    // 1 by default; 0 for as many as the text needs.
    int numberOfLines() const { return style_.base.numberOfLines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return style_.base.lineBreak; }
    void setLineBreakMode(LineBreakMode mode);

    // The token pattern; one that does not compile finds no tokens.
    const std::string& customEmojiRegex() const { return pattern_; }
    void setCustomEmojiRegex(std::string pattern);
    // Token (with its brackets) -> image name.
    const std::map<std::string, std::string>& emojiTable() const;
    void setEmojiTable(std::map<std::string, std::string> table);
    // Reads the table from a property list among the bundle's resources
    // ("expression.plist"): a dictionary of token -> image name.
    Status loadEmojiTable(std::string_view plistName);

    // Link detection, all on unless switched off.
    bool detectsLinks() const { return detectsLinks_; }
    void setDetectsLinks(bool on);

    EmojiLabelDelegate* delegate() const { return delegate_; }
    void setDelegate(EmojiLabelDelegate* delegate) { delegate_ = delegate; }

    // Side of the inline pictures: the font's line height, rounded.
    double emojiSide() const;
    std::vector<EmojiToken> tokens() const;
    std::vector<EmojiLink> links() const;
    // The text as drawn: tokens with pictures replaced by pictures, links styled.
    RichText richText() const;
    std::optional<EmojiLink> linkAtPoint(Point p) const;

    Size sizeThatFits(Size size) const override;
    void draw(cairo_t* cr, const Rect& dirty) override;
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;

  private:
    struct Display {
        RichText rich;
        std::vector<EmojiLink> links;  // ranges of the displayed text
    };
    Display display() const;
    Rect textRect() const;

    std::string text_;
    RichTextStyle style_;
    std::string pattern_;
    // Every row of a chat has the same pattern and table: the compiled
    // pattern and the table read from a file are shared, not copied per label.
    std::shared_ptr<const Regex> regex_;
    std::shared_ptr<const std::map<std::string, std::string>> table_;
    EmojiLabelDelegate* delegate_ = nullptr;
    std::optional<EmojiLink> pressed_;
    bool detectsLinks_ = true;
};

}  // namespace kv

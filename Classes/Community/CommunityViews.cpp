/*
 * Builds and configures the small views the message-centre screens share and shortens their
 * preview texts. Both preview cuts pass through keepEmoticonWhole, so a shortened text does not
 * stop inside an emoticon code. Tables and pull engines are wired to their owner by raw pointer
 * here, and detach undoes that wiring when the owner goes.
 */
#include "Community/CommunityViews.h"

#include <regex>

#include "Addresses/HandOverLook.h"
#include "Foundation/PullingDelegate.h"
#include "Foundation/UIViewDrawMessage.h"
#include "foundation/Text.h"
#include "ui/Font.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

namespace kv::community {

Color pageBackground() { return Color::rgb(245, 240, 235); }
Color selectedColor() { return Color::rgb(232, 58, 22); }

std::string newCounts(long count) {
    if (count < 0) count = 0;
    return count >= 100 ? "99+" : std::to_string(count);
}

std::string shortPreview(const std::string& text) {
    // Counted in UTF-16 units: 15 come back unchanged, 16 become at most 13 plus the three dots,
    // fewer when an emoticon code is dropped at the cut.
    if (utf16Length(text) < 16) return text;
    return keepEmoticonWhole(cutToUtf16Length(text, 13), text) + "...";
}

std::string previewOnOneLine(const std::string& text, const Font& font, double width) {
    static const std::string kEllipsis = "…";
    const std::string line = handover::fitOnOneLine(text, font, width);
    // An unchanged line was not cut. The size test keeps the subtraction below from wrapping
    // around on a very short line.
    if (line == text || line.size() < kEllipsis.size()) return line;
    // The ellipsis comes off first because keepEmoticonWhole needs a true beginning of text to
    // compare; it is put back afterwards.
    return keepEmoticonWhole(line.substr(0, line.size() - kEllipsis.size()), text) + kEllipsis;
}

std::string keepEmoticonWhole(const std::string& cut, const std::string& text) {
    if (cut.size() >= text.size() || text.compare(0, cut.size(), cut) != 0) return cut;
    const auto open = cut.rfind('[');
    if (open == std::string::npos || cut.find(']', open) != std::string::npos) return cut;
    static const std::regex kFace(UIViewDraw::kFacePattern);
    std::smatch code;
    const std::string rest = text.substr(open);
    // The match must start right at the bracket. With "hi[abc]" cut to "hi[ab", a matched code of
    // 5 bytes exceeds the 3 left after position 2, so "hi" is returned. A bracket that opens no
    // code stays as ordinary text.
    if (std::regex_search(rest, code, kFace, std::regex_constants::match_continuous) &&
        static_cast<std::size_t>(code.length(0)) > cut.size() - open)
        return cut.substr(0, open);
    return cut;
}

std::shared_ptr<Label> label(const Rect& frame, double fontSize, const Color& color) {
    auto l = std::make_shared<Label>(frame);
    l->setFont(Font::named(kFontName, fontSize));
    l->setTextColor(color);
    l->setBackgroundColor(Color::clear());
    return l;
}

void setSquareImageWithURL(const std::shared_ptr<ImageView>& view, const std::string& url,
                           const ImagePtr& placeholder) {
    // Held weakly so that a running load does not keep the view alive.
    std::weak_ptr<ImageView> weak = view;
    setImageWithURL(view, url, placeholder, ImageLoadOptions::None, {},
                    [weak](ImagePtr image, const std::optional<Error>&, ImageCacheType, bool) {
                        auto v = weak.lock();
                        if (!v || !image) return;
                        if (auto square = image->centerSquare()) v->setImage(square);
                    });
}

std::shared_ptr<TableView> plainTable(const Rect& frame, TableViewDataSource* source, TableViewDelegate* delegate) {
    auto table = std::make_shared<TableView>(frame, TableViewStyle::Plain);
    table->setSeparatorStyle(TableViewSeparatorStyle::None);
    table->setBackgroundColor(Color::clear());
    table->setBackgroundView(nullptr);
    table->setDataSource(source);
    table->setDelegate(delegate);
    return table;
}

std::shared_ptr<TableView> conversationTable(const Rect& frame, TableViewDataSource* source,
                                             TableViewDelegate* delegate) {
    auto table = plainTable(frame, source, delegate);
    table->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    return table;
}

std::shared_ptr<PullingDelegate> pullingFor(const std::shared_ptr<TableView>& table, int direction,
                                            PullingDelegateProtocol* owner) {
    auto pulling = PullingDelegate::initWithTableView(table, direction);
    pulling->setDelegate(owner);
    return pulling;
}

void detach(const std::shared_ptr<TableView>& table, const std::shared_ptr<PullingDelegate>& pulling) {
    // Either may be null, since a screen can go away before it has built them.
    if (table) {
        table->setDelegate(nullptr);
        table->setDataSource(nullptr);
    }
    if (pulling) pulling->setDelegate(nullptr);
}

}  // namespace kv::community

#include "Friends/BaskCommentCell.h"

#include <cmath>

#include "foundation/Format.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
// The comment lines keep this far from the frame's sides, so a line that
// wraps or follows a line break stays inside the frame.
constexpr double kCommentInset = 8;

const Array& commentsOf(const Value& dict) {
    static const Array none;
    const Value& list = dict["commentMutabArr"];
    return list.isArray() ? list.asArray() : none;
}

// A comment's lines, inside the frame drawn behind them, as high as they need.
std::shared_ptr<MarkupLabel> commentLabel(const Value& comment, double y) {
    constexpr double x = BaskCommentCell::kCommentX + kCommentInset;
    constexpr double width = BaskCommentCell::kCommentWidth - 2 * kCommentInset;
    auto label = std::make_shared<MarkupLabel>(Rect{x, y, width, 20});
    label->setText(BaskCommentCell::commentMarkup(comment));
    const double height = std::floor(label->optimumSize().height) + 5;
    label->setFrame({x, y, width, height});
    return label;
}

}  // namespace

BaskCommentCell::BaskCommentCell(TableViewCellStyle style, std::string reuseIdentifier, long rowOffset)
    : TableViewCell(style, std::move(reuseIdentifier)), rowOffset_(rowOffset) {
    // The post part the screen fills; its views sit on the row itself so that
    // a text taller than the container still takes taps.
    displayView = std::make_shared<View>(contentView()->bounds());
    displayView->setAutoresizingMask(Autoresizing::FlexibleSize);
    contentView()->addSubview(displayView);
    _baskAuthorView = std::make_shared<ImageView>(Rect{10, 10, 40, 40});
    _baskAuthorView->layer()->setCornerRadius(20);
    _baskAuthorView->setClipsToBounds(true);
    _baskAuthorLabel = std::make_shared<Label>(Rect{kCommentX, 12, 150, 20});
    _baskAuthorLabel->setFont(Font::named(kFontName, 14));
    _baskDateLabel = std::make_shared<Label>(Rect{200, 14, 110, 16});
    _baskDateLabel->setFont(Font::named(kFontName, 11));
    _baskDateLabel->setTextColor(Color::gray());
    _baskDateLabel->setTextAlignment(TextAlignment::Right);
    _baskCommentLabel = std::make_shared<MarkupLabel>(Rect{kCommentX, kTextTop, 250, 20});
    _baskShareAuthorLabel = std::make_shared<MarkupLabel>(Rect{kCommentX, kTextTop, 250, 0});
    _baskAllAuthorCommentLabel = std::make_shared<MarkupLabel>(Rect{kCommentX, kTextTop, 250, 0});
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
             _baskAuthorView, _baskAuthorLabel, _baskDateLabel, _baskCommentLabel, _baskShareAuthorLabel,
             _baskAllAuthorCommentLabel})
        contentView()->addSubview(v);
}

std::string BaskCommentCell::contentMarkup(const std::string& content) {
    // A reply as the app sends it keeps its green name; its name and text are
    // escaped unless the sender did (no tag left in them). Anything else is text.
    static const std::string kOpen = "回复:<font size=12 color='#86a829'>";
    static const std::string kClose = ":</font>";
    if (content.rfind(kOpen, 0) != 0) return MarkupLabel::escape(content);
    const std::size_t close = content.find(kClose, kOpen.size());
    if (close == std::string::npos) return MarkupLabel::escape(content);
    auto part = [](const std::string& text) {
        return text.find_first_of("<>") == std::string::npos ? text : MarkupLabel::escape(text);
    };
    return kOpen + part(content.substr(kOpen.size(), close - kOpen.size())) + kClose +
           part(content.substr(close + kClose.size()));
}

std::string BaskCommentCell::commentMarkup(const Value& comment) {
    return kv::format("<font size=12 color='#86a829'>  %@:</font><font size=12> %@</font>",
                      MarkupLabel::escape(comment["true_name"].stringValue()),
                      contentMarkup(comment["content"].stringValue()));
}

void BaskCommentCell::layoutComments() {
    // A reused row shows only this post's comments.
    for (const auto& v : commentViews_) v->removeFromSuperview();
    commentViews_.clear();
    buttonList = commentsOf(allCommentDict);
    if (buttonList.empty()) return;

    ImagePtr frameImage = Image::named("allAply_bg");
    auto background = std::make_shared<ImageView>();
    if (frameImage) background->setImage(frameImage->resizable({24, 19, 24, 19}));
    // No autoresizing: the lines stay where they are when the table sizes the
    // row, and so does the frame behind them.
    contentView()->addSubview(background);
    commentViews_.push_back(background);

    double y = cellCollapseHeight + 15;
    const Value row = allCommentDict["row"];
    for (long i = static_cast<long>(buttonList.size()) - 1; i >= 0; --i) {
        const Value& comment = buttonList[static_cast<std::size_t>(i)];
        auto label = commentLabel(comment, y);
        label->setTag(i);
        label->setUserInteractionEnabled(true);
        auto tap = std::make_shared<TapGestureRecognizer>();
        tap->attachedValues() = Value::dictionary({{"userid", comment["userid"]},
                                                   {"content", comment["content"]},
                                                   {"true_name", comment["true_name"]},
                                                   {"row", row}});
        std::weak_ptr<View> weakSelf = std::static_pointer_cast<View>(shared_from_this());
        tap->addTarget([weakSelf](GestureRecognizer& g) {
            auto self = std::static_pointer_cast<BaskCommentCell>(weakSelf.lock());
            if (self && g.state() == kGestureRecognized) self->replyComment(static_cast<TapGestureRecognizer&>(g));
        });
        label->addGestureRecognizer(tap);
        contentView()->addSubview(label);
        commentViews_.push_back(label);
        y += label->frame().size.height + 10;
    }
    const double width = frameImage ? frameImage->size().width : kCommentWidth;
    background->setFrame({kCommentX, cellCollapseHeight + 5, width, y - cellCollapseHeight - 10});
}

double BaskCommentCell::cellBaskHeightForComment(const Value& comments) {
    double y = 5;
    for (const Value& comment : commentsOf(comments)) y += commentLabel(comment, 0)->frame().height() + 10;
    return y;
}

void BaskCommentCell::replyComment(TapGestureRecognizer& recognizer) {
    const Value& info = recognizer.attachedValues();
    auto target = delegate.lock();
    if (!target) return;
    target->didSelectMenuListItemAtIndex(info["true_name"].stringValue(), info["row"].integerValue() + rowOffset_);
}

}  // namespace kv

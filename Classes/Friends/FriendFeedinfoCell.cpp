#include "Friends/FriendFeedinfoCell.h"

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

const Array& commentsOf(const Value& dict) {
    static const Array none;
    const Value& list = dict["commentMutabArr"];
    return list.isArray() ? list.asArray() : none;
}

std::shared_ptr<MarkupLabel> commentLabel(const Value& comment, double y) {
    auto label = std::make_shared<MarkupLabel>(Rect{FriendFeedinfoCell::kCommentX, y, FriendFeedinfoCell::kCommentWidth, 20});
    label->setText(FriendFeedinfoCell::commentMarkup(comment));
    const double height = std::floor(label->optimumSize().height) + 5;
    label->setFrame({FriendFeedinfoCell::kCommentX, y, FriendFeedinfoCell::kCommentWidth, height});
    return label;
}

}  // namespace

FriendFeedinfoCell::FriendFeedinfoCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    // The post part the screen fills.
    displayView = std::make_shared<View>(Rect{0, 0, 320, 80});
    _baskAuthorView = std::make_shared<ImageView>(Rect{10, 10, 40, 40});
    _baskAuthorView->layer()->setCornerRadius(20);
    _baskAuthorView->setClipsToBounds(true);
    _baskAuthorLabel = std::make_shared<Label>(Rect{57.5, 10, 160, 18});
    _baskAuthorLabel->setFont(Font::named(kFontName, 14));
    _baskDateLabel = std::make_shared<Label>(Rect{220, 10, 90, 18});
    _baskDateLabel->setFont(Font::named(kFontName, 11));
    _baskDateLabel->setTextColor(Color::gray());
    _baskDateLabel->setTextAlignment(TextAlignment::Right);
    _baskCommentLabel = std::make_shared<MarkupLabel>(Rect{57.5, 32, 250, 20});
    _baskShareAuthorLabel = std::make_shared<MarkupLabel>(Rect{57.5, 54, 250, 16});
    _baskAllAuthorCommentLabel = std::make_shared<MarkupLabel>(Rect{57.5, 70, 250, 16});
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
             _baskAuthorView, _baskAuthorLabel, _baskDateLabel, _baskCommentLabel, _baskShareAuthorLabel,
             _baskAllAuthorCommentLabel})
        displayView->addSubview(v);
    contentView()->addSubview(displayView);
}

std::string FriendFeedinfoCell::commentMarkup(const Value& comment) {
    return kv::format("<font size=12 color='#86a829'>  %@:</font><font size=12> %@</font>",
                      MarkupLabel::escape(comment["true_name"].stringValue()),
                      MarkupLabel::escape(comment["content"].stringValue()));
}

void FriendFeedinfoCell::setEditing(bool editing, bool animated) {
    TableViewCell::setEditing(editing, animated);
    // A reused row shows only this post's comments.
    for (const auto& v : commentViews_) v->removeFromSuperview();
    commentViews_.clear();
    buttonList = commentsOf(allCommentDict);
    if (buttonList.empty()) return;

    ImagePtr frameImage = Image::named("allAply_bg");
    auto background = std::make_shared<ImageView>();
    if (frameImage) background->setImage(frameImage->resizable({24, 19, 24, 19}));
    background->setAutoresizingMask(Autoresizing::FlexibleMargins);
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
            auto self = std::static_pointer_cast<FriendFeedinfoCell>(weakSelf.lock());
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

double FriendFeedinfoCell::cellBaskHeightForComment(const Value& comments, double collapseHeight) {
    double y = collapseHeight + 15;
    for (const Value& comment : commentsOf(comments)) {
        MarkupLabel measure(Rect{kCommentX, 0, kCommentWidth, 20});
        measure.setText(commentMarkup(comment));
        y += std::floor(measure.optimumSize().height) + 5 + 10;
    }
    return y - collapseHeight - 10;
}

void FriendFeedinfoCell::replyComment(TapGestureRecognizer& recognizer) {
    const Value& info = recognizer.attachedValues();
    auto target = delegate.lock();
    if (!target) return;
    target->didSelectMenuListItemAtIndex(info["true_name"].stringValue(), info["row"].integerValue() - 1);
}

detailCircleTableViewCell::detailCircleTableViewCell(Variant variant, std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)), variant_(variant) {
    auto label = [this](const Rect& frame, double size, const Color& color) {
        auto l = std::make_shared<Label>(frame);
        l->setFont(Font::named(kFontName, size));
        l->setTextColor(color);
        contentView()->addSubview(l);
        return l;
    };
    if (variant == Variant::Comment) {
        trueNameLaber = label({15, 8, 80, 18}, 13, Color::rgb(134, 168, 41));
        cellCommentLaber = label({95, 8, 210, 18}, 13, Color::rgb(51, 51, 51));
        firstCellCommentLaber = label({15, 28, 290, 16}, 12, Color::gray());
        otherCellCommentLaber = label({15, 46, 290, 16}, 12, Color::gray());
        return;
    }
    pariseImageViewIcon = std::make_shared<ImageView>(Rect{15, 12, 16, 16});
    pariseImageViewIcon->setImage(Image::named("friend_feed_praised"));
    cellPariseImageView = std::make_shared<ImageView>(Rect{40, 5, 265, 30});
    contentView()->addSubview(pariseImageViewIcon);
    contentView()->addSubview(cellPariseImageView);
}

}  // namespace kv

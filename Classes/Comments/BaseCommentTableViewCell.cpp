/*
 * Fills a comment row from the service's dictionary and works out the row's height. The
 * constructor builds the fixed views once; setBaseCommentCellModel then lays out the text, puts
 * the title line above it, hands the photo addresses to isContainImageView and ends by sizing the
 * bubble through setCommentViewFrame. That order matters, since the photos hang below the measured
 * text and the bubble's height depends on text, photos and title together. cellHeightForComment
 * does its own sums without a cell, so a change to the layout has to be made there too.
 */
#include "Comments/BaseCommentTableViewCell.h"

#include "Foundation/LumenImageViewer.h"
#include "Foundation/ShareDate.h"
#include "Foundation/UIViewDrawMessage.h"
#include "Shell/UserLevelGradeView.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextLayout.h"

namespace kv {
namespace {

constexpr const char kFont[] = "FZLTXHJW--GB1-0";
// Matches an emoticon token such as [face012]; the three digits form the capture group.
constexpr const char kFacePattern[] = "\\[face(\\d{3})\\]";
constexpr double kBubbleX = 55;
constexpr double kBubbleY = 32;
constexpr double kBubbleWidth = 255;
constexpr double kTextX = 12;
constexpr double kTextY = 4;
constexpr double kPhotoSide = 55;

// The kinds named here must be the ones setBaseCommentCellModel gives a title line, or row height
// and bubble part by the title's 15 points.
bool carriesTitle(const std::string& kind) { return kind == "REPLY" || kind == "APPLY"; }

// Drawing and measuring both go through here, so that they share one font and one emoticon size.
std::shared_ptr<View> layOutText(const std::string& text, int width, const Color& colour) {
    return UIViewDraw::assembleMessage(text, kFacePattern, {15, 15}, width, Font::system(14), colour, false);
}

}  // namespace

// The viewer reads the cell's photos while the cell lives.
class BaseCommentTableViewCell::Viewer : public LumenImageViewerDatasource {
  public:
    explicit Viewer(BaseCommentTableViewCell* cell) : cell_(cell) {}
    // Called by the cell's destructor. A viewer still held elsewhere then reports no photos
    // instead of reading a dead cell through the plain pointer.
    void forget() { cell_ = nullptr; }
    long numberImagesForImageViewer(LumenImageViewer&) override {
        return cell_ ? static_cast<long>(cell_->imageArr.size()) : 0;
    }
    std::string imageURLAtIndex(long index, LumenImageViewer&) override {
        auto photo = at(index);
        return photo ? photo->imageThumbPath : std::string();
    }
    ImagePtr imageDefaultAtIndex(long index, LumenImageViewer&) override {
        auto photo = at(index);
        return photo && !photo->imageOrignalPath.empty() ? Image::named(photo->imageOrignalPath) : nullptr;
    }

  private:
    // A negative index, one past the end or a forgotten cell gives null, which the callers turn
    // into an empty address or no picture.
    std::shared_ptr<ImageModel> at(long index) const {
        if (!cell_ || index < 0 || static_cast<std::size_t>(index) >= cell_->imageArr.size()) return nullptr;
        return cell_->imageArr[static_cast<std::size_t>(index)];
    }
    BaseCommentTableViewCell* cell_;
};

std::shared_ptr<BaseCommentTableViewCell> BaseCommentTableViewCell::fromNib() {
    return std::make_shared<BaseCommentTableViewCell>();
}

BaseCommentTableViewCell::BaseCommentTableViewCell()
    : TableViewCell(TableViewCellStyle::Default, "BaseCommentTableViewCell"), viewer_(std::make_shared<Viewer>(this)) {
    setFrame({0, 0, 320, kCellHeight});
    auto& content = *contentView();
    commentUserHeadImageView = std::make_shared<ImageView>(Rect{10, 10, 40, 40});
    commentUserHeadImageView->layer()->setCornerRadius(0.1 * 40);
    commentUserHeadImageView->setClipsToBounds(true);
    content.addSubview(commentUserHeadImageView);
    commentNameLaber = std::make_shared<Label>(Rect{60, 10, 120, 18});
    commentNameLaber->setFont(Font::named(kFont, 14));
    content.addSubview(commentNameLaber);
    commentUserLever = std::make_shared<UserLevelGradeView>(Rect{182, 10, 45, 18});
    content.addSubview(commentUserLever);
    commentTime = std::make_shared<Label>(Rect{210, 10, 100, 18});
    commentTime->setFont(Font::named(kFont, 12));
    commentTime->setTextColor(Color::white(176.0 / 255));
    commentTime->setTextAlignment(TextAlignment::Right);
    content.addSubview(commentTime);
    commentContentLaber = std::make_shared<MarkupLabel>(Rect{60, 30, 240, 0});
    content.addSubview(commentContentLaber);

    // The bubble spans x 55 to 310 of the 320-point row. The height of 40 is a start value that
    // setCommentViewFrame replaces.
    commentContentView = std::make_shared<View>(Rect{kBubbleX, kBubbleY, kBubbleWidth, 40});
    commentBKImage = std::make_shared<ImageView>(commentContentView->bounds());
    if (auto image = Image::named("shareDonationDetailBackView")) commentBKImage->setImage(image->resizable({23, 30, 20, 0}));
    commentBKImage->setTag(kBackgroundTag);
    commentContentView->addSubview(commentBKImage);
    replyTitleLaber = std::make_shared<Label>(Rect{kTextX + 3, kTextY, 200, 15});
    replyTitleLaber->setFont(Font::named(kFont, 12));
    replyTitleLaber->setTextColor(Color::white(102.0 / 255));
    replyTitleLaber->setHidden(true);
    commentContentView->addSubview(replyTitleLaber);
    long tag = kFirstPhotoTag;
    // The tags 200, 201 and 202 give x = 12, 75 and 138. isContainImageView pairs places with
    // addresses by subview order, so they have to be added from left to right.
    for (auto* place : {&FirstImageView, &SecondImageView, &ThirdImageView}) {
        *place = std::make_shared<ImageView>(
            Rect{kTextX + static_cast<double>(tag - kFirstPhotoTag) * (kPhotoSide + 8), 0, kPhotoSide, kPhotoSide});
        (*place)->setTag(tag++);
        (*place)->setUserInteractionEnabled(true);
        (*place)->setContentMode(ContentMode::ScaleAspectFill);
        (*place)->setClipsToBounds(true);
        (*place)->setHidden(true);
        commentContentView->addSubview(*place);
    }
    content.addSubview(commentContentView);
}

BaseCommentTableViewCell::~BaseCommentTableViewCell() {
    viewer_->forget();
}

void BaseCommentTableViewCell::setBaseCommentCellModel(const Value& comment) {
    if (comment == baseCommentCellModel) return;
    baseCommentCellModel = comment;
    auto text = [&comment](const char* key) { return comment[key].stringValue(); };

    setImageWithURL(commentUserHeadImageView, text("usr_img"), Image::named("img_master_small"));
    commentUserHeadImageView->setUserInteractionEnabled(true);
    // A reused cell still carries the recognizer of its previous comment, whose block would report
    // that comment.
    for (const auto& recognizer : commentUserHeadImageView->gestureRecognizers())
        commentUserHeadImageView->removeGestureRecognizer(recognizer.get());
    // Weak, because the recognizer hangs on a view the cell owns; a strong pointer in its block
    // would keep the cell alive for good.
    std::weak_ptr<View> weak = weak_from_this();
    commentUserHeadImageView->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, comment](GestureRecognizer&) {
        auto self = std::static_pointer_cast<BaseCommentTableViewCell>(weak.lock());
        if (self && self->cheakUserInformation) self->cheakUserInformation(comment);
    }));

    commentNameLaber->setText(text("true_name"));
    const Rect name = commentNameLaber->frame();
    // The badge follows the name's measured width, capped at the label's 120 points: a name 50
    // wide puts it at x 112, a very long one at 182.
    const double w = std::min(name.size.width, measureText(text("true_name"), commentNameLaber->font()).width);
    commentTime->setText(ShareDate::getSmartDateFormatterTextByTimeString(comment["createTm"]).value_or(""));
    commentUserLever->setUserLevel(comment.valueForKeyPath("userLevelDetail.level").intValue());
    commentUserLever->setFrame({name.origin.x + w + 2, name.origin.y, 45, name.size.height});

    // The text view is built anew for a new comment, so the previous one has to go first or both
    // would show.
    if (bodyTextView) bodyTextView->removeFromSuperview();
    bodyTextView = layOutText(text("content"), 230, Color::white(51.0 / 255));
    commentContentView->addSubview(bodyTextView);
    Rect body = bodyTextView->frame();
    body.origin = {kTextX, kTextY};

    const std::string kind = text("commentType");
    bool titled = true;
    if (kind == "REPLY") {
        replyTitleLaber->setText("回复" + text("toUserName"));
    } else if (kind == "APPLY") {
        replyTitleLaber->setText("申请");
    } else {
        titled = false;
    }
    replyTitleLaber->setHidden(!titled);
    // Below a title the text starts at y 4 + 15 = 19 instead of 4.
    if (titled) body.origin.y = replyTitleLaber->frame().origin.y + replyTitleLaber->frame().size.height;
    bodyTextView->setFrame(body);

    const Value& photos = comment["imgs"];
    // imageArr takes the whole list although the bubble has three places, because the viewer pages
    // through all the photos.
    imageArr.clear();
    if (photos.isArray()) {
        for (const Value& address : photos.asArray()) {
            auto photo = std::make_shared<ImageModel>();
            photo->imageThumbPath = address.stringValue();
            imageArr.push_back(photo);
        }
    }
    // The photos begin 5 points above the text's bottom edge: a text 40 high below a title ends at
    // 59, so they start at 54. Without text they start 5 points below its origin.
    const double y = body.size.height > 0 ? body.origin.y + body.size.height - 5 : body.origin.y + 5;
    // Called without photos as well, with an empty array, because this call also hides the places
    // filled for the previous comment.
    isContainImageView(y, photos.isArray() ? photos : Value::array());
    setCommentViewFrame(body.size, !imageArr.empty(), titled);
}

bool BaseCommentTableViewCell::isContainImageView(double y, const Value& imageUrls) {
    const std::size_t count = imageUrls.isArray() ? imageUrls.size() : 0;
    std::size_t index = 0;
    for (const auto& subview : commentContentView->subviews()) {
        auto place = std::dynamic_pointer_cast<ImageView>(subview);
        // Skips the text, the title and the background, so that index counts photo places alone.
        if (!place || place->tag() == kBackgroundTag) continue;
        place->setHidden(true);
        removeImageViewer(*place);
        if (index < count) {
            setImageWithURL(place, imageUrls[index].stringValue(), Image::named("LoadImageView_Small"));
            place->setUserInteractionEnabled(true);
            // Every photo of the comment in the viewer, from the tapped one.
            setupImageViewerWithDatasource(place, viewer_, place->tag() - kFirstPhotoTag, {}, {});
            place->setHidden(false);
        }
        Rect f = place->frame();
        f.origin.y = y;
        place->setFrame(f);
        ++index;
    }
    return true;
}

void BaseCommentTableViewCell::setCommentViewFrame(Size textSize, bool withImage, bool withTitle) {
    // The title's 15 points are added just where there is text; a text of width 0 gets none.
    const double extra = textSize.width != 0 && withTitle ? 15 : 0;
    double height = 0;
    // A titled text 40 high with photos gives 40 + 55 + 15 = 110, one point below the photos'
    // bottom edge at 54 + 55 = 109.
    if (withImage)
        height = textSize.width <= 0 ? 60 + extra : textSize.height + 55 + extra;
    else
        height = textSize.width <= 0 ? 20 : textSize.height - 10 + extra;
    Rect bubble = commentContentView->frame();
    bubble.size.height = height;
    commentContentView->setFrame(bubble);
    commentBKImage->setFrame(commentContentView->bounds());
}

// Lays the text out in full just to measure it. A REPLY with text 40 high gives 15 + 40 - 20 + 90
// + 55 = 180 with photos and 15 + 40 - 20 + 90 - 5 = 120 without. An empty text skips the layout:
// an untitled comment is then 140 with photos and 80 without.
double BaseCommentTableViewCell::cellHeightForComment(const std::string& text, bool isContainImage,
                                                      const std::string& kind) {
    const double t = carriesTitle(kind) ? 15 : 0;
    const double b = kCellHeight;
    if (text.empty()) return isContainImage ? t + b + 50 : t + b - 10;
    const double c = layOutText(text, 235, Color::clear())->frame().size.height;
    return isContainImage ? t + c - 20 + b + 55 : t + c - 20 + b - 5;
}

}  // namespace kv

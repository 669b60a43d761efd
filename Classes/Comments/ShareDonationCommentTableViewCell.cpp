/*
 * Draws one comment row and works out the height of such a row without drawing it.
 * setCompleteCommentModel empties the content view, builds and fills fresh views, then lets
 * layoutSubviewsFrame stack them downwards from the avatar. cellHeightForModel adds up fixed
 * amounts for the same parts, so a change of spacing in one belongs in the other too. Photo taps
 * go to a viewer that asks the cell for its photos by index; button taps go to cellDelegate.
 */
#include "Comments/ShareDonationCommentTableViewCell.h"

#include "Foundation/ShareDate.h"
#include "Foundation/UIViewDrawMessage.h"
#include "Shell/UserModel.h"
#include "foundation/Value.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/EmojiLabel.h"
#include "ui/Font.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {

namespace {

constexpr const char* kFont = "FZLTXHJW--GB1-0";

// Photo sizes arrive as text. Empty or unreadable text counts as 0, which the callers take as
// unknown; std::stod reads a leading number, so "120px" gives 120.
double number(const std::string& text) {
    try {
        return text.empty() ? 0 : std::stod(text);
    } catch (...) {
        return 0;
    }
}

std::string orEmpty(const std::optional<std::string>& text) {
    return text.value_or("");
}

// A "REPLY" without its answered comment is drawn and measured as a plain comment. Once this is
// true, callers may use replyCommentModel unchecked.
bool isReply(const CompleteCommentModel& row) {
    return row.userCommentModel && row.userCommentModel->commentType == std::optional<std::string>("REPLY") &&
           row.replyCommentModel;
}

std::string replyText(const CommentModel& answered) {
    return "回复" + orEmpty(answered.true_name) + ":" + orEmpty(answered.user_content);
}

// The height goes in as 0 and is read from the returned view's frame; layoutSubviewsFrame moves
// that view without resizing it.
std::shared_ptr<View> emojiText(const std::string& text) {
    return UIViewDraw::XSXDrawMessage(text, {0, 0}, {ShareDonationCommentTableViewCell::kTextWidth, 0},
                                      Font::named(kFont, 12), Color::white(76.0 / 255), TextAlignment::Left);
}

}  // namespace

// Empty content stays empty even for "APPLY", so such a row gets no label and no text height.
std::string commentDisplayText(const CommentModel& comment) {
    const std::string content = orEmpty(comment.user_content);
    if (content.empty()) return {};
    if (comment.commentType == std::optional<std::string>("APPLY")) return "申请\n" + content;
    return content;
}

// Lays the text out with the same call as emojiText and keeps the height. Width and font size must
// match those used there, or rows will not fit their text.
double commentTextHeight(const std::string& text, double width, double fontSize) {
    if (text.empty()) return 0;
    auto label = UIViewDraw::XSXDrawMessage(text, {0, 0}, {width, 0}, Font::named(kFont, fontSize),
                                            Color::black(), TextAlignment::Left);
    return label ? label->frame().size.height : 0;
}

// The viewer reads the cell's row while the cell lives.
class ShareDonationCommentTableViewCell::Viewer : public LumenImageViewerDatasource {
  public:
    // The cell pointer is not owned. The viewer is shared and may outlive the cell, so the cell's
    // destructor calls forget, after which it reports 0 photos.
    explicit Viewer(ShareDonationCommentTableViewCell* cell) : cell_(cell) {}
    void forget() { cell_ = nullptr; }
    long numberImagesForImageViewer(LumenImageViewer&) override {
        return cell_ ? static_cast<long>(cell_->totalImageArr().size()) : 0;
    }
    std::string imageURLAtIndex(long index, LumenImageViewer&) override {
        auto photo = at(index);
        return photo && photo->isFromNet ? photo->OriginImageUrl : std::string();
    }
    ImagePtr imageDefaultAtIndex(long index, LumenImageViewer&) override {
        auto photo = at(index);
        return photo && !photo->isFromNet ? photo->localImage : nullptr;
    }

  private:
    // Fetches the list anew for each request, so a reused cell answers for its present row. An
    // index outside the list gives null.
    std::shared_ptr<SizeImageModel> at(long index) const {
        if (!cell_) return nullptr;
        auto all = cell_->totalImageArr();
        if (index < 0 || static_cast<std::size_t>(index) >= all.size()) return nullptr;
        return all[static_cast<std::size_t>(index)];
    }
    ShareDonationCommentTableViewCell* cell_;
};

ShareDonationCommentTableViewCell::ShareDonationCommentTableViewCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)),
      viewer_(std::make_shared<Viewer>(this)) {}

ShareDonationCommentTableViewCell::~ShareDonationCommentTableViewCell() {
    viewer_->forget();
}

// A missing or empty user id owns nothing; without that test two empty ids would match and hide
// the reply button.
bool ShareDonationCommentTableViewCell::isOwnComment() const {
    if (!row_ || !row_->userCommentModel) return false;
    const auto& me = UserModel::sharedUser()->userId();
    return me && !me->empty() && row_->userCommentModel->userID == me;
}

// Includes the photos past the three that are drawn. The index given to loadUIimageView is a
// position in this list.
std::vector<std::shared_ptr<SizeImageModel>> ShareDonationCommentTableViewCell::totalImageArr() const {
    std::vector<std::shared_ptr<SizeImageModel>> all;
    if (!row_) return all;
    if (row_->userCommentModel) all = row_->userCommentModel->imgInfo;
    if (isReply(*row_))
        all.insert(all.end(), row_->replyCommentModel->imgInfo.begin(), row_->replyCommentModel->imgInfo.end());
    return all;
}

// Makes new views on each call, so the content view must be emptied first. ImageButton is added
// after the avatar, to lie above it and take its taps.
void ShareDonationCommentTableViewCell::drawCellView() {
    ImageButton = std::make_shared<Button>(Rect{0, 0, 40, 40});
    userImageHead = std::make_shared<ImageView>(Rect{10, 10, 21, 21});
    userImageHead->layer()->setCornerRadius(10.5);
    userImageHead->setClipsToBounds(true);
    userNameLaber = std::make_shared<Label>(Rect{38, 10, 150, 16});
    userNameLaber->setFont(Font::named(kFont, 14));
    userNameLaber->setTextColor(Color::white(18.0 / 255));
    userTimeLaber = std::make_shared<Label>(Rect{210, 11, 100, 21});
    userTimeLaber->setFont(Font::named(kFont, 10));
    userTimeLaber->setTextColor(Color::white(170.0 / 255));
    userTimeLaber->setTextAlignment(TextAlignment::Right);
    replyCommentBtn = std::make_shared<Button>(Rect{260, 0, 50, 22});
    replyCommentBtn->setImage(Image::named("replyCommentButton"));
    replyCommentBtn->setTitle(" 回复");
    replyCommentBtn->setTitleColor(Color::white(153.0 / 255));
    replyCommentBtn->titleLabel()->setFont(Font::named(kFont, 12));
    replyCommentBtn->setBackgroundColor(Color::clear());
    replyCommentBtn->setHidden(true);
    auto& content = *contentView();
    content.addSubview(userImageHead);
    content.addSubview(ImageButton);
    content.addSubview(userNameLaber);
    content.addSubview(userTimeLaber);
    content.addSubview(replyCommentBtn);
}

// A width of 280 or more is fitted to 272 with the ratio kept, a smaller one is halved: 560 by 280
// gives 272 by 136, 200 by 100 gives 100 by 50. cellHeightForModel repeats these sums.
Size ShareDonationCommentTableViewCell::photoSize(const SizeImageModel& photo, bool big) {
    if (!big) return {55, 55};
    double w = 0;
    double h = 0;
    if (photo.isFromNet) {
        w = number(photo.imageWidth);
        h = number(photo.imageHeight);
    } else if (photo.localImage) {
        w = photo.localImage->size().width;
        h = photo.localImage->size().height;
    }
    // A size not known (or not positive) is the small tile.
    if (w <= 0 || h <= 0) return {55, 55};
    if (w >= 280) return {272, 272 * h / w};
    return {w / 2, h / 2};
}

std::shared_ptr<ImageView> ShareDonationCommentTableViewCell::loadUIimageView(
    const std::shared_ptr<SizeImageModel>& photo, long index, bool big) {
    const Size size = photoSize(*photo, big);
    auto view = std::make_shared<ImageView>(Rect{0, 0, size.width, size.height});
    view->setContentMode(ContentMode::ScaleAspectFill);
    view->setClipsToBounds(true);
    view->setBackgroundColor(Color::white(0.93));
    // A net photo without a usable size is not loaded and stays a grey tile, even in the small
    // form.
    const bool known = number(photo->imageWidth) > 0 && number(photo->imageHeight) > 0;
    if (photo->isFromNet && known && !photo->imageUrl.empty()) {
        setImageWithURL(view, photo->imageUrl, big ? nullptr : Image::named("LoadImageView_Small"));
    } else if (!photo->isFromNet && photo->localImage) {
        view->setImage(photo->localImage);
    }
    contentView()->addSubview(view);
    setupImageViewerWithDatasource(view, viewer_, index, {}, {});
    return view;
}

void ShareDonationCommentTableViewCell::setCompleteCommentModel(std::shared_ptr<CompleteCommentModel> row) {
    row_ = std::move(row);
    // Loops over a copy, since removeFromSuperview alters the list. This also takes away the
    // previous row's separator, which layoutSubviewsFrame makes anew.
    for (auto& subview : std::vector<std::shared_ptr<View>>(contentView()->subviews())) subview->removeFromSuperview();
    userImageViews.clear();
    replyImageViews.clear();
    userCommentLaber = nullptr;
    replyCommentLaber = nullptr;
    replySeparateLine = nullptr;
    if (!row_) return;
    drawCellView();
    // The handlers hold a bare pointer because the cell owns the buttons. They read row_, cellPath
    // and cellDelegate at the time of the tap, so cellPath may be set after the row.
    ShareDonationCommentTableViewCell* self = this;
    ImageButton->addTarget(
        [self](Control&) {
            if (self->cellDelegate) self->cellDelegate->cheakUserInformation(self->row_);
        },
        ControlEvents::TouchUpInside);
    replyCommentBtn->addTarget(
        [self](Control&) {
            if (self->cellDelegate) self->cellDelegate->repleCellRow(self->cellPath, self->row_);
        },
        ControlEvents::TouchUpInside);
    const auto& comment = row_->userCommentModel;
    if (comment) {
        setImageWithURL(userImageHead, orEmpty(comment->user_img), Image::named("img_master_small"));
        userNameLaber->setText(orEmpty(comment->true_name));
        userTimeLaber->setText(
            ShareDate::getSmartDateFormatterTextByTimeString(Value(orEmpty(comment->creatTm))).value_or(""));
        const std::string text = commentDisplayText(*comment);
        if (!text.empty()) {
            userCommentLaber = emojiText(text);
            contentView()->addSubview(userCommentLaber);
        }
        const auto& photos = comment->imgInfo;
        for (std::size_t i = 0; i < photos.size() && i < 3; ++i)
            userImageViews.push_back(loadUIimageView(photos[i], static_cast<long>(i), i == 0 && photos.size() == 1));
    }
    if (isReply(*row_)) {
        replySeparateLine = std::make_shared<View>();
        replySeparateLine->setBackgroundColor(Color::white(230.0 / 255));
        contentView()->addSubview(replySeparateLine);
        replyCommentLaber = emojiText(replyText(*row_->replyCommentModel));
        contentView()->addSubview(replyCommentLaber);
        // Counts all of the comment's photos, not just the drawn ones: with five of them, three
        // are drawn and the first answered photo has index 5.
        const long offset = comment ? static_cast<long>(comment->imgInfo.size()) : 0;
        const auto& photos = row_->replyCommentModel->imgInfo;
        for (std::size_t i = 0; i < photos.size() && i < 3; ++i)
            replyImageViews.push_back(
                loadUIimageView(photos[i], offset + static_cast<long>(i), i == 0 && photos.size() == 1));
    }
    replyCommentBtn->setHidden(isOwnComment());
    layoutSubviewsFrame();
}

// Runs a cursor down from the avatar's bottom at 31 plus a gap of 4. A text 30 high stands at 35
// and moves the cursor to 69; a row of tiles moves it on to 128. Call it once per filled row,
// since it adds a separator without removing an earlier one.
void ShareDonationCommentTableViewCell::layoutSubviewsFrame() {
    userNameLaber->sizeToFit();
    Rect name = userNameLaber->frame();
    name.origin = {38, 9};
    userNameLaber->setFrame(name);
    const double avatarBottom = userImageHead->frame().origin.y + userImageHead->frame().size.height;
    double cursor = avatarBottom + 4;
    if (userCommentLaber) {
        Rect f = userCommentLaber->frame();
        f.origin = {38, avatarBottom + 4};
        userCommentLaber->setFrame(f);
        cursor = f.origin.y + f.size.height + 4;
    }
    // Two or three tiles stand at x 38, 103 and 168. A lone photo keeps the size from photoSize,
    // and no photo leaves the cursor alone.
    auto placePhotos = [&cursor](const std::vector<std::shared_ptr<ImageView>>& views) {
        if (views.size() >= 2) {
            double x = 38;
            for (const auto& view : views) {
                view->setFrame({x, cursor, 55, 55});
                x += 55 + 10;
            }
            cursor += 59;
        } else if (views.size() == 1) {
            Rect f = views[0]->frame();
            f.origin = {38, cursor};
            views[0]->setFrame(f);
            cursor += f.size.height + 4;
        }
    };
    placePhotos(userImageViews);
    const bool answered = replyCommentLaber != nullptr;
    if (answered) {
        replySeparateLine->setFrame({38, cursor, 272, 0.5});
        Rect f = replyCommentLaber->frame();
        f.origin = {38, cursor + 0.5 + 4};
        replyCommentLaber->setFrame(f);
        cursor = f.origin.y + f.size.height + 4;
        placePhotos(replyImageViews);
    }
    Rect button = replyCommentBtn->frame();
    button.origin.y = cursor;
    replyCommentBtn->setFrame(button);
    // The hidden reply button of an own comment takes no room. From a cursor of 69 the line goes
    // to 72 there; for another member's comment it goes to 98, or to 101 with an answered comment.
    double lineY = cursor + 3;
    if (!isOwnComment()) lineY = button.origin.y + button.size.height + (answered ? 10 : 7);
    commentSeparateLine = std::make_shared<View>(Rect{0, lineY, 320, 0.5});
    commentSeparateLine->setBackgroundColor(Color::white(230.0 / 255));
    contentView()->addSubview(commentSeparateLine);
}

// Measures the row passed in, which need not be the one shown. Another member's comment with a
// text 30 high and no photo takes 31 + 35 + 34 = 100.
double ShareDonationCommentTableViewCell::cellHeightForModel(const std::shared_ptr<CompleteCommentModel>& row,
                                                             const IndexPath&) const {
    if (!row) return 0;
    double height = 31;
    const auto& comment = row->userCommentModel;
    // Scales a lone photo as photoSize does and adds an extra by kind: net, wide local or narrow
    // local. A net photo of 560 by 280 in the comment gives 136 + 5 = 141.
    auto onePhoto = [](const SizeImageModel& photo, double atService, double deviceWide, double deviceNarrow,
                       double unknown) {
        const double w = number(photo.imageWidth);
        const double h = number(photo.imageHeight);
        if (photo.isFromNet) {
            if (w <= 0 || h <= 0) return unknown;
            return (w >= 280 ? 272 * h / w : h / 2) + atService;
        }
        if (!photo.localImage) return unknown;
        const Size s = photo.localImage->size();
        if (s.width <= 0 || s.height <= 0) return unknown;
        return s.width >= 280 ? 272 * s.height / s.width + deviceWide : s.height / 2 + deviceNarrow;
    };
    if (comment) {
        const std::string text = commentDisplayText(*comment);
        if (!text.empty()) height += commentTextHeight(text, kTextWidth, 12) + 5;
        // A third photo adds nothing, since the drawn tiles share one row.
        if (comment->imgInfo.size() >= 2)
            height += 58;
        else if (comment->imgInfo.size() == 1)
            height += onePhoto(*comment->imgInfo[0], 5, 7, 6, 58);
    }
    if (isReply(*row)) {
        const std::string text = replyText(*row->replyCommentModel);
        height += text.empty() ? 1 : commentTextHeight(text, kTextWidth, 12) + 9;
        const auto& photos = row->replyCommentModel->imgInfo;
        if (photos.size() >= 2)
            height += 59;
        else if (photos.size() == 1)
            height += photos[0]->isFromNet ? onePhoto(*photos[0], 6, 0, 0, 59) : 59;
    }
    // The test of isOwnComment, made on the given row. The larger amount leaves room for the
    // 22-point reply button.
    const auto& me = UserModel::sharedUser()->userId();
    const bool own = comment && me && !me->empty() && comment->userID == me;
    height += own ? 7 : 34;
    return height;
}

}  // namespace kv

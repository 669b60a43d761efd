/*
 * Shows one user feedback post with its comments, and lets the reader answer or report them. The
 * model turns service replies into post fields and a comment list; the screen lays the post out in
 * the table's header and the comments in its rows. Sending passes through the inherited input bar,
 * an in-flight guard and an authorization step before the model posts the comment, and a success
 * reloads the list. Replies and sheet choices reach the screen through weak pointers, so one that
 * arrives after the screen is gone does not touch it.
 */
#include "Support/AboutUsDetailViewController.h"

#include <algorithm>
#include <cmath>

#include "Foundation/ActionPropModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ErrorText.h"
#include "Foundation/LumenImageViewer.h"
#include "Foundation/NetController.h"
#include "Foundation/RewardMessage.h"
#include "Foundation/ShareDate.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDrawMessage.h"
#include "Items/ItemImageModel.h"
#include "Shell/UserModel.h"
#include "Support/ComplainViewController.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "ui/ActionSheet.h"
#include "ui/Button.h"
#include "ui/EmojiLabel.h"
#include "ui/Font.h"
#include "ui/GrowingTextView.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Toast.h"

namespace kv {

namespace {

constexpr const char kPlainPlaceholder[] = "回复:";
constexpr const char kDetailFont[] = "FZLTXHJW--GB1-0";
// Cells place the comment text at x 56, so with this width it ends at 286 on a 320 wide row.
constexpr double kCommentWidth = 230;
// The room the comment table leaves under it for the resting bar.
constexpr double kBarRoom = 48;

// Reads a field by key path and turns a missing or null one into an empty string, so callers can
// compare or show the result without testing for null first.
std::string text(const Value& d, std::string_view path) {
    const Value& v = d.valueForKeyPath(path);
    return v.isNilOrNull() ? std::string() : v.stringValue();
}

// Gives an empty string when no user id is known. Comments that carry an author id then never
// count as the reader's own.
std::string currentUserId() { return UserModel::sharedUser()->userId().value_or(""); }

// Both the height calculation and the cell build their text here. Keep it that way: if the font or
// width differed between the two, rows would be too short or too tall for their text.
std::shared_ptr<EmojiLabel> commentLabel(const std::string& content) {
    return UIViewDraw::XSXDrawMessage(content, Size{18, 18}, Size{kCommentWidth, 10000}, Font::named(kDetailFont, 12),
                          Color::rgb(51, 51, 51), TextAlignment::Left);
}

}  // namespace

// The post's pictures in the full-screen viewer, whose menu reports one.
class AboutUsDetailViewController::PictureSource : public LumenImageViewerDatasource {
  public:
    // Holds the screen weakly because the screen itself keeps this object in pictureSource_; a
    // strong pointer back would keep both alive for good.
    explicit PictureSource(std::weak_ptr<ViewController> screen) : screen_(std::move(screen)) {}
    long numberImagesForImageViewer(LumenImageViewer&) override {
        auto s = screen();
        return s ? static_cast<long>(s->VCmodel->itemImagesModelArray.size()) : 0;
    }
    std::string imageURLAtIndex(long index, LumenImageViewer&) override {
        auto s = screen();
        // An index outside the list, or a screen already gone, gives an empty address instead of
        // reading past the end.
        if (!s || index < 0 || index >= static_cast<long>(s->VCmodel->itemImagesModelArray.size())) return "";
        auto image = std::dynamic_pointer_cast<ItemImageModel>(s->VCmodel->itemImagesModelArray[static_cast<std::size_t>(index)]);
        return image ? image->imageOrignalPath : "";
    }
    ImagePtr imageDefaultAtIndex(long, LumenImageViewer&) override { return nullptr; }
    void menuButtonDidTappedAtIndex(long index, View*) override {
        if (auto s = screen()) s->reportPicture(index);
    }

  private:
    std::shared_ptr<AboutUsDetailViewController> screen() const {
        // The static cast relies on the constructor being given an AboutUsDetailViewController, as
        // viewDidLoad does. Passing another kind of screen would be undefined behaviour.
        return std::static_pointer_cast<AboutUsDetailViewController>(screen_.lock());
    }
    std::weak_ptr<ViewController> screen_;
};

namespace {

// The post reply names its author by nickname only; a report quotes that name.
std::string ownerName(const aboutUsModel& post) {
    // Prefers true_name and falls back to nickName. converDictionaryToModel fills only the
    // nickname, so true_name counts only if the owner object already carried one.
    if (!post.itemOwner) return {};
    const std::string real = post.itemOwner->true_name.value_or("");
    return real.empty() ? post.itemOwner->nickName.value_or("") : real;
}

}  // namespace

// --- aboutUsModel ---------------------------------------------------------------------

std::optional<std::string> aboutUsModel::fullSizeAddress(const std::string& address) {
    // Puts "w_" in front of the file name: "a/b/c.jpg" becomes "a/b/w_c.jpg". An address without a
    // slash has no place to split and gives nullopt, and the caller then leaves that picture out.
    const auto slash = address.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    return address.substr(0, slash + 1) + "w_" + address.substr(slash + 1);
}

bool aboutUsModel::converDictionaryToModel(const Value& post) {
    const Value& owner = post["userInfo"];
    // Checked before any field is written, so a reply without its author returns false and leaves
    // the model as it was.
    if (!owner.isDictionary()) return false;
    // An owner that already exists is updated in place, so fields not set below keep their values
    // and other holders of the object see the new ones.
    if (!itemOwner) itemOwner = std::make_shared<UserModel>();
    itemOwner->setUserId(text(owner, "userId"));
    itemOwner->userImage = text(owner, "img");
    itemOwner->userLevel = text(owner, "userLevelDetail.level");
    itemOwner->nickName = text(owner, "nickName");
    itemLocalID = text(post, "id");
    // The same model is filled again on each reload; without clearing, the pictures would pile up
    // in the list.
    itemImagesModelArray.clear();
    if (post["imgs"].isArray())
        for (const Value& picture : post["imgs"].asArray()) {
            const std::string address = picture.stringValue();
            if (auto full = fullSizeAddress(address))
                itemImagesModelArray.push_back(ItemImageModel::allocWithNetItemId(itemLocalID, *full, address));
        }
    title = text(post, "title");
    story = text(post, "content");
    feedbackType = text(post, "_type");
    createTime = text(post, "createTm");
    return true;
}

void aboutUsModel::requestDataFromNetFinish(FlagErrorBlock finish) {
    // The callback captures this strong pointer, which keeps the model alive until the service has
    // answered.
    auto self = std::static_pointer_cast<aboutUsModel>(shared_from_this());
    NetController::sharedNetController()->postType(
        ApiType::FeedbackDetail, Value::dictionary({{"id", itemLocalID.value_or("")}}),
        [self, finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (auto error = operation->error()) {
                finish(false, error);
                return;
            }
            // A request that went through can still report false with no error, namely when the
            // reply lacks userInfo. Callers should judge by the flag and not by the error.
            finish(self->converDictionaryToModel(result.value()["res"]), std::nullopt);
        });
}

void aboutUsModel::queryCommentsAtPage(long page, CommentsBlock finish) {
    queryRawCommentPage(ApiType::CommentList, page, "FB", std::move(finish), 10);
}

// Builds the request for both plain comments and replies. A reply value holding toUserId "7" gives
// toUserId "7" and isApplied "1"; an empty dictionary gives the writer's own id and "0".
Value aboutUsModel::commentParameters(const std::string& content, const Value& reply) const {
    std::string sent = content;
    // The limit counts UTF-16 units, and the dots are added after the cut, so a shortened comment
    // can be three units longer than kCommentLimit.
    if (utf16Length(sent) > kCommentLimit) sent = cutToUtf16Length(sent, kCommentLimit) + "...";
    const bool replying = reply.isDictionary() && !reply.empty();
    return Value::dictionary({{"type", "FB"},
                              {"key", itemLocalID.value_or("")},
                              {"content", sent},
                              {"userId", currentUserId()},
                              {"toUserId", replying ? text(reply, "toUserId") : currentUserId()},
                              {"isApplied", replying ? "1" : "0"}});
}

// Needs a known user id and non-empty content. Otherwise it returns without sending and without
// calling finish, so callers must make sure of both beforehand.
void aboutUsModel::postComment(const std::string& content, const Text&, const Value& reply, ResultErrorBlock finish) {
    if (currentUserId().empty() || content.empty()) return;
    NetController::sharedNetController()->postType(ApiType::PostComment, commentParameters(content, reply),
                                                   answerOrError(std::move(finish)));
}

// --- aboutUsDetailCell ----------------------------------------------------------------

aboutUsDetailCell::aboutUsDetailCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
    // No highlight is drawn on selection, but didSelectRow still runs and still has to deselect
    // the row.
    setSelectionStyle(TableViewCellSelectionStyle::None);
    aboutUsHeadImageView = std::make_shared<ImageView>(Rect{10, 8, 36, 36});
    aboutUsHeadImageView->layer()->setCornerRadius(18);
    aboutUsHeadImageView->setClipsToBounds(true);
    contentView()->addSubview(aboutUsHeadImageView);
    aboutUsNameLaber = std::make_shared<Label>(Rect{56, 8, 150, 16});
    aboutUsNameLaber->setFont(Font::named(kDetailFont, 13));
    contentView()->addSubview(aboutUsNameLaber);
    aboutUsTimeLaber = std::make_shared<Label>(Rect{56, 26, 150, 14});
    aboutUsTimeLaber->setFont(Font::system(11));
    aboutUsTimeLaber->setTextColor(Color::rgb(170, 170, 170));
    contentView()->addSubview(aboutUsTimeLaber);
    replyButton = std::make_shared<Button>(Rect{266, 8, 44, 24});
    replyButton->setTitle("回复");
    replyButton->setTitleColor(Color::rgb(232, 58, 22));
    replyButton->titleLabel()->setFont(Font::system(13));
    replyButton->addTarget(
        [this](Control&) {
            // The index path and delegate are read at the moment of the tap, so a reused cell
            // reports the row that cellForRow last gave it.
            if (cellDelegate) cellDelegate->replyOtherUser(cellIndexPath);
        },
        ControlEvents::TouchUpInside);
    contentView()->addSubview(replyButton);
}

double aboutUsDetailCell::cellHeightForComment(const std::string& content) {
    // The text starts at 43, which is the time label's end at 40 plus 3, and 6 are left below it;
    // together 49. A text 18 high makes a row of 67.
    return commentLabel(content)->frame().size.height + 49;
}

void aboutUsDetailCell::setCellModel(const Value& comment) {
    cellModel = comment;
    // Cells are reused, and a new label is built for each comment. Without removing the old one,
    // two texts would lie on top of each other.
    if (aboutUsCommentView) aboutUsCommentView->removeFromSuperview();
    auto label = commentLabel(text(comment, "content"));
    Rect frame = label->frame();
    frame.origin = Point{aboutUsTimeLaber->frame().origin.x, aboutUsTimeLaber->frame().maxY() + 3};
    label->setFrame(frame);
    aboutUsCommentView = label;
    contentView()->addSubview(label);
    aboutUsNameLaber->setText(text(comment, "true_name"));
    setImageWithURL(aboutUsHeadImageView, text(comment, "usr_img"), Image::named("img_master_small"));
    aboutUsTimeLaber->setText(ShareDate::getSmartDateFormatterTextByTimeString(comment["createTm"]).value_or(""));
    // Nobody replies to their own comment. replyCellCommentWith applies the same test again for
    // calls that come from elsewhere.
    replyButton->setHidden(text(comment, "userid") == currentUserId());
}

// --- AboutUsDetailViewController ------------------------------------------------------

std::shared_ptr<AboutUsDetailViewController> AboutUsDetailViewController::initwithModel(
    std::shared_ptr<aboutUsModel> model) {
    auto screen = std::make_shared<AboutUsDetailViewController>();
    screen->VCmodel = std::move(model);
    screen->isDisPlayEmotionOnly = true;
    return screen;
}

AboutUsDetailViewController::~AboutUsDetailViewController() {
    // The table is missing if the view never loaded. Where it exists it knows this screen as data
    // source and delegate, and since it is shared it may live longer, so both links are cut here.
    if (resolveBugTableView) {
        resolveBugTableView->setDataSource(nullptr);
        resolveBugTableView->setDelegate(nullptr);
    }
}

// Builds the views first and requests data last, because requestDataFromNet calls reloadData at
// once and that writes into the labels, pictures and header created here.
void AboutUsDetailViewController::viewDidLoad() {
    BaseCommentKeyBoardVC::viewDidLoad();
    setTitle("用户反馈");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    const Rect bounds = view()->bounds();
    resolveBugTableView = std::make_shared<TableView>(
        Rect{0, 0, bounds.size.width, bounds.size.height - kBarRoom}, TableViewStyle::Plain);
    resolveBugTableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    resolveBugTableView->setShowsVerticalScrollIndicator(false);
    resolveBugTableView->setSeparatorStyle(TableViewSeparatorStyle::None);
    resolveBugTableView->setTableFooterView(std::make_shared<View>(Rect{}));
    resolveBugTableView->setDataSource(this);
    resolveBugTableView->setDelegate(this);
    // Index 0 puts the table beneath the views already there, so it cannot cover what the base
    // class has added.
    view()->insertSubview(resolveBugTableView, 0);

    solveBugTableViewHeadView = std::make_shared<View>(Rect{0, 0, 320, 120});
    solveBugTableViewHeadView->setBackgroundColor(Color::white());
    feedbakTitleRTLaber = std::make_shared<MarkupLabel>(Rect{10, 10, 300, 20});
    feedbakTitleRTLaber->setFont(Font::named(kDetailFont, 16));
    feedbakTitleRTLaber->setTextColor(Color::rgb(41, 41, 41));
    solveBugTableViewHeadView->addSubview(feedbakTitleRTLaber);
    nameLaber = std::make_shared<Label>(Rect{10, 35, 85, 16});
    nameLaber->setFont(Font::system(12));
    nameLaber->setTextColor(Color::rgb(232, 58, 22));
    solveBugTableViewHeadView->addSubview(nameLaber);
    timeLaber = std::make_shared<Label>(Rect{100, 35, 120, 16});
    timeLaber->setFont(Font::system(12));
    timeLaber->setTextColor(Color::rgb(170, 170, 170));
    solveBugTableViewHeadView->addSubview(timeLaber);
    feedbackDetailView = std::make_shared<View>(Rect{0, 60, 320, 40});
    feedbackDetailRTLaber = std::make_shared<MarkupLabel>(Rect{10, 0, 300, 20});
    feedbackDetailRTLaber->setFont(Font::named(kDetailFont, 14));
    feedbackDetailRTLaber->setTextColor(Color::rgb(41, 41, 41));
    feedbackDetailView->addSubview(feedbackDetailRTLaber);
    pictureSource_ = std::make_shared<PictureSource>(weak_from_this());
    for (long i = 0; i < 3; ++i) {
        // The three pictures start at x 10, 112 and 214. The last one ends at 310, which leaves
        // the same margin of 10 on both sides of the 320 wide header.
        auto picture = std::make_shared<ImageView>(Rect{10 + 102.0 * static_cast<double>(i), 0, 96, 50});
        picture->setContentMode(ContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        picture->setHidden(true);
        feedbackDetailView->addSubview(picture);
        feedbackImageViews[i] = picture;
    }
    solveBugTableViewHeadView->addSubview(feedbackDetailView);
    resolveBugTableView->setTableHeaderView(solveBugTableViewHeadView);

    pullingDelegate = PullingDelegate::initWithTableView(resolveBugTableView, 2);
    pullingDelegate->setDelegate(this);
    requestDataFromNet();
}

void AboutUsDetailViewController::barMovedTo(double top) {
    // The bar can move before viewDidLoad has made the table. Asking isViewLoaded also avoids
    // loading the view just by calling view() below.
    if (!resolveBugTableView || !isViewLoaded()) return;
    // While the bar stands over the keys, the candidates or the face panel,
    // the comments end at its top, so a finger brings the last row's 回复
    // above it; at rest they end in the room left for it.
    Rect f = resolveBugTableView->frame();
    // In a view 568 high with the table at 0, a bar top of 300 gives a height of 300, while a top
    // of 530 is held to 520, the resting height. The outer max keeps the height from going
    // negative.
    f.size.height = std::max(0.0, std::min(view()->bounds().size.height - kBarRoom, top) - f.origin.y);
    resolveBugTableView->setFrame(f);
}

// Starts both requests side by side, then draws what the model already holds, so the header is
// filled before the service answers.
void AboutUsDetailViewController::requestDataFromNet() {
    refreshComments();
    refreshItemInfo();
    reloadData();
    if (chatInputView) chatInputView->textView->setPlaceholder(kPlainPlaceholder);
}

void AboutUsDetailViewController::refreshItemInfo() {
    ProgressOverlay::showAddedTo(*view(), true)->setDimBackground(true);
    // Counts a request under way. The callback takes it back as soon as it knows the screen is
    // alive, ahead of its success and failure branches, so the count stays right either way.
    ++pending_;
    std::weak_ptr<ViewController> weak = weak_from_this();
    VCmodel->requestDataFromNetFinish([weak](bool ok, const std::optional<Error>&) {
        auto self = std::static_pointer_cast<AboutUsDetailViewController>(weak.lock());
        if (!self) return;
        --self->pending_;
        ProgressOverlay::hideAllFor(*self->view(), true);
        if (ok) self->reloadData();
        else Toast::show(*self->view(), "请求网络数据失败", 1.5, ToastPosition::Center);
    });
}

void AboutUsDetailViewController::refreshComments() {
    // Dropping the list makes numberOfRows give 0 until the reply arrives. Rows still drawn in the
    // meantime find no comment, which commentAt answers with null.
    VCmodel->comments.reset();
    ++pending_;
    std::weak_ptr<ViewController> weak = weak_from_this();
    VCmodel->refreshComments([weak](const auto&, const std::optional<Error>& error) {
        auto self = std::static_pointer_cast<AboutUsDetailViewController>(weak.lock());
        if (!self) return;
        --self->pending_;
        // A refused page is said, never left to read as a post nobody answered.
        if (error) {
            Tool::showTipsOnViewWithText(errorText(error));
            return;
        }
        self->resolveBugTableView->reloadData();
    });
}

void AboutUsDetailViewController::loadMoreComment() {
    ++pending_;
    std::weak_ptr<ViewController> weak = weak_from_this();
    VCmodel->queryMoreComments([weak](const auto&, const std::optional<Error>&) {
        auto self = std::static_pointer_cast<AboutUsDetailViewController>(weak.lock());
        if (!self) return;
        --self->pending_;
        // Reached after a failed page as well as a good one, so the pulling control does not stay
        // in its loading state.
        self->pullingDelegate->dataSourceDidFinishedLoading();
        self->resolveBugTableView->reloadData();
    });
}

// Fills the header from the model and then lays it out from top to bottom. It runs at load and
// again after a good post reply, so each step must bear being repeated on the same views.
void AboutUsDetailViewController::reloadData() {
    const auto& m = *VCmodel;
    nameLaber->setText(m.itemOwner ? m.itemOwner->nickName.value_or("") : "");
    timeLaber->setText(ShareDate::friendNewsFeedListTimeFormatWithTimeString(Value(m.createTime.value_or(""))).value_or(""));
    const std::string title = MarkupLabel::escape(m.title);
    // Title and type are escaped because the label reads markup; the text of a post would
    // otherwise be taken as tags. Type "A" with title "B" shows as "[A]B", and an empty type drops
    // the brackets.
    feedbakTitleRTLaber->setText(m.feedbackType.empty() ? title : "[" + MarkupLabel::escape(m.feedbackType) + "]" + title);
    feedbackDetailRTLaber->setText(MarkupLabel::escape(m.story.value_or("")));
    // The header has three picture views. A post with five pictures shows three here, but the
    // viewer opened from them still gets all five through pictureSource_.
    const std::size_t shown = std::min<std::size_t>(3, m.itemImagesModelArray.size());
    for (std::size_t i = 0; i < 3; ++i) {
        auto& picture = feedbackImageViews[i];
        picture->setHidden(i >= shown);
        // The service gives pictures only as the post's list: each is the post's n-th.
        picture->setItem(
            i < shown ? "feedback:" + m.itemLocalID.value_or("") + "/picture:" + std::to_string(i) : "");
        if (i >= shown) continue;
        if (auto image = std::dynamic_pointer_cast<ItemImageModel>(m.itemImagesModelArray[i]))
            setImageWithURL(picture, image->imageThumbPath, Image::named("LoadImageView_Small"));
        // A tap opens every picture of the post in the viewer, starting here.
        removeImageViewer(*picture);
        setupImageViewerWithDatasource(picture, pictureSource_, static_cast<long>(i), {}, {});
    }
    // The header grows with the title and the text.
    const double h = std::ceil(feedbakTitleRTLaber->optimumSize().height);
    feedbakTitleRTLaber->setFrame(Rect{10, 10, 300, h});
    nameLaber->setFrame(Rect{10, 10 + h + 5, 85, 16});
    // The time follows the name closely: a name 30 wide puts the time at x 50, and a name that
    // needs more than 85 is held there, which puts it at 105.
    const double nameWidth = std::min(85.0, nameLaber->sizeThatFits(Size{85, 16}).width);
    timeLaber->setFrame(Rect{nameLaber->frame().origin.x + nameWidth + 10, nameLaber->frame().origin.y, 150, 16});
    const double t = std::ceil(feedbackDetailRTLaber->optimumSize().height);
    feedbackDetailRTLaber->setFrame(Rect{10, 0, 300, t});
    // Pictures start 6 below the text and are 50 high, so 60 leaves 4 under them. With a title 20
    // high the text block starts at 60; a text of 40 then gives a header of 170 with pictures and
    // 114 without.
    const double area = shown > 0 ? t + 60 : t + 4;
    feedbackDetailView->setFrame(Rect{0, nameLaber->frame().maxY() + 9, 320, area});
    for (auto& picture : feedbackImageViews) {
        Rect frame = picture->frame();
        frame.origin.y = t + 6;
        picture->setFrame(frame);
    }
    solveBugTableViewHeadView->setFrame(Rect{0, 0, 320, feedbackDetailView->frame().maxY() + 10});
    // Set again once the frame is final, so the table works with the header's new height and not
    // the one from the last layout.
    resolveBugTableView->setTableHeaderView(solveBugTableViewHeadView);
}

// Returns null while no list is loaded or when the row lies outside it. The pointer leads into the
// model's own list, so it must not be kept past a reload; didSelectRow copies the value for that
// reason.
const Value* AboutUsDetailViewController::commentAt(long row) const {
    if (!VCmodel->comments || row < 0 || row >= static_cast<long>(VCmodel->comments->size())) return nullptr;
    return &(*VCmodel->comments)[static_cast<std::size_t>(row)].value();
}

long AboutUsDetailViewController::numberOfRows(TableView&, long) {
    return VCmodel->comments ? static_cast<long>(VCmodel->comments->size()) : 0;
}

std::string AboutUsDetailViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    const Value* comment = commentAt(indexPath.row);
    return comment ? "comment:" + text(*comment, "id") : std::string();
}

double AboutUsDetailViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    const Value* comment = commentAt(indexPath.row);
    // A row without a comment is measured as empty text, so the table still gets a usable height.
    return aboutUsDetailCell::cellHeightForComment(comment ? text(*comment, "content") : "");
}

std::shared_ptr<TableViewCell> AboutUsDetailViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<aboutUsDetailCell>(table.dequeueReusableCell("cell"));
    if (!cell) cell = std::make_shared<aboutUsDetailCell>("cell");
    if (const Value* comment = commentAt(indexPath.row)) cell->setCellModel(*comment);
    // Written on every pass, as a reused cell still carries the path of its former row and its
    // reply button would answer the wrong comment.
    cell->cellIndexPath = indexPath;
    cell->cellDelegate = this;
    return cell;
}

void AboutUsDetailViewController::replyOtherUser(const IndexPath& indexPath) { replyCellCommentWith(indexPath); }

// Turns the input bar towards one comment. The user id and flag set here are what
// sendMessageBtnDidTapped reads later, and the placeholder becomes the start of the sent text.
void AboutUsDetailViewController::replyCellCommentWith(const IndexPath& indexPath) {
    const Value* comment = commentAt(indexPath.row);
    if (!comment || text(*comment, "userid") == currentUserId()) return;
    setHiddenSendMessageView(false);
    replyOtherUserId = text(*comment, "userid");
    isReplyCommentByComment = true;
    chatInputView->textView->setPlaceholder("回复" + text(*comment, "true_name") + "：");
    chatInputView->textView->becomeFirstResponder();
}

void AboutUsDetailViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    const Value* found = commentAt(indexPath.row);
    // The reader's own comments offer neither report nor reply, so the row is only deselected and
    // no sheet appears.
    if (!found || text(*found, "userid") == currentUserId()) {
        table.deselectRow(indexPath, true);
        return;
    }
    // A copy, because the sheet's answer comes later and the list may have been replaced by then.
    const Value comment = *found;
    std::weak_ptr<ViewController> weak = weak_from_this();
    SimplifyActionSheet::actionSheetWithTitle(
        std::nullopt, std::vector<std::string>{"举报", "回复" + text(comment, "true_name"), "取消"},
        [weak](const std::shared_ptr<ActionSheet>& sheet) {
            if (auto self = weak.lock()) sheet->showInView(*self->view());
        },
        [weak, comment, indexPath](long index, const std::string&) {
            auto self = std::static_pointer_cast<AboutUsDetailViewController>(weak.lock());
            if (!self) return;
            self->resolveBugTableView->deselectRow(indexPath, true);
            // The index follows the order of the titles: 0 reports, 1 replies, and 2 cancels,
            // which does no more than the deselect above.
            if (index == 1) {
                self->replyCellCommentWith(indexPath);
            } else if (index == 0) {
                auto form = ComplainViewController::initWithNibName("ComplainViewController", std::nullopt);
                form->type = text(comment, "_type");
                form->bcontent = text(comment, "content");
                form->bconentid = text(comment, "id");
                form->key = text(comment, "key");
                form->buserid = text(comment, "userid");
                form->bturename = text(comment, "true_name");
                // This names the author of the post, while bturename above names the author of the
                // reported comment.
                form->turename = ownerName(*self->VCmodel);
                if (auto* navigation = self->navigationController()) navigation->pushViewController(form, true);
            }
        },
        0, 2);
}

void AboutUsDetailViewController::reportPicture(long index) {
    const auto& pictures = VCmodel->itemImagesModelArray;
    // The index comes from the viewer, and the list may have been refilled since it opened, so it
    // is checked against the present list.
    if (index < 0 || index >= static_cast<long>(pictures.size())) return;
    auto image = std::dynamic_pointer_cast<ItemImageModel>(pictures[static_cast<std::size_t>(index)]);
    if (!image) return;
    // The address is copied now, so the report quotes the picture that was on view even if the
    // post is reloaded while the sheet is up.
    const std::string address = image->imageOrignalPath;
    std::weak_ptr<ViewController> weak = weak_from_this();
    SimplifyActionSheet::actionSheetWithTitle(
        std::string("您正在举报当前图片"), std::vector<std::string>{"举报", "取消"},
        [weak](const std::shared_ptr<ActionSheet>& sheet) {
            if (auto self = weak.lock()) sheet->showInView(*self->view());
        },
        [weak, address](long choice, const std::string&) {
            auto self = std::static_pointer_cast<AboutUsDetailViewController>(weak.lock());
            if (!self || choice != 0) return;
            auto form = ComplainViewController::init();
            const auto& post = *self->VCmodel;
            form->type = "FB";
            form->bconentid = post.itemLocalID.value_or("");
            // For a picture the post is both the reported content and its key, so the two fields
            // carry the same id.
            form->key = form->bconentid;
            form->buserid = post.itemOwner ? post.itemOwner->userId().value_or("") : "";
            form->bturename = ownerName(post);
            form->turename = "";
            form->bcontent = address;
            form->index = ComplainViewController::kPictureIndex;
            if (auto* navigation = self->navigationController()) navigation->pushViewController(form, true);
            // Posted after the form is pushed, so the full-screen viewer closes and the form can
            // be seen.
            NotificationCenter::defaultCenter().post(kManualCloseLumenImageViewerNotification);
        },
        0, 1);
}

bool AboutUsDetailViewController::sendMessageBtnDidTapped() {
    // One comment at a time: while an earlier one is unanswered, a second tap is turned away and
    // nothing is sent twice.
    if (postGuard_.held()) return false;
    // Without the reply flag an id left from an earlier reply is dropped, so a plain comment does
    // not go to that person.
    if (!isReplyCommentByComment) replyOtherUserId.clear();
    // Read before the base class runs, so nothing it does to the field can change the prefix. A
    // reply to a user named Ann with "hi" typed goes out as "回复Ann：hi".
    const std::string placeholder = chatInputView->textView->placeholder();
    if (!BaseCommentKeyBoardVC::sendMessageBtnDidTapped()) return false;
    // Taken only after the base class has agreed to send; a refusal there must not leave the guard
    // held.
    auto ticket = postGuard_.begin();
    const std::string typed = chatInputView->textView->text();
    const std::string content = placeholder.empty() ? typed : placeholder + typed;
    // Stays empty for a plain comment, which commentParameters recognises and sends with isApplied
    // "0".
    Value reply = Value::dictionary();
    if (!replyOtherUserId.empty()) reply.set("toUserId", replyOtherUserId);
    std::weak_ptr<ViewController> weak = weak_from_this();
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak, content, reply, ticket = *ticket](bool passed) {
            auto self = std::static_pointer_cast<AboutUsDetailViewController>(weak.lock());
            if (!self) return;
            self->fullScreenBtnDidTapped();
            if (!passed) {
                // Nothing went out: the bar takes the text again.
                ticket.failed();
                self->sendTextFail();
                return;
            }
            ++self->pending_;
            self->VCmodel->postComment(content, std::nullopt, reply, [weak, ticket](const Value& answer,
                                                                                    const std::optional<Error>& error) {
                // Settled before the screen is looked up, so the ticket gets its result even if
                // the screen has closed in the meantime.
                ticket.finish(!error);
                auto self = std::static_pointer_cast<AboutUsDetailViewController>(weak.lock());
                if (!self) return;
                --self->pending_;
                self->chatInputView->sendButton->setEnabled(true);
                ProgressOverlay::hideAllFor(*self->view(), true);
                // The reply target, flag and placeholder are left alone here, so another try still
                // answers the same person.
                if (error) {
                    self->sendTextFail();
                    NetController::showAlertForError(*error);
                    return;
                }
                // Only a comment that went through ends the reply. From here the bar is back to
                // writing plain comments.
                self->replyOtherUserId.clear();
                self->isReplyCommentByComment = false;
                self->chatInputView->textView->setPlaceholder(kPlainPlaceholder);
                self->sendTextEnd();
                // The bar is empty again: the next comment can go.
                self->postGuard_.rearm();
                // Loads the list anew so that the comment just sent comes from the service along
                // with the others.
                self->refreshComments();
                Toast::show(*self->view(), rewardMessage("评论成功", answer), 1.5, ToastPosition::Center);
            });
        },
        view());
    // Runs straight after the authorization call, without waiting for the post to be answered, so
    // the keyboard goes down on the tap.
    view()->endEditing(true);
    return true;
}

// Type 0 reloads the post and its comments from the start; any other value adds the next page of
// comments.
bool AboutUsDetailViewController::reloadWithPullingType(int type) {
    if (type == 0) requestDataFromNet();
    else loadMoreComment();
    return true;
}

void AboutUsDetailViewController::scrollViewDidScroll(ScrollView& scrollView) {
    // The table reports its scrolling to this screen, so it is passed on from here. The table gets
    // its delegate before pullingDelegate is created in viewDidLoad, hence the test.
    if (pullingDelegate) pullingDelegate->scrollViewDidScroll(scrollView);
}

void AboutUsDetailViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    if (pullingDelegate) pullingDelegate->scrollViewDidEndDragging(scrollView, willDecelerate);
}

}  // namespace kv

/*
 * Runs a list of community posts: it pages through the feed, measures and draws the rows, and
 * handles praise, comments, deletion, sharing out and navigation. installTable sets up the table
 * and pull handling and starts the first page; later pages come through reloadWithPullingType, and
 * all of them pass through requestPage. Rows are built from sharingList_, and successful actions
 * change the shared post record or the list and then reload the table. Guards hold back repeated
 * praise, comment and delete requests while one is under way. Callbacks hold the screen weakly and
 * the post strongly, so a late answer finds its record even if the list has moved on. Subclasses
 * supply the layout and the header hooks.
 */
#include "Comments/SharingPostsBaseVC.h"

#include <algorithm>

#include "Comments/CommentPosting.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NullHandle.h"
#include "Foundation/ShareDate.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/USerDefalut.h"
#include "Foundation/UIViewDrawMessage.h"
#include "ItemDetail/SellShareVC.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "Shell/ShareView.h"
#include "Shell/UserModel.h"
#include "Wishes/detailWishViewController.h"
#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "ui/ActionSheet.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/EmojiLabel.h"
#include "ui/Font.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Toast.h"

namespace kv {

namespace {

constexpr const char* kFont = "FZLTXHJW--GB1-0";
// Below the praise bar: where the comment block starts on a bare row, and
// what the block leaves of the row.
constexpr double kBlockTop = 150;
// The sum of 150 above the block and 28 below it. The block ends at height - 28 inside a card that
// is height - 14 tall, which leaves 14 points of white under it.
constexpr double kBlockInset = 178;

std::string text(const std::optional<std::string>& value) { return value.value_or(""); }

// Counts are held as text, so they are converted before they are compared or changed.
long number(const std::optional<std::string>& value) { return Value(text(value)).integerValue(); }


// Used for measuring as well as drawing. A change of width or font here changes both, so row
// heights keep fitting the text.
std::shared_ptr<View> commentMessage(const std::string& content) {
    return UIViewDraw::XSXDrawMessage(content, {12, 12}, {210, 0}, Font::named(kFont, 13), Color::rgb(77, 77, 77),
                                      TextAlignment::Left);
}

// Lays the comment out in full just to read its height, so the cost of measuring a row grows with
// its number of comments.
double commentHeight(const Value& comment) {
    auto view = commentMessage(comment["content"].isString() ? comment["content"].asString() : std::string());
    return view ? view->frame().size.height : 0;
}

// Tag and title frames belong together: the title starts 5 or 6 points after the tag and ends at
// 290 or 291. For "WISH" the tag ends at 82 + 28.5 = 110.5 and the title starts at 115.5. A new
// kind needs both.
struct Kind {
    Rect tag;
    Color colour;
    const char* text;
    Rect title;
};

Kind kindOf(const std::string& type) {
    if (type == "TRIAL") return {{82, 12, 58.5, 15}, Color::rgb(255, 117, 136), "试用分享", {145.5, 11.5, 144.5, 16}};
    if (type == "WISH") return {{82, 12, 28.5, 15}, Color::rgb(126, 211, 33), "心愿", {115.5, 11.5, 174.5, 16}};
    if (type == "SAI") return {{82, 12, 48.5, 15}, Color::rgb(245, 166, 35), "晒分享", {136.5, 11.5, 154.5, 16}};
    if (type == "AUCTION") return {{82, 10, 58.5, 15}, Color::rgb(208, 2, 27), "竞拍分享", {146.5, 11.5, 144.5, 16}};
    // An empty or unrecognised type takes this look too, so a row always has a tag.
    return {{82, 12, 58.5, 15}, Color::rgb(74, 144, 226), "闲置分享", {146.5, 11.5, 144.5, 16}};
}

}  // namespace

std::shared_ptr<Label> SharingPostsBaseVC::label(const Rect& frame, const std::string& content, const Font& font,
                                                 const Color& color, TextAlignment alignment) {
    auto l = std::make_shared<Label>(frame);
    l->setText(content);
    l->setFont(font);
    l->setTextColor(color);
    l->setTextAlignment(alignment);
    l->setBackgroundColor(Color::clear());
    return l;
}

SharingPostsBaseVC::SharingPostsBaseVC() {
    isDisPlayEmotionOnly = true;
    isDisPlayBottomView = true;
    isNotDisplayToolBar = true;
}

SharingPostsBaseVC::~SharingPostsBaseVC() {
    // Delayed pulls are registered under this object; they are cancelled so that none is left
    // waiting for a screen that has gone.
    RunLoop::main().cancelPerforms(this);
    if (shareTableView_) {
        // The table and the pull handler were given this object as their delegate and may outlive
        // it through other owners, so they are detached here.
        shareTableView_->setDataSource(nullptr);
        shareTableView_->setDelegate(nullptr);
    }
    if (pulling_) pulling_->setDelegate(nullptr);
}

// --- Loading -----------------------------------------------------------------------------------------

void SharingPostsBaseVC::installTable(const Rect& frame) {
    if (auto cache = CUserInfoDTO::instance()) APPArr = cache->isInstallShareAPP();
    shareTableView_ = std::make_shared<TableView>(frame, TableViewStyle::Plain);
    shareTableView_->setBackgroundColor(Color::clear());
    shareTableView_->setSeparatorStyle(TableViewSeparatorStyle::None);
    shareTableView_->setDataSource(this);
    shareTableView_->setDelegate(this);
    view()->addSubview(shareTableView_);
    pulling_ = PullingDelegate::initWithTableView(shareTableView_, 0);
    pulling_->setDelegate(this);
    firstPage();
}

// minTm is the paging cursor: an empty text asks for the newest page, the createTm of the last
// loaded post for the one after it.
Value SharingPostsBaseVC::feedParameters(const std::string& minTm) const {
    auto user = UserModel::sharedUser();
    return Value::dictionary({{"userId", text(user->userId())},
                              {"pageSize", kPageSize},
                              {"minTm", minTm},
                              {"ticket", text(user->ticket())},
                              {"isFilter", "false"}});
}

// take runs only while the screen still exists, and gets it as a reference, so page handlers need
// no weak pointer of their own. Absent posts mean that the request failed or was refused.
void SharingPostsBaseVC::requestPage(const std::string& minTm, PageTaker take) {
    std::weak_ptr<SharingPostsBaseVC> weak = std::static_pointer_cast<SharingPostsBaseVC>(shared_from_this());
    SharingCommunityModel::requestSharingCommunityData(
        [weak, take = std::move(take)](const std::optional<std::vector<Post>>& posts, bool) {
            auto self = weak.lock();
            if (!self) return;
            // Cleared before the handler runs and for failures too, so a failed page does not
            // leave the screen marked as loading.
            self->loading_ = false;
            take(*self, posts);
        },
        feedParameters(minTm));
}

void SharingPostsBaseVC::firstPage() {
    ProgressOverlay::showAddedTo(*view(), true);
    loading_ = true;
    requestPage("", [](SharingPostsBaseVC& self, const std::optional<std::vector<Post>>& posts) {
        ProgressOverlay::hideAllFor(*self.view(), true);
        if (posts) self.sharingList_.insert(self.sharingList_.end(), posts->begin(), posts->end());
        // The hook runs whether or not posts came, and before nothingLoaded, so a subclass must
        // not count on a filled list in it.
        self.firstPageArrived();
        if (!posts) self.nothingLoaded();
        self.shareTableView_->reloadData();
        self.placeHeader();
        std::weak_ptr<SharingPostsBaseVC> again = std::static_pointer_cast<SharingPostsBaseVC>(self.shared_from_this());
        // Ending the pull state is put off to a later turn of the run loop, after the reload and
        // the header placement here have returned. The screen is held weakly meanwhile.
        RunLoop::main().post([again] {
            if (auto screen = again.lock()) screen->finishLoading();
        });
    });
}

// Asks for the first page again and replaces the whole list, so pages loaded further down are
// dropped. A successful answer with no posts empties the list, unlike a failed one.
void SharingPostsBaseVC::refreshView() {
    requestPage("", [](SharingPostsBaseVC& self, const std::optional<std::vector<Post>>& posts) {
        if (posts) {
            const bool hadPosts = !self.sharingList_.empty();
            self.sharingList_ = *posts;
            // The header is drawn when the first posts arrive; later refreshes redraw it only for
            // subclasses that set the flag.
            if (!hadPosts || self.redrawsHeaderOnRefresh_) self.placeHeader();
        } else if (!self.sharingList_.empty()) {
            // A failed refresh keeps the posts shown.
            Toast::show(*self.view(), "刷新失败，请稍后再试", 1.5, ToastPosition::Center);
        } else {
            self.nothingLoaded();
        }
        self.shareTableView_->reloadData();
        // Reached on success and failure alike; otherwise the pull indicator would stay after a
        // failed refresh.
        self.finishLoading();
    });
}

void SharingPostsBaseVC::getNextPageView() {
    // Without a last post there is nothing to page after: ask the first page.
    if (sharingList_.empty()) {
        refreshView();
        return;
    }
    // The cursor is the time of the last post in the list, so new pages have to be appended at the
    // end and in answer order. A failed page leaves the list as it was and shows no message.
    requestPage(text(sharingList_.back()->createTm),
                [](SharingPostsBaseVC& self, const std::optional<std::vector<Post>>& posts) {
                    if (posts) self.sharingList_.insert(self.sharingList_.end(), posts->begin(), posts->end());
                    self.shareTableView_->reloadData();
                    self.finishLoading();
                });
}

// Type 0 refreshes and type 1 loads the next page; any other value returns false and starts
// nothing. True means that a load was scheduled, not that it has finished.
bool SharingPostsBaseVC::reloadWithPullingType(int type) {
    if (type != 0 && type != 1) return false;
    loading_ = true;
    std::weak_ptr<SharingPostsBaseVC> weak = std::static_pointer_cast<SharingPostsBaseVC>(shared_from_this());
    // The wait is registered under this object, which lets the destructor cancel it; the weak
    // pointer covers the block itself.
    RunLoop::main().performAfter(
        kPullDelay,
        [weak, type] {
            auto self = weak.lock();
            if (!self) return;
            if (type == 1)
                self->getNextPageView();
            else
                self->refreshView();
        },
        this);
    return true;
}

void SharingPostsBaseVC::finishLoading() {
    if (pulling_) pulling_->dataSourceDidFinishedLoading();
}

// The table reports scrolling to this object as its delegate, while the pull handler is what needs
// it, so both scroll events are passed on.
void SharingPostsBaseVC::scrollViewDidScroll(ScrollView& scroll) {
    if (pulling_) pulling_->scrollViewDidScroll(scroll);
}

void SharingPostsBaseVC::scrollViewDidEndDragging(ScrollView& scroll, bool willDecelerate) {
    if (pulling_) pulling_->scrollViewDidEndDragging(scroll, willDecelerate);
}

// --- Rows --------------------------------------------------------------------------------------------------

long SharingPostsBaseVC::numberOfRows(TableView&, long) { return static_cast<long>(sharingList_.size()); }

double SharingPostsBaseVC::rowHeight(const SharingCommunityModel& post, const SharingPostLayout& layout) {
    // hasSnapshot comes from the answer as a whole. The text "false" marks a record that stands
    // for an empty circle, and the row is then sized for the placeholder picture.
    if (post.hasSnapshot == std::optional<std::string>("false")) return layout.emptyHeight;
    if (post.userInfos.empty() && post.postComments.empty()) return layout.bareHeight;
    double added = 0;
    for (const Value& comment : post.postComments) added += commentHeight(comment);
    // Must stay in step with commentBlock. With praisers, two comments 16 and 32 high and an
    // offset of 27.5 the row is 48 + 52 + 61 + 178 + 27.5 = 366.5. The block then gets 161, its
    // contents end at 57 + 41 + 57 = 155, and 6 points remain below. Each comment takes 25 points
    // plus its text there but 26 here, so that margin grows by one point with each comment.
    return added + 26.0 * static_cast<double>(post.postComments.size()) + (post.userInfos.empty() ? 20 : 61) +
           kBlockInset + layout.offset;
}

double SharingPostsBaseVC::heightForRow(TableView&, const IndexPath& path) {
    // An index outside the list gets height 0 here and an empty cell in cellForRow, so a table
    // that asks with an outdated index does no harm.
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= sharingList_.size()) return 0;
    return rowHeight(*sharingList_[static_cast<std::size_t>(path.row)], layout());
}

std::shared_ptr<TableViewCell> SharingPostsBaseVC::cellForRow(TableView& table, const IndexPath& path) {
    auto cell = table.dequeueReusableCell("HomePlateTableTap");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "HomePlateTableTap");
    cell->setBackgroundColor(Color::clear());
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    // A reused cell still holds its former row. The loop runs over a copy of the subview list
    // because removing a view changes the original.
    for (auto& subview : std::vector<std::shared_ptr<View>>(cell->contentView()->subviews())) subview->removeFromSuperview();
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= sharingList_.size()) return cell;
    const auto& post = sharingList_[static_cast<std::size_t>(path.row)];
    // The same height goes to the table and to the drawing, since the card and the comment block
    // are sized from it.
    cell->contentView()->addSubview(rowView(post, rowHeight(*post, layout())));
    return cell;
}

// Names a row by its post instead of its position: a deleteId of "42" gives "post:42" wherever the
// post moves in the list.
std::string SharingPostsBaseVC::itemForRow(TableView&, const IndexPath& path) {
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= sharingList_.size()) return {};
    return "post:" + text(sharingList_[static_cast<std::size_t>(path.row)]->deleteId);
}

std::shared_ptr<View> SharingPostsBaseVC::rowView(const Post& post, double height) {
    using Self = SharingPostsBaseVC;
    const SharingPostLayout& look = layout();
    const double width = view()->bounds().size.width;
    const double y0 = look.offset;
    if (post->hasSnapshot == std::optional<std::string>("false")) {
        auto empty = std::make_shared<ImageView>(Rect{90, 120, 141, 136});
        empty->setImage(Image::named("img_list_dataiisnil"));
        return empty;
    }
    // The card is inset by 7 points at the top and bottom, so neighbouring cards stand 14 apart.
    auto card = std::make_shared<ImageView>(Rect{0, 7, 320, height - 14});
    card->setBackgroundColor(Color::white());
    card->setUserInteractionEnabled(true);
    const std::string when = ShareDate::compareCurrentTime(Value(text(post->createTm))).value_or("");
    // With the poster's line the time sits under the name beside the avatar; without it the time
    // stands alone at the top. The offset has to make room for the taller variant.
    if (look.posterLine) {
        auto avatar = std::make_shared<Button>(Rect{12, 14, 44, 44});
        avatar->layer()->setCornerRadius(22);
        avatar->setClipsToBounds(true);
        setBackgroundImageWithURL(avatar, text(post->usr_img), ControlState::Normal, Image::named("img_master_small"));
        avatar->addTarget(act<Self>(&Self::headImageAction, post), ControlEvents::TouchUpInside);
        card->addSubview(avatar);
        card->addSubview(label({68, 18, 200, 18}, text(post->true_name), Font::named(kFont, 15), Color::black()));
        card->addSubview(label({68, 39, 100, 12}, when, Font::system(12), Color::gray()));
    } else {
        card->addSubview(label({10, 14, 100, 12}, when, Font::named(kFont, 12), Color::gray()));
    }
    // The item the post is about.
    auto box = std::make_shared<Button>(Rect{0, 38 + y0, width, 81});
    box->setBackgroundColor(Color::rgb(248, 245, 242));
    box->setAccessibilityLabel(text(post->snapTitle));
    box->addTarget(act<Self>(&Self::pushBtnAction, post), ControlEvents::TouchUpInside);
    auto thumbnail = std::make_shared<ImageView>(Rect{4, 10, 60, 60});
    thumbnail->setContentMode(ContentMode::ScaleAspectFill);
    thumbnail->setClipsToBounds(true);
    // The first picture is used when it is given as text; an empty list or an entry of another
    // type shows the placeholder, so index 0 is read only if it exists.
    if (!post->imgs.empty() && post->imgs[0].isString())
        setImageWithURL(thumbnail, post->imgs[0].asString(), Image::named("img_sharing_loading"));
    else
        thumbnail->setImage(Image::named("img_sharing_loading"));
    box->addSubview(thumbnail);
    const Kind kind = kindOf(text(post->_type));
    auto tag = std::make_shared<Button>(kind.tag);
    tag->layer()->setCornerRadius(4);
    tag->setClipsToBounds(true);
    tag->setBackgroundColor(kind.colour);
    tag->setTitle(std::string(kind.text));
    tag->setTitleColor(Color::white());
    tag->titleLabel()->setFont(Font::named(kFont, 11));
    // The tag is a button just for its look; with interaction off a tap on it reaches the box
    // beneath.
    tag->setUserInteractionEnabled(false);
    box->addSubview(tag);
    box->addSubview(label(kind.title, text(post->snapTitle), Font::system(13), Color::rgb(77, 77, 77)));
    // Layouts with a poster's line show the story, the others the post's content.
    auto story = label({82, 35, 195, 35}, text(look.posterLine ? post->snapStory : post->content),
                       Font::named(kFont, 12), Color::rgb(134, 134, 134));
    story->setNumberOfLines(0);
    box->addSubview(story);
    card->addSubview(box);
    // Share out, only with QQ or WeChat on the device.
    auto cache = CUserInfoDTO::instance();
    if (cache && (cache->haveQQAPP() || cache->haveWXAPP())) {
        auto forward = std::make_shared<Button>(Rect{width - 48, look.forwardY, 40, 40});
        forward->setImage(Image::named("img_sharing_forward"));
        forward->setAccessibilityLabel("转发");
        forward->addTarget(act<Self>(&Self::forwardBtnAction, post), ControlEvents::TouchUpInside);
        card->addSubview(forward);
    }
    // Praise and comment.
    const double bar = 123 + y0;
    // Only the text "false" counts as not praised. A missing value draws the red heart and offers
    // the withdrawal.
    const bool praised = post->isPraise != std::optional<std::string>("false");
    // The choice is fixed when the row is drawn, so any change of isPraise must be followed by a
    // table reload, or the heart would send the old action.
    auto praiseAction =
        praised ? act<Self>(&Self::deleteheartBtnPressed, post) : act<Self>(&Self::heartBtnPressed, post);
    auto heart = std::make_shared<Button>(Rect{12, bar, 30, 31});
    heart->setImage(Image::named(praised ? "img_sharing_heartred" : "img_sharing_heart"));
    heart->addTarget(praiseAction, ControlEvents::TouchUpInside);
    card->addSubview(heart);
    // A second button with the same action, 70 wide, stretches the tap area from the heart to
    // beneath the count beside it.
    auto heartWide = std::make_shared<Button>(Rect{12, bar, 70, 31});
    heartWide->setAccessibilityLabel(praised ? "取消赞" : "赞");
    heartWide->addTarget(praiseAction, ControlEvents::TouchUpInside);
    card->addSubview(heartWide);
    // A count below 1 gives way to the word: "0" shows "赞", "3" shows 3. The comment count follows
    // the same rule.
    card->addSubview(label({40, bar + 9, 40, 13}, number(post->praiseCount) >= 1 ? text(post->praiseCount) : "赞",
                           Font::named(kFont, 13), Color::rgb(134, 134, 134)));
    auto bubbleButton = std::make_shared<Button>(Rect{72, bar, 30, 31});
    bubbleButton->setImage(Image::named("img_sharing_comment"));
    bubbleButton->addTarget(act<Self>(&Self::commentBtnPressed, post), ControlEvents::TouchUpInside);
    card->addSubview(bubbleButton);
    auto commentWide = std::make_shared<Button>(Rect{72, bar, 70, 31});
    commentWide->setAccessibilityLabel("评论");
    commentWide->addTarget(act<Self>(&Self::commentBtnPressed, post), ControlEvents::TouchUpInside);
    card->addSubview(commentWide);
    card->addSubview(label({100, bar + 9, 60, 13}, number(post->commentCount) >= 1 ? text(post->commentCount) : "评论",
                           Font::named(kFont, 13), Color::rgb(134, 134, 134)));
    const auto me = UserModel::sharedUser()->userId();
    // Only the member's own posts get the delete button. The test for a present, non-empty id
    // comes first because two absent ids would compare as equal.
    if (me && !me->empty() && post->userid == me) {
        auto trash = std::make_shared<Button>(Rect{width - 43, bar, 30, 30});
        trash->setImage(Image::named("img_sharing_trash"));
        trash->setAccessibilityLabel("删除");
        trash->addTarget(act<Self>(&Self::deleteBtnAction, post), ControlEvents::TouchUpInside);
        card->addSubview(trash);
    }
    // The same condition as for the bare height in rowHeight; both must change together, or a
    // block would be drawn in a row without room for it.
    if (post->postComments.empty() && post->userInfos.empty()) return card;
    card->addSubview(commentBlock(post, height));
    return card;
}

std::shared_ptr<View> SharingPostsBaseVC::commentBlock(const Post& post, double height) {
    using Self = SharingPostsBaseVC;
    const double y0 = layout().offset;
    // The height is what the row leaves after the fixed parts, so this block relies on height
    // coming from rowHeight with the same layout.
    auto bubble = std::make_shared<ImageView>(Rect{15, kBlockTop + y0, 295, height - kBlockInset - y0});
    if (auto image = Image::named("img_sharingcomment_bg")) bubble->setImage(image->resizable({10, 10, 10, 10}));
    bubble->setBackgroundColor(Color::rgb(245, 243, 240));
    bubble->setUserInteractionEnabled(true);
    double y = 15;
    if (!post->userInfos.empty()) {
        auto grey = std::make_shared<ImageView>(Rect{22.5, 26.5, 14, 12});
        grey->setImage(Image::named("img_praise_greyheart"));
        bubble->addSubview(grey);
        // Six faces fit: the last starts at 50 + 5 * 32.5 = 212.5 and ends at 239, just before the
        // total at 245.
        for (std::size_t i = 0; i < post->userInfos.size() && i < 6; ++i) {
            const Value& praiser = post->userInfos[i];
            auto face = std::make_shared<Button>(Rect{50 + 32.5 * static_cast<double>(i), 18, 26.5, 26.5});
            face->layer()->setCornerRadius(13.25);
            face->setClipsToBounds(true);
            setBackgroundImageWithURL(face, getRealString(praiser["usr_img"]).asString(), ControlState::Normal,
                                      Image::named("img_master_small"));
            face->setAccessibilityLabel(getRealString(praiser["true_name"]).asString());
            face->addTarget(act<Self>(&Self::openCircle, getRealString(praiser["userid"]).asString(),
                                      getRealString(praiser["true_name"]).asString()),
                            ControlEvents::TouchUpInside);
            bubble->addSubview(face);
        }
        // The total appears once the count exceeds the six faces: "9" reads "...9人". It follows
        // praiseCount, not the length of the praiser list, which may differ.
        if (number(post->praiseCount) >= 7)
            bubble->addSubview(label({245, 32, 60, 12}, "..." + text(post->praiseCount) + "人", Font::named(kFont, 12),
                                     Color::rgb(134, 134, 134)));
        // The comments start below the row of faces, at 57 instead of 15; rowHeight allows for
        // this with 61 instead of 20.
        y = 57;
    }
    for (std::size_t i = 0; i < post->postComments.size(); ++i) {
        const Value& comment = post->postComments[i];
        const std::string content = getRealString(comment["content"]).asString();
        auto message = commentMessage(content);
        const double h = message ? message->frame().size.height : 0;
        auto row = std::make_shared<Button>(Rect{0, y, 295, h + 25});
        row->setAccessibilityLabel(content);
        // The row remembers the comment's position, not the comment. After a comment is inserted
        // or removed the table must be reloaded, or a tap would answer the wrong one.
        row->addTarget(act<Self>(&Self::commentBtnAction, post, i), ControlEvents::TouchUpInside);
        if (message) {
            message->setFrame({60, 20, 210, h});
            // The text and the name let taps through to the row, which opens the input bar; the
            // face keeps its own action and opens the commenter's circle.
            message->setUserInteractionEnabled(false);
            row->addSubview(message);
        }
        auto face = std::make_shared<Button>(Rect{19, 3, 33, 33});
        face->layer()->setCornerRadius(16.5);
        face->setClipsToBounds(true);
        setBackgroundImageWithURL(face, getRealString(comment["usr_img"]).asString(), ControlState::Normal,
                                  Image::named("img_master_small"));
        face->addTarget(act<Self>(&Self::openCircle, getRealString(comment["userid"]).asString(),
                                  getRealString(comment["true_name"]).asString()),
                        ControlEvents::TouchUpInside);
        row->addSubview(face);
        auto name = label({60, 3, 150, 16}, getRealString(comment["true_name"]).asString(), Font::named(kFont, 14),
                          Color::black());
        name->setUserInteractionEnabled(false);
        row->addSubview(name);
        row->addSubview(label({195, 5, 90, 10},
                              ShareDate::getApplyUserListTimeDescriptionByCreateTimeString(comment["createTm"]).value_or(""),
                              Font::named(kFont, 9), Color::rgb(200, 200, 200), TextAlignment::Right));
        bubble->addSubview(row);
        // The next row starts where this one ends: a text 16 high at y 57 puts the next comment at
        // 57 + 41 = 98.
        y += h + 25;
    }
    return bubble;
}

// --- Praise -------------------------------------------------------------------------------------------------

bool SharingPostsBaseVC::isPraisePending(const SharingCommunityModel& post) const {
    auto it = praiseGuards_.find(&post);
    return it != praiseGuards_.end() && it->second.pending();
}

void SharingPostsBaseVC::heartBtnPressed(const Post& post) {
    // One praise request a post at a time: a second tap would count twice.
    auto ticket = praiseGuards_[post.get()].begin();
    if (!ticket) return;
    std::weak_ptr<SharingPostsBaseVC> weak = std::static_pointer_cast<SharingPostsBaseVC>(shared_from_this());
    post->postGoodComment(text(post->deleteId), [weak, post, ticket = *ticket](const Value& answer,
                                                                               const std::optional<Error>& error) {
        // The ticket is closed before the screen is looked up, so it is settled even when the
        // screen has gone by the time the answer comes.
        ticket.finish(!error);
        auto self = weak.lock();
        if (!self) return;
        ProgressOverlay::hideAllFor(*self->view(), true);
        // A failed praise ends here without a message; heart and count were not changed in
        // advance, so nothing has to be undone.
        if (error) return;
        auto user = UserModel::sharedUser();
        // Put at the front so that the member's own face is among the six drawn, however many
        // praised before. The three keys are the ones commentBlock reads.
        post->userInfos.insert(post->userInfos.begin(),
                               Value::dictionary({{"usr_img", text(user->userImage)},
                                                  {"userid", text(user->userId())},
                                                  {"true_name", text(user->true_name)}}));
        post->isPraise = "true";
        // Raised locally, without waiting for a reload of the feed: "6" becomes "7", and from then
        // on the row shows the total as well.
        post->praiseCount = std::to_string(number(post->praiseCount) + 1);
        self->shareTableView_->reloadData();
        self->finishLoading();
        self->heartChanged(*post);
        bool rewarded = false;
        const std::string message = rewardMessage("", answer, &rewarded);
        // substr(1) drops the first byte of the message, so it needs a non-empty one; rewarded is
        // tested first for that reason. Without a reward no toast appears, as the red heart is
        // answer enough.
        if (rewarded) Toast::show(*self->view(), message.substr(1), 1.5, ToastPosition::Center);
    });
}

// Shares the post's guard with heartBtnPressed, so a praise and its withdrawal cannot be under way
// for one post at the same time.
void SharingPostsBaseVC::deleteheartBtnPressed(const Post& post) {
    auto ticket = praiseGuards_[post.get()].begin();
    if (!ticket) return;
    std::weak_ptr<SharingPostsBaseVC> weak = std::static_pointer_cast<SharingPostsBaseVC>(shared_from_this());
    post->postOutGoodComment(text(post->deleteId), [weak, post, ticket = *ticket](bool success,
                                                                                  const std::optional<Error>&) {
        ticket.finish(success);
        auto self = weak.lock();
        if (!self) return;
        ProgressOverlay::hideAllFor(*self->view(), true);
        if (!success) return;
        const std::string me = text(UserModel::sharedUser()->userId());
        // Removes every entry with the member's id, so a praiser listed twice disappears
        // completely, while the count below drops by just one.
        std::erase_if(post->userInfos,
                      [&me](const Value& praiser) { return getRealString(praiser["userid"]).asString() == me; });
        post->isPraise = "false";
        // A withdrawn praise never counts below none.
        post->praiseCount = std::to_string(std::max(0L, number(post->praiseCount) - 1));
        self->shareTableView_->reloadData();
        self->finishLoading();
        self->heartChanged(*post);
    });
}

void SharingPostsBaseVC::heartChanged(const SharingCommunityModel& post) {
    // The heart now offers the other way: the next tap sends it, once the
    // redrawn heart has stood in sight (a double tap's second half must not
    // undo the first).
    if (auto it = praiseGuards_.find(&post); it != praiseGuards_.end()) it->second.rearm();
}

// --- Comments -------------------------------------------------------------------------------------------------

void SharingPostsBaseVC::commentBtnPressed(const Post& post) {
    commentPost_ = post;
    answeredComment_.reset();
    setHiddenSendMessageView(false);
    chatInputView->textView->setPlaceholder("");
    chatInputView->textView->becomeFirstResponder();
}

// Opens the bar to answer one comment; its position is kept until sending, when the name is looked
// up.
void SharingPostsBaseVC::commentBtnAction(const Post& post, std::size_t comment) {
    commentPost_ = post;
    answeredComment_ = comment;
    setHiddenSendMessageView(false);
    chatInputView->textView->becomeFirstResponder();
}

// True means that the comment was handed over, not that it was accepted; the result arrives later
// in the block. False covers a comment still under way, a refusal by the base class and a missing
// post.
bool SharingPostsBaseVC::sendMessageBtnDidTapped() {
    if (commentGuard_.held()) return false;
    if (!BaseCommentKeyBoardVC::sendMessageBtnDidTapped()) return false;
    view()->endEditing(true);
    // Taken as a copy, so opening the bar on another post before the answer comes cannot redirect
    // this comment.
    auto post = commentPost_;
    if (!post) {
        sendTextFail();
        return false;
    }
    const std::string typed = chatInputView->textView->text();
    std::string sent = typed;
    // A position beyond the present comments is ignored and the text goes out as a plain comment,
    // so no name is read from outside the array.
    if (answeredComment_ && *answeredComment_ < post->postComments.size())
        sent = replyContent(getRealString(post->postComments[*answeredComment_]["true_name"]).asString(), typed);
    commentStr_ = sent;
    std::weak_ptr<SharingPostsBaseVC> weak = std::static_pointer_cast<SharingPostsBaseVC>(shared_from_this());
    auto ticket = commentGuard_.begin();
    post->postBaskComment(sent, text(post->deleteId), [weak, post, sent, ticket](const Value& answer,
                                                                                  const std::optional<Error>& error) {
        // Reported before the screen check, as with praise. The ticket is optional here, because
        // the send goes ahead without testing whether begin gave one.
        if (ticket) ticket->finish(!error);
        auto self = weak.lock();
        if (!self) return;
        // Opened again since, the bar is the member's: the answer leaves it up.
        const bool reopened = self->barOpenedSinceSend();
        if (error) {
            self->sendTextFail();
            // The bar went down with the keyboard: its cover must not swallow
            // the next tap on the feed. The text stays for the next try.
            if (!reopened) self->fullScreenBtnDidTapped();
            Toast::show(*self->view(), "评论失败,请重新评论!", 1.5, ToastPosition::Center);
            return;
        }
        // The member's id and the time, so that the new comment's avatar and
        // time work before the list is loaded again.
        auto user = UserModel::sharedUser();
        // Newest first, matching the position rows use. The entry carries the text as sent,
        // including any reply prefix, and the five keys that commentBlock reads.
        post->postComments.insert(
            post->postComments.begin(),
            Value::dictionary({{"content", sent},
                               {"true_name", text(user->true_name)},
                               {"usr_img", text(user->userImage)},
                               {"userid", text(user->userId())},
                               {"createTm", ShareDate::detailTimeStringFromDate(now())}}));
        post->commentCount = std::to_string(number(post->commentCount) + 1);
        self->shareTableView_->reloadData();
        self->finishLoading();
        self->chatInputView->textView->setPlaceholder("");
        Toast::show(*self->view(), rewardMessage("评论成功", answer), 1.5, ToastPosition::Center);
        self->sendTextEnd();
        // The bar is empty again: the next comment can go.
        self->commentGuard_.rearm();
        if (!reopened) self->fullScreenBtnDidTapped();
    });
    return true;
}

// --- Delete and share out -------------------------------------------------------------------------------------

void SharingPostsBaseVC::deleteBtnAction(const Post& post) {
    std::weak_ptr<SharingPostsBaseVC> weak = std::static_pointer_cast<SharingPostsBaseVC>(shared_from_this());
    SimplifyActionSheet::actionSheetWithTitle(
        std::string("确定删除此条分享？"), std::string("取消"),
        [weak](const std::shared_ptr<ActionSheet>& sheet) {
            if (auto self = weak.lock()) sheet->showInView(*self->shareTableView_);
        },
        [weak, post](long, const std::string& title) {
            auto self = weak.lock();
            // The button is recognised by its title, so this text has to match the one passed to
            // the sheet at the end. Cancelling leaves without taking a ticket.
            if (!self || title != "确定") return;
            // The ticket is taken on confirmation, not when the sheet opens, so a cancelled sheet
            // does not block later deletions. One guard serves the whole list: deletions run one
            // at a time, even for different posts.
            auto ticket = self->deleteGuard_.begin();
            if (!ticket) return;
            post->postDeleteInfo(text(post->deleteId), [weak, post, ticket = *ticket](bool success,
                                                                                     const std::optional<Error>&) {
                ticket.finish(success);
                auto screen = weak.lock();
                if (!screen) return;
                ProgressOverlay::hideAllFor(*screen->view(), true);
                if (success) {
                    // The post itself goes, wherever the list has moved it.
                    std::erase(screen->sharingList_, post);
                    screen->shareTableView_->reloadData();
                    screen->finishLoading();
                    // The post left the list: another can be deleted.
                    screen->deleteGuard_.rearm();
                    Tool::alertWithTitle("", "删除成功", "确定", std::nullopt);
                } else {
                    Tool::alertWithTitle("", "删除失败", "确定", std::nullopt);
                }
            });
        },
        std::nullopt, {Value("确定")});
}

void SharingPostsBaseVC::forwardBtnAction(const Post& post) {
    // The post is remembered because the sheet reports just the index of the chosen target;
    // DidTapOnItemAtIndex reads it back.
    sharePost_ = post;
    const long count = APPArr.isArray() ? static_cast<long>(APPArr.asArray().size()) : 0;
    std::weak_ptr<SharingPostsBaseVC> weak = std::static_pointer_cast<SharingPostsBaseVC>(shared_from_this());
    shareSheet = ShareOutSheet::show(*this, count, [weak](long index) {
        if (auto self = weak.lock()) self->DidTapOnItemAtIndex(index);
    });
}

void SharingPostsBaseVC::DidTapOnItemAtIndex(long index) {
    auto post = sharePost_;
    if (!post) return;
    const std::string type = text(post->_type);
    // A post without a type is recorded as "SHA", so the stored entry always names one.
    if (auto cache = CUserInfoDTO::instance())
        cache->setShareDic(Value::dictionary({{"id", text(post->shareId)}, {"type", type.empty() ? "SHA" : type}}));
    USerDefalut::shareInstance()->setBeansTypeId(Value(text(post->shareId)));
    // shareItem receives the post alone, so its story, title and picture must be filled in before
    // the call. Without a usable first picture an earlier firstImageUrl stays as it was.
    post->story = post->content;
    post->title = text(post->snapTitle);
    if (!post->imgs.empty() && post->imgs[0].isString()) post->firstImageUrl = post->imgs[0].asString();
    std::shared_ptr<View> bar;
    ShareOutSheet::shareItem(post, index, &bar);
    // Kept only if shareItem handed a view back. The cast is unchecked, so that view has to be a
    // ShareView.
    if (bar) shareV = std::static_pointer_cast<ShareView>(bar);
}

// --- Navigation ---------------------------------------------------------------------------------------------------

void SharingPostsBaseVC::pushBtnAction(const Post& post) {
    auto navigation = navigationController();
    if (!navigation) return;
    const std::string type = text(post->_type);
    auto share = [&post] {
        auto record = DonationModel::init();
        record->itemLocalID = post->shareId;
        return record;
    };
    if (type == "WISH") {
        auto wish = std::make_shared<WishTableListModel>();
        wish->requestId = post->shareId.value_or("");
        navigation->pushViewController(detailWishViewController::initWithItemModel(wish), true);
    } else if (type == "TRIAL") {
        navigation->pushViewController(SellShareVC::initWithItemModel(share()), true);
    } else if (type == "AUCTION") {
        auto screen = moreShareDetailViewController::initWithItemModel(share());
        screen->setShareDetailType(BaseCommentViewController::kAuctionDetailType);
        navigation->pushViewController(screen, true);
    } else if (type == "SHA") {
        auto screen = moreShareDetailViewController::initWithItemModel(share());
        screen->isDonationShare = true;
        navigation->pushViewController(screen, true);
    }
}

void SharingPostsBaseVC::headImageAction(const Post& post) { openCircle(text(post->userid), text(post->true_name)); }

// Shared by the poster's avatar and the faces of praisers and commenters. The id and name are
// passed on as given, empty texts included, without a check here.
void SharingPostsBaseVC::openCircle(const std::string& userId, const std::string& name) {
    auto circle = OtherCommuntiyViewController::init();
    circle->otherUserId = userId;
    circle->otherNickName = name;
    if (auto navigation = navigationController()) navigation->pushViewController(circle, true);
}

}  // namespace kv

/*
 * Loads one article and, once the answer arrives, lays it out as text around an optional picture,
 * with a comment count in the navigation bar and a bottom bar of buttons. The request's callback
 * stores detailModel before it builds the views, because they read their text, picture and count
 * from it. The request and the buttons hold the page weakly, so an answer or tap that comes after
 * the page is gone does nothing. Posting goes through postGuard_ and the inherited input bar: a
 * success raises commNum and replaces the count item, a failure sets keepTyped_ for the next
 * opening of the bar.
 */
#include "Home/ShareInfonewViewController.h"

#include <cstdlib>

#include "Comments/DiscoveryCommViewController.h"
#include "Comments/InfoCommentBar.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ErrorText.h"
#include "Foundation/ShareDate.h"
#include "Foundation/Tool.h"
#include "Foundation/USerDefalut.h"
#include "Home/DiscovryDetailImageViewController.h"
#include "foundation/Format.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextLayout.h"

namespace kv {
namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";

Font articleFont(double size) { return Font::named(kFontName, size); }

// Zero lines means no limit, so the frame alone decides how much text shows. Its height must be
// measured with this same font size and the frame's width, as drawMainView does with 16 and 300,
// or lines are cut off or a gap is left.
std::shared_ptr<Label> bodyLabel(const Rect& frame, const std::string& text) {
    auto label = std::make_shared<Label>(frame);
    label->setText(text);
    label->setFont(articleFont(16));
    label->setNumberOfLines(0);
    label->setLineBreakMode(LineBreakMode::WordWrap);
    label->setBackgroundColor(Color::clear());
    return label;
}

}  // namespace

// Only the width is bounded, so the result grows with the number of wrapped lines. Scroll height
// and label positions are both built on it.
double ShareInfonewViewController::getHeightWithString(const std::string& text, double width, const Font& font) {
    return measureText(text, font, Size{width, kTextUnbounded}).height;
}

void ShareInfonewViewController::viewDidLoad() {
    SendMessageBaseViewController::viewDidLoad();
    setTitle("资讯详情");
    // Read once and kept: drawTapBtn picks its layout by whether this list is empty, and the index
    // the share sheet reports is looked up in it.
    APPArr = ShareOutSheet::installedTargets();
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    commNum = 0;
    // The bar waits out of sight until a comment is written.
    setHiddenSendMessageView(true);
    // shared_from_this needs the page to be owned by a shared_ptr already, as init() provides.
    std::weak_ptr<ViewController> weak = shared_from_this();
    loadingArticle = true;
    DiscoveryDetailModel::loadDiscoveryDetail(
        articleId(), [weak](const auto& detail, const std::optional<Error>& error) {
            auto self = std::dynamic_pointer_cast<ShareInfonewViewController>(weak.lock());
            if (!self) return;
            // Cleared before the result is tested, so that a failure ends the loading state too.
            self->loadingArticle = false;
            // A failed load leaves the page with its title only, and says so:
            // a bare page alone would read as an article with nothing in it.
            if (error || !detail) {
                // Also reached when there is no error but no article either; errorText then gets
                // an empty optional.
                Tool::showTipsOnViewWithText(errorText(error));
                return;
            }
            // Must come first: the count item would show 0 and drawMainView would return at once
            // without it.
            self->detailModel = detail;
            self->navigationItem()->setRightBarButtonItem(self->rightBarButtonItem());
            self->drawMainView();
            self->drawTapBtn();
        });
}

// --- The comment count ------------------------------------------------------------------------------

std::string ShareInfonewViewController::commentCountText() const {
    // A missing count reads as "0". With nothing posted here the loaded text is shown untouched;
    // otherwise it is read as a number and added to, so "12" with two comments posted gives "14".
    // Text that does not start with a number counts as 0 in that sum.
    const std::string loaded = detailModel ? detailModel->commentNumm.value_or("0") : std::string("0");
    if (commNum == 0) return loaded;
    return format("%d", static_cast<int>(commNum + std::atol(loaded.c_str())));
}

std::shared_ptr<BarButtonItem> ShareInfonewViewController::countItem(const std::string& count) {
    std::weak_ptr<ViewController> weak = shared_from_this();
    return infocomment::commentBarItem(*this, count + "评论", [weak] {
        if (auto self = std::dynamic_pointer_cast<ShareInfonewViewController>(weak.lock())) self->commBtnBarAction();
    });
}

std::shared_ptr<BarButtonItem> ShareInfonewViewController::rightBarButtonItem() {
    return countItem(commentCountText());
}

// Each call counts one more comment, so call it once per successful post. To redraw the item with
// the count unchanged, use rightBarButtonItem.
std::shared_ptr<BarButtonItem> ShareInfonewViewController::newrightBarButtonItem() {
    ++commNum;
    return countItem(commentCountText());
}

void ShareInfonewViewController::commBtnBarAction() {
    auto comments = DiscoveryCommViewController::init();
    comments->setDiscoveryModel(discoveryModel);
    if (auto navigation = navigationController()) navigation->pushViewController(comments, true);
}

// --- The article ------------------------------------------------------------------------------------

void ShareInfonewViewController::drawMainView() {
    if (!detailModel) return;
    const Rect bounds = view()->bounds();
    const std::string content = detailModel->content.value_or("");
    const std::string after = detailModel->contentAfter.value_or("");
    // The heights c and a drive the whole column. With a picture, c = 200 and a = 100, the first
    // text runs from 65 to 265, the picture from 275 to 500 and the second text from 525 to 625,
    // within a content height of 650.
    const double c = getHeightWithString(content, 300, articleFont(16));
    const double a = getHeightWithString(after, 300, articleFont(16));
    // Checked for type and emptiness here, because the picture block below reads element 0 without
    // a further test.
    const bool pictures = detailModel->infoImgs.isArray() && !detailModel->infoImgs.empty();

    mainScrollView = std::make_shared<ScrollView>(Rect{0, 0, bounds.size.width, bounds.size.height - 44});
    mainScrollView->setBackgroundColor(Color::clear());
    mainScrollView->setPagingEnabled(true);
    mainScrollView->setContentSize(Size{bounds.size.width, c + a + (pictures ? 350 : 150)});
    // Index 0 puts the article behind whatever the view already holds; drawTapBtn then places its
    // bar directly in front of it.
    view()->insertSubview(mainScrollView, 0);

    auto headline = std::make_shared<Label>(Rect{12, 10, 290, 20});
    headline->setText(detailModel->title);
    headline->setFont(articleFont(18));
    mainScrollView->addSubview(headline);

    auto sourceLine = std::make_shared<Label>(Rect{12, 35, 290, 20});
    // A missing source, or a time that cannot be formatted, leaves its part of the line empty.
    sourceLine->setText(detailModel->source.value_or("") + "   " +
                        ShareDate::ymdTmFormated(Value(detailModel->createTm.value_or(""))).value_or(""));
    sourceLine->setFont(articleFont(10));
    sourceLine->setTextColor(Color::rgb(170, 170, 170));
    sourceLine->setTextAlignment(TextAlignment::Left);
    mainScrollView->addSubview(sourceLine);

    mainScrollView->addSubview(bodyLabel({12, 65, 300, c}, content));
    if (pictures) {
        pictureView = std::make_shared<ImageView>(Rect{10, c + 75, 300, 225});
        // The picture has to accept touches, or the tap recognizer below would not fire.
        pictureView->setUserInteractionEnabled(true);
        std::weak_ptr<ViewController> weak = shared_from_this();
        pictureView->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
            if (auto self = std::dynamic_pointer_cast<ShareInfonewViewController>(weak.lock())) self->pushBigImage();
        }));
        // Just the first picture is shown on the page; the default image is the placeholder passed
        // along with its address. The pager gets the whole detailModel.
        setImageWithURL(pictureView, detailModel->infoImgs[0]["imgUrl"].stringValue(),
                        Image::named("image_home_bannerdefault"));
        mainScrollView->addSubview(pictureView);
        if (detailModel->infoImgs.size() >= 2) {
            // Only a sign that more pictures follow in the pager.
            moreImagesButton = std::make_shared<Button>(Rect{255, 202, 45, 23});
            moreImagesButton->setBackgroundImage(Image::named("moreImgCtivityIcon"));
            moreImagesButton->setTitle("多图");
            moreImagesButton->setTitleColor(Color::black());
            moreImagesButton->titleLabel()->setFont(Font::system(12));
            // The badge fills the picture's lower right corner (255 + 45 = 300, 202 + 23 = 225).
            // It takes no touches itself, so a tap there still reaches the picture and opens the
            // pager.
            moreImagesButton->setUserInteractionEnabled(false);
            pictureView->addSubview(moreImagesButton);
        }
    }
    // Without a picture the second text moves up by 250, to 10 points below the first. The content
    // height of c + a + 150 then leaves 75 points under it, against 25 with a picture.
    mainScrollView->addSubview(bodyLabel({10, c + (pictures ? 325 : 75), 300, a}, after));
}

void ShareInfonewViewController::drawTapBtn() {
    const Rect bounds = view()->bounds();
    auto bar = std::make_shared<View>(Rect{0, bounds.size.height - 45, bounds.size.width, 45});
    bar->setBackgroundColor(Color::white());
    std::weak_ptr<ViewController> weak = shared_from_this();
    auto makeButton = [](const Rect& frame, const char* title) {
        auto button = std::make_shared<Button>(frame);
        button->setTitle(std::string(title));
        button->setTitleColor(Color::white());
        button->titleLabel()->setFont(articleFont(16));
        return button;
    };
    // Captured by copy in both button handlers. A strong pointer there would form a ring, page to
    // button to handler to page, and the page would never be freed.
    auto self = [weak] { return std::dynamic_pointer_cast<ShareInfonewViewController>(weak.lock()); };
    // With share targets two buttons of 140 stand side by side, from 13.3 and from 166.6. Without
    // them the comment button takes the full 300 and shareButton stays null, so test it before
    // use.
    if (!APPArr.empty()) {
        shareButton = makeButton({13.3, 5, 140, 35}, "转发");
        shareButton->setBackgroundImage(Image::named("shareDonationPariseBV"));
        shareButton->addTarget([self](Control&) {
            if (auto page = self()) page->shareInfoAction();
        }, ControlEvents::TouchUpInside);
        bar->addSubview(shareButton);
        commentButton = makeButton({166.6, 5, 140, 35}, "评论");
        commentButton->setBackgroundImage(Image::named("shareDonationPariseBV"));
    } else {
        commentButton = makeButton({10, 5, 300, 35}, "评论");
        commentButton->setBackgroundColor(Color::rgb(232, 58, 22));
    }
    commentButton->addTarget([self](Control&) {
        if (auto page = self()) page->replyCommentByCommentWithCell();
    }, ControlEvents::TouchUpInside);
    bar->addSubview(commentButton);
    // Index 1 relies on drawMainView having put the scroll view at 0 first.
    view()->insertSubview(bar, 1);
}

void ShareInfonewViewController::pushBigImage() {
    auto pager = DiscovryDetailImageViewController::init();
    pager->setDetailModel(detailModel);
    pager->settype(std::string("1"));
    if (auto navigation = navigationController()) navigation->pushViewController(pager, true);
}

// --- Sharing out --------------------------------------------------------------------------------------

void ShareInfonewViewController::shareInfoAction() {
    std::weak_ptr<ViewController> weak = shared_from_this();
    // The sheet is told only how many targets there are; the index it reports is a position in
    // APPArr.
    shareSheet = ShareOutSheet::show(*this, static_cast<long>(APPArr.size()), [weak](long index) {
        if (auto self = std::dynamic_pointer_cast<ShareInfonewViewController>(weak.lock())) self->DidTapOnItemAtIndex(index);
    });
}

void ShareInfonewViewController::DidTapOnItemAtIndex(long index) {
    // With three targets, 0 to 2 pass while 3 and -1 are ignored.
    if (!detailModel || index < 0 || static_cast<std::size_t>(index) >= APPArr.size()) return;
    auto cache = CUserInfoDTO::instance();
    // What is being shared is recorded before shareItem starts. The cache takes the id from the
    // loaded article, the defaults take the one from the entry the page was opened with.
    if (cache) cache->setShareDic(Value::dictionary({{"type", "INFO"}, {"id", detailModel->discId.value_or("")}}));
    auto defaults = USerDefalut::shareInstance();
    defaults->setShareBeansType(Value("INFO"));
    defaults->setBeansTypeId(Value(articleId()));
    const std::string& icon = APPArr[static_cast<std::size_t>(index)].icon;
    // Friends of WeChat and QQ get the one-shot share sign.
    if (cache && (icon == "weixin" || icon == "qqpenguin")) cache->setShareSing(Value("0"));
    std::shared_ptr<View> bar;
    ShareOutSheet::shareItem(detailModel, index, &bar);
    // The first view handed back is kept; later ones do not replace it.
    if (bar && !shareV) shareV = bar;
}

// --- Writing a comment --------------------------------------------------------------------------------

void ShareInfonewViewController::replyCommentByCommentWithCell() {
    // The flag is used up by this opening, so one failed post affects only the next time the bar
    // opens.
    infocomment::openBar(*this, "请输入评论", !keepTyped_);
    keepTyped_ = false;
}

void ShareInfonewViewController::keyboardWillShow(const Notification& notification) {
    infocomment::barFollowsKeyboardUp(*this, notification);
}

void ShareInfonewViewController::keyboardWillHide(const Notification& notification) {
    infocomment::barFollowsKeyboardDown(*this, notification);
}

bool ShareInfonewViewController::sendMessageBtnDidTapped() {
    // The ticket comes before everything else: when the guard gives none, the tap is refused and
    // nothing is posted.
    auto ticket = postGuard_.begin();
    if (!ticket) return false;
    // The base class can still refuse the message, and then neither the keyboard is closed nor a
    // post started.
    if (!SendMessageBaseViewController::sendMessageBtnDidTapped()) return false;
    view()->endEditing(true);
    const std::string text = messageTextView()->text();
    // Both callbacks carry a copy of the ticket, so whichever one runs can settle it. Their casts
    // hold because the screen passed in here is this page.
    infocomment::postComment(
        *this, articleId(), text, false, 1.5,
        [ticket = *ticket](SendMessageBaseViewController& screen) {
            ticket.succeeded();
            auto& page = static_cast<ShareInfonewViewController&>(screen);
            // The bar was emptied: the next comment can go.
            page.postGuard_.rearm();
            // The count rises only on success; the failure path leaves the item as it is.
            page.navigationItem()->setRightBarButtonItem(page.newrightBarButtonItem());
        },
        [ticket = *ticket](SendMessageBaseViewController& screen) {
            ticket.failed();
            static_cast<ShareInfonewViewController&>(screen).keepTyped_ = true;
        });
    return true;
}

}  // namespace kv

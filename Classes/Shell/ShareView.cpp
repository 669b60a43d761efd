/*
 * Shows a bar of three share buttons and sends an item to Weibo, the moments timeline or a WeChat
 * chat. A tap goes to shareItem, which loads the item's picture, and then to send, which shrinks
 * the picture, chooses the texts and passes them to the Share class. setupSubviews does double
 * duty, building the bar on its first run and taking the texts from the item whenever there is
 * one. Without an item the bar is drawn but its taps do nothing.
 */
#include "Shell/ShareView.h"

#include <utility>

#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ImageModel.h"
#include "Foundation/SizeImageModel.h"
#include "Foundation/USerDefalut.h"
#include "Items/ItemModel.h"
#include "Shell/Share.h"
#include "foundation/Singleton.h"
#include "net/ImageLoader.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {

namespace {

constexpr const char kPromotionText[] = "快来这里做公益吧,让爱心传递！";
constexpr const char kDefaultTitle[] = "Kovanto";
constexpr const char kDefaultStory[] = "赶快来Kovanto发分享吧!";

constexpr double kBarY = 480;
constexpr double kBarHeight = 100;
constexpr double kButtonSide = 45;
constexpr double kButtonY = 15;
constexpr double kCaptionY = 65;
constexpr double kCaptionHeight = 24;
constexpr double kCaptionFontSize = 12;

// The one-shot share sign: true (and spent) when a screen set it to "0".
bool takeShareSign() {
    // Both setupSubviews and send ask for the sign, and asking spends it: whichever comes first
    // after a screen sets "0" gets true, and the next gets false.
    auto cache = CUserInfoDTO::instance();
    if (!cache) return false;
    const Value sign = cache->getShareSign();
    if (!sign.isString() || sign.asString() != "0") return false;
    cache->setShareSing(Value("1"));
    return true;
}

std::shared_ptr<Label> caption(const std::string& text, double x, double width) {
    auto label = std::make_shared<Label>(Rect(x, kCaptionY, width, kCaptionHeight));
    label->setText(text);
    label->setTextColor(Color::white());
    label->setFont(Font::boldSystem(kCaptionFontSize));
    label->setBackgroundColor(Color::clear());
    return label;
}

std::shared_ptr<Button> barButton(const char* imageName, double x) {
    auto button = std::make_shared<Button>(Rect(x, kButtonY, kButtonSide, kButtonSide));
    const ImagePtr image = Image::named(imageName);
    button->setImage(image, ControlState::Normal);
    button->setImage(image, ControlState::Highlighted);
    button->setExclusiveTouch(true);
    return button;
}

}  // namespace

ShareView::ShareView() {
    setupSubviews();
}

// The constructor has already built the bar without an item, so the second setupSubviews call,
// made once the item is in place, only copies the item's data. It must stay after the assignment.
std::shared_ptr<ShareView> ShareView::initWithWidth(double width, std::shared_ptr<ItemModel> itemModel) {
    auto view = std::make_shared<ShareView>();
    view->setFrame(Rect(0, kBarY, width, kBarHeight));
    view->itemShouleBeShare = std::move(itemModel);
    view->setupSubviews();
    return view;
}

std::shared_ptr<ShareView> ShareView::sharedInstance() {
    return SharedInstance<ShareView>::get();
}

void ShareView::setupSubviews() {
    // The first button doubles as the sign that the bar exists; without this check the second call
    // would add every button and caption again.
    if (!WeiBoBut) {
        setBackgroundColor(Color::clear());
        WeiBoBut = barButton("weibo.png", 38);
        FriendCircleBut = barButton("pengyouquang", 135);
        WeiXinBut = barButton("weixin", 240);
        // The buttons live inside this view, so their actions never outlive it.
        WeiBoBut->addTarget([this](Control& sender) { Share(&sender); }, ControlEvents::TouchUpInside);
        FriendCircleBut->addTarget([this](Control& sender) { weixiAcrossShare(&sender); },
                                   ControlEvents::TouchUpInside);
        WeiXinBut->addTarget([this](Control& sender) { weixiFriendShare(&sender); },
                             ControlEvents::TouchUpInside);
        sinaWeiBoTitlLeabel = caption("转发到微博", 25, 80);
        weixiFriendTitlLeabel = caption("转发到朋友圈", 120, 90);
        weixintitlLeabel = caption("转发到微信", 230, 80);
        for (const std::shared_ptr<View>& view : std::initializer_list<std::shared_ptr<View>>{
                 WeiBoBut, FriendCircleBut, WeiXinBut, sinaWeiBoTitlLeabel, weixiFriendTitlLeabel,
                 weixintitlLeabel})
            addSubview(view);
    }
    // The shared instance is built without an item: the bar alone.
    ItemModel* item = itemShouleBeShare.get();
    if (!item) return;
    shareTitle = item->title;
    // With the sign set, the title also serves as the content and the story is passed over.
    shareContent = takeShareSign() ? item->title : item->story.value_or("");
    // The address is written into the item itself, so other holders of the item see it too, and
    // shareItem later loads from it. A first record of neither kind below leaves the address as it
    // was.
    if (item->firstImageUrl.value_or("").empty() && !item->itemImagesModelArray.empty()) {
        const std::shared_ptr<Record>& first = item->itemImagesModelArray.front();
        imgeModel = first;
        if (auto image = std::dynamic_pointer_cast<ImageModel>(first)) {
            item->firstImageUrl = image->imageOrignalPath;
        } else if (auto sized = std::dynamic_pointer_cast<SizeImageModel>(first)) {
            item->firstImageUrl = sized->imageUrl;
        }
    }
}

void ShareView::Share(View*) {
    shareItem(Target::Weibo);
}

void ShareView::weixiAcrossShare(View*) {
    shareItem(Target::Moments);
}

void ShareView::weixiFriendShare(View*) {
    shareItem(Target::Chat);
}

void ShareView::shareItem(Target target) {
    if (!itemShouleBeShare) return;
    // Held until the picture is in: the share goes out even if the screen has closed meanwhile.
    auto self = std::static_pointer_cast<ShareView>(shared_from_this());
    ImageLoader::shared()->loadImage(
        itemShouleBeShare->firstImageUrl.value_or(""), ImageLoadOptions::None, {},
        [self, target](std::shared_ptr<const LoadedImage> loaded, const std::optional<Error>&, ImageCacheType,
                       bool finished) {
            // Intermediate deliveries are skipped so that one tap sends one message. The error
            // isn't consulted: a finished load sends in any case, and Share replaces a null
            // picture with the app icon.
            if (!finished) return;
            self->send(target, imageFromLoaded(loaded));
        });
}

void ShareView::send(Target target, ImagePtr image) {
    // Both sides must exceed the limit before the picture is shrunk; a long, narrow one goes on at
    // its own size.
    if (image && image->size().width > kMaxShareImageSide && image->size().height > kMaxShareImageSide)
        image = shareImage(image, kMaxShareImageSide);
    const Value link = USerDefalut::shareInstance()->wxDownUrl();
    if (target == Target::Weibo) {
        // The namespace is needed because this class has a method named Share, which hides the
        // class of that name. Weibo takes the texts copied in setupSubviews or setDataWithTitle
        // and leaves the share sign unspent.
        kv::Share::initWithTitle(shareTitle, shareContent, image, link, 0)->sendMsgToWB();
        return;
    }
    ItemModel& item = *itemShouleBeShare;
    std::string title;
    std::string content;
    // With the sign set, the timeline gets the promotion text as both title and content, while a
    // chat gets it as the title with the item's title below.
    if (takeShareSign()) {
        title = kPromotionText;
        content = target == Target::Moments ? std::string(kPromotionText) : item.title;
    } else {
        // The defaults are stored in the item, so they remain for later sends and for other
        // holders of the item. The copies in shareTitle and shareContent, which Weibo uses, don't
        // change.
        if (item.title.empty()) item.title = kDefaultTitle;
        if (item.story.value_or("").empty()) item.story = kDefaultStory;
        title = item.title;
        content = *item.story;
    }
    kv::Share::initWithTitle(title, content, image, link, target == Target::Moments ? 1 : 0)->sendMsgToWX();
}

// Fits the picture within a square of maxSize, keeping its proportions and never enlarging it; one
// already inside comes back as the same object.
ImagePtr ShareView::shareImage(const ImagePtr& image, double maxSize) {
    if (!image) return nullptr;
    const Size size = image->size();
    if (size.width <= maxSize && size.height <= maxSize) return image;
    Size scaled;
    // The longer side becomes maxSize. With a limit of 100, 400 by 200 gives 100 by 100 / 400 *
    // 200 = 50, and 300 by 600 gives 50 by 100. A square takes the second branch and ends as 100
    // by 100.
    if (size.width > size.height) {
        scaled = Size{maxSize, maxSize / size.width * size.height};
    } else {
        scaled = Size{maxSize / size.height * size.width, maxSize};
    }
    return image->scaledTo(scaled, 1);
}

// Sets the texts and colours without touching the item that the buttons share. The background and
// this second set of labels are null on a plain bar, so each is checked before use. Captions turn
// black when the background is hidden and white when it shows.
void ShareView::setDataWithTitle(const std::string& title, const std::string& content, ImagePtr image,
                                 const std::string& url, bool backgroundHide) {
    shareTitle = title;
    shareContent = content;
    shareImg = std::move(image);
    shareUrl = url;
    if (bgImg) bgImg->setHidden(backgroundHide);
    const Color color = backgroundHide ? Color::black() : Color::white();
    for (const std::shared_ptr<Label>& label :
         {sinaWeiboLabel, weixiAcrossLabel, weixiFriendLabel, shortMessageLabel})
        if (label) label->setTextColor(color);
}

}  // namespace kv

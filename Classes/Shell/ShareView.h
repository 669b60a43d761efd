// The item sender for Weibo, WeChat chat and WeChat moments, behind a bar of
// three buttons that the screens keep hidden and drive by calling its
// operations: each loads the item's picture, then sends one Share.
#pragma once

#include <memory>
#include <string>

#include "foundation/Value.h"
#include "ui/Image.h"
#include "ui/View.h"

namespace kv {

class Button;
class ImageView;
class ItemModel;
class Label;
class Record;

class ShareView : public View {
  public:
    // Pictures larger than this (points, both sides) are shrunk before sending.
    static constexpr double kMaxShareImageSide = 200;

    ShareView();
    // Keeps the item and builds the bar at (0, 480, width, 100).
    static std::shared_ptr<ShareView> initWithWidth(double width, std::shared_ptr<ItemModel> itemModel);
    // The process's instance, with no item until one is set.
    static std::shared_ptr<ShareView> sharedInstance();

    // Weibo, WeChat moments and WeChat chat shares of the item; the sender is not read.
    void Share(View* sender = nullptr);
    void weixiAcrossShare(View* sender = nullptr);
    void weixiFriendShare(View* sender = nullptr);

    // The image scaled so that its longer side is maxSize, at scale 1;
    // unchanged when both sides fit already; nullptr for none.
    static ImagePtr shareImage(const ImagePtr& image, double maxSize);

    // Keeps the four values; with `backgroundHide` the background goes and the
    // captions turn black (white otherwise).
    void setDataWithTitle(const std::string& title, const std::string& content, ImagePtr image,
                          const std::string& url, bool backgroundHide);

    std::shared_ptr<Button> WeiBoBut;
    std::shared_ptr<Button> WeiXinBut;
    std::shared_ptr<Button> FriendCircleBut;
    std::shared_ptr<Label> weixintitlLeabel;
    std::shared_ptr<Label> weixiFriendTitlLeabel;
    std::shared_ptr<Label> sinaWeiBoTitlLeabel;
    // Only a panel made from a layout has these; the code-built bar leaves them null.
    std::shared_ptr<ImageView> bgImg;
    std::shared_ptr<Label> sinaWeiboLabel;
    std::shared_ptr<Label> weixiAcrossLabel;
    std::shared_ptr<Label> weixiFriendLabel;
    std::shared_ptr<Label> shortMessageLabel;

    std::string shareTitle;
    std::string shareContent;
    ImagePtr shareImg;
    std::string shareUrl;
    std::shared_ptr<ItemModel> itemShouleBeShare;
    // The item's first picture record when the bar took the address from it.
    std::weak_ptr<Record> imgeModel;

  private:
    enum class Target { Weibo, Moments, Chat };

    void setupSubviews();
    // Loads the item's picture, then sends to the target on the main queue.
    void shareItem(Target target);
    void send(Target target, ImagePtr image);
};

}  // namespace kv

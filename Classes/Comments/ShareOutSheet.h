// The share-out sheet of the share detail and the community feed: the
// installed share targets ("weixin"/"微信好友", "pengyouquang"/"朋友圈",
// "qqpenguin"/"QQ好友", "qzone"/"QQ空间", "weibo"/"微博", each pair only when
// its app is installed). Below system version 8 the icon action sheet; from 8
// on an action-sheet alert with a paged grid of tiles under "分享到" and
// "取消". A tile tap leaves the sheet open and names the target.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/ODActionSheet.h"

namespace kv {

class AlertController;
class ItemModel;
class ViewController;

struct ShareTarget {
    std::string icon;
    std::string title;
};

// A button of the sheet beside its tiles ("关注", "举报"), run when chosen.
struct ShareSheetAction {
    std::string title;
    std::function<void()> run;
};

class ShareOutSheet : public ODActionSheetDelegate,
                      public ActionSheetDelegate,
                      public std::enable_shared_from_this<ShareOutSheet> {
  public:
    using Tap = std::function<void(long index)>;

    // Asks the device which apps are installed, now.
    static std::vector<ShareTarget> installedTargets();
    // The item details' five targets in their fixed order ("朋友圈", "微博",
    // "微信好友", "QQ好友", "QQ空间"), less those whose app is not installed.
    static std::vector<ShareTarget> installedDetailTargets();
    // Shows the sheet over the screen; `tap` gets the index of a chosen tile.
    // The icon sheet does not own its delegate: the caller keeps the result.
    static std::shared_ptr<ShareOutSheet> show(ViewController& screen, long itemCount, Tap tap);
    // As above with the screen's own targets, in its order; `tap` gets the
    // index into `targets`. The icon sheet of a successful share carries
    // its own panel title.
    static std::shared_ptr<ShareOutSheet> show(ViewController& screen, std::vector<ShareTarget> targets, Tap tap,
                                               bool successShare = false);
    // As above with buttons after the tiles, in order, then "取消" (the
    // icon sheet lists the first as its first button); the tiles of the
    // alert sheet stand under `caption`.
    static std::shared_ptr<ShareOutSheet> show(ViewController& screen, std::vector<ShareTarget> targets, Tap tap,
                                               std::vector<ShareSheetAction> actions,
                                               const std::string& caption = kCaption);
    static constexpr const char* kCaption = "分享到";
    static constexpr long kCaptionTag = 10;
    // Sends the item to the target at `index` of the installed ones (the
    // WeChat and Weibo kinds through a new hidden share bar of the screen's
    // width, QQ through its kit); an index beyond them does nothing.
    static void shareItem(const std::shared_ptr<ItemModel>& item, long index,
                          std::shared_ptr<View>* shareBarHolder = nullptr);
    // Sends the item to the target of that icon; the WeChat and Weibo kinds
    // reuse the share bar held in `shareBarHolder` when there is one.
    static void shareItemTo(const std::shared_ptr<ItemModel>& item, const std::string& icon,
                            std::shared_ptr<View>* shareBarHolder = nullptr);

    std::int32_t numberOfItemsInActionSheet() override { return static_cast<std::int32_t>(count_); }
    std::shared_ptr<View> cellForActionAtIndex(long index) override;
    void DidTapOnItemAtIndex(long index) override;
    void actionSheetClickedButtonAtIndex(ActionSheet& sheet, long index) override;

    const std::shared_ptr<AlertController>& alert() const { return alert_; }
    const std::string& caption() const { return caption_; }
    const std::shared_ptr<ODActionSheet>& iconSheet() const { return iconSheet_; }

  private:
    void present(ViewController& screen, std::vector<ShareTarget> targets, Tap tap, bool successShare);
    static void sendTo(const std::shared_ptr<ItemModel>& item, const std::string& icon,
                       std::shared_ptr<View>* holder, bool reuseBar);

    long count_ = 0;
    std::string caption_ = kCaption;
    std::vector<ShareTarget> targets_;
    Tap tap_;
    std::vector<ShareSheetAction> actions_;
    std::shared_ptr<AlertController> alert_;
    std::shared_ptr<ODActionSheet> iconSheet_;
};

}  // namespace kv

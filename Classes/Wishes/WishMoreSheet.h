// The "更多" menu of the wish detail: the installed share platforms as icons
// (WeChat friends, moments, QQ friends, QQ space, Weibo, in that order), with
// the buttons "关注" and "举报". Below system version 8 it is the paged icon
// sheet; from 8 on an action-sheet alert whose share grid sits in its message
// area, with the actions "取消", "关注", "举报". A tap on an icon leaves the
// alert open. The sheet names what was chosen; the screen acts.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Comments/ShareOutSheet.h"
#include "ui/ActionSheet.h"

namespace kv {

class AlertController;
class ViewController;

class WishMoreSheet : public ODActionSheetDelegate,
                      public ActionSheetDelegate,
                      public std::enable_shared_from_this<WishMoreSheet> {
  public:
    struct Handlers {
        std::function<void(long index)> share;  // an index into the targets
        std::function<void()> follow;
        std::function<void()> report;
    };

    // `systemMajorVersion` picks the look (the phone's own by default).
    ~WishMoreSheet() override;
    static std::shared_ptr<WishMoreSheet> show(ViewController& screen, std::vector<ShareTarget> targets,
                                               Handlers handlers, unsigned systemMajorVersion = 0);

    std::int32_t numberOfItemsInActionSheet() override { return static_cast<std::int32_t>(targets_.size()); }
    std::shared_ptr<View> cellForActionAtIndex(long index) override;
    void DidTapOnItemAtIndex(long index) override;
    void actionSheetClickedButtonAtIndex(ActionSheet& sheet, long buttonIndex) override;

    const std::vector<ShareTarget>& targets() const { return targets_; }
    const std::shared_ptr<AlertController>& alert() const { return alert_; }
    const std::shared_ptr<ODActionSheet>& iconSheet() const { return iconSheet_; }

  private:
    void showAlert(ViewController& screen);
    std::vector<ShareTarget> targets_;
    Handlers handlers_;
    std::shared_ptr<AlertController> alert_;
    std::shared_ptr<ODActionSheet> iconSheet_;
};

}  // namespace kv

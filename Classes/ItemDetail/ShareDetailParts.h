// Pieces the classic share details are built of, alike for every share
// detail that needs them: the apply rules of kind "RP" (asked for once, once
// more when they did not come, a short wait for a tap that finds them on
// the way), the photo strip with its dots and the full-screen viewer, and the
// small red flower (the request, its card and the failure told).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/LumenImageViewer.h"
#include "Foundation/MyPageControl.h"
#include "ItemDetail/ShareDetailRules.h"
#include "foundation/Error.h"
#include "ui/ScrollView.h"

namespace kv {

class ItemModel;
class ViewController;
class systemArgumentModel;

class ShareApplyRules : public std::enable_shared_from_this<ShareApplyRules> {
  public:
    static constexpr double kWait = 0.2;

    // Asks the service (API type 124, {"type": "RP"}); a failed or empty
    // answer is asked once more before the rules count as missing.
    void fetch();
    bool answered() const { return answered_; }
    const std::shared_ptr<systemArgumentModel>& rules() const { return rules_; }
    // The limits as whole numbers (0 where the service sent none).
    share_detail::ApplyLimits limits() const;
    long beanForMaxApply() const;
    std::string beanForMaxApplyText() const;
    // Runs `then` with whether the rules are there: at once when the request
    // answered, after its answer when that comes within `wait` seconds, else
    // not at all. Rules found missing are asked for again, and `then` hears
    // that answer.
    void whenReady(std::function<void(bool present)> then, double wait = kWait);
    // Requests sent so far (the first and its repeats).
    int requestsSent() const { return sent_; }

  private:
    void send(bool retryOnFailure);

    bool answered_ = false;
    bool inFlight_ = false;
    int sent_ = 0;
    std::shared_ptr<systemArgumentModel> rules_;
    std::vector<std::function<void(bool)>> waiting_;
};

// The horizontally paged photos of a share with their dots in the title area.
class DetailPhotoStrip : public View, public MyPageControlDelegate, public LumenImageViewerDatasource {
  public:
    static constexpr double kHeight = 220;
    static std::shared_ptr<DetailPhotoStrip> make(const Rect& frame, std::weak_ptr<ItemModel> share);
    using View::View;
    ~DetailPhotoStrip() override;

    // Rebuilds the pictures from the share's photo records.
    void reloadImages();
    // The dots, made once: hidden for one photo.
    const std::shared_ptr<MyPageControl>& pageControl();
    void pageControlDidStopAtIndex(long index) override;
    void scrollViewDidEndDecelerating();

    long numberImagesForImageViewer(LumenImageViewer&) override;
    std::string imageURLAtIndex(long index, LumenImageViewer&) override;
    ImagePtr imageDefaultAtIndex(long index, LumenImageViewer&) override;
    void menuButtonDidTappedAtIndex(long index, View* currentShowView) override;
    // The full-size picture of photo `index` ("" without one).
    std::string fullSizeAddress(long index) const;

    std::shared_ptr<View> titleView;
    std::shared_ptr<ScrollView> imagesScrollView;
    std::vector<std::shared_ptr<ImageView>> imageViews;
    // The picture report of the viewer's menu (the index shown, the viewer's view).
    std::function<void(long index, View* viewerView)> onReport;

  private:
    std::weak_ptr<ItemModel> share_;
    std::shared_ptr<MyPageControl> pageControl_;
    std::shared_ptr<ScrollViewDelegate> scrollWatcher_;
};

namespace share_flower {

// Sends one flower for the share (API type 67); `done` hears the error or none, once.
void send(const ItemModel& share, std::function<void(const std::optional<Error>&)> done);
// The card after a flower went out: "成功送出小红花一朵" and "确定" running `close`.
std::shared_ptr<View> card(std::function<void()> close);

}  // namespace share_flower

}  // namespace kv

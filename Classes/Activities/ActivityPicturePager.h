// The picture strip at the top of the DIY activity and campaign pages: one
// page per picture (a placeholder on dark grey when there is none), dots on
// the right when there are several, a tap opening the full-screen viewer.
// A picture that fails to load is tried once more. Where the page asks for
// it, the viewer's menu reports a picture ("您正在举报当前图片").
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/LumenImageViewer.h"
#include "Foundation/MyPageControl.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

namespace kv {

class ImageView;

class ActivityPicturePager : public View,
                             public MyPageControlDelegate,
                             public LumenImageViewerDatasource,
                             public ScrollViewDelegate {
  public:
    static constexpr long kPageControlTag = 124321;
    static constexpr long kPictureTag = 55555;

    explicit ActivityPicturePager(const Rect& frame);
    ~ActivityPicturePager() override;

    // Rebuilds the pages for the addresses; the page control is added once.
    // The viewer shows `viewerUrls` where given (the large pictures), else the same.
    void reloadImages(const std::vector<std::string>& urls, const std::vector<std::string>& viewerUrls = {});
    // The dots, made on first use for the current pictures.
    const std::shared_ptr<MyPageControl>& pageControl();
    static ImagePtr getPlaceHolderImage();

    void pageControlDidStopAtIndex(long index) override;
    void scrollViewDidEndDecelerating(ScrollView& scrollView) override;

    long numberImagesForImageViewer(LumenImageViewer&) override { return static_cast<long>(urls_.size()); }
    std::string imageURLAtIndex(long index, LumenImageViewer&) override;
    ImagePtr imageDefaultAtIndex(long index, LumenImageViewer&) override;
    // The viewer's menu: a sheet over the shown picture; "举报" hands the
    // picture's index and viewer address to `reportPicture`, then closes the viewer.
    void menuButtonDidTappedAtIndex(long index, View* currentShowView) override;

    std::function<void(long index, const std::string& url)> reportPicture;

    std::shared_ptr<ScrollView> imagesScrollView;

  private:
    std::shared_ptr<ActivityPicturePager> self();
    std::vector<std::string> urls_;
    std::vector<std::string> viewerUrls_;
    std::vector<ImagePtr> loaded_;
    std::shared_ptr<MyPageControl> pageControl_;
};

}  // namespace kv

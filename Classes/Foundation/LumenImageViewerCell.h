// One page of the photo viewer: loads its picture with a progress ring, flies
// it in from the thumbnail, zooms with taps and on a single tap (or the close
// notification) flies it back and takes the viewer off the screen.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/LMPhotoProgressView.h"
#include "foundation/NotificationCenter.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/PageControl.h"
#include "ui/ScrollView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewController.h"

namespace kv {

class GestureRecognizer;
class LumenImageViewer;

class LumenImageViewerCell : public TableViewCell, public ScrollViewDelegate {
  public:
    using TableViewCell::TableViewCell;
    ~LumenImageViewerCell() override;

    // Builds the page; once, right after the viewer set the properties.
    void loadAllRequiredViews();
    // Shows a picture; each time the pager gives the page out.
    void setImageURL(const std::string& url, ImagePtr defaultImage, long imageIndex);

    void close();
    void close(View* sender);
    void closeLumenImageView();
    void dismissViewController();

    Rect centerFrameFromImage(const ImagePtr& image) const;
    static Size imageResizeBaseOnWidth(double newWidth, double oldWidth, double oldHeight);
    void centerScrollViewContents();

    void addMultipleGesture();
    void didTwoFingerTap(GestureRecognizer& sender);
    void didDobleTap(GestureRecognizer& sender);
    void zoomInZoomOut(Point point);

    std::shared_ptr<View> viewForZooming(ScrollView&) override { return imageView_; }
    void scrollViewDidZoom(ScrollView&) override { centerScrollViewContents(); }

    Rect originalFrameRelativeToScreen;
    std::weak_ptr<ViewController> rootViewController;
    std::weak_ptr<LumenImageViewer> viewController;
    std::weak_ptr<View> blackMask;
    std::weak_ptr<View> headerView;
    std::weak_ptr<PageControl> pageControl;
    std::weak_ptr<ImageView> senderView;
    std::weak_ptr<View> superView;
    long imageIndex = 0;
    long initialIndex = 0;
    ImagePtr defaultImage;
    std::function<void()> openingBlock;
    std::function<void()> closingBlock;
    long statusBarStyle = 0;

    const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
    // The ring of a load in progress (null when none).
    const std::shared_ptr<LMPhotoProgressView>& progressView() const { return progressView_; }
    bool isLoaded() const { return isLoaded_; }

  private:
    void showPicture(const std::string& url);
    void hideDoneButton();

    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<LMPhotoProgressView> progressView_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
    ObserverSet observers_;
    bool isLoaded_ = false;
    bool hidingHeader_ = false;
};

}  // namespace kv

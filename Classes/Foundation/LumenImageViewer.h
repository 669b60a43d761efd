// The full-screen photo viewer: a picture flies out of its thumbnail over a
// black backdrop, pages sideways through the pictures of a data source, zooms
// with taps and flies back on a single tap. Also the image-view set-up that
// opens it on a tap, and the notification that closes an open viewer.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/PageControl.h"
#include "ui/TableView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/ViewController.h"

namespace kv {

class LumenImageViewer;

// Posted with no object: every open viewer closes as on a single tap.
inline constexpr char kManualCloseLumenImageViewerNotification[] = "kManualCloseLumenImageViewerNotification";

// The screen that shows several pictures answers for them.
class LumenImageViewerDatasource {
  public:
    virtual ~LumenImageViewerDatasource() = default;
    virtual long numberImagesForImageViewer(LumenImageViewer& viewer) = 0;
    virtual std::string imageURLAtIndex(long index, LumenImageViewer& viewer) = 0;
    // Shown while the picture loads; stays when loading fails.
    virtual ImagePtr imageDefaultAtIndex(long index, LumenImageViewer& viewer) = 0;
    // The report action for a picture; the view is the viewer's, for a choice sheet.
    virtual void menuButtonDidTappedAtIndex(long /*index*/, View* /*currentShowView*/) {}
};

// A second receiver of the report action.
class LumenImageViewerTapCallBackDelegate {
  public:
    virtual ~LumenImageViewerTapCallBackDelegate() = default;
    virtual void menuButtonDidTappedAtIndex(long index, View* currentShowView, const std::string& imageURL,
                                            LumenImageViewer& selfView) = 0;
};

class LumenImageViewer : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    using Callback = std::function<void()>;

    static std::shared_ptr<LumenImageViewer> init();
    ~LumenImageViewer() override;

    // From the root view controller of the application's key window.
    void presentFromRootViewController();
    // Lays the viewer's view over the application's first window and makes the
    // viewer a child of `controller`.
    void presentFromViewController(const std::shared_ptr<ViewController>& controller);
    // The report action for the picture at `imageIndex`: the data source first, then the delegate.
    void menuButtonDidTapped(long imageIndex);

    long numberOfSections(TableView&) override { return 1; }
    long numberOfRows(TableView&, long section) override;
    // A page by the picture's place in the gallery it was opened on: the
    // gallery is fixed while the viewer shows it (nothing is added, removed
    // or moved), so the place names the picture.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override {
        return "gallery-picture:" + std::to_string(indexPath.row);
    }
    double heightForRow(TableView&, const IndexPath&) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;

    void loadView() override;

    std::weak_ptr<ViewController> rootViewController;
    std::string imageURL;
    std::shared_ptr<ImageView> senderView;
    Callback openingBlock;
    Callback closingBlock;
    std::weak_ptr<LumenImageViewerDatasource> imageDatasource;
    std::weak_ptr<LumenImageViewerTapCallBackDelegate> imageCallBackDelegate;
    long initialIndex = 0;
    long indexPathRow = 0;
    std::shared_ptr<TapGestureRecognizer> causeTapGesture;

    // Built with the view and shared with every page.
    std::shared_ptr<TableView> tableView;
    std::shared_ptr<View> blackMask;
    std::shared_ptr<PageControl> pageControl;
    std::shared_ptr<View> headerView;
    Rect originalFrameRelativeToScreen;

    // The first page to start closing claims it, so the closing steps and the
    // closing callback run once however many pages hear the close notification.
    bool claimClosing();

  private:
    bool closing_ = false;
};

// The tap recogniser the image-view set-up puts on a thumbnail, carrying the
// viewer's settings until the tap.
class LumenImageViewerTapGestureRecognizer : public TapGestureRecognizer {
  public:
    using TapGestureRecognizer::TapGestureRecognizer;
    std::weak_ptr<LumenImageViewerDatasource> imageDatasource;
    std::string imageURL;
    LumenImageViewer::Callback closingBlock;
    LumenImageViewer::Callback openingBlock;
    long initialIndex = 0;
};

// --- Setting up a thumbnail: a tap on it opens the viewer ----------------------
void setupImageViewer(const std::shared_ptr<ImageView>& imageView);
void setupImageViewerWithCompletionOnOpen(const std::shared_ptr<ImageView>& imageView,
                                          LumenImageViewer::Callback onOpen,
                                          LumenImageViewer::Callback onClose);
void setupImageViewerWithImageURL(const std::shared_ptr<ImageView>& imageView, const std::string& url,
                                  LumenImageViewer::Callback onOpen = {},
                                  LumenImageViewer::Callback onClose = {});
void setupImageViewerWithDatasource(const std::shared_ptr<ImageView>& imageView,
                                    const std::shared_ptr<LumenImageViewerDatasource>& datasource,
                                    LumenImageViewer::Callback onOpen, LumenImageViewer::Callback onClose);
void setupImageViewerWithDatasource(const std::shared_ptr<ImageView>& imageView,
                                    const std::shared_ptr<LumenImageViewerDatasource>& datasource,
                                    long initialIndex, LumenImageViewer::Callback onOpen,
                                    LumenImageViewer::Callback onClose);
// Also sets the image view's tag to `indexPathRow`, which the opened viewer carries.
void setupImageViewerWithDatasource(const std::shared_ptr<ImageView>& imageView,
                                    const std::shared_ptr<LumenImageViewerDatasource>& datasource,
                                    long initialIndex, long indexPathRow, LumenImageViewer::Callback onOpen,
                                    LumenImageViewer::Callback onClose);
// Removes every tap recogniser of the image view, whoever put it there.
void removeImageViewer(ImageView& imageView);
// The opening: only an image view that shows an image opens the viewer.
void didTap(ImageView& imageView, LumenImageViewerTapGestureRecognizer& sender);

}  // namespace kv

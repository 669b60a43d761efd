/*
 * Opens a full-screen picture pager from a tapped thumbnail. The set-up functions store the
 * settings in a tap recogniser; didTap copies them into a fresh viewer and presents it, and asking
 * for its view then builds the turned table, backdrop and page dots. Cells receive those shared
 * views and the callbacks when they are made, and a new picture each time a row is asked for. The
 * settings must be in place before presenting, since loadView reads the thumbnail, the data source
 * and the starting index.
 */
#include "Foundation/LumenImageViewer.h"

#include <numbers>

#include "Foundation/LumenImageViewerCell.h"
#include "Foundation/Tool.h"
#include "Personal/OtherUsersHomeVC.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace kv {

namespace {
const std::string kPageIdentifier = "LumenImageViewerCell";
}

std::shared_ptr<LumenImageViewer> LumenImageViewer::init() {
    return std::make_shared<LumenImageViewer>();
}

// The table holds plain pointers to the viewer and is itself shared with the root view, so it can
// outlive the viewer; clearing both pointers stops it calling a destroyed object.
LumenImageViewer::~LumenImageViewer() {
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

// Without a key window, or when that window has no root controller, nothing opens.
void LumenImageViewer::presentFromRootViewController() {
    auto app = Application::shared();
    auto key = app ? app->keyWindow() : nullptr;
    if (!key || !key->rootViewController()) return;
    presentFromViewController(key->rootViewController());
}

void LumenImageViewer::presentFromViewController(const std::shared_ptr<ViewController>& controller) {
    if (!controller) return;
    // Stored before view() is asked for, because heightForRow takes the page width from this
    // controller once the table starts asking for rows.
    rootViewController = controller;
    auto app = Application::shared();
    const auto windows = app ? app->windows() : std::vector<std::shared_ptr<Window>>{};
    if (windows.empty()) return;
    windows.front()->addSubview(view());
    controller->addChildViewController(std::static_pointer_cast<LumenImageViewer>(shared_from_this()));
}

void LumenImageViewer::loadView() {
    const Rect screen = Screen::bounds();
    const double w = screen.size.width;
    const double h = screen.size.height;
    // The thumbnail's place is measured once, here. Cells copy this rectangle as the start of the
    // opening flight and the end of the closing one, so a thumbnail that moves afterwards is not
    // followed.
    if (senderView) {
        const Point origin = senderView->convertPointTo(screen.origin, nullptr);
        originalFrameRelativeToScreen = {origin, senderView->frame().size};
    }

    auto root = std::make_shared<View>(screen);
    root->setAutoresizingMask(Autoresizing::FlexibleSize);
    setView(root);

    // A table turned a quarter turn: its rows run from left to right, one page per screen width.
    tableView = std::make_shared<TableView>(screen, TableViewStyle::Plain);
    root->addSubview(tableView);
    tableView->setTransform(AffineTransform::rotation(-std::numbers::pi / 2));
    // Set after the rotation, so that the turned table as a whole covers the screen. Setting the
    // frame first would turn a portrait rectangle on its side and leave parts of the screen
    // uncovered.
    tableView->setFrame({0, 0, w, h});
    tableView->setPagingEnabled(true);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    tableView->setSeparatorStyle(TableViewSeparatorStyle::None);
    tableView->setBackgroundColor(Color::clear());
    tableView->setShowsVerticalScrollIndicator(false);
    // Rows are one page width high, so index 2 on a 320 point wide screen gives offset 640 and
    // opens on the third picture. This must agree with heightForRow.
    tableView->setContentOffset({0, w * static_cast<double>(initialIndex)});

    // Lies behind the table and starts transparent; the page fades it in during the opening flight
    // and out again on closing.
    blackMask = std::make_shared<View>(screen);
    blackMask->setBackgroundColor(Color::black());
    blackMask->setAlpha(0);
    blackMask->setAutoresizingMask(Autoresizing::FlexibleSize);
    root->insertSubview(blackMask, 0);

    // The header bar is shared with the pages but not placed on screen: the
    // viewer shows no close or report control of its own.
    const double headerHeight = Tool::DeviceSystemMajorVersion() >= 7 ? 44 : 34;
    headerView = std::make_shared<View>(Rect{0, 18, w, headerHeight});

    auto source = imageDatasource.lock();
    // Only made here: a page adds it to the viewer's view once its opening flight has finished. On
    // a 320 point wide screen, x 85 and width 150 leave equal margins of 85.
    pageControl = std::make_shared<PageControl>(Rect{85, root->frame().size.height - 60, 150, 30});
    pageControl->setBackgroundColor(Color::clear());
    pageControl->setNumberOfPages(source ? static_cast<int>(source->numberImagesForImageViewer(*this)) : 0);
    // Without a data source there is a single picture and nothing to count. The other users' home
    // screen has a data source but gets no dots or header either.
    const bool hidden = !source || dynamic_cast<OtherUsersHomeVC*>(source.get()) != nullptr;
    pageControl->setHidden(hidden);
    headerView->setHidden(hidden);
}

// The data source is held weakly. Without one the viewer has a single row, which cellForRow fills
// from imageURL and the thumbnail's image.
long LumenImageViewer::numberOfRows(TableView&, long) {
    auto source = imageDatasource.lock();
    return source ? source->numberImagesForImageViewer(*this) : 1;
}

// The height of a row is the width of a page, because the table lies on its side.
double LumenImageViewer::heightForRow(TableView&, const IndexPath&) {
    auto root = rootViewController.lock();
    return root ? root->view()->bounds().size.width : Screen::bounds().size.width;
}

// The first block runs only for a newly made cell; a reused one keeps its shared views and
// callbacks, which are the same for every page of this viewer. Whatever differs from picture to
// picture must therefore go through setImageURL below.
std::shared_ptr<TableViewCell> LumenImageViewer::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<LumenImageViewerCell>(table.dequeueReusableCell(kPageIdentifier));
    if (!cell) {
        cell = std::make_shared<LumenImageViewerCell>(TableViewCellStyle::Default, kPageIdentifier);
        // Cancels the table's quarter turn the other way, so the picture stands upright.
        cell->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
        cell->setFrame(Screen::bounds());
        cell->originalFrameRelativeToScreen = originalFrameRelativeToScreen;
        cell->viewController = std::static_pointer_cast<LumenImageViewer>(shared_from_this());
        cell->blackMask = blackMask;
        cell->rootViewController = rootViewController;
        cell->closingBlock = closingBlock;
        cell->openingBlock = openingBlock;
        cell->superView = senderView && senderView->superview() ? senderView->superview()->shared_from_this()
                                                                : std::shared_ptr<View>();
        cell->senderView = senderView;
        cell->headerView = headerView;
        cell->pageControl = pageControl;
        cell->initialIndex = initialIndex;
        cell->statusBarStyle = 0;
        // Must follow the assignments above: it looks in headerView for a close control to
        // connect.
        cell->loadAllRequiredViews();
        cell->setBackgroundColor(Color::clear());
    }
    if (auto source = imageDatasource.lock()) {
        // Follows the row last asked for, so the dots change when the table requests a page.
        pageControl->setCurrentPage(static_cast<int>(indexPath.row));
        cell->setImageURL(source->imageURLAtIndex(indexPath.row, *this),
                          source->imageDefaultAtIndex(indexPath.row, *this), indexPath.row);
    } else {
        cell->setImageURL(imageURL, senderView ? senderView->image() : nullptr, 0);
    }
    return cell;
}

void LumenImageViewer::menuButtonDidTapped(long imageIndex) {
    // Passes null when the view has not been loaded, rather than building it just for this call.
    View* shown = isViewLoaded() ? view().get() : nullptr;
    if (auto source = imageDatasource.lock()) source->menuButtonDidTappedAtIndex(imageIndex, shown);
    if (auto delegate = imageCallBackDelegate.lock()) {
        delegate->menuButtonDidTappedAtIndex(imageIndex, shown, imageURL, *this);
    }
}

// Nothing sets the flag back, so a viewer can be claimed once in its life; reopening goes through
// a new viewer made by didTap.
bool LumenImageViewer::claimClosing() {
    if (closing_) return false;
    closing_ = true;
    return true;
}

// --- The thumbnail set-up ---------------------------------------------------------

namespace {

// The handler holds the image view weakly, since the view holds the recogniser and a strong
// capture would keep both alive for good. The cast in it is sound because the handler is only
// given to this recogniser type. Each call adds a recogniser beside earlier ones, so an image view
// being set up again needs removeImageViewer first.
LumenImageViewerTapGestureRecognizer& addViewerTap(const std::shared_ptr<ImageView>& imageView) {
    imageView->setUserInteractionEnabled(true);
    std::weak_ptr<ImageView> weak = imageView;
    auto tap = std::make_shared<LumenImageViewerTapGestureRecognizer>([weak](GestureRecognizer& g) {
        if (auto view = weak.lock()) didTap(*view, static_cast<LumenImageViewerTapGestureRecognizer&>(g));
    });
    imageView->addGestureRecognizer(tap);
    return *tap;
}

}  // namespace

void setupImageViewer(const std::shared_ptr<ImageView>& imageView) {
    setupImageViewerWithCompletionOnOpen(imageView, {}, {});
}

void setupImageViewerWithCompletionOnOpen(const std::shared_ptr<ImageView>& imageView,
                                          LumenImageViewer::Callback onOpen,
                                          LumenImageViewer::Callback onClose) {
    setupImageViewerWithImageURL(imageView, std::string(), std::move(onOpen), std::move(onClose));
}

void setupImageViewerWithImageURL(const std::shared_ptr<ImageView>& imageView, const std::string& url,
                                  LumenImageViewer::Callback onOpen, LumenImageViewer::Callback onClose) {
    auto& tap = addViewerTap(imageView);
    tap.imageURL = url;
    tap.openingBlock = std::move(onOpen);
    tap.closingBlock = std::move(onClose);
}

void setupImageViewerWithDatasource(const std::shared_ptr<ImageView>& imageView,
                                    const std::shared_ptr<LumenImageViewerDatasource>& datasource,
                                    LumenImageViewer::Callback onOpen, LumenImageViewer::Callback onClose) {
    setupImageViewerWithDatasource(imageView, datasource, 0, std::move(onOpen), std::move(onClose));
}

void setupImageViewerWithDatasource(const std::shared_ptr<ImageView>& imageView,
                                    const std::shared_ptr<LumenImageViewerDatasource>& datasource,
                                    long initialIndex, LumenImageViewer::Callback onOpen,
                                    LumenImageViewer::Callback onClose) {
    auto& tap = addViewerTap(imageView);
    tap.imageDatasource = datasource;
    tap.initialIndex = initialIndex;
    tap.openingBlock = std::move(onOpen);
    tap.closingBlock = std::move(onClose);
}

void setupImageViewerWithDatasource(const std::shared_ptr<ImageView>& imageView,
                                    const std::shared_ptr<LumenImageViewerDatasource>& datasource,
                                    long initialIndex, long indexPathRow, LumenImageViewer::Callback onOpen,
                                    LumenImageViewer::Callback onClose) {
    setupImageViewerWithDatasource(imageView, datasource, initialIndex, std::move(onOpen),
                                   std::move(onClose));
    // didTap reads the tag at the moment of the tap, so changing it later also changes the row the
    // viewer carries.
    imageView->setTag(indexPathRow);
}

void removeImageViewer(ImageView& imageView) {
    // A copy of the list, since the loop removes entries from the image view's own.
    const auto recognizers = imageView.gestureRecognizers();
    for (const auto& recognizer : recognizers) {
        if (!dynamic_cast<TapGestureRecognizer*>(recognizer.get())) continue;
        imageView.removeGestureRecognizer(recognizer.get());
        if (auto* viewerTap = dynamic_cast<LumenImageViewerTapGestureRecognizer*>(recognizer.get())) {
            // Dropping the callbacks releases whatever they captured, even if something still
            // holds the recogniser.
            viewerTap->imageURL.clear();
            viewerTap->openingBlock = nullptr;
            viewerTap->closingBlock = nullptr;
        }
    }
}

// Settings are copied, not moved, so the same recogniser can open the viewer again on the next
// tap. The presentation comes last because it reads these fields while building the view.
void didTap(ImageView& imageView, LumenImageViewerTapGestureRecognizer& sender) {
    if (sender.state() != kGestureRecognized) return;
    auto viewer = LumenImageViewer::init();
    viewer->senderView = std::static_pointer_cast<ImageView>(imageView.shared_from_this());
    viewer->imageURL = sender.imageURL;
    viewer->openingBlock = sender.openingBlock;
    viewer->closingBlock = sender.closingBlock;
    viewer->imageDatasource = sender.imageDatasource;
    viewer->initialIndex = sender.initialIndex;
    viewer->indexPathRow = imageView.tag();
    if (imageView.image()) viewer->presentFromRootViewController();
}

}  // namespace kv

/*
 * Runs pull-to-refresh at the top and load-more at the bottom of a table, and a banner that
 * announces new items. Scroll callbacks enter PullingDelegate, which hands them to the header for
 * negative offsets and to the footer for positive ones; the view goes from Normal to Pulling and,
 * on release, to Loading. The release also calls back into PullingDelegate, which starts the
 * reload and keeps the answer in reloading_, the flag both views consult.
 * dataSourceDidFinishedLoading() must follow to bring views and insets back.
 */
#include "Foundation/PullingDelegate.h"

#include <algorithm>
#include <functional>
#include <numbers>

#include "device/DeviceInfo.h"
#include "foundation/Clock.h"
#include "foundation/DateFormatter.h"
#include "foundation/Format.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Animation.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/Screen.h"
#include "ui/TableView.h"

namespace kv {

namespace {

constexpr double kArrowTurnSeconds = 0.18;
constexpr const char* kPullFontName = "FZLTXHJW--GB1-0";

bool isTablet() {
    return DeviceInfo::current().model.starts_with("iPad");
}

// The status texts by state, header first, then footer.
std::string statusText(int state, bool header) {
    switch (state) {
        case PullingStatePulling:
            return localizedString(header ? "松开即可更新..." : "松开加载更多...");
        case PullingStateLoading:
            return localizedString("加载中...");
        default:
            return localizedString(header ? "下拉即可更新..." : "上拉加载更多...");
    }
}

AffineTransform halfTurn() {
    return AffineTransform::rotation(std::numbers::pi);
}

std::shared_ptr<Label> makePullLabel(const Rect& frame, double fontSize) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(Font::named(kPullFontName, fontSize));
    label->setTextColor(isTablet() ? Color::white() : Color::rgb(87, 108, 137));
    label->setShadowColor(Color::white(0.9));
    label->setShadowOffset({0, 1});
    label->setBackgroundColor(Color::clear());
    label->setTextAlignment(TextAlignment::Center);
    label->setAutoresizingMask(Autoresizing::FlexibleWidth);
    return label;
}

}  // namespace

// One figure serves as the views' height, the drag distance that triggers and the inset held while
// loading, so a change here moves all three. The tablet value is 73 * 1.5.
double pullingThreshold() {
    return isTablet() ? 109.5 : 73;
}

// --- PullingView ---------------------------------------------------------------------------------

std::shared_ptr<PullingView> PullingView::initWithFrame(const Rect& frame, int direction) {
    return std::make_shared<PullingView>(frame, direction);
}

PullingView::PullingView(const Rect& frame, int direction) : View(frame), direction_(direction) {
    const double width = frame.size.width;
    const double labelHeight = isTablet() ? 25 : 20;
    statusLabel_ = makePullLabel(Rect(0, 12, width, labelHeight), 13);
    addSubview(statusLabel_);
    if (isHeader()) {
        lastUpdatedLabel_ = makePullLabel(Rect(0, 12 + labelHeight, width, labelHeight), 12);
        addSubview(lastUpdatedLabel_);
    }

    arrowImage_ = std::make_shared<Layer>();
    ImagePtr arrow = Image::named("blueArrow.png");
    const Size arrowSize = arrow ? arrow->size() : Size{0, 0};
    AnimationTransaction::begin();
    // A layer may animate its property changes by itself; this puts the arrow in place at once
    // instead of letting it grow in.
    AnimationTransaction::setDisableActions(true);
    arrowImage_->setFrame(Rect(20, 0, arrowSize.width, arrowSize.height));
    arrowImage_->setContents(arrow);
    arrowImage_->setContentsGravity(ContentMode::ScaleAspectFit);
    layer()->addSublayer(arrowImage_);
    AnimationTransaction::commit();

    activityIndicatorView_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    activityIndicatorView_->setHidesWhenStopped(true);
    activityIndicatorView_->setCenter({30, statusLabel_->center().y + 8});
    addSubview(activityIndicatorView_);

    // Comes last because setState() uses the label, the arrow and the spinner; it also gives the
    // footer's arrow its first half turn.
    setState(PullingStateNormal);
}

// Puts arrow, spinner and text into the given state inside one transaction. state_ is written
// last, since the Normal case reads the state being left.
void PullingView::setState(int state) {
    AnimationTransaction::begin();
    switch (state) {
        case PullingStatePulling:
            AnimationTransaction::setAnimationDuration(kArrowTurnSeconds);
            // The header's arrow is unturned at rest and turned here; the footer's is the reverse.
            arrowImage_->setAffineTransform(isHeader() ? halfTurn() : AffineTransform::identity());
            break;
        case PullingStateNormal:
            // Coming from Pulling, the arrow is in view and turns back visibly; coming from
            // Loading it is hidden, so it is reset and shown at once, without a turn.
            if (state_ == PullingStatePulling) {
                AnimationTransaction::setAnimationDuration(kArrowTurnSeconds);
            } else {
                AnimationTransaction::setDisableActions(true);
                arrowImage_->setHidden(false);
            }
            arrowImage_->setAffineTransform(isHeader() ? AffineTransform::identity() : halfTurn());
            activityIndicatorView_->stopAnimating();
            break;
        case PullingStateLoading:
            activityIndicatorView_->startAnimating();
            AnimationTransaction::setDisableActions(true);
            arrowImage_->setHidden(true);
            break;
        default:
            break;
    }
    statusLabel_->setText(statusText(state, isHeader()));
    AnimationTransaction::commit();
    state_ = state;
}

void PullingView::pullingViewLastUpdatedDate() {
    if (!lastUpdatedLabel_) return;
    std::optional<Date> date = delegate_ ? delegate_->pullingViewDataSourceLastUpdated(*this) : std::nullopt;
    if (!date) return;
    // The formatter's zh_CN locale gives the morning and afternoon symbols 上午 and 下午.
    const DateFormatter formatter("yyyy年MM月dd日 ahh:mm");
    const std::string text = format(localizedString("最近一次更新: %@"), formatter.string(*date));
    lastUpdatedLabel_->setText(text);
    auto defaults = UserDefaults::standard();
    defaults->setObject(Value(text), kPullingViewLastRefreshKey);
    defaults->synchronize();
}

bool PullingView::delegateIsLoading() {
    return delegate_ && delegate_->pullingViewDataSourceIsLoading(*this);
}

// Holds one edge open by the threshold so that the list can rest with the view in sight. The
// table's own insets come back later from the copy PullingDelegate took.
void PullingView::showLoadingInset(ScrollView& scrollView) {
    const double t = pullingThreshold();
    scrollView.setContentInset(isHeader() ? EdgeInsets{t, 0, 0, 0} : EdgeInsets{0, 0, t, 0});
}

void PullingView::pullingViewDidScroll(ScrollView& scrollView) {
    // Checked before the drag test: while loading, the inset is set again on a scroll whether or
    // not a finger is down.
    if (state_ == PullingStateLoading) {
        showLoadingInset(scrollView);
        return;
    }
    if (!scrollView.isDragging()) return;
    const double t = pullingThreshold();
    const double y = scrollView.contentOffset().y;
    const bool loading = delegateIsLoading();
    if (isHeader()) {
        // With a threshold of 73, an offset of -80 gives Pulling and going back to -50 gives
        // Normal; exactly -73 changes nothing either way.
        if (state_ == PullingStatePulling && y > -t && y < 0 && !loading) {
            setState(PullingStateNormal);
        } else if (state_ == PullingStateNormal && y < -t && !loading) {
            setState(PullingStatePulling);
        }
    } else {
        const double bottom = y + scrollView.bounds().size.height;
        // For content 1000 high in a view of 400, end is 1073: offset 680 puts the bottom edge at
        // 1080 and gives Pulling, 660 puts it at 1060 and gives Normal.
        const double end = scrollView.contentSize().height + t;
        if (state_ == PullingStatePulling && bottom < end && y > 0 && !loading) {
            setState(PullingStateNormal);
        } else if (state_ == PullingStateNormal && bottom > end && !loading) {
            setState(PullingStatePulling);
        }
    }
    if (scrollView.contentInset().bottom != 0) scrollView.setContentInset({});
}

void PullingView::pullingViewDidEndDragging(ScrollView& scrollView) {
    const double t = pullingThreshold();
    const double y = scrollView.contentOffset().y;
    const bool past =
        isHeader() ? y <= -t : y + scrollView.bounds().size.height > scrollView.contentSize().height + t;
    // The loading question comes before the trigger, which may set the flag it reads; a pull while
    // either view is loading ends here.
    if (delegateIsLoading() || !past) return;
    if (delegate_) delegate_->pullingViewDidTriggerRefresh(*this, direction_);
    setState(PullingStateLoading);
    View::animate(0.2, [&] { showLoadingInset(scrollView); });
}

void PullingView::pullingViewDataSourceDidFinishedLoading(ScrollView& scrollView,
                                                          const EdgeInsets& originalEdgeInsets) {
    // Normal first: the scroll the inset change causes must not put the loading inset back.
    setState(PullingStateNormal);
    View::animate(0.3, [&] { scrollView.setContentInset(originalEdgeInsets); });
    // A list still springing towards the loading inset would stop there; bring it into the new range.
    if (!scrollView.isDragging()) {
        // With original insets of 0, a list held at -73 by the header is brought back to 0.
        const Point resting = scrollView.clampedContentOffset(scrollView.contentOffset());
        if (resting != scrollView.contentOffset()) scrollView.setContentOffset(resting, true);
    }
}

// --- PullingDelegate -----------------------------------------------------------------------------

std::shared_ptr<PullingDelegate> PullingDelegate::initWithTableView(
    const std::shared_ptr<TableView>& tableView, int direction) {
    return std::make_shared<PullingDelegate>(tableView, direction);
}

PullingDelegate::PullingDelegate(const std::shared_ptr<TableView>& tableView, int direction)
    : tableView_(tableView), direction_(direction) {
    // Taken once, before any loading inset is set; an inset the table gets later is not the one
    // restored.
    if (tableView) originalEdgeInsets_ = tableView->contentInset();
    initPullingView();
}

PullingDelegate::~PullingDelegate() {
    // The views live on in the table; they must not call back into a gone controller.
    if (headerView_) headerView_->setDelegate(nullptr);
    if (footerView_) footerView_->setDelegate(nullptr);
}

void PullingDelegate::initPullingView() {
    auto table = tableView_.lock();
    if (!table) return;
    const double t = pullingThreshold();
    const double width = table->bounds().size.width;
    // direction_ 0 makes both views, 1 the header, 2 the footer. The views count differently: 0 is
    // a header and 1 a footer, and that number goes on to reloadWithPullingType().
    if (direction_ == 0 || direction_ == 1) {
        headerView_ = PullingView::initWithFrame(Rect(0, -t, width, t), 0);
        // Only the horizontal part of the table's resizing: a header that grew with the table's
        // height (a keyboard shrinks it, then gives the height back) would lie over the first rows
        // and take their taps.
        const auto horizontal =
            static_cast<unsigned>(Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleWidth |
                                  Autoresizing::FlexibleRightMargin);
        headerView_->setAutoresizingMask(
            static_cast<Autoresizing>(static_cast<unsigned>(table->autoresizingMask()) & horizontal));
        // Set before the date is asked for below: without a delegate the header gets no date.
        headerView_->setDelegate(this);
        table->addSubview(headerView_);
        headerView_->pullingViewLastUpdatedDate();
    }
    if (direction_ == 0 || direction_ == 2) {
        footerView_ = PullingView::initWithFrame(Rect(0, footerY(), width, t), 1);
        footerView_->setDelegate(this);
        table->addSubview(footerView_);
    }
}

double PullingDelegate::footerY() const {
    auto table = tableView_.lock();
    if (!table) return 0;
    // The footer sits below the content, or below the visible area when the rows do not fill it:
    // 300 of content in a view of 480 gives 480.
    return std::max(table->contentSize().height, table->bounds().size.height);
}

void PullingDelegate::updatePullingViewFrame() {
    if (!footerView_) return;
    Rect frame = footerView_->frame();
    const double y = footerY();
    if (frame.origin.y != y) {
        frame.origin.y = y;
        footerView_->setFrame(frame);
    }
}

void PullingDelegate::scrollViewDidScroll(ScrollView& scrollView) {
    const double y = scrollView.contentOffset().y;
    if (y < 0) {
        if (headerView_) headerView_->pullingViewDidScroll(scrollView);
    } else if (y > 0) {
        if (footerView_) footerView_->pullingViewDidScroll(scrollView);
    }
    updatePullingViewFrame();
}

void PullingDelegate::scrollViewDidEndDragging(ScrollView& scrollView, bool /*willDecelerate*/) {
    const double t = pullingThreshold();
    const double y = scrollView.contentOffset().y;
    // A first filter only: for a long list the footer's own check against the content end decides,
    // while for a short one y > t means the footer was pulled fully into sight.
    if (y < -t) {
        if (headerView_) headerView_->pullingViewDidEndDragging(scrollView);
    } else if (y > t) {
        if (footerView_) footerView_->pullingViewDidEndDragging(scrollView);
    }
}

void PullingDelegate::dataSourceDidFinishedLoading() {
    // The flag falls first, so that a scroll caused by the inset change below finds no load
    // running. The table should hold its new rows by now, since the footer's place is measured
    // from the content height.
    reloading_ = false;
    updatePullingViewFrame();
    auto table = tableView_.lock();
    if (!table) return;
    if (headerView_) headerView_->pullingViewDataSourceDidFinishedLoading(*table, originalEdgeInsets_);
    if (footerView_) footerView_->pullingViewDataSourceDidFinishedLoading(*table, originalEdgeInsets_);
}

void PullingDelegate::pullingViewDidTriggerRefresh(PullingView& /*view*/, int direction) {
    if (!delegate_) return;
    if (direction == 0) {
        // The date is that of the pull, not of the data's arrival: it is stamped before the reload
        // starts.
        if (headerView_) headerView_->pullingViewLastUpdatedDate();
        // The delegate's answer becomes the flag: true blocks further pulls on both views until
        // dataSourceDidFinishedLoading().
        reloading_ = delegate_->reloadWithPullingType(0);
    } else if (direction == 1) {
        reloading_ = delegate_->reloadWithPullingType(1);
    }
}

bool PullingDelegate::pullingViewDataSourceIsLoading(PullingView& /*view*/) {
    return reloading_;
}

std::optional<Date> PullingDelegate::pullingViewDataSourceLastUpdated(PullingView& /*view*/) {
    return now();
}

// barView_ is kept and passed in again, so later calls only change its count. The slide starts two
// seconds later, and the weak pointer lets the controller go meanwhile.
void PullingDelegate::displayView(const std::shared_ptr<View>& view, const Value& newNum) {
    barView_ = showNewSharesBanner(barView_, view, newNum);
    std::weak_ptr<PullingDelegate> weak = weak_from_this();
    RunLoop::main().performAfter(2.0, [weak] {
        if (auto self = weak.lock()) self->updateUI();
    });
}

void PullingDelegate::updateUI() {
    slideNewSharesBanner(barView_);
}

// --- The new-shares banner -----------------------------------------------------------------------

namespace {
constexpr long kBannerLabelTag = 100;
// Minus the banner's height, so its lower edge rests at 0.
constexpr double kBannerHiddenY = -40;
constexpr double kBannerShownY = 5;
}  // namespace

// Makes the banner on the first call and later only renews its count; the caller must keep the
// returned pointer and pass it in again, or a second banner is made. Showing it is left to
// slideNewSharesBanner().
std::shared_ptr<ImageView> showNewSharesBanner(std::shared_ptr<ImageView> banner,
                                               const std::shared_ptr<View>& host, const Value& newNum) {
    if (!banner) {
        ImagePtr background = Image::named("timeline_new_status_background");
        banner = std::make_shared<ImageView>(background ? background->stretchable(5, 5) : nullptr);
        banner->setFrame(Rect(5, kBannerHiddenY, 310, 40));
        // Parked above the list, out of sight, until it slides in.
        banner->setHidden(true);
        if (host) host->addSubview(banner);
        auto label = std::make_shared<Label>(Rect(0, 0, 0, 0));
        label->setTag(kBannerLabelTag);
        label->setFont(Font::named(kPullFontName, 16));
        label->setTextColor(Color::rgb(126, 158, 46));
        label->setBackgroundColor(Color::clear());
        banner->addSubview(label);
    }
    if (auto label = std::dynamic_pointer_cast<Label>(banner->viewWithTag(kBannerLabelTag))) {
        // A missing count reads as 0; a count of 12 gives 新增12条分享.
        const std::string count = newNum.isNil() || newNum.isNull() ? "0" : newNum.stringValue();
        label->setText(format("新增%@条分享", count));
        label->sizeToFit();
        const Rect b = banner->bounds();
        label->setCenter({b.midX(), b.midY()});
    }
    return banner;
}

namespace {

// Moves the banner to `y` (its model frame: an animation shows the way there).
void moveBannerTo(const std::weak_ptr<ImageView>& weak, double y) {
    if (auto view = weak.lock()) {
        Rect frame = view->frame();
        frame.origin.y = y;
        view->setFrame(frame);
    }
}

// After `delay`, the banner goes up out of sight and hides there.
void leaveAfter(const std::weak_ptr<ImageView>& weak, double delay) {
    View::animate(
        0.6, delay, AnimationOptions::None, [weak] { moveBannerTo(weak, kBannerHiddenY); },
        [weak](bool finished) {
            auto view = weak.lock();
            // A banner slid in again meanwhile has y 5 in its frame and stays visible.
            if (finished && view && view->frame().origin.y == kBannerHiddenY) view->setHidden(true);
        });
}

}  // namespace

void slideNewSharesBanner(const std::shared_ptr<ImageView>& banner) {
    if (!banner) return;
    banner->setHidden(false);
    std::weak_ptr<ImageView> weak = banner;
    // Down in 0.6 s, one second still, up in 0.6 s: 2.2 s in all. The first completion ignores its
    // flag, so the banner leaves even after a broken-off slide.
    View::animate(
        0.6, [weak] { moveBannerTo(weak, kBannerShownY); }, [weak](bool) { leaveAfter(weak, 1.0); });
}

// For a banner already in its shown place; the 1.6 s wait and the 0.6 s exit make the same 2.2 s.
void leaveNewSharesBanner(const std::shared_ptr<ImageView>& banner) {
    // It stands through a 0.6 s pause and one second more before it goes: an
    // animation that changes nothing would end at once and cut that pause.
    if (banner) leaveAfter(banner, 0.6 + 1.0);
}

}  // namespace kv

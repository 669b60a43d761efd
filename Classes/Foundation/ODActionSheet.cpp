/*
 * Builds action sheets that show a strip of tappable icons above their buttons. A factory method
 * makes the sheet, its headline and the scrolling strip, but no cells; these are fetched from the
 * icon delegate at each showing, through reloadData or reloadNewData, which share clearAndCount
 * and placeCell. A tap runs actionForItem, which informs the delegate and then dismisses the
 * sheet. The delegate is held as a plain pointer that the sheet does not own, so it has to stay
 * valid while the sheet can be shown or tapped.
 */
#include "Foundation/ODActionSheet.h"

#include "ui/Image.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace {

const char* const kCaptionFont = "FZLTXHJW--GB1-0";
constexpr double kPageWidth = 320;
// Three columns by three rows in reloadData; the page control is created from one item more than
// this.
constexpr long kIconsPerPage = 9;

// A title made of blank lines gives the sheet height without visible text, and the icon strip is
// laid over that space. The count must not be negative, as the cast would turn it into a huge
// length.
std::string lineFeeds(int count) {
    return std::string(static_cast<std::size_t>(count), '\n');
}

Color captionGrey() {
    return Color(0.2, 0.2, 0.2, 1);
}

// Common look of both cell kinds. The rounded corners need clipsToBounds, or the image would still
// be drawn square.
void styleCell(View& cell, ImageView& icon, Label& caption) {
    cell.setBackgroundColor(Color::clear());
    icon.setBackgroundColor(Color::clear());
    icon.layer()->setCornerRadius(8);
    icon.setClipsToBounds(true);
    caption.setBackgroundColor(Color::clear());
    caption.setTextAlignment(TextAlignment::Center);
    caption.setFont(Font::named(kCaptionFont, 12));
    caption.setTextColor(captionGrey());
    caption.setShadowColor(Color::black());
    caption.setShadowOffset({0, 0.5});
}

}  // namespace

ODActionSheet::ODActionSheet(std::string title, std::optional<std::string> cancelButtonTitle,
                             std::optional<std::string> destructiveButtonTitle,
                             std::vector<std::string> otherButtonTitles)
    : ActionSheet(std::move(title), {}, std::move(cancelButtonTitle), std::move(destructiveButtonTitle),
                  std::move(otherButtonTitles)) {}

ODActionSheet::~ODActionSheet() {
    iconDelegate_ = nullptr;
    // The strip may be held elsewhere and outlive the sheet; clearing its plain back pointer keeps
    // it from calling a destroyed object.
    if (scrollView_) scrollView_->setDelegate(nullptr);
}

// Creates the strip but does not add it to the sheet; the factory does that after the headline.
// The frame is provisional, since the reload methods replace it for small item counts.
void ODActionSheet::setUpStrip(const Rect& frame, const Color& background) {
    scrollView_ = std::make_shared<ScrollView>();
    scrollView_->setFrame(frame);
    scrollView_->setPagingEnabled(true);
    scrollView_->setBackgroundColor(background);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setDelegate(this);
    scrollView_->setScrollEnabled(true);
    scrollView_->setBounces(false);
}

std::shared_ptr<ODActionSheet> ODActionSheet::initwithIconSheetDelegate(
    ODActionSheetDelegate* delegate, std::int32_t itemCount,
    std::optional<std::string> destructiveButtonTitle, std::optional<std::string> cancelButtonTitle,
    std::optional<std::string> otherButtonTitles) {
    // itemCount only sizes the sheet before it is shown. Five items give 2 rows, hence 6 + 5 = 11
    // line feeds and a strip 260 high; reloadData later asks the delegate for the real count.
    const int rows = itemCount <= 3 ? 1 : itemCount <= 6 ? 2 : 3;
    std::vector<std::string> others;
    if (otherButtonTitles) others.push_back(*otherButtonTitles);
    auto sheet = std::make_shared<ODActionSheet>(lineFeeds(6 + 5 * (rows - 1)), std::move(cancelButtonTitle),
                                                 std::move(destructiveButtonTitle), std::move(others));
    sheet->setActionSheetStyle(ActionSheetStyle::BlackTranslucent);
    sheet->iconDelegate_ = delegate;

    sheet->setUpStrip({0, 5, kPageWidth, 130.0 * rows}, Color::clear());
    auto headline = std::make_shared<Label>(Rect(20, 0, 80, 50));
    headline->setText("转发到");
    headline->setBackgroundColor(Color::clear());
    headline->setTag(kHeadlineTag);
    sheet->addSubview(headline);
    sheet->addSubview(sheet->scrollView_);

    // Nine items fill one page, so the page control starts at ten. Its page count stays 0 until
    // reloadData sets it.
    if (itemCount >= 10) {
        sheet->pageControl_ = std::make_shared<PageControl>();
        sheet->pageControl_->setFrame({0, 105.0 * rows, 0, 20});
        sheet->pageControl_->setNumberOfPages(0);
        sheet->pageControl_->setCurrentPage(0);
        // The sheet owns the control and the control owns this block, so a strong capture would
        // keep both alive forever.
        std::weak_ptr<View> weak = sheet;
        sheet->pageControl_->addTarget(
            [weak](Control& sender) {
                if (auto self = std::static_pointer_cast<ODActionSheet>(weak.lock()))
                    self->changePage(sender);
            },
            ControlEvents::ValueChanged);
        sheet->addSubview(sheet->pageControl_);
    }
    // A negative count is clamped first, because as size_t it would be enormous and reserve would
    // throw.
    sheet->items_.reserve(static_cast<std::size_t>(itemCount > 0 ? itemCount : 0));
    return sheet;
}

std::shared_ptr<ODActionSheet> ODActionSheet::initwithIconSheetDelegate(ODActionSheetDelegate* delegate,
                                                                        std::int32_t itemCount) {
    return initwithIconSheetDelegate(delegate, itemCount, std::string("Cancel"), std::nullopt, std::nullopt);
}

std::shared_ptr<ODActionSheet> ODActionSheet::initwithNewIconSheetDelegate(
    ODActionSheetDelegate* delegate, std::int32_t itemCount, const std::string& kindWord,
    std::optional<std::string> cancelButtonTitle, std::optional<std::string> otherButtonTitles) {
    // Four items fit one row here. Six items give 2 rows, 12 line feeds and a strip 260 high. This
    // variant makes no page control, so scrollViewDidScroll and changePage have nothing to do for
    // it.
    const int rows = itemCount <= 4 ? 1 : itemCount <= 8 ? 2 : 4;
    std::vector<std::string> others;
    if (otherButtonTitles) others.push_back(*otherButtonTitles);
    auto sheet = std::make_shared<ODActionSheet>(lineFeeds(6 * rows), std::move(cancelButtonTitle),
                                                 std::nullopt, std::move(others));
    sheet->setActionSheetStyle(ActionSheetStyle::BlackTranslucent);
    sheet->iconDelegate_ = delegate;

    sheet->setUpStrip({10, 40, 300, 130.0 * rows}, Color::rgb(250, 250, 250));
    auto headline = std::make_shared<Label>(Rect(10, 0, 320, 40));
    headline->setBackgroundColor(Color::clear());
    headline->setFont(Font::named(kCaptionFont, 12));
    headline->setTextColor(captionGrey());
    headline->setTextAlignment(TextAlignment::Center);
    headline->setTag(kHeadlineTag);
    // Only the exact word "inteStr" selects the invitation headline; any other word gets the
    // sharing one.
    headline->setText(kindWord == "inteStr" ? "邀请好友" : "转发这条成功分享");
    sheet->addSubview(headline);
    sheet->addSubview(sheet->scrollView_);
    return sheet;
}

// No strip is made, so clearAndCount returns 0 and showing the sheet places no icons.
std::shared_ptr<ODActionSheet> ODActionSheet::initWithFrame(const Rect& frame) {
    auto sheet = std::make_shared<ODActionSheet>(std::string());
    sheet->setFrame(frame);
    return sheet;
}

// Finds the headline by its tag, so a sheet from initWithFrame, which has none, just stores the
// flag. The frame is widened to 320 so that centring works across the page.
void ODActionSheet::setIsSuccessShare(bool on) {
    isSuccessShare_ = on;
    if (auto headline = viewWithTag(kHeadlineTag)) {
        headline->setFrame({0, 0, 320, 40});
        if (auto label = std::dynamic_pointer_cast<Label>(headline))
            label->setTextAlignment(TextAlignment::Center);
    }
}

// Cells are fetched anew at each showing, so a change in the delegate's items appears the next
// time the sheet is opened.
void ODActionSheet::showInView(View& view) {
    ActionSheet::showInView(view);
    reloadData();
}

// The counterpart of showInView for the layout of reloadNewData. Nothing on the sheet records
// which factory made it, so the caller has to choose the matching method.
void ODActionSheet::showNewInView(View& view) {
    ActionSheet::showInView(view);
    reloadNewData();
}

// Old cells are removed before the delegate is asked, so a sheet shown twice does not stack them.
// A missing delegate or strip, or a count below 1, gives 0, and both reload methods stop on that
// before touching the strip.
std::int32_t ODActionSheet::clearAndCount() {
    for (const auto& cell : items_) cell->removeFromSuperview();
    items_.clear();
    if (!iconDelegate_ || !scrollView_) return 0;
    const std::int32_t n = iconDelegate_->numberOfItemsInActionSheet();
    return n < 1 ? 0 : n;
}

void ODActionSheet::placeCell(long i, Point centre) {
    auto cell = iconDelegate_->cellForActionAtIndex(i);
    // A missing cell is skipped, and its place stays empty because positions follow from the index
    // and not from the number of cells placed.
    if (!cell) return;
    cell->setCenter({static_cast<float>(centre.x), static_cast<float>(centre.y)});
    scrollView_->addSubview(cell);
    // Weak for the same reason as in the page control: the sheet holds the cell and the cell holds
    // this block. The cast back is valid because the pointer was taken from this sheet.
    std::weak_ptr<View> weak = weak_from_this();
    cell->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& sender) {
        if (auto self = std::static_pointer_cast<ODActionSheet>(weak.lock())) self->actionForItem(sender);
    }));
    items_.push_back(cell);
}

// Lays the cells out in pages of three columns. The frame has to be settled before w and h are
// read, since the cell centres derive from them.
void ODActionSheet::reloadData() {
    const std::int32_t n = clearAndCount();
    if (n == 0) return;
    // d is twice the number of rows, so (2 * row + 1) * h / d is the middle of a row. With 5 items
    // h is 170 and d is 4, which puts the rows at 42.5 - 10 = 32.5 and 127.5 - 10 = 117.5.
    double d = 6;
    if (n <= 3) {
        setTitle(lineFeeds(6));
        scrollView_->setFrame({0, 40, kPageWidth, 105});
        d = 2;
    } else if (n <= 6) {
        setTitle(lineFeeds(12));
        scrollView_->setFrame({0, 40, kPageWidth, 170});
        d = 4;
    }
    // Twelve items give 12 / 9 + 1 = 2 pages and a content width of 640.
    const long pages = n / kIconsPerPage + 1;
    const double w = scrollView_->frame().size.width;
    const double h = scrollView_->frame().size.height;
    scrollView_->setContentSize({static_cast<double>(pages) * kPageWidth, h});
    if (pageControl_) {
        pageControl_->setNumberOfPages(static_cast<int>(pages));
        pageControl_->setCurrentPage(0);
    }
    for (long i = 0; i < n; ++i) {
        const long page = i / kIconsPerPage;
        const long slot = i % kIconsPerPage;
        const long row = slot / 3;
        const long column = slot % 3;
        // Item 10 falls on page 1, slot 1, so row 0 and column 1: its centre is at x = 320 + 3 *
        // 320 / 6 - 12 = 468.
        placeCell(i,
                  {static_cast<double>(page) * kPageWidth + static_cast<double>(2 * column + 1) * w / 6 - 12,
                   static_cast<double>(2 * row + 1) * h / d - 10});
    }
}

// The layout for sheets from initwithNewIconSheetDelegate: columns stand a quarter of the strip's
// width apart, starting at 20, and d is again twice the row count.
void ODActionSheet::reloadNewData() {
    const std::int32_t n = clearAndCount();
    if (n == 0) return;
    double d = 8;
    if (n <= 4) {
        setTitle(lineFeeds(6));
        scrollView_->setFrame({9, 40, 302, 87});
        d = 2;
    } else if (n <= 8) {
        setTitle(lineFeeds(12));
        scrollView_->setFrame({10, 40, 300, 210});
        d = 4;
    }
    const long pages = n / kIconsPerPage + 1;
    const double w = scrollView_->frame().size.width;
    const double h = scrollView_->frame().size.height;
    scrollView_->setContentSize({static_cast<double>(pages) * kPageWidth, h});
    for (long i = 0; i < n; ++i) {
        const long slot = i % kIconsPerPage;
        const long row = slot / 5;
        const long column = slot % 5;
        // With 8 items the strip is 300 by 210. Item 6 is in row 1, column 1, so x = 75 + 20 = 95
        // and y = 3 * 210 / 4 - 10 = 147.5.
        const float x = static_cast<float>(column) * static_cast<float>(w * 0.25) + 20;
        placeCell(i, {x, static_cast<double>(2 * row + 1) * h / d - 10});
    }
}

void ODActionSheet::scrollViewDidScroll(ScrollView& scrollView) {
    // The cast cuts off the fraction, so an offset of 300 still counts as page 0 and the dot moves
    // on when 320 is reached.
    if (pageControl_)
        pageControl_->setCurrentPage(static_cast<int>(scrollView.contentOffset().x / kPageWidth));
}

// The reverse of scrollViewDidScroll: choosing page 2 scrolls the strip to x = 640, animated.
void ODActionSheet::changePage(Control& /*sender*/) {
    if (pageControl_ && scrollView_)
        scrollView_->setContentOffset({pageControl_->currentPage() * kPageWidth, 0}, true);
}

void ODActionSheet::actionForItem(GestureRecognizer& recognizer) {
    // The tapped view must be an IconCellIndex; a cell of another type is ignored and the sheet
    // stays open. placeCell does not set the index, so it has to be on the cell already when the
    // delegate hands it over.
    auto* cell = dynamic_cast<IconCellIndex*>(recognizer.view());
    if (!cell) return;
    const long index = cell->index;
    // The delegate may let go of the sheet; it is dismissed afterwards.
    auto keep = shared_from_this();
    if (iconDelegate_) iconDelegate_->DidTapOnItemAtIndex(index);
    // The sheet is dismissed with button index 0 whichever icon was tapped; the icon's own index
    // goes only to DidTapOnItemAtIndex.
    dismissWithClickedButtonIndex(0, true);
}

// Of this frame only the size matters on a sheet, because placeCell sets the centre. Image, text
// and index are left for the caller to fill in.
std::shared_ptr<ODActionSheetCell> ODActionSheetCell::init() {
    auto cell = std::make_shared<ODActionSheetCell>();
    cell->setFrame({0, 0, 50, 70});
    cell->iconView = std::make_shared<ImageView>(Rect(21, 10, 32, 32));
    cell->titleLabel = std::make_shared<Label>(Rect(0, 55, 70, 13));
    styleCell(*cell, *cell->iconView, *cell->titleLabel);
    cell->addSubview(cell->iconView);
    cell->addSubview(cell->titleLabel);
    return cell;
}

// The icon and caption positions are fixed and do not follow the given frame; the caption ends at
// 75 + 20 = 95, so a frame of that height holds both.
std::shared_ptr<AlerkCellView> AlerkCellView::initWithImageName(const std::string& imageName,
                                                                const std::string& laberName,
                                                                const Rect& frame) {
    auto cell = std::make_shared<AlerkCellView>();
    cell->setFrame(frame);
    cell->iconView = std::make_shared<ImageView>(Rect(21, 30, 32, 32));
    cell->iconView->setImage(Image::named(imageName));
    cell->titleLabel = std::make_shared<Label>(Rect(0, 75, 70, 20));
    cell->titleLabel->setText(laberName);
    styleCell(*cell, *cell->iconView, *cell->titleLabel);
    cell->addSubview(cell->iconView);
    cell->addSubview(cell->titleLabel);
    return cell;
}

}  // namespace kv

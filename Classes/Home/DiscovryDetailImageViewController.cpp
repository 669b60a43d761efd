/*
 * Lays an article's pictures out side by side in a paged scroll view, each in an inner scroll view
 * with its caption below, and keeps the title at the shown page over the page count. The pages are
 * built once, as the view loads, so the model and the type have to be set before that. The pager
 * and the inner pages share one delegate, so the scroll callback first has to tell which of them
 * moved.
 */
#include "Home/DiscovryDetailImageViewController.h"

#include "foundation/Format.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextLayout.h"

namespace kv {

DiscovryDetailImageViewController::~DiscovryDetailImageViewController() {
    // The scroll views hold this object as a plain delegate pointer and may outlive it, so each is
    // told to forget it. The pager is null when the view was never loaded.
    if (pager) pager->setDelegate(nullptr);
    for (const auto& page : inner_) page->setDelegate(nullptr);
}

void DiscovryDetailImageViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    pages_.clear();
    if (detailModel && detailModel->infoImgs.isArray()) {
        const Array& all = detailModel->infoImgs.asArray();
        // Type "0" leaves the head picture out; with one picture nothing is left, and nothing breaks.
        for (std::size_t i = type_ == "0" ? 1 : 0; i < all.size(); ++i) pages_.push_back(all[i]);
    }
    setTitle(pages_.empty() ? std::string() : kv::format("1/%ld", static_cast<long>(pages_.size())));
    view()->setBackgroundColor(Color::black());
    const Rect bounds = view()->bounds();
    pager = std::make_shared<ScrollView>(bounds);
    pager->setBackgroundColor(Color::clear());
    pager->setPagingEnabled(true);
    pager->setTag(10001);
    pager->setDelegate(this);
    pager->setContentSize(Size{bounds.size.width * static_cast<double>(pages_.size()), bounds.size.height});
    view()->addSubview(pager);
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        const std::string caption = pages_[i]["imgDetail"].stringValue();
        // Measured with the label's own font and 300-point width, so the label below is as tall as
        // its wrapped text.
        const double h = measureText(caption, Font::system(14), Size{300, kTextUnbounded}).height;
        auto page = std::make_shared<ScrollView>(Rect{320.0 * static_cast<double>(i), 0, bounds.size.width, h + 640});
        page->setBackgroundColor(Color::clear());
        page->setPagingEnabled(true);
        page->setDelegate(this);
        page->setContentSize(Size{bounds.size.width, h + 320});
        auto picture = std::make_shared<ImageView>(Rect{0, 40, 320, 300});
        picture->setContentMode(ContentMode::ScaleAspectFit);
        setImageWithURL(picture, pages_[i]["imgUrl"].stringValue(), Image::named("image_home_bannerdefault"));
        page->addSubview(picture);
        auto label = std::make_shared<Label>(Rect{12, 360, 300, h});
        label->setText(caption);
        label->setTextColor(Color::white());
        label->setFont(Font::system(14));
        label->setNumberOfLines(0);
        label->setLineBreakMode(LineBreakMode::WordWrap);
        page->addSubview(label);
        pager->addSubview(page);
        inner_.push_back(page);
    }
}

void DiscovryDetailImageViewController::scrollViewDidScroll(ScrollView& scrollView) {
    // Only the outer pager tells the page; a caption scrolled inside a page does not.
    if (&scrollView != pager.get() || pages_.empty()) return;
    // The casts cut the offset to whole points and the division to whole pages: 319 gives page 1,
    // 320 gives 2. With three pages an overscroll to 960 gives 4, which the minimum holds at 3.
    const long page = static_cast<long>(scrollView.contentOffset().x) / 320 + 1;
    setTitle(kv::format("%ld/%ld", std::min(page, static_cast<long>(pages_.size())), static_cast<long>(pages_.size())));
}

}  // namespace kv

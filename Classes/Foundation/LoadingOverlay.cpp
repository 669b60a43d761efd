/*
 * Puts the loading page on progress overlays and swaps its text or takes it off again. Once
 * installed, the init hook calls drawKVBird for an overlay and then sets its two label fonts. The
 * later helpers keep no pointers: they find the page and its label again by the two tags, so both
 * tags must stay distinct and unused by other views of the overlay.
 */
#include "Foundation/LoadingOverlay.h"

#include <memory>
#include <vector>

#include "Foundation/CUserInfoDTO.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ProgressOverlay.h"

namespace kv {

namespace {

constexpr char kClientFont[] = "FZLTXHJW--GB1-0";
// Marks the page among the overlay's views, and its "   加载中..." on the page.
constexpr long kLoadingPageTag = 0x4B564C50;
constexpr long kLoadingLabelTag = 0x4b564c;

// Read anew for each page drawn, so the type must be in the session cache before the overlay is
// made. Without a cache the ordinary layout applies.
bool detailLayout() {
    auto cache = CUserInfoDTO::instance();
    return cache && cache->getLoadviewType().stringValue() == "4";
}

}  // namespace

void drawKVBird(ProgressOverlay& overlay) {
    const Rect frame = overlay.frame();
    auto panel = std::make_shared<View>(Rect(0, 0, 320, frame.size.height + 60));
    panel->setBackgroundColor(Color::rgb(245, 240, 235));
    panel->setUserInteractionEnabled(false);
    panel->setTag(kLoadingPageTag);
    overlay.insertSubview(panel, 0);

    const Point c = overlay.center();
    const bool detail = detailLayout();
    // With the centre at y 240 the ordinary mascot spans 142 to 222 with its text at 235; the
    // detail one spans 195 to 275 with its text at 285.
    auto mascot = std::make_shared<ImageView>(detail ? Rect(c.x - 40, c.y - 45, 80, 80)
                                                     : Rect(c.x - 40, c.y - 98, 80, 80));
    mascot->setAnimationImages({Image::named("img_loadview_bear3"), Image::named("img_loadview_bear4")});
    mascot->setAnimationDuration(0.2);
    mascot->setAnimationRepeatCount(0);
    mascot->startAnimating();

    auto label = std::make_shared<Label>(detail ? Rect(0, c.y + 45, 320, 20) : Rect(0, c.y - 5, 320, 20));
    label->setText("   加载中...");
    label->setTextColor(Color::rgb(153, 153, 153));
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(Font::named(kClientFont, 14));
    label->setBackgroundColor(Color::clear());
    label->setTag(kLoadingLabelTag);

    panel->addSubview(mascot);
    panel->addSubview(label);
}

void removeLoadingPage(ProgressOverlay& overlay) {
    // Iterates over a copy, because removing a view changes the overlay's own list during the
    // loop.
    for (const auto& view : std::vector<std::shared_ptr<View>>(overlay.subviews())) {
        if (view->tag() == kLoadingPageTag) view->removeFromSuperview();
    }
}

bool hasLoadingPage(const ProgressOverlay& overlay) {
    for (const auto& view : overlay.subviews()) {
        if (view->tag() == kLoadingPageTag) return true;
    }
    return false;
}

void installLoadingOverlay() {
    ProgressOverlay::setInitHook([](ProgressOverlay& overlay) {
        drawKVBird(overlay);
        overlay.setLabelFont(Font::named(kClientFont, 16));
        overlay.setDetailsLabelFont(Font::named(kClientFont, 12));
    });
}

void uninstallLoadingOverlay() {
    ProgressOverlay::setInitHook(nullptr);
}

void setLoadingPageText(ProgressOverlay& overlay, const std::string& text) {
    // The label is a child of the page, so after removeLoadingPage the lookup fails and the text
    // goes to the overlay's own label.
    if (auto label = std::dynamic_pointer_cast<Label>(overlay.viewWithTag(kLoadingLabelTag))) {
        label->setText(text);
        overlay.setLabelText("");
        return;
    }
    overlay.setLabelText(text);
}

}  // namespace kv

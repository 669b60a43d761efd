// The client's loading page on every progress overlay: a light beige panel
// with the animated mascot and "   加载中...", drawn under the overlay's own
// indicator and labels, and the client's label fonts. Detail screens set the
// session cache's load-view type "4" first, which places the page lower.
#pragma once

#include <string>

namespace kv {

class ProgressOverlay;

// Adds the loading page to an overlay being made (its first subview).
void drawKVBird(ProgressOverlay& overlay);

// The page belongs to waits: a tip's text or a "saved" mark only informs, so
// its overlay takes the page off and shows the plain dark box over the screen.
void removeLoadingPage(ProgressOverlay& overlay);
// Whether the overlay shows the loading page.
bool hasLoadingPage(const ProgressOverlay& overlay);

// Makes every overlay made from now on carry the loading page and the label
// fonts; the application does this once at launch.
void installLoadingOverlay();
// Overlays made from now on are the platform's plain ones again.
void uninstallLoadingOverlay();
// A wait that names itself ("检测更新"): the loading page says it in place of
// "   加载中...", so one text shows; an overlay without the page shows it as
// its own label.
void setLoadingPageText(ProgressOverlay& overlay, const std::string& text);

}  // namespace kv

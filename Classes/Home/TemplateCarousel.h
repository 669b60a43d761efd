// The banner carousel of templates on the discovery page, the channel-grid
// home page and the all-shares list: one picture a page (the running or the
// ended picture, the placeholder while loading or when the state is neither),
// a turn every three seconds, a tap handing that page's template on.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ui/Geometry.h"

namespace kv {

class CycleScrollView;
class TemplateModel;

using TemplateTap = std::function<void(const std::shared_ptr<TemplateModel>&)>;

// The carousel (tag 123456), its scroll view paging without indicator or bounce.
std::shared_ptr<CycleScrollView> makeTemplateCarousel(const Rect& frame,
                                                      const std::vector<std::shared_ptr<TemplateModel>>& templates,
                                                      TemplateTap tapped);

}  // namespace kv

#include "ui/Screen.h"

#include "foundation/Singleton.h"
#include "ui/Renderer.h"

namespace kv {

namespace {
// A shared instance, so the test fixture's reset restores the default size.
struct ScreenState {
    Size size{320, 568};
};
}  // namespace

Rect Screen::bounds() {
    return {{0, 0}, SharedInstance<ScreenState>::get()->size};
}

void Screen::setSize(Size size) {
    if (size.width > 0 && size.height > 0) SharedInstance<ScreenState>::get()->size = size;
}

double Screen::scale() {
    return kDefaultRenderScale;
}

void Screen::resetForTests() {
    SharedInstance<ScreenState>::reset();
}

}  // namespace kv

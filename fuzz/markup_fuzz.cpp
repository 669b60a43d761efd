// The markup label: the parse of its HTML-like text, and for texts of a
// length labels really get, the layout and drawing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "ui/MarkupLabel.h"
#include "ui/TextMeasurements.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kv::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv;
    const std::string_view markup = fuzz::text(data, size);
    const MarkupDocument document = MarkupLabel::parse(markup);
    for (const MarkupRun& run : document.runs) {
        (void)document.styleAt(run.range.location);
    }
    if (size > 2048) return 0;
    auto label = std::make_shared<MarkupLabel>(Rect(0, 0, 280, 400));
    label->setText(std::string(markup));
    const Size needed = label->optimumSize();
    (void)label->linkAtPoint(Point{needed.width / 2, needed.height / 2});
    forgetTextMeasurements();
    return 0;
}

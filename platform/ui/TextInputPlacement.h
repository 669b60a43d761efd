// What a text field and a text view show and where, as their draw lays it
// out, for checks of what is drawn (the drawn-layout check); kept apart
// from TextField.h and TextView.h, which most screens include.
#pragma once

#include "ui/TextLayout.h"

namespace kv {

class TextField;
class TextView;

// A field's line: the text, or the placeholder when there is none, laid from
// `rect` and cut at `clip` (bounds coordinates); the caret at `caretX` while
// the field is being typed into.
struct TextFieldLine {
    AttributedText text;
    TextStyle style;
    Rect rect;
    Rect clip;
    double caretX = 0;
    bool editing = false;
};
TextFieldLine shownLineOf(const TextField& field);

// A text view's text laid from `rect`'s top left in content coordinates
// (lines past the visible part scroll into it).
struct TextViewText {
    AttributedText text;
    TextStyle style;
    Rect rect;
};
TextViewText shownTextOf(const TextView& textView);

}  // namespace kv

// What every text the platform lays out is laid out with, shared by the plain
// and the rich text layout; kept out of Font.h, which most code includes.
#pragma once

struct _PangoAttrList;

namespace kv::detail {

// A new attribute list (the caller unrefs it): a line broken inside a word
// gets no hyphen, since the text shown must be the text typed or sent.
_PangoAttrList* newTextAttributes();

}  // namespace kv::detail

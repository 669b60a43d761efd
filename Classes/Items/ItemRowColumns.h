// The Item and ItemImages rows of the records as views of their fields
// (Foundation/RowColumns.h): a page of shares is written straight from the
// records, and the dictionaries of the same rows are made from these lists,
// so both always hold the same columns in the same order.
#pragma once

#include "Foundation/RowColumns.h"

namespace kv {

class ItemModel;
class ItemImageModel;

// The record's own columns, then the share's (`shareColumns`, a dictionary
// the share record fills; the caller keeps it as long as the row), the
// address, the texts and the counts.
RowColumns itemRowColumns(const ItemModel& item, const Value& shareColumns);
// A photo's ItemImages row: the item id, the paths that are not empty and
// the net-source flag.
RowColumns photoRowColumns(const ItemImageModel& photo);

}  // namespace kv

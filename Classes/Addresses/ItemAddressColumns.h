// The eleven Item-table columns of an item's address as views of its fields
// (Foundation/RowColumns.h): the detail line under "detailAddress", the
// region's ids and names, "latitude" and "longtitude" as reals.
#pragma once

#include "Foundation/RowColumns.h"

namespace kv {

class ItemAddressModel;

void appendItemAddressColumns(const ItemAddressModel& address, RowColumns& row);

}  // namespace kv

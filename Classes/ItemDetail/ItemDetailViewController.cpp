#include "ItemDetail/ItemDetailViewController.h"

namespace kv {

void ItemDetailViewController::refreshData() {
    refreshItemInfo();
    refreshComments();
    refreshUsers();
}

}  // namespace kv

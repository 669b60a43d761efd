#include "Activities/UserDIYActivityDetailVC.h"

namespace kv {

void UserDIYActivityDetailVC::updateDate() {
    reloadImages();
    refreshView();
    requestDataSource();
}

}  // namespace kv

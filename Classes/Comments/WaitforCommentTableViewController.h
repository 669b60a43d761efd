// The list of finished deals waiting for the member's evaluation, as far as
// the app shell opens it: an empty table screen with its title until the
// comments subsystem fills it.
#pragma once

#include <memory>

#include "ui/TableViewController.h"

namespace kv {

class WaitforCommentTableViewController : public TableViewController {
  public:
    static std::shared_ptr<WaitforCommentTableViewController> initWithStyle(TableViewStyle style) {
        return std::make_shared<WaitforCommentTableViewController>(style);
    }
    explicit WaitforCommentTableViewController(TableViewStyle style) : TableViewController(style) {
        setTitle("待评价");
    }
};

}  // namespace kv

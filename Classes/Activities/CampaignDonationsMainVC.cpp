#include "Activities/CampaignDonationsMainVC.h"

#include "Comments/CommentBaseVC.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

namespace kv {

void CampaignDonationsMainVC::viewDidLoad() {
    TitledViewController::viewDidLoad();
    std::weak_ptr<ViewController> weak = shared_from_this();
    navigationItem()->setRightBarButtonItem(
        BarButtonItem::initWithTitle("评论", BarButtonItemStyle::Plain, [weak](BarButtonItem&) {
            if (auto self = std::dynamic_pointer_cast<CampaignDonationsMainVC>(weak.lock())) self->showComments();
        }));
}

void CampaignDonationsMainVC::showComments() {
    auto comments = CommentsVC::initWithNibName("CommentsVC");
    comments->itemModel = model;
    if (auto navigation = navigationController()) navigation->pushViewController(comments, true);
}

}  // namespace kv

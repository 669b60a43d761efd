// This folder's screens for the driver's "open" step: those no built screen
// opens yet (a member's evaluations from the personal pages, the evaluation
// form from a deal, a share detail by id, the waiting deals outside a push,
// a campaign's comments, an activity's comments) and the feed of shared
// posts the second tab holds.
#include "Comments/CommentBaseVC.h"
#include "Comments/DiscoveryCommViewController.h"
#include "Comments/EvaluateViewController.h"
#include "Comments/SharingCommunityViewController.h"
#include "Comments/WaitforCommentDetailViewController.h"
#include "Comments/WaitforCommentTableViewController.h"
#include "Foundation/ScreenRegistry.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/HomePageTemplateModel.h"

namespace kv {

void registerCommentsScreens(ScreenRegistry& registry) {
    registry.add("EvaluateViewController", {"userId", "nickName"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto screen = EvaluateViewController::init();
                     screen->currentUserId = arguments.valueOr("userId", "10001");
                     screen->currentNickName = arguments.valueOr("nickName", "");
                     return ScreenOpening{screen, ScreenOpening::How::Push};
                 });
    // The feed of shared posts, as the second tab holds it.
    registry.add("SharingCommunityViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{SharingCommunityViewController::init(), ScreenOpening::How::Push};
    });
    registry.add("WaitforCommentTableViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{WaitforCommentTableViewController::initWithStyle(TableViewStyle::Plain),
                             ScreenOpening::How::Push};
    });
    // As the member's own shares (sharer, "0") or applications (receiver, "1") open it.
    registry.add("WaitforCommentDetailViewController", {"id", "applyId", "type", "title"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto record = std::make_shared<WaitforCommentModel>();
                     record->donationId = arguments.valueOr("id", "2005");
                     record->applyId = arguments.valueOr("applyId", "a2005");
                     record->commmentType = arguments.valueOr("type", "0");
                     record->isShareComment = record->commmentType == std::optional<std::string>("0");
                     record->modelTitle = arguments.valueOr("title", "旧书一箱");
                     return ScreenOpening{WaitforCommentDetailViewController::initWithModel(record),
                                          ScreenOpening::How::Push};
                 });
    // As the campaign page's comment-list button opens it, for the campaign's code.
    registry.add("CommentsVC", {"id"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto campaign = HomePageTemplateModel::init();
        campaign->redirect_param = arguments.valueOr("id", "C100");
        auto screen = CommentsVC::initWithNibName("CommentsVC");
        screen->itemModel = campaign;
        return ScreenOpening{screen, ScreenOpening::How::Push};
    });
    // As an article or an activity opens it: the entry's id.
    registry.add("DiscoveryCommViewController", {"id"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto entry = std::make_shared<DiscoveryModel>();
        entry->activityId = arguments.valueOr("id", "88");
        auto screen = DiscoveryCommViewController::init();
        screen->setDiscoveryModel(entry);
        return ScreenOpening{screen, ScreenOpening::How::Push};
    });
    registry.add("moreShareDetailViewController", {"id", "auction"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto auction = arguments.flag("auction");
                     if (!auction) return auction.error();
                     auto share = DonationModel::init();
                     share->itemLocalID = arguments.valueOr("id", "2001");
                     auto screen = moreShareDetailViewController::initWithItemModel(share);
                     if (*auction) screen->setShareDetailType(BaseCommentViewController::kAuctionDetailType);
                     return ScreenOpening{screen, ScreenOpening::How::Push};
                 });
}

}  // namespace kv

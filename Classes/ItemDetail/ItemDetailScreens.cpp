// This folder's screens for the driver's "open" step that no screen reaches
// by itself in a tour: the applicant list as the member's own share lists
// open it, a request's detail, the chosen-receiver confirmation, the sale detail, the offers to a
// request, the apply reason, a classic share's applications, the classic
// share details, answering a request with a share and the receiver of a
// finished share.
#include "Addresses/DeliverGoodsModel.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/ScreenRegistry.h"
#include "Foundation/ShareDate.h"
#include "ItemDetail/ApplyReasonViewController.h"
#include "ItemDetail/ApplyingDetailViewController.h"
#include "ItemDetail/ApplyingUserListViewController.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "ItemDetail/ExhibitionDonationsAddressViewController.h"
#include "ItemDetail/MoreDonationUserListVC.h"
#include "ItemDetail/MoreDonationUserListViewController.h"
#include "ItemDetail/RequestDonationSDetailVC.h"
#include "ItemDetail/SellShareVC.h"
#include "ItemDetail/ShareToViewController.h"
#include "ItemDetail/SuccessDonationDetailViewController.h"
#include "ItemDetail/succeedForShareViewController.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Items/ShareApplicantModels.h"
#include "Items/SuccessfulSharedItemModel.h"
#include "Shell/UserModel.h"
#include "foundation/Clock.h"

namespace kv {

namespace {

// A share of the sample member (or of 阿梅), as a list entry hands it over.
std::shared_ptr<DonationModel> listedShare(const ScreenArguments& arguments, bool own) {
    // Kept for the opened screens: the records are not owned by the factory's caller.
    auto share = DonationModel::init();
    share->itemLocalID = arguments.valueOr("id", "2001");
    share->title = arguments.valueOr("title", "九成新儿童自行车");
    share->state = arguments.valueOr("state", "1");
    share->appState = std::string("0");
    share->maxAppCount = arguments.valueOr("max", "30");
    share->applyNum = arguments.valueOr("applied", "12");
    share->donationCount = std::string("1");
    share->appSuccessNum = std::string("0");
    share->firstImageUrl = std::string("pictures/items/2001_1.png");
    share->itemOwner->setUserId(own ? UserModel::sharedUser()->userId() : std::optional<std::string>("10002"));
    share->itemOwner->nickName = own ? std::string("小林") : std::string("阿梅");
    return share;
}

// The post time a list entry hands over: its own "createTm", or the moment
// "age" seconds ago (the sample lists date their rows relative to now).
std::string listedTime(const ScreenArguments& arguments) {
    const std::string given = arguments.valueOr("createTm", "");
    if (!given.empty()) return given;
    const double age = Value(arguments.valueOr("age", "86400")).doubleValue();
    return ShareDate::detailTimeStringFromDate(now().addingSeconds(-age));
}

}  // namespace

void registerItemDetailScreens(ScreenRegistry& registry) {
    registry.add("MoreDonationUserListVC", {"id", "title", "state", "own", "max", "applied"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto own = arguments.flag("own", true);
                     if (!own) return own.error();
                     auto list = MoreDonationUserListVC::initWithItemModel(listedShare(arguments, *own));
                     list->setIsHindenShareWithHim(*own);
                     return ScreenOpening{list, ScreenOpening::How::Push};
                 });
    // As a classic share detail opens its applications: the share as that detail loaded it.
    auto applications = [](auto make) {
        return [make](const ScreenArguments& arguments) -> Result<ScreenOpening> {
            auto own = arguments.flag("own", true);
            if (!own) return own.error();
            auto share = listedShare(arguments, *own);
            share->donationCount = arguments.valueOr("pieces", "3");
            share->appSuccessNum = arguments.valueOr("given", "1");
            return ScreenOpening{make(share), ScreenOpening::How::Push};
        };
    };
    const std::vector<std::string> applicationKeys = {"id", "title", "state", "own", "pieces", "given"};
    registry.add("MoreDonationUserListViewController", applicationKeys, applications([](std::shared_ptr<DonationModel> share) {
                     return std::static_pointer_cast<ViewController>(MoreDonationUserListViewController::initWithItemModel(share));
                 }));
    registry.add("DonationUserListViewController", applicationKeys, applications([](std::shared_ptr<DonationModel> share) {
                     return std::static_pointer_cast<ViewController>(DonationUserListViewController::initWithItemModel(share));
                 }));
    registry.add("succeedForShareViewController", {"id", "applyId"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto share = listedShare(arguments, true);
                     auto confirm = succeedForShareViewController::init();
                     confirm->shareId = share->itemLocalID;
                     confirm->applyId = arguments.valueOr("applyId", "a2001-2");
                     confirm->donationModel = share;
                     confirm->deliverModle = std::make_shared<DeliverGoodsModel>();
                     confirm->deliverModle->shareInfoTitle = share->title;
                     confirm->moreDonationModel = std::make_shared<MoreDonationUserListModle>();
                     confirm->moreDonationModel->applyLocalID = confirm->applyId;
                     confirm->moreDonationModel->applyUserNickName = std::string("阿芳");
                     return ScreenOpening{confirm, ScreenOpening::How::Push};
                 });
    // As the feed's trial posts and the channel's sale rows open it: a fresh record with the id.
    registry.add("SellShareVC", {"id"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto share = DonationModel::init();
        share->itemLocalID = arguments.valueOr("id", "3101");
        return ScreenOpening{SellShareVC::initWithItemModel(share), ScreenOpening::How::Push};
    });
    // The classic share details as the lists open them: a record with the id
    // and the list entry's post time (the detail answer has none), given as
    // "createTm" or as "age", seconds before now; a day old unless told.
    registry.add("DonationDetailViewController", {"id", "createTm", "age"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto share = DonationModel::init();
        share->itemLocalID = arguments.valueOr("id", "2001");
        share->createTime = listedTime(arguments);
        return ScreenOpening{DonationDetailViewController::initWithItemModel(share), ScreenOpening::How::Push};
    });
    registry.add("MoreDonationDetailViewController", {"id", "diy", "createTm", "age"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto diy = arguments.flag("diy");
                     if (!diy) return diy.error();
                     auto share = DonationModel::init();
                     share->itemLocalID = arguments.valueOr("id", "2002");
                     share->createTime = listedTime(arguments);
                     auto detail = MoreDonationDetailViewController::initWithItemModel(share);
                     detail->setIsDIY(*diy);
                     return ScreenOpening{detail, ScreenOpening::How::Push};
                 });
    // The offers to the sample member's request 3001, as its opener would push them.
    registry.add("ApplyingUserListViewController", {"id"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto request = RequestModel::init();
        request->itemLocalID = arguments.valueOr("id", "3001");
        request->itemOwner->setUserId(UserModel::sharedUser()->userId());
        return ScreenOpening{ApplyingUserListViewController::initWithItemModel(request), ScreenOpening::How::Push};
    });
    // A request's detail as a push or a feed row opens it: a record with the
    // request's id alone (by default the sample member's 3001).
    registry.add("ApplyingDetailViewController", {"id"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto request = std::make_shared<RequestModel>();
                     request->itemLocalID = arguments.valueOr("id", "3001");
                     return ScreenOpening{ApplyingDetailViewController::initWithItemModel(request),
                                          ScreenOpening::How::Push};
                 });
    // Answering someone's request with one of the sample member's shares.
    registry.add("ShareToViewController", {"id"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto request = RequestModel::init();
        request->itemLocalID = arguments.valueOr("id", "3002");
        request->itemOwner->setUserId(std::string("10002"));
        return ScreenOpening{ShareToViewController::initWithApplyingItemModel(request), ScreenOpening::How::Push};
    });
    // As a finished single-receiver share opens it for its owner; "bare=1"
    // gives a receiver without name, phone or address.
    registry.add("ExhibitionDonationsAddressViewController", {"faceToFace", "whoPays", "bare"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto faceToFace = arguments.flag("faceToFace");
                     if (!faceToFace) return faceToFace.error();
                     auto bare = arguments.flag("bare");
                     if (!bare) return bare.error();
                     auto finished = SuccessfulSharedItemModel::init();
                     finished->donatedItem = DonationModel::init();
                     finished->donatedItem->isFaceToFaceShare = *faceToFace;
                     finished->donatedItem->whoPays = arguments.valueOr("whoPays", "2");
                     auto receiver = std::make_shared<SuccessfulGetShareItemUser>();
                     if (!*bare) {
                         receiver->receiverTrueName = std::string("阿芳");
                         receiver->phone = std::string("13800000003");
                         receiver->applyAddressModel = ItemAddressModel::allocWithSharePlatformNetDict(Value::dictionary(
                             {{"provinceName", "四川"}, {"cityName", "成都"}, {"districtName", "锦江区"},
                              {"address", "人民南路一段86号"}}));
                     }
                     finished->successfulApprovedUsers.push_back(receiver);
                     return ScreenOpening{ExhibitionDonationsAddressViewController::initWithSuccessfulItem(finished),
                                          ScreenOpening::How::Push};
                 });
    // A finished share as the template router (one receiver) or the finished-shares list (all) opens it.
    auto finished = [](auto make, const char* fallback) {
        return [make, fallback](const ScreenArguments& arguments) -> Result<ScreenOpening> {
            auto record = SuccessfulSharedItemModel::init();
            record->setDonatedItem(DonationModel::init());
            record->donatedItem->itemLocalID = arguments.valueOr("id", fallback);
            return ScreenOpening{make(record), ScreenOpening::How::Push};
        };
    };
    registry.add("SuccessDonationDetailViewController", {"id"}, finished([](auto record) {
                     return std::static_pointer_cast<ViewController>(
                         SuccessDonationDetailViewController::initWithSuccessfulSharedItemModel(record));
                 }, "2008"));
    registry.add("MoreSuccessDonationDetailViewController", {"id"}, finished([](auto record) {
                     return std::static_pointer_cast<ViewController>(
                         MoreSuccessDonationDetailViewController::initWithSuccessfulSharedItemModel(record));
                 }, "2007"));
    // The member's own share given through an activity, as his list of shares opens it.
    registry.add("RequestDonationSDetailVC", {"id"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto share = DonationModel::init();
        share->itemLocalID = arguments.valueOr("id", "30430");
        return ScreenOpening{RequestDonationSDetailVC::initWithItemModel(share), ScreenOpening::How::Push};
    });
    registry.add("ApplyReasonViewController", {"id", "title"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        return ScreenOpening{ApplyReasonViewController::initWithDonationItem(listedShare(arguments, false)),
                             ScreenOpening::How::Push};
    });
}

}  // namespace kv

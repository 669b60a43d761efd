// The address screens that no built screen opens yet, for the driver's "open"
// step: the address-book forms (the list is reached from the profile
// settings), the edit form of a recent address, and the region picker and
// its city list, presented as every address form presents them.
#include "Activities/OrganizeModel.h"
#include "Addresses/AddressForApplyingViewController.h"
#include "Addresses/DIYShareAddressVC.h"
#include "Addresses/DIYShareReceiverInfoVC.h"
#include "Addresses/DeliverAddressPickViewController.h"
#include "Addresses/DeliverGoodsViewController.h"
#include "Addresses/DirectionFormViewController.h"
#include "Addresses/DirectionTableViewController.h"
#include "Addresses/DonSenderInfoVC.h"
#include "Addresses/DonationAddressViewController.h"
#include "Addresses/ExpressInfoViewController.h"
#include "Addresses/FaceToFaceShareViewController.h"
#include "Addresses/MoreExhibitionDonationsAddressViewController.h"
#include "Addresses/MoreRecevicerInfoViewController.h"
#include "Addresses/OrganizationExpressInfoVC.h"
#include "Addresses/ReceiverAddressViewController.h"
#include "Addresses/ReceiverInfoViewController.h"
#include "Addresses/RecentAddresses.h"
#include "Addresses/RecevicerInfoViewController.h"
#include "Addresses/RootViewController.h"
#include "Addresses/SenderInfoViewController.h"
#include "Addresses/StoreAddressEditViewController.h"
#include "Addresses/StoreListViewController.h"
#include "Addresses/publicAddressVC.h"
#include "Foundation/NetController.h"
#include "Foundation/ScreenRegistry.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Items/ShareApplicantModels.h"
#include "Shell/UserModel.h"
#include "ui/NavigationController.h"

namespace kv {

namespace {

// The member's own bicycle, the sample share of the sandbox's hand-over
// answers, as a detail screen holds it.
std::shared_ptr<DonationModel> sampleShare(const std::string& whoPays) {
    // Filled anew on each call, so appliedShare, confirmedShare and the wish form can overwrite
    // fields of their own copy. whoPays is passed on as given, without a check.
    auto share = DonationModel::init();
    share->itemLocalID = std::string("30418");
    share->title = "红色儿童自行车";
    share->whoPays = whoPays;
    share->contactPhone = std::string("13800000000");
    // Pictures as the service names them: full addresses on its own host.
    share->firstImageUrl = NetController::apiBaseAddress() + "pictures/items/30418_1.png";
    // itemOwner is used without being created here, so DonationModel::init has to provide it.
    share->itemOwner->setUserName(std::string("小林"));
    // Taking the id of the current user is what makes this share the member's own; appliedShare
    // puts another id in its place.
    share->itemOwner->setUserId(UserModel::sharedUser()->userId());
    // The ids nest, each starting with its parent's: 33 for the province, 3301 for the city,
    // 330106 for the district. Keep that pattern when changing the sample.
    share->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(
        Value::dictionary({{"provinceId", "33"}, {"provinceName", "浙江"}, {"cityId", "3301"}, {"cityName", "杭州"},
                           {"districtId", "330106"}, {"districtName", "西湖区"}, {"address", "文三路90号"}}));
    return share;
}

// 阿梅's bicycle, the sample share the member applies for.
std::shared_ptr<DonationModel> appliedShare(const std::string& whoPays) {
    // Starts from the member's share and replaces whatever identifies it: id, title, phone,
    // picture, owner and address. A field added to sampleShare shows up here too unless it is also
    // replaced below.
    auto share = sampleShare(whoPays);
    share->itemLocalID = std::string("2001");
    share->title = "九成新儿童自行车";
    share->contactPhone = std::string("13800000012");
    share->firstImageUrl = NetController::apiBaseAddress() + "pictures/items/2001_1.png";
    share->itemOwner->setUserName(std::string("阿梅"));
    // A fixed id instead of the member's, so that the share belongs to somebody else and can be
    // applied for.
    share->itemOwner->setUserId(std::string("10002"));
    // Replaces the address model as a whole, so nothing of the 杭州 address is left behind.
    share->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(
        Value::dictionary({{"provinceId", "31"}, {"provinceName", "上海"}, {"cityId", "3101"}, {"cityName", "上海"},
                           {"districtId", "310104"}, {"districtName", "徐汇区"}, {"address", "漕溪北路18号"}}));
    return share;
}

// The sample share after its request confirmed it: the receiver 阿芳 with an
// address, or with a store.
std::shared_ptr<DonationModel> confirmedShare(bool store) {
    // The payer is fixed at "2" here, so the screens built on a confirmed share take no "whoPays"
    // argument.
    auto share = sampleShare("2");
    auto request = RequestModel::init();
    // The same id as the applicant rows below use for applyLocalID, so a form given both sees one
    // application.
    request->itemLocalID = std::string("3901");
    request->contactPhone = std::string("13800000003");
    request->itemOwner->receiverTrueName = std::string("阿芳");
    // The receiver as the face-to-face hand-over shows her.
    request->itemOwner->true_name = std::string("阿芳");
    request->itemOwner->nickName = std::string("阿芳");
    request->itemOwner->phone = std::string("13800000003");
    request->itemOwner->userImage = NetController::apiBaseAddress() + "pictures/channel/avatar_fang@2x.png";
    request->itemOwner->signature = std::string("喜欢手作");
    request->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(Value::dictionary(
        {{"provinceId", "51"}, {"provinceName", "四川"}, {"cityId", "5101"}, {"cityName", "成都"},
         {"districtId", "510104"}, {"districtName", "锦江区"}, {"address", "人民南路一段86号"}}));
    // A store is told by its storeId; the address text then holds the full region, street and
    // store name in one string. The separate province, city and district fields keep the values
    // set above.
    if (store) {
        request->addressModel->storeId = "3301001";
        request->addressModel->address = "浙江杭州西湖区文三路90号 文三路服务点";
    }
    // Links the request to the share it confirms. After the return this field is the only link to
    // the request made here, so a screen reaches the receiver through the share.
    share->belongToRequest = request;
    return share;
}

}  // namespace

// Adds one builder per screen name, together with the names of the arguments that builder reads. A
// builder returns either an error or a finished screen and how to open it: pushed screens go in
// bare, presented ones inside the result of wrappedForPresenting. Where a screen gets a
// confirmBlock, the block holds the screen weakly, because the screen owns the block and a shared
// pointer back would keep both alive for good.
void registerAddressesScreens(ScreenRegistry& registry) {
    registry.add("DirectionTableViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{DirectionTableViewController::init(), ScreenOpening::How::Push};
    });
    registry.add("AddDirectionViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{AddDirectionViewController::init(), ScreenOpening::How::Push};
    });
    // The entry as the list hands it: the first of the member's cached book
    // ("index" picks another), so open the list once before.
    registry.add("EditDirectionViewController", {"index"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     // An argument that gives an error ends the opening here, before the cached
                     // book is read.
                     auto index = arguments.number("index", 0);
                     if (!index) return index.error();
                     const auto book = DirectionModel::getUserAddressBufferListDict();
                     std::shared_ptr<DirectionModel> entry;
                     // The entry stays null for an index outside the book, and the form is then
                     // opened with null. With two cached entries, 0 and 1 pick one while 2 and -1
                     // do not; an empty book gives null for every index. The size is cast to long
                     // so that the comparison is between signed numbers.
                     if (*index >= 0 && *index < static_cast<long>(book.size())) entry = book[*index];
                     return ScreenOpening{EditDirectionViewController::editDirectionModel(entry),
                                          ScreenOpening::How::Push};
                 });
    // As the courier form opens it: "share" (the share alone), "row" (an
    // applicant row) or "wish" (a wish help); "whoPays" as the share has it.
    registry.add("MoreRecevicerInfoViewController", {"config", "whoPays"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     const std::string config = arguments.valueOr("config", "share");
                     // Checked before anything is built, so a misspelt value is reported instead
                     // of falling into the plain share branch at the end.
                     if (config != "share" && config != "row" && config != "wish")
                         return Error(kScreenRegistryErrorDomain, kScreenBadValue, "config: share, row or wish");
                     auto screen = MoreRecevicerInfoViewController::init();
                     // All three cases start from this share; the wish case then changes it in
                     // place.
                     screen->donation = sampleShare(arguments.valueOr("whoPays", "2"));
                     std::weak_ptr<MoreRecevicerInfoViewController> weak = screen;
                     if (config == "row") {
                         // The applicant's row carries its own address, separate from the address
                         // of the share, which is where the goods come from.
                         auto row = std::make_shared<MoreDonationUserListModle>();
                         row->applyLocalID = std::string("3901");
                         row->applyName = std::string("阿芳");
                         row->applyTel = std::string("13800000003");
                         row->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(Value::dictionary(
                             {{"provinceId", "51"}, {"provinceName", "四川"}, {"cityId", "5101"}, {"cityName", "成都"},
                              {"districtId", "510104"}, {"districtName", "锦江区"}, {"address", "人民南路一段86号"}}));
                         screen->modle = row;
                         // Must equal the applyLocalID of the row, since here the form works on an
                         // application and not on the share.
                         screen->donationLocalIDStr = "3901";
                         // The row is captured by shared pointer and so lives as long as the
                         // block. The form is captured weakly and locked on each call; once it is
                         // gone, confirming does nothing.
                         screen->confirmBlock = [weak, row] {
                             if (auto s = weak.lock()) s->moreApproveRequestWithBookTime(std::nullopt, row);
                         };
                     } else if (config == "wish") {
                         // 小周's wish the member helps.
                         screen->donation->itemLocalID = std::string("4001");
                         // Only the id, title and picture become the wish's. The payer, phone,
                         // owner and address stay as sampleShare set them.
                         screen->donation->title = "一本吉他入门书";
                         screen->donation->firstImageUrl =
                             NetController::apiBaseAddress() + "pictures/personal/item_guitar.png";
                         // Set in this case only, next to the id of the wish, which matches the
                         // itemLocalID given above.
                         screen->helpType = "WISH";
                         screen->donationLocalIDStr = "4001";
                         // The same object as the form's donation, not a copy, so the fields have
                         // to be changed before or through either pointer.
                         screen->requestModelArr.push_back(screen->donation);
                         // A wish confirms through its own method. As in the other cases, no
                         // booking time is handed over.
                         screen->confirmBlock = [weak] {
                             if (auto s = weak.lock()) s->moreWishHelpWithBookTime(std::nullopt);
                         };
                     } else {
                         // The itemLocalID of sampleShare, repeated by hand; change both together.
                         screen->donationLocalIDStr = "30418";
                         screen->confirmBlock = [weak] {
                             // Called without a row, which is what sets the plain share apart from
                             // the applicant case.
                             if (auto s = weak.lock()) s->moreApproveRequestWithBookTime(std::nullopt);
                         };
                     }
                     return ScreenOpening{screen, ScreenOpening::How::Push};
                 });
    // As the apply-reason screen opens it: an application of the sample share;
    // "auction" as the bid screen does.
    registry.add("ReceiverInfoViewController", {"auction"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto auction = arguments.flag("auction");
                     if (!auction) return auction.error();
                     // Kept alive by the form's record for as long as the form lives.
                     static std::shared_ptr<DonationModel> share;
                     // Each opening assigns a new share, and the static pointer lets go of the one
                     // before it. It therefore holds the share of the latest opening only.
                     share = appliedShare("2");
                     auto request = RequestModel::init();
                     request->applyReason = std::string("孩子正好需要一辆自行车上学");
                     request->title = share->title;
                     request->belongToDonation = share;
                     // The bid is set only for an auction; a plain application keeps whatever
                     // RequestModel::init left there.
                     if (*auction) request->auctionBean = std::string("20");
                     auto form = ReceiverInfoViewController::initWithNibName(request);
                     std::weak_ptr<ReceiverInfoViewController> weak = form;
                     // A plain copy for the block, which runs after this builder has returned and
                     // its local result is gone.
                     const bool bid = *auction;
                     // One form serves both flows: the flag read at opening decides whether
                     // confirming sends a bid or an ordinary application.
                     form->confirmBlock = [weak, bid] {
                         if (auto f = weak.lock()) bid ? f->applyAuctionDonation() : f->applyDonation();
                     };
                     form->titleStr = share->title;
                     return ScreenOpening{form, ScreenOpening::How::Push};
                 });
    // As the offers to a request open it: the member's request, whose confirm
    // applies for the offered sample share with the chosen store.
    registry.add("AddressForApplyingViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        // A static of its own, apart from those of the other two application forms, so opening one
        // form does not replace the share of another.
        static std::shared_ptr<DonationModel> share;
        share = appliedShare("1");
        auto request = RequestModel::init();
        request->title = share->title;
        // Repeats the payer given to appliedShare above, so that the request and the share it
        // points to agree.
        request->whoPays = std::string("1");
        request->belongToDonation = share;
        auto form = AddressForApplyingViewController::initWithRequestModel(request);
        std::weak_ptr<AddressForApplyingViewController> weak = form;
        // Confirming applies through the form itself, which already has the request and with it
        // the offered share.
        form->confirmBlock = [weak] {
            if (auto f = weak.lock()) f->applyDonation();
        };
        return ScreenOpening{form, ScreenOpening::How::Push};
    });
    registry.add("ReceiverAddressViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{ReceiverAddressViewController::initWithNibName(), ScreenOpening::How::Push};
    });
    // A recent address as its row's edit button hands it over: by default
    // the member's home address, 小林's in 杭州.
    registry.add("StoreAddressEditViewController", {"detail"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     // Holds the region only, with no "address" key; the street is given
                     // separately as the detail below.
                     const auto home = ItemAddressModel::allocWithSharePlatformNetDict(
                         Value::dictionary({{"provinceId", "33"},
                                            {"provinceName", "浙江"},
                                            {"cityId", "3301"},
                                            {"cityName", "杭州"},
                                            {"districtId", "330106"},
                                            {"districtName", "西湖区"}}));
                     // Puts the entry together from three parts: the region ids and names, the
                     // region as one readable text, and the street. "detail" replaces only the
                     // street, so the region stays 西湖区 whatever is passed.
                     const Value entry = RecentAddresses::entryFor(
                         *home, " 浙江杭州西湖区",
                         arguments.valueOr("detail", "文三路90号东部软件园1号楼302室"));
                     return ScreenOpening{StoreAddressEditViewController::initWithEntry(entry),
                                          ScreenOpening::How::Push};
                 });
    registry.add("StoreListViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        // The list is tied to a new request, which nothing else in this builder refers to.
        auto list = StoreListViewController::initWithCreatingModel(RequestModel::init());
        return ScreenOpening{list->wrappedForPresenting(), ScreenOpening::How::Present};
    });
    // As a multi-piece share's detail opens it for one received piece.
    registry.add("MoreExhibitionDonationsAddressViewController", {"isOrder", "whoPays"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto piece = std::make_shared<MoreShareModel>();
                     piece->name = std::string("阿芳");
                     piece->tel = std::string("13800000003");
                     // Handed on as text with no check, whereas the receiver page registered next
                     // reads "isOrder" as a flag and can refuse it.
                     piece->isOrder = arguments.valueOr("isOrder", "0");
                     piece->whoPays = arguments.valueOr("whoPays", "2");
                     // A bare dictionary with names and no region ids, not an ItemAddressModel as
                     // in most other samples here.
                     piece->detailAddress = Value::dictionary({{"provinceName", "四川"}, {"cityName", "成都"},
                                                               {"districtName", "锦江区"}, {"address", "人民南路一段86号"}});
                     return ScreenOpening{MoreExhibitionDonationsAddressViewController::initWithSuccessfulItem(piece),
                                          ScreenOpening::How::Push};
                 });
    // As a multi-receiver successful share opens it for one receiver's application.
    registry.add("MoreExhibitionSuccessViewController", {"isOrder", "whoPays"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     // Read before the request is built, so a bad flag returns its error at once.
                     auto isOrder = arguments.flag("isOrder");
                     if (!isOrder) return isOrder.error();
                     auto request = RequestModel::init();
                     // The roster's 阿芳, as the receivers' list hands her over.
                     request->itemOwner->setUserId(std::string("10004"));
                     request->itemOwner->setUserName(std::string("阿芳"));
                     request->itemOwner->userImage = NetController::apiBaseAddress() + "pictures/channel/avatar_fang@2x.png";
                     request->contactPhone = std::string("13800000003");
                     request->whoPays = arguments.valueOr("whoPays", "2");
                     // Only names and the street are given, so this address has no region ids to
                     // work with.
                     request->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(Value::dictionary(
                         {{"provinceName", "四川"}, {"cityName", "成都"}, {"districtName", "锦江区"},
                          {"address", "人民南路一段86号"}}));
                     auto page = MoreExhibitionSuccessViewController::initWithDonSuccessfulItem(request);
                     // Set after creation because the initializer takes the request alone.
                     page->setIsOrder(*isOrder);
                     return ScreenOpening{page, ScreenOpening::How::Push};
                 });
    registry.add("DeliverAddressPickViewController", {"marker"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     // The style is fixed at 0 and only the marker can be chosen; it defaults to
                     // empty text.
                     auto picker = DeliverAddressPickViewController::initWithPickStyle(
                         0, arguments.valueOr("marker", ""), nullptr);
                     return ScreenOpening{picker->wrappedForPresenting(), ScreenOpening::How::Present};
                 });
    // As a template activity's apply step opens it: the sample share's application.
    registry.add("DIYShareReceiverInfoVC", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        // Reassigned on each opening, as in the other application forms, and kept in a static
        // separate from theirs.
        static std::shared_ptr<DonationModel> share;
        share = appliedShare("2");
        auto request = RequestModel::init();
        request->applyReason = std::string("孩子正好需要一辆自行车上学");
        request->title = share->title;
        // The form receives the request only and reaches the share through this field.
        request->belongToDonation = share;
        auto form = DIYShareReceiverInfoVC::initWithNibName(request);
        std::weak_ptr<DIYShareReceiverInfoVC> weak = form;
        // Uses the weak pointer for the same reason as the other forms: the block is stored in the
        // form it calls.
        form->confirmBlock = [weak] {
            if (auto f = weak.lock()) f->applyDonation();
        };
        form->titleStr = share->title;
        // The id appliedShare gives its share; the two have to stay equal, or the form would name
        // one share and show another.
        form->shareId = "2001";
        form->templateId = "61";
        form->reqPutUrl = "http://www.velkor.example/template/apply";
        return ScreenOpening{form, ScreenOpening::How::Push};
    });
    registry.add("DIYShareAddressVC", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{DIYShareAddressVC::initWithNibName(), ScreenOpening::How::Push};
    });
    // As a share detail opens it in state 6; "store" when the receiver chose a store.
    registry.add("RecevicerInfoViewController", {"store"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        // The flag goes straight into confirmedShare, where it chooses between the receiver's own
        // address and a store.
        auto store = arguments.flag("store");
        if (!store) return store.error();
        auto screen = RecevicerInfoViewController::init();
        screen->setDonation(confirmedShare(*store));
        std::weak_ptr<RecevicerInfoViewController> weak = screen;
        // Confirms with no booking date, so the opening does not depend on a date having been
        // picked.
        screen->confirmBlock = [weak] {
            if (auto s = weak.lock()) s->confirmDonationWithBookDate(std::nullopt);
        };
        return ScreenOpening{screen, ScreenOpening::How::Push};
    });
    // Pushed on its own with a new share, as the publishing step shows it.
    registry.add("SenderInfoViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        auto form = SenderInfoViewController::initWithItemModel(DonationModel::init());
        return ScreenOpening{form, ScreenOpening::How::Push};
    });
    // The charity and wish forms on their own, filled as their hosts fill them.
    registry.add("DonSenderInfoVC", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        auto form = DonSenderInfoVC::initWithItemModel(DonationModel::init());
        // The builder makes this call in place of the host. It comes after creation, since it
        // works on the form, and before the push, so the cached address has been asked for when
        // the form opens.
        form->fetchCachedAddressData();
        return ScreenOpening{form, ScreenOpening::How::Push};
    });
    registry.add("publicAddressVC", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        auto form = publicAddressVC::initWithItemModel(DonationModel::init());
        // The same step as for DonSenderInfoVC; the publishing form above is opened without it.
        form->fetchCachedAddressData();
        return ScreenOpening{form, ScreenOpening::How::Push};
    });
    // "row" as the receiver confirmation opens it, with the chosen applicant's row.
    registry.add("ExpressInfoViewController", {"row"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto withRow = arguments.flag("row");
        if (!withRow) return withRow.error();
        auto form = ExpressInfoViewController::init();
        // The share is set in both cases; the flag only decides whether an applicant's row is
        // added to it.
        form->setDonationModel(confirmedShare(false));
        if (*withRow) {
            // Describes the same applicant as the request inside confirmedShare: application 3901,
            // the same name, phone and picture. Change them together, or the form gets two
            // different receivers.
            auto row = std::make_shared<MoreDonationUserListModle>();
            row->applyLocalID = std::string("3901");
            row->applyUserNickName = std::string("阿芳");
            row->applyUserID = std::string("10004");
            row->applyUserImg = NetController::apiBaseAddress() + "pictures/channel/avatar_fang@2x.png";
            row->applyTel = std::string("13800000003");
            form->setModel(row);
        }
        return ScreenOpening{form, ScreenOpening::How::Push};
    });
    // As the charity pages open it; "whoPays" is the organisation's.
    registry.add("OrganizationExpressInfoVC", {"whoPays"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        // The share needs only a title here. The payer is set on the organisation below, and the
        // share's own whoPays is not touched.
        auto form = OrganizationExpressInfoVC::init();
        auto share = DonationModel::init();
        share->title = "九成新儿童自行车";
        form->setDonationModel(share);
        // Created before the next line writes into it; the form is not assumed to come with an
        // organisation.
        form->organizeModel = OrganizeModel::init();
        form->organizeModel->whoPays = arguments.valueOr("whoPays", "1");
        return ScreenOpening{form, ScreenOpening::How::Push};
    });
    registry.add("FaceToFaceShareViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        auto screen = FaceToFaceShareViewController::init();
        // False selects the receiver with an address instead of a store. The name, nickname,
        // phone, picture and signature set in confirmedShare are there for this screen.
        screen->setDonation(confirmedShare(false));
        return ScreenOpening{screen, ScreenOpening::How::Push};
    });
    // As the shipping list opens it for one application ("applyId").
    registry.add("DeliverGoodsViewController", {"applyId"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto screen = DeliverGoodsViewController::init();
        // The screen is given ids and no models. The share id is fixed, so an "applyId" passed in
        // should belong to this share.
        screen->setShareId("2011");
        screen->setApplyId(arguments.valueOr("applyId", "9011"));
        return ScreenOpening{screen, ScreenOpening::How::Push};
    });
    registry.add("RootViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{RootViewController::init(), ScreenOpening::How::Push};
    });
    // As the home list's area filter presents it, with its current choice
    // ("selected"); "style" 1 starts at 浙江's cities, 2 at 杭州's districts.
    // The cities of a province the area filter's region list pushes, over
    // that list (by default 浙江's, 杭州 marked).
    registry.add("DonationCityViewController", {"province", "selected"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     // The region list is built first, although the city page is the one asked
                     // for, because the city page belongs on top of that list's stack.
                     auto regions = DonationAddressViewController::init();
                     auto stack =
                         std::dynamic_pointer_cast<NavigationController>(regions->wrappedForPresenting());
                     // wrappedForPresenting returns a more general type, and pushing needs the
                     // navigation controller itself. If the cast fails, the opening reports an
                     // error instead of using a null pointer.
                     if (!stack)
                         return Error(kScreenRegistryErrorDomain, kScreenBadValue, "no stack for the filter");
                     auto cities = DonationCityViewController::init();
                     // Looks the cities up by province id, "33" for 浙江 by default. The list and
                     // the marked city are set before the push, so the page has its content when
                     // it is shown.
                     cities->setCityArr(
                         DonationCityViewController::citiesOfProvince(arguments.valueOr("province", "33")));
                     // Marked by name, not by id. When "province" is changed, pass a "selected"
                     // city of that province too, since the default stays 杭州.
                     cities->selectedTagText = arguments.valueOr("selected", "杭州");
                     // Pushed before the stack is presented, so it opens with the cities on top
                     // and the region list beneath them.
                     stack->pushViewController(cities, false);
                     return ScreenOpening{stack, ScreenOpening::How::Present};
                 });
    registry.add("DonationAddressViewController", {"selected", "style"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto style = arguments.number("style", 0);
                     if (!style) return style.error();
                     // Keeps the cast below within range and guarantees that the steps after it
                     // see only 0, 1 or 2.
                     if (*style < 0 || *style > 2) return Error(kScreenRegistryErrorDomain, kScreenBadValue, "style: 0, 1 or 2");
                     auto picker = DonationAddressViewController::initWithPickStyle(static_cast<int>(*style), nullptr);
                     // Styles above 0 start below the province level and need to know where. Style
                     // 1 gets province 33 alone; style 2 also gets city 3301, so the picker can
                     // start at its districts. Style 0 is given no address model.
                     if (*style > 0) {
                         picker->addressModel = std::make_shared<ItemAddressModel>();
                         picker->addressModel->provinceId = "33";
                         picker->addressModel->provinceName = "浙江";
                         if (*style == 2) {
                             picker->addressModel->cityId = "3301";
                             picker->addressModel->cityName = "杭州";
                         }
                     }
                     // Set on the picker before it is wrapped, because afterwards only the
                     // wrapping controller is passed on. The default is empty text.
                     picker->setSelectedTagText(arguments.valueOr("selected", ""));
                     return ScreenOpening{picker->wrappedForPresenting(), ScreenOpening::How::Present};
                 });
}

}  // namespace kv

/*
 * Collects the contact and address for a new wish, uploads its photos and posts it. The embedded
 * form hands its record over through getPublicWishData; the confirm button checks it, fills
 * publicWishDic and takes a ticket from submitGuard_. Photos, if there are any, go up first, and
 * their stored names join the dictionary before post sends it. answered then either shows the
 * error or opens the success page and clears the draft. The same ticket travels through upload and
 * post, so one submission runs at a time.
 */
#include "Wishes/publishWishAddressVC.h"

#include "Addresses/HandOverLook.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ErrorText.h"
#include "Foundation/ImageModel.h"
#include "Foundation/NetController.h"
#include "Foundation/Tool.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Items/ItemReadings.h"
#include "Publishing/shareSuccessDonationVC.h"
#include "Shell/UserModel.h"
#include "Wishes/publishWishVC.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/BarButtonItem.h"
#include "ui/Color.h"
#include "ui/Keyboard.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/Toast.h"
#include "ui/Window.h"

namespace kv {

std::shared_ptr<publishWishAddressVC> publishWishAddressVC::init() { return std::make_shared<publishWishAddressVC>(); }

publishWishAddressVC::publishWishAddressVC() : donationModel(DonationModel::init()) {}

// The form was given a plain pointer to this screen as its delegate. Others may still hold the
// form after the screen is gone, so the pointer is cleared here.
publishWishAddressVC::~publishWishAddressVC() {
    if (contactForm) contactForm->setPublicWishDelegate(nullptr);
}

void publishWishAddressVC::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("填写地址");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    contactContainer = std::make_shared<View>(Rect{0, 0, 320, 250});
    contactContainer->setBackgroundColor(Color::clear());
    view()->addSubview(contactContainer);
    auto form = publicAddressVC::init();
    addChildViewController(form);
    form->setPublicWishDelegate(this);
    contactContainer->addSubview(form->view());
    form->didMoveToParentViewController(this);
    contactForm = form;
    // The form gets the model before it is asked for the cached address.
    if (donationModel) {
        form->setCreatingModel(donationModel);
        form->fetchCachedAddressData();
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    keyboardObservers_.observe(kKeyboardWillShowNotification, [weak](const Notification& n) {
        if (auto s = std::dynamic_pointer_cast<publishWishAddressVC>(weak.lock())) s->keyboardWillShow(n);
    });
    keyboardObservers_.observe(kKeyboardWillHideNotification, [weak](const Notification& n) {
        if (auto s = std::dynamic_pointer_cast<publishWishAddressVC>(weak.lock())) s->keyboardWillHide(n);
    });
    // The navigation item belongs to this screen and holds the button, so a strong capture here
    // would keep the screen alive through a cycle.
    auto confirm = BarButtonItem::initWithTitle("确定", BarButtonItemStyle::Plain, [weak](BarButtonItem&) {
        if (auto s = std::dynamic_pointer_cast<publishWishAddressVC>(weak.lock())) s->rightBarButtonItemAction();
    });
    confirm->setTintColor(Color::white());
    navigationItem()->setRightBarButtonItem(confirm);
}

void publishWishAddressVC::getPublicWishData(const std::shared_ptr<ItemModel>& record) { addressModel = record; }

void publishWishAddressVC::rightBarButtonItemAction() {
    if (submitGuard_.held()) return;
    auto tip = [this](const char* text) { Toast::show(*view(), text, 1.5, ToastPosition::Center); };
    // Until the form has delivered a record, the contact and address are read from donationModel.
    // The photos below come from donationModel in either case.
    auto record = addressModel ? addressModel : std::static_pointer_cast<ItemModel>(donationModel);
    const auto owner = record->owner();
    const std::string name = items::orEmpty(owner->userName());
    const std::string phone = items::orEmpty(owner->phone);
    ItemAddressModel& where = *record->address();
    // Each check shows its message and leaves before the ticket is taken, so a rejected form can
    // be corrected and confirmed again at once.
    if (name.empty()) return tip("请输入名字");
    if (!Tool::isCommenPhoneNumber(phone)) return tip("请输入正确的联系电话");
    // Province and city need both id and name. The district is not checked and may be sent empty.
    if (where.provinceId.empty() || where.provinceName.empty() || where.cityId.empty() || where.cityName.empty())
        return tip("请选择正确寄件地址");
    if (where.address.empty()) return tip("请输入详细寄件地址");
    for (auto [key, value] : std::initializer_list<std::pair<const char*, const std::string*>>{
             {"name", &name}, {"tel", &phone}, {"cityId", &where.cityId}, {"cityName", &where.cityName},
             {"provinceId", &where.provinceId}, {"provinceName", &where.provinceName}, {"address", &where.address},
             {"districtId", &where.districtId}, {"districtName", &where.districtName}})
        publicWishDic.set(key, *value);
    publicWishDic.set("ticket", items::orEmpty(UserModel::sharedUser()->ticket()));
    auto ticket = submitGuard_.begin();
    if (!ticket) return;

    std::vector<UploadItem> photos;
    // Entries that aren't an ItemImageModel or have no original image are skipped and don't count
    // as chosen photos.
    for (const auto& entry : donationModel->itemImagesModelArray)
        if (auto photo = std::dynamic_pointer_cast<ItemImageModel>(entry); photo && photo->orignalImage)
            photos.emplace_back(photo->orignalImage);
    // Without photos the wish is posted directly; the empty first image later tells answered that
    // there is no picture.
    if (photos.empty()) {
        post("", *ticket);
        return;
    }
    ProgressOverlay::showAddedTo(*view(), true);
    // Counted before the vector is moved into the upload, since its size can't be relied on
    // afterwards.
    const std::size_t chosen = photos.size();
    std::weak_ptr<ViewController> weak = weak_from_this();
    ImageModel::uploadQNImages(std::move(photos), [weak, chosen, ticket = *ticket](const Value& result) {
        auto self = std::dynamic_pointer_cast<publishWishAddressVC>(weak.lock());
        // If the screen has gone by the time the upload answers, the wish is not posted.
        if (!self) return;
        const Value& urls = result["imageURLs"];
        // An answer without an array counts as nothing stored. With three photos chosen and two
        // addresses returned, 2 < 3 stops the submission. Passing the check means at least one
        // address, because chosen is never 0 here, so names.front() below is valid.
        const std::size_t stored = urls.isArray() ? urls.asArray().size() : 0;
        if (stored < chosen) {
            // A wish never goes out without a photo the member chose.
            ProgressOverlay::hideAllFor(*self->view(), true);
            ticket.failed();
            Toast::show(*self->view(), kPhotoFailedText, 1.5, ToastPosition::Center);
            return;
        }
        std::vector<std::string> names;
        for (const Value& url : urls.asArray()) names.push_back(url.stringValue());
        // The names go out as one string in the order returned, such as "a,b,c".
        self->publicWishDic.set("fileNames", join(names, ","));
        // Falls back to the first stored name when the answer doesn't single one out.
        const std::string first = result["fisrtImgUrl"].isString() ? result["fisrtImgUrl"].asString() : names.front();
        self->publicWishDic.set("firstImgUrl", first);
        self->post(first, ticket);
    });
}

void publishWishAddressVC::post(const std::string& firstImage, InFlightGuard::Ticket ticket) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    NetController::sharedNetController()->postType(
        ApiType::PublishWish, publicWishDic,
        [weak, firstImage, ticket = std::move(ticket)](const std::shared_ptr<NetConnection>& operation,
                                                       const MappedValue& result) {
            // The ticket is finished before the screen is looked up, so it is settled even when
            // the screen no longer exists.
            ticket.finish(!operation->error());
            if (auto self = std::dynamic_pointer_cast<publishWishAddressVC>(weak.lock()))
                self->answered(result.value(), operation->error(), firstImage);
        });
}

// Joins base and name with exactly one slash on each side of the folder, whatever slashes they
// bring: a base ending in "/" and the name "/a.jpg" give base + "/imgserver/a.jpg".
std::string publishWishAddressVC::firstPictureAddress(const std::string& storedName) {
    std::string base = NetController::apiBaseAddress();
    while (!base.empty() && base.back() == '/') base.pop_back();
    std::string name = storedName;
    while (!name.empty() && name.front() == '/') name.erase(name.begin());
    return base + "/imgserver/" + name;
}

void publishWishAddressVC::answered(const Value& answer, const std::optional<Error>& error,
                                    const std::string& firstImage) {
    ProgressOverlay::hideAllFor(*view(), true);
    // An error leaves the screen, the entered data and the saved draft as they are, so the member
    // can confirm again.
    if (error) {
        Tool::alertWithTitle("提交失败", errorText(error), "好", std::nullopt);
        return;
    }
    donationModel->state = items::readText(answer.valueForKeyPath("res.state"));
    auto page = shareSuccessDonationVC::init();
    // With a picture the success page shares this screen's donationModel, now holding the full
    // picture address. Without one the page keeps its own model and only the story is copied into
    // it.
    if (!firstImage.empty()) {
        view()->endEditing(true);
        donationModel->firstImageUrl = firstPictureAddress(firstImage);
        baskDonationModel = donationModel;
        page->donationModel = baskDonationModel;
    } else {
        page->donationModel->story = donationModel->story;
    }
    page->titleStr = kSuccessText;
    page->beansTypeId = items::readTextOrEmpty(answer.valueForKeyPath("res.id"));
    // A wish has no forward box: the one an earlier share left must not show on its page.
    UserDefaults::standard()->removeObjectForKey("forwardInfo");
    if (auto* navigation = navigationController()) navigation->pushViewController(page, true);
    // The draft is removed only here, after the server accepted the wish.
    UserDefaults::standard()->removeObjectForKey(publishWishVC::kDraftKey);
    UserDefaults::standard()->synchronize();
}

// --- The keyboard -----------------------------------------------------------------------------------

void publishWishAddressVC::didMoveToParentViewController(ViewController* parent) {
    ViewController::didMoveToParentViewController(parent);
    // Where the navigation controller placed the page, below its bar: the
    // keyboard's lift starts from here and the page comes back here.
    if (parent) restingFrame_ = view()->frame();
}

void publishWishAddressVC::keyboardWillShow(const Notification& notification) {
    // Passes the resting frame along with the view, because the view's current frame may already
    // be lifted.
    handover::keyboardShown(*view(), restingFrame_, *contactContainer, notification);
}

void publishWishAddressVC::keyboardWillHide(const Notification& notification) {
    handover::keyboardDismiss(*view(), restingFrame_, notification);
}

}  // namespace kv

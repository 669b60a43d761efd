/*
 * Base of the publish forms: it owns the record being created, builds the page with photos, title
 * and story, and runs the publish call with its success and failure paths. The constructor makes
 * the record, viewDidLoad builds the views, and the first layout pass places them through
 * layoutPages, which subclasses extend. Subclasses copy their fields into creatingModel, test them
 * with titleAndStoryTip and hand a ticket to publishCreatingModel. Success pushes the success
 * page, while failure gives the form back to the member and says why. A covering button lies
 * behind the fields while the member types and ends typing when touched.
 */
#include "Publishing/publishShareModle.h"


#include "Foundation/ErrorText.h"
#include "Addresses/DeliverAddressPickViewController.h"
#include "Foundation/NetConnection.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/WeakCall.h"
#include "Items/DonationModel.h"
#include "Publishing/ItemTagSelectViewController.h"
#include "Publishing/PublishedAddresses.h"
#include "Publishing/shareSuccessDonationVC.h"
#include "Shell/UserModel.h"
#include "Support/AppealViewController.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/LayoutNotifyingView.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/SemiModal.h"
#include "ui/TypingEnd.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
const Color kPageColour = Color::rgb(245, 240, 235);
const Color kCaptionColour = Color::rgb(250, 215, 208);

}  // namespace

publishShareModle::publishShareModle() : publishShareModle(false) {}

// No shared_ptr owns the form yet while its constructor runs, so initData must not use
// weak_from_this or shared_from_this.
publishShareModle::publishShareModle(bool forSpecial) : isCreateForSpecial(forSpecial) { initData(); }

// The fields and the scroll view hold the form as a plain delegate pointer and may be kept alive
// by others, so the pointers are cleared here. They are null if the view was never loaded. The
// observer added by observePublishImageFail goes as well.
publishShareModle::~publishShareModle() {
    NotificationCenter::defaultCenter().removeObserver(this);
    if (itemTitleTextField) itemTitleTextField->setDelegate(nullptr);
    if (itemStoryTextView) itemStoryTextView->setDelegate(nullptr);
    if (scrollViewPublish) scrollViewPublish->setDelegate(nullptr);
}

void publishShareModle::initData() {
    creatingModel = DonationModel::init();
    creatingModel->isFaceToFaceShare = false;
    creatingModel->whoPays = "1";
    if (creatingModel->itemOwner) creatingModel->itemOwner->setUserId(UserModel::sharedUser()->userId());
    // Stays true until a publish succeeds, which sets it to false.
    shouldCacheItemIntoDatabase = true;
}

void publishShareModle::loadView() {
    // The form owns this view, so the view's callback holds the form weakly to avoid a cycle.
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Each layout pass lays the pages out again when the size changed.
    auto root = std::make_shared<LayoutNotifyingView>(Screen::bounds(), [weak] {
        if (auto self = std::dynamic_pointer_cast<publishShareModle>(weak.lock())) self->layoutPagesForViewSize();
    });
    root->setAutoresizingMask(Autoresizing::FlexibleSize);
    setView(root);
}

void publishShareModle::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("发布分享");
    // Has to exist before publishScrollView() runs, because that adds it to the first page. The
    // title and story fields in turn exist only after that call.
    fullScreenButton = std::make_shared<Button>(view()->bounds());
    fullScreenButton->setBackgroundColor(Color::clear());
    fullScreenButton->setHidden(true);
    fullScreenButton->addTarget(weakCall(*this, &publishShareModle::fullScreenButtonAction),
                                ControlEvents::TouchUpInside);
    // However typing ends (the story's "Done" too), the cover goes with the keyboard.
    hideWhenTypingEnds(fullScreenButton);
    view()->addSubview(publishScrollView());
    itemTitleTextField->setPlaceholder("标题:输入标题,限20个字");
    if (creatingModel->isDraftItem) {
        itemTitleTextField->setText(creatingModel->title);
        itemStoryTextView->setText(creatingModel->story.value_or(""));
        // The story was set from code here, so the placeholder is put right by hand and does not
        // wait for textViewDidChange.
        itemStoryTextPlaceholder->setHidden(!itemStoryTextView->text().empty());
    }
    // The first layout pass places the pages, whatever the size then.
    view()->setNeedsLayout();
}

void publishShareModle::layoutPagesForViewSize() {
    if (!scrollViewPublish) return;
    const Size size = view()->bounds().size;
    // Passes at an unchanged size stop here, so they neither move the views nor disturb the scroll
    // position.
    if (size == pagesSize_) return;
    const double oldHeight = pagesSize_.height;
    const double offset = scrollViewPublish->contentOffset().y;
    pagesSize_ = size;
    layoutPages(size);
    // A form scrolled a whole page down stays on that page: with an old height of 568, an offset
    // of 568 and a new height of 480, the offset becomes 568 - 568 + 480 = 480. Half a point is
    // allowed for rounding. Smaller offsets, such as the 60 used while typing, are left alone, and
    // on the first pass the old height is 0.
    if (oldHeight > 0 && offset >= oldHeight - 0.5)
        scrollViewPublish->setContentOffset({0, offset - oldHeight + size.height}, false);
}

// Places the first page only. A subclass calls this and then adds its own views and content size.
void publishShareModle::layoutPages(Size size) {
    const Rect whole{0, 0, size.width, size.height};
    scrollViewPublish->setFrame(whole);
    publishFirstView->setFrame(whole);
    fullScreenButton->setFrame(whole);
}

void publishShareModle::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Brings the strip in line with the record each time the page appears. With no photos in the
    // record it is left alone.
    if (!creatingModel->itemImagesModelArray.empty()) {
        if (photoStrip) restorePhotoStrip();
    }
}

const std::shared_ptr<ScrollView>& publishShareModle::publishScrollView() {
    // Builds the page once and returns the same view afterwards. It calls shared_from_this(), so
    // the form has to be owned by a shared_ptr by then.
    if (scrollViewPublish) return scrollViewPublish;
    const Rect bounds = view()->bounds();
    const double width = bounds.width();
    scrollViewPublish = std::make_shared<ScrollView>(bounds);
    scrollViewPublish->setPagingEnabled(true);
    scrollViewPublish->setShowsVerticalScrollIndicator(true);
    scrollViewPublish->setBackgroundColor(kPageColour);
    scrollViewPublish->setDelegate(this);

    publishFirstView = std::make_shared<View>(Rect{0, 0, width, bounds.height()});
    publishFirstView->setBackgroundColor(kPageColour);
    scrollViewPublish->addSubview(publishFirstView);

    photoStrip = ItemPhotoStrip::make(std::static_pointer_cast<ViewController>(shared_from_this()), creatingModel,
                                      width, photoAreaLook());
    // The strip is a member of the form, so its handlers hold the form weakly.
    std::weak_ptr<ViewController> weak = weak_from_this();
    photoStrip->willTakePhoto = [weak] {
        if (auto self = weak.lock()) self->view()->endEditing(true);
    };
    photoStrip->rowSelected = [weak](long row) {
        auto self = std::dynamic_pointer_cast<publishShareModle>(weak.lock());
        if (!self) return;
        self->view()->endEditing(true);
        if (row == 2) self->setFullScreenButtonShowUp();
    };
    // These four are the strip's own objects, kept here so that the form can reach them directly;
    // they are not copies.
    takePhotoView = photoStrip->takePhotoView;
    itemPhotoTableView = photoStrip->itemPhotoTableView;
    takePhotoTapGesture = photoStrip->takePhotoTapGesture;
    addPhotoViewModel = photoStrip->addPhotoViewModel;
    publishFirstView->addSubview(takePhotoView);

    // The title band covers 125 to 165 and the story band 180 to 300, measured from the top of the
    // page.
    auto titleBand = std::make_shared<View>(Rect{0, 125, width, 40});
    titleBand->setBackgroundColor(Color::white());
    itemTitleTextField = std::make_shared<TextField>(Rect{10, 0, width - 20, 40});
    itemTitleTextField->setTextColor(Color::black());
    itemTitleTextField->setFont(Font::named(kFontName, 19));
    itemTitleTextField->setReturnKeyType(ReturnKeyType::Done);
    itemTitleTextField->setDelegate(this);
    titleBand->addSubview(itemTitleTextField);
    publishFirstView->addSubview(titleBand);

    auto storyBand = std::make_shared<View>(Rect{0, 180, width, 120});
    storyBand->setBackgroundColor(Color::white());
    itemStoryTextView = std::make_shared<TextView>(Rect{5, 0, width - 10, 120});
    itemStoryTextView->setBackgroundColor(Color::clear());
    itemStoryTextView->setTextColor(Color::black());
    itemStoryTextView->setFont(Font::named(kFontName, 17));
    itemStoryTextView->setReturnKeyType(ReturnKeyType::Done);
    // A finger dragging the story puts the keyboard away.
    itemStoryTextView->setKeyboardDismissMode(KeyboardDismissMode::OnDrag);
    itemStoryTextView->setDelegate(this);
    itemStoryTextPlaceholder = std::make_shared<Label>(Rect{7, 5, 300, 40});
    itemStoryTextPlaceholder->setNumberOfLines(0);
    itemStoryTextPlaceholder->setTextColor(Color::rgb(170, 170, 170));
    itemStoryTextPlaceholder->setFont(Font::named(kFontName, 17));
    itemStoryTextPlaceholder->setText(storyPlaceholderText());
    // The label lies on top of the text view, so it has to let touches through for the story to be
    // tapped.
    itemStoryTextPlaceholder->setUserInteractionEnabled(false);
    storyBand->addSubview(itemStoryTextView);
    storyBand->addSubview(itemStoryTextPlaceholder);
    publishFirstView->addSubview(storyBand);
    // Added last, it would lie above both bands, which is why setFullScreenButtonShowUp reorders
    // them before it is used.
    publishFirstView->addSubview(fullScreenButton);
    return scrollViewPublish;
}

// --- Covering button and keyboard ----------------------------------------------------------

void publishShareModle::setFullScreenButtonShowUp() {
    fullScreenButton->setHidden(false);
    // The fields stay above the covering button so they still take touches.
    publishFirstView->bringSubviewToFront(fullScreenButton.get());
    // The fields sit inside bands, and the bands are what the page holds, so superview() is the
    // view to raise. This has to follow the line that raises the button.
    if (itemTitleTextField) publishFirstView->bringSubviewToFront(itemTitleTextField->superview());
    if (itemStoryTextView) publishFirstView->bringSubviewToFront(itemStoryTextView->superview());
}

void publishShareModle::setFullScreenButtonHidden() { fullScreenButton->setHidden(true); }

void publishShareModle::fullScreenButtonAction() {
    // A touch beside the fields ends typing, uncovers the page and scrolls back to the top.
    view()->endEditing(true);
    setFullScreenButtonHidden();
    scrollViewPublish->setContentOffset({0, 0}, true);
}

double publishShareModle::getItemStoryTextViewOffsetHeight() const {
    // How far the page moves up when the story is edited: 60 on a screen 568 high, 150 on any
    // other.
    return Screen::bounds().height() == 568 ? 60 : 150;
}

void publishShareModle::textFieldDidEndEditing(TextField&) {
    // Moving on to the story keeps the page covered.
    if (itemStoryTextView && itemStoryTextView->isFirstResponder()) return;
    setFullScreenButtonHidden();
}

bool publishShareModle::textFieldShouldReturn(TextField& field) {
    field.resignFirstResponder();
    return true;
}

bool publishShareModle::textViewShouldBeginEditing(TextView&) {
    // Runs before the keyboard comes up for the story: the page is covered and then moved up.
    // Editing is always allowed.
    setFullScreenButtonShowUp();
    scrollViewPublish->setContentOffset({0, getItemStoryTextViewOffsetHeight()}, true);
    return true;
}

bool publishShareModle::textViewShouldChangeTextInRange(TextView& textView, Range, const std::string& text) {
    // The Done key arrives as a single newline, so it ends typing and is not inserted. A longer
    // pasted text that contains newlines passes. Length is not limited here but checked by
    // titleAndStoryTip.
    if (text == "\n") {
        textView.resignFirstResponder();
        scrollViewPublish->setContentOffset({0, 0}, true);
        return false;
    }
    return true;
}

void publishShareModle::textViewDidChange(TextView& textView) {
    itemStoryTextPlaceholder->setHidden(!textView.text().empty());
}

const std::shared_ptr<ItemTagSelectViewController>& publishShareModle::tagSelectViewController() {
    // One picker is made on first use and kept for the life of the form.
    if (!tagSelectViewController_) {
        tagSelectViewController_ = ItemTagSelectViewController::init();
        // The condition picker lists the degrees of wear and never the categories.
        tagSelectViewController_->setDismissParentVCPublish(
            std::static_pointer_cast<ViewController>(shared_from_this()));
    }
    return tagSelectViewController_;
}

// A white row with its caption on the left, as wide as the address background.
std::shared_ptr<View> publishShareModle::formRow(View& page, double top, const std::string& caption) {
    ImagePtr background = Image::named("share_addressBg");
    Size size = background ? background->size() : Size{300, 35};
    // Falls back to 300 by 35 when the image is missing or has no width, so the row never
    // collapses.
    if (size.width <= 0) size = {300, 35};
    auto row = std::make_shared<View>(Rect{10, top, size.width, size.height});
    row->setBackgroundColor(Color::white());
    auto label = std::make_shared<Label>(Rect{0, 0, 80, size.height});
    label->setText(caption);
    label->setFont(Font::named(kFontName, 14));
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(kCaptionColour);
    // The caption takes the left 80 of the row; the caller places its control in the rest of the
    // row returned.
    row->addSubview(label);
    page.addSubview(row);
    return row;
}

// --- Second page --------------------------------------------------------------------------

void publishShareModle::popupTagSelectViewPercent() {
    view()->endEditing(true);
    // The picker is reused, so the current text and the callback are set again at each opening.
    auto& picker = tagSelectViewController();
    picker->setSelectedTagText(percentText->text());
    std::weak_ptr<ViewController> weak = weak_from_this();
    picker->finishBlock = [weak](const std::string& text) {
        if (auto self = std::dynamic_pointer_cast<publishShareModle>(weak.lock()))
            self->percentText->setText(text);
    };
    SemiModalOptions options;
    options.parentScale = 0.9;
    options.animationDuration = 0.3;
    options.shadowOpacity = 0.3;
    SemiModal::presentViewController(*this, picker, options);
}

void publishShareModle::selectingDeliverAddress() {
    view()->endEditing(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The picked address arrives as a reference, so the callback makes its own copy before passing
    // it on.
    DeliverAddressPickViewController::pickFor(
        *this,
        [weak](const ItemAddressModel& picked, bool) {
            if (auto self = std::dynamic_pointer_cast<publishShareModle>(weak.lock()))
                self->takeDeliverAddress(std::make_shared<ItemAddressModel>(picked));
        },
        "sdf");
}

void publishShareModle::takeDeliverAddress(const std::shared_ptr<ItemAddressModel>& picked) {
    // No address leaves the record and the button as they are.
    if (!picked) return;
    // Works on a copy, because clearing the manual district would otherwise change the caller's
    // object. The record and the button then both use the cleared copy.
    auto address = std::make_shared<ItemAddressModel>(*picked);
    DeliverAddressPickViewController::clearManualDistrict(*address);
    creatingModel->addressModel = address;
    reloadDataDeliverAddressWithAddressModel(*address);
}

void publishShareModle::reloadDataDeliverAddressWithAddressModel(const ItemAddressModel& address) {
    const std::string joined = address.provinceName + address.cityName + address.districtName;
    // The prompt appears only when province, city and district are all empty. Otherwise the button
    // shows the city name alone.
    if (!joined.empty()) {
        addressButton->setTitle(address.cityName);
        addressButton->setTitleColor(Color::rgb(50, 50, 50));
    } else {
        addressButton->setTitle("选择省市");
        addressButton->setTitleColor(Color::lightGray());
    }
}

// --- Publishing ----------------------------------------------------------------------------

void publishShareModle::observePublishImageFail() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Not called in this class, so a form that wants to hear of failed photo uploads calls it from
    // its own viewDidLoad. The observer is registered under this, which lets the destructor remove
    // it.
    NotificationCenter::defaultCenter().addObserver(this, kPublicShareImageFailNotification, [weak](const auto&...) {
        if (auto self = std::dynamic_pointer_cast<publishShareModle>(weak.lock())) self->hideHUDForView();
    });
}

void publishShareModle::hideHUDForView() {
    ProgressOverlay::hideAllFor(*view(), true);
    // Publishing may have taken the add-photo entry out of the strip, so a failure puts the strip
    // back along with hiding the overlay.
    restorePhotoStrip();
}

void publishShareModle::titleTextFieldValueChange() {
    const std::string& text = itemTitleTextField->text();
    // A blank field is not written, so while the member types the record keeps its last title that
    // had text.
    if (!trimWhitespaceAndNewlines(text).empty()) creatingModel->title = text;
}

std::optional<std::string> publishShareModle::titleAndStoryTip(std::size_t storyMin, std::size_t storyMax,
                                                               const char* titleTip, const char* storyTip) const {
    // The first failing check decides the tip: blank title, title too long, then story length. The
    // record is read, so the fields have to be copied into it first. Lengths count UTF-16 units,
    // so an emoji outside the basic plane counts as 2 and eleven of them, 22 units, are over the
    // limit of 20. Spaces around the title count too, and a missing story has length 0.
    const std::string& title = creatingModel->title;
    const std::size_t storyLength = utf16Length(creatingModel->story.value_or(""));
    if (trimWhitespaceAndNewlines(title).empty()) return "请输入标题";
    if (utf16Length(title) > 20) return titleTip;
    if (storyLength < storyMin || storyLength > storyMax) return storyTip;
    return std::nullopt;
}

void publishShareModle::publishCreatingModel(InFlightGuard::Ticket ticket, PublishCall call,
                                             const std::string& successTitle, bool story) {
    auto overlay = ProgressOverlay::showAddedTo(*view(), true);
    overlay->setDimBackground(true);
    overlay->setRemoveFromSuperViewOnHide(true);
    // The form tells a refusal itself, once.
    creatingModel->publishFailureToldByForm = true;
    std::weak_ptr<ViewController> weak = weak_from_this();
    ((*creatingModel).*call)(
        [weak, successTitle, story, ticket] {
            // The ticket is settled before the form is looked up, so the outcome is recorded even
            // if the form has gone. Both handlers hold a copy of the ticket, which keeps it until
            // one of them has the answer.
            ticket.succeeded();
            auto self = std::dynamic_pointer_cast<publishShareModle>(weak.lock());
            if (!self) return;
            auto& item = *self->creatingModel;
            // The image address and the bean id below come from user defaults and not from the
            // record, so they have to be stored before this handler runs.
            const auto defaults = UserDefaults::standard();
            item.firstImageUrl = firstImageAddress(defaults->objectForKey("shareFisrtImgUrl").stringValue());
            auto page = shareSuccessDonationVC::init();
            page->publicStroy = story;
            page->donationModel = self->creatingModel;
            page->beansTypeId = defaults->objectForKey("setBeansTypeId").stringValue();
            page->titleStr = successTitle;
            if (auto* navigation = self->navigationController()) navigation->pushViewController(page, true);
            // The item is published now, so a draft loses its stored copy and the caching flag
            // goes off.
            if (item.isDraftItem) item.deleteInDatabase();
            self->shouldCacheItemIntoDatabase = false;
            ProgressOverlay::hideAllFor(*self->view(), true);
        },
        [weak, ticket](const std::optional<Error>& error) {
            ticket.failed();
            auto self = std::dynamic_pointer_cast<publishShareModle>(weak.lock());
            if (!self) return;
            // The form is made usable again before the message appears, so the member can correct
            // it and send it once more.
            self->hideHUDForView();
            self->complainToService(error);
        });
}

void publishShareModle::complainToService(const std::optional<Error>& error) {
    // A refusal the record already told the member about (an upload without
    // photos, an incomplete address) needs no second alert.
    if (error && error->code == kItemRequestRefused) return;
    const std::string message = errorText(error);
    // Some errors offer the way to an appeal; the others get a plain alert at the end.
    if (opensAppealForm(error)) {
        std::weak_ptr<ViewController> weak = weak_from_this();
        SimplifyAlertView::alertWithTitle(
            "提交失败", message,
            [weak](long index) {
                auto self = weak.lock();
                // Index 1 is the confirm button, which opens the appeal form. Cancel, at index 0,
                // just closes the alert.
                if (!self || index != 1) return;
                if (auto* navigation = self->navigationController())
                    navigation->pushViewController(AppealViewController::initWithNibName("AppealViewController"), true);
            },
            "取消", {Value("确定")});
        return;
    }
    // With failureAlertShowsMessage off, the alert shows its title and no reason.
    SimplifyAlertView::alertWithTitle("发布失败", failureAlertShowsMessage ? message : std::string(), nullptr, "确定");
}

void publishShareModle::backBarButtonAction() {
    // Leaves at once, without asking about a draft. A form outside a navigation controller stays
    // where it is.
    if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace kv

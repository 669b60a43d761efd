#include "Publishing/publishShareModle.h"


#include "Foundation/WeakCall.h"
#include "Items/DonationModel.h"
#include "Shell/UserModel.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
const Color kPageColour = Color::rgb(245, 240, 235);

}  // namespace

publishShareModle::publishShareModle() : publishShareModle(false) {}

publishShareModle::publishShareModle(bool forSpecial) : isCreateForSpecial(forSpecial) { initData(); }

publishShareModle::~publishShareModle() {
    if (itemTitleTextField) itemTitleTextField->setDelegate(nullptr);
    if (itemStoryTextView) itemStoryTextView->setDelegate(nullptr);
    if (scrollViewPublish) scrollViewPublish->setDelegate(nullptr);
}

void publishShareModle::initData() {
    creatingModel = DonationModel::init();
    creatingModel->isFaceToFaceShare = false;
    creatingModel->whoPays = "1";
    if (creatingModel->itemOwner) creatingModel->itemOwner->setUserId(UserModel::sharedUser()->userId());
    shouldCacheItemIntoDatabase = true;
}

void publishShareModle::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("发布分享");
    fullScreenButton = std::make_shared<Button>(view()->bounds());
    fullScreenButton->setBackgroundColor(Color::clear());
    fullScreenButton->setHidden(true);
    fullScreenButton->addTarget(weakCall(*this, &publishShareModle::fullScreenButtonAction),
                                ControlEvents::TouchUpInside);
    view()->addSubview(publishScrollView());
    itemTitleTextField->setPlaceholder("标题:输入标题,限20个字");
    if (creatingModel->isDraftItem) {
        itemTitleTextField->setText(creatingModel->title);
        itemStoryTextView->setText(creatingModel->story.value_or(""));
        itemStoryTextPlaceholder->setHidden(!itemStoryTextView->text().empty());
    }
}

void publishShareModle::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (!creatingModel->itemImagesModelArray.empty()) {
        if (photoStrip) restorePhotoStrip();
    }
}

const std::shared_ptr<ScrollView>& publishShareModle::publishScrollView() {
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
                                      width);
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
    takePhotoView = photoStrip->takePhotoView;
    itemPhotoTableView = photoStrip->itemPhotoTableView;
    takePhotoTapGesture = photoStrip->takePhotoTapGesture;
    addPhotoViewModel = photoStrip->addPhotoViewModel;
    publishFirstView->addSubview(takePhotoView);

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
    itemStoryTextView->setDelegate(this);
    itemStoryTextPlaceholder = std::make_shared<Label>(Rect{7, 5, 300, 40});
    itemStoryTextPlaceholder->setNumberOfLines(0);
    itemStoryTextPlaceholder->setTextColor(Color::rgb(170, 170, 170));
    itemStoryTextPlaceholder->setFont(Font::named(kFontName, 17));
    itemStoryTextPlaceholder->setText(storyPlaceholderText());
    itemStoryTextPlaceholder->setUserInteractionEnabled(false);
    storyBand->addSubview(itemStoryTextView);
    storyBand->addSubview(itemStoryTextPlaceholder);
    publishFirstView->addSubview(storyBand);
    publishFirstView->addSubview(fullScreenButton);
    return scrollViewPublish;
}

// --- Covering button and keyboard ----------------------------------------------------------

void publishShareModle::setFullScreenButtonShowUp() {
    fullScreenButton->setHidden(false);
    // The fields stay above the covering button so they still take touches.
    publishFirstView->bringSubviewToFront(fullScreenButton.get());
    if (itemTitleTextField) publishFirstView->bringSubviewToFront(itemTitleTextField->superview());
    if (itemStoryTextView) publishFirstView->bringSubviewToFront(itemStoryTextView->superview());
}

void publishShareModle::setFullScreenButtonHidden() { fullScreenButton->setHidden(true); }

void publishShareModle::fullScreenButtonAction() {
    view()->endEditing(true);
    setFullScreenButtonHidden();
    scrollViewPublish->setContentOffset({0, 0}, true);
}

double publishShareModle::getItemStoryTextViewOffsetHeight() const {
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
    setFullScreenButtonShowUp();
    scrollViewPublish->setContentOffset({0, getItemStoryTextViewOffsetHeight()}, true);
    return true;
}

bool publishShareModle::textViewShouldChangeTextInRange(TextView& textView, Range, const std::string& text) {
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

void publishShareModle::backBarButtonAction() {
    if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace kv

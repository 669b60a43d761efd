#include "Publishing/publishShareModle.h"

#include <numbers>

#include "Foundation/LumenImageViewer.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/WeakCall.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Shell/UserModel.h"
#include "foundation/Bundle.h"
#include "foundation/Dispatch.h"
#include "foundation/Text.h"
#include "ui/ActionSheet.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
const Color kPageColour = Color::rgb(245, 240, 235);

struct PhotoSource {
    ImagePickerSourceType type;
    const char* title;
};
constexpr PhotoSource kPhotoSources[] = {
    {ImagePickerSourceType::PhotoLibrary, "相册"},
    {ImagePickerSourceType::Camera, "拍照"},
    {ImagePickerSourceType::SavedPhotosAlbum, "照片流"},
};

std::string addPhotoImagePath() {
    if (auto path = Bundle::main().pathForResource("add_photo_bk@2x", "png")) return *path;
    return Bundle::main().resourcePath() + "/add_photo_bk@2x.png";
}

}  // namespace

publishShareModle::publishShareModle() : publishShareModle(false) {}

publishShareModle::publishShareModle(bool forSpecial) : isCreateForSpecial(forSpecial) { initData(); }

publishShareModle::~publishShareModle() {
    if (itemPhotoTableView) {
        itemPhotoTableView->setDataSource(nullptr);
        itemPhotoTableView->setDelegate(nullptr);
    }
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
    const std::string path = addPhotoImagePath();
    addPhotoViewModel = ItemImageModel::allocWithLocalItemId(creatingModel->itemLocalID, path, path);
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
        refreshImageArray();
        if (itemPhotoTableView) itemPhotoTableView->reloadData();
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
    scrollViewPublish->setDelegate(static_cast<TableViewDelegate*>(this));

    publishFirstView = std::make_shared<View>(Rect{0, 0, width, bounds.height()});
    publishFirstView->setBackgroundColor(kPageColour);
    scrollViewPublish->addSubview(publishFirstView);

    takePhotoView = std::make_shared<View>(Rect{0, 0, width, 110});
    takePhotoView->setBackgroundColor(kPageColour);
    auto icon = std::make_shared<ImageView>(Image::named("share_take_photo_btn_category"));
    Rect iconFrame = icon->frame();
    if (iconFrame.width() <= 0) iconFrame = Rect{0, 0, 60, 60};
    iconFrame.origin = {(width - iconFrame.width()) / 2, (110 - iconFrame.height()) / 2};
    icon->setFrame(iconFrame);
    icon->setTag(kCameraIconTag);
    iconFrame.origin.y -= 10;
    icon->setFrame(iconFrame);
    // Under the icon, in a grey that reads on the page colour.
    auto iconText = std::make_shared<Label>(Rect{-20, iconFrame.height() + 2, iconFrame.width() + 40, 20});
    iconText->setText("添加照片");
    iconText->setTextColor(Color::rgb(150, 150, 150));
    iconText->setFont(Font::named(kFontName, 14));
    iconText->setTextAlignment(TextAlignment::Center);
    icon->addSubview(iconText);
    takePhotoView->addSubview(icon);
    takePhotoTapGesture = std::make_shared<TapGestureRecognizer>(weakCall(*this, &publishShareModle::takePhoto));
    takePhotoView->addGestureRecognizer(takePhotoTapGesture);

    // A table turned a quarter turn anticlockwise runs its rows left to right.
    itemPhotoTableView = std::make_shared<TableView>(Rect{0, 0, 110, width}, TableViewStyle::Plain);
    itemPhotoTableView->setCenter({width / 2, 55});
    itemPhotoTableView->setTransform(AffineTransform::rotation(-std::numbers::pi / 2));
    itemPhotoTableView->setRowHeight(110);
    itemPhotoTableView->setSeparatorStyle(TableViewSeparatorStyle::None);
    itemPhotoTableView->setBackgroundColor(Color::clear());
    itemPhotoTableView->setShowsVerticalScrollIndicator(false);
    itemPhotoTableView->setDataSource(this);
    itemPhotoTableView->setDelegate(this);
    itemPhotoTableView->setHidden(true);
    takePhotoView->addSubview(itemPhotoTableView);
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

// --- Photos --------------------------------------------------------------------------------

std::size_t publishShareModle::photoCount() const {
    std::size_t count = 0;
    for (const auto& entry : creatingModel->itemImagesModelArray) {
        auto photo = std::dynamic_pointer_cast<ItemImageModel>(entry);
        if (photo && !isAddPhotoEntry(*photo)) ++count;
    }
    return count;
}

void publishShareModle::refreshImageArray() {
    auto& list = creatingModel->itemImagesModelArray;
    const std::size_t photos = photoCount();
    const bool listed = std::find(list.begin(), list.end(), addPhotoViewModel) != list.end();
    if ((photos == 1 || photos == 2) && !listed) {
        list.push_back(addPhotoViewModel);
    } else if ((photos == 0 || photos == kMaxPhotos) && listed) {
        std::erase(list, std::static_pointer_cast<Record>(addPhotoViewModel));
    }
}

void publishShareModle::restorePhotoStrip() {
    refreshImageArray();
    if (itemPhotoTableView) itemPhotoTableView->reloadData();
}

void publishShareModle::takeOutAddPhotoEntry() {
    std::erase(creatingModel->itemImagesModelArray, std::static_pointer_cast<Record>(addPhotoViewModel));
}

void publishShareModle::takePhoto() {
    auto& list = creatingModel->itemImagesModelArray;
    const bool listed = std::find(list.begin(), list.end(), addPhotoViewModel) != list.end();
    if (list.size() >= kMaxPhotos && !listed) return;
    view()->endEditing(true);
    showTakePhotoActionSheet();
}

void publishShareModle::showTakePhotoActionSheet() {
    std::vector<std::string> titles;
    for (const PhotoSource& source : kPhotoSources)
        if (ImagePickerController::isSourceTypeAvailable(source.type)) titles.emplace_back(source.title);
    titles.emplace_back("取消");
    std::weak_ptr<ViewController> weak = weak_from_this();
    SimplifyActionSheet::actionSheetWithTitle(
        std::string(), titles,
        [weak](const std::shared_ptr<ActionSheet>& sheet) {
            if (auto self = weak.lock()) sheet->showInView(*self->view());
        },
        [weak](long, const std::string& title) {
            auto self = std::dynamic_pointer_cast<publishShareModle>(weak.lock());
            if (!self) return;
            for (const PhotoSource& source : kPhotoSources) {
                if (title != source.title) continue;
                auto picker = std::make_shared<ImagePickerController>();
                if (!picker->setSourceType(source.type)) return;
                picker->setAllowsEditing(false);
                picker->setDelegate(self.get());
                self->presentViewController(picker, true);
                return;
            }
        },
        -1, static_cast<long>(titles.size()) - 1);
}

void publishShareModle::imagePickerControllerDidFinishPickingMedia(ImagePickerController& picker,
                                                                   const PickedMedia& media) {
    picker.setDelegate(nullptr);
    picker.dismissViewControllerAnimated(true);
    addPickedImage(media.originalImage);
}

void publishShareModle::addPickedImage(ImagePtr image) {
    auto overlay = ProgressOverlay::showAddedTo(*view(), true);
    overlay->setDimBackground(true);
    overlay->setRemoveFromSuperViewOnHide(true);
    overlay->setLabelText("处理照片");
    std::weak_ptr<ViewController> weak = weak_from_this();
    dispatch::global([weak, overlay, image] {
        const Value stored = image ? Tool::saveCompressImage(image) : Value();
        dispatch::main([weak, overlay, image, stored] {
            overlay->hide(true);
            auto self = std::dynamic_pointer_cast<publishShareModle>(weak.lock());
            if (!self) return;
            const std::string imagePath = stored["imagePath"].stringValue();
            const std::string thumbnailPath = stored["thumbnailPath"].stringValue();
            if (imagePath.empty() || thumbnailPath.empty()) {
                // A photo without files could be neither shown nor sent.
                Tool::showTipsOnViewWithText(kPhotoFailedTip);
                return;
            }
            auto& list = self->creatingModel->itemImagesModelArray;
            if (self->photoCount() >= kMaxPhotos) return;
            auto photo = ItemImageModel::allocWithLocalItemId(self->creatingModel->itemLocalID, imagePath,
                                                              thumbnailPath);
            photo->isNetSource = false;
            photo->orignalImage = image;
            auto placeholder = std::find(list.begin(), list.end(), self->addPhotoViewModel);
            list.insert(placeholder, photo);
            self->restorePhotoStrip();
        });
    });
}

void publishShareModle::imagePickerControllerDidCancel(ImagePickerController& picker) {
    Application::shared()->setStatusBarHidden(false);
    picker.setDelegate(nullptr);
    picker.dismissViewControllerAnimated(true);
}

void publishShareModle::reviewBigImage(ItemPhotoTableViewCell& cell) {
    auto indexPath = itemPhotoTableView->indexPathForCell(cell);
    if (!indexPath) return;
    const auto& list = creatingModel->itemImagesModelArray;
    if (indexPath->row < 0 || indexPath->row >= static_cast<long>(list.size())) return;
    auto photo = std::dynamic_pointer_cast<ItemImageModel>(list[static_cast<std::size_t>(indexPath->row)]);
    if (!photo) return;
    if (isAddPhotoEntry(*photo)) {
        takePhoto();
        return;
    }
    auto viewer = LumenImageViewer::init();
    viewer->imageURL = "file://" + photo->imageOrignalPath;
    viewer->senderView = cell.thumbImageView;
    viewer->presentFromRootViewController();
}

void publishShareModle::deleteImageAndCell(ItemPhotoTableViewCell& cell) {
    auto indexPath = itemPhotoTableView->indexPathForCell(cell);
    auto& list = creatingModel->itemImagesModelArray;
    if (!indexPath || indexPath->row < 0 || indexPath->row >= static_cast<long>(list.size())) return;
    list.erase(list.begin() + indexPath->row);
    restorePhotoStrip();
}

void publishShareModle::backBarButtonAction() {
    if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// --- Strip ---------------------------------------------------------------------------------

long publishShareModle::numberOfRows(TableView&, long) {
    const bool empty = creatingModel->itemImagesModelArray.empty();
    if (auto icon = takePhotoView->viewWithTag(kCameraIconTag)) icon->setHidden(!empty);
    // An empty strip lets a tap reach the photo area beneath it.
    itemPhotoTableView->setHidden(empty);
    takePhotoTapGesture->setEnabled(empty);
    return static_cast<long>(creatingModel->itemImagesModelArray.size());
}

std::shared_ptr<TableViewCell> publishShareModle::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ItemPhotoTableViewCell>(table.dequeueReusableCell("CreateItemSmall"));
    if (!cell) {
        cell = std::make_shared<ItemPhotoTableViewCell>(TableViewCellStyle::Default, "CreateItemSmall");
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    }
    cell->publishController = this;
    cell->setBackgroundColor(Color::clear());
    const auto& list = creatingModel->itemImagesModelArray;
    if (indexPath.row < static_cast<long>(list.size()))
        cell->setImageModel(std::dynamic_pointer_cast<ItemImageModel>(list[static_cast<std::size_t>(indexPath.row)]));
    return cell;
}

void publishShareModle::didSelectRow(TableView&, const IndexPath& indexPath) {
    view()->endEditing(true);
    if (indexPath.row == 2) setFullScreenButtonShowUp();
}

}  // namespace kv

/*
 * Runs the form in which a member writes a wish, picks photos and sets a reward, then hands the
 * result to the contact step. viewDidLoad lays out the views, restores the stored draft and sets
 * up the next button, so it must run before the other methods touch those views. While the screen
 * shows, text notifications keep the length in bounds. Photos go from the picker through
 * addPickedPicture into one lazily made record and into the lists the strip is redrawn from, all
 * sharing one index. The text joins that record in rightBarButtonItemAction, after its checks.
 */
#include "Wishes/publishWishVC.h"

#include "Foundation/NullHandle.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Publishing/ItemPhotoStrip.h"
#include "Rewards/RewardRulePages.h"
#include "Shell/UserModel.h"
#include "Wishes/publishWishAddressVC.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Toast.h"
#include "ui/TypingEnd.h"

namespace kv {

namespace {

// A missing draft and a stored value of another type both read as an empty string, which
// viewDidLoad takes as nothing to restore.
std::string draftText() {
    const Value draft = UserDefaults::standard()->objectForKey(publishWishVC::kDraftKey);
    return draft.isString() ? draft.asString() : std::string();
}

}  // namespace

// The delegates point back to this controller while the inputs are shared and may outlive it, so
// the links are cut here. The null checks cover a controller destroyed before viewDidLoad made its
// inputs.
publishWishVC::~publishWishVC() {
    if (publishWishTextView) publishWishTextView->setDelegate(nullptr);
    if (beanNumTextField) beanNumTextField->setDelegate(nullptr);
    if (picker_) picker_->setDelegate(nullptr);
}

// Makes the record on first use and returns the same one afterwards, so photos added earlier and
// the text set on leaving meet in one record, even when the member comes back and goes on again.
std::shared_ptr<DonationModel> publishWishVC::creatingBaskModel() {
    if (!creatingBaskModel_) creatingBaskModel_ = DonationModel::init();
    return creatingBaskModel_;
}


// The fixed frames stack downwards: text from 10 to 160, reward row from 170 to 214, photo strip
// from 270 to 356. The gap above the strip is where viewDidLoad puts the rules link, so moving the
// row or the strip affects that link too.
void publishWishVC::publishWishVCNib() {
    View& root = *view();
    // A tap anywhere outside the inputs ends editing.
    root.addSubview(makeTypingEndButton(root.bounds()));
    publishWishTextView = PlaceHolderTextView::initWithFrame(Rect{10, 10, 300, 150});
    publishWishTextView->setFont(Font::system(15));
    publishWishTextView->setBackgroundColor(Color::white());
    root.addSubview(publishWishTextView);
    rewardBeanView = std::make_shared<View>(Rect{10, 170, 300, 44});
    rewardBeanView->setBackgroundColor(Color::white());
    auto caption = std::make_shared<Label>(Rect{10, 7, 120, 30});
    caption->setText("悬赏分享豆(颗)");
    caption->setFont(Font::system(15));
    caption->setBackgroundColor(Color::clear());
    rewardBeanView->addSubview(caption);
    beanNumTextField = std::make_shared<TextField>(Rect{150, 7, 140, 30});
    beanNumTextField->setFont(Font::system(15));
    beanNumTextField->setKeyboardType(KeyboardType::NumberPad);
    rewardBeanView->addSubview(beanNumTextField);
    root.addSubview(rewardBeanView);
    loadImageScrllowView = std::make_shared<ScrollView>(Rect{10, 270, 300, 86});
    loadImageScrllowView->setBackgroundColor(Color::clear());
    root.addSubview(loadImageScrllowView);
    // Starts in the first tile's place; slideAddButton later moves it one tile per photo, so it
    // stands just after the last one.
    addPhotoBtn = std::make_shared<Button>(Rect{0, 3, kTileSide, kTileSide});
    addPhotoBtn->setBackgroundImage(Image::named("add_photo_bk"), ControlState::Normal);
    addPhotoBtn->setAccessibilityLabel("添加照片");
    loadImageScrllowView->addSubview(addPhotoBtn);
}

void publishWishVC::viewDidLoad() {
    ViewController::viewDidLoad();
    publishWishVCNib();
    setTitle("发布心愿");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The views keep these handlers and the controller keeps the views, so a strong capture would
    // form a cycle. Each handler locks the weak pointer when it fires and does nothing once the
    // controller is gone.
    auto self = [weak] { return std::dynamic_pointer_cast<publishWishVC>(weak.lock()); };

    // The top is 170 + 44 + 20 = 234; with a height of 30 the link ends at 264, just above the
    // strip at 270.
    rewardBeanLaber = std::make_shared<MarkupLabel>(
        Rect{view()->bounds().size.width - 108, rewardBeanView->frame().maxY() + 20, 130, 30});
    rewardBeanLaber->setFont(Font::system(15));
    rewardBeanLaber->setTextColor(Color::rgb(232, 58, 22));
    rewardBeanLaber->setText(kv::format(" <u> %@ </u> ", "什么叫悬赏豆"));
    rewardBeanLaber->setUserInteractionEnabled(true);
    rewardBeanLaber->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([self](GestureRecognizer&) {
        if (auto s = self()) s->introduceBeanWeb();
    }));
    view()->addSubview(rewardBeanLaber);

    publishWishTextView->setDelegate(this);
    beanNumTextField->setDelegate(this);
    beanNumTextField->setPlaceholder("0");
    beanNumTextField->setBorderStyle(TextBorderStyle::None);
    beanNumTextField->setTextAlignment(TextAlignment::Right);
    publishWishTextView->setPlaceholder("请输入心愿标题／描述...");
    const std::string draft = draftText();
    if (!draft.empty()) publishWishTextView->setText(draft);
    addPhotoBtn->addTarget([self](Control&) {
        if (auto s = self()) s->AddDataBtClicked();
    }, ControlEvents::TouchUpInside);

    // If a right item is already set, nextItem_ and nextButton_ stay null, which is why
    // updateNextState tests both.
    if (!navigationItem()->rightBarButtonItem()) {
        nextItem_ = UIViewDraw::barButtonWithTarget(Color::white(), Color::lightGray(), "下一步", [self](Control&) {
            if (auto s = self()) s->rightBarButtonItemAction();
        });
        nextButton_ = std::dynamic_pointer_cast<Button>(nextItem_->customView());
        navigationItem()->setRightBarButtonItem(nextItem_);
    }
    // Comes after the draft is restored and the item is created, so a restored draft enables the
    // button at once.
    updateNextState();
}

void publishWishVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Clearing first keeps a repeated appearance from registering a second observer, which would
    // run textChanged twice per edit.
    textObservers_.removeAll();
    textObservers_.observe(
        kTextViewTextDidChangeNotification,
        [weak](const Notification&) {
            if (auto s = std::dynamic_pointer_cast<publishWishVC>(weak.lock())) s->textChanged();
        },
        publishWishTextView.get());
}

void publishWishVC::viewDidDisappear(bool animated) {
    // The length is watched only while the screen is on show; viewWillAppear registers again on
    // return.
    textObservers_.removeAll();
    ViewController::viewDidDisappear(animated);
}


// --- The text -------------------------------------------------------------------------------------

void publishWishVC::updateNextState() {
    // Runs at load and at the end of an edit, not on each keystroke, so the state follows the text
    // as it stood at that moment.
    if (nextButton_) nextButton_->setEnabled(!publishWishTextView->text().empty());
    if (nextItem_) nextItem_->setEnabled(!publishWishTextView->text().empty());
}

// An emptied text is stored as well and replaces the earlier draft, so a cleared wish does not
// return at the next load.
void publishWishVC::saveDraft() {
    UserDefaults::standard()->setObject(Value(publishWishTextView->text()), kDraftKey);
    UserDefaults::standard()->synchronize();
}

void publishWishVC::textViewDidEndEditing(TextView&) {
    updateNextState();
    saveDraft();
}

// Applies the limit after each change. With the zh-Hans keyboard 499 units pass, exactly 500 end
// the edit with a notice, and 503 are first cut to 500. With other keyboards the text is cut
// without a notice and the edit goes on, so 500 units stay untouched.
void publishWishVC::textChanged() {
    const std::string text = publishWishTextView->text();
    const std::size_t length = utf16Length(text);
    if (Keyboard::shared()->inputLanguage() == "zh-Hans") {
        if (length < kMaxLength) return;
        // The cut comes first, so the draft that ending the edit saves fits.
        if (length > kMaxLength) publishWishTextView->setText(cutToUtf16Length(text, kMaxLength));
        view()->endEditing(true);
        Toast::show(*view(), kv::format("请限制输入字符在%d以内", static_cast<long>(kMaxLength)), 0.3,
                    ToastPosition::Center);
        return;
    }
    if (length > kMaxLength) publishWishTextView->setText(cutToUtf16Length(text, kMaxLength));
}

// --- Photos ---------------------------------------------------------------------------------------

void publishWishVC::AddDataBtClicked() {
    // Closes the keyboard before the sheet opens; ending an edit of the wish text also saves the
    // draft through textViewDidEndEditing.
    view()->endEditing(true);
    ItemPhotoStrip::showPhotoSourceSheet(shared_from_this(), weak_from_this(), this);
}

void publishWishVC::imagePickerControllerDidFinishPickingMedia(ImagePickerController& picker,
                                                               const PickedMedia& media) {
    // An answer without an original image adds nothing, yet the picker still closes.
    if (media.originalImage) addPickedPicture(media.originalImage);
    picker.dismissViewControllerAnimated(true);
}

void publishWishVC::imagePickerControllerDidCancel(ImagePickerController& picker) {
    Application::shared()->setStatusBarHidden(false);
    picker.dismissViewControllerAnimated(true);
}

void publishWishVC::addPickedPicture(const ImagePtr& picture) {
    // Tested before any state changes: a null picture or a fourth photo leaves the record, the
    // lists and the add button as they were.
    if (!picture || photoCount_ >= kMaxPhotos) return;
    auto overlay = ProgressOverlay::showAddedTo(*view(), true);
    overlay->setDimBackground(true);
    overlay->setLabelText("处理照片");
    const Value saved = Tool::saveCompressImage(picture);
    auto record = creatingBaskModel();
    auto photo = std::make_shared<ItemImageModel>();
    photo->isNetSource = false;
    photo->imageOrignalPath = getRealString(saved["imagePath"]).stringValue();
    photo->imageThumbPath = getRealString(saved["thumbnailPath"]).stringValue();
    photo->itemLocalID = record->itemLocalID;
    photo->orignalImage = picture;
    // The record's photos, entryList_, imageList_ and photoCount_ grow together here and shrink
    // together in delDataBtClicked. One index must mean the same photo in each of them, so change
    // them as a group.
    record->itemImagesModelArray.push_back(photo);
    slideAddButton(kTileSide);
    // The entry's value is not used in this class; the length of the list is what bounds the index
    // in delDataBtClicked.
    entryList_.emplace_back("0");
    imageList_.push_back(picture);
    ++photoCount_;
    rebuildStrip();
    ProgressOverlay::hideAllFor(*view(), true);
}

// Moves the button relative to where it stands: two photos bring it from 0 to 160, and deleting
// one takes it back to 80. Each added or removed photo therefore needs exactly one call. The block
// holds the button itself, not the controller.
void publishWishVC::slideAddButton(double dx) {
    auto button = addPhotoBtn;
    View::animate(0.25, 0, AnimationOptions::CurveEaseInOut, [button, dx] {
        Rect f = button->frame();
        f.origin.x += dx;
        button->setFrame(f);
    });
}

void publishWishVC::delDataBtClicked(long index) {
    // The index comes from a tile's tag, so a stale or negative one is dropped before anything
    // moves.
    if (entryList_.empty() || index < 0 || static_cast<std::size_t>(index) >= entryList_.size()) return;
    slideAddButton(-kTileSide);
    const auto at = static_cast<std::ptrdiff_t>(index);
    entryList_.erase(entryList_.begin() + at);
    imageList_.erase(imageList_.begin() + at);
    auto& photos = creatingBaskModel()->itemImagesModelArray;
    // The record can be reached from outside through creatingBaskModel, so its own length is
    // tested apart from that of entryList_.
    if (static_cast<std::size_t>(index) < photos.size()) photos.erase(photos.begin() + at);
    --photoCount_;
    // Later photos have moved down by one: after deleting index 1 of three, the old index 2 is now
    // 1. Redrawing gives the tiles fresh positions and tags.
    rebuildStrip();
}

// The layout "publishAddImage": a photo tile with its display button and its
// delete button (tagged with the photo's index).
std::shared_ptr<View> publishWishVC::publishAddImage(std::size_t index, const ImagePtr& picture) {
    // Tiles stand at 0, 80 and 160, the same steps slideAddButton uses for the add button.
    auto tile = std::make_shared<View>(Rect{kTileSide * static_cast<double>(index), 3, kTileSide, kTileSide});
    auto display = std::make_shared<Button>(Rect{4, 4, kTileSide - 8, kTileSide - 8});
    display->setBackgroundImage(picture, ControlState::Normal);
    tile->addSubview(display);
    auto remove = std::make_shared<Button>(Rect{kTileSide - 24, 0, 24, 24});
    // The tag is how the shared handler knows which photo to delete; it holds only until the next
    // rebuildStrip.
    remove->setTag(static_cast<long>(index));
    remove->setTitle("×", ControlState::Normal);
    remove->setTitleColor(Color::white(), ControlState::Normal);
    remove->setBackgroundColor(Color::rgb(232, 58, 22));
    remove->layer()->setCornerRadius(12);
    remove->setAccessibilityLabel(kv::format("删除照片%d", static_cast<long>(index + 1)));
    std::weak_ptr<ViewController> weak = weak_from_this();
    remove->addTarget([weak](Control& sender) {
        if (auto s = std::dynamic_pointer_cast<publishWishVC>(weak.lock())) s->delDataBtClicked(static_cast<View&>(sender).tag());
    }, ControlEvents::TouchUpInside);
    tile->addSubview(remove);
    return tile;
}

void publishWishVC::rebuildStrip() {
    // Loops over a copy, since removing a view changes the list being walked. Tiles are plain
    // views, so the button test spares the add button.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(loadImageScrllowView->subviews()))
        if (sub != addPhotoBtn && !std::dynamic_pointer_cast<Button>(sub)) sub->removeFromSuperview();
    for (std::size_t i = 0; i < imageList_.size(); ++i) loadImageScrllowView->addSubview(publishAddImage(i, imageList_[i]));
    // At three photos the add button is hidden; deleting one brings it back, already slid into the
    // free place.
    addPhotoBtn->setHidden(imageList_.size() >= kMaxPhotos);
    if (imageList_.empty()) photoCount_ = 0;
}

// --- On -----------------------------------------------------------------------------------------

void publishWishVC::introduceBeanWeb() {
    auto rules = ShareBeansRulesVC::init();
    rules->htmlType = "WISHBEAN";
    rules->htmlTitle = "关于悬赏豆";
    if (auto* navigation = navigationController()) navigation->pushViewController(rules, true);
}

void publishWishVC::rightBarButtonItemAction() {
    // Ends the edit before the text is read, so the draft is saved even if a check below stops the
    // step.
    view()->endEditing(false);
    Value parameters = Value::dictionary();
    // Without a logged-in member the key is left out and the step still goes on.
    if (const auto& id = UserModel::sharedUser()->userId(); id && !id->empty()) parameters.set("userId", *id);
    const std::string text = publishWishTextView->text();
    if (text.empty()) {
        Toast::show(*view(), "您还没有设置心愿的内容呢", 1.5, ToastPosition::Center);
        return;
    }
    // Needed besides textChanged, because a draft restored by viewDidLoad has not passed through
    // that check: 500 units go on, 501 are refused.
    if (utf16Length(text) > kMaxLength) {
        Toast::show(*view(), kv::format("心愿内容不能超过%d字", static_cast<long>(kMaxLength)), 1.5,
                    ToastPosition::Center);
        return;
    }
    // An empty reward counts as zero; writing it into the field keeps what is shown equal to what
    // is sent.
    if (beanNumTextField->text().empty()) beanNumTextField->setText("0");
    auto record = creatingBaskModel();
    record->story = text;
    parameters.set("story", getRealString(Value(text)));
    parameters.set("rewardBean", getRealString(Value(beanNumTextField->text())));
    auto next = publishWishAddressVC::init();
    // The record is shared, not copied, so the contact step writes into the same object that holds
    // the photos, while the parameters are built anew on each tap.
    next->setDonationModel(record);
    next->setPublicWishDic(parameters);
    if (auto* navigation = navigationController()) navigation->pushViewController(next, true);
}

}  // namespace kv

/*
 * Lets a member write a text, mention givers, attach photos and post the result, then opens the
 * success page. The photo model, the picked images, mDataArray and imgCount describe the same
 * photos by index and must change together. The text is kept as a draft in the user defaults when
 * editing ends and is removed after a successful post. Posting runs in two steps, upload and then
 * publish, under one ticket that bars a second post meanwhile. Callbacks from the network and the
 * notifications hold the form weakly and stop when it is gone.
 */
#include "Publishing/CreateBaskViewController.h"

#include <algorithm>
#include <numbers>

#include "Foundation/Algorithm.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ErrorText.h"
#include "Foundation/ImageModel.h"
#include "Foundation/NetConnection.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "Items/BaskModels.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Items/ItemModel.h"
#include "Publishing/ItemPhotoStrip.h"
#include "Publishing/PublishedAddresses.h"
#include "Publishing/shareSuccessDonationVC.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/Toast.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
constexpr const char kUploadFailedTip[] = "图片上传失败,请重新发布";

std::shared_ptr<UserDefaults> defaults() { return UserDefaults::standard(); }

// The instance can be missing until init has run, so it is asked for a second time afterwards.
std::shared_ptr<CUserInfoDTO> sessionCache() {
    if (auto cache = CUserInfoDTO::instance()) return cache;
    CUserInfoDTO::init();
    return CUserInfoDTO::instance();
}

// A view turned a quarter turn clockwise so that it stands upright in the
// sideways list, centred at `centre` of the cell.
template <class V>
std::shared_ptr<V> upright(View& cell, Size size, Point centre) {
    // The frame is given before the turn and the place through the centre, since the rotation
    // turns the view about its centre. A size of 62 by 18 thus covers 18 along the cell's x axis
    // and 62 along its y axis.
    auto view = std::make_shared<V>(Rect{0, 0, size.width, size.height});
    view->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    view->setCenter(centre);
    cell.addSubview(view);
    return view;
}

}  // namespace

// --- Giver cell -------------------------------------------------------------------------------

ItemSuccessfulBaskTableViewCell::ItemSuccessfulBaskTableViewCell()
    : TableViewCell(TableViewCellStyle::Default, "ItemSuccessfulBaskTableViewCell") {
    cellView = contentView();
    // Along the cell's x axis the sideways list runs upwards: the avatar above the name.
    ImgView = upright<ImageView>(*contentView(), {44, 44}, {48, 32.5});
    // Same size and centre as the avatar and added after it, so the checkmark lies on top of the
    // picture.
    chooseImageView = upright<ImageView>(*contentView(), {44, 44}, {48, 32.5});
    chooseImageView->setImage(Image::named("37x-Checkmark"));
    // A second name for the same view, so a change through either shows in both.
    chackImgView = chooseImageView;
    // Turned, the label covers x from 5 to 23 and the avatar from 26 to 70, so the two do not
    // overlap. In y the label reaches from 1.5 to 63.5.
    titleLbl = upright<Label>(*contentView(), {62, 18}, {14, 32.5});
    titleLbl->setFont(Font::named(kFontName, 11));
    titleLbl->setTextAlignment(TextAlignment::Center);
    titleLbl->setTextColor(Color::rgb(90, 90, 90));
}

// --- Form ------------------------------------------------------------------------------------

CreateBaskViewController::~CreateBaskViewController() {
    // The notification centre, the table and the text view were all given this object as a plain
    // pointer. They are detached here, because a view still held elsewhere would otherwise call a
    // form that no longer exists.
    NotificationCenter::defaultCenter().removeObserver(this);
    if (headMessageTableView) {
        headMessageTableView->setDataSource(nullptr);
        headMessageTableView->setDelegate(nullptr);
    }
    if (baskShareTextView) baskShareTextView->setDelegate(nullptr);
}

// Made on first use and kept, so the photos and the later state all land in the same model. Go
// through this accessor, as the member itself is null until then.
const std::shared_ptr<ItemModel>& CreateBaskViewController::creatingBaskModel() {
    if (!creatingBaskModel_) creatingBaskModel_ = ItemModel::init();
    return creatingBaskModel_;
}

const std::shared_ptr<DonationModel>& CreateBaskViewController::baskDonationModel() {
    if (!baskDonationModel_) baskDonationModel_ = DonationModel::init();
    return baskDonationModel_;
}

// Makes new items on each call, because both the form's own navigation item and that of a parent
// container can need a set.
std::vector<std::shared_ptr<BarButtonItem>> CreateBaskViewController::doneButtons() {
    return UIViewDraw::lineBarButtonsWithTargetEnableImageName(
        weakCall(*this, &CreateBaskViewController::rightBarButtonItemAction), "nav_bar_btn_done", "nav_bar_btn_done",
        "", true);
}

void CreateBaskViewController::setButtonItemsEnabled(ViewController& screen, bool enabled) {
    // Items whose custom view is not a Button, or that have none, are passed over and keep their
    // state.
    for (const auto& item : screen.navigationItem()->rightBarButtonItems())
        if (std::dynamic_pointer_cast<Button>(item->customView())) item->setEnabled(enabled);
}

void CreateBaskViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle(kTitle);
    // Emptied before the request below, whose answer appends to this list.
    succeShareMutableArr.clear();
    // The answer's handler uses the help strip and the giver table, which are built further down,
    // so it must not run before this method has finished.
    requestHelpData();
    baskMutableArrImg.clear();
    donationTiteStr.clear();

    // Laid out on the part of the screen below the navigation bar.
    const double width = view()->bounds().width();
    // The smaller of the two heights counts. On a screen 568 high a view of 568 gives 504, and a
    // view already cut to 504 gives 504 as well.
    const double height = std::min(view()->bounds().height(), Screen::bounds().height() - 64);
    baskShareTextView = PlaceHolderTextView::initWithFrame(Rect{10, 10, width - 20, 150});
    baskShareTextView->setFont(Font::named(kFontName, 15));
    baskShareTextView->setBackgroundColor(Color::white());
    view()->addSubview(baskShareTextView);

    productScrollView = std::make_shared<ScrollView>(Rect{10, 170, width - 20, kTileSize});
    productScrollView->setShowsHorizontalScrollIndicator(false);
    addBaskImgButton = std::make_shared<Button>(Rect{0, 0, kTileSize, kTileSize});
    addBaskImgButton->setImage(Image::named("add_photo_bk"));
    addBaskImgButton->addTarget(weakCall(*this, &CreateBaskViewController::AddDataBtClicked),
                                ControlEvents::TouchUpInside);
    productScrollView->addSubview(addBaskImgButton);
    view()->addSubview(productScrollView);

    checkFlowerButton = std::make_shared<Button>(Rect{10, 258, 150, 30});
    checkFlowerButton->setImage(Image::named("regist_check_box"));
    checkFlowerButton->setImage(Image::named("regist_check_box_selected"), ControlState::Selected);
    checkFlowerButton->setTitle(" 送花给分享者");
    checkFlowerButton->setTitleColor(Color::rgb(90, 90, 90));
    checkFlowerButton->titleLabel()->setFont(Font::named(kFontName, 14));
    checkFlowerButton->addTarget(weakCall(*this, &CreateBaskViewController::checkFlowerButtonAction),
                                 ControlEvents::TouchUpInside);
    view()->addSubview(checkFlowerButton);

    shaShareHelpView = std::make_shared<View>(Rect{10, height - 180, width - 20, 30});
    helpLaber = std::make_shared<Label>(Rect{10, 0, width - 40, 30});
    helpLaber->setText("点一下头像，@送你分享的人");
    helpLaber->setFont(Font::named(kFontName, 13));
    helpLaber->setTextColor(Color::rgb(110, 110, 110));
    helpLaber->setBackgroundColor(Color::clear());
    shaShareHelpView->addSubview(helpLaber);
    view()->addSubview(shaShareHelpView);

    // An invisible button over the whole form that catches a tap outside the text and closes the
    // keyboard. It stays hidden except while editing, as it would otherwise swallow the taps meant
    // for the views beneath it.
    closeKeyBoard = std::make_shared<Button>(view()->bounds());
    closeKeyBoard->setHidden(true);
    closeKeyBoard->setBackgroundColor(Color::clear());
    view()->addSubview(closeKeyBoard);
    // Lifts the text view above that button, so the text can still be touched while editing. The
    // giver table is added later and so lies above the button too.
    view()->bringSubviewToFront(baskShareTextView.get());
    baskShareTextView->setDelegate(this);
    if (ImagePtr pattern = Image::named("shaiShareHelpViewLaber")) shaShareHelpView->setBackgroundColor(Color::pattern(pattern));

    const bool small = Screen::bounds().height() < 500;
    // The frame is that of the table before its turn. In the second case 150 by 320 about the
    // centre (158, height - 75) becomes 320 wide and 150 high, which fills the bottom 150 of the
    // form. The first case becomes 320 by 230 in the same way.
    headMessageTableView = std::make_shared<TableView>(
        small ? Rect{50, height - 275, 230, 320} : Rect{83, height - 235, 150, 320}, TableViewStyle::Plain);
    if (small) {
        Rect help = shaShareHelpView->frame();
        // The table reaches higher on a small screen, up to height - 230, so the help strip goes
        // from height - 180 to height - 260 to stay clear of it.
        help.origin.y -= 80;
        shaShareHelpView->setFrame(help);
    }
    // Shown once requestHelpData has brought at least one giver.
    headMessageTableView->setHidden(true);
    headMessageTableView->setBackgroundColor(Color::clear());
    // A quarter turn anticlockwise makes the rows run from left to right, so vertical scrolling of
    // the table moves the givers sideways. The cell's views are turned the other way to stand
    // upright.
    headMessageTableView->setTransform(AffineTransform::rotation(-std::numbers::pi / 2));
    headMessageTableView->setShowsVerticalScrollIndicator(false);
    headMessageTableView->setSeparatorStyle(TableViewSeparatorStyle::None);
    headMessageTableView->setDelegate(this);
    headMessageTableView->setDataSource(this);
    view()->addSubview(headMessageTableView);

    baskShareTextView->setPlaceholder("来添加你的分享心情吧...");
    UIViewDraw::setBackGroundViewGlobal(*view());
    checkFlowerButton->setSelected(true);
    closeKeyBoard->addTarget(weakCall(*this, &CreateBaskViewController::dismissKeyboark), ControlEvents::TouchUpInside);

    const std::string draft = defaults()->objectForKey(kDraftKey).stringValue();
    if (!draft.empty()) baskShareTextView->setText(draft);
    // Buttons that are already there are left alone. New ones start disabled unless a draft has
    // filled the text.
    if (navigationItem()->rightBarButtonItems().empty()) {
        navigationItem()->setRightBarButtonItems(doneButtons());
        if (baskShareTextView->text().empty()) setButtonItemsEnabled(*this, false);
    }
    sessionCache()->clearShareDic();
}

// Inside a container it is the parent's navigation item that is on screen, so the done button is
// put there as well. A null parent means the form is being taken out, and nothing is to be set up.
void CreateBaskViewController::willMoveToParentViewController(ViewController* parent) {
    ViewController::willMoveToParentViewController(parent);
    if (!parent) return;
    parent->navigationItem()->setRightBarButtonItems(doneButtons());
    // Asks the stored draft rather than the text view, which does not exist until the view has
    // loaded.
    if (defaults()->objectForKey(kDraftKey).stringValue().empty()) setButtonItemsEnabled(*parent, false);
}

void CreateBaskViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Appearing can happen repeatedly; the flag keeps one registration at a time, so a change of
    // text is not handled twice.
    if (observingText_) return;
    observingText_ = true;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Bound to this form's text view, so typing in other text views does not reach the handler.
    NotificationCenter::defaultCenter().addObserver(
        this, kTextViewTextDidChangeNotification,
        [weak](const Notification&) {
            auto self = std::dynamic_pointer_cast<CreateBaskViewController>(weak.lock());
            if (self) self->textFiledBaskEditChanged(*self->baskShareTextView);
        },
        baskShareTextView.get());
}

void CreateBaskViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // The removal and the flag belong together: with the flag left set, the next appearance would
    // not register again and the length limit would no longer be applied while typing.
    NotificationCenter::defaultCenter().removeObserver(this, kTextViewTextDidChangeNotification);
    observingText_ = false;
}

// --- Text and draft ---------------------------------------------------------------------------

void CreateBaskViewController::textFiledBaskEditChanged(TextView& textView) {
    // A composition still being built is cut once it is committed, so the
    // input method never loses the characters it is working on.
    if (textView.markedTextRange()) return;
    const std::string text = baskShareTextView->text();
    // Length is counted in UTF-16 units, so a character outside the basic plane, such as most
    // emoji, counts as two.
    if (utf16Length(text) <= kMaxLength) return;
    // The message depends on the keyboard's language, but the cut below is made for every
    // language.
    if (Keyboard::shared()->inputLanguage() == "zh-Hans") showToast();
    baskShareTextView->setText(cutToUtf16Length(text, kMaxLength));
}

void CreateBaskViewController::showToast() {
    view()->endEditing(true);
    Toast::show(*view(), format("请限制输入字符在%ld以内", static_cast<long>(kMaxLength)), 0.3, ToastPosition::Center);
}

void CreateBaskViewController::setFullScreenButtonShowUp() {
    closeKeyBoard->setBackgroundColor(Color::clear());
    closeKeyBoard->setHidden(false);
}

void CreateBaskViewController::setFullScreenButtonHidden() {
    closeKeyBoard->setBackgroundColor(Color::clear());
    closeKeyBoard->setHidden(true);
}

// Giving up focus leads to textViewDidEndEditing, which stores the draft. The button is hidden
// here as well, so it cannot stay over the form if the text view had no focus.
void CreateBaskViewController::dismissKeyboark() {
    baskShareTextView->resignFirstResponder();
    closeKeyBoard->setHidden(true);
}

void CreateBaskViewController::textViewDidBeginEditing(TextView&) {
    baskShareTextView->beginEditing();
    setFullScreenButtonShowUp();
}

// Runs when the text view loses focus, and is also called directly by didSelectRow after a mention
// is added. It is the place where the draft is written.
void CreateBaskViewController::textViewDidEndEditing(TextView&) {
    baskShareTextView->endEditing();
    setFullScreenButtonHidden();
    const std::string text = baskShareTextView->text();
    // An empty text is stored too and replaces an older draft; readers of the key treat it as no
    // draft.
    defaults()->setObject(Value(text), kDraftKey);
    defaults()->synchronize();
    if (text.empty()) return;
    // The done button can sit on the form's own navigation item or on the parent's, so both are
    // enabled.
    setButtonItemsEnabled(*this, true);
    if (auto* parent = parentViewController()) setButtonItemsEnabled(*parent, true);
}

// --- Givers ----------------------------------------------------------------------------------

void CreateBaskViewController::requestHelpData() {
    // The handler keeps the overlay itself, so it can be hidden even when the form has gone by the
    // time the answer comes.
    auto overlay = ProgressOverlay::showAddedTo(*view(), true);
    overlay->setRemoveFromSuperViewOnHide(true);
    auto user = UserModel::sharedUser();
    const Value parameters =
        Value::dictionary({{"userId", user->userId().value_or("")}, {"ticket", user->ticket().value_or("")}});
    std::weak_ptr<ViewController> weak = weak_from_this();
    NetController::sharedNetController()->postType(
        ApiType::BaskGivers, parameters,
        [weak, overlay](const std::shared_ptr<NetConnection>& operation, const MappedValue& answer) {
            overlay->hide(true);
            auto self = std::dynamic_pointer_cast<CreateBaskViewController>(weak.lock());
            if (!self) return;
            if (auto error = operation->error()) {
                // Said; and the help asking to tap an avatar goes with the avatars that never came.
                self->shaShareHelpView->setHidden(true);
                Tool::showTipsOnViewWithText(errorText(error));
                return;
            }
            for (const Value& entry : answer.value()["res"].asArray()) {
                auto giver = std::make_shared<shaiShareUserFriendListModel>();
                // A null name or picture stays unset instead of becoming an empty text.
                giver->true_name = entry["true_name"].isNull() ? std::nullopt
                                                               : std::optional(entry["true_name"].stringValue());
                giver->userImage = entry["usr_img"].isNull() ? std::nullopt
                                                             : std::optional(entry["usr_img"].stringValue());
                self->succeShareMutableArr.push_back(giver);
            }
            if (!self->succeShareMutableArr.empty()) {
                self->headMessageTableView->setHidden(false);
            } else {
                self->helpLaber->setText("您还没有成功申请，赶紧去申请吧。");
                self->helpLaber->setHidden(true);
                self->shaShareHelpView->setHidden(true);
            }
            // Done with or without givers, so the table's rows match the list again.
            self->headMessageTableView->reloadData();
        });
}

std::string CreateBaskViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    // The table may ask for a row outside the list; the same range test guards the cell and the
    // selection.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(succeShareMutableArr.size())) return {};
    return "giver:" + succeShareMutableArr[static_cast<std::size_t>(indexPath.row)]->true_name.value_or("");
}

std::shared_ptr<TableViewCell> CreateBaskViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ItemSuccessfulBaskTableViewCell>(
        table.dequeueReusableCell("ItemSuccessfulBaskTableViewCell"));
    if (!cell) {
        cell = std::make_shared<ItemSuccessfulBaskTableViewCell>();
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        // In the container the givers sit further along the row.
        if (isChoosePush) {
            // Done once, when the cell is made: a reused cell keeps its moved centres, and adding
            // 65 on every use would push them further each time. The avatar goes from 48 to 113
            // and the name from 14 to 79.
            for (const auto& part : {std::static_pointer_cast<View>(cell->ImgView),
                                     std::static_pointer_cast<View>(cell->titleLbl),
                                     std::static_pointer_cast<View>(cell->chooseImageView)}) {
                Point centre = part->center();
                centre.x += 65;
                part->setCenter(centre);
            }
        }
    }
    cell->layer()->setBorderWidth(0);
    cell->setBackgroundColor(Color::clear());
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(succeShareMutableArr.size())) return cell;
    const auto& giver = *succeShareMutableArr[static_cast<std::size_t>(indexPath.row)];
    if (giver.userImage && !giver.userImage->empty())
        setImageWithURL(cell->ImgView, *giver.userImage, Image::named("home_cell_image_default"));
    for (const auto& round : {cell->ImgView, cell->chooseImageView}) {
        // Half the height makes a circle: the avatar is 44 high, so the radius is 22. The
        // checkmark gets the same radius to fit over it.
        round->layer()->setCornerRadius(cell->ImgView->bounds().height() / 2);
        round->setClipsToBounds(true);
    }
    cell->chooseImageView->setBackgroundColor(Color::clear());
    // A recycled cell can still show the checkmark of the row it served before.
    cell->chooseImageView->setHidden(true);
    if (giver.true_name && !giver.true_name->empty()) cell->titleLbl->setText(*giver.true_name);
    return cell;
}

// The semicolon closes the name, so a name that begins another is not mistaken for it: "@Li;" is
// not found in "@Lin;".
std::string CreateBaskViewController::mentionOf(const std::string& trueName) { return "@" + trueName + ";"; }

// A tap adds the giver's mention or takes it out again. Whether it is there is decided by
// searching the text, not by the checkmark, because the member can edit the text by hand.
void CreateBaskViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(succeShareMutableArr.size())) return;
    if (auto cell = std::dynamic_pointer_cast<ItemSuccessfulBaskTableViewCell>(table.cellForRow(indexPath)))
        cell->chooseImageView->setHidden(!cell->chooseImageView->isHidden());
    const std::string mention =
        mentionOf(succeShareMutableArr[static_cast<std::size_t>(indexPath.row)]->true_name.value_or(""));
    std::string text = baskShareTextView->text();
    const auto at = text.find(mention);
    if (at == std::string::npos) {
        baskShareTextView->setText(text + mention);
        // Called directly because the member may not have been typing at all; it stores the draft
        // and enables the done button for a text that consists of a mention alone.
        textViewDidEndEditing(*baskShareTextView);
    } else {
        // Removes the first occurrence and leaves the text around it untouched.
        text.erase(at, mention.size());
        baskShareTextView->setText(text);
    }
}

// --- Photos ----------------------------------------------------------------------------------

void CreateBaskViewController::AddDataBtClicked() { showTakeBaskPhotoActionSheet(); }

void CreateBaskViewController::showTakeBaskPhotoActionSheet() {
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    ItemPhotoStrip::showPhotoSourceSheet(self, self, this);
}

void CreateBaskViewController::imagePickerControllerDidFinishPickingMedia(ImagePickerController& picker,
                                                                          const PickedMedia& media) {
    // The delegate is cleared first, so the picker cannot report to the form a second time while
    // it is closing.
    picker.setDelegate(nullptr);
    addPickedImage(media.originalImage);
    picker.dismissViewControllerAnimated(true);
}

void CreateBaskViewController::imagePickerControllerDidCancel(ImagePickerController& picker) {
    // Brings the status bar back in case the picker had hidden it.
    Application::shared()->setStatusBarHidden(false);
    picker.setDelegate(nullptr);
    picker.dismissViewControllerAnimated(true);
}

// Takes one picked photo through compression into the model and then onto the form. When the limit
// is reached it returns at once, before any file is written.
void CreateBaskViewController::addPickedImage(const ImagePtr& image) {
    if (imgCount >= static_cast<long>(kMaxPhotos)) return;
    auto overlay = ProgressOverlay::showAddedTo(*view(), true);
    overlay->setDimBackground(true);
    overlay->setLabelText("处理照片");
    overlay->setRemoveFromSuperViewOnHide(true);
    // On the main thread while the overlay covers the form: the photo is in
    // the list before the member can touch anything again.
    const Value stored = image ? Tool::saveCompressImage(image) : Value();
    overlay->hide(true);
    const std::string imagePath = stored["imagePath"].stringValue();
    const std::string thumbnailPath = stored["thumbnailPath"].stringValue();
    // Both files are needed. A missing image takes this way too, since the empty Value it leaves
    // has neither path.
    if (imagePath.empty() || thumbnailPath.empty()) {
        Tool::showTipsOnViewWithText(ItemPhotoStrip::kPhotoFailedTip);
        return;
    }
    auto& item = *creatingBaskModel();
    auto photo = ItemImageModel::allocWithLocalItemId(item.itemLocalID, imagePath, thumbnailPath);
    photo->isNetSource = false;
    // Goes into the model before baskImg is called, because loadScrollView looks up the photo's id
    // there under the same index.
    item.itemImagesModelArray.push_back(photo);
    baskImg(image);
}

void CreateBaskViewController::placeAddButton(bool animated) {
    // The add button stands right of the last photo, and goes with the third.
    Rect frame = addBaskImgButton->frame();
    // With two photos they fill the places 0 and 1, and the button moves to x = 2 * kTileSize, the
    // next free place.
    frame.origin.x = kTileSize * static_cast<double>(imgCount);
    if (animated) {
        View::animate(0.25, 0, AnimationOptions::CurveEaseInOut, [this, frame] { addBaskImgButton->setFrame(frame); });
    } else {
        addBaskImgButton->setFrame(frame);
    }
    // Set on every call, so the button comes back when a deletion brings the count below the
    // limit.
    addBaskImgButton->setHidden(imgCount >= static_cast<long>(kMaxPhotos));
}

// Adds the picture to the two lists that run beside the model's photos and counts it. The count
// must be raised before placeAddButton, which works out the button's place from it.
void CreateBaskViewController::baskImg(const ImagePtr& image) {
    if (baskMutableArrImg.size() >= kMaxPhotos) return;
    mDataArray.emplace_back("0");
    baskMutableArrImg.push_back(image);
    ++imgCount;
    loadScrollView();
    placeAddButton(true);
}

// Builds the strip from baskMutableArrImg, so it has to run after every change to that list. The
// tiles of the last run are taken off first, or old and new ones would lie on each other.
void CreateBaskViewController::loadScrollView() {
    // The add button stays; the tiles are made anew in order.
    for (const auto& tile : tiles_) tile->removeFromSuperview();
    tiles_.clear();
    const auto& photos = creatingBaskModel()->itemImagesModelArray;
    for (std::size_t i = 0; i < baskMutableArrImg.size(); ++i) {
        auto tile = std::make_shared<View>(Rect{kTileSize * static_cast<double>(i), 0, kTileSize, kTileSize});
        // The tile and its delete stand for that photo, not for the place:
        // the next photo slid into a deleted one's place is another.
        if (i < photos.size())
            if (auto photo = std::dynamic_pointer_cast<ItemImageModel>(photos[i]))
                tile->setItem(photo->photoId);
        // This member and delButton are reassigned for each tile, so after the loop they point to
        // the last tile's buttons; the tiles keep the others alive.
        addButton = std::make_shared<Button>(Rect{4, 4, kTileSize - 8, kTileSize - 8});
        addButton->setImage(baskMutableArrImg[i]);
        addButton->setTag(static_cast<long>(i));
        delButton = std::make_shared<Button>(Rect{kTileSize - 24, 0, 24, 24});
        delButton->setImage(Image::named("share_item_photo_delete"));
        // The tag is the photo's index at the time of this build. It stays right because a
        // deletion rebuilds all tiles.
        delButton->setTag(static_cast<long>(i));
        // A plain pointer, as the handler lives in the button itself and a shared one would keep
        // the button from being freed.
        Button* raw = delButton.get();
        std::weak_ptr<ViewController> weak = weak_from_this();
        delButton->addTarget(
            [weak, raw](Control&) {
                if (auto self = std::dynamic_pointer_cast<CreateBaskViewController>(weak.lock()))
                    self->delDataBtClicked(*raw);
            },
            ControlEvents::TouchUpInside);
        tile->addSubview(addButton);
        tile->addSubview(delButton);
        productScrollView->addSubview(tile);
        tiles_.push_back(tile);
    }
    if (baskMutableArrImg.empty()) imgCount = 0;
}

void CreateBaskViewController::delDataBtClicked(Button& button) {
    // Read before anything changes: loadScrollView drops the tile that holds this button, so the
    // button must not be used after that.
    const long index = button.tag();
    auto& photos = creatingBaskModel()->itemImagesModelArray;
    if (index < 0 || index >= static_cast<long>(baskMutableArrImg.size())) return;
    // Relies on mDataArray having one entry for each picture, which baskImg and this method keep
    // up.
    mDataArray.erase(mDataArray.begin() + index);
    if (index < static_cast<long>(photos.size())) photos.erase(photos.begin() + index);
    // Deleting index 0 of three moves the other two to 0 and 1, and the rebuild below gives their
    // tiles these new tags.
    baskMutableArrImg.erase(baskMutableArrImg.begin() + index);
    --imgCount;
    loadScrollView();
    placeAddButton(true);
}

void CreateBaskViewController::checkFlowerButtonAction() { checkFlowerButton->setSelected(!checkFlowerButton->isSelected()); }

// --- Posting ---------------------------------------------------------------------------------

std::shared_ptr<DonationModel> CreateBaskViewController::shareModeldata(const std::string& firstImageAddress) {
    // The same record is filled anew for every post, so a page that holds it sees the latest
    // values.
    auto& record = *baskDonationModel();
    record.story = baskShareTextView->text();
    record.title = donationTiteStr;
    record.firstImageUrl = firstImageAddress;
    return baskDonationModel();
}

void CreateBaskViewController::rightBarButtonItemAction() {
    // No ticket is given while an earlier post is under way, so a second tap on the done button
    // does nothing.
    auto ticket = postGuard_.begin();
    if (!ticket) return;
    // Closes the keyboard, and ending the editing stores the draft, so the text is kept if the
    // post fails.
    view()->endEditing(false);
    const std::string text = baskShareTextView->text();
    // The first test that fails chooses the message: no text, then a text over kMaxLength UTF-16
    // units, then no photo. A text of exactly kMaxLength passes.
    const char* tip = text.empty()                                 ? "您还没有设置晒的内容呢"
                      : utf16Length(text) > kMaxLength              ? "您晒的内容已超过900个字"
                      : creatingBaskModel()->itemImagesModelArray.empty() ? "您还没有设置物品晒图呢"
                                                                          : nullptr;
    if (tip) {
        Toast::show(*view(), tip, 1.0, ToastPosition::Center);
        return;
    }
    auto overlay = ProgressOverlay::showAddedTo(*view(), true);
    overlay->setRemoveFromSuperViewOnHide(true);
    std::vector<UploadItem> uploads;
    // Collected in the order of the strip, with the path of the original picture and not the
    // thumbnail.
    for (const auto& entry : creatingBaskModel()->itemImagesModelArray)
        if (auto photo = std::dynamic_pointer_cast<ItemImageModel>(entry))
            uploads.push_back(UploadItem::path(photo->imageOrignalPath));
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The ticket travels with the callback, so the guard is settled even when the form has gone
    // during the upload.
    ImageModel::uploadImages(std::move(uploads), [weak, ticket = *ticket](const Value& upload) {
        auto self = std::dynamic_pointer_cast<CreateBaskViewController>(weak.lock());
        if (!self) return ticket.failed();
        if (!upload.contains("imageURLs")) {
            // Nothing was stored: a post without its photos would lose them.
            ticket.failed();
            // The overlay was not passed into the callback, so all overlays on the view are taken
            // down.
            ProgressOverlay::hideAllFor(*self->view(), true);
            Tool::showTipsOnViewWithText(kUploadFailedTip);
            return;
        }
        // The overlay stays up and the ticket open, as the post is finished only by the answer to
        // the second request.
        self->postWithUpload(ticket, upload);
    });
}

// Second step of a post: sends the text with the names of the uploaded pictures. It must be given
// the ticket of the upload, which it closes when the answer arrives.
void CreateBaskViewController::postWithUpload(InFlightGuard::Ticket ticket, const Value& upload) {
    Value parameters = Value::dictionary();
    // Without a user id the parameter is left out, not sent empty.
    if (auto userId = UserModel::sharedUser()->userId()) parameters.set("userId", *userId);
    parameters.set("content", getRealString(Value(baskShareTextView->text())));
    std::vector<std::string> names;
    for (const Value& url : upload["imageURLs"].asArray()) names.push_back(url.stringValue());
    // One text for all pictures: "a.jpg" and "b.jpg" are sent as "a.jpg,b.jpg".
    parameters.set("fileNames", join(names, ","));
    // The upload result spells this key "fisrtImgUrl" and the request "firstImgUrl"; both
    // spellings must stay as they are for the value to get across.
    if (upload.contains("fisrtImgUrl")) parameters.set("firstImgUrl", upload["fisrtImgUrl"]);
    // Taken out as text here, so the callback can carry it to the success page without the upload
    // result.
    const std::string firstImage = Algorithm::getTrueString(upload["fisrtImgUrl"]).stringValue();
    std::weak_ptr<ViewController> weak = weak_from_this();
    NetController::sharedNetController()->postType(
        ApiType::PublishBask, parameters,
        [weak, firstImage, ticket](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            // Comes before the test for the form, so the ticket is closed whether or not the form
            // still exists; an error counts as a failed post.
            ticket.finish(!operation->error());
            auto self = std::dynamic_pointer_cast<CreateBaskViewController>(weak.lock());
            if (!self) return;
            ProgressOverlay::hideAllFor(*self->view(), true);
            // The text, the photos and the draft are left in place, so the member can tap the done
            // button again.
            if (auto error = operation->error()) {
                Tool::alertWithTitle("提交失败", error->localizedDescription, "好", std::nullopt);
                return;
            }
            const Value& answer = result.value();
            // An answer without a state clears the one held in the model.
            self->creatingBaskModel()->state = answer.valueForKeyPath("res.state").isNull()
                                                   ? std::nullopt
                                                   : std::optional(answer.valueForKeyPath("res.state").stringValue());
            // Has to come before the draft is removed below: ending the editing stores the text as
            // a draft once more.
            self->view()->endEditing(true);
            auto page = shareSuccessDonationVC::init();
            page->donationModel = self->shareModeldata(firstImageAddress(firstImage));
            page->titleStr = shareSuccessDonationVC::kBaskText;
            page->beansTypeId = answer.valueForKeyPath("res.id").stringValue();
            // The page reads the forward box of this post, never an earlier one's.
            const Value forward = answer.valueForKeyPath("res.forwardInfo");
            if (forward.isNull()) {
                defaults()->removeObjectForKey("forwardInfo");
            } else {
                defaults()->setObject(forward, "forwardInfo");
            }
            if (auto* navigation = self->navigationController()) navigation->pushViewController(page, true);
            // Reached after a successful post, so the next form starts empty. The pushed page does
            // not need the draft, as shareModeldata has copied the text into its record.
            defaults()->removeObjectForKey(kDraftKey);
            defaults()->synchronize();
        });
}

}  // namespace kv

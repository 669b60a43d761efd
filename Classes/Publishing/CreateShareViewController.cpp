/*
 * Adds photos, item count, applicant limit and dispatch region to the base form and publishes the
 * result. The record in creatingModel is shared with the photo strip, and the title handler and
 * region picker write to it as the member works, while count and limit stay in their controls
 * until the done tap copies them. That tap runs firstFailedShareCheck, fills the record, remembers
 * the region and calls submitShare, whose callbacks settle the ticket from publishGuard_. A
 * special share has no fourth row, so the controls made by applyLimitView may not exist there.
 */
#include "Publishing/CreateShareViewController.h"

#include "Addresses/DeliverAddressPickViewController.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/NetConnection.h"
#include "Foundation/PlistArchiver.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "Items/DonationModel.h"
#include "Publishing/PublishedAddresses.h"
#include "Publishing/shareSuccessDonationVC.h"
#include "Shell/UserModel.h"
#include "Support/AppealViewController.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/TableViewCell.h"

namespace kv {

namespace {

const Color kLimitColour = Color::rgb(135, 168, 41);

// Both boxes take their size from the background image; when it is missing or has no width, 300 by
// 40 stands in, so the layout below still has a size to work from.
Size boxSize() {
    ImagePtr background = Image::named("share_addressBg");
    Size size = background ? background->size() : Size{300, 40};
    if (size.width <= 0) size = {300, 40};
    return size;
}

// A box with its caption on the left.
std::shared_ptr<View> captionedBox(View& block, double top, const std::string& caption) {
    const Size size = boxSize();
    auto box = std::make_shared<View>(Rect{10, top, size.width, size.height});
    box->setBackgroundColor(Color::white());
    UIViewDraw::drawCommonBorderStyle(*box);
    // The half-point inset keeps the caption clear of the box's border. It takes the left 80
    // points, so what a caller adds to the returned box has to start at 80 or beyond.
    auto label = std::make_shared<Label>(Rect{0.5, 0.5, 80, size.height - 1});
    label->setText(caption);
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Color::rgb(250, 215, 208));
    box->addSubview(label);
    block.addSubview(box);
    return box;
}

}  // namespace

// Reads the leading digits only: "12a" gives 12, while "" and "a5" give 0. It stops once the value
// passes 1,000,000,000, so a long row of digits does not keep growing it; such a value is still
// far above the largest limit of 30.
long CreateShareViewController::countValue(const std::string& text) {
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > 1'000'000'000) break;
    }
    return value;
}

std::shared_ptr<CreateShareViewController> CreateShareViewController::init() {
    return std::make_shared<CreateShareViewController>();
}

// The flag is set after the constructor but before the view loads, which is when viewDidLoad and
// the row count first depend on it.
std::shared_ptr<CreateShareViewController> CreateShareViewController::initForCreateSpecialDonationItem() {
    auto form = std::make_shared<CreateShareViewController>();
    form->isCreateForSpecial = true;
    return form;
}

CreateShareViewController::CreateShareViewController() { initData(); }

// Starts a fresh record owned by the signed-in user and turns draft saving on. It runs in the
// constructor, so viewDidLoad can already hand the record to the photo strip.
void CreateShareViewController::initData() {
    auto item = DonationModel::init();
    item->isFaceToFaceShare = false;
    item->whoPays = "1";
    item->itemOwner->setUserId(UserModel::sharedUser()->userId());
    creatingModel = item;
    shouldCacheItemIntoDatabase = true;
}

// Gives null when creatingModel is empty or holds another kind of record.
std::shared_ptr<DonationModel> CreateShareViewController::share() const {
    return std::dynamic_pointer_cast<DonationModel>(creatingModel);
}

// The order is that of limitButtons, since selectedLimit matches button and text by index. The
// chosen string goes into the record unchanged, so the entries must stay plain digits; the "人" is
// added only to the button title.
const std::vector<std::string>& CreateShareViewController::limitButtonTextArray() {
    static const std::vector<std::string> limits{"5", "10", "20", "30"};
    return limits;
}

std::vector<std::shared_ptr<BarButtonItem>> CreateShareViewController::doneButtons() {
    // The action is virtual: a form built on this one takes the tap.
    return UIViewDraw::lineBarButtonsWithTarget(weakCall(*this, &CreateShareViewController::rightBarButtonItemAction),
                                                "nav_bar_btn_done", "nav_fliter_line", true);
}

void CreateShareViewController::viewDidLoad() {
    CreateItemBaseViewController::viewDidLoad();
    setTitle("发布分享");
    // shared_from_this needs a form already held by a shared_ptr, so the strip is made here and
    // not in the constructor.
    photoStrip = ItemPhotoStrip::make(std::static_pointer_cast<ViewController>(shared_from_this()), creatingModel,
                                      tableView()->bounds().width(), photoAreaLook(), photoCellOwner());
    // The form keeps the strip and the strip keeps this callback; a strong pointer to the form
    // would close the circle and keep both alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    photoStrip->willTakePhoto = [weak] {
        if (auto self = weak.lock()) self->view()->endEditing(true);
    };
    tableView()->setTableHeaderView(photoStrip->takePhotoView);
    tableView()->setSeparatorStyle(TableViewSeparatorStyle::None);
    view()->addSubview(fullScreenButton());
    itemTitleTextField()->setPlaceholder("分享题目");
    itemStoryTextPlaceholder()->setTextColor(Color::rgb(85, 85, 85));
    itemTitleTextField()->addTarget(weakCall(*this, &CreateShareViewController::titleTextFieldValueChange),
                                    ControlEvents::EditingChanged);
    if (navigationItem()->rightBarButtonItems().empty()) navigationItem()->setRightBarButtonItems(doneButtons());
    // Starts with the region that the last submitted share wrote to this file. An empty or
    // unreadable cache leaves the record's address untouched.
    const Value cached = readFromPlistFile(kRegionCacheFile);
    if (cached.isDictionary() && !cached.asDictionary().empty()) {
        auto address = ItemAddressModel::allocWithSharePlatformNetDict(cached);
        creatingModel->addressModel = address;
        if (!isCreateForSpecial) {
            // Builds the address button first; without it the reload on the next line would return
            // at once and the cached city would not show.
            applyLimitView();
            reloadDataDeliverAddressWithAddressModel(*address);
        }
    }
}

void CreateShareViewController::willMoveToParentViewController(ViewController* parent) {
    CreateItemBaseViewController::willMoveToParentViewController(parent);
    if (parent) parent->navigationItem()->setRightBarButtonItems(doneButtons());
}

void CreateShareViewController::viewWillAppear(bool animated) {
    CreateItemBaseViewController::viewWillAppear(animated);
    // Redraws the photos on each return to the form as long as the record holds some. The strip
    // exists only after viewDidLoad, hence the check.
    if (photoStrip && !creatingModel->itemImagesModelArray.empty()) photoStrip->restorePhotoStrip();
}

void CreateShareViewController::viewWillDisappear(bool animated) {
    CreateItemBaseViewController::viewWillDisappear(animated);
    saveDraftOnLeaving();
}

bool CreateShareViewController::maySaveDraft() const {
    // A share answering a request belongs to that request, not to the draft box.
    auto item = share();
    return shouldCacheItemIntoDatabase && !(item && item->belongToRequest);
}

// --- Row 3 ---------------------------------------------------------------------------------

long CreateShareViewController::numberOfRows(TableView&, long) { return isCreateForSpecial ? 3 : 4; }

double CreateShareViewController::heightForRow(TableView& table, const IndexPath& indexPath) {
    // The block is built on demand, so it does not matter whether the table asks for the height or
    // the cell first. Its height of 160 plus 85 makes a row of 245.
    if (indexPath.row == 3) return applyLimitView()->frame().height() + 85;
    return CreateItemBaseViewController::heightForRow(table, indexPath);
}

std::shared_ptr<TableViewCell> CreateShareViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    if (indexPath.row != 3) return CreateItemBaseViewController::cellForRow(table, indexPath);
    // One cell is kept for the life of the form rather than reused, so the typed count and the
    // chosen limit survive scrolling.
    if (!limitCell_) {
        limitCell_ = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "RequestCell");
        limitCell_->setSelectionStyle(TableViewCellSelectionStyle::None);
        limitCell_->contentView()->addSubview(applyLimitView());
    }
    return limitCell_;
}

std::shared_ptr<View> CreateShareViewController::applyLimitView() {
    // Built once: a second pass would add four more buttons to limitButtons and break its match
    // with the limit texts.
    if (applyLimitView_) return applyLimitView_;
    const double width = tableView()->bounds().width();
    const Size size = boxSize();
    // With boxes 40 high, the count box covers 10 to 50, the address box 50 to 90, the question 95
    // to 120, and the buttons start at 135. The boxes sit at fixed tops, while the question and
    // the buttons move with the box height.
    applyLimitView_ = std::make_shared<View>(Rect{0, 0, width, 160});
    applyLimitView_->setBackgroundColor(Color::clear());
    View& block = *applyLimitView_;

    goodsNumView = captionedBox(block, 10, "物品数量");
    goodsTextField = std::make_shared<TextField>(Rect{90, 0.5, size.width - 90, 30});
    // Starting at 1 lets an untouched form pass the count check.
    goodsTextField->setText("1");
    goodsTextField->setPlaceholder("请输入物品数量");
    goodsTextField->setKeyboardType(KeyboardType::NumberPad);
    goodsTextField->setDelegate(this);
    goodsNumView->addSubview(goodsTextField);

    auto question = std::make_shared<Label>(Rect{10, size.height + 55, width - 20, 25});
    question->setText("你希望最多有多少人来申请你的分享");
    question->setTextColor(Color::darkGray().withAlpha(0.9));
    question->setFont(Font::system(14));
    block.addSubview(question);
    const auto& limits = limitButtonTextArray();
    // Each button is 70 wide and starts 78 after the one before, at 8, 86, 164 and 242, which
    // leaves gaps of 8.
    for (std::size_t i = 0; i < limits.size(); ++i) {
        auto button = std::make_shared<Button>(
            Rect{8 + 78.0 * static_cast<double>(i), question->frame().maxY() + 15, 70, 30});
        button->setTitle(limits[i] + "人");
        button->setBackgroundImage(Image::withColor(Color::white()));
        button->setTitleColor(Color::white(69.0 / 255));
        button->setBackgroundImage(Image::withColor(kLimitColour), ControlState::Selected);
        button->setTitleColor(Color::white(), ControlState::Selected);
        // The button keeps its own handler, so a shared_ptr captured in it would keep the button
        // alive for good. The raw pointer is enough, as the handler runs on a tap of that same
        // button.
        Button* raw = button.get();
        std::weak_ptr<ViewController> weak = weak_from_this();
        button->addTarget(
            [weak, raw](Control&) {
                if (auto self = std::dynamic_pointer_cast<CreateShareViewController>(weak.lock()))
                    self->limitButtonAction(*raw);
            },
            ControlEvents::TouchUpInside);
        block.addSubview(button);
        limitButtons.push_back(button);
    }

    deliverGoodsView = captionedBox(block, 50, "发货地址");
    addressButton = std::make_shared<Button>(Rect{80, 0.5, width - 100, size.height - 1});
    addressButton->setTitle("选择省市");
    addressButton->setTitleColor(Color::black());
    addressButton->titleLabel()->setFont(Font::system(18));
    addressButton->addTarget(weakCall(*this, &CreateShareViewController::selectingDeliverAddress),
                             ControlEvents::TouchUpInside);
    deliverGoodsView->addSubview(addressButton);
    return applyLimitView_;
}

void CreateShareViewController::limitButtonAction(Button& button) {
    // Clears every button before marking the tapped one, so at most one is selected. Tapping the
    // selected button again leaves it selected.
    for (const auto& limit : limitButtons) limit->setSelected(false);
    button.setSelected(true);
}

// Falls back to "10" when no button is selected, which is also the case before the row is built. A
// new form therefore has a limit of 10 although no button is marked.
std::string CreateShareViewController::selectedLimit() const {
    const auto& limits = limitButtonTextArray();
    for (std::size_t i = 0; i < limitButtons.size() && i < limits.size(); ++i)
        if (limitButtons[i]->isSelected()) return limits[i];
    return "10";
}

// --- Region --------------------------------------------------------------------------------

void CreateShareViewController::selectingDeliverAddress() {
    // Closes the keyboard before the region picker is opened.
    view()->endEditing(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    DeliverAddressPickViewController::pickFor(
        *this,
        [weak](const ItemAddressModel& picked, bool) {
            if (auto self = std::dynamic_pointer_cast<CreateShareViewController>(weak.lock()))
                self->takeDeliverAddress(std::make_shared<ItemAddressModel>(picked));
        },
        "sdf");
}

void CreateShareViewController::takeDeliverAddress(const std::shared_ptr<ItemAddressModel>& picked) {
    if (!picked) return;
    // Works on a copy, so clearManualDistrict changes the record's address and not the one the
    // caller holds.
    auto address = std::make_shared<ItemAddressModel>(*picked);
    DeliverAddressPickViewController::clearManualDistrict(*address);
    creatingModel->addressModel = address;
    reloadDataDeliverAddressWithAddressModel(*address);
}

// Does nothing until applyLimitView has made the button. The three names are joined only to see
// whether any is set; the button itself shows the city. With all of them empty it goes back to the
// prompt in light grey.
void CreateShareViewController::reloadDataDeliverAddressWithAddressModel(const ItemAddressModel& address) {
    if (!addressButton) return;
    const std::string joined = address.provinceName + address.cityName + address.districtName;
    if (!joined.empty()) {
        addressButton->setTitle(address.cityName);
        addressButton->setTitleColor(Color::rgb(50, 50, 50));
    } else {
        addressButton->setTitle("选择省市");
        addressButton->setTitleColor(Color::lightGray());
    }
}

// --- Text ----------------------------------------------------------------------------------

double CreateShareViewController::getItemDonNumTextViewOffsetHeight() const {
    // Shorter screens scroll further so the field clears the keyboard: a height of 568 leaves 548
    // and gives 95, a height of 480 leaves 460 and gives 180.
    return Screen::bounds().height() - 20 > 500 ? 95 : 180;
}

bool CreateShareViewController::textFieldShouldBeginEditing(TextField&) {
    // Scrolls the table before editing starts, whichever field asks, and then lets the editing go
    // ahead.
    tableView()->setContentOffset({0, getItemDonNumTextViewOffsetHeight()}, true);
    return true;
}

bool CreateShareViewController::textFieldShouldChangeCharactersInRange(TextField& field, Range range,
                                                                       const std::string&) {
    // Counts UTF-16 units and not bytes, so a common Chinese character counts as one instead of
    // three. A full field still accepts a change that covers exactly one unit, which keeps the
    // delete key working.
    return utf16Length(field.text()) < kFieldMaxLength || range.length == 1;
}

void CreateShareViewController::titleTextFieldValueChange() {
    const std::string& text = itemTitleTextField()->text();
    // Keeps the record's title in step while typing. The text is stored untrimmed, and a field of
    // nothing but whitespace leaves the earlier title in place.
    if (!trimWhitespaceAndNewlines(text).empty()) creatingModel->title = text;
}

// --- Submit --------------------------------------------------------------------------------

std::optional<std::string> CreateShareViewController::firstFailedShareCheck() const {
    // A special share has no count, limit or region to check.
    if (!isCreateForSpecial) {
        // The tips come in a fixed order, region, count, limit and then photos, and only the first
        // failure is returned. Passing this check is what lets the done action read addressModel
        // without testing it again.
        if (!creatingModel->addressModel || creatingModel->addressModel->cityName.empty())
            return "您还没有设置发货地址呢";
        // The field is missing until its row has been built; that counts as an empty text.
        const std::string count = goodsTextField ? goodsTextField->text() : std::string();
        // No item at all is as good as no count.
        if (count.empty() || (Tool::isNumber(count) && countValue(count) == 0)) return "您还没有设置物品数量呢";
        // The count may equal the limit but not pass it: with 20 chosen, 20 goes through and 21 is
        // refused. With no button chosen, 11 is already too many.
        if (countValue(count) > countValue(selectedLimit())) return "物品数已超过申请上限人数，请重置";
    }
    if (creatingModel->itemImagesModelArray.empty()) return "您还没有设置物品图片呢";
    return std::nullopt;
}

void CreateShareViewController::rightBarButtonItemAction() {
    auto ticket = publishGuard_.begin();
    if (!ticket) return;
    // Ends editing first, so the checks and the copy below see the final text.
    view()->endEditing(true);
    if (auto tip = firstFailedShareCheck()) {
        Tool::showTipsOnViewWithText(*tip);
        return;
    }
    auto item = share();
    if (!isCreateForSpecial) {
        // Copied only after the checks have passed and only for an ordinary share, since a special
        // one has neither the controls nor a checked region. The count is stored as the text of
        // the field, not as a number.
        item->maxAppCount = selectedLimit();
        item->cityId = item->addressModel->cityId;
        item->cityName = item->addressModel->cityName;
        item->donationCount = goodsTextField->text();
    }
    if (!fillModelWithTips(true)) return;
    // Written only once the record has passed all checks, so an unfinished form does not replace
    // the remembered region.
    writeToPlistFile(item->address()->convertToDictionary(), kRegionCacheFile);
    submitShare(*ticket);
}

void CreateShareViewController::submitShare(InFlightGuard::Ticket ticket) { shareDontionToOtherPerson(std::move(ticket)); }

// Takes over the ticket of the done tap; both callbacks hold a copy, and whichever runs must
// settle it before anything else.
void CreateShareViewController::shareDontionToOtherPerson(InFlightGuard::Ticket ticket) {
    auto overlay = ProgressOverlay::showAddedTo(*view(), true);
    overlay->setDimBackground(true);
    overlay->setRemoveFromSuperViewOnHide(true);
    // The answer may come after the form is gone, so the callbacks hold it weakly and stop once
    // the ticket is settled.
    std::weak_ptr<ViewController> weak = weak_from_this();
    creatingModel->publishFailureToldByForm = true;
    creatingModel->publishFinish(
        [weak, ticket] {
            ticket.succeeded();
            auto self = std::dynamic_pointer_cast<CreateShareViewController>(weak.lock());
            if (!self) return;
            auto item = self->share();
            // The image address and the beans type are read from the user defaults when success
            // arrives, not when the share is sent.
            item->firstImageUrl =
                firstImageAddress(UserDefaults::standard()->objectForKey("shareFisrtImgUrl").stringValue());
            auto page = shareSuccessDonationVC::init();
            page->donationModel = item;
            page->beansTypeId = UserDefaults::standard()->objectForKey("setBeansTypeId").stringValue();
            page->titleStr = shareSuccessDonationVC::kShareText;
            // A share that began as a draft leaves the draft store now that it is published.
            if (item->isDraftItem) item->deleteInDatabase();
            // Cleared before the push, because the push makes this form disappear and
            // viewWillDisappear would then save the published share as a draft.
            self->shouldCacheItemIntoDatabase = false;
            if (auto* navigation = self->navigationController()) navigation->pushViewController(page, true);
            ProgressOverlay::hideAllFor(*self->view(), true);
        },
        [weak, ticket](const std::optional<Error>& error) {
            ticket.failed();
            auto self = std::dynamic_pointer_cast<CreateShareViewController>(weak.lock());
            if (!self) return;
            ProgressOverlay::hideAllFor(*self->view(), true);
            // The form stays open after a failure, so its photo strip is put back for another try.
            self->photoStrip->restorePhotoStrip();
            self->complainToService(error);
        });
}

void CreateShareViewController::complainToService(const std::optional<Error>& error) {
    // Comes before the early returns, so the parent's buttons work again even when no alert
    // follows.
    if (auto* parent = parentViewController())
        for (const auto& item : parent->navigationItem()->rightBarButtonItems()) item->setEnabled(true);
    // A refusal before sending was told where it arose (a tip).
    if (error && error->code == kItemRequestRefused) return;
    if (opensAppealForm(error)) {
        std::weak_ptr<ViewController> weak = weak_from_this();
        SimplifyAlertView::alertWithTitle(
            "提交失败", error->localizedDescription,
            [weak](long index) {
                auto self = weak.lock();
                // Only index 1, the confirm button, leads to the appeal form. The navigation
                // controller is looked up at the tap, as the form may have left its stack while
                // the alert was open.
                if (!self || index != 1) return;
                if (auto* navigation = self->navigationController())
                    navigation->pushViewController(AppealViewController::initWithNibName("AppealViewController"), true);
            },
            "取消", {Value("确定")});
        return;
    }
    // Other failures get a fixed title with no detail and nothing to run when the alert closes.
    SimplifyAlertView::alertWithTitle("发布失败", std::nullopt, nullptr, "确定");
}

}  // namespace kv

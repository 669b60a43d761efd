/*
 * Builds a receiver form, checks what was entered and sends it, for an exchange or for a prize
 * claim. The base class lays out the fields and then calls formDidLoad, where each form adds its
 * own views; the exchange form also prefills from the stored default address. A tap on done runs
 * the send guard, the field checks and the region check in that order before the form's own send.
 * The chosen region lives twice, as a model for the request and as text for the check, and
 * showRegion writes both. Network and picker callbacks hold the form weakly, so it may close while
 * they are pending.
 */
#include "Rewards/RewardAddressForms.h"

#include "Activities/CalendarDetailViewController.h"
#include "Addresses/DeliverAddressPickViewController.h"
#include "Addresses/DirectionModel.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/NullHandle.h"
#include "Foundation/Tool.h"
#include "Foundation/WeakCall.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/USerDefalut.h"
#include "Rewards/ExchangeModel.h"
#include "Rewards/ExchangeThingVC.h"
#include "Rewards/RunGameViewController.h"
#include "Rewards/RewardsLook.h"
#include "Rewards/RunGameDetailModel.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Toast.h"
#include "ui/TypingEnd.h"

namespace kv {

namespace {

std::string cached(const char* key) { return UserDefaults::standard()->objectForKey(key).stringValue(); }

// Returns only the input; the caption label is kept by the parent alone. The label spans x 15 to
// 95 and the input starts at 95 and ends at 305, so a row fits a width of 320. Callers step y by
// 45, which leaves 9 points between rows of height 36.
std::shared_ptr<TextField> field(View& parent, double y, const std::string& caption, const std::string& placeholder) {
    auto label = rewards::label({15, y, 80, 36}, 14, Color::rgb(51, 51, 51));
    label->setText(caption);
    parent.addSubview(label);
    auto input = std::make_shared<TextField>(Rect{95, y, 210, 36});
    input->setPlaceholder(placeholder);
    input->setFont(rewards::font(14));
    input->setBackgroundColor(Color::white());
    parent.addSubview(input);
    return input;
}

}  // namespace

// --- The common form ----------------------------------------------------------------------------

RewardAddressForm::~RewardAddressForm() = default;

void RewardAddressForm::viewDidLoad() {
    setTitle(formTitle());
    view()->setBackgroundColor(rewards::pageBackground());
    // The bar button, the region button and the typing hooks all belong to the form, so a strong
    // pointer in their closures would keep the form alive through itself. The static cast holds
    // because the weak pointer was taken from this very object.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<RewardAddressForm>(weak.lock()); };
    navigationItem()->setRightBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        [self](Control&) { if (auto s = self()) s->rightBarButtonDidTapped(); }, "nav_bar_btn_done", "nav_fliter_line",
        true));

    scrollView = std::make_shared<ScrollView>(view()->bounds());
    scrollView->setAutoresizingMask(Autoresizing::FlexibleSize);
    scrollView->setContentSize({320, 600});
    view()->addSubview(scrollView);
    const double width = view()->bounds().size.width;
    // The detail's holder reaches up behind the region row: it goes first,
    // so the whole region field stays the finger's way to the picker.
    detailHolder = std::make_shared<View>(Rect{0, 110, width, 200});
    detailHolder->setBackgroundColor(Color::clear());
    scrollView->addSubview(detailHolder);

    nameField = field(*scrollView, 15, "收件人", "请输入收件人姓名");
    phoneField = field(*scrollView, 60, "手机号码", "请输入手机号码");
    phoneField->setKeyboardType(KeyboardType::NumberPad);
    regionField = field(*scrollView, 105, "所在地区", "请选择省、市、区");
    // The fields' return (their end-of-editing action) ends editing.
    for (const auto& f : {nameField, phoneField})
        endTypingOnReturn(*f, [self] { if (auto s = self()) s->textFieldFirstResigner(); });
    // The region field only displays: a button with the same frame, added above it, takes the
    // touch. Its text therefore changes through showRegion and not through the keyboard.
    regionField->setUserInteractionEnabled(false);
    regionButton = std::make_shared<Button>(regionField->frame());
    regionButton->addTarget([self](Control&) { if (auto s = self()) s->chooseRegion(); }, ControlEvents::TouchUpInside);
    scrollView->addSubview(regionButton);

    // The box is placed in the holder's coordinates, and the holder starts at y 110. The exchange
    // form's y of 70 lands at 180 and the prize form's 66 at 176, both below the region row, which
    // ends at 141.
    placeHolderTextView = PlaceHolderTextView::initWithFrame(detailFrame(width));
    UIViewDraw::drawCommonBorderStyle(*placeHolderTextView);
    placeHolderTextView->setFont(Font::system(14));
    placeHolderTextView->setPlaceholder("请输入详细地址...");
    placeHolderTextView->setTextColor(Color::white(0.2));
    detailHolder->addSubview(placeHolderTextView);
    // The hook runs last because the subclasses use what is built above: the prize form reads the
    // text box's frame, and the exchange form writes into the name, phone, region and detail
    // fields.
    formDidLoad();
}

void RewardAddressForm::textFieldFirstResigner() { endTyping(*view()); }

// Three empty names must give a truly empty text, since verfiyFailure tests the region field for
// emptiness and a lone space would pass as a choice. With province "A", city "B" and no district
// the result is " AB".
std::string RewardAddressForm::regionText(const ItemAddressModel& region) {
    const std::string names = region.provinceName + region.cityName + region.districtName;
    return names.empty() ? std::string() : " " + names;
}

// Model and text change together, so the text that is checked and the region that is sent describe
// the same choice. A null model clears both. The pointer is kept, not copied, so later changes to
// that object reach the request.
void RewardAddressForm::showRegion(const std::shared_ptr<ItemAddressModel>& chosen) {
    region = chosen;
    regionField->setText(chosen ? regionText(*chosen) : std::string());
}

void RewardAddressForm::chooseRegion() {
    view()->endEditing(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    DeliverAddressPickViewController::pickFor(*this, [weak](const ItemAddressModel& picked, bool typedByHand) {
        auto form = std::static_pointer_cast<RewardAddressForm>(weak.lock());
        if (!form) return;
        // The picker lends its result by reference, so the form stores a copy of its own.
        form->showRegion(std::make_shared<ItemAddressModel>(picked));
        if (typedByHand) {
            // The focus is requested through dispatch::main instead of directly in the picker's
            // callback. The text box is held weakly there, so a form closed before the block runs
            // is neither kept alive nor touched.
            std::weak_ptr<PlaceHolderTextView> detail = form->placeHolderTextView;
            dispatch::main([detail] {
                if (auto box = detail.lock()) box->becomeFirstResponder();
            });
        }
    });
}

// Shows a tip as a side effect, and only for the first failure; later ones surface one at a time
// on the next taps.
bool RewardAddressForm::verfiy() const {
    if (auto failure = verfiyFailure()) {
        Tool::showTipsOnViewWithText(*failure);
        return false;
    }
    return true;
}

void RewardAddressForm::rightBarButtonDidTapped() {
    // This only looks at the guard, to skip the checks and their tips while a request is under
    // way. The guard is taken later, by begin in the sending method.
    if (sendGuard_.held()) return;
    view()->endEditing(true);
    if (!verfiy()) return;
    // A non-empty region text is not enough: one name alone makes it non-empty while the ids are
    // blank. The null test must come first, because regionComplete takes a reference.
    if (!region || !regionComplete(*region)) {
        regionIncomplete();
        return;
    }
    send();
}

// The six keys are set even without a region; an empty model then stands in, so a request has the
// same shape in both cases.
void RewardAddressForm::addRegion(Value& parameters) const {
    const ItemAddressModel empty;
    const ItemAddressModel& r = region ? *region : empty;
    parameters.set("provinceId", r.provinceId);
    parameters.set("provinceName", r.provinceName);
    parameters.set("cityId", r.cityId);
    parameters.set("cityName", r.cityName);
    parameters.set("districtId", r.districtId);
    parameters.set("districtName", r.districtName);
}

// --- The exchange's form ------------------------------------------------------------------------

void ExchangeAddressVC::formDidLoad() {
    sevicePhone = rewards::label({15, 320, 290, 20}, 12, Color::white(0.5));
    scrollView->addSubview(sevicePhone);
    // Any touch on the view ends editing, too.
    endTypingOnTouch(*view(), weakCall(*this, &ExchangeAddressVC::textFieldFirstResigner));
    loadDefaltUserMessage();
}

// The stored default is used at once only when province, city and district names are all present;
// an entry without a district goes through the request. The answer's list is ignored: on success
// the form reads the stored values again, and on an error the fields stay as they are.
void ExchangeAddressVC::loadDefaltUserMessage() {
    if (!cached("kCachedProvinceNameKey").empty() && !cached("kCachedCityNameKey").empty() &&
        !cached("kCachedDistrictNameKey").empty()) {
        fillFromCache();
        return;
    }
    ProgressOverlay::showAddedTo(*view(), true);
    auto user = UserModel::sharedUser();
    Value parameters = Value::dictionary({{"userId", user->userId().value_or("")},
                                          {"ticket", user->ticket().value_or("")},
                                          {"sPage", "1"},
                                          {"pageSize", "1"}});
    std::weak_ptr<ViewController> weak = weak_from_this();
    DirectionModel::getUserAddressListDict(parameters, [weak](const auto&, const std::optional<Error>& error) {
        auto form = std::static_pointer_cast<ExchangeAddressVC>(weak.lock());
        if (!form) return;
        // The overlay comes down before the error is looked at, so a failed request does not leave
        // the form covered.
        ProgressOverlay::hideFor(*form->view(), true);
        if (!error) form->fillFromCache();
    });
}

void ExchangeAddressVC::fillFromCache() {
    auto defaults = USerDefalut::shareInstance();
    // Name and phone are written only when a stored value exists, so an empty one does not wipe
    // what the field already holds.
    if (const std::string name = defaults->receiveName().stringValue(); !name.empty()) nameField->setText(name);
    if (const std::string phone = defaults->phone().stringValue(); !phone.empty()) phoneField->setText(phone);
    // The model is handed on even when nothing was stored. The region is then non-null but blank,
    // its text is empty, and verfiyFailure stops at the region field.
    auto model = std::make_shared<ItemAddressModel>();
    // The default's joined region: whole even when the entry has no district.
    if (!DirectionModel::cachedDefaultRegion().empty()) {
        model->provinceId = cached("kCachedProvinceIdKey");
        model->provinceName = cached("kCachedProvinceNameKey");
        model->cityId = cached("kCachedCityIdKey");
        model->cityName = cached("kCachedCityNameKey");
        model->districtId = cached("kCachedDistrictIdKey");
        model->districtName = cached("kCachedDistrictNameKey");
    }
    if (!DirectionModel::cachedDefaultAddress().empty()) {
        model->address = cached("kCachesDetailAddress");
        placeHolderTextView->setText(model->address);
    }
    loadData(model);
}

// The checks follow the fields from top to bottom, so the tip names the highest one that fails.
// The detail is trimmed and stripped of line breaks only for this test: a box holding just spaces
// and returns counts as empty, while the request carries the text as typed.
std::optional<std::string> ExchangeAddressVC::verfiyFailure() const {
    if (nameField->text().empty()) return std::string("请输入收件人姓名");
    if (phoneField->text().empty()) return std::string("请输入手机号码");
    if (!Tool::isCommenPhoneNumber(phoneField->text())) return std::string("请输入正确的手机号");
    if (regionField->text().empty()) return std::string("请选择所在区");
    std::string detail = trimWhitespaceAndNewlines(placeHolderTextView->text());
    detail = replaceAll(replaceAll(detail, "\n", ""), "\r", "");
    if (detail.empty()) return std::string("请输入详细地址");
    return std::nullopt;
}

// The district is not asked for, so a region whose city has no districts still passes.
bool ExchangeAddressVC::regionComplete(const ItemAddressModel& r) const {
    // The city's name may be empty but must be there; a value record always holds it.
    return !r.provinceId.empty() && !r.provinceName.empty() && !r.cityId.empty();
}

void ExchangeAddressVC::regionIncomplete() {
    Tool::showTipsOnViewWithText("地址填写不完整");
}

void ExchangeAddressVC::fetchDataAndChangeBeans() {
    // begin yields nothing when a request already holds the guard, and the method then leaves
    // without an overlay or a second exchange. The check is needed here too, since this method is
    // public and can be called without the done button.
    auto ticket = sendGuard_.begin();
    if (!ticket) return;
    ProgressOverlay::showAddedTo(*view(), true);
    auto user = UserModel::sharedUser();
    Value parameters = Value::dictionary({{"goodsId", exchangeId},
                                          {"userId", user->userId().value_or("")},
                                          {"ticket", user->ticket().value_or("")},
                                          {"count", count}});
    addRegion(parameters);
    parameters.set("address", placeHolderTextView->text());
    parameters.set("tel", phoneField->text());
    parameters.set("name", nameField->text());
    std::weak_ptr<ViewController> weak = weak_from_this();
    ExchangeModel::exchangeGoodsWithParamters(parameters, [weak, ticket = *ticket](const Value&,
                                                                                 const std::optional<Error>& error) {
        // The ticket is finished before the form is looked up, so the request is settled even when
        // the screen has gone. The closure carries its own copy of the ticket for that reason.
        ticket.finish(!error);
        auto form = std::static_pointer_cast<ExchangeAddressVC>(weak.lock());
        if (!form) return;
        ProgressOverlay::hideFor(*form->view(), true);
        if (error) {
            Tool::showTipsOnViewWithText(error->localizedDescription);
            return;
        }
        if (form->superVC) {
            // The balance is refreshed outside the navigation test, so it is updated even when the
            // form sits in no navigation controller and nothing can be popped.
            form->superVC->refreshRemainingBeans();
            if (auto* navigation = form->navigationController())
                navigation->popToViewController(form->superVC.get(), true);
        }
    });
}

// --- The prize's form ---------------------------------------------------------------------------

void RunGameAddressVC::formDidLoad() {
    // Replaces the page background that viewDidLoad set earlier, which works because the hook runs
    // after it.
    view()->setBackgroundColor(Color::clear());
    const Rect box = placeHolderTextView->frame();
    // The counter covers the bottom 30 points of the text box. At a width of 320 the box spans x
    // 20 to 300 and y 66 to 156; the label spans x 7 to 287 from y 126, so its right-aligned
    // number ends 13 points inside the box.
    counterLabel = rewards::label({7, box.maxY() - 30, box.size.width, 30}, 12, Color::white(0.6));
    counterLabel->setTextAlignment(TextAlignment::Right);
    counterLabel->setText(std::to_string(kDetailLimit));
    detailHolder->addSubview(counterLabel);
    auto* navigation = navigationController();
    // A form that is the first screen of a presented navigation has no screen below it to go back
    // to, so it gets a cancel button that dismisses it. A pushed form gets none.
    if (navigation && navigation->viewControllers().front().get() == this && navigation->presentingViewController()) {
        std::weak_ptr<ViewController> weak = weak_from_this();
        auto cancel = std::make_shared<BarButtonItem>();
        cancel->setTitle("取消");
        cancel->setAction([weak](BarButtonItem&) {
            if (auto form = weak.lock()) form->dismissViewControllerAnimated(true);
        });
        navigationItem()->setLeftBarButtonItem(cancel);
    }
}

void RunGameAddressVC::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Only changes of this form's own text box are observed; other text views post the same
    // notification. Observing starts on each appearance, so it relies on viewDidDisappear to clear
    // it, or the handler would run once more per change after every return to the screen.
    textObserver_.observe(
        kTextViewTextDidChangeNotification,
        [weak](const Notification&) {
            if (auto form = std::static_pointer_cast<RunGameAddressVC>(weak.lock())) form->textFiledEditChanged();
        },
        placeHolderTextView.get());
}

void RunGameAddressVC::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    textObserver_.removeAll();
}

// Enforces the limit of 40 UTF-16 units after the change has happened. With 39 units typed, an
// emoji of two units makes 41: editing ends, the toast shows, the text is cut back to 39 and the
// counter reads 1.
void RunGameAddressVC::textFiledEditChanged() {
    const std::string typed = placeHolderTextView->text();
    if (utf16Length(typed) > kDetailLimit) {
        view()->endEditing(true);
        Toast::show(*view(), format("请限制字符在%d字以内", static_cast<int>(kDetailLimit)), 0.3, ToastPosition::Center);
        // Whole characters only: an emoji on the limit goes, never half of it.
        placeHolderTextView->setText(cutToUtf16Length(typed, kDetailLimit));
    }
    // The length is read again because the text may just have been cut. Both numbers are unsigned,
    // so the comparison keeps a longer text from wrapping the difference into a huge count.
    const std::size_t used = utf16Length(placeHolderTextView->text());
    counterLabel->setText(std::to_string(used >= kDetailLimit ? 0 : kDetailLimit - used));
}

std::optional<std::string> RunGameAddressVC::verfiyFailure() const {
    if (nameField->text().empty()) return std::string("请输入收件人姓名");
    // The length counts UTF-16 units, not visible characters: ten Chinese characters pass and
    // eleven fail, while six emoji of two units each make 12 and fail as well.
    if (utf16Length(nameField->text()) >= 11) return std::string("收件人姓名长度不能超过10");
    if (!Tool::isCommenPhoneNumber(phoneField->text())) return std::string("请输入正确的手机号");
    if (regionField->text().empty()) return std::string("请选择收件人地址");
    if (placeHolderTextView->text().empty()) return std::string("请输入详细地址");
    return std::nullopt;
}

// Stricter than the exchange form: the city's name is required along with its id. The district
// stays optional.
bool RunGameAddressVC::regionComplete(const ItemAddressModel& r) const {
    return !r.provinceId.empty() && !r.provinceName.empty() && !r.cityId.empty() && !r.cityName.empty();
}

void RunGameAddressVC::regionIncomplete() {
    // The tip is placed on the window, so nothing is shown when the view is not in one.
    if (auto window = view()->window()) Toast::show(*window, "地址不完整", 1.5, ToastPosition::Center);
}

void RunGameAddressVC::send() {
    auto ticket = sendGuard_.begin();
    if (!ticket) return;
    ProgressOverlay::showAddedTo(*view(), true);
    auto user = UserModel::sharedUser();
    Value parameters = Value::dictionary({{"userId", user->userId().value_or("")},
                                          {"ticket", user->ticket().value_or("")},
                                          {"id", runGameLotteryDetailIdStr}});
    addRegion(parameters);
    parameters.set("address", placeHolderTextView->text());
    parameters.set("tel", phoneField->text());
    parameters.set("name", nameField->text());
    std::weak_ptr<ViewController> weak = weak_from_this();
    RunGameDetailModel::applyRunGameAddress(parameters, [weak, ticket = *ticket](bool success, const Value& answer) {
        // Settled before the weak pointer is tried, as in the exchange form, so closing the screen
        // does not skip it.
        ticket.finish(success);
        auto form = std::static_pointer_cast<RunGameAddressVC>(weak.lock());
        if (!form) return;
        ProgressOverlay::hideFor(*form->view(), true);
        if (!success) {
            // A refused claim leaves the form open with its entries in place, so the member need
            // not type them again.
            Tool::alertWithTitle("", "申请失败", "确定", std::nullopt);
            return;
        }
        Tool::alertWithTitle("", cutForDisplay(getRealString(answer["msg"]).stringValue()), "确定", std::nullopt);
        form->popToTheRightViewController();
    });
}

// The stack is searched from the root upwards, so the lowest lottery screen wins if there are
// several. From root, lottery, prize list and form it returns to the lottery; from a calendar
// activity and form it returns to the activity, the root.
void RunGameAddressVC::popToTheRightViewController() {
    auto* navigation = navigationController();
    if (!navigation) return;
    const auto stack = navigation->viewControllers();
    // The claim began at the lottery: back there. Opened from elsewhere
    // (a calendar activity, the prize list alone): back to the root.
    std::shared_ptr<ViewController> target;
    for (const auto& screen : stack) {
        if (std::dynamic_pointer_cast<RunGameViewController>(screen)) {
            target = screen;
            break;
        }
    }
    if (!target) target = stack.front();
    // When the form is itself the root, as in a presented navigation, there is nothing to pop and
    // it stays.
    if (target.get() == this) return;
    navigation->popToViewController(target.get(), true);
    // A calendar activity is reloaded after the pop; since the search looks only for the lottery,
    // this applies when the activity is the root of the stack.
    if (auto calendar = std::dynamic_pointer_cast<CalendarDetailViewController>(target)) calendar->refreshData();
}

}  // namespace kv

/*
 * Builds and checks an address form and sends it for two uses, a new entry and an existing one.
 * The base class lays out the fields, keeps the chosen region in six ID and name members, and
 * turns the input into request parameters; the two subclasses supply the region's title and the
 * sending. A confirm goes through sendGuard_, closeKeyBoard, firstFailedCheck and
 * requestParameters to a DirectionModel request, whose answer finishes the ticket and closes the
 * form on success. The edit form's default and delete requests take their ticket from the same
 * guard, so its requests exclude one another.
 */
#include "Addresses/DirectionFormViewController.h"

#include "Addresses/DeliverAddressPickViewController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/WeakCall.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ScrollView.h"
#include "ui/Toast.h"
#include "ui/TypingEnd.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
const Color kPageColour = Color::rgb(245, 240, 235);

// A white row with a caption on the left.
std::shared_ptr<View> row(View& content, double top, double height, const std::string& caption) {
    auto view = std::make_shared<View>(Rect{0, top, 320, height});
    view->setBackgroundColor(Color::white());
    auto label = std::make_shared<Label>(Rect{12, 0, 80, 44});
    label->setText(caption);
    label->setFont(Font::named(kFontName, 15));
    view->addSubview(label);
    content.addSubview(view);
    return view;
}

std::shared_ptr<TextField> field(View& row, const std::string& placeholder) {
    auto field = std::make_shared<TextField>(Rect{92, 7, 216, 30});
    field->setPlaceholder(placeholder);
    field->setFont(Font::named(kFontName, 15));
    // A one-line field's return ends the typing.
    endTypingOnReturn(*field);
    row.addSubview(field);
    return field;
}

}  // namespace

DirectionFormViewController::~DirectionFormViewController() {
    if (detailTextView) detailTextView->setDelegate(nullptr);
    if (userNameField) userNameField->setDelegate(nullptr);
    if (userPhoneNumberField) userPhoneNumberField->setDelegate(nullptr);
}

void DirectionFormViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(kPageColour);
    directionScrollView = std::make_shared<ScrollView>(view()->bounds());
    directionScrollView->setAutoresizingMask(Autoresizing::FlexibleSize);
    directionScrollView->setBackgroundColor(Color::clear());
    // Taller than the controls, which end at 365 with the edit form's buttons, so there is room to
    // scroll the detail block up while typing.
    directionScrollView->setContentSize({320, 650});
    view()->addSubview(directionScrollView);
    // A touch beside the fields puts the keyboard away.
    endTypingOnTouch(*directionScrollView, weakCall(*this, &DirectionFormViewController::closeKeyBoard));
    View& content = *directionScrollView;

    // Rows start one point below the previous one (10 + 44 = 54, next 55; then 100 and 145), and
    // the page colour shows through the gap as a divider.
    userNameField = field(*row(content, 10, 44, "收件人"), "请输入收件人姓名");
    userNameField->setDelegate(this);
    userPhoneNumberField = field(*row(content, 55, 44, "手机号码"), "请输入手机号码");
    userPhoneNumberField->setKeyboardType(KeyboardType::NumberPad);
    userPhoneNumberField->setDelegate(this);
    auto cityRow = row(content, 100, 44, "所在地区");
    cityButton = std::make_shared<Button>(Rect{92, 0, 216, 44});
    cityButton->titleLabel()->setFont(Font::named(kFontName, 15));
    cityButton->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    cityButton->setTitle("请选择省市区");
    cityButton->addTarget(weakCall(*this, &DirectionFormViewController::pickCity), ControlEvents::TouchUpInside);
    cityRow->addSubview(cityButton);

    detailTop_ = 145;
    detailView = row(content, detailTop_, 110, "详细地址");
    detailTextView = std::make_shared<TextView>(Rect{88, 6, 224, 98});
    detailTextView->setFont(Font::named(kFontName, 14));
    detailTextView->setBackgroundColor(Color::clear());
    detailTextView->setDelegate(this);
    detailPlaceholder = std::make_shared<Label>(Rect{93, 12, 200, 20});
    detailPlaceholder->setText(kDetailPlaceholder);
    detailPlaceholder->setFont(Font::named(kFontName, 14));
    detailPlaceholder->setTextColor(Color::rgb(190, 190, 190));
    detailPlaceholder->setEnabled(false);
    // Added before the text view, whose clear background lets the hint show through while the text
    // view on top takes the touches.
    detailView->addSubview(detailPlaceholder);
    detailView->addSubview(detailTextView);

    determineButton = std::make_shared<Button>(Rect{20, 275, 280, 40});
    determineButton->setTitle("确定");
    determineButton->setTitleColor(Color::white());
    determineButton->setBackgroundColor(Color::rgb(232, 58, 22));
    determineButton->titleLabel()->setFont(Font::named(kFontName, 16));
    determineButton->layer()->setCornerRadius(4);
    determineButton->addTarget(weakCall(*this, &DirectionFormViewController::determine), ControlEvents::TouchUpInside);
    content.addSubview(determineButton);
    addButtons(content);
}

void DirectionFormViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Grey like a hint until a city is chosen, then black; setRegion applies the same rule when
    // the choice changes.
    cityButton->setTitleColor(cityName.empty() ? Color::rgb(190, 190, 190) : Color::black());
}

// --- Region --------------------------------------------------------------------------------

void DirectionFormViewController::pickCity() {
    // The title is only what the user reads. The six members set by setRegion are what
    // firstFailedCheck tests and requestParameters sends, so both must be updated together.
    DeliverAddressPickViewController::pickFor(*this, [this](const ItemAddressModel& address, bool) {
        showRegionTitle(regionTitle(address));
        setRegion(address);
    });
}

// Copies the region only: the street part in a.address is left out, so a new choice does not
// overwrite the typed detail, and the button's title is set by showRegionTitle.
void DirectionFormViewController::setRegion(const ItemAddressModel& a) {
    provinceId = a.provinceId;
    provinceName = a.provinceName;
    cityId = a.cityId;
    cityName = a.cityName;
    districtId = a.districtId;
    districtName = a.districtName;
    cityButton->setTitleColor(cityName.empty() ? Color::rgb(190, 190, 190) : Color::black());
}

void DirectionFormViewController::showRegionTitle(const std::string& title) { cityButton->setTitle(title); }

// --- Detail address ------------------------------------------------------------------------

void DirectionFormViewController::textViewDidBeginEditing(TextView&) {
    // Lift the detail block above the keyboard.
    const double target = view()->bounds().height() / 2 - editingLift();
    // The detail block's centre is at 145 + 55 = 200. On a page 504 high, a lift of 100 would give
    // a target of 152 and an offset of 48. The floor of 0 keeps a tall page from being scrolled
    // past its top.
    directionScrollView->setContentOffset({0, std::max(0.0, detailView->center().y - target)}, true);
}

void DirectionFormViewController::textViewDidChange(TextView& textView) {
    const std::string& text = textView.text();
    if (utf16Length(text) >= kDetailMaxLength) {
        // Whole characters only: a pasted emoji is never split.
        textView.setText(cutToUtf16Length(text, kDetailMaxLength));
        return;
    }
    detailPlaceholder->setText(text.empty() ? kDetailPlaceholder : "");
}

// Runs on a touch beside the fields and at the start of both determine methods. The offset is
// worked out as in textViewDidBeginEditing, but with restingLift and a further 100 taken off: with
// a lift of 0 and a page of 504, 200 - 252 - 100 is negative, so the form returns to the top.
void DirectionFormViewController::closeKeyBoard() {
    endTyping(*view());
    const double target = view()->bounds().height() / 2 - restingLift();
    directionScrollView->setContentOffset({0, std::max(0.0, detailView->center().y - target - 100)}, true);
}

// --- Confirm -------------------------------------------------------------------------------

std::optional<std::string> DirectionFormViewController::firstFailedCheck() const {
    // Gives the tip for the first problem, or nothing when the form can be sent. The empty tests
    // come before the format tests of the same field, so a blank phone gets its own message
    // instead of the one for a wrong number.
    const std::string& name = userNameField->text();
    const std::string& phone = userPhoneNumberField->text();
    if (name.empty()) return "请输入收件人姓名";
    if (utf16Length(name) >= kNameMaxLength) return "收件人姓名过长,请重新输入";
    if (phone.empty()) return "请输入手机号码";
    if (!Tool::isCommenPhoneNumber(phone)) return "请输入正确的手机号";
    if (detailTextView->text().empty()) return "请输入详细地址";
    // Needs both the ID and the name of the city, then of the province. The district is not
    // tested, so a region without one can be saved.
    if (cityName.empty() || cityId.empty()) return "请选择城市";
    if (provinceId.empty() || provinceName.empty()) return provinceTip();
    return std::nullopt;
}

Value DirectionFormViewController::requestParameters() const {
    // Shared by add and edit. A missing user ID or ticket goes in as an empty string, as does a
    // district that was not chosen.
    auto user = UserModel::sharedUser();
    return Value::dictionary({{"userId", user->userId().value_or("")},
                              {"ticket", user->ticket().value_or("")},
                              {"cityId", cityId},
                              {"cityName", cityName},
                              {"districtId", districtId},
                              {"districtName", districtName},
                              {"address", detailTextView->text()},
                              {"provinceId", provinceId},
                              {"provinceName", provinceName},
                              {"name", userNameField->text()},
                              {"tel", userPhoneNumberField->text()}});
}

void DirectionFormViewController::close() {
    if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// --- New entry -----------------------------------------------------------------------------

std::shared_ptr<AddDirectionViewController> AddDirectionViewController::init() {
    return std::make_shared<AddDirectionViewController>();
}

void AddDirectionViewController::viewDidLoad() {
    DirectionFormViewController::viewDidLoad();
    setTitle("添加收货地址");
}

std::string AddDirectionViewController::regionTitle(const ItemAddressModel& a) const {
    // Equal province and city names, as for a municipality, are written once: 北京, 北京, 海淀区 gives
    // 北京市海淀区, while 广东, 深圳, 南山区 gives 广东省深圳市南山区. The names are expected without 省 or 市, which are
    // added here.
    if (a.provinceName == a.cityName) {
        return a.districtName.empty() ? kv::format("%@市", a.cityName)
                                      : kv::format("%@市%@", a.cityName, a.districtName);
    }
    return a.districtName.empty() ? kv::format("%@省%@市", a.provinceName, a.cityName)
                                  : kv::format("%@省%@市%@", a.provinceName, a.cityName, a.districtName);
}

void AddDirectionViewController::determine() {
    // No ticket means a request is still under way, so a second tap adds no second entry.
    auto ticket = sendGuard_.begin();
    if (!ticket) return;
    closeKeyBoard();
    if (auto tip = firstFailedCheck()) return Tool::showTipsOnViewWithText(*tip);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The answer can arrive after the form is gone. The ticket is finished and the alert shown in
    // either case; only closing needs the form, hence the weak pointer.
    DirectionModel::saveUserAddressDict(requestParameters(), [weak, ticket = *ticket](const auto&, const std::optional<Error>& error) {
        ticket.finish(!error);
        SimplifyAlertView::alertWithTitle(error ? "添加失败!" : "添加成功!", std::nullopt, nullptr, "确定");
        // A failed add keeps the form and what was typed.
        if (error) return;
        if (auto self = std::dynamic_pointer_cast<AddDirectionViewController>(weak.lock())) self->close();
    });
}

// --- Existing entry ------------------------------------------------------------------------

std::shared_ptr<EditDirectionViewController> EditDirectionViewController::editDirectionModel(
    std::shared_ptr<DirectionModel> model) {
    auto form = std::make_shared<EditDirectionViewController>();
    // viewDidLoad reads directionModel without a null test, so a missing model is replaced by an
    // empty entry.
    form->directionModel = model ? std::move(model) : std::make_shared<DirectionModel>();
    return form;
}

void EditDirectionViewController::viewDidLoad() {
    // The base builds the fields and, through addButtons, setDefaultBut; these are filled or
    // changed below, so this call must come first.
    DirectionFormViewController::viewDidLoad();
    setTitle("编辑收货地址");
    const DirectionModel& entry = *directionModel;
    userNameField->setText(entry.directionRealName);
    userPhoneNumberField->setText(entry.directionPhone);
    showRegionTitle(regionTitle(*entry.addressModel));
    detailTextView->setText(entry.addressModel->address);
    detailPlaceholder->setText(entry.addressModel->address.empty() ? kDetailPlaceholder : "");
    // Fills the six region members, so an entry saved without a new choice of region is still
    // checked and sent with the one it had.
    setRegion(*entry.addressModel);
    setDefaultBut->setHidden(entry.directionFlag);
}

std::string EditDirectionViewController::regionTitle(const ItemAddressModel& a) const {
    // An empty district needs no case of its own, because %@ then adds nothing: 广东, 深圳 and no
    // district give 广东省深圳市.
    if (a.provinceName == a.cityName) return kv::format("%@市%@", a.cityName, a.districtName);
    return kv::format("%@省%@市%@", a.provinceName, a.cityName, a.districtName);
}

void EditDirectionViewController::addButtons(View& content) {
    auto button = [&](const Rect& frame, const std::string& title, const Color& colour,
                      void (EditDirectionViewController::*action)()) {
        auto b = std::make_shared<Button>(frame);
        b->setTitle(title);
        b->setTitleColor(colour);
        b->setBackgroundColor(Color::white());
        b->titleLabel()->setFont(Font::named(kFontName, 15));
        b->layer()->setCornerRadius(4);
        b->layer()->setBorderWidth(0.5);
        b->layer()->setBorderColor(Color::rgb(210, 200, 190));
        b->addTarget(weakCall(*this, action), ControlEvents::TouchUpInside);
        content.addSubview(b);
        return b;
    };
    setDefaultBut = button(Rect{20, 325, 135, 40}, "设为默认地址", Color::rgb(80, 80, 80),
                           &EditDirectionViewController::setDefaultAddress);
    editDeleteButton = button(Rect{165, 325, 135, 40}, "删除地址", Color::rgb(232, 58, 22),
                              &EditDirectionViewController::deleteDetermine);
}

void EditDirectionViewController::determine() {
    auto ticket = sendGuard_.begin();
    if (!ticket) return;
    closeKeyBoard();
    if (auto tip = firstFailedCheck()) return Tool::showTipsOnViewWithText(*tip);
    Value parameters = requestParameters();
    // The ID names the entry to change; without it the parameters would be the same as for a new
    // one.
    parameters.set("id", directionModel->directionId);
    std::weak_ptr<ViewController> weak = weak_from_this();
    DirectionModel::editUserAddressDict(parameters, [weak, ticket = *ticket](const auto&, const std::optional<Error>& error) {
        ticket.finish(!error);
        SimplifyAlertView::alertWithTitle(error ? "收件地址编辑失败!" : "收件地址编辑成功!", std::nullopt, nullptr,
                                          "确定");
        if (error) return;
        if (auto self = std::dynamic_pointer_cast<EditDirectionViewController>(weak.lock())) self->close();
    });
}

// The parameters are built from the entry's ID, not the form's text, so no check is run and
// unsaved changes are not stored. A failure is shown on the page itself, which is why the form is
// looked up first.
void EditDirectionViewController::setDefaultAddress() {
    auto ticket = sendGuard_.begin();
    if (!ticket) return;
    const Value parameters = DirectionModel::entryParameters(directionModel->directionId);
    std::weak_ptr<ViewController> weak = weak_from_this();
    DirectionModel::editUserDefaultAddressDict(
        parameters, directionModel, [weak, ticket = *ticket](const auto&, const std::optional<Error>& error) {
            ticket.finish(!error);
            auto self = std::dynamic_pointer_cast<EditDirectionViewController>(weak.lock());
            if (!self) return;
            if (error) {
                Toast::show(*self->view(), "设置默认地址失败", 0.3, ToastPosition::Center);
                return;
            }
            self->close();
        });
}

// Works from the entry's ID, so the fields need not be valid. A failed delete leaves the form
// open.
void EditDirectionViewController::deleteDetermine() {
    auto ticket = sendGuard_.begin();
    if (!ticket) return;
    const Value parameters = DirectionModel::entryParameters(directionModel->directionId);
    std::weak_ptr<ViewController> weak = weak_from_this();
    DirectionModel::deleteUserAddressDict(parameters, [weak, ticket = *ticket](const auto&, const std::optional<Error>& error) {
        ticket.finish(!error);
        SimplifyAlertView::alertWithTitle(error ? "删除失败!" : "删除成功!", std::nullopt, nullptr, "确定");
        if (error) return;
        if (auto self = std::dynamic_pointer_cast<EditDirectionViewController>(weak.lock())) self->close();
    });
}

}  // namespace kv

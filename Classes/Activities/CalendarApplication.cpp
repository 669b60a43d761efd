#include "Activities/CalendarApplication.h"

#include "Activities/ActivityModel.h"
#include "Activities/ActivitysMOdel.h"
#include "Activities/CalendarDetailViewController.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/NullHandle.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Items/ItemModel.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/TextField.h"
#include "ui/Toast.h"

namespace kv {

// --- The reason ---------------------------------------------------------------------------------

std::shared_ptr<CalendarApplyReasonVC> CalendarApplyReasonVC::initWithDonationItem(std::shared_ptr<ItemModel> activity) {
    auto screen = std::make_shared<CalendarApplyReasonVC>();
    if (activity) activity->itemCreateType = 11;
    screen->activity = std::move(activity);
    return screen;
}

void CalendarApplyReasonVC::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("申请理由");
    view()->setBackgroundColor(Color::white());
    const double width = view()->bounds().size.width;
    auto heading = std::make_shared<Label>(Rect{7, 5, width - 14, 40});
    heading->setBackgroundColor(Color::clear());
    heading->setText(format("我要申请:%s", activity ? activity->title.c_str() : ""));
    view()->addSubview(heading);
    view()->addSubview(placeHolderTextView());
    view()->addSubview(reminingCountLabel());
    showRemaining(limit_.counter(0));

    auto next = std::make_shared<Button>(Rect{0, 0, 70, 40});
    next->setTitle("下一步");
    next->setTitleColor(Color::white());
    next->titleLabel()->setFont(Font::boldSystem(17));
    std::weak_ptr<ViewController> weak = weak_from_this();
    next->addTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<CalendarApplyReasonVC>(weak.lock())) self->nextButtonDidTapped();
        },
        ControlEvents::TouchUpInside);
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(next));
}

const std::shared_ptr<PlaceHolderTextView>& CalendarApplyReasonVC::placeHolderTextView() {
    if (!placeHolderTextView_) {
        const double width = view()->bounds().size.width;
        const double height = Screen::bounds().size.height == 568 ? 200 : 112;
        placeHolderTextView_ = PlaceHolderTextView::initWithFrame({7, 45, width - 14, height});
        UIViewDraw::drawCommonBorderStyle(*placeHolderTextView_);
        placeHolderTextView_->setFont(Font::system(16));
        placeHolderTextView_->setPlaceholder("请输入申请理由...");
        placeHolderTextView_->setDelegate(this);
    }
    return placeHolderTextView_;
}

const std::shared_ptr<Label>& CalendarApplyReasonVC::reminingCountLabel() {
    if (!reminingCountLabel_) {
        reminingCountLabel_ = std::make_shared<Label>(Rect{});
        reminingCountLabel_->setBackgroundColor(Color::white(1, 0.8));
        reminingCountLabel_->setFont(Font::system(14));
        reminingCountLabel_->setTextAlignment(TextAlignment::Right);
    }
    return reminingCountLabel_;
}

void CalendarApplyReasonVC::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    std::weak_ptr<ViewController> weak = weak_from_this();
    textObserver_.observe(
        kTextViewTextDidChangeNotification,
        [weak](const Notification&) {
            if (auto self = std::static_pointer_cast<CalendarApplyReasonVC>(weak.lock())) self->textFiledEditChanged();
        },
        placeHolderTextView().get());
}

void CalendarApplyReasonVC::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    textObserver_.removeAll();
}

void CalendarApplyReasonVC::showRemaining(const InputLengthLimit::Counter& counter) {
    auto& label = reminingCountLabel();
    label->setText(counter.text);
    label->setTextColor(counter.red ? Color::red() : InputLengthLimit::counterGrey());
    label->sizeToFit();
    const Rect box = placeHolderTextView()->frame();
    const Size size = label->frame().size;
    label->setFrame({box.maxX() - size.width - 5, box.maxY() - size.height - 5, size.width, size.height});
}

void CalendarApplyReasonVC::textViewDidChange(TextView& textView) {
    showRemaining(limit_.counter(utf16Length(textView.text())));
}

void CalendarApplyReasonVC::textFiledEditChanged() {
    const auto cut = limit_.cut(*placeHolderTextView());
    if (!cut) return;
    if (InputLengthLimit::showsCutMessage()) {
        view()->endEditing(true);
        Toast::show(*view(), format("请限制字符在%d字以内", static_cast<int>(kReasonLimit)), 0.3, ToastPosition::Center);
    }
    placeHolderTextView()->setText(*cut);
    textViewDidChange(*placeHolderTextView());
}

void CalendarApplyReasonVC::nextButtonDidTapped() {
    view()->endEditing(true);
    const std::string reason = placeHolderTextView()->text();
    if (utf16Length(reason) > kReasonLimit) {
        placeHolderTextView()->resignFirstResponder();
        Tool::alertWithTitle("提示", "已超过500个字！", "确定", std::nullopt);
        return;
    }
    auto address = CalendarReciveAddressVC::initWithNibName("CalendarReciveAddressVC");
    address->seasonStr = reason;
    address->activityModel = std::dynamic_pointer_cast<ActivitysMOdel>(activity);
    if (auto* navigation = navigationController()) navigation->pushViewController(address, true);
}

// --- The receiving address ----------------------------------------------------------------------

Value CalendarReciveAddressVC::getTrueString(const Value& value) {
    return value.isNull() ? Value("") : value;
}

void CalendarReciveAddressVC::send() {
    // One application at a time: a second tap while it is out would apply twice.
    if (sending_) return;
    sending_ = true;
    ProgressOverlay::showAddedTo(*view(), true);
    auto user = UserModel::sharedUser();
    Value parameters = Value::dictionary({{"userId", user->userId().value_or("")},
                                          {"ticket", user->ticket().value_or("")},
                                          {"activityId", activityModel ? activityModel->firstActivityId() : ""},
                                          {"reason", seasonStr}});
    addRegion(parameters);
    parameters.set("address", placeHolderTextView->text());
    parameters.set("tel", phoneField->text());
    parameters.set("name", nameField->text());
    std::weak_ptr<ViewController> weak = weak_from_this();
    ActivityModel::applyActivity(parameters, [weak](bool success, const Value& answer, const std::optional<Error>&) {
        auto self = std::static_pointer_cast<CalendarReciveAddressVC>(weak.lock());
        if (!self) return;
        self->sending_ = false;
        ProgressOverlay::hideFor(*self->view(), true);
        if (!success) {
            Tool::alertWithTitle("", "申请失败", "确定", std::nullopt);
            return;
        }
        Tool::alertWithTitle("", cutForDisplay(getRealString(answer["msg"]).stringValue()), "确定", std::nullopt);
        self->popToTheRightViewController();
    });
}

void CalendarReciveAddressVC::popToTheRightViewController() {
    auto* navigation = navigationController();
    if (!navigation) return;
    const auto stack = navigation->viewControllers();
    if (stack.size() < 2) {
        navigation->popToRootViewControllerAnimated(true);
        return;
    }
    std::shared_ptr<ViewController> target;
    for (auto it = stack.rbegin(); it != stack.rend() && !target; ++it) {
        if (std::dynamic_pointer_cast<CalendarDetailViewController>(*it)) target = *it;
    }
    if (!target) target = stack[1];
    if (target.get() == this) return;
    navigation->popToViewController(target.get(), true);
    if (auto detail = std::dynamic_pointer_cast<CalendarDetailViewController>(target)) detail->refreshData();
}

}  // namespace kv

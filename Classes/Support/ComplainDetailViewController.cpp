/*
 * Collects a free-text reason for a report and sends it through
 * ComplainViewController::uploadReport. viewDidLoad lays out the counter and the text view, both
 * built on first use, and puts the done button in the navigation bar. While the page is showing,
 * change notifications from the text view run textViewEditChanged, which holds the text to kLimit
 * and refreshes the counter. A tap on done packs the opener's fields and the typed text in
 * reportParameters and hands them over with this form's own guard, and the right bar buttons stay
 * disabled until the answer comes.
 */
#include "Support/ComplainDetailViewController.h"

#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/UIViewDraw.h"
#include "Items/ItemModel.h"
#include "Shell/UserModel.h"
#include "Support/ComplainViewController.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "ui/BarButtonItem.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/Toast.h"
#include "ui/TypingEnd.h"

namespace kv {

ComplainDetailViewController::~ComplainDetailViewController() {
    // Given no notification name, this drops whatever observation is left, which covers a page
    // destroyed without viewDidDisappear having run.
    NotificationCenter::defaultCenter().removeObserver(this);
}

// Built on first call and kept. The width comes from the view's bounds at that moment, so a later
// change of bounds does not resize the field here.
const std::shared_ptr<PlaceHolderTextView>& ComplainDetailViewController::placeHolderTextView() {
    if (!reason_) {
        const double height = Screen::size().height == 568 ? 200 : 112;
        reason_ = PlaceHolderTextView::initWithFrame(Rect{20, 35, view()->bounds().size.width - 35, height});
        reason_->setFont(Font::system(14));
        UIViewDraw::drawCommonBorderStyle(*reason_);
        reason_->setPlaceholder("请输入举报原因...");
        reason_->setDelegate(this);
    }
    return reason_;
}

const std::shared_ptr<Label>& ComplainDetailViewController::indicatorLabel() {
    if (!indicator_) {
        indicator_ = std::make_shared<Label>(Rect{20, 10, 280, 20});
        indicator_->setBackgroundColor(Color::white(1, 0.8));
        indicator_->setFont(Font::system(14));
        indicator_->setTextColor(Color::white(0.41));
        indicator_->setText("剩余输入字数：" + std::to_string(kLimit));
    }
    return indicator_;
}

void ComplainDetailViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle(titlestr);
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    // The bar button belongs to this screen's navigation item, so a strong capture in its handler
    // would keep the screen alive in a cycle.
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem()->setRightBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<ComplainDetailViewController>(weak.lock()))
                self->rightBarButtonDidTapped();
        },
        "nav_bar_btn_done", "nav_fliter_line", true));
    view()->addSubview(indicatorLabel());
    view()->addSubview(placeHolderTextView());
    // A touch on the page beside the reason puts the keyboard away.
    endTypingOnTouch(*view());
}

void ComplainDetailViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    auto* navigation = navigationController();
    // Cancel is added when this page is the root of a presented stack, where there is nothing to
    // go back to. The check for an existing left button keeps a second appearance from replacing
    // it.
    if (navigation && navigation->viewControllers().front().get() == this && navigation->presentingViewController() &&
        !navigationItem()->leftBarButtonItem()) {
        std::weak_ptr<ViewController> weak = weak_from_this();
        navigationItem()->setLeftBarButtonItem(
            BarButtonItem::initWithTitle("取消", BarButtonItemStyle::Plain, [weak](BarButtonItem&) {
                if (auto self = weak.lock()) self->dismissViewControllerAnimated(true);
            }));
    }
    // Added on each appearance and removed on each disappearance, so the two stay paired. Naming
    // reason_ as the sender, which viewDidLoad has already created, keeps other text views'
    // changes out.
    auto self = std::static_pointer_cast<ComplainDetailViewController>(shared_from_this());
    NotificationCenter::defaultCenter().addObserver<ComplainDetailViewController>(
        self, kTextViewTextDidChangeNotification,
        [](ComplainDetailViewController& s, const Notification&) { s.textViewEditChanged(); }, reason_.get());
}

void ComplainDetailViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    NotificationCenter::defaultCenter().removeObserver(this, kTextViewTextDidChangeNotification);
}

void ComplainDetailViewController::textViewEditChanged() {
    auto& field = *placeHolderTextView();
    if (utf16Length(field.text()) > kLimit) {
        view()->endEditing(true);
        Toast::show(*view(), "请限制输入字符在" + std::to_string(kLimit) + "以内", 0.3, ToastPosition::Center);
        field.setText(cutToUtf16Length(field.text(), kLimit));
    }
    // Measured again because the cut above may have shortened the text. With 1003 units typed the
    // text is cut to 1000 and the counter shows 0; with 40 it shows 960. The std::min keeps the
    // unsigned subtraction from wrapping.
    const std::size_t length = utf16Length(field.text());
    indicatorLabel()->setText("剩余输入字数：" + std::to_string(kLimit - std::min(length, kLimit)));
}

Value ComplainDetailViewController::reportParameters() {
    auto me = UserModel::sharedUser();
    std::string reported = buserid;
    // An item takes precedence over buserid: its owner is the reported member, and an item without
    // an owner sends an empty id.
    if (itemModel) reported = itemModel->itemOwner ? itemModel->itemOwner->userId().value_or("") : "";
    return Value::dictionary({{"userId", me->userId().value_or("")},
                              {"b_userId", reported},
                              {"type", type},
                              {"informType", titlestr},
                              {"key", key},
                              {"b_content", bcontent},
                              {"informReason", placeHolderTextView()->text()},
                              {"ticket", me->ticket().value_or("")}});
}

void ComplainDetailViewController::enableRightButtons(bool enabled) {
    for (const auto& item : navigationItem()->rightBarButtonItems()) item->setEnabled(enabled);
}

void ComplainDetailViewController::rightBarButtonDidTapped() {
    view()->endEditing(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    const bool sent = ComplainViewController::uploadReport(shared_from_this(), reportGuard_, reportParameters(), [weak] {
        if (auto self = std::static_pointer_cast<ComplainDetailViewController>(weak.lock()))
            self->enableRightButtons(true);
    });
    // Disabled only if the report really went out; a refusal by the guard leaves the buttons as
    // they are.
    if (sent) enableRightButtons(false);
}

}  // namespace kv

/*
 * Shows who receives a share and who pays the postage, and carries the approval of the share
 * through to its end. The setters may come in any order, before or after the view loads, as each
 * refreshes the page through reloadData. Confirming only runs the opener's block; the two approval
 * methods take a booking time and differ in the call they make on the share, then meet in approve.
 * Success shows the rewards, if there are some, and after a delay goes back to the share's detail
 * with a closing message.
 */
#include "Addresses/ReceiverRegionText.h"
#include "Addresses/RecevicerInfoViewController.h"
#include "Addresses/HandOverLook.h"

#include "Addresses/ItemAddressModel.h"
#include "Addresses/MoreRecevicerInfoViewController.h"
#include "Addresses/OrderDateViewController.h"
#include "Foundation/ActionPropModel.h"
#include "Foundation/NetController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/WeakCall.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Toast.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";

std::shared_ptr<Label> label(View& parent, const Rect& frame, const std::string& text, double size, const Color& colour) {
    auto l = std::make_shared<Label>(frame);
    l->setText(text);
    l->setFont(Font::named(kFontName, size));
    l->setTextColor(colour);
    parent.addSubview(l);
    return l;
}

// Whatever is put into the returned view is placed relative to its corner, not to the page.
std::shared_ptr<View> panel(View& parent, const Rect& frame) {
    auto v = std::make_shared<View>(frame);
    v->setBackgroundColor(Color::white());
    v->layer()->setBorderWidth(0.5);
    v->layer()->setBorderColor(Color::rgb(220, 220, 220));
    parent.addSubview(v);
    return v;
}

}  // namespace

std::shared_ptr<RecevicerInfoViewController> RecevicerInfoViewController::init() {
    return std::make_shared<RecevicerInfoViewController>();
}

RecevicerInfoViewController::RecevicerInfoViewController() { setTitle("收件信息"); }

// The pointer is the same one approve passes as the target of its delayed call, which is how the
// call is found and dropped.
RecevicerInfoViewController::~RecevicerInfoViewController() { RunLoop::main().cancelPerforms(this); }

void RecevicerInfoViewController::didMoveToParentViewController(ViewController* parent) {
    ViewController::didMoveToParentViewController(parent);
    // Off the stack: the delayed end of an approval is not this screen's any more.
    if (!parent) RunLoop::main().cancelPerforms(this);
}

void RecevicerInfoViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    const Color caption = Color::rgb(60, 60, 60);
    // The blocks are stacked by fixed numbers: this one ends at 55, the receiver's runs from 65 to
    // 171, the payment's from 181 to 221, and the button starts at 241. A change of one height
    // means moving everything below it.
    titleView = panel(*view(), Rect{1, 10, 318, 45});
    titleLabel = label(*titleView, Rect{12, 0, 296, 45}, "", 16, Color::black());
    recevicerInfoView = panel(*view(), Rect{1, 65, 318, 106});
    label(*recevicerInfoView, Rect{12, 8, 60, 22}, "收件人:", 15, caption);
    recevicerNameLabel = label(*recevicerInfoView, Rect{72, 8, 230, 22}, "", 15, Color::black());
    label(*recevicerInfoView, Rect{12, 32, 60, 22}, "电话:", 15, caption);
    phoneNumberLabel = label(*recevicerInfoView, Rect{72, 32, 230, 22}, "", 15, Color::black());
    addressLabel = label(*recevicerInfoView, Rect{12, 56, 296, 44}, "", 14, Color::rgb(90, 90, 90));
    addressLabel->setNumberOfLines(2);
    sendStyleView = panel(*view(), Rect{1, 181, 318, 40});
    label(*sendStyleView, Rect{12, 0, 100, 40}, "运费支付", 15, caption);
    paymentStyleLabel = label(*sendStyleView, Rect{112, 0, 196, 40}, "", 15, Color::black());
    sendButton = handover::sendButton(Rect{20, 241, 280, 40}, "确认发货");
    sendButton->addTarget(weakCall(*this, &RecevicerInfoViewController::sendButtonDidPressed),
                          ControlEvents::TouchUpInside);
    view()->addSubview(sendButton);
    // Has to stay last: reloadData uses the button and the labels without checking that they
    // exist. It also brings in what the setters stored before the view was loaded.
    reloadData();
}

void RecevicerInfoViewController::setDonation(std::shared_ptr<DonationModel> share) {
    donation_ = std::move(share);
    reloadData();
}

void RecevicerInfoViewController::setRequestModelArr(std::vector<std::shared_ptr<ItemModel>> records) {
    requestModelArr_ = std::move(records);
    reloadData();
}

void RecevicerInfoViewController::setDonationLocalIDStr(std::string ids) {
    donationLocalIDStr_ = std::move(ids);
    reloadData();
}

void RecevicerInfoViewController::reloadData() {
    // Before loading there are no labels to fill; the setter has already kept its value, and
    // viewDidLoad calls again.
    if (!isViewLoaded()) return;
    // Without a share there is no order to place: nothing to confirm.
    sendButton->setEnabled(donation_ != nullptr);
    // Without a share only the button changes; the texts stay as they were. A share without a
    // request still gets its title and payment line below.
    if (!donation_) return;
    titleLabel->setText(donation_->title);
    paymentStyleLabel->setText(MoreRecevicerInfoViewController::paymentStyleText(donation_->whoPays));
    auto request = donation_->belongTo();
    if (!request) return;
    recevicerNameLabel->setText(request->itemOwner ? request->itemOwner->receiverTrueName.value_or("") : "");
    phoneNumberLabel->setText(request->contactPhone.value_or(""));
    const ItemAddressModel none;
    // An empty address stands in when the request has none, so the line below gives empty text
    // instead of following a null pointer. It is a named local because the reference must stay
    // valid to the end of the method.
    const ItemAddressModel& a = request->addressModel ? *request->addressModel : none;
    // With a store id the address text stands alone; otherwise the region goes before it. 北京市,
    // 北京市, 朝阳区 and "建国路1号" read "北京市朝阳区建国路1号".
    addressLabel->setText(!a.storeId.empty() ? a.address : receiverRegionText(a) + a.address);
}

void RecevicerInfoViewController::sendButtonDidPressed() {
    // One order: a second tap while it is out, or after it succeeded, does nothing.
    if (!donation_ || handOverHeld()) return;
    // Calling an empty std::function throws, so a screen opened without a block ignores the tap.
    if (confirmBlock) confirmBlock();
}

// The common course of both approvals: the operation makes the call on the share, and the retry
// takes a booking time to start the same kind of approval again. The callbacks hold the screen
// weakly, so a pending answer does not keep it alive, and an answer that finds it gone is dropped.
// An error is shown without needing the screen.
void RecevicerInfoViewController::approve(Operation operation, Retry retry) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    handOver(
        "", std::move(operation), std::move(retry),
        [weak](const Value& answer) {
            auto self = std::dynamic_pointer_cast<RecevicerInfoViewController>(weak.lock());
            if (!self) return;
            const Value& props = answer.valueForKeyPath("res.actionProps");
            // The rewards are gathered into one toast under a heading. An answer without them
            // shows no toast, but the return to the share still follows.
            if (props.isArray() && !props.empty()) {
                std::string message = "分享成功\n";
                for (const Value& entry : props.asArray())
                    message += Tool::showGetActionPropsMessage(ActionPropModel::fromEntry(entry));
                Toast::show(*self->view(), message, 1.5, ToastPosition::Center);
            }
            // A screen already gone from its stack ends nothing later.
            if (!self->parentViewController()) return;
            // The last argument names this screen as the target, so leaving the stack or being
            // destroyed cancels the call. The block captures the weak pointer, since a strong one
            // would keep the screen alive through the delay.
            RunLoop::main().performAfter(
                kSuccessDelay,
                [weak] {
                    if (auto s = std::dynamic_pointer_cast<RecevicerInfoViewController>(weak.lock())) s->pushToSuccessVC();
                },
                self.get());
        },
        [](const std::optional<Error>& error) {
            if (error) NetController::showAlertForError(*error);
        });
}

void RecevicerInfoViewController::approveRequestWithBookTime(const Booking& time) {
    if (!donation_) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto share = donation_;
    // The operation holds the share it was started with, so a later setDonation cannot switch it
    // to another. A retry enters the method afresh and takes the share set by then, with the new
    // time.
    approve([share, time](Finish finish) { share->approveRequest(share->belongToRequest, time, std::move(finish)); },
            [weak](const Booking& t) {
                if (auto s = std::dynamic_pointer_cast<RecevicerInfoViewController>(weak.lock()))
                    s->approveRequestWithBookTime(t);
            });
}

void RecevicerInfoViewController::moreApproveRequestWithBookTime(const Booking& time) {
    if (!donation_) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto share = donation_;
    // The ids are copied for the same reason as the share: the operation keeps the ones set when
    // it was made, while a retry reads the field again.
    const std::string ids = donationLocalIDStr_;
    approve([share, ids, time](Finish finish) { share->approveShareRequest(ids, time, std::move(finish)); },
            [weak](const Booking& t) {
                if (auto s = std::dynamic_pointer_cast<RecevicerInfoViewController>(weak.lock()))
                    s->moreApproveRequestWithBookTime(t);
            });
}

void RecevicerInfoViewController::returnToDetail() {
    // Off a navigation stack there is nothing to go back through, and the call does nothing.
    if (auto* navigation = navigationController()) handover::returnToShareDetail(*navigation);
}

// Goes back first and then puts up the message, so the alert appears over the share's detail. The
// return may take this screen off the stack; the delayed block's strong pointer keeps the object
// alive until the method ends.
void RecevicerInfoViewController::pushToSuccessVC() {
    returnToDetail();
    Tool::alertWithTitle("分享成功", "请保持电话通畅，Velkor的快递员会尽快上门取件", "确定", std::nullopt);
}

}  // namespace kv

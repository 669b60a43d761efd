/*
 * Adds the template activity's own steps to the receiver form: a region check before a store is
 * accepted, a separate address screen whose result comes back through a callback, and a web page
 * opened for one particular answer of the service. What is not handled here stays with the base
 * form, which storeDidPicked calls once its check has passed.
 */
#include "Addresses/DIYShareReceiverInfoVC.h"

#include "Addresses/DIYShareAddressVC.h"
#include "Foundation/ComonWebViewController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Shell/UserModel.h"
#include "foundation/Text.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

namespace kv {

std::shared_ptr<DIYShareReceiverInfoVC> DIYShareReceiverInfoVC::initWithNibName(std::shared_ptr<RequestModel> model) {
    auto form = std::make_shared<DIYShareReceiverInfoVC>();
    form->initWithRequestModel(std::move(model), nullptr);
    return form;
}

void DIYShareReceiverInfoVC::viewDidLoad() {
    ReceiverInfoViewController::viewDidLoad();
    view()->setBackgroundColor(Color::clear());
}

void DIYShareReceiverInfoVC::storeDidPicked(const Value& store) {
    // The template's application needs the store's region; only an empty text
    // is refused, an absent or null id is taken as the receiver form takes it.
    const Value& detail = store["detailAddress"];
    // True only for a text that is present and empty; a missing, null or numeric id gives false
    // and so passes the check below.
    const auto emptyText = [&](const char* key) { return detail[key].isString() && detail[key].asString().empty(); };
    // One empty id is enough to refuse. The return comes before the base call, so a refused store
    // never reaches the form.
    if (emptyText("provinceid") || emptyText("cityid")) {
        SimplifyAlertView::alertWithTitle("温馨提示", "门店信息获取异常，请手动添加地址", nullptr, "确定");
        return;
    }
    ReceiverInfoViewController::storeDidPicked(store);
    selectedStoreDetailInfoView->setTag(kStoreDetailTag);
}

void DIYShareReceiverInfoVC::receiveAddressBtClicked() {
    auto screen = DIYShareAddressVC::initWithNibName();
    // The address screen may call back after this form is gone, so the block holds it weakly and
    // then does nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    screen->setAddressBlock([weak](const std::string& shortLine, const std::string& detail) {
        if (auto self = std::dynamic_pointer_cast<DIYShareReceiverInfoVC>(weak.lock())) self->showAddress(shortLine, detail);
    });
    if (auto* navigation = navigationController()) navigation->pushViewController(screen, true);
}

std::string DIYShareReceiverInfoVC::templatePageAddress() const {
    // Without a user id or ticket the key is still sent with an empty value. Encoding keeps an &
    // or = inside a value from splitting the query.
    auto user = UserModel::sharedUser();
    const std::string query = "shareId=" + percentEncodeQueryValue(shareId) +
                              "&templateId=" + percentEncodeQueryValue(templateId) +
                              "&userid=" + percentEncodeQueryValue(user->userId().value_or("")) +
                              "&ticket=" + percentEncodeQueryValue(user->ticket().value_or(""));
    return reqPutUrl + "?" + query;
}

bool DIYShareReceiverInfoVC::continuedElsewhere(const Value& answer) {
    const Value& state = answer.valueForKeyPath("res.state");
    // A missing or null state is ruled out before the number is compared. State 4 opens the page
    // and returns true; state 1, for example, returns false and opens nothing.
    if (state.isNilOrNull() || state.integerValue() != 4) return false;
    auto page = std::make_shared<ActivitysReleaseToHtmlVC>();
    page->urlstr = templatePageAddress();
    if (auto* navigation = navigationController()) navigation->pushViewController(page, true);
    return true;
}

}  // namespace kv

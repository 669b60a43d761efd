// The receiver form of an application or an auction bid ("收件信息"): the
// receiver's name and mobile number, and where the item goes, a courier store
// from the store list or an address from the receiver-address screen.
// Confirming runs the opener's block, which applies or bids through the
// request record; success remembers the receiver, shows the rewards and goes
// back to the share.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Addresses/ItemAddressModel.h"
#include "Addresses/StoreListViewController.h"
#include "Foundation/InFlightGuard.h"
#include "foundation/Error.h"
#include "foundation/Value.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class Label;
class MarkupLabel;
class RequestModel;
class ScrollView;

class ReceiverInfoViewController : public ViewController, public TextFieldDelegate, public StorePickReceiver {
  public:
    static constexpr double kPopDelay = 2.0;
    // Where the receiver block goes while the picked store's box heads the page.
    static constexpr double kStoreReceiverTop = 185;

    // The layout "ReceiverInfoViewController" with the application record.
    static std::shared_ptr<ReceiverInfoViewController> initWithNibName(std::shared_ptr<RequestModel> model);
    void initWithRequestModel(std::shared_ptr<RequestModel> model, std::function<void()> confirmBlock);
    ~ReceiverInfoViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didMoveToParentViewController(ViewController* parent) override;
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;

    std::shared_ptr<RequestModel> requestModel;
    std::function<void()> confirmBlock;
    Value lastPickedStoreDict;
    // The share's title, for the alerts (the bar always reads "收件信息");
    // the record's title when the opener names none.
    std::string titleStr;
    static constexpr long kDimViewTag = 1000;
    static constexpr double kPopDuration = 0.4;

    std::shared_ptr<ScrollView> scrollview;
    std::shared_ptr<TextField> receiverNameTextField;
    std::shared_ptr<TextField> phoneTextField;
    std::shared_ptr<TextField> doorNoTextFeild;
    std::shared_ptr<View> receiView;
    std::shared_ptr<View> storeAddressView;
    std::shared_ptr<View> otherView;
    std::shared_ptr<Label> otherAddressLbl;
    std::shared_ptr<View> validView;
    // The framed box of the picked store, and its markup inside.
    std::shared_ptr<View> selectedStoreDetailInfoView;
    std::shared_ptr<MarkupLabel> selectedStoreDetailLabel;
    // The explanatory pop-up of the two destinations, and its framed content.
    std::shared_ptr<View> STAlertView;
    std::shared_ptr<View> contentView;

    void applyDonation();
    void applyAuctionDonation();
    void storeDidPicked(const Value& store) override;
    virtual void popToTheRightViewController();
    void complainToService(const Error& error);
    // Only a 1000 the service itself sent opens the appeal form; the client's
    // own "unreadable answer" carries the same number.
    static bool opensAppeal(const Error& error);
    void gotoSelectStoreModalViewController();
    virtual void receiveAddressBtClicked();
    // Ends editing: a tap on the page, or a one-line field's return.
    void textFieldFirstResigner();
    void rightBarButtonDidTapped();
    // The explanatory pop-up: shown over a grey page, hidden by a touch on the page.
    void showAlertAction();
    void hideAlertAction();
    void show();
    void textFieldDidBeginEditing(TextField& textField) override;

    // "store", "address" or "none": where the item goes now.
    std::string destination() const;

  protected:
    // What the template form does differently: no receiver checks, no cached
    // address at opening, and an answer that may lead elsewhere.
    virtual bool receiverAccepted();
    virtual bool opensWithCachedAddress() const { return true; }
    // True when the answer took the member elsewhere, so the form neither
    // shows the rewards nor returns.
    virtual bool continuedElsewhere(const Value&) { return false; }
    void showAddress(const std::string& shortLine, const std::string& detail);

  private:
    std::string alertTitle() const;
    void buildExplanation();
    void layoutBlocks();
    void apply(bool auction);
    void applied(bool auction, bool storePath, const std::optional<Error>& error, const Value& answer);

    // One application or bid at a time, however often confirmed.
    InFlightGuard applyGuard_;
    // The receiver address the form shows, as the receiver-address screen
    // left it when the form took it: what the address path sends, whatever
    // a later pick without confirming wrote.
    std::shared_ptr<ItemAddressModel> shownAddress_;
};

}  // namespace kv

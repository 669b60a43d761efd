/*
 * Lists the offers made to one request and lets the member accept one. viewDidLoad builds the
 * table and then has the request load its offers; the table reads them from itemModel->donations
 * through offerAt, so a reload is enough once they arrive. Buttons in a row carry its number back
 * to the screen, which looks the offer up again. Accepting goes through an alert or a receiver
 * form, and both end in confirmOffer, which sends the choice and leaves the list on success.
 * Callbacks hold the screen weakly, so they may outlive it.
 */
#include "ItemDetail/ApplyingUserListViewController.h"

#include "Addresses/AddressForApplyingViewController.h"
#include "Foundation/ErrorText.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "ItemDetail/ApplyingUserListTableCell.h"
#include "ItemDetail/DetailViews.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/ItemReadings.h"
#include "Items/RequestModel.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/View.h"

namespace kv {

namespace {

constexpr const char* kCellIdentifier = "ApplyingUserListCell";

// Covers the list of right items as well as the single one, whichever the screen has set.
void setBarButtonsEnabled(ViewController& screen, bool enabled) {
    for (const auto& item : screen.navigationItem()->rightBarButtonItems()) item->setEnabled(enabled);
    if (auto item = screen.navigationItem()->rightBarButtonItem()) item->setEnabled(enabled);
}

}  // namespace

// A record that is not a RequestModel leaves itemModel null; the screen then loads nothing and
// shows no rows.
std::shared_ptr<ApplyingUserListViewController> ApplyingUserListViewController::initWithItemModel(
    std::shared_ptr<ItemModel> request) {
    auto screen = std::make_shared<ApplyingUserListViewController>();
    screen->itemModel = std::dynamic_pointer_cast<RequestModel>(request);
    return screen;
}

// The table is shared with the view tree and was given this screen as a plain pointer, so both
// links are cut before the screen goes. table_ is null when the view was never loaded.
ApplyingUserListViewController::~ApplyingUserListViewController() {
    if (table_) {
        table_->setDataSource(nullptr);
        table_->setDelegate(nullptr);
    }
}

void ApplyingUserListViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("意向帮助");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    table_ = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    table_->setAutoresizingMask(Autoresizing::FlexibleSize);
    table_->setSeparatorStyle(TableViewSeparatorStyle::None);
    // The page's light grey shows wherever no row is, with no offers too.
    table_->setBackgroundColor(Color::clear());
    table_->registerCell(kCellIdentifier, [](const std::string& identifier) {
        return std::make_shared<ApplyingUserListTableCell>(identifier);
    });
    table_->setDataSource(this);
    table_->setDelegate(this);
    view()->addSubview(table_);
    // Comes last because the answer reloads table_, which has to exist by then.
    loadOffers();
}

// The success path moves to the main queue, where views must be touched, and locks the screen
// again there because it may close in between. A failure leaves the rows as they are.
void ApplyingUserListViewController::loadOffers() {
    if (!itemModel) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    itemModel->getUsersForCurrentApplyingItemWithFinishBlock([weak](bool success) {
        if (!success) {
            // Said in words: an empty list alone reads as "nobody offered help".
            if (weak.lock()) Tool::showTipsOnViewWithText(kGeneralErrorText);
            return;
        }
        dispatch::main([weak] {
            if (auto self = std::static_pointer_cast<ApplyingUserListViewController>(weak.lock())) self->table_->reloadData();
        });
    });
}

// The one way from a row number to an offer: null without a request, for a negative row or past
// the end. With three offers, rows 0 to 2 resolve and 3 gives null, so a number kept from before a
// reload can still be passed in.
std::shared_ptr<DonationModel> ApplyingUserListViewController::offerAt(long row) const {
    if (!itemModel || row < 0 || row >= static_cast<long>(itemModel->donations.size())) return nullptr;
    return itemModel->donations[static_cast<std::size_t>(row)];
}

std::string ApplyingUserListViewController::itemForRow(TableView&, const IndexPath& path) {
    auto offer = offerAt(path.row);
    return offer ? offer->listItem() : std::string();
}

long ApplyingUserListViewController::numberOfRows(TableView&, long) {
    return itemModel ? static_cast<long>(itemModel->donations.size()) : 0;
}

// One cell that never joins the table does the measuring, so the heights it remembers serve all
// rows. It holds no offer between calls, which spares heightForItem the second fill.
double ApplyingUserListViewController::heightForRow(TableView&, const IndexPath& path) {
    if (!measuring_) measuring_ = std::make_shared<ApplyingUserListTableCell>();
    auto offer = offerAt(path.row);
    return offer ? measuring_->heightForItem(offer) : 0;
}

std::shared_ptr<TableViewCell> ApplyingUserListViewController::cellForRow(TableView& table, const IndexPath& path) {
    auto offer = offerAt(path.row);
    // The static cast relies on the factory registered in viewDidLoad, which makes this cell type
    // for the identifier.
    auto cell = std::static_pointer_cast<ApplyingUserListTableCell>(table.dequeueReusableCell(kCellIdentifier));
    // setItem returns early on a null offer, so the outline left by an earlier row is hidden here
    // first.
    cell->faceToFactShareView->setHidden(true);
    cell->setItem(offer);
    cell->setBackgroundColor(path.row % 2 ? Color::white(0.95) : Color::white());
    const long row = path.row;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Turns a member function into a callback for this row. It keeps the row number and not the
    // offer, so a tap acts on whatever offer stands in that row at that moment.
    auto run = [weak, row](void (ApplyingUserListViewController::*action)(long)) {
        return [weak, row, action] {
            if (auto self = std::static_pointer_cast<ApplyingUserListViewController>(weak.lock())) ((*self).*action)(row);
        };
    };
    auto accept = run(&ApplyingUserListViewController::acceptOffer);
    cell->setRowActions(run(&ApplyingUserListViewController::openOfferer),
                        run(&ApplyingUserListViewController::writeToOfferer), [accept](Button&) { accept(); });
    return cell;
}

void ApplyingUserListViewController::didSelectRow(TableView& table, const IndexPath& path) {
    table.deselectRow(path, true);
    auto offer = offerAt(path.row);
    if (offer && navigationController())
        navigationController()->pushViewController(DonationDetailViewController::initWithItemModel(offer), true);
}

// The member's own offer opens nothing.
void ApplyingUserListViewController::openOfferer(long row) {
    auto offer = offerAt(row);
    if (!offer || offer->isBelongsToCurrentUser() || !navigationController()) return;
    navigationController()->pushViewController(OtherUsersHomeVC::initWithUserModel(offer->owner()), true);
}

// Absent names and ids go out as empty strings; only a missing offer stops the letter.
void ApplyingUserListViewController::writeToOfferer(long row) {
    auto offer = offerAt(row);
    if (!offer) return;
    detail_views::writeLetterAbout(offer->title, offer->owner()->nickName.value_or(""), offer->owner()->userId().value_or(""),
                                   offer->itemLocalID.value_or(""), view());
}

// A face-to-face offer asks only for a yes in an alert, while any other first pushes the receiver
// form. Both closures capture the offer itself, so a reload while the member decides cannot put
// another in its place.
void ApplyingUserListViewController::acceptOffer(long row) {
    auto offer = offerAt(row);
    if (!offer || !itemModel) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    if (items::readTruth(offer->isFaceToFaceShareInHelpList)) {
        SimplifyAlertView::alertWithTitle(
            std::string("接受当面分享"), std::string("这是一个当面分享，您需要和对方沟通确定分享时间和地点"),
            [weak, offer](long index) {
                auto self = std::static_pointer_cast<ApplyingUserListViewController>(weak.lock());
                // Index 1 is "接受分享", the button after "取消". The null form tells confirmOffer that
                // this is a face-to-face hand-over.
                if (self && index == 1) self->confirmOffer(offer, nullptr);
            },
            std::string("取消"), {Value("接受分享")});
        return;
    }
    auto form = AddressForApplyingViewController::init();
    form->requestModel = itemModel;
    // The form owns confirmBlock, so a strong pointer to the form inside the block would keep the
    // form alive in a cycle.
    std::weak_ptr<AddressForApplyingViewController> weakForm = form;
    form->confirmBlock = [weak, weakForm, offer] {
        auto self = std::static_pointer_cast<ApplyingUserListViewController>(weak.lock());
        if (self) self->confirmOffer(offer, weakForm.lock());
    };
    if (navigationController()) navigationController()->pushViewController(form, true);
}

// Shows progress on the form if there is one, else on this screen. Whether a form was passed also
// decides the closing message and where navigation ends. The offer and itemModel must be set,
// which acceptOffer checks before either path starts.
void ApplyingUserListViewController::confirmOffer(const std::shared_ptr<DonationModel>& offer,
                                                  const std::shared_ptr<ViewController>& form) {
    // Without a ticket the call ends before anything is shown or sent. A ticket that is given
    // travels into the answer, which finishes it.
    auto ticket = confirmGuard_.begin();
    if (!ticket) return;
    ViewController& waiting = form ? *form : *this;
    if (form) setBarButtonsEnabled(*form, false);
    ProgressOverlay::showAddedTo(*waiting.view(), true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Held apart from the list's own pointer, because the form may be closed before the answer
    // while the list lives on.
    std::weak_ptr<ViewController> weakWaiting = waiting.weak_from_this();
    const bool faceToFace = !form;
    itemModel->confirmDonation(offer->itemLocalID, [weak, weakWaiting, faceToFace, ticket = *ticket](
                                                       bool success, const std::shared_ptr<RequestModel>&,
                                                       const std::optional<Error>& error) {
        // Stands before the early returns, so the ticket is finished even when both screens are
        // gone.
        ticket.finish(success);
        // Every answer, refusals included, gives the screen back.
        if (auto shown = weakWaiting.lock()) {
            ProgressOverlay::hideAllFor(*shown->view(), true);
            if (!faceToFace) setBarButtonsEnabled(*shown, true);
        }
        auto self = std::static_pointer_cast<ApplyingUserListViewController>(weak.lock());
        if (!self) return;
        if (!success) {
            // The member learns why the offer was not accepted.
            Tool::showTipsOnViewWithText(error ? error->localizedDescription : std::string("接受分享失败"));
            return;
        }
        auto* navigation = self->navigationController();
        // A face-to-face hand-over is settled by letter, so it ends at the navigation's root; the
        // form's path goes back to the request detail instead.
        if (faceToFace) {
            SimplifyAlertView::alertWithTitle(std::string("请及时查看您的站内信，耐心等待对方的回复"), std::nullopt, {},
                                              std::string("确定"));
            if (navigation) navigation->popToRootViewControllerAnimated(true);
            return;
        }
        SimplifyAlertView::alertWithTitle(std::string("您已接受对方的分享，请耐心等待对方下单"), std::nullopt, {},
                                          std::string("确定"));
        detail_views::returnToRequestDetail(navigation);
    });
}

}  // namespace kv

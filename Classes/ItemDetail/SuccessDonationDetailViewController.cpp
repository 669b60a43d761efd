/*
 * Shows a finished share with the people who received it, in two screens: one card for a single
 * receiver, or one block for each of several. The service's application records become Receiver
 * values, each with a RequestModel that the address page can be opened with. Each reloadData reads
 * them anew from the share, clears the old rows and builds views whose frames give the table its
 * row heights. The single screen also waits for the finished share's own load before it adds the
 * bask and address lines.
 */
#include "ItemDetail/SuccessDonationDetailViewController.h"

#include "Addresses/ItemAddressModel.h"
#include "Addresses/MoreExhibitionDonationsAddressViewController.h"
#include "Foundation/ShareDate.h"
#include "ItemDetail/ApplyingUserListTableCell.h"
#include "ItemDetail/DetailViews.h"
#include "ItemDetail/ExhibitionDonationsAddressViewController.h"
#include "Items/DonationModel.h"
#include "Items/ItemReadings.h"
#include "Items/RequestModel.h"
#include "Items/SuccessfulSharedItemModel.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Shell/UserModel.h"
#include "ui/Button.h"
#include "ui/EmojiLabel.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace success_detail {

namespace {

std::string read(const Value& entry, std::string_view path) {
    // Takes a key path, so nested values such as "detailAddress.cityName" are read in one step;
    // missing text becomes "".
    return items::readTextOrEmpty(entry.valueForKeyPath(std::string(path)));
}

}  // namespace

std::vector<Receiver> receivers(const Value& applicationInfos) {
    std::vector<Receiver> list;
    // Anything but an array, such as the empty Value used when there is no share, gives no
    // receivers. Entries that are not dictionaries are skipped, so positions here can differ from
    // the service's list.
    if (!applicationInfos.isArray()) return list;
    for (const Value& entry : applicationInfos.asArray()) {
        if (!entry.isDictionary()) continue;
        Receiver receiver;
        const Value& user = items::dictionaryAt(entry, "applicationUserInfo");
        receiver.member = UserModel::allocWithNetDictionary(user);
        // The nickname is the name displayed, so a member without one is shown by `true_name`.
        if (!items::hasText(receiver.member->nickName)) receiver.member->nickName = receiver.member->true_name;
        receiver.createTm = read(entry, "createTm");
        receiver.city = read(entry, "detailAddress.cityName");
        receiver.reason = read(entry, "reason");
        receiver.shaReason = read(entry, "shaReason");
        receiver.baskContent = read(entry, "displayShaInfo.content");
        receiver.faceToFace = items::readTruth(entry["isOrder"]);
        receiver.whoPays = read(entry, "whoPays");
        // The same facts are put into a RequestModel because the applicant card and the address
        // page take an application, not a Receiver.
        auto application = RequestModel::init();
        application->itemOwner = receiver.member;
        application->itemOwner->receiverTrueName = read(entry, "name");
        application->story = receiver.reason;
        application->state = std::string("2");
        application->createTime = receiver.createTm;
        application->contactPhone = read(entry, "tel");
        application->whoPays = receiver.whoPays;
        application->isFaceToFaceShare = receiver.faceToFace;
        application->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(entry["detailAddress"]);
        receiver.application = std::move(application);
        list.push_back(std::move(receiver));
    }
    return list;
}

std::string reasonMarkup(const std::string& city, const std::string& reason) {
    // City and reason are escaped, since a "<" or "&" typed by a member would otherwise be read as
    // markup. The line break inside the first font tag puts the reason under the city; an empty
    // city reads "地址保密".
    return "<font size=10 color='#AAAAAA'>" + MarkupLabel::escape(city.empty() ? "地址保密" : city) +
           "\n</font><font size=13 color='#86A829'>申请理由：</font><font size=13 color=#393939>" +
           MarkupLabel::escape(reason) + "</font>";
}

std::string shareReasonMarkup(const std::string& ownerName, const std::string& shaReason) {
    return "<font size=13 color='#86A829'>" + MarkupLabel::escape(ownerName) +
           "</font><font size=13 color=black>的分享理由：" + MarkupLabel::escape(shaReason) + "</font>";
}

std::string addressLineText(bool faceToFace, const std::string& whoPays) {
    // Being handed over in person decides first, and who pays is then not looked at.
    if (faceToFace) return "当面分享";
    // Only the value 2 gives "寄付"; any other value, empty text included, gives "到付".
    return std::string("收件地址（") + (Value(whoPays).intValue() == 2 ? "寄付" : "到付") + "）";
}

}  // namespace success_detail

namespace {

constexpr double kWidth = 320;
// The lines start at x 60, so 60 + 250 = 310 leaves a margin of 10 on the 320 wide row.
constexpr double kLineWidth = 250;
const Color kAccent = Color::rgb(199, 82, 103);

const std::string& text(const std::optional<std::string>& value) { return items::orEmpty(value); }

// A link line of the receiver part: dark 14-point text on the outlined
// background, as tall as its text plus 15.
std::shared_ptr<Button> lineButton(const std::string& title, double x, double y, bool disclosure) {
    // The text starts 10 in and is 216 wide with an arrow, 230 without, so it ends at 226, clear
    // of the arrow at 232.
    auto label = std::make_shared<Label>(Rect{10, 0, kLineWidth - (disclosure ? 34 : 20), 0});
    label->setText(title);
    label->setFont(Font::system(14));
    label->setTextColor(Color::rgb(68, 68, 68));
    label->setNumberOfLines(0);
    // The width is fixed and the height limit of 10000 is far above real text, so the label
    // reports the height it needs when wrapped.
    const double height = label->sizeThatFits({label->frame().size.width, 10000}).height;
    // Half of the extra 15 goes above the text and half below: text 17 high makes a button of 32.
    label->setFrame({10, 7.5, label->frame().size.width, height});
    // Touches have to pass through the label to the button that carries the action.
    label->setUserInteractionEnabled(false);
    auto button = std::make_shared<Button>(Rect{x, y, kLineWidth, height + 15});
    button->setBackgroundImage(Image::named("setting_text_bk"));
    button->setAccessibilityLabel(title);
    button->addSubview(label);
    if (disclosure) {
        // Centres the 13 high arrow: for a button of 32 it starts at 16 - 6.5 = 9.5.
        auto arrow = std::make_shared<ImageView>(Rect{kLineWidth - 18, (height + 15) / 2 - 6.5, 8, 13});
        arrow->setImage(Image::named("cell_indicator"));
        button->addSubview(arrow);
    }
    return button;
}

// The applicant card of the single receiver, its reason in the finished share's colours.
class ReceiverCard : public DonationUserListTableHeaderCell {
  public:
    void show(const success_detail::Receiver* receiver) {
        // The card is filled first, and the lines below then replace parts of it for this screen;
        // moved to the end, this call could undo them. With no receiver the card is still shown,
        // with empty reason text.
        setItem(receiver ? receiver->application : nullptr);
        if (!receiver) {
            faceToFactShareView->setHidden(true);
            feeLabel->setText("");
        }
        transfermationView->setText(success_detail::reasonMarkup(receiver ? receiver->city : std::string(),
                                                                 receiver ? receiver->reason : std::string()));
        // The card's markup holds the receiver's own reason in its colours.
        storyView->setText("");
        fitStory();
        // The single receiver's card leaves the owner's reason out.
        shareReasonWarpView->setHidden(true);
        // A letter from here has nobody's list to come back to.
        messageButton->setHidden(true);
    }
};

// Both details start from the finished share's record: its share is the one shown.
template <class Screen>
std::shared_ptr<Screen> madeWith(std::shared_ptr<SuccessfulSharedItemModel> model) {
    auto screen = std::make_shared<Screen>();
    // `donatedItem` is read before the model is moved into the screen; after the move `model` is
    // null.
    if (model) screen->itemModel = model->donatedItem;
    screen->sharedItemModel = std::move(model);
    return screen;
}

std::shared_ptr<TableViewCell> rowCell(const std::shared_ptr<View>& content) {
    // A new cell is made for each request instead of reusing one, because the row's view is built
    // beforehand and kept in `rows_`.
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "SuccessReceiverRow");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    if (content) {
        // The view may still sit in the cell made for it last time, so it is taken out before it
        // goes into the new one.
        content->removeFromSuperview();
        cell->contentView()->addSubview(content);
    }
    return cell;
}

// The receiver's member id: the receivers' rows are named by it.
std::string receiverId(const success_detail::Receiver* receiver) {
    // A row without a receiver or without an id is named by the bare prefix "receiver:".
    return receiver && receiver->member ? receiver->member->userId().value_or("") : std::string();
}

}  // namespace

// --- The single receiver ---------------------------------------------------------------------------

std::shared_ptr<SuccessDonationDetailViewController> SuccessDonationDetailViewController::initWithSuccessfulSharedItemModel(
    std::shared_ptr<SuccessfulSharedItemModel> model) {
    return madeWith<SuccessDonationDetailViewController>(std::move(model));
}

void SuccessDonationDetailViewController::viewDidLoad() {
    DonationDetailViewController::viewDidLoad();
    setTitle("分享详情");
    // The finished share's bar: its own icons in the accent colour.
    reviewImgView->setImage(Image::named("comment_pen.png"));
    moreImgView->setImage(Image::named("more_flower.png"));
    for (const auto& label : {reviewLabel, sendFlowersLabel, moreLabel}) label->setTextColor(kAccent);
    messageTextView()->setBackgroundColor(Color::rgb(244, 244, 244));
    // Opened without a finished share, the screen keeps what the base detail shows and asks for
    // nothing more.
    if (!sharedItemModel) return;
    // Once a screen: the receivers' bask posts (the share itself reloads on every appearance).
    std::weak_ptr<ViewController> weak = weak_from_this();
    sharedItemModel->getItemDetail([weak](const std::optional<Error>& error) {
        auto self = std::static_pointer_cast<SuccessDonationDetailViewController>(weak.lock());
        // On an error `successLoaded_` stays false, so the receiver's card remains without the
        // bask and address lines.
        if (!self || error) return;
        // Set before reloadData, because buildReceiverRows reads it to decide whether to add those
        // lines.
        self->successLoaded_ = true;
        self->reloadData();
        self->layoutView();
    });
}

share_detail::FlowerLook SuccessDonationDetailViewController::flowerLook(const DonationModel& share) const {
    auto look = share_detail::flowerLook(share.canSendFlower, share.alreadySendFlower);
    // These screens keep the flower visible in each case: where it cannot be sent it is grey and
    // disabled instead of hidden.
    look.shown = true;
    return look;
}

share_detail::FlowerLook MoreSuccessDonationDetailViewController::flowerLook(const DonationModel& share) const {
    // `alreadySendOFF` goes in as `mayOffer`: while it is false the red flower is not offered,
    // even if the share's own flags would allow it.
    auto look = share_detail::flowerLook(share.canSendFlower, share.alreadySendFlower, alreadySendOFF);
    look.shown = true;
    return look;
}

void SuccessDonationDetailViewController::keyboardWillHide(const Notification& notification) {
    DonationDetailViewController::keyboardWillHide(notification);
    // Set again after the base method has run, so this screen's grey stays whatever the base does
    // to the field.
    messageTextView()->setBackgroundColor(Color::rgb(244, 244, 244));
}

bool SuccessDonationDetailViewController::viewerOwnsShare() const { return itemModel && itemModel->isBelongsToCurrentUser(); }

void SuccessDonationDetailViewController::reloadData() {
    DonationDetailViewController::reloadData();
    auto share = std::dynamic_pointer_cast<DonationModel>(itemModel);
    // The whole list is replaced, so pointers and references to earlier receivers end here.
    // Callbacks that outlive a reload therefore hold their own copies of what they need.
    receivers_ = success_detail::receivers(share ? share->mArray : Value());
    // Each application is linked to the share shown, as the address page for several receivers is
    // opened with the application alone.
    for (const auto& receiver : receivers_) receiver.application->belongToDonation = share;
    // The builders only append, so without clearing first each reload would show the receivers
    // once more.
    rows_.clear();
    addressButtons_.clear();
    baskButton_.reset();
    if (isViewLoaded()) buildReceiverRows();
    // The table is asked to reload last, when the rows it will count and measure are in place.
    if (activityTableView) activityTableView->reloadData();
}

void SuccessDonationDetailViewController::buildReceiverRows() {
    auto part = std::make_shared<View>(Rect{0, 0, kWidth, 0});
    part->setBackgroundColor(Color::white());
    // The card is made once and moved into the new container on each rebuild; show() therefore has
    // to set all that may differ from the receiver before.
    if (!receiverInfoCell_) receiverInfoCell_ = std::make_shared<ReceiverCard>();
    // Null when the list is empty. The pointer is good only until the next reload, so it is used
    // within this method and not captured.
    const success_detail::Receiver* receiver = receivers_.empty() ? nullptr : &receivers_.front();
    part->setItem("receiver:" + receiverId(receiver));
    std::static_pointer_cast<ReceiverCard>(receiverInfoCell_)->show(receiver);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The callback takes the member itself, since the Receiver it came from is destroyed by the
    // next reload.
    auto member = receiver ? receiver->member : nullptr;
    receiverInfoCell_->setRowActions(
        [weak, member] {
            if (auto self = std::static_pointer_cast<SuccessDonationDetailViewController>(weak.lock()))
                self->gotoReceiverUserCenter(member);
        },
        {}, {});
    // Measured after show(), because the height depends on the texts just put in.
    const double cardHeight = receiverInfoCell_->sizeThatFits({kWidth, 10000}).height;
    receiverInfoCell_->setFrame({0, 0, kWidth, cardHeight});
    part->addSubview(receiverInfoCell_);
    double bottom = cardHeight;
    // The bask and address lines come with the finished share's own load.
    if (!successLoaded_ || !sharedItemModel) {
        part->setFrame({0, 0, kWidth, bottom + 10});
        rows_.push_back(part);
        return;
    }
    // Only the first bask post is shown, as this screen stands for a single receiver; without
    // posts the text is empty and its line is left out.
    const std::string bask = sharedItemModel->successfulBaskUserModels.empty()
                                 ? std::string()
                                 : text(sharedItemModel->successfulBaskUserModels.front()->baskContent);
    auto share = std::dynamic_pointer_cast<DonationModel>(itemModel);
    // The share's detail does not say how it travelled; the receiver's
    // application does, and the receiver page reads it from the share.
    if (share && receiver) {
        // Written before the call below, which reads both values back from the share for the
        // address line.
        share->isFaceToFaceShare = receiver->faceToFace;
        share->whoPays = receiver->whoPays;
    }
    bottom = fitBaskDisplayView(
        *part, cardHeight, bask, share && share->isFaceToFaceShare, share ? text(share->whoPays) : std::string(), [weak] {
            auto self = std::static_pointer_cast<SuccessDonationDetailViewController>(weak.lock());
            if (!self || !self->navigationController() || !self->sharedItemModel) return;
            self->navigationController()->pushViewController(
                ExhibitionDonationsAddressViewController::initWithSuccessfulItem(self->sharedItemModel), true);
        });
    // heightForRow returns this frame's height, so the container has to be sized after its last
    // line is added; the 10 is space under it.
    part->setFrame({0, 0, kWidth, bottom + 10});
    rows_.push_back(part);
}

double SuccessDonationDetailViewController::fitBaskDisplayView(View& container, double top, const std::string& bask,
                                                               bool faceToFace, const std::string& whoPays,
                                                               std::function<void()> openAddress) {
    double bottom = top;
    if (!bask.empty()) {
        // A bask post is only shown: its line leads nowhere.
        baskButton_ = lineButton("#晒分享#" + bask, 60, bottom + 5, false);
        container.addSubview(baskButton_);
        bottom = baskButton_->frame().maxY();
    }
    // The address line is added only when the current user owns the share, so other viewers get no
    // way to the address page from here.
    if (viewerOwnsShare()) {
        auto address = lineButton(success_detail::addressLineText(faceToFace, whoPays), 60, bottom + 5, true);
        address->addTarget([openAddress](Control&) { if (openAddress) openAddress(); }, ControlEvents::TouchUpInside);
        container.addSubview(address);
        addressButtons_.push_back(address);
        bottom = address->frame().maxY();
    }
    return bottom;
}

void SuccessDonationDetailViewController::gotoReceiverUserCenter(const std::shared_ptr<UserModel>& member) {
    // Without a receiver there is nobody to show.
    if (!member || !items::hasText(member->userId()) || !navigationController()) return;
    navigationController()->pushViewController(OtherUsersHomeVC::initWithUserModel(member), true);
}

std::string SuccessDonationDetailViewController::itemForRow(TableView& table, const IndexPath& path) {
    if (path.section == kReceiverSection) {
        const auto index = static_cast<std::size_t>(path.row);
        // Names the row by its view's item, which follows the receiver and not the position. A row
        // outside the list gets an empty name.
        return path.row >= 0 && index < rows_.size() ? rows_[index]->item() : std::string();
    }
    return DonationDetailViewController::itemForRow(table, path);
}

long SuccessDonationDetailViewController::numberOfRows(TableView& table, long section) {
    // The receiver section is counted from `rows_`; the other sections are left to the base
    // detail, here and in the methods below.
    if (section == kReceiverSection) return static_cast<long>(rows_.size());
    return DonationDetailViewController::numberOfRows(table, section);
}

double SuccessDonationDetailViewController::heightForRow(TableView& table, const IndexPath& path) {
    if (path.section != kReceiverSection) return DonationDetailViewController::heightForRow(table, path);
    // A negative row turns into a very large number in this conversion, so the one test against
    // the size covers both ends.
    const auto index = static_cast<std::size_t>(path.row);
    return index < rows_.size() ? rows_[index]->frame().size.height : 0;
}

std::shared_ptr<TableViewCell> SuccessDonationDetailViewController::cellForRow(TableView& table, const IndexPath& path) {
    if (path.section != kReceiverSection) return DonationDetailViewController::cellForRow(table, path);
    const auto index = static_cast<std::size_t>(path.row);
    // A row outside the list gets an empty cell, matching the height 0 given for it above.
    return rowCell(index < rows_.size() ? rows_[index] : nullptr);
}

void SuccessDonationDetailViewController::didSelectRow(TableView& table, const IndexPath& path) {
    if (path.section == kReceiverSection) {
        // Tapping the row itself leads nowhere, since the avatar and the address line carry their
        // own actions. The selection is cleared and the base is not asked.
        table.deselectRow(path, false);
        return;
    }
    DonationDetailViewController::didSelectRow(table, path);
}

// --- Every receiver ------------------------------------------------------------------------------------

std::shared_ptr<MoreSuccessDonationDetailViewController> MoreSuccessDonationDetailViewController::initWithSuccessfulSharedItemModel(
    std::shared_ptr<SuccessfulSharedItemModel> model) {
    return madeWith<MoreSuccessDonationDetailViewController>(std::move(model));
}

// Builds an optional row of facts and then one block for each receiver. It does not wait for
// `successLoaded_`, because the bask text here comes from each application record and not from the
// finished share's load.
void MoreSuccessDonationDetailViewController::buildReceiverRows() {
    auto share = std::dynamic_pointer_cast<DonationModel>(itemModel);
    // The count and the origin, when the share tells them.
    std::string facts;
    if (share && items::hasText(share->donationCount)) facts += "物品数量:" + *share->donationCount;
    // The line break is added only when a count stands before it, so a city alone starts on the
    // first line.
    if (share && share->addressModel && !share->addressModel->cityName.empty())
        facts += std::string(facts.empty() ? "" : "\n") + "发货地:" + share->addressModel->cityName;
    // With neither fact the row is left out entirely, and the receivers start at row 0.
    if (!facts.empty()) {
        auto countOrDressView = std::make_shared<View>(Rect{0, 0, kWidth, 52});
        countOrDressView->setBackgroundColor(Color::white());
        auto label = std::make_shared<Label>(Rect{10, 6, 240, 40});
        label->setNumberOfLines(2);
        label->setFont(Font::system(13));
        label->setTextColor(Color::rgb(102, 102, 102));
        label->setText(facts);
        countOrDressView->addSubview(label);
        countOrDressView->setItem("facts");
        rows_.push_back(countOrDressView);
    }
    long num = 0;
    for (const auto& receiver : receivers_) {
        // The number is raised before it is passed, so the first receiver is 1; it ends up in the
        // avatar's accessibility label.
        rows_.push_back(moreSuccessDonatationDetailView(receiver, ++num));
        rows_.back()->setItem("receiver:" + receiverId(&receiver));
    }
}

std::shared_ptr<View> MoreSuccessDonationDetailViewController::moreSuccessDonatationDetailView(
    const success_detail::Receiver& receiver, long num) {
    auto block = std::make_shared<View>(Rect{0, 0, kWidth, 0});
    block->setBackgroundColor(Color::white());
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto avatar = std::make_shared<ImageView>(Rect{10, 10, 40, 40});
    setImageWithURL(avatar, text(receiver.member->userImage), Image::named("default_avatar"));
    // Half of the 40 point side, which together with the clipping makes the picture round.
    avatar->layer()->setCornerRadius(20);
    avatar->setClipsToBounds(true);
    // Switched on explicitly so that the tap recognizer added below gets its touches.
    avatar->setUserInteractionEnabled(true);
    avatar->setAccessibilityLabel("受赠人" + std::to_string(num));
    // Copied because `receiver` refers into a list that the next reload replaces, while the tap
    // may come later.
    auto member = receiver.member;
    avatar->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, member](GestureRecognizer&) {
        if (auto self = std::static_pointer_cast<MoreSuccessDonationDetailViewController>(weak.lock()))
            self->gotoReceiverUserCenter(member);
    }));
    block->addSubview(avatar);
    auto name = std::make_shared<Label>(Rect{60, 12, 150, 18});
    name->setText(text(receiver.member->nickName));
    name->setFont(Font::system(14));
    block->addSubview(name);
    auto time = std::make_shared<Label>(Rect{200, 12, 110, 16});
    // A time that cannot be formatted leaves the label empty.
    time->setText(ShareDate::messageListFormattedFromTimeString(Value(receiver.createTm)).value_or(""));
    time->setFont(Font::system(12));
    time->setTextColor(Color::gray());
    time->setTextAlignment(TextAlignment::Right);
    block->addSubview(time);
    auto reason = std::make_shared<MarkupLabel>(Rect{60, 34, 250, 0});
    reason->setText(success_detail::reasonMarkup(receiver.city, receiver.reason));
    // The label starts with height 0 and gets the height its markup needs at width 250; the bubble
    // is then placed under its lower edge.
    reason->setFrame({60, 34, 250, reason->optimumSize().height});
    block->addSubview(reason);
    double bottom = reason->frame().maxY();
    // This receiver's own reason from the owner, never another's.
    auto bubble = std::make_shared<ImageView>(Rect{55, bottom + 6, 255, 0});
    // The insets keep the corners of the picture unstretched while the bubble grows with its text.
    bubble->setImage(Image::named("bg_share_reason_tip")->resizable({13, 29, 13, 29}));
    auto shareReason = std::make_shared<MarkupLabel>(Rect{14, 16, 230, 0});
    auto share = std::dynamic_pointer_cast<DonationModel>(itemModel);
    shareReason->setText(success_detail::shareReasonMarkup(share ? text(share->owner()->true_name) : std::string(),
                                                           receiver.shaReason));
    shareReason->setFrame({14, 16, 230, shareReason->optimumSize().height});
    bubble->addSubview(shareReason);
    // The bubble is sized after its text: a reason 30 high ends at 16 + 30 = 46, and 10 more below
    // make the bubble 56 high.
    bubble->setFrame({55, bottom + 6, 255, shareReason->frame().maxY() + 10});
    bubble->layer()->setShadowColor(Color::gray());
    bubble->layer()->setShadowOpacity(0.3);
    bubble->layer()->setShadowOffset({0, 1});
    bubble->layer()->setShadowRadius(1);
    block->addSubview(bubble);
    bottom = bubble->frame().maxY();
    // The button's callback outlives this call, so it takes the application and the flag by value
    // and not the receiver reference.
    auto application = receiver.application;
    const bool faceToFace = receiver.faceToFace;
    bottom = fitBaskDisplayView(*block, bottom, receiver.baskContent, faceToFace, receiver.whoPays, [weak, application, faceToFace] {
        auto self = weak.lock();
        if (!self || !self->navigationController()) return;
        auto page = MoreExhibitionSuccessViewController::initWithDonSuccessfulItem(application);
        // Set before the page is pushed, so it is in place when the page comes on screen.
        page->setIsOrder(faceToFace);
        self->navigationController()->pushViewController(page, true);
    });
    // As in the single receiver's row, the height is known only after the last line, and the table
    // reads it from this frame.
    block->setFrame({0, 0, kWidth, bottom + 10});
    return block;
}

}  // namespace kv

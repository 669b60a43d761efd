/*
 * Shows one deal as a fixed summary strip above a table whose header, rows and footer are cards
 * joined by short vertical bars. viewDidLoad requests the record and showRecord builds the views
 * once it has arrived; until then record is null and the builders return nothing. Whether the
 * member is the sharer decides the rows: one per applicant, or a single card. Strip, header and
 * footer are built once and cached; showDescription rewrites the one line that changes with time.
 * A one-second timer repeats it for a running auction, stopping when the page disappears and
 * starting again on return.
 */
#include "Personal/MyDealDetailsViewController.h"

#include <algorithm>
#include <cstdio>

#include "Foundation/NullHandle.h"
#include "Foundation/ShareDate.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/UIViewDrawMessage.h"
#include "Foundation/WeakCall.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "Personal/InSiteLetter.h"
#include "Personal/MyDealDetailsModle.h"
#include "Personal/PersonalLook.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextLayout.h"
#include "ui/Toast.h"

namespace kv {

namespace {

constexpr double kTopHeight = 94;
constexpr double kConnector = 25;
// tableHeaderView finds the top bar by this tag. The header's bottom strip and the footer's strip
// carry it too, so the search has to start from the top strip and not from the whole header.
constexpr long kConnectorTag = 1000;
constexpr long kDescriptionTag = 1001;
constexpr const char kCellIdentifier[] = "MyDealDetailsCell";

Color cardColor() { return Color::rgb(250, 247, 245); }
Color darkText() { return Color::rgb(36, 36, 36); }
Color greyText() { return Color::rgb(155, 155, 155); }
Color highlightRed() { return Color::rgb(208, 2, 27); }

// The height the text needs when wrapped at width, with no limit on the number of lines. Callers
// that want at least 20 points apply that minimum themselves.
double textHeight(const std::string& text, double fontSize, double width = 300) {
    return measureText(text, personal::font(fontSize), {width, kTextUnbounded}).height;
}

std::shared_ptr<Label> addLabel(View& parent, const Rect& frame, const std::string& text, double size,
                                const Color& color) {
    return personal::addLabel(parent, frame, size, color, text);
}

using personal::addBox;

// The bar's x of 41 and width of 5 are repeated in scrollViewDidScroll, which sets the whole frame
// anew; change them together.
std::shared_ptr<View> connectorStrip(double width) {
    auto strip = std::make_shared<View>(Rect{0, 0, width, kConnector});
    auto bar = addBox(*strip, {41, 0, 5, kConnector}, cardColor());
    bar->setTag(kConnectorTag);
    return strip;
}

// A card's title line: its picture, the title beside it and the separator
// 11 points below; the separator's bottom.
double cardTitle(View& card, const char* image, const std::string& title) {
    auto icon = std::make_shared<ImageView>(Image::named(image));
    // A missing picture counts as 16 by 16, so the title then starts at 24 + 16 + 5 = 45.
    const Size size = icon->image() ? icon->image()->size() : Size{16, 16};
    icon->setFrame({24, 19, size.width, size.height});
    card.addSubview(icon);
    addLabel(card, {24 + size.width + 5, 16, 100, 20}, title, 13, darkText());
    addBox(card, {24, 47, card.bounds().width() - 49, 1}, Color::rgb(219, 219, 219));
    return 48;
}

// The red star badge: the score with one decimal and a white star.
std::shared_ptr<View> starBadge(const std::string& stars, Point origin) {
    char score[32];
    std::snprintf(score, sizeof score, "%.01f", Value(stars).doubleValue());
    // The number is capped at 30 points, and the badge adds 16: 2 before the number, 2 after it,
    // 10 for the star and 2 at the end. A number 14 wide gives a badge of 30 with the star at 18.
    const double numberWidth = std::min(30.0, measureText(score, personal::font(10)).width);
    auto box = std::make_shared<View>(Rect{origin.x, origin.y, numberWidth + 16, 12});
    box->setBackgroundColor(highlightRed());
    auto number = addLabel(*box, {2, 0, numberWidth, 12}, score, 10, Color::white());
    number->setTextAlignment(TextAlignment::Center);
    auto star = std::make_shared<ImageView>(Image::named("img_appraisewhitestar"));
    star->setFrame({numberWidth + 4, 1, 10, 10});
    box->addSubview(star);
    return box;
}

std::shared_ptr<Button> contactButton(View& card, double y, const std::string& title) {
    auto button = std::make_shared<Button>(Rect{card.bounds().width() - 124, y, 100, 30});
    button->setTitle(title);
    button->setTitleColor(darkText());
    button->titleLabel()->setFont(personal::font(13));
    button->layer()->setBorderWidth(0.5);
    button->layer()->setBorderColor(darkText());
    button->layer()->setCornerRadius(3);
    card.addSubview(button);
    return button;
}

std::string relativeTime(const MyDealDetailsModle& record) {
    return ShareDate::compareCurrentTime(Value(record.shareInfoCreateTm)).value_or("");
}

// Donation type "8" counts as an item whatever its share type is; an auction needs the share type
// "GOODS" to count.
bool isItemShare(const MyDealDetailsModle& record) {
    return record.shareInfoShareType == "GOODS" || record.shareInfoDonationType == "8";
}

}  // namespace

// The table was given this controller as a plain pointer, so both links are cut in case something
// else keeps the table alive longer.
MyDealDetailsViewController::~MyDealDetailsViewController() {
    if (autionTime_) autionTime_->invalidate();
    if (myDealDetailsTableView) {
        myDealDetailsTableView->setDataSource(nullptr);
        myDealDetailsTableView->setDelegate(nullptr);
    }
}

void MyDealDetailsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("详情");
    view()->setBackgroundColor(personal::pageBackground());
    auto current = UserModel::sharedUser();
    Value parameters = Value::dictionary(
        {{"userId", current->userId().value_or("")}, {"ticket", current->ticket().value_or("")}});
    if (!shareID.empty()) parameters.set("id", shareID);
    // The overlay has to be up before the request: with nobody logged in the block runs inside the
    // call, and an overlay shown after it would stay on the page.
    ProgressOverlay::showAddedTo(*view(), true);
    // shared_from_this needs the controller to be owned by a shared_ptr already. The weak
    // reference lets the page go while the request is out; a late answer is then dropped.
    auto weak = std::weak_ptr<MyDealDetailsViewController>(
        std::static_pointer_cast<MyDealDetailsViewController>(shared_from_this()));
    MyDealDetailsModle::requestMyDealDetailsListData(
        [weak](const MyDealDetailsModle::Records& records, bool success) {
            auto self = weak.lock();
            if (!self) return;
            ProgressOverlay::hideAllFor(*self->view(), true);
            if (!success || records.empty()) {
                Toast::show(*self->view(), "网络有问题，请稍候再试", 1.5, ToastPosition::Center);
                return;
            }
            // record must be set before showRecord, because topView, tableHeaderView and
            // tableFootView return nothing without it and showRecord itself dereferences it.
            self->record = records.front();
            self->showRecord();
        },
        parameters);
}

void MyDealDetailsViewController::showRecord() {
    view()->addSubview(topView());
    const Rect bounds = view()->bounds();
    myDealDetailsTableView =
        std::make_shared<TableView>(Rect{0, kTopHeight, bounds.width(), bounds.height() - kTopHeight},
                                    TableViewStyle::Plain);
    myDealDetailsTableView->setBackgroundColor(personal::pageBackground());
    myDealDetailsTableView->setSeparatorStyle(TableViewSeparatorStyle::None);
    myDealDetailsTableView->setDataSource(this);
    myDealDetailsTableView->setDelegate(this);
    myDealDetailsTableView->registerCell(kCellIdentifier, [](const std::string& identifier) {
        auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(personal::pageBackground());
        return cell;
    });
    view()->addSubview(myDealDetailsTableView);
    myDealDetailsTableView->setTableHeaderView(tableHeaderView());
    myDealDetailsTableView->setTableFooterView(tableFootView());
    myDealDetailsTableView->reloadData();
    // An auction that is already over gets no timer; its closing text was set when tableHeaderView
    // called showDescription.
    if (record->isAuction() && ShareDate::auctionCountdownText(Value(record->auctionEndTime))) startTimer();
}

void MyDealDetailsViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Back from the share detail: the count-down goes on from the true time.
    if (record && record->isAuction() && !isCounting()) {
        // Called before the timer starts, so that the label is right at once and not a second
        // later. An auction that ran out in the meantime thus shows its closing text although no
        // timer starts.
        showDescription();
        if (ShareDate::auctionCountdownText(Value(record->auctionEndTime))) startTimer();
    }
}

void MyDealDetailsViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // The timer is stopped and dropped, so isCounting turns false and viewWillAppear knows to
    // start a new one.
    if (autionTime_) autionTime_->invalidate();
    autionTime_.reset();
}

std::shared_ptr<View> MyDealDetailsViewController::topView() {
    // Later calls get the cached strip; before the record has arrived the result is null.
    if (topView_ || !record) return topView_;
    const double width = view()->bounds().width();
    topView_ = std::make_shared<View>(Rect{0, 0, width, kTopHeight});
    topView_->setBackgroundColor(personal::pageBackground());
    auto picture = std::make_shared<ImageView>(Rect{14, 19, 55, 55});
    picture->layer()->setMasksToBounds(true);
    personal::loadSquarePicture(picture, record->shareInfoFirstImg, "img_sharing_loading");
    topView_->addSubview(picture);
    const double x = 14 + 55 + 27;
    addLabel(*topView_, {x, 20, width - x - 10, 20}, record->shareInfoTitle, 16, darkText());
    double left = x;
    // Adds a red tag with its count beside it and moves left on to the next slot. The first tag
    // starts at 96 with its count at 141; the step of 106 puts the second pair at 202 and 247.
    auto badge = [&](const std::string& title, const std::string& count) {
        auto tag = addLabel(*topView_, {left, 50, 40, 19}, title, 13, Color::white());
        tag->setTextAlignment(TextAlignment::Center);
        tag->setBackgroundColor(highlightRed());
        tag->layer()->setCornerRadius(5);
        tag->layer()->setMasksToBounds(true);
        addLabel(*topView_, {left + 45, 50, 36, 19}, count, 13, Color::rgb(154, 159, 159));
        left += 45 + 36 + 25;
    };
    badge("申请", record->applyNum);
    badge("评论", record->commentNum);
    addBox(*topView_, {0, kTopHeight - 1, width, 1}, Color::rgb(208, 208, 208));
    auto tap = std::make_shared<TapGestureRecognizer>(weakCall(*this, &MyDealDetailsViewController::donationDetailPush));
    topView_->addGestureRecognizer(tap);
    return topView_;
}

void MyDealDetailsViewController::donationDetailPush() {
    if (!record) return;
    auto share = DonationModel::init();
    // The share detail gets a fresh model with just the id filled in here; the title and picture
    // already known are not passed on.
    share->itemLocalID = record->shareInfoId;
    auto detail = moreShareDetailViewController::initWithItemModel(share);
    if (record->isAuction()) detail->setShareDetailType(moreShareDetailViewController::kAuctionDetailType);
    if (auto* navigation = navigationController()) navigation->pushViewController(detail, true);
}

// Stories are tested first because the same code reads differently for them: "2" is 发布失败 for a
// story and 已结束 for anything else. For other shares an unknown or empty state falls through to
// 进行中.
std::string MyDealDetailsViewController::stateText(const MyDealDetailsModle& record) {
    const std::string& state = record.shareState;
    if (record.isStory()) return state == "1" ? "发布成功" : state == "0" ? "审批中" : "发布失败";
    if (state == "2") return "已结束";
    if (state == "0") return "审批中";
    if (state == "3") return "已取消";
    if (state == "4") return "发布失败";
    return "进行中";
}

// A story is recognised by its share type, whatever its donation type. Other shares need "GOODS"
// together with type "1", "8" or "9"; anything else gives an empty text.
std::string MyDealDetailsViewController::kindText(const MyDealDetailsModle& record) {
    if (record.isStory()) return "经验交流";
    if (record.shareInfoShareType != "GOODS") return {};
    if (record.shareInfoDonationType == "1") return "闲置分享";
    if (record.shareInfoDonationType == "8") return "试用分享";
    if (record.shareInfoDonationType == "9") return "竞拍分享";
    return {};
}

// For goods, applyState "2" reads as success and "1" as still pending; any other value, an empty
// one included, reads as not chosen. An auction with "1" gives 您已竞拍此物品,请静候竞拍结果.
std::string MyDealDetailsViewController::statusText(const MyDealDetailsModle& record) {
    if (record.shareInfoShareType != "GOODS") return {};
    const bool auction = record.isAuction();
    if (record.applyState == "2") return auction ? "由于您的聪明才智,您的竞拍中标啦" : "您的申请成功了哦!请静候宝贝的到来";
    if (record.applyState == "1") return auction ? "您已竞拍此物品,请静候竞拍结果" : "您已申请此物品,请静候分享结果";
    return auction ? "很遗憾,您参与竞拍未能中标" : "很遗憾,您的申请未成功";
}

// The first matching case wins, so isOrder "1" hides even a waybill that exists. remindButton may
// be null; it is cleared at the start so that early returns leave it false, and it turns true just
// for a successful applicant who has no waybill yet. tableFootView recognises the sharer's number
// line by its "单号:" prefix, so both places must spell it alike.
std::string MyDealDetailsViewController::logisticsText(const MyDealDetailsModle& record, bool* remindButton) {
    if (remindButton) *remindButton = false;
    if (record.isOrder == "1") return "面对面送出,无物流信息";
    if (record.isSharer()) {
        if (!record.applicants().empty() && !record.waybills.empty()) return "单号:" + record.waybills;
        return record.isStory() ? "无" : "暂无物流信息";
    }
    if (record.applyState == "2") {
        if (!record.waybills.empty()) return "单号:" + record.waybills;
        if (remindButton) *remindButton = true;
        return record.isAuction() ? "竞拍成功,暂无物流" : "申请成功,暂无物流";
    }
    return "无物流信息";
}

// Rewrites the label in place, so it can run on each tick, and does nothing until tableHeaderView
// has made the label. A share that fits none of the branches, such as one of donation type "8",
// gets an empty line.
void MyDealDetailsViewController::showDescription() {
    if (!descriptionLabel || !record) return;
    const std::string time = relativeTime(*record);
    if (record->isStory()) {
        const std::string& state = record->shareState;
        const std::string tail = state == "1" ? "发布成功" : state == "0" ? "审批中" : "审批不通过";
        AttributedText text(time + tail);
        // Ranges count UTF-16 units, not the bytes of the std::string, hence utf16Length: "3小时前"
        // counts as 4.
        text.addColor(Range{0, utf16Length(time)}, greyText());
        descriptionLabel->setAttributedText(text);
    } else if (isItemShare(*record) && record->shareInfoDonationType == "1") {
        const std::string& state = record->shareState;
        const std::string tail = state == "2"   ? "已结束"
                                 : state == "0" ? "发布审批中"
                                 : state == "3" ? "已取消"
                                 : state == "4" ? "审批不通过"
                                                : "发布成功";
        AttributedText text("该物品已在" + time + tail);
        // The prefix 该物品已在 is 5 units long, so the red part starts at 5; a different prefix needs
        // a different start.
        text.addColor(Range{5, utf16Length(time)}, highlightRed());
        descriptionLabel->setAttributedText(text);
    } else if (isItemShare(*record) && record->isAuction()) {
        if (auto left = ShareDate::auctionCountdownText(Value(record->auctionEndTime))) {
            AttributedText text = UIViewDraw::XSXforeString("", *left, "后竞拍结束", personal::font(12));
            descriptionLabel->setAttributedText(text);
            return;
        }
        // auctionCountdownText gave nothing, so the closing text replaces the count.
        // refreshAuctionTime stops the timer on the same test.
        descriptionLabel->setText("该物品已经结束竞拍");
    } else {
        descriptionLabel->setText("");
    }
}

std::shared_ptr<View> MyDealDetailsViewController::tableHeaderView() {
    if (header_ || !record) return header_;
    const double width = view()->bounds().width();
    const double cardWidth = width - 26;
    header_ = std::make_shared<View>(Rect{0, 0, width, 0});
    auto top = connectorStrip(width);
    // Kept so that scrollViewDidScroll can stretch this bar when the table is pulled down.
    connector_ = top->viewWithTag(kConnectorTag);
    header_->addSubview(top);

    auto card = std::make_shared<View>(Rect{13, kConnector, cardWidth, 0});
    card->setBackgroundColor(cardColor());
    const double below = cardTitle(*card, "image_details_headerTag", stateText(*record));
    const double badgeY = below + 19;
    auto kind = addLabel(*card, {24, badgeY, 60, 20}, kindText(*record), 12, Color::white());
    kind->setTextAlignment(TextAlignment::Center);
    kind->setBackgroundColor(Color::rgb(195, 195, 195));
    descriptionLabel = addLabel(*card, {86, badgeY, 220, 20}, "", 12, darkText());
    descriptionLabel->setTag(kDescriptionTag);
    descriptionLabel->setNumberOfLines(0);
    // The label needs its text before it is measured below. The card's height is settled by this
    // first text; later ticks change the text but not the layout.
    showDescription();
    const double description = std::max(20.0, textHeight(descriptionLabel->text(), 12));
    // The title line ends at 48, so badgeY is 67, and a description of 20 makes the card 107 high.
    // Someone who is not the sharer also gets the status box from 102 to 136; the extra 44 makes
    // the card 151 and leaves 15 below the box.
    double height = description + badgeY + 20;
    if (!record->isSharer()) {
        auto box = addBox(*card, {11, badgeY + description + 15, 273, 34}, Color::white());
        box->layer()->setCornerRadius(4);
        auto icon = std::make_shared<ImageView>(Image::named("image_status_deal"));
        icon->setFrame({11, 11, 12, 12});
        box->addSubview(icon);
        auto status = addLabel(*box, {28, 0, 240, 34}, statusText(*record), 13, darkText());
        status->setTextAlignment(TextAlignment::Center);
        height += 34 + 10;
    }
    // The card and header_ start with height 0 because the final height depends on the text and on
    // who is looking. With a card of 151 the header becomes 25 + 151 + 25 = 201 high.
    card->setFrame({13, kConnector, cardWidth, height});
    header_->addSubview(card);
    auto bottom = connectorStrip(width);
    bottom->setFrame({0, kConnector + height, width, kConnector});
    header_->addSubview(bottom);
    header_->setFrame({0, 0, width, kConnector + height + kConnector});
    return header_;
}

std::shared_ptr<View> MyDealDetailsViewController::tableFootView() {
    if (footer_ || !record) return footer_;
    const double width = view()->bounds().width();
    const double cardWidth = width - 26;
    footer_ = std::make_shared<View>(Rect{0, 0, width, 0});
    footer_->addSubview(connectorStrip(width));
    auto card = std::make_shared<View>(Rect{13, kConnector, cardWidth, 100});
    card->setBackgroundColor(cardColor());
    const double below = cardTitle(*card, "image_details_delivery", "物流信息");
    bool remind = false;
    const std::string text = logisticsText(*record, &remind);
    // w comes from the waybill line, the text here that can grow with the record; without a
    // waybill it is the height of the bare prefix.
    const double w = textHeight("单号:" + record->waybills, 13, cardWidth - 48);
    auto line = addLabel(*card, {24, below + 19, cardWidth - 48, std::max(w, 20.0)}, text, 13, greyText());
    line->setNumberOfLines(0);
    double height = w + 97;
    // These two cases keep the card at 100 and the line as first laid out. Without the prefix
    // test, a sharer's waybill number would be handled like the placeholder text and centred.
    if (record->isOrder == "1" || (record->isSharer() && text.rfind("单号:", 0) == 0)) {
        height = 100;
    } else if (record->isSharer()) {
        if (record->isStory())
            line->setFrame({30, below + 19, cardWidth - 60, std::max(w, 20.0)});
        else
            line->setTextAlignment(TextAlignment::Center);
    } else if (record->applyState == "2") {
        // The greater height makes room for the button. With w at 16 the line runs from 67 to 87,
        // the button from 97 to 127, and the card ends at 141. The same height applies when a
        // waybill is shown and there is no button.
        height = w + 125;
        if (remind) {
            remindButton = std::make_shared<Button>(Rect{cardWidth - 124, line->frame().maxY() + 10, 100, 30});
            remindButton->setTitle(std::string("提醒发货"));
            remindButton->setTitleColor(Color::rgb(255, 128, 101));
            remindButton->titleLabel()->setFont(personal::font(13));
            remindButton->layer()->setBorderWidth(0.5);
            remindButton->layer()->setBorderColor(Color::rgb(255, 128, 101));
            remindButton->layer()->setCornerRadius(3);
            remindButton->addTarget(weakCall(*this, &MyDealDetailsViewController::remindSending),
                                    ControlEvents::TouchUpInside);
            card->addSubview(remindButton);
        }
    } else {
        line->setTextAlignment(TextAlignment::Center);
    }
    card->setFrame({13, kConnector, cardWidth, height});
    footer_->addSubview(card);
    // No strip follows this last card, so the connector's height is added once, not twice as in
    // the header.
    footer_->setFrame({0, 0, width, kConnector + height});
    return footer_;
}

void MyDealDetailsViewController::startTimer() {
    // A timer still running is stopped first, so that two do not tick side by side. The new block
    // holds the page weakly and stops its own timer once the page is gone.
    if (autionTime_) autionTime_->invalidate();
    auto weak = std::weak_ptr<MyDealDetailsViewController>(
        std::static_pointer_cast<MyDealDetailsViewController>(shared_from_this()));
    autionTime_ = Timer::scheduled(1.0, true, [weak](Timer& timer) {
        auto self = weak.lock();
        if (!self) {
            timer.invalidate();
            return;
        }
        self->refreshAuctionTime();
    });
}

void MyDealDetailsViewController::refreshAuctionTime() {
    if (!record) return;
    // The text is refreshed before the timer is stopped, so the last tick leaves the closing text
    // on the label.
    showDescription();
    if (!ShareDate::auctionCountdownText(Value(record->auctionEndTime))) {
        if (autionTime_) autionTime_->invalidate();
        autionTime_.reset();
    }
}

bool MyDealDetailsViewController::isCounting() const { return autionTime_ && autionTime_->isValid(); }

// heightForRow, itemForRow and cellForRow decide between applicant rows and the single card by the
// same condition, and all four must agree because applicants are looked up by row. A sharer with
// three applicants gets 3 rows; a sharer without applicants, or another member, gets 1.
long MyDealDetailsViewController::numberOfRows(TableView&, long) {
    if (!record) return 0;
    if (record->isSharer() && !record->applicants().empty()) return static_cast<long>(record->applicants().size());
    return 1;
}

double MyDealDetailsViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    if (!record) return 0;
    if (record->isSharer() && !record->applicants().empty()) {
        const auto& applicant = record->applicants()[static_cast<std::size_t>(indexPath.row)];
        const double reason = textHeight("申请理由:" + getRealString(applicant["reason"]).stringValue(), 13);
        // Has to match the layout in cellForRow. The star badge ends at 81 in the first row and at
        // 45 in later ones; then come 10, the reason, 10, the address box of 57, 15 and the button
        // of 30. With a reason of 16, the first row is 224 high and its button ends at 219; a
        // later row is 198 high and its button ends at 183.
        return reason + 57 + (indexPath.row == 0 ? 81 : 55) + 70;
    }
    // For goods seen by someone other than the sharer, the button ends at 48 + 21 + 12 + 15 + 30 =
    // 126, within 148. A story seen by its sharer holds one text ending at 98, within 108.
    return record->isStory() ? 108 : 148;
}

// Names the row instead of describing it: "deal" for the single card, otherwise "applicant:" and
// the user id. A negative row, or one past the last applicant, gives an empty string.
std::string MyDealDetailsViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (!record || indexPath.row < 0) return {};
    const auto& applicants = record->applicants();
    if (!record->isSharer() || applicants.empty()) return "deal";
    if (static_cast<std::size_t>(indexPath.row) >= applicants.size()) return {};
    return "applicant:" +
           getRealString(applicants[static_cast<std::size_t>(indexPath.row)]["userId"]).stringValue();
}

std::shared_ptr<TableViewCell> MyDealDetailsViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell || !record) return cell;
    const auto& content = cell->contentView();
    // A reused cell still carries its old card, which would stay beneath the new one. The loop
    // runs over a copy because removing a subview changes the list being walked.
    for (const auto& subview : std::vector<std::shared_ptr<View>>(content->subviews())) subview->removeFromSuperview();
    const double cardWidth = view()->bounds().width() - 26;
    auto card = addBox(*content, {13, 0, cardWidth, heightForRow(table, indexPath)}, cardColor());
    const double textWidth = cardWidth - 49;
    if (record->isSharer() && !record->applicants().empty()) {
        const auto& applicant = record->applicants()[static_cast<std::size_t>(indexPath.row)];
        double separator = 11;
        if (indexPath.row == 0) {
            // In the applicant rows separator is the top of the line, not its bottom: 48 - 1 = 47
            // here, while later rows draw their own line at 11. The name then sits at 67 or at 31.
            separator = cardTitle(*card, "image_details_shared", "成功申请人") - 1;
        } else {
            addBox(*card, {24, separator, textWidth, 1}, Color::rgb(219, 219, 219));
        }
        const double nameY = separator + 1 + 19;
        const std::string name = getRealString(applicant["nickName"]).stringValue();
        const double nameWidth = std::min(textWidth, measureText(name, personal::font(13)).width);
        addLabel(*card, {24, nameY, nameWidth, 16}, name, 13, Color::rgb(86, 86, 86));
        // The badge is 12 high and the name 16, so starting it 2 points lower centres it on the
        // name.
        auto stars = starBadge(getRealString(applicant["stars"]).stringValue(), {24 + nameWidth + 5, separator + 1 + 21});
        card->addSubview(stars);
        const std::string reason = "申请理由:" + getRealString(applicant["reason"]).stringValue();
        const double reasonHeight = textHeight(reason, 13);
        auto reasonLabel =
            addLabel(*card, {24, stars->frame().maxY() + 10, textWidth, reasonHeight}, reason, 13, Color::rgb(109, 109, 109));
        reasonLabel->setNumberOfLines(0);
        const Value& express = applicant["expressInfo"];
        auto part = [&express](const char* key) { return getRealString(express[key]).stringValue(); };
        auto addressBox = addBox(*card, {20, reasonLabel->frame().maxY() + 10, cardWidth - 40, 57}, Color::rgb(239, 235, 232));
        // Reads as name, place and phone with commas between the three; province, city, district
        // and street are run together without separators.
        auto address = addLabel(*addressBox, {10, 10, cardWidth - 60, 37},
                                part("name") + "," + part("provinceName") + part("cityName") + part("districtName") +
                                    part("address") + "," + part("tel"),
                                11, Color::rgb(124, 124, 124));
        address->setNumberOfLines(0);
        address->setTextAlignment(TextAlignment::Center);
        auto contact = contactButton(*card, addressBox->frame().maxY() + 15, "联系申请者");
        contact->setTag(indexPath.row);
        std::weak_ptr<MyDealDetailsViewController> weak =
            std::static_pointer_cast<MyDealDetailsViewController>(shared_from_this());
        // The block keeps the row number and not the applicant; sendMessageApplyStation looks the
        // applicant up again in record and checks the range.
        const long row = indexPath.row;
        contact->addTarget(
            [weak, row](auto&&...) {
                if (auto self = weak.lock()) self->sendMessageApplyStation(row);
            },
            ControlEvents::TouchUpInside);
    } else if (record->isSharer()) {
        // Here and in the card for other members separator is the bottom of the title line, 48, so
        // offsets are added to it without the extra 1 of the applicant rows.
        const double separator = cardTitle(*card, "image_details_shared", "成功申请人");
        std::shared_ptr<Label> none;
        if (record->isStory()) {
            none = addLabel(*card, {30, separator + 10, cardWidth - 60, 40}, "无", 13, greyText());
        } else {
            none = addLabel(*card, {24, separator + 25, cardWidth - 48, 40}, "还没有申请哦,转发分享,让更多人看到宝贝", 13,
                            greyText());
            none->setTextAlignment(TextAlignment::Center);
        }
        none->setNumberOfLines(0);
    } else {
        const double separator = cardTitle(*card, "image_details_shared", "分享者");
        const double nameWidth = std::min(textWidth, measureText(record->sharerNickName, personal::font(13)).width);
        addLabel(*card, {24, separator + 19, nameWidth, 16}, record->sharerNickName, 13, Color::rgb(86, 86, 86));
        auto stars = starBadge(record->sharerStars, {24 + nameWidth + 5, separator + 21});
        card->addSubview(stars);
        auto contact = contactButton(*card, stars->frame().maxY() + 15, "联系分享者");
        contact->addTarget(weakCall(*this, &MyDealDetailsViewController::sendMessageSharedStation),
                           ControlEvents::TouchUpInside);
    }
    return cell;
}

void MyDealDetailsViewController::sendMessageApplyStation(long row) {
    if (!record || row < 0 || row >= static_cast<long>(record->applicants().size())) return;
    const Value& applicant = record->applicants()[static_cast<std::size_t>(row)];
    const std::string userId = getRealString(applicant["userId"]).stringValue();
    // A letter needs a recipient, so an applicant without a user id opens no prompt;
    // sendMessageSharedStation treats a missing sharer id the same way.
    if (userId.empty()) return;
    // The block at the end captures nothing, so its alert does not depend on this page still being
    // there.
    showLetterPrompt(InSiteLetter{"站内信", getRealString(applicant["nickName"]).stringValue(), userId, "无主题", "",
                                  [] { SimplifyAlertView::alertWithTitle(std::nullopt, std::string("发送成功"), {}, std::string("确认")); }});
}

void MyDealDetailsViewController::sendMessageSharedStation() {
    if (!record || record->sharerUserId.empty()) return;
    showLetterPrompt(InSiteLetter{"站内信", record->sharerNickName, record->sharerUserId, "无主题", "",
                                  [] { SimplifyAlertView::alertWithTitle(std::nullopt, std::string("发送成功"), {}, std::string("确认")); }});
}

void MyDealDetailsViewController::remindSending() {
    if (!record) return;
    // Just the text "false" lets a reminder go out; any other value, an empty one included, leads
    // to the notice.
    if (record->hasReminded != "false") {
        SimplifyAlertView::alertWithTitle(std::nullopt, std::string("您今天已经提醒发货了"), {}, std::string("确认"));
        return;
    }
    // One reminder on its way at a time: a second tap while it is out sends nothing.
    auto ticket = remindGuard_.begin();
    if (!ticket) return;
    // The block holds the record weakly and the page not at all, so an answer that comes after the
    // page is closed can still show its alert.
    std::weak_ptr<MyDealDetailsModle> weakRecord = record;
    record->RemindDeliverGoods(record->shareInfoId, [weakRecord, ticket = *ticket](bool success) {
        // Finishing comes before the early return, so that a failed reminder also reports back to
        // the guard.
        ticket.finish(success);
        // A failed reminder says nothing; the button takes the next tap.
        if (!success) return;
        // Reminded today: a second tap says so instead of sending again.
        if (auto reminded = weakRecord.lock()) reminded->hasReminded = "true";
        SimplifyAlertView::alertWithTitle(std::nullopt, std::string("提醒发货成功"), {}, std::string("确认"));
    });
}

void MyDealDetailsViewController::scrollViewDidScroll(ScrollView& scrollView) {
    const double offset = scrollView.contentOffset().y;
    if (offset > 0 || !connector_) return;
    // At an offset of -40 the bar starts at -40 and is 65 long, so its lower end stays at 25 on
    // the card's edge while its upper end follows the top of the visible area. At offset 0 it is
    // back to its first frame.
    connector_->setFrame({41, offset, 5, -offset + kConnector});
}

}  // namespace kv

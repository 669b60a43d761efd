/*
 * Drives the invitation screen from two independent requests started in viewDidLoad: the
 * invitation record fills the two-section table, and a short link goes into the shared text. The
 * invite button opens one of two channel choosers, and both lead to DidTapOnItemAtIndex. A channel
 * chosen while the link request still runs waits in pendingChannel_ until shortLinkEnded resumes
 * it. shareThroughChannel needs the record for its invitation code, writes the texts into the
 * model and then hands over to ShareView or the address-book screen. Request and button callbacks
 * hold the screen weakly, so a late answer finds nothing to act on once it is gone.
 */
#include "Shell/invitationFriendsVC.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/Tool.h"
#include "Foundation/USerDefalut.h"
#include "Foundation/WebSiteAddress.h"
#include "Foundation/systemArgumentModel.h"
#include "Friends/InviteFriendsViewController.h"
#include "Items/ItemModel.h"
#include "Shell/ShareView.h"
#include "Shell/ShortLinkRequest.h"
#include "Shell/UserModel.h"
#include "device/DeviceInfo.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/Json.h"
#include "foundation/Singleton.h"
#include "net/HttpClient.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"
#include "ui/TableViewCell.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace {

constexpr const char kDefaultShortLinkApi[] = "https://api.weibo.com/2/";
constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
constexpr const char kCellIdentifier[] = "cell";
constexpr const char kTitle[] = "邀请好友";

struct Channel {
    const char* icon;
    const char* caption;
};
// The position in this table is the channel number. Both sheets put it into their cells as the
// index, and shareThroughChannel switches on it, so reordering the entries means reordering those
// cases too.
constexpr Channel kChannels[invitationFriendsVC::kChannelCount] = {
    {"pengyouquang", "朋友圈"}, {"weixin", "微信好友"}, {"tongxunlu", "通讯录"}, {"weibo", "新浪微博"}};

Color pageColor() {
    return Color::rgb(245, 240, 235);
}
Color greenText() {
    return Color::rgb(134, 168, 41);
}

// Holds the address set at run time, one for the whole process. The mutex lets it be set on one
// thread while a request reads it on another.
struct ShortLinkAddress {
    std::mutex mutex;
    std::string address;
};

// An empty address stays empty, which is how a setting of "" keeps meaning "not configured".
// Otherwise "host/2" becomes "host/2/", and "host/2/" is left as it is.
std::string withSlash(std::string address) {
    if (!address.empty() && address.back() != '/') address += '/';
    return address;
}

// The explanation text's lines: separated by a backslash followed by "n".
std::vector<std::string> explanationLines(const std::string& text) {
    // The separator is two characters long, hence the step of at + 2. For ab\nc the search stops
    // at 2, "ab" is stored, and the rest from 4 gives "c". A text without a separator gives one
    // line, and an empty text gives one empty line, which is why requestData tests for a nil
    // content before calling this.
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (;;) {
        const auto at = text.find("\\n", start);
        if (at == std::string::npos) break;
        lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    lines.push_back(text.substr(start));
    return lines;
}

std::shared_ptr<Label> explanationLabel(const Rect& frame, const std::string& text) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(Font::named(kFontName, 12));
    label->setTextColor(Color::white(51.0 / 255));
    label->setNumberOfLines(0);
    label->setText(text);
    return label;
}

}  // namespace

invitationFriendsVC::invitationFriendsVC() = default;

invitationFriendsVC::~invitationFriendsVC() {
    // The sheets hold this screen as a plain pointer.
    if (iconSheet_) iconSheet_->setIconDelegate(nullptr);
    // The table is a public shared pointer and may outlive the screen, while its data source and
    // delegate are this object's address. Both are cleared here so the table can't call into a
    // destroyed screen.
    if (invitationFriendTableView) {
        invitationFriendTableView->setDataSource(nullptr);
        invitationFriendTableView->setDelegate(nullptr);
    }
}

std::shared_ptr<invitationFriendsVC> invitationFriendsVC::init() {
    return std::make_shared<invitationFriendsVC>();
}

// --- Configuration --------------------------------------------------------------------------

std::string invitationFriendsVC::shortLinkServiceAddress() {
    auto configured = SharedInstance<ShortLinkAddress>::get();
    {
        // The lock covers both the test and the copy that is returned, and is released before the
        // environment is read.
        std::lock_guard lock(configured->mutex);
        if (!configured->address.empty()) return configured->address;
    }
    // A variable that is set but empty counts as not set, so the default applies.
    const char* env = std::getenv("KOVANTO_SHORT_LINK_API");
    return withSlash(env && *env ? env : kDefaultShortLinkApi);
}

void invitationFriendsVC::setShortLinkServiceAddress(std::string address) {
    auto configured = SharedInstance<ShortLinkAddress>::get();
    std::lock_guard lock(configured->mutex);
    // Setting an empty address removes the override, and the environment variable or the default
    // applies again.
    configured->address = withSlash(std::move(address));
}

std::string invitationFriendsVC::longLink() {
    return webSiteBaseAddress() + "invite?sign=1";
}

std::string invitationFriendsVC::subStringForJson(const std::string& text) {
    // Strips the callback wrapper without knowing its name: cb([{"a":1}]); becomes [{"a":1}].
    const auto open = text.find('[');
    if (open == std::string::npos) return {};
    const auto close = text.rfind(']');
    // A "]" that stands only before the "[" closes nothing. In x]y[z they are at 1 and 3, so the
    // rest "[z" is returned and the parser in shortUrlFromAnswer decides about it.
    if (close == std::string::npos || close < open) return text.substr(open);
    return text.substr(open, close - open + 1);
}

// Each check that fails gives back the long link, so a bad answer still leaves the invitation with
// a link that can be opened. For cb([{"url_short":"s"}]) the result is "s".
std::string invitationFriendsVC::shortUrlFromAnswer(const std::string& answer, const std::string& longLink) {
    const std::string json = subStringForJson(answer);
    if (json.empty()) return longLink;
    Result<Value> parsed = parseJSON(json);
    // The order counts: a failed parse has no value to look into, and the list must hold an entry
    // before index 0 is read.
    if (!parsed || !parsed->isArray() || parsed->empty()) return longLink;
    const Value& first = (*parsed)[0];
    if (!first.isDictionary()) return longLink;
    const Value& link = first["url_short"];
    // Anything but a text would put nothing, or a number, into the invitation.
    if (!link.isString() || link.stringValue().empty()) return longLink;
    return link.stringValue();
}

// --- Loading --------------------------------------------------------------------------------

void invitationFriendsVC::viewDidLoad() {
    setTitle(kTitle);
    View& root = *view();
    root.setBackgroundColor(pageColor());

    // Starts before the table exists, so the answer's handler tests the table pointer. An answer
    // that came first would still be shown, because the table reads the stored record and lines
    // when it loads.
    requestData();

    // The model must exist before any share, since shareThroughChannel writes the title and story
    // into it without a test.
    model = ItemModel::init();
    model->firstImageUrl = defaultSharePreviewAddress();
    isFnish = false;

    const Rect bounds = root.bounds();
    // The reserve grows with the view, so the table's height comes out alike on both usual screen
    // sizes: 568 - 300 and 480 - 212 both leave 268.
    const double spareBottom = bounds.size.height > 500 ? 300 : 212;
    invitationFriendTableView = std::make_shared<TableView>(
        Rect{0, 0, bounds.size.width, bounds.size.height - spareBottom}, TableViewStyle::Plain);
    invitationFriendTableView->setDataSource(this);
    invitationFriendTableView->setDelegate(this);
    invitationFriendTableView->setScrollEnabled(false);
    invitationFriendTableView->setSeparatorStyle(TableViewSeparatorStyle::None);
    invitationFriendTableView->setBackgroundColor(pageColor());
    invitationFriendTableView->registerCellClass<TableViewCell>(kCellIdentifier);
    root.addSubview(invitationFriendTableView);

    ImagePtr buttonImage = Image::named("inviteFriendButton");
    // Without the picture the button still gets a size that can be tapped.
    const Size buttonSize = buttonImage ? buttonImage->size() : Size{300, 44};
    // The top edge is counted from the bottom: in a view 568 high with the fallback size it is 568
    // - 44 - 25 - 64 = 435.
    inviteButton = std::make_shared<Button>(
        Rect{10, bounds.size.height - buttonSize.height - 25 - 64, buttonSize.width, buttonSize.height});
    inviteButton->setBackgroundImage(buttonImage, ControlState::Normal);
    inviteButton->setBackgroundImage(Image::named("inviteFriendButtonPress"), ControlState::Highlighted);
    inviteButton->setTitle(std::string(kTitle));
    inviteButton->setTitleColor(Color::white());
    inviteButton->titleLabel()->setFont(Font::named(kFontName, 16));
    // The screen owns the button and the button owns its handler, so a strong reference here would
    // keep all of them alive for good.
    std::weak_ptr<ViewController> weak = weak_from_this();
    inviteButton->addTarget(
        [weak](Control&) {
            if (auto self = std::dynamic_pointer_cast<invitationFriendsVC>(weak.lock()))
                self->invitationFriend();
        },
        ControlEvents::TouchUpInside);
    root.addSubview(inviteButton);

    httpAsynchronousRequest();

    if (auto cache = CUserInfoDTO::instance()) cache->clearShareDic();
}

void invitationFriendsVC::requestData() {
    auto overlay = ProgressOverlay::showAddedTo(*view(), true);
    overlay->setDimBackground(true);

    // A member without an id is sent as an empty text, so the request still goes out.
    const std::string userId = UserModel::sharedUser()->userId().value_or("");
    std::weak_ptr<ViewController> weak = weak_from_this();
    systemArgumentModel::fetchsystemArgumentWithDict(
        Value::dictionary({{"type", "INVITE"}, {"userId", userId}}), "INVITE",
        [weak](const std::vector<std::shared_ptr<systemArgumentModel>>& records,
               const std::optional<Error>& error) {
            // Locking turns the weak reference into an owner for the length of the handler, so the
            // screen can't go away halfway through it.
            auto self = std::dynamic_pointer_cast<invitationFriendsVC>(weak.lock());
            if (!self) return;
            ProgressOverlay::hideAllFor(*self->view(), true);
            // A failure is said: the reward row waits for a record, so the
            // page never shows 分享豆奖励 with nothing after it for a load that failed.
            if (error) Tool::showTipsOnViewWithText(errorText(error));
            // An error or an empty answer leaves an earlier record and its lines in place.
            if (error || records.empty() || !records.front()) return;
            self->systemModel = records.front();
            const Value content = getRealString(self->systemModel->content);
            // Cleared first, so a repeated load replaces the lines instead of adding to them. A
            // nil content leaves the list empty, where splitting an empty text would add one blank
            // row.
            self->invitionContentArr.clear();
            if (!self->systemModel->content.isNil())
                self->invitionContentArr = explanationLines(content.stringValue());
            // The reload also brings in the reward row, as numberOfRows counts it only once
            // systemModel is set.
            if (self->invitationFriendTableView) self->invitationFriendTableView->reloadData();
        });
}

void invitationFriendsVC::httpAsynchronousRequest() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    requestShortLink(longLink(), [weak](std::string shortLink) {
        if (auto self = std::dynamic_pointer_cast<invitationFriendsVC>(weak.lock()))
            self->shortLinkEnded(std::move(shortLink));
    });
}

void invitationFriendsVC::shortLinkEnded(std::string link) {
    // The link and the flag are set before anything is shared: shareThroughChannel puts shorUrl
    // into the story, and later taps look at isFnish to go straight through.
    shorUrl = std::move(link);
    isFnish = true;
    if (!pendingChannel_) return;
    // The waiting channel is copied and cleared before sharing, so one choice is shared once even
    // if this method runs again.
    const long index = *pendingChannel_;
    pendingChannel_.reset();
    if (linkWaitOverlay_) {
        linkWaitOverlay_->hide(true);
        linkWaitOverlay_.reset();
    }
    shareThroughChannel(index);
}

// --- Choosing a channel ---------------------------------------------------------------------

void invitationFriendsVC::invitationFriend() {
    // From system version 8 on, the chooser is a plain action sheet with a strip of cells laid
    // over it. Older versions get the icon sheet, which asks this screen for its cells.
    if (DeviceInfo::current().systemVersionNumber() >= 8) {
        creatEightSystemView();
        return;
    }
    // The sheet about to be replaced still points at this screen, and the destructor only reaches
    // the latest one, so its delegate is cleared here.
    if (iconSheet_) iconSheet_->setIconDelegate(nullptr);
    iconSheet_ = ODActionSheet::initwithNewIconSheetDelegate(this, kChannelCount, "inteStr",
                                                             std::string("取消"), std::nullopt);
    iconSheet_->setIsSuccessShare(true);
    iconSheet_->setDestructiveButtonIndex(-1);
    iconSheet_->setIconDelegate(this);
    iconSheet_->showNewInView(*view());
}

void invitationFriendsVC::creatEightSystemView() {
    // The title's line breaks make room for the channel strip.
    auto sheet = std::make_shared<ActionSheet>(std::string(7, '\n'));
    sheet->setDelegate(std::dynamic_pointer_cast<ActionSheetDelegate>(shared_from_this()));
    // The new button's index is kept as the cancel index, and DidTapOnItemAtIndexTap later uses it
    // to close the sheet.
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle("取消"));

    auto strip = std::make_shared<ScrollView>(Rect{0, 10, 300, 130});
    strip->setPagingEnabled(true);
    strip->setShowsHorizontalScrollIndicator(false);
    strip->setShowsVerticalScrollIndicator(false);
    strip->setBounces(false);
    auto headline = std::make_shared<Label>(Rect{20, 0, 80, 50});
    headline->setBackgroundColor(Color::clear());
    headline->setText(kTitle);
    strip->addSubview(headline);

    std::weak_ptr<ViewController> weak = weak_from_this();
    for (long i = 0; i < kChannelCount; ++i) {
        // Cells are 70 apart, at x = 10, 80, 150 and 220. The last one ends at 290, inside the
        // strip's width of 300, and a fifth channel would not fit.
        auto cell = AlerkCellView::initWithImageName(kChannels[i].icon, kChannels[i].caption,
                                                     Rect{static_cast<double>(i) * 70 + 10, 30, 70, 80});
        // The tap handler receives only the recognizer, so the channel number travels in the
        // tapped cell.
        cell->index = i;
        cell->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& sender) {
            if (auto self = std::dynamic_pointer_cast<invitationFriendsVC>(weak.lock()))
                self->DidTapOnItemAtIndexTap(sender);
        }));
        strip->addSubview(cell);
    }
    sheet->addSubview(strip);
    // Kept so that a tap on a cell, which is not one of the sheet's own buttons, can find the
    // sheet and dismiss it.
    eightSheet_ = sheet;
    sheet->showInView(*view());
}

void invitationFriendsVC::DidTapOnItemAtIndexTap(GestureRecognizer& recognizer) {
    // The cast gives nullptr for a missing view or one that carries no index, and such a tap is
    // ignored.
    auto* cell = dynamic_cast<IconCellIndex*>(recognizer.view());
    if (!cell) return;
    // The sheet may be let go of while sharing; it is dismissed afterwards.
    std::shared_ptr<ActionSheet> sheet = eightSheet_;
    DidTapOnItemAtIndex(cell->index);
    if (sheet) sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), true);
}

void invitationFriendsVC::DidTapOnItemAtIndex(long index) {
    if (!isFnish) {
        // Shared once the link request has ended, which it does at the
        // latest at its time-out.
        pendingChannel_ = index;
        // A second choice while waiting overwrites the first, so the last one is shared, and the
        // overlay already showing is used again. shortLinkEnded therefore has only one to hide.
        if (!linkWaitOverlay_) linkWaitOverlay_ = ProgressOverlay::showAddedTo(*view(), true);
        return;
    }
    shareThroughChannel(index);
}

void invitationFriendsVC::shareThroughChannel(long index) {
    // The invitation code comes from the record, so nothing is shared until requestData has
    // delivered one.
    if (!systemModel) return;
    const std::string code = getRealString(systemModel->inviteCode).stringValue();

    auto defaults = USerDefalut::shareInstance();
    defaults->setShareBeansType(Value("CODE"));
    defaults->setBeansTypeId(Value(code));

    // Both texts are rebuilt at each share, so they carry the current code and link. This comes
    // before the share view is created, which is handed a model already filled in.
    model->title = format("闲置分享手留余香，公益又环保，输入邀请码%@还可以赚分享豆兑换iPad mini哦", code);
    model->story = format("下载安装Kovanto %@", shorUrl);

    // Created at the first share and kept for later ones. It stays hidden because only its sending
    // methods are used here.
    if (!shareV) {
        shareV = ShareView::initWithWidth(view()->bounds().size.width, model);
        shareV->setHidden(true);
    }

    // The cases follow the order of kChannels, and an index outside 0 to 3 does nothing.
    switch (index) {
        case 0:
            shareV->weixiAcrossShare();
            break;
        case 1:
            shareV->weixiFriendShare();
            break;
        case 2:
            // The address book needs a screen of its own, which can only be pushed while this one
            // sits in a navigation controller.
            if (auto* navigation = navigationController())
                navigation->pushViewController(
                    InviteFriendsViewController::initWithStyle(TableViewStyle::Plain), true);
            break;
        case 3:
            shareV->Share();
            break;
        default:
            break;
    }
}

// --- Icon sheet -----------------------------------------------------------------------------

std::int32_t invitationFriendsVC::numberOfItemsInActionSheet() {
    return kChannelCount;
}

std::shared_ptr<View> invitationFriendsVC::cellForActionAtIndex(long index) {
    // Guards the table lookup below; an index outside the channels gets no cell.
    if (index < 0 || index >= kChannelCount) return nullptr;
    auto cell = ODActionSheetCell::init();
    cell->iconView->setImage(Image::named(kChannels[index].icon));
    cell->titleLabel->setText(kChannels[index].caption);
    cell->index = index;
    return cell;
}

// --- Table ----------------------------------------------------------------------------------

long invitationFriendsVC::numberOfSections(TableView&) {
    return 2;
}

// Gives each row a name that doesn't depend on its position alone, and an empty one for a row that
// doesn't exist. The lines A, B, A become explanation:A#0, explanation:B#0 and explanation:A#1.
std::string invitationFriendsVC::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0) return {};
    if (indexPath.section == 0) return indexPath.row == 0 ? "reward:title" : "reward:beans";
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= invitionContentArr.size()) return {};
    const std::string& line = invitionContentArr[row];
    // Counts equal lines above this row only, so repeated lines get different numbers and their
    // names stay distinct.
    const auto equalBefore =
        std::count(invitionContentArr.begin(), invitionContentArr.begin() + indexPath.row, line);
    return "explanation:" + line + "#" + std::to_string(equalBefore);
}

long invitationFriendsVC::numberOfRows(TableView&, long section) {
    // The reward row comes with the invitation's record.
    if (section == 0) return systemModel ? 2 : 1;
    // Zero until the record arrives, so the section starts out empty.
    return static_cast<long>(invitionContentArr.size());
}

double invitationFriendsVC::heightForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.section == 0) return indexPath.row == 0 ? 40 : 45;
    // The first explanation row is taller because fillExplanationCell puts the heading picture
    // above its text.
    return indexPath.row == 0 ? 72 : 40;
}

double invitationFriendsVC::heightForHeader(TableView&, long) {
    // Small enough to leave no visible gap above either section.
    return 0.01;
}

std::shared_ptr<TableViewCell> invitationFriendsVC::cellForRow(TableView& tableView,
                                                               const IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kCellIdentifier);
    // A reused cell starts empty, so no row shows another's labels.
    const std::shared_ptr<Label> textLabel = cell->textLabel();
    // Copied on purpose: removing a view changes the very list the loop would otherwise be
    // walking. The cell's own text label is kept, since it is emptied and used again.
    const std::vector<std::shared_ptr<View>> subviews = cell->contentView()->subviews();
    for (const auto& subview : subviews)
        if (subview != textLabel) subview->removeFromSuperview();
    textLabel->setText("");
    cell->setIndentationLevel(0);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->layer()->setBorderColor(Color::white(238.0 / 255));

    // Both branches set the background and the border width, because a reused cell may come from
    // the other section and still carry its look.
    if (indexPath.section == 0) {
        cell->setBackgroundColor(pageColor());
        cell->layer()->setBorderWidth(0.8);
        fillRewardCell(*cell, indexPath.row);
    } else {
        cell->setBackgroundColor(Color::white());
        cell->layer()->setBorderWidth(0);
        fillExplanationCell(*cell, indexPath.row);
    }
    return cell;
}

void invitationFriendsVC::fillRewardCell(TableViewCell& cell, long row) {
    View& content = *cell.contentView();
    if (row == 0) {
        // Two levels of 17 move the title 34 to the right, past the start of the mark picture at x
        // = 17.
        cell.setIndentationWidth(17);
        cell.setIndentationLevel(2);
        cell.textLabel()->setText(kTitle);
        cell.textLabel()->setFont(Font::named(kFontName, 15));
        cell.textLabel()->setTextColor(greenText());
        ImagePtr mark = Image::named("inviteFriendImage");
        auto markView = std::make_shared<ImageView>(mark);
        // A missing picture gives an empty frame, and the row still shows its title and line.
        markView->setFrame({17, 12, mark ? mark->size().width : 0, mark ? mark->size().height : 0});
        content.addSubview(markView);
        auto line = std::make_shared<View>(Rect{17, 38, 290, 1});
        line->setBackgroundColor(Color::white(176.0 / 255));
        content.addSubview(line);
        return;
    }
    auto caption = std::make_shared<Label>(Rect{17, 0, 70, 40});
    caption->setText("分享豆奖励");
    caption->setFont(Font::named(kFontName, 12));
    caption->setTextColor(Color::white(102.0 / 255));
    content.addSubview(caption);
    auto reward = std::make_shared<Label>(Rect{17 + 70, 0, 80, 40});
    reward->setTextAlignment(TextAlignment::Left);
    reward->setFont(Font::named(kFontName, 12));
    reward->setTextColor(greenText());
    const std::string bean = systemModel ? getRealString(systemModel->bean).stringValue() : std::string();
    // A bean value of 5 shows as +5. An empty value shows nothing, so no lone plus sign appears.
    reward->setText(bean.empty() ? std::string() : format("+%@", bean));
    content.addSubview(reward);
}

void invitationFriendsVC::fillExplanationCell(TableViewCell& cell, long row) {
    // The row indexes the list directly below, so one outside it leaves the cell empty.
    if (row < 0 || row >= static_cast<long>(invitionContentArr.size())) return;
    View& content = *cell.contentView();
    const std::string& line = invitionContentArr[static_cast<std::size_t>(row)];
    if (row == 0) {
        ImagePtr heading = Image::named("InviationFriendsHowToDo");
        auto headingView = std::make_shared<ImageView>(heading);
        headingView->setFrame(
            {0, 12, heading ? heading->size().width : 0, heading ? heading->size().height : 0});
        content.addSubview(headingView);
        content.addSubview(explanationLabel({15, 41, 290, 40}, line));
        return;
    }
    content.addSubview(explanationLabel({15, 3, 290, 38}, line));
}

}  // namespace kv

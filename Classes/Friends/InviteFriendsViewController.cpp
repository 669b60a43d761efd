/*
 * Reads the phone's address book into sections keyed by initial, shows them in a table with
 * search, and sends an SMS invitation to the contact whose button is tapped. The first appearance
 * starts a background read, whose map and sorted key list are then stored together on the main
 * thread. The main table and the results table share one data source: the table's tag picks the
 * list, and rowsOf turns a section number into contacts for both. The searching_ flag strips the
 * main table of headers and index while results show. A tap on a row's button runs from the cell's
 * block through sendSMSToContact to the short-link request, then the message composer, and ends in
 * its delegate call.
 */
#include "Friends/InviteFriendsViewController.h"
#include "Friends/FriendRows.h"

#include <algorithm>
#include <future>

#include "Foundation/PinyinLetter.h"
#include "Foundation/Tool.h"
#include "Shell/ShortLinkRequest.h"
#include "Shell/UserModel.h"
#include "Shell/invitationFriendsVC.h"
#include "device/AddressBook.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/TypingEnd.h"

namespace kv {

namespace {

constexpr const char kCellIdentifier[] = "Cell";
constexpr const char kNameless[] = "无名氏";

// An alert whose only button runs a block (the access alerts go back).
class ButtonDelegate : public AlertViewDelegate {
  public:
    explicit ButtonDelegate(std::function<void()> pressed) : pressed_(std::move(pressed)) {}
    void alertViewClickedButtonAtIndex(AlertView&, long) override {
        if (pressed_) pressed_();
    }

  private:
    std::function<void()> pressed_;
};

// Hops to the main thread because fetchValidAddressBookRef calls this from a background queue. The
// weak reference is locked only there, so a screen that has gone, or that has no navigation
// controller, is simply left alone.
void goBack(const std::weak_ptr<ViewController>& screen) {
    dispatch::main([screen] {
        auto self = screen.lock();
        if (self && self->navigationController()) self->navigationController()->popViewControllerAnimated(true);
    });
}

// Also reached from the background read, so the alert is built and shown on the main thread. The
// button's block carries only the weak screen reference, so a waiting alert does not keep the
// screen alive.
void showAccessAlert(const std::weak_ptr<ViewController>& screen, const std::string& message) {
    dispatch::main([screen, message] {
        auto delegate = std::make_shared<ButtonDelegate>([screen] { goBack(screen); });
        auto alert = std::make_shared<AlertView>("访问出错", message, delegate, std::string("确认"));
        // The alert holds its delegate weakly: the block keeps it while the alert shows.
        alert->show();
        static std::vector<std::shared_ptr<ButtonDelegate>> held;
        held.push_back(delegate);
    });
}

}  // namespace

// --- The contact and its row ------------------------------------------------------------------------

Value ContactModel::convertToDictionary() const {
    return Value::dictionary({{"contactName", contactName},
                              {"phoneNumber", phoneNumber},
                              {"nameIndex", nameIndex},
                              {"hasInvited", Value(hasInvited)}});
}

std::string ContactModel::description() const { return convertToDictionary().description(); }

InviteFriendsCell::InviteFriendsCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    // The frames given here hold only until the first layout pass; layoutSubviews then sets all
    // three from the real width of the content view.
    name_ = std::make_shared<Label>(Rect{15, 10, 200, 22});
    name_->setFont(Font::named("FZLTXHJW--GB1-0", 15));
    name_->setTextColor(Color::rgb(51, 51, 51));
    phone_ = std::make_shared<Label>(Rect{15, 33, 200, 18});
    phone_->setFont(Font::named("FZLTXHJW--GB1-0", 12));
    phone_->setTextColor(Color::gray());
    invite_ = std::make_shared<Button>(Rect{240, 15, 60, 30});
    invite_->setTitle(std::string("邀请"));
    invite_->setTitleColor(Color::white());
    invite_->titleLabel()->setFont(Font::named("FZLTXHJW--GB1-0", 14));
    invite_->setBackgroundColor(Color::rgb(232, 58, 22));
    invite_->layer()->setCornerRadius(4);
    invite_->addTarget(
        [this](Control& sender) {
            if (!inviteBlock_) return;
            // The button ignores taps only while the invitation runs.
            sender.setEnabled(false);
            inviteBlock_();
            sender.setEnabled(true);
        },
        ControlEvents::TouchUpInside);
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{name_, phone_, invite_})
        contentView()->addSubview(v);
}

// Sameness is judged by pointer, so a contact whose fields were edited in place is not redrawn by
// setting it again. Null is accepted and blanks both labels.
void InviteFriendsCell::setContactModel(std::shared_ptr<ContactModel> contact) {
    // The same contact again changes nothing.
    if (contact && contact == contact_) return;
    contact_ = std::move(contact);
    name_->setText(contact_ ? contact_->contactName : "");
    phone_->setText(contact_ ? contact_->phoneNumber : "");
}

void InviteFriendsCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // The button keeps clear of the section index at the right edge.
    const double width = contentView()->bounds().size.width;
    // With a content width of 320 the button spans 230 to 290, leaving 30 points free at the
    // right. The labels get 205 points and end at 220, 10 points before the button.
    invite_->setFrame({width - 90, 15, 60, 30});
    name_->setFrame({15, 10, width - 115, 22});
    phone_->setFrame({15, 33, width - 115, 18});
}

// --- The screen ------------------------------------------------------------------------------------

InviteFriendsViewController::InviteFriendsViewController(TableViewStyle style) : TableViewController(style) {}

// The search bar, the display controller and the composer were all given this object as a bare
// pointer. Each must drop it here, because any of them may outlive the screen and would then call
// into freed memory.
InviteFriendsViewController::~InviteFriendsViewController() {
    if (searchBar_) searchBar_->setDelegate(nullptr);
    if (display_) {
        display_->setDelegate(nullptr);
        display_->setSearchResultsDataSource(nullptr);
        display_->setSearchResultsDelegate(nullptr);
    }
    // The screen keeps no reference to the composer it presented, so it goes through the visible
    // ones to detach itself.
    for (const auto& composer : MessageComposeViewController::visibleComposers())
        composer->setMessageComposeDelegate(nullptr);
}

std::shared_ptr<InviteFriendsViewController> InviteFriendsViewController::initWithStyle(TableViewStyle style) {
    return std::make_shared<InviteFriendsViewController>(style);
}

// Built on first use and then kept: loadView asks for it twice, as the table's header and for the
// display controller, and both must get the same bar. Its width comes from the table, so the table
// view has to be there first.
const std::shared_ptr<SearchBar>& InviteFriendsViewController::contactSearchBar() {
    if (!searchBar_) {
        searchBar_ = std::make_shared<SearchBar>(Rect{0, 0, tableView()->bounds().size.width, SearchBar::kHeight});
        searchBar_->setPlaceholder("搜索");
        insetFieldText(*searchBar_->textField());
        searchBar_->setDelegate(this);
    }
    return searchBar_;
}

void InviteFriendsViewController::loadView() {
    TableViewController::loadView();
    // The tag must be in place before the table asks for data. With a tag that is neither of the
    // two constants, numberOfSections answers 0 and rowsOf answers an empty list.
    tableView()->setTag(kMainTableTag);
    tableView()->setTableHeaderView(contactSearchBar());
    display_ = std::make_unique<SearchDisplayController>(contactSearchBar(), *this);
    display_->setDelegate(this);
    display_->setSearchResultsDataSource(this);
    display_->setSearchResultsDelegate(this);
    // A touch beside the search field (a row, the results' empty end, the
    // list) ends the typing; the results stay.
    endTypingOnTouch(*tableView());
}

void InviteFriendsViewController::viewDidLoad() {
    TableViewController::viewDidLoad();
    setTitle("手机通讯录");
}

// The flag is set only once a result has been stored, so later appearances return at once and keep
// the list. A refused access also counts as a result: it stores empty sections, and this screen
// does not ask again.
void InviteFriendsViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    if (isAlreadyLoadedContactList) return;
    ProgressOverlay::showAddedTo(*view(), true)->setDimBackground(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The access check can block until the user answers and the book may be long, so both run on a
    // background queue. The screen's fields and views are touched only in the block sent back to
    // the main thread.
    dispatch::global([weak] {
        Sections sections;
        if (fetchValidAddressBookRef(weak)) sections = readContacts();
        auto keys = sortedKeys(sections);
        dispatch::main([weak, sections = std::move(sections), keys = std::move(keys)] {
            auto self = std::static_pointer_cast<InviteFriendsViewController>(weak.lock());
            if (!self) return;
            // Map and key list are replaced in the same main-thread block, before the reload.
            // rowsOf looks up a key from one in the other, so the table must never see a new list
            // beside an old map.
            self->allContactsDict = sections;
            self->allContactsDictAllKey = keys;
            self->tableView()->reloadData();
            self->isAlreadyLoadedContactList = true;
            ProgressOverlay::hideAllFor(*self->view(), true);
        });
    });
}

// Must not run on the main thread, since the undecided case waits for the user's answer. Each
// refusal also deals with the screen: a fresh "no" goes back directly, while an earlier or imposed
// one explains itself in an alert whose button goes back.
bool InviteFriendsViewController::fetchValidAddressBookRef(const std::weak_ptr<ViewController>& screen) {
    auto book = AddressBook::shared();
    switch (book->authorizationStatus()) {
        case AddressBookAuthorizationStatus::NotDetermined: {
            // Waits for the answer here, off the main thread.
            auto answer = std::make_shared<std::promise<bool>>();
            auto future = answer->get_future();
            // The callback shares ownership of the promise, so the promise lives until the answer
            // is delivered. A promise takes one value only; a second set_value would throw.
            book->requestAccess([answer](bool granted, const Error*) { answer->set_value(granted); });
            if (future.get()) return true;
            goBack(screen);
            return false;
        }
        case AddressBookAuthorizationStatus::Restricted:
            showAccessAlert(screen, "可能是由于当前设备受家长控制或其他原因Kovanto不能获取到通讯录\n若要继续，请联系设备管理员。");
            return false;
        case AddressBookAuthorizationStatus::Denied:
            showAccessAlert(screen, "您已拒绝Kovanto使用通讯录\n若要继续，请在设置->隐私->通讯录中允许Kovanto使用。");
            return false;
        case AddressBookAuthorizationStatus::Authorized:
            return true;
    }
    return false;
}

InviteFriendsViewController::Sections InviteFriendsViewController::readContacts() {
    Sections sections;
    for (const Contact& person : AddressBook::shared()->allPeople()) {
        auto contact = std::make_shared<ContactModel>();
        // The stored composite name wins; only when it is empty is one built from the person's
        // parts. If that is empty too, the contact becomes nameless and is filed under "#".
        const std::string name = person.compositeName.empty() ? compositeNameOf(person) : person.compositeName;
        if (name.empty()) {
            contact->contactName = kNameless;
            contact->nameIndex = "#";
        } else {
            contact->contactName = name;
            // The section key is a one-character string made from the name's first character. The
            // name is known not to be empty here, so index 0 exists.
            contact->nameIndex = std::string(1, PinyinLetter::pinyinFirstLetterd(characterAtIndex(name, 0), true));
        }
        // The first number that passes the check is taken and the rest are not looked at. Only
        // hyphens are removed beforehand, so "1-2-3" is tested and stored as "123", while spaces
        // or a leading "+" reach the check unchanged.
        for (const std::string& phone : person.phoneNumbers) {
            std::string number = phone;
            std::erase(number, '-');
            if (Tool::isCommenPhoneNumber(number)) {
                contact->phoneNumber = number;
                break;
            }
        }
        // An empty phoneNumber means that no number passed, and the person is left out. A section
        // is created only after this point, so no key ever stands for an empty section.
        if (contact->phoneNumber.empty()) continue;
        sections[contact->nameIndex].push_back(std::move(contact));
    }
    return sections;
}

// The position of a key in this list is the section number the main table uses, so its order
// decides the order on screen and in the index.
std::vector<std::string> InviteFriendsViewController::sortedKeys(const Sections& sections) {
    std::vector<std::string> keys;
    for (const auto& [key, contacts] : sections) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// --- Tables ----------------------------------------------------------------------------------------

const InviteFriendsViewController::ContactList& InviteFriendsViewController::rowsOf(TableView& table,
                                                                                    long section) const {
    // The result is returned by reference, so the empty list has to outlive the call. A caller's
    // reference holds only until the list behind it is replaced or cleared.
    static const ContactList none;
    if (table.tag() == kResultTableTag) return section == 0 ? searchResults : none;
    // Any other tag, or a section outside the key list, gives no rows. With the keys "#", "A" and
    // "W", section 2 leads to the contacts under "W" and section 3 to the empty list.
    if (table.tag() != kMainTableTag || section < 0 || static_cast<std::size_t>(section) >= allContactsDictAllKey.size())
        return none;
    const auto it = allContactsDict.find(allContactsDictAllKey[static_cast<std::size_t>(section)]);
    return it == allContactsDict.end() ? none : it->second;
}

long InviteFriendsViewController::numberOfSections(TableView& table) {
    if (table.tag() == kMainTableTag) return static_cast<long>(allContactsDictAllKey.size());
    return table.tag() == kResultTableTag ? 1 : 0;
}

long InviteFriendsViewController::numberOfRows(TableView& table, long section) {
    return static_cast<long>(rowsOf(table, section).size());
}

std::vector<std::string> InviteFriendsViewController::sectionIndexTitles(TableView& table) {
    // The condition here is the same as in heightForHeader and viewForHeader. Keep the three in
    // step, or the list would show an index without headers, or headers without height.
    return table.tag() == kMainTableTag && !searching_ ? allContactsDictAllKey : std::vector<std::string>{};
}

double InviteFriendsViewController::heightForHeader(TableView& table, long) {
    return table.tag() == kMainTableTag && !searching_ ? kHeaderHeight : 0;
}

std::shared_ptr<View> InviteFriendsViewController::viewForHeader(TableView& table, long section) {
    if (table.tag() != kMainTableTag || searching_ ||
        static_cast<std::size_t>(section) >= allContactsDictAllKey.size())
        return nullptr;
    const double width = table.bounds().size.width;
    auto header = std::make_shared<View>(Rect{0, 0, width, kHeaderHeight});
    header->setBackgroundColor(Color::gray().withAlpha(0.4));
    auto label = std::make_shared<Label>(Rect{20, 0, width, kHeaderHeight});
    label->setText(allContactsDictAllKey[static_cast<std::size_t>(section)]);
    label->setShadowColor(Color::white());
    label->setShadowOffset({0.5, 0.5});
    label->setBackgroundColor(Color::clear());
    header->addSubview(label);
    return header;
}

std::string InviteFriendsViewController::itemForRow(TableView& table, const IndexPath& indexPath) {
    const auto& rows = rowsOf(table, indexPath.section);
    // A row outside the list gives an empty string. Otherwise number and name are joined, so the
    // number 123 of Ann reads "contact:123/Ann".
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= rows.size()) return {};
    const auto& contact = *rows[static_cast<std::size_t>(indexPath.row)];
    return "contact:" + contact.phoneNumber + "/" + contact.contactName;
}

std::shared_ptr<TableViewCell> InviteFriendsViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<InviteFriendsCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = std::make_shared<InviteFriendsCell>(TableViewCellStyle::Default, kCellIdentifier);
    const auto& rows = rowsOf(table, indexPath.section);
    if (static_cast<std::size_t>(indexPath.row) >= rows.size()) return cell;
    auto contact = rows[static_cast<std::size_t>(indexPath.row)];
    cell->setContactModel(contact);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The block holds the contact itself, not its row, so a later reload or search cannot send the
    // invitation to someone else. The screen is held weakly because it owns the table and its
    // cells; a strong reference would form a cycle.
    cell->setInviteButtonBlock([weak, contact] {
        if (auto self = std::static_pointer_cast<InviteFriendsViewController>(weak.lock()))
            self->sendSMSToContact(contact);
    });

    return cell;
}

// --- Search ----------------------------------------------------------------------------------------

void InviteFriendsViewController::searchBarTextDidBeginEditing(SearchBar&) { searchResults.clear(); }

// The flag is cleared before the reload, since the table asks again for headers and index titles
// and these depend on it.
void InviteFriendsViewController::searchDisplayControllerDidEndSearch(SearchDisplayController&) {
    searching_ = false;
    tableView()->reloadData();
}

bool InviteFriendsViewController::searchDisplayControllerShouldReloadTableForSearchString(
    SearchDisplayController& display, const std::string& searchString) {
    // The results table needs its tag before it reloads, because the tag is what makes the shared
    // data source answer with searchResults.
    display.searchResultsTableView()->setTag(kResultTableTag);
    // Opaque, so the contacts underneath do not show through the results;
    // the list's own headers and index step aside while results show.
    display.searchResultsTableView()->setBackgroundColor(Color::white());
    // Only the first search string of a session reloads the list underneath; for later ones its
    // headers and index are already hidden.
    if (!searching_) {
        searching_ = true;
        tableView()->reloadData();
    }
    // Filled before returning true, which lets the results table reload from this list.
    searchResults = contactsForSearchText(searchString);
    return true;
}

InviteFriendsViewController::ContactList InviteFriendsViewController::contactsForSearchText(
    const std::string& text) const {
    // A letter that names a section lists that whole section.
    if (const auto it = allContactsDict.find(toUpper(text)); it != allContactsDict.end()) return it->second;
    // Reached when the text is no section key. If "W" exists, typing "w" lists that section alone,
    // without names that merely contain a w; "wa" is looked for anywhere in the names, whatever
    // its case. Empty text finds nothing.
    ContactList found;
    if (text.empty()) return found;
    for (const auto& key : allContactsDictAllKey)
        for (const auto& contact : allContactsDict.at(key))
            if (containsIgnoringCase(contact->contactName, text)) found.push_back(contact);
    return found;
}

// --- Inviting --------------------------------------------------------------------------------------

std::string InviteFriendsViewController::invitationBody(const std::string& link, const std::string& inviteCode) {
    // The placeholders are filled in order, the link first and the code second. A member without a
    // code gets the wording that does not mention one.
    if (inviteCode.empty())
        return kv::format("闲置分享手留余香，公益又环保^_^下载安装Kovanto %@，还可以赚分享豆兑换iPad mini哦", link);
    return kv::format("闲置分享手留余香，公益又环保^_^下载安装Kovanto %@，输入邀请码%@还可以赚分享豆兑换iPad mini哦",
                      link, inviteCode);
}

// Ability to send text is checked before the short link is requested, so a device without SMS
// shows an alert and makes no request. The composer opens only when the link has arrived.
void InviteFriendsViewController::sendSMSToContact(const std::shared_ptr<ContactModel>& contact) {
    if (!contact) return;
    if (!MessageComposeViewController::canSendText()) {
        Tool::alertWithTitle("", "您的设备不支持文字短信功能", "确认", std::nullopt);
        return;
    }
    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The number is copied into the callback, so the contact may change or go away while the
    // request runs.
    const std::string number = contact->phoneNumber;
    requestShortLink(invitationFriendsVC::longLink(), [weak, number](std::string link) {
        auto self = std::static_pointer_cast<InviteFriendsViewController>(weak.lock());
        // If the screen has gone by the time the link arrives, nothing is presented.
        if (!self) return;
        ProgressOverlay::hideAllFor(*self->view(), true);
        self->shortUrl = link;
        auto composer = std::make_shared<MessageComposeViewController>();
        composer->body = invitationBody(link, UserModel::sharedUser()->inviteCode.value_or(""));
        composer->recipients = {number};
        // A bare pointer again: it is taken back when the composer finishes, or in the destructor
        // if the screen goes first.
        composer->setMessageComposeDelegate(self.get());
        self->presentViewController(composer, true);
    });
}

void InviteFriendsViewController::messageComposeViewControllerDidFinishWithResult(MessageComposeViewController& composer,
                                                                                   MessageComposeResult result) {
    composer.setMessageComposeDelegate(nullptr);
    // The success alert waits for the dismissal to complete, so it does not come up over a
    // composer that is still leaving. Any result other than Sent closes the composer without a
    // message.
    dismissViewControllerAnimated(true, [result] {
        if (result == MessageComposeResult::Sent) Tool::alertWithTitle("", "成功发出邀请", "确认", std::nullopt);
    });
}

}  // namespace kv

// The address-book invitations ("手机通讯录"): the phone's contacts that have a
// usable mobile number, in sections by the upper-case initial of their name
// ("#" first, for names that start with neither a Latin letter nor a Chinese
// character, and for the nameless "无名氏"), with an index and a search bar;
// each row invites its contact by SMS with the short link and the member's
// invite code. The book is read off the main thread, once.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/MessageComposer.h"
#include "ui/SearchBar.h"
#include "ui/TableViewController.h"
#include "ui/TableViewCell.h"

namespace kv {

class Button;
class Label;

class ContactModel {
  public:
    std::string contactName;
    std::string phoneNumber;
    std::string nameIndex;
    bool hasInvited = false;
    Value convertToDictionary() const;
    std::string description() const;
};

class InviteFriendsCell : public TableViewCell {
  public:
    InviteFriendsCell(TableViewCellStyle style, std::string reuseIdentifier);
    const std::shared_ptr<ContactModel>& contactModel() const { return contact_; }
    void setContactModel(std::shared_ptr<ContactModel> contact);
    void setInviteButtonBlock(std::function<void()> block) { inviteBlock_ = std::move(block); }
    const std::shared_ptr<Button>& inviteButton() const { return invite_; }
    void layoutSubviews() override;

  private:
    std::shared_ptr<ContactModel> contact_;
    std::shared_ptr<Label> name_;
    std::shared_ptr<Label> phone_;
    std::shared_ptr<Button> invite_;
    std::function<void()> inviteBlock_;
};

class InviteFriendsViewController : public TableViewController,
                                    public SearchBarDelegate,
                                    public SearchDisplayDelegate,
                                    public MessageComposeViewControllerDelegate {
  public:
    static constexpr long kMainTableTag = 808080;
    static constexpr long kResultTableTag = 909090;
    static constexpr double kRowHeight = 60;
    static constexpr double kHeaderHeight = 30;
    using ContactList = std::vector<std::shared_ptr<ContactModel>>;
    using Sections = std::map<std::string, ContactList>;

    explicit InviteFriendsViewController(TableViewStyle style);
    ~InviteFriendsViewController() override;
    static std::shared_ptr<InviteFriendsViewController> initWithStyle(TableViewStyle style);

    Sections allContactsDict;
    std::vector<std::string> allContactsDictAllKey;
    ContactList searchResults;
    bool isAlreadyLoadedContactList = false;
    std::string shortUrl;
    const std::shared_ptr<SearchBar>& contactSearchBar();
    SearchDisplayController* searchResultDisplayVC() const { return display_.get(); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The book's people with a usable number, by section key; nothing
    // without access. Runs off the main thread.
    static Sections readContacts();
    // The section keys in character-code order ("#" before "A").
    static std::vector<std::string> sortedKeys(const Sections& sections);
    // The contacts the search text lists.
    ContactList contactsForSearchText(const std::string& text) const;
    // The invitation's text for the link and the member's invite code.
    static std::string invitationBody(const std::string& link, const std::string& inviteCode);
    void sendSMSToContact(const std::shared_ptr<ContactModel>& contact);

    // Table (both tables, told apart by tag).
    long numberOfSections(TableView&) override;
    long numberOfRows(TableView&, long section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // A contact by his number.
    std::string itemForRow(TableView&, const IndexPath&) override;
    std::vector<std::string> sectionIndexTitles(TableView&) override;
    double heightForRow(TableView&, const IndexPath&) override { return kRowHeight; }
    double heightForHeader(TableView&, long section) override;
    std::shared_ptr<View> viewForHeader(TableView&, long section) override;
    void didSelectRow(TableView& table, const IndexPath& indexPath) override { table.deselectRow(indexPath, true); }

    void searchBarTextDidBeginEditing(SearchBar&) override;
    void searchDisplayControllerDidEndSearch(SearchDisplayController&) override;
    bool searchDisplayControllerShouldReloadTableForSearchString(SearchDisplayController&,
                                                                const std::string& searchString) override;
    void messageComposeViewControllerDidFinishWithResult(MessageComposeViewController& composer,
                                                         MessageComposeResult result) override;

  private:
    // Access as the book's authorisation allows; false when nothing may be read.
    static bool fetchValidAddressBookRef(const std::weak_ptr<ViewController>& screen);
    const ContactList& rowsOf(TableView& table, long section) const;

    std::shared_ptr<SearchBar> searchBar_;
    std::unique_ptr<SearchDisplayController> display_;
    bool searching_ = false;
};

}  // namespace kv

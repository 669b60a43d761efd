// The phone's address book: its authorisation (not determined means the app
// must ask; then restricted, denied or authorised) and its people, each with
// a composite name and phone numbers in the book's order. The contents come
// from a vCard or JSON file (tests, `kovanto --contacts FILE`) or from code.
// Reading may happen on any thread (the screens read it on the global queue);
// a lock guards the contents.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Error.h"

namespace kv {

enum class AddressBookAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

inline constexpr const char kAddressBookErrorDomain[] = "ABAddressBookErrorDomain";

struct Contact {
    std::string firstName;
    std::string lastName;
    std::string compositeName;  // as the book shows it; may be empty
    std::vector<std::string> phoneNumbers;
    bool operator==(const Contact&) const = default;
};

class AddressBook {
  public:
    static std::shared_ptr<AddressBook> shared();

    AddressBookAuthorizationStatus authorizationStatus() const;
    void setAuthorizationStatus(AddressBookAuthorizationStatus status);
    // What the user answers when asked (yes unless told).
    void setGrantsWhenAsked(bool grants);
    int promptsShown() const;

    // Asks while not determined. The completion runs exactly once, on the
    // global queue (the platform answers on a queue of its own), with whether
    // access is granted; a refusal carries an error.
    void requestAccess(std::function<void(bool granted, const Error* error)> completion);

    // Every person, in the book's order; nothing without authorisation.
    std::vector<Contact> allPeople() const;

    // Replaces the contents. vCard 3.0/4.0 ("BEGIN:VCARD" ... FN, N, TEL) or a
    // JSON array of {"name" or "firstName"/"lastName", "phones": [...]}.
    // Bad input is an error and replaces nothing.
    Status loadText(std::string_view text);
    Status loadFile(const std::string& path);
    void setPeople(std::vector<Contact> people);

  private:
    mutable std::mutex mutex_;
    AddressBookAuthorizationStatus status_ = AddressBookAuthorizationStatus::NotDetermined;
    bool grants_ = true;
    int prompts_ = 0;
    std::vector<Contact> people_;
};

// The name the book shows: the given composite name, else family and given
// names (joined without a blank when either holds a character outside ASCII,
// as Chinese names are written; else "Given Family").
std::string compositeNameOf(const Contact& contact);

// Parses vCard text into contacts; an error for text that holds no card or
// an unterminated one.
Result<std::vector<Contact>> parseVCards(std::string_view text);

}  // namespace kv

/*
 * Holds a list of contacts behind a permission state, and fills it from JSON or vCard text.
 * Loading parses the whole input first and replaces the list only on success, so a failed load
 * leaves the earlier contacts in place. Readers get the contacts only while the status is
 * Authorized; requestAccess settles an undetermined status and reports the outcome through a
 * callback. One mutex guards the list, the status and the prompt settings, and it is held only for
 * short copies or moves, not while parsing or calling back.
 */
#include "device/AddressBook.h"

#include <cctype>

#include "foundation/Dispatch.h"
#include "foundation/FileManager.h"
#include "foundation/Json.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"

namespace kv {

namespace {

// In UTF-8 every byte of a character outside ASCII is 0x80 or higher, so checking single bytes is
// enough.
bool asciiOnly(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

std::string upper(std::string_view text) {
    std::string out(text);
    // toupper is undefined for negative values, which a plain char above 0x7F can be; hence the
    // cast.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// vCard text values escape "\\", "\,", "\;" and "\n".
std::string unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept as it stands.
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            out += (next == 'n' || next == 'N') ? '\n' : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

// Splits at separators not escaped by a backslash.
std::vector<std::string> splitUnescaped(std::string_view value, char separator) {
    // Starts with one empty part, so the result has at least one entry even for an empty value,
    // and callers may read parts[0] unchecked.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            // The backslash stays in the part, as unescape runs on each part afterwards:
            // "Li\;A;Mei" splits into "Li\;A" and "Mei", and the first then becomes "Li;A".
            parts.back() += value[i];
            parts.back() += value[++i];
        } else if (value[i] == separator) {
            parts.emplace_back();
        } else {
            parts.back() += value[i];
        }
    }
    return parts;
}

Error bookError(std::string message) {
    return Error(kAddressBookErrorDomain, 1, std::move(message));
}

}  // namespace

// A given full name wins, then whichever single name exists. With both, plain ASCII names read
// "Ann Lee" (first, last), while a name with other characters puts the last name first without a
// space: "王" and "小明" give "王小明".
std::string compositeNameOf(const Contact& contact) {
    if (!contact.compositeName.empty()) return contact.compositeName;
    if (contact.lastName.empty()) return contact.firstName;
    if (contact.firstName.empty()) return contact.lastName;
    if (!asciiOnly(contact.lastName) || !asciiOnly(contact.firstName)) return contact.lastName + contact.firstName;
    return contact.firstName + " " + contact.lastName;
}

// Fails as a whole: one misplaced BEGIN or END, or text without a card, gives an error and no
// contacts. Properties other than FN, N and TEL are ignored.
Result<std::vector<Contact>> parseVCards(std::string_view text) {
    // Unfold: a line starting with a blank or tab continues the one before.
    std::vector<std::string> lines;
    std::size_t start = 0;
    // "<=" lets an empty text or one ending in a line break produce a last empty line; the loop
    // then ends because start moves past the size.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Just the one folding character is dropped; further blanks belong to the value. A folded
        // line with nothing before it is kept as a line of its own.
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty())
            lines.back() += line.substr(1);
        else
            lines.push_back(std::move(line));
        start = end + 1;
    }
    std::vector<Contact> people;
    bool inCard = false;
    Contact card;
    for (const std::string& line : lines) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // "item1.TEL;TYPE=CELL" -> "TEL"
        std::string name = upper(line.substr(0, colon));
        // Parameters are cut before the group prefix, so a dot inside a parameter can't be taken
        // for the end of the group.
        if (const std::size_t semi = name.find(';'); semi != std::string::npos) name.resize(semi);
        if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name = name.substr(dot + 1);
        const std::string value = line.substr(colon + 1);
        if (name == "BEGIN" && upper(value) == "VCARD") {
            if (inCard) return bookError("a vCard begins inside another");
            inCard = true;
            // Starts from a blank contact, or fields the new card lacks would keep the previous
            // card's values.
            card = Contact();
        } else if (name == "END" && upper(value) == "VCARD") {
            if (!inCard) return bookError("a vCard ends that never began");
            inCard = false;
            people.push_back(card);
        } else if (!inCard) {
            continue;
        } else if (name == "FN") {
            card.compositeName = trimWhitespace(unescape(value));
        } else if (name == "N") {
            // N lists the last name first: "Lee;Ann;;;" gives last name "Lee" and first name
            // "Ann"; the later parts are unused.
            const std::vector<std::string> parts = splitUnescaped(value, ';');
            card.lastName = trimWhitespace(unescape(parts[0]));
            if (parts.size() > 1) card.firstName = trimWhitespace(unescape(parts[1]));
        } else if (name == "TEL") {
            std::string number = trimWhitespace(unescape(value));
            // The value may be a URI: "tel:555-0100" is stored as "555-0100".
            if (number.rfind("tel:", 0) == 0) number = number.substr(4);
            if (!number.empty()) card.phoneNumbers.push_back(number);
        }
    }
    if (inCard) return bookError("the last vCard has no END:VCARD");
    if (people.empty()) return bookError("no vCard found");
    return people;
}

std::shared_ptr<AddressBook> AddressBook::shared() {
    return SharedInstance<AddressBook>::get();
}

AddressBookAuthorizationStatus AddressBook::authorizationStatus() const {
    std::lock_guard lock(mutex_);
    return status_;
}

void AddressBook::setAuthorizationStatus(AddressBookAuthorizationStatus status) {
    std::lock_guard lock(mutex_);
    status_ = status;
}

// Decides the answer to a future prompt; it has no effect on a status that is already determined.
void AddressBook::setGrantsWhenAsked(bool grants) {
    std::lock_guard lock(mutex_);
    grants_ = grants;
}

int AddressBook::promptsShown() const {
    std::lock_guard lock(mutex_);
    return prompts_;
}

// Only an undetermined status counts as a prompt and is settled here; later calls report the
// status as it then stands. The callback is optional, and the status changes even without one.
void AddressBook::requestAccess(std::function<void(bool granted, const Error* error)> completion) {
    bool granted = false;
    {
        std::lock_guard lock(mutex_);
        if (status_ == AddressBookAuthorizationStatus::NotDetermined) {
            ++prompts_;
            status_ = grants_ ? AddressBookAuthorizationStatus::Authorized : AddressBookAuthorizationStatus::Denied;
        }
        granted = status_ == AddressBookAuthorizationStatus::Authorized;
    }
    if (!completion) return;
    // Runs after the lock is released, so the completion may call back into the book. `granted` is
    // a copy: a status change in between doesn't alter this answer.
    dispatch::global([completion = std::move(completion), granted] {
        if (granted) {
            completion(true, nullptr);
        } else {
            // Lives on the stack of this block, so the completion must copy the error if it needs
            // it after returning.
            const Error refused(kAddressBookErrorDomain, 1, "没有访问通讯录的权限");
            completion(false, &refused);
        }
    });
}

// Returns a copy, so callers can iterate without the lock. An empty result can mean no permission
// as well as no contacts.
std::vector<Contact> AddressBook::allPeople() const {
    std::lock_guard lock(mutex_);
    if (status_ != AddressBookAuthorizationStatus::Authorized) return {};
    return people_;
}

Status AddressBook::loadText(std::string_view text) {
    const std::string trimmed = trimWhitespaceAndNewlines(text);
    // A leading "[" after trimming selects JSON; anything else is read as vCards. An empty array
    // "[]" succeeds and clears the list, whereas text without any vCard is an error.
    if (trimmed.rfind('[', 0) == 0) {
        Result<Value> parsed = parseJSON(trimmed);
        if (!parsed) return parsed.error();
        std::vector<Contact> people;
        for (const Value& entry : parsed->asArray()) {
            if (!entry.isDictionary()) return bookError("a contact must be a JSON object");
            Contact contact;
            contact.compositeName = entry["name"].stringValue();
            contact.firstName = entry["firstName"].stringValue();
            contact.lastName = entry["lastName"].stringValue();
            const Value& phones = entry["phones"];
            // A missing "phones" is fine and leaves the contact without numbers; only another type
            // is refused.
            if (!phones.isNil() && !phones.isArray()) return bookError("\"phones\" must be an array");
            if (phones.isArray())
                for (const Value& phone : phones.asArray()) contact.phoneNumbers.push_back(phone.stringValue());
            people.push_back(std::move(contact));
        }
        setPeople(std::move(people));
        return {};
    }
    Result<std::vector<Contact>> cards = parseVCards(text);
    if (!cards) return cards.error();
    setPeople(std::move(cards.value()));
    return {};
}

Status AddressBook::loadFile(const std::string& path) {
    Result<std::string> text = FileManager::readText(path);
    if (!text) return text.error();
    return loadText(*text);
}

void AddressBook::setPeople(std::vector<Contact> people) {
    // Composite names are filled in before locking, since this touches only the argument. It takes
    // the lock itself, so callers must not hold it.
    for (Contact& contact : people) contact.compositeName = compositeNameOf(contact);
    std::lock_guard lock(mutex_);
    people_ = std::move(people);
}

}  // namespace kv

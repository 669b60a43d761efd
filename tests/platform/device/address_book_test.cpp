// The address book: vCard and JSON contents with their awkward corners
// (folded lines, escapes, grouped properties, several numbers, Chinese names
// without a given composite name), bad files refused whole, and access by
// authorisation, asked for at most once and read off the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "device/AddressBook.h"
#include "foundation/Dispatch.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"

namespace kv {
namespace {

// The first card uses CRLF line ends and has no FN, so its name must be built from N. In the
// second, unfolding drops the line break and one space, so "Mary\, the" and " Maker" join as
// "Mary, the Maker". Its number loses the tel: prefix. The third has a number but an empty name.
constexpr const char* kCards =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "N:林;小;;;\r\n"
    "TEL;TYPE=CELL:138-0000-0001\r\n"
    "TEL;TYPE=HOME:010-88886666\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\n"
    "VERSION:3.0\n"
    "FN:Mary\\, the\n"
    "  Maker\n"
    "N:Maker;Mary;;;\n"
    "item1.TEL:tel:+86 139 0000 0002\n"
    "END:VCARD\n"
    "BEGIN:VCARD\n"
    "N:;;;;\n"
    "TEL:13700000003\n"
    "END:VCARD\n";

TEST(AddressBook, ReadsVCardsAndJson) {
    auto book = AddressBook::shared();
    // Contacts are handed out only when authorised, so this has to be set before allPeople is
    // read.
    book->setAuthorizationStatus(AddressBookAuthorizationStatus::Authorized);
    ASSERT_TRUE(book->loadText(kCards));
    const std::vector<Contact> people = book->allPeople();
    ASSERT_EQ(people.size(), 3u);
    EXPECT_EQ(people[0].compositeName, "林小");
    EXPECT_EQ(people[0].phoneNumbers, (std::vector<std::string>{"138-0000-0001", "010-88886666"}));
    EXPECT_EQ(people[1].compositeName, "Mary, the Maker") << "unfolded and unescaped";
    EXPECT_EQ(people[1].phoneNumbers, (std::vector<std::string>{"+86 139 0000 0002"}));
    EXPECT_EQ(people[2].compositeName, "") << "a nameless card stays nameless";

    // Loading replaces the earlier contacts, so the count is three again and not six. Names built
    // from parts follow their script: "Bob Stone" puts the given name first with a space, 王明 the
    // family name first without one. A missing phones list counts as empty.
    ASSERT_TRUE(book->loadText(R"([{"name": "Amy", "phones": ["13800000004"]},
                                   {"firstName": "Bob", "lastName": "Stone", "phones": []},
                                   {"firstName": "明", "lastName": "王"}])"));
    const std::vector<Contact> json = book->allPeople();
    ASSERT_EQ(json.size(), 3u);
    EXPECT_EQ(json[0].compositeName, "Amy");
    EXPECT_EQ(json[1].compositeName, "Bob Stone");
    EXPECT_EQ(json[2].compositeName, "王明");
    EXPECT_TRUE(json[2].phoneNumbers.empty());
}

TEST(AddressBook, BadContentsAreRefusedWhole) {
    auto book = AddressBook::shared();
    book->setAuthorizationStatus(AddressBookAuthorizationStatus::Authorized);
    ASSERT_TRUE(book->loadText(kCards));
    // In order: nothing, no card at all, a card left open, an end without a beginning, a card
    // inside a card, phones given as a string, an entry that isn't an object, and JSON that breaks
    // off.
    const char* bad[] = {
        "",
        "hello",
        "BEGIN:VCARD\nFN:Open\n",
        "END:VCARD\n",
        "BEGIN:VCARD\nBEGIN:VCARD\nEND:VCARD\n",
        "[{\"name\": \"x\", \"phones\": \"138\"}]",
        "[1]",
        "[{\"name\": ",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(book->loadText(text));
        // The three cards loaded before the loop are still there, so a refused text neither
        // empties the book nor adds part of itself.
        EXPECT_EQ(book->allPeople().size(), 3u);
    }
    EXPECT_FALSE(book->loadFile("/nonexistent/contacts.vcf"));
}

TEST(AddressBook, AccessByAuthorisationIsReadOffTheMainThread) {
    struct Case {
        AddressBookAuthorizationStatus status;
        bool grants;
        bool granted;
        int prompts;
    };
    using S = AddressBookAuthorizationStatus;
    // Only an undetermined status shows a prompt, and only there does grants decide the outcome.
    // Restricted and denied stay refused though grants is true.
    const Case cases[] = {
        {S::NotDetermined, true, true, 1},
        {S::NotDetermined, false, false, 1},
        {S::Restricted, true, false, 0},
        {S::Denied, true, false, 0},
        {S::Authorized, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        auto book = AddressBook::shared();
        ASSERT_TRUE(book->loadText(kCards));
        book->setAuthorizationStatus(c.status);
        book->setGrantsWhenAsked(c.grants);
        // Loading works under any status, but the contacts stay hidden until access is authorised.
        EXPECT_TRUE(book->allPeople().empty() || c.status == S::Authorized);

        // As the invitation screen does it: ask and read on the global queue,
        // then hand the result to main.
        const std::thread::id mainThread = std::this_thread::get_id();
        // Atomic because the answer comes on another thread. The variables read and done are
        // written in the block sent to main, the thread that also reads them.
        std::atomic<int> answers{0};
        bool offMain = false;
        // A starting value that neither outcome gives, so a result that was never written can't
        // pass for 0 or 3.
        std::size_t read = 99;
        bool done = false;
        book->requestAccess([&](bool granted, const Error* error) {
            ++answers;
            offMain = std::this_thread::get_id() != mainThread;
            EXPECT_EQ(granted, c.granted);
            EXPECT_EQ(error != nullptr, !c.granted);
            const std::size_t people = book->allPeople().size();
            // The count is captured by value because it is local to the callback, which may have
            // returned before main runs this block.
            dispatch::main([&, people] {
                read = people;
                done = true;
            });
        });
        // The main loop has to run here, or the block that sets done would not be executed.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 30));
        EXPECT_EQ(answers.load(), 1);
        EXPECT_TRUE(offMain);
        EXPECT_EQ(read, c.granted ? 3u : 0u);
        EXPECT_EQ(book->promptsShown(), c.prompts);
        dispatch::resetForTests();
        // The next case needs a fresh book, since promptsShown is compared with the prompts of one
        // case alone.
        resetAllSingletons();
    }
}

}  // namespace
}  // namespace kv

// The kovanto command line: what it accepts, and that every bad option is
// refused with a message naming it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/TestEnvironment.h"
#include "foundation/FileManager.h"
#include "host/Options.h"

namespace kv::app {
namespace {

// Runs tables of argument lists through parseOptions and checks either the complete Options or the
// refusal. An accepted row is described as the default Options plus the fields it should change,
// so an option that also disturbs another field is caught. A refused row gives only the telling
// part of its message, and the error domain and the program's prefix are checked for all of them.
// Files that the options name are written to the test home first, because missing ones are
// refused.
struct GoodCase {
    std::vector<std::string> args;
    Options expected;
};

TEST(AppOptions, AcceptsEveryOptionAndKeepsItsValue) {
    const std::string script = kv::test::testHome() + "/steps.script";
    ASSERT_TRUE(FileManager::writeAtomically(script, std::string_view("wait 1\n")));
    const std::string push = kv::test::testHome() + "/push.json";
    // This file also serves the --chat-ca row, which needs a path that exists and expects just
    // that path to be kept.
    ASSERT_TRUE(FileManager::writeAtomically(push, std::string_view("{\"msgType\":\"FB\"}")));
    const std::string contacts = kv::test::testHome() + "/contacts.json";
    // The contents matter here: the refusal table shows that a file holding no contacts is turned
    // down while the options are parsed.
    ASSERT_TRUE(FileManager::writeAtomically(contacts, std::string_view("[{\"name\": \"Amy\", \"phones\": [\"13800000001\"]}]")));
    // Applies one edit to default Options and returns the result. The edits may capture local
    // paths by reference because they run at once, inside this call.
    const auto make = [](auto edit) {
        Options o;
        edit(o);
        return o;
    };
    // Values are expected exactly as typed: the URL keeps its closing slash, an IPv6 host its
    // brackets, and a location stays text instead of becoming two numbers.
    const std::vector<GoodCase> cases = {
        {{}, Options{}},
        {{"--api", "http://127.0.0.1:8631/"}, make([](Options& o) { o.apiUrl = "http://127.0.0.1:8631/"; })},
        {{"--api", "https://api.example.cn/v2/"},
         make([](Options& o) { o.apiUrl = "https://api.example.cn/v2/"; })},
        {{"--chat", "chat.example.cn:5222"}, make([](Options& o) { o.chatServer = "chat.example.cn:5222"; })},
        {{"--chat", "[::1]:5222"}, make([](Options& o) { o.chatServer = "[::1]:5222"; })},
        {{"--chat-ca", push}, make([&](Options& o) { o.chatTrustStore = push; })},
        {{"--home", "/tmp/kv home"}, make([](Options& o) { o.home = "/tmp/kv home"; })},
        {{"--headless"}, make([](Options& o) { o.headless = true; })},
        // A script drives the app without a window.
        {{"--script", script}, make([&](Options& o) {
             o.scriptPath = script;
             o.headless = true;
         })},
        {{"--headless", "--screenshots", "/tmp/shots"}, make([](Options& o) {
             o.headless = true;
             o.screenshotsDir = "/tmp/shots";
         })},
        {{"--push", push}, make([&](Options& o) { o.pushPath = push; })},
        {{"--headless", "--push", push}, make([&](Options& o) {
             // Needed in this row because --push alone leaves headless false, as the row before it
             // expects; only --script switches it on by itself.
             o.headless = true;
             o.pushPath = push;
         })},
        {{"--location", "31.2304,121.4737"}, make([](Options& o) { o.location = "31.2304,121.4737"; })},
        {{"--location", "-33.86,151.21"}, make([](Options& o) { o.location = "-33.86,151.21"; })},
        {{"--location", "denied"}, make([](Options& o) { o.location = "denied"; })},
        {{"--contacts", contacts}, make([&](Options& o) { o.contactsPath = contacts; })},
        {{"--location", "off"}, make([](Options& o) { o.location = "off"; })},
        {{"--photos", kv::test::testHome()}, make([](Options& o) { o.photosDir = kv::test::testHome(); })},
        {{"--version"}, make([](Options& o) { o.action = Options::Action::ShowVersion; })},
        {{"--home", "/tmp/h", "--help"}, make([](Options& o) {
             // Asking for help does not throw away what came before it, so the folder given
             // earlier is still expected.
             o.home = "/tmp/h";
             o.action = Options::Action::ShowHelp;
         })},
    };
    for (const GoodCase& c : cases) {
        // front() on an empty vector is undefined, so the row without arguments gets a name of its
        // own.
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.front());
        Result<Options> parsed = parseOptions(c.args);
        // The lines below read through parsed, which holds Options only on success, so a refusal
        // ends the test here with its message.
        ASSERT_TRUE(parsed.ok()) << parsed.error().localizedDescription;
        // Compared field by field, so a failure points at the field. A new member of Options needs
        // a line here, or the tables will not notice it.
        EXPECT_EQ(parsed->action, c.expected.action);
        EXPECT_EQ(parsed->apiUrl, c.expected.apiUrl);
        EXPECT_EQ(parsed->chatServer, c.expected.chatServer);
        EXPECT_EQ(parsed->chatTrustStore, c.expected.chatTrustStore);
        EXPECT_EQ(parsed->home, c.expected.home);
        EXPECT_EQ(parsed->scriptPath, c.expected.scriptPath);
        EXPECT_EQ(parsed->screenshotsDir, c.expected.screenshotsDir);
        EXPECT_EQ(parsed->headless, c.expected.headless);
        EXPECT_EQ(parsed->pushPath, c.expected.pushPath);
        EXPECT_EQ(parsed->location, c.expected.location);
        EXPECT_EQ(parsed->contactsPath, c.expected.contactsPath);
        EXPECT_EQ(parsed->photosDir, c.expected.photosDir);
    }
}

// The expected text may be any part of the message, which lets rows with long paths quote only the
// end.
struct BadCase {
    std::vector<std::string> args;
    std::string messagePart;  // the message names what is wrong
};

TEST(AppOptions, RefusesBadOptionsWithAMessageNamingThem) {
    // One file plays two parts: something that is not a folder for --home, --screenshots and
    // --photos, and something without contacts for --contacts.
    const std::string file = kv::test::testHome() + "/plain-file";
    ASSERT_TRUE(FileManager::writeAtomically(file, std::string_view("x")));
    // Several rows mark a limit. An option in the place of a value counts as a missing value, so
    // "--api --headless" asks for a URL. Ports 0 and 65536 lie just outside the range 1 to 65535,
    // and latitude 91 just past the pole. A folder given where --script or --push wants a file is
    // reported as not existing.
    const std::vector<BadCase> cases = {
        {{"--fast"}, "unknown option '--fast'"},
        {{"-x"}, "unknown option '-x'"},
        {{"http://127.0.0.1/"}, "unknown option 'http://127.0.0.1/'"},
        {{"--api"}, "--api needs a URL"},
        {{"--api", "--headless"}, "--api needs a URL"},
        {{"--api", ""}, "--api needs a URL"},
        {{"--api", "127.0.0.1:8631"}, "--api needs an http or https URL"},
        {{"--api", "ftp://127.0.0.1/"}, "--api needs an http or https URL"},
        {{"--api", "http://host with space/"}, "--api needs an http or https URL"},
        {{"--chat"}, "--chat needs HOST:PORT"},
        {{"--chat", "chat.example.cn"}, "--chat needs HOST:PORT"},
        {{"--chat", ":5222"}, "--chat needs HOST:PORT"},
        {{"--chat", "chat.example.cn:"}, "--chat needs HOST:PORT"},
        {{"--chat", "chat.example.cn:0"}, "--chat needs HOST:PORT"},
        {{"--chat", "chat.example.cn:65536"}, "--chat needs HOST:PORT"},
        {{"--chat", "chat.example.cn:52a2"}, "--chat needs HOST:PORT"},
        {{"--chat", "chat.example.cn:-1"}, "--chat needs HOST:PORT"},
        {{"--chat-ca"}, "--chat-ca needs a PEM file"},
        {{"--chat-ca", "/nonexistent/ca.pem"}, "the chat trust store '/nonexistent/ca.pem' does not exist"},
        {{"--home"}, "--home needs a folder"},
        {{"--home", file}, "is a file, not a folder"},
        {{"--screenshots", file}, "is a file, not a folder"},
        {{"--script"}, "--script needs a script file"},
        {{"--script", "/nonexistent/steps.script"}, "'/nonexistent/steps.script' does not exist"},
        {{"--script", kv::test::testHome()}, "does not exist"},
        {{"--push"}, "--push needs a JSON file"},
        {{"--push", "--headless"}, "--push needs a JSON file"},
        {{"--push", "/nonexistent/push.json"}, "the push file '/nonexistent/push.json' does not exist"},
        {{"--push", kv::test::testHome()}, "does not exist"},
        {{"--location"}, "--location needs LAT,LON, denied, restricted, undetermined, off or fail"},
        {{"--location", "91,0"}, "--location: a location is LAT,LON"},
        {{"--location", "shanghai"}, "not 'shanghai'"},
        {{"--location", "31.2;121.4"}, "--location: a location is LAT,LON"},
        {{"--contacts"}, "--contacts needs a vCard or JSON file"},
        {{"--contacts", "/nonexistent/c.vcf"}, "the contacts file '/nonexistent/c.vcf' does not exist"},
        {{"--contacts", file}, "no vCard found"},
        {{"--photos"}, "--photos needs a folder"},
        {{"--photos", file}, "--photos '" + file + "' is not a folder"},
        {{"--photos", "/nonexistent/photos"}, "is not a folder"},
    };
    for (const BadCase& c : cases) {
        std::string joined;
        // The brackets make an empty argument visible: "[--api][]" is a different case from
        // "[--api]".
        for (const std::string& a : c.args) joined += "[" + a + "]";
        SCOPED_TRACE(joined);
        Result<Options> parsed = parseOptions(c.args);
        // Stops before error() is read, since an accepted row has no error to look at.
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error().domain, kOptionsErrorDomain);
        EXPECT_NE(parsed.error().localizedDescription.find(c.messagePart), std::string::npos)
            << parsed.error().localizedDescription;
        // rfind with position 0 can match only at the very start, so this asks whether the message
        // begins with the program's name.
        EXPECT_EQ(parsed.error().localizedDescription.rfind("kovanto: ", 0), 0u);
    }
}

}  // namespace
}  // namespace kv::app

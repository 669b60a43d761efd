/*
 * Stores passwords under a throwaway home directory and checks that they can be read, replaced and
 * deleted, that the file stays private to its owner, and that a damaged file reads as empty. The
 * fixture points AppHome at a new temporary directory before a test body runs and clears it
 * afterwards, so no item carries over. That path is process-wide, so these tests must not run side
 * by side in one process.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "foundation/FileManager.h"
#include "foundation/Keychain.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"

namespace {

namespace fs = std::filesystem;
using kv::Keychain;

constexpr const char* kAccount = "kQBKCKeyLoginUserPassword";
constexpr const char* kService = "kQBKCKeyServeiceName";

class KeychainTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kv-keychain-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so it needs a writable buffer, and `pattern` then
        // holds the real directory name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        home_ = pattern;
        kv::AppHome::setPath(home_);
    }
    void TearDown() override {
        kv::AppHome::setPath("");
        fs::remove_all(home_);
    }
    static unsigned modeOf(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 0777;
    }
    std::string home_;
};

TEST_F(KeychainTest, SetReadReplaceAndDelete) {
    // A missing item is nullopt, which differs from the stored empty password that ends the loop
    // below.
    EXPECT_EQ(Keychain::password(kAccount, kService), std::nullopt);
    const std::string passwords[] = {"secret1", "plumvex", "中文密码😀", ""};
    for (const std::string& pw : passwords) {
        ASSERT_TRUE(Keychain::setPassword(pw, kAccount, kService).ok());
        EXPECT_EQ(Keychain::password(kAccount, kService), pw);
    }
    // Items are told apart by account and service together.
    ASSERT_TRUE(Keychain::setPassword("other", kAccount, "another service").ok());
    ASSERT_TRUE(Keychain::setPassword("third", "another account", kService).ok());
    EXPECT_EQ(Keychain::password(kAccount, kService), "");
    EXPECT_EQ(Keychain::password(kAccount, "another service"), "other");

    ASSERT_TRUE(Keychain::deletePassword(kAccount, kService).ok());
    EXPECT_EQ(Keychain::password(kAccount, kService), std::nullopt);
    EXPECT_EQ(Keychain::password("another account", kService), "third");
    kv::Status again = Keychain::deletePassword(kAccount, kService);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().code, kv::kKeychainItemNotFoundError);
}

TEST_F(KeychainTest, OnlyTheOwnerCanReadTheStore) {
    EXPECT_EQ(Keychain::path(), home_ + "/Library/Keychains/items.plist");
    // Even with a permissive umask and a store left readable by others.
    mode_t old = ::umask(0);
    // The directory already exists with mode 0777, so storing a password has to tighten it and not
    // merely create it correctly.
    fs::create_directories(home_ + "/Library/Keychains");
    ::chmod((home_ + "/Library/Keychains").c_str(), 0777);
    ASSERT_TRUE(Keychain::setPassword("pw", kAccount, kService).ok());
    ::chmod(Keychain::path().c_str(), 0644);
    // This second write must turn the 0644 file back into 0600.
    ASSERT_TRUE(Keychain::setPassword("pw2", kAccount, kService).ok());
    ::umask(old);
    EXPECT_EQ(modeOf(Keychain::path()), 0600u);
    EXPECT_EQ(modeOf(home_ + "/Library/Keychains"), 0700u);
    // One entry means that only items.plist is there, with no temporary file left beside it.
    EXPECT_EQ(kv::FileManager::contentsOfDirectory(home_ + "/Library/Keychains")->size(), 1u);
}

TEST_F(KeychainTest, ADamagedStoreReadsAsEmptyAndNeverLogsAPassword) {
    fs::create_directories(home_ + "/Library/Keychains");
    ASSERT_TRUE(kv::FileManager::writeAtomically(Keychain::path(), std::string_view("damaged")).ok());
    kv::LogCapture capture;
    EXPECT_EQ(Keychain::password(kAccount, kService), std::nullopt);
    ASSERT_TRUE(Keychain::setPassword("hunter2-秘密", kAccount, kService).ok());
    EXPECT_EQ(Keychain::password(kAccount, kService), "hunter2-秘密");
    // Without a captured line the loop below would pass having checked nothing.
    EXPECT_FALSE(capture.lines().empty());
    for (const std::string& line : capture.lines())
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    // Nor does the password land in user defaults.
    EXPECT_FALSE(kv::FileManager::exists(home_ + "/Library/Preferences/com.kovanto.client.plist"));
}

}  // namespace

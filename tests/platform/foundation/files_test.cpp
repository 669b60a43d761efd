/*
 * Checks the file layer on a real temporary folder: where the app's home folders lie, how files
 * are made, copied, moved, read and replaced, and how bundled resources are looked up. The fixture
 * supplies the folder, at() to build paths in it and put() to plant files. Home path, resource
 * path and environment variables are process-wide, so tear-down clears the first two and ScopedEnv
 * puts the variables back. Expected failures are compared by error code, and often followed by a
 * look at the disk to show that nothing was changed.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"

namespace {

namespace fs = std::filesystem;
using kv::Bytes;
using kv::FileManager;

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kv-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // An empty path withdraws the override, so a later lookup falls back to the environment
        // and not to the folder deleted below.
        kv::AppHome::setPath("");
        kv::Bundle::setResourcePath("");
        fs::remove_all(dir_);
    }
    std::string at(const std::string& name) const { return dir_ + "/" + name; }
    void put(const std::string& name, const std::string& content = "x") {
        // Makes missing parent folders first, since opening an output stream does not create them.
        fs::create_directories(fs::path(at(name)).parent_path());
        // The temporary stream closes at the end of this statement, so the content is in the file
        // before the caller goes on.
        std::ofstream(at(name), std::ios::binary) << content;
    }
    std::string dir_;
};

// Restores an environment variable when the test ends.
class ScopedEnv {
  public:
    // A null value unsets the variable. The old text is copied into a string because the pointer
    // from getenv may stop being valid once setenv changes the environment.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

  private:
    // Kept as a bare pointer and used again in the destructor, so the name must outlive the
    // object; string literals do.
    const char* name_;
    // Empty means the variable was not set, which differs from set to "". The first is undone by
    // unsetting, the second by writing "" back.
    std::optional<std::string> old_;
};

TEST_F(FilesTest, AppHomeFoldersAreMadeOnFirstUse) {
    kv::AppHome::setPath(at("home/"));
    EXPECT_EQ(kv::AppHome::path(), at("home"));
    // Must come before the folder getters below: setting and reading the path creates nothing,
    // while they create what they return. The trailing slash given to setPath is gone from the
    // result.
    EXPECT_FALSE(FileManager::exists(at("home")));
    EXPECT_EQ(kv::AppHome::documents(), at("home/Documents"));
    EXPECT_EQ(kv::AppHome::library(), at("home/Library"));
    EXPECT_EQ(kv::AppHome::caches(), at("home/Library/Caches"));
    EXPECT_EQ(kv::AppHome::preferences(), at("home/Library/Preferences"));
    EXPECT_EQ(kv::AppHome::tmp(), at("home/tmp"));
    for (const char* folder : {"Documents", "Library/Caches", "Library/Preferences", "tmp"}) {
        EXPECT_TRUE(FileManager::isDirectory(at("home/") + folder)) << folder;
    }
}

// Precedence runs from the setter through KOVANTO_HOME and XDG_DATA_HOME to HOME. An empty setter
// counts as not set. KOVANTO_HOME is used as it is, whereas "/x" from XDG_DATA_HOME gets
// "/kovanto" and "/h" from HOME gets "/.local/share/kovanto" appended.
TEST_F(FilesTest, AppHomeComesFromTheSetterThenTheEnvironment) {
    struct Case {
        const char* what;
        const char* setter;
        const char* kovantoHome;
        const char* xdgDataHome;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"setter wins", "/s", "/k", "/x", "/h", "/s"},
        {"KOVANTO_HOME", "", "/k", "/x", "/h", "/k"},
        {"XDG_DATA_HOME", "", nullptr, "/x", "/h", "/x/kovanto"},
        {"relative XDG_DATA_HOME is ignored", "", nullptr, "rel", "/h", "/h/.local/share/kovanto"},
        {"HOME", "", nullptr, nullptr, "/h", "/h/.local/share/kovanto"},
    };
    for (const Case& c : cases) {
        // All three are set or unset in each round, so variables of the machine running the test
        // cannot decide the result. They are restored when the round ends.
        ScopedEnv k("KOVANTO_HOME", c.kovantoHome), x("XDG_DATA_HOME", c.xdgDataHome), h("HOME", c.home);
        kv::AppHome::setPath(c.setter);
        EXPECT_EQ(kv::AppHome::path(), c.expected) << c.what;
    }
}

TEST_F(FilesTest, CreateDirectoryWithAndWithoutIntermediates) {
    struct Case {
        const char* what;
        const char* path;
        bool intermediates;
        long error;  // 0: succeeds
    };
    put("file");
    fs::create_directory(at("existing"));
    // The rows build on each other and must keep their order. The first needs "a/b" to be missing,
    // the second creates a/b/c, and the third relies on that as its parent.
    const Case cases[] = {
        {"parent missing, no intermediates", "a/b/c", false, kv::kFileNoSuchFileError},
        {"parent missing, intermediates", "a/b/c", true, 0},
        {"parent present, no intermediates", "a/b/c/d", false, 0},
        {"already there, no intermediates", "existing", false, kv::kFileWriteFileExistsError},
        {"already there, intermediates", "existing", true, 0},
        {"a file in the way", "file", true, kv::kFileWriteFileExistsError},
        {"a file in the way, no intermediates", "file", false, kv::kFileWriteFileExistsError},
    };
    for (const Case& c : cases) {
        kv::Status s = FileManager::createDirectory(at(c.path), c.intermediates);
        if (c.error == 0) {
            EXPECT_TRUE(s.ok()) << c.what << ": " << s.error().localizedDescription;
            EXPECT_TRUE(FileManager::isDirectory(at(c.path))) << c.what;
        } else {
            ASSERT_FALSE(s.ok()) << c.what;
            EXPECT_EQ(s.error().code, c.error) << c.what;
        }
    }
    EXPECT_FALSE(FileManager::exists(at("x/y")));
}

TEST_F(FilesTest, CopyMoveAndRemove) {
    put("src/a.txt", "alpha");
    put("src/sub/b.txt", "beta");
    put("other.txt", "other");

    ASSERT_TRUE(FileManager::copyItem(at("src"), at("copy")).ok());
    EXPECT_EQ(*FileManager::readText(at("copy/sub/b.txt")), "beta");
    // Neither copy nor move overwrites: an existing target is an error, and the target keeps its
    // content. After the refused move below, the source is still in place too.
    EXPECT_EQ(FileManager::copyItem(at("other.txt"), at("src/a.txt")).error().code,
              kv::kFileWriteFileExistsError);
    EXPECT_EQ(*FileManager::readText(at("src/a.txt")), "alpha");
    EXPECT_EQ(FileManager::copyItem(at("none"), at("x")).error().code, kv::kFileNoSuchFileError);

    ASSERT_TRUE(FileManager::moveItem(at("copy"), at("moved")).ok());
    EXPECT_FALSE(FileManager::exists(at("copy")));
    EXPECT_EQ(*FileManager::readText(at("moved/a.txt")), "alpha");
    EXPECT_EQ(FileManager::moveItem(at("other.txt"), at("moved/a.txt")).error().code,
              kv::kFileWriteFileExistsError);
    EXPECT_TRUE(FileManager::exists(at("other.txt")));

    ASSERT_TRUE(FileManager::removeItem(at("moved")).ok());
    EXPECT_FALSE(FileManager::exists(at("moved")));
    EXPECT_EQ(FileManager::removeItem(at("moved")).error().code, kv::kFileNoSuchFileError);
}

TEST_F(FilesTest, ReadsGiveBytesOrUtf8Text) {
    // The explicit length 3 is needed because the first byte is zero, and a plain C string would
    // end there.
    put("bin", std::string("\x00\xff\x01", 3));
    put("cn.txt", "中文 😀");
    EXPECT_EQ(*FileManager::readBytes(at("bin")), (Bytes{0x00, 0xff, 0x01}));
    EXPECT_EQ(*FileManager::readText(at("cn.txt")), "中文 😀");
    // The byte 0xff cannot occur in UTF-8, so the text read is refused although the same file
    // reads fine as bytes.
    EXPECT_EQ(FileManager::readText(at("bin")).error().code, kv::kFileReadInapplicableStringEncodingError);
    EXPECT_EQ(FileManager::readBytes(at("none")).error().code, kv::kFileNoSuchFileError);
    EXPECT_FALSE(FileManager::readBytes(dir_).ok());
    // Size is counted in bytes, not characters: two Chinese characters at 3 bytes, a blank and a
    // 4-byte emoji make 11.
    EXPECT_EQ(*FileManager::fileSize(at("cn.txt")), std::string("中文 😀").size());
    EXPECT_FALSE(FileManager::fileSize(at("none")).ok());

    auto names = FileManager::contentsOfDirectory(dir_);
    ASSERT_TRUE(names.ok());
    // Compared as an ordered list, so the names have to come back sorted.
    EXPECT_EQ(*names, (std::vector<std::string>{"bin", "cn.txt"}));
    EXPECT_FALSE(FileManager::contentsOfDirectory(at("none")).ok());
}

TEST_F(FilesTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryFiles) {
    ASSERT_TRUE(FileManager::writeAtomically(at("f.txt"), std::string_view("first")).ok());
    ASSERT_TRUE(FileManager::writeAtomically(at("f.txt"), Bytes{'2', 'n', 'd'}).ok());
    EXPECT_EQ(*FileManager::readText(at("f.txt")), "2nd");
    ASSERT_TRUE(FileManager::writeAtomically(at("empty"), std::string_view()).ok());
    EXPECT_EQ(*FileManager::fileSize(at("empty")), 0u);
    EXPECT_EQ(*FileManager::contentsOfDirectory(dir_), (std::vector<std::string>{"empty", "f.txt"}));

    // The parent folder is not created on the way; a caller has to make it first.
    EXPECT_EQ(FileManager::writeAtomically(at("no/such/folder/f"), std::string_view("x")).error().code,
              kv::kFileNoSuchFileError);
    fs::create_directory(at("folder"));
    // A folder at the target path is not replaced. The write fails, the folder stays, and the
    // exact listing afterwards shows no extra file from the attempt.
    EXPECT_FALSE(FileManager::writeAtomically(at("folder"), std::string_view("x")).ok());
    EXPECT_TRUE(FileManager::isDirectory(at("folder")));
    EXPECT_EQ(*FileManager::contentsOfDirectory(dir_),
              (std::vector<std::string>{"empty", "f.txt", "folder"}));
}

TEST_F(FilesTest, AReaderNeverSeesAHalfWrittenFile) {
    // The contents differ in both letter and length, so a truncated read or a mix of the two
    // equals neither.
    const std::string a(200000, 'a'), b(300000, 'b');
    ASSERT_TRUE(FileManager::writeAtomically(at("shared"), std::string_view(a)).ok());
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 60; ++i) {
            // Round 0 writes b over the initial a, and the two then alternate, so each write
            // really changes the file under the reader.
            ASSERT_TRUE(FileManager::writeAtomically(at("shared"), std::string_view(i % 2 ? a : b)).ok());
        }
        done = true;
    });
    int reads = 0;
    // The second condition guarantees at least one read, even if the writer has finished before
    // this loop is first reached.
    while (!done || reads == 0) {
        auto text = FileManager::readText(at("shared"));
        ASSERT_TRUE(text.ok());
        ASSERT_TRUE(*text == a || *text == b) << "read " << text->size() << " bytes";
        ++reads;
    }
    // Waits for the writer before the folder is listed, so no write can be under way when the
    // single file is counted.
    writer.join();
    EXPECT_EQ(FileManager::contentsOfDirectory(dir_)->size(), 1u);
}

TEST_F(FilesTest, BundleFindsResourcesByNameAndType) {
    put("res/URLConfig.plist");
    put("res/sql/region.sql");
    put("res/zz/region.sql", "later folder");
    kv::Bundle::setResourcePath(at("res"));
    kv::Bundle& bundle = kv::Bundle::main();
    EXPECT_EQ(bundle.resourcePath(), at("res"));
    EXPECT_EQ(bundle.pathForResource("URLConfig", "plist"), at("res/URLConfig.plist"));
    EXPECT_EQ(bundle.pathForResource("URLConfig.plist", ""), at("res/URLConfig.plist"));
    // Subfolders are searched as well. Two hold region.sql, and the one in "sql" is found before
    // the one in "zz".
    EXPECT_EQ(bundle.pathForResource("region", "sql"), at("res/sql/region.sql"));
    EXPECT_EQ(bundle.pathForResource("URLConfig", "json"), std::nullopt);
    EXPECT_EQ(bundle.pathForResource("", "plist"), std::nullopt);
    // This path would lead to a file that exists, yet a name that climbs out with ".." is not
    // resolved.
    EXPECT_EQ(bundle.pathForResource("../res/URLConfig", "plist"), std::nullopt);

    put("env/only-here.txt");
    kv::Bundle::setResourcePath("");
    // With the explicit path cleared, the environment decides. The same bundle object finds the
    // new folder, so the path is worked out at lookup and not fixed earlier.
    ScopedEnv env("KOVANTO_RESOURCES", at("env").c_str());
    EXPECT_EQ(bundle.pathForResource("only-here", "txt"), at("env/only-here.txt"));
}

TEST_F(FilesTest, BundleImagesPreferTheRetinaVariant) {
    for (const char* file : {"bg.png", "bg-568h@2x.png", "icon.png", "icon@2x.png", "photo.jpg", "both.jpg",
                             "both@2x.png", "flower_gray@2x.png", "add_photo_bk@2x.png", "Default.png"}) {
        put(std::string("img/") + file);
    }
    kv::Bundle::setResourcePath(at("img"));
    struct Case {
        const char* name;
        bool preferTall;
        const char* file;  // nullptr: not found
        double scale;
    };
    const Case cases[] = {
        {"icon", false, "icon@2x.png", 2},
        {"icon.png", false, "icon@2x.png", 2},
        {"icon@2x", false, "icon@2x.png", 2},
        {"bg", false, "bg.png", 1},
        {"bg", true, "bg-568h@2x.png", 2},
        {"bg-568h", false, "bg-568h@2x.png", 2},
        {"icon", true, "icon@2x.png", 2},
        {"Default", true, "Default.png", 1},
        {"photo", false, "photo.jpg", 1},
        {"both", false, "both@2x.png", 2},
        {"both.jpg", false, "both.jpg", 1},
        {"flower_gray@2x.png", false, "flower_gray@2x.png", 2},
        {"add_photo_bk@2x", false, "add_photo_bk@2x.png", 2},
        {"flower_gray", false, "flower_gray@2x.png", 2},
        {"missing", true, nullptr, 0},
        {"icon.gif", false, nullptr, 0},
        {"", false, nullptr, 0},
    };
    for (const Case& c : cases) {
        auto image = kv::Bundle::main().imageResource(c.name, c.preferTall);
        if (!c.file) {
            EXPECT_FALSE(image.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(image.has_value()) << c.name;
        EXPECT_EQ(image->path, at(std::string("img/") + c.file)) << c.name;
        // Exact comparison is fine here, as 1 and 2 have exact double values.
        EXPECT_EQ(image->scale, c.scale) << c.name;
    }
}

TEST_F(FilesTest, BundleKnowsTheAppsIdentityAndVersion) {
    kv::Bundle& bundle = kv::Bundle::main();
    EXPECT_EQ(bundle.bundleIdentifier(), "com.kovanto.client");
    // Dotted numbers, such as "1.0.0".
    const std::string version = bundle.shortVersion();
    EXPECT_FALSE(version.empty());
    // Checks the shape and not a fixed number, so raising the app's version does not break the
    // test.
    EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
    EXPECT_NE(version.find('.'), std::string::npos) << version;
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString").asString(),
              bundle.shortVersion());
    EXPECT_TRUE(bundle.objectForInfoDictionaryKey("NoSuchKey").isNil());
}

}  // namespace

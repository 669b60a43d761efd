/*
 * Exercises saving and loading through CFileOperate and through the archive functions
 * writeToPlistFile and readFromPlistFile. Both take a bare file name and put it under the app's
 * documents folder, which is the state these tests share. Most tests save with one call and read
 * back with its counterpart. Others plant a file directly with FileManager or
 * writePropertyListFile, so that the readers also meet bytes which no saver here wrote. Refusals
 * show up as false from a save and as a nil Value from a read. Several checks need the folder to
 * start without the names they expect to be absent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/CFileOperate.h"
#include "Foundation/PlistArchiver.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/Plist.h"

namespace {

using kv::Bytes;
using kv::CFileOperate;
using kv::FileManager;
using kv::Value;

// Builds the full path on its own, so a test can plant a file or look for one without relying on
// the class under test.
std::string documentPath(const std::string& name) {
    return kv::AppHome::documents() + "/" + name;
}

// Nothing is saved here before the path is asked for, so the answer concerns the name and not
// whether a file exists. A nil, null or empty name has no path.
TEST(CFileOperateTest, PathsAreDocumentsPlusTheNameOrNothing) {
    CFileOperate files;
    EXPECT_EQ(files.dataFilePath("praiseMessage.plist"), Value(documentPath("praiseMessage.plist")));
    for (const Value& name : {Value(), Value::null(), Value("")})
        EXPECT_TRUE(files.dataFilePath(name).isNil());

    // The bundle lookup, unlike dataFilePath, does search for the resource: a name that matches
    // nothing gives nil, and so does a missing name or extension.
    EXPECT_TRUE(files.fileInBundle("Lindoval", "sqlite").isString());
    EXPECT_TRUE(files.fileInBundle("Lindoval", Value()).isNil());
    EXPECT_TRUE(files.fileInBundle(Value::null(), "sqlite").isNil());
    EXPECT_TRUE(files.fileInBundle("NoSuchResource", "plist").isNil());
}

TEST(CFileOperateTest, ValuesComeBackAsTheyWereSaved) {
    CFileOperate files;
    // Mixes a string, an integer and a real inside a nested dictionary, so both the element types
    // and the nesting have to survive the property list.
    const Value array = Value::array({"a", 1, Value::dictionary({{"k", 2.5}})});
    const Value dictionary = Value::dictionary({{"plate", "家居"}, {"ids", Value::array({3, 4})}});
    // The leading zero byte would end a C string at length 0, so the data comes back whole only if
    // its length is carried along.
    const Bytes data = {0, 1, 2};
    ASSERT_TRUE(files.saveArrayToFile(array, "AtMeMessageList.plist"));
    ASSERT_TRUE(files.saveDictionaryToFile(dictionary, "choosePlateInfo"));
    ASSERT_TRUE(files.saveDataToFile(Value(data), "blob"));
    // The emoji lies outside the basic plane (four bytes in UTF-8, a surrogate pair in UTF-16), so
    // a conversion that handles single 16-bit units would damage it.
    ASSERT_TRUE(files.saveStringToFile("分享 😀", "note"));

    CFileOperate reader;  // a later screen with its own instance
    EXPECT_EQ(reader.getArrayFromFile("AtMeMessageList.plist"), array);
    EXPECT_EQ(reader.getDctionaryFromFile("choosePlateInfo"), dictionary);
    EXPECT_EQ(reader.getDataFromFile("blob"), Value(data));
    EXPECT_EQ(reader.getStringFromFile("note"), Value("分享 😀"));
    // Each read gives its own value: an earlier result stays as it was.
    Value first = reader.getArrayFromFile("AtMeMessageList.plist");
    ASSERT_TRUE(files.saveArrayToFile(Value::array({"b"}), "AtMeMessageList.plist"));
    // The overwrite went through the other instance, so a reader that kept its earlier result
    // would still answer with the three old elements here.
    EXPECT_EQ(reader.getArrayFromFile("AtMeMessageList.plist"), Value::array({"b"}));
    EXPECT_EQ(first, array);
}

TEST(CFileOperateTest, ArgumentChecksAnswerNoOrNothing) {
    CFileOperate files;
    // An empty array is a legal value and reads back as an empty array, not as nil. Empty
    // dictionaries, texts and data are refused below.
    EXPECT_TRUE(files.saveArrayToFile(Value::array(), "empty"));
    EXPECT_EQ(files.getArrayFromFile("empty"), Value::array());

    struct Case {
        const char* what;
        bool saved;
    };
    // The saves run while this list is being built, so every attempt has been made before the
    // first check. The label tells which one was wrongly accepted.
    const std::vector<Case> refused = {
        {"empty dictionary", files.saveDictionaryToFile(Value::dictionary(), "d")},
        {"empty text", files.saveStringToFile("", "s")},
        {"empty data", files.saveDataToFile(Value(Bytes{}), "b")},
        {"null array", files.saveArrayToFile(Value::null(), "a")},
        {"array as dictionary", files.saveDictionaryToFile(Value::array({1}), "d")},
        {"array without a name", files.saveArrayToFile(Value::array({1}), "")},
        {"dictionary without a name", files.saveDictionaryToFile(Value::dictionary({{"k", 1}}), Value())},
        {"text without a name", files.saveStringToFile("x", Value::null())},
        {"data without a name", files.saveDataToFile(Value(Bytes{1}), "")},
    };
    for (const Case& c : refused) EXPECT_FALSE(c.saved) << c.what;
    // A refusal must come before anything is written. These are the names used by the refused
    // values; the remaining cases had no name to look for.
    for (const char* name : {"d", "s", "b", "a"})
        EXPECT_FALSE(FileManager::exists(documentPath(name))) << name;

    // The four readers treat an absent name like an absent file: nil, with no error to handle.
    for (const Value& name : {Value(), Value("")}) {
        EXPECT_TRUE(files.getArrayFromFile(name).isNil());
        EXPECT_TRUE(files.getDctionaryFromFile(name).isNil());
        EXPECT_TRUE(files.getStringFromFile(name).isNil());
        EXPECT_TRUE(files.getDataFromFile(name).isNil());
    }
}

TEST(CFileOperateTest, AFailedWriteIsReportedAsAFailure) {
    CFileOperate files;
    // A folder where the file should go, and a folder that does not exist.
    ASSERT_TRUE(FileManager::createDirectory(documentPath("taken"), false).ok());
    // The name is held by a folder, so the write cannot put a file there, and the save has to pass
    // that failure on as false.
    EXPECT_FALSE(files.saveArrayToFile(Value::array({1}), "taken"));
    EXPECT_FALSE(files.saveDictionaryToFile(Value::dictionary({{"k", 1}}), "taken"));
    EXPECT_FALSE(files.saveStringToFile("x", "taken"));
    // The save does not create the parent folder "missing", so the write has nowhere to go.
    EXPECT_FALSE(files.saveDataToFile(Value(Bytes{1}), "missing/file"));
    // A value with no property-list form.
    EXPECT_FALSE(files.saveDictionaryToFile(Value::dictionary({{"k", Value::null()}}), "nulls"));
    // The conversion fails before the file is made, so no empty or half-written file is left to be
    // read later.
    EXPECT_FALSE(FileManager::exists(documentPath("nulls")));
    EXPECT_FALSE(kv::writeToPlistFile(Value::dictionary({{"k", 1}}), "taken"));
}

TEST(CFileOperateTest, MissingCorruptAndMismatchedFilesReadAsNothing) {
    CFileOperate files;
    // Reading a file that was not saved is an ordinary case, such as a first start, and gives nil
    // for each kind of content.
    EXPECT_TRUE(files.getArrayFromFile("friendmessage.plist").isNil());
    EXPECT_TRUE(files.getDataFromFile("friendmessage.plist").isNil());
    EXPECT_TRUE(files.getStringFromFile("friendmessage.plist").isNil());

    // The XML stops in the middle of a tag, as a cut-off file would. Neither collection reader may
    // return a partial value.
    ASSERT_TRUE(FileManager::writeAtomically(documentPath("broken"),
                                             std::string("<?xml version=\"1.0\"?><plist><arr"))
                    .ok());
    EXPECT_TRUE(files.getArrayFromFile("broken").isNil());
    EXPECT_TRUE(files.getDctionaryFromFile("broken").isNil());
    // In Latin-1 these bytes are valid text, but in UTF-8 0xE9 opens a three-byte sequence and
    // 0x65 cannot continue it. The reader gives nil instead of altered text.
    ASSERT_TRUE(FileManager::writeAtomically(documentPath("latin1"), Bytes{0x66, 0xE9, 0x65}).ok());
    EXPECT_TRUE(files.getStringFromFile("latin1").isNil());

    // Both files are sound property lists, but the root has the other type. The typed readers
    // check the root, so callers need not.
    ASSERT_TRUE(files.saveArrayToFile(Value::array({1}), "list"));
    EXPECT_TRUE(files.getDctionaryFromFile("list").isNil());
    ASSERT_TRUE(files.saveDictionaryToFile(Value::dictionary({{"k", 1}}), "dict"));
    EXPECT_TRUE(files.getArrayFromFile("dict").isNil());

    files.deleteFilePath("list");
    files.deleteFilePath("list");  // already gone: ignored
    EXPECT_TRUE(files.getArrayFromFile("list").isNil());
}

TEST(CFileOperateTest, FilesOfAnEarlierRunAreReadInEitherFormat) {
    // As the earlier client wrote them: an XML property list and a binary one.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<array>\n\t<dict>\n\t\t<key>userId</key>\n\t\t<string>77</string>\n"
        "\t\t<key>count</key>\n\t\t<integer>3</integer>\n\t</dict>\n</array>\n</plist>\n";
    // Written as raw text, so the reader must parse the XML itself: "77" stays a string because of
    // its tag, while 3 becomes an integer.
    ASSERT_TRUE(FileManager::writeAtomically(documentPath("praiseMessage.plist"), xml).ok());
    const Value followed = Value::dictionary({{"num", 5}, {"flag", true}});
    ASSERT_TRUE(kv::writePropertyListFile(documentPath("followNumber.plist"), followed,
                                          kv::PropertyListFormat::Binary)
                    .ok());

    CFileOperate files;
    // The getters take no format argument, so the format has to be recognised from the file's
    // content; the same calls serve XML and binary.
    EXPECT_EQ(files.getArrayFromFile("praiseMessage.plist"),
              Value::array({Value::dictionary({{"userId", "77"}, {"count", 3}})}));
    EXPECT_EQ(files.getDctionaryFromFile("followNumber.plist"), followed);
}

TEST(PlistArchiverTest, ADictionaryComesBackFromItsArchive) {
    EXPECT_TRUE(kv::readFromPlistFile("DeliverAddressPickerCacheFilePath.plist").isNil());
    // The null entry is deliberate: the archive keeps it, whereas saveDictionaryToFile refuses a
    // dictionary holding one.
    const Value address =
        Value::dictionary({{"provinceName", "浙江"}, {"cityId", 330100}, {"note", Value::null()}});
    ASSERT_TRUE(kv::writeToPlistFile(address, "DeliverAddressPickerCacheFilePath.plist"));
    EXPECT_EQ(kv::readFromPlistFile("DeliverAddressPickerCacheFilePath.plist"), address);

    ASSERT_TRUE(FileManager::writeAtomically(documentPath("notAnArchive"), std::string("plain text")).ok());
    EXPECT_TRUE(kv::readFromPlistFile("notAnArchive").isNil());
    // This archive is valid but its root is an array. The plist functions deal in dictionaries, so
    // the reader gives nil and the writer below refuses the same value.
    auto archivedArray = kv::archive(Value::array({1}));
    ASSERT_TRUE(archivedArray.ok());
    ASSERT_TRUE(FileManager::writeAtomically(documentPath("anArray"), *archivedArray).ok());
    EXPECT_TRUE(kv::readFromPlistFile("anArray").isNil());
    EXPECT_FALSE(kv::writeToPlistFile(Value::array({1}), "anArray"));
}

}  // namespace

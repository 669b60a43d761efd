// Item photo files: copies and thumbnails in Documents/ItemImages, their MD5
// names, loading and deleting, and the compressed copy of a picked photo.
#include <gtest/gtest.h>

#include <string>

#include "../../platform/media/MediaFixtures.h"
#include "Foundation/ImageRepresentation.h"
#include "Foundation/Tool.h"
#include "foundation/Crypto.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/Regex.h"
#include "media/ImageCodec.h"

namespace {

using kv::FileManager;
using kv::ImageRepresentation;
using kv::Value;

// Helpers that write photos to tmp and read back what the store holds. Some tests expect the store
// to hold exactly their own files, so it has to be empty when they start.
class PhotoFilesTest : public testing::Test {
  protected:
    // Seeding affects the random numbers of the whole process. Left in place, it would make later
    // tests draw the same file names again.
    void TearDown() override { kv::unseedRandom(); }

    // A JPEG photo file in tmp, optionally tagged with an EXIF orientation.
    static std::string photoFile(int width, int height, int exif = 1, const char* name = "picked.jpg") {
        kv::Bytes jpeg = *kv::encodeJPEG(kv::test::quadrants(width, height), 0.9);
        // The tag is added without touching the pixels, so width and height are those of the
        // stored picture. With orientation 6 the upright photo has them swapped.
        if (exif != 1) jpeg = kv::test::withSegment(jpeg, kv::test::orientationSegment(exif));
        const std::string path = kv::AppHome::tmp() + "/" + name;
        EXPECT_TRUE(FileManager::writeAtomically(path, jpeg).ok());
        return path;
    }
    static kv::DecodedImage decodeFile(const std::string& path) {
        auto bytes = FileManager::readBytes(path);
        EXPECT_TRUE(bytes.ok()) << path;
        // An unreadable file falls back to no bytes, which fails to decode as well. Both failures
        // are recorded, and an empty image is returned so that the caller's own checks still run.
        auto decoded = kv::decodeImage(bytes.valueOr({}));
        EXPECT_TRUE(decoded.ok()) << path;
        return decoded.ok() ? *decoded : kv::DecodedImage{};
    }
    static std::vector<std::string> storeContents() {
        // A folder that can't be listed counts as empty.
        return FileManager::contentsOfDirectory(ImageRepresentation::getFilePath()).valueOr({});
    }
};

TEST_F(PhotoFilesTest, NamesAreMd5OfTheMoment) {
    EXPECT_TRUE(kv::textMatchesPattern(ImageRepresentation::getFileName(), "[0-9a-f]{32}\\.png"));
    EXPECT_TRUE(kv::textMatchesPattern(ImageRepresentation::getQNFileName(), "QN[0-9a-f]{32}\\.png"));
    EXPECT_EQ(ImageRepresentation::getFilePath(), kv::AppHome::documents() + "/ItemImages");
    EXPECT_TRUE(FileManager::isDirectory(ImageRepresentation::getFilePath()));
    // The digest of abc is a published MD5 test vector, so it checks the algorithm and the lower
    // case hex form at once. Empty input gives no digest rather than the digest of nothing.
    EXPECT_EQ(ImageRepresentation::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(ImageRepresentation::md5(""), std::nullopt);
    // The suffix goes after the whole name, extension included, so the thumbnail's path can always
    // be worked out from the photo's.
    EXPECT_EQ(ImageRepresentation::thumbnailPathForImagePath("/a/b.png"), "/a/b.png_thumbnail.png");
}

TEST_F(PhotoFilesTest, SaveCopiesThePhotoAndMakesASquashedThumbnail) {
    const std::string source = photoFile(3000, 2000);
    const Value result = ImageRepresentation::saveForItemWithImagePath(source);
    ASSERT_TRUE(result["successFlag"].boolValue()) << result.description();
    const std::string imagePath = result["imagePath"].asString();
    const std::string thumbnailPath = result["thumbnailPath"].asString();
    const std::string fileName = result["fileName"].asString();
    EXPECT_TRUE(kv::textMatchesPattern(fileName, "[0-9a-f]{32}\\.png"));
    EXPECT_EQ(imagePath, ImageRepresentation::getFilePath() + "/" + fileName);
    EXPECT_EQ(thumbnailPath, imagePath + "_thumbnail.png");
    EXPECT_FALSE(result.contains("errorMessage"));

    // The photo is copied byte for byte. The stored file is named .png but still holds JPEG data,
    // so readers have to go by the content and not by the extension.
    EXPECT_EQ(FileManager::readBytes(imagePath).valueOr({}), FileManager::readBytes(source).valueOr({}));
    const kv::DecodedImage thumbnail = decodeFile(thumbnailPath);
    // 3000 by 2000 becomes 90 by 90: the proportions are given up, not the edges.
    EXPECT_EQ(thumbnail.bitmap.width(), 90);
    EXPECT_EQ(thumbnail.bitmap.height(), 90);
    const auto probes = kv::test::quadrantProbes(thumbnail.bitmap);
    // Scaling and JPEG coding shift the colours a little, hence the tolerance of 40.
    EXPECT_TRUE(kv::test::colorNear(probes[0], kv::test::kRed, 40));
    EXPECT_TRUE(kv::test::colorNear(probes[3], kv::test::kWhite, 40));

    const kv::ImagePtr loaded = ImageRepresentation::imageWithPath(imagePath);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->size(), (kv::Size{3000, 2000}));
    EXPECT_EQ(ImageRepresentation::imageWithPath(imagePath + ".missing"), nullptr);
}

TEST_F(PhotoFilesTest, ThumbnailOfATurnedPhotoStandsUpright) {
    // EXIF 6: stored on its side, upright it is 200 wide and 300 tall; its
    // top-left quadrant is the stored bottom-left (blue).
    const Value result = ImageRepresentation::saveForItemWithImagePath(photoFile(300, 200, 6));
    ASSERT_TRUE(result["successFlag"].boolValue());
    const kv::DecodedImage thumbnail = decodeFile(result["thumbnailPath"].asString());
    // The orientation must be up and the pixels turned as well. Dropping the tag alone would leave
    // red in the top left corner.
    EXPECT_EQ(thumbnail.orientation, kv::ImageOrientation::Up);
    EXPECT_TRUE(kv::test::colorNear(kv::test::quadrantProbes(thumbnail.bitmap)[0], kv::test::kBlue, 40));
}

TEST_F(PhotoFilesTest, UploadStyleNamesAndTheirCollisions) {
    const std::string source = photoFile(400, 300);
    const Value first = ImageRepresentation::saveNewForItemWithImagePath(source);
    ASSERT_TRUE(first["successFlag"].boolValue());
    EXPECT_TRUE(kv::textMatchesPattern(first["fileName"].asString(), "QN[0-9a-f]{32}\\.png"));
    EXPECT_EQ(first["imagePath"].asString(),
              ImageRepresentation::getFilePath() + "/" + first["fileName"].asString());

    // The same day and the same random number give the same name: the save
    // draws another instead of failing.
    kv::seedRandom(7);
    // The seed makes the next draw predictable, so the name the save is going to pick can be
    // occupied beforehand.
    const std::string taken = ImageRepresentation::getQNFileName();
    ASSERT_TRUE(FileManager::writeAtomically(ImageRepresentation::getFilePath() + "/" + taken, "taken").ok());
    kv::seedRandom(7);
    ASSERT_EQ(ImageRepresentation::getQNFileName(), taken);  // the draw repeats
    // The check above used up the first draw, so the seed is set again; otherwise the save would
    // start with the second number and never meet the occupied name.
    kv::seedRandom(7);
    const Value second = ImageRepresentation::saveNewForItemWithImagePath(source);
    ASSERT_TRUE(second["successFlag"].boolValue()) << second.description();
    EXPECT_NE(second["fileName"].asString(), taken);
    EXPECT_TRUE(kv::textMatchesPattern(second["fileName"].asString(), "QN[0-9a-f]{32}\\.png"));
    // The file already there must keep its content: a collision leads to a new name, never to an
    // overwrite.
    EXPECT_EQ(FileManager::readText(ImageRepresentation::getFilePath() + "/" + taken).valueOr(""), "taken");

    // Item names of the same moment collide as well, and are drawn again too.
    kv::seedRandom(11);
    const std::string takenItem = ImageRepresentation::getFileName();
    ASSERT_TRUE(FileManager::writeAtomically(ImageRepresentation::getFilePath() + "/" + takenItem, "x").ok());
    // The same steps for the plain item names, which go through the other save method.
    kv::seedRandom(11);
    const Value third = ImageRepresentation::saveForItemWithImagePath(source);
    ASSERT_TRUE(third["successFlag"].boolValue());
    EXPECT_NE(third["fileName"].asString(), takenItem);
}

TEST_F(PhotoFilesTest, FailedSavesLeaveNothingBehind) {
    // A missing source: no copy, nil.
    EXPECT_TRUE(ImageRepresentation::saveForItemWithImagePath(kv::AppHome::tmp() + "/none.jpg").isNil());
    // Undecodable data and a truncated JPEG: the thumbnail's failure text, and no stray copy.
    const std::string text = kv::AppHome::tmp() + "/note.jpg";
    ASSERT_TRUE(FileManager::writeAtomically(text, "not a picture").ok());
    const std::string whole = photoFile(200, 200);
    // Half a JPEG still starts with a valid header, so the failure comes from the missing picture
    // data and not from an unknown format as with the text file.
    kv::Bytes cut = FileManager::readBytes(whole).valueOr({});
    cut.resize(cut.size() / 2);
    const std::string truncated = kv::AppHome::tmp() + "/cut.jpg";
    ASSERT_TRUE(FileManager::writeAtomically(truncated, cut).ok());
    for (const std::string& path : {text, truncated}) {
        const Value result = ImageRepresentation::saveNewForItemWithImagePath(path);
        EXPECT_FALSE(result["successFlag"].boolValue()) << path;
        // A missing entry would read as false too, so the kind is checked to prove that the flag
        // was really set.
        EXPECT_TRUE(result["successFlag"].isBool());
        EXPECT_EQ(result["errorMessage"].asString(), "压缩小图出错");
        EXPECT_FALSE(result.contains("imagePath"));
    }
    // By the time the thumbnail fails the copy may already be in the store, so a failed save has
    // to remove it.
    EXPECT_TRUE(storeContents().empty());
}

TEST_F(PhotoFilesTest, DeleteRemovesThePhotoAndItsThumbnail) {
    const Value result = ImageRepresentation::saveForItemWithImagePath(photoFile(200, 100));
    const std::string imagePath = result["imagePath"].asString();
    // One save leaves two files, the photo and its thumbnail.
    EXPECT_EQ(storeContents().size(), 2u);
    EXPECT_TRUE(ImageRepresentation::deleteImageWithPath(imagePath));
    EXPECT_TRUE(storeContents().empty());
    EXPECT_FALSE(ImageRepresentation::deleteImageWithPath(imagePath));

    // Without a thumbnail the photo still goes, but the answer is NO.
    const std::string lone = ImageRepresentation::getFilePath() + "/lone.png";
    ASSERT_TRUE(FileManager::writeAtomically(lone, "x").ok());
    // A false answer doesn't mean that nothing was deleted. It also comes back when the photo went
    // but its thumbnail was not there, so callers can't take it as a sign that the photo still
    // exists.
    EXPECT_FALSE(ImageRepresentation::deleteImageWithPath(lone));
    EXPECT_FALSE(FileManager::exists(lone));
}

// The longer side is limited to 800, or to 1600 in the upload style, and the other side follows,
// rounded to the nearest pixel: 2000 * 800 / 3000 = 533.3 gives 533, and 2000 * 1600 / 3000 =
// 1066.7 gives 1067. Smaller photos are not enlarged. A photo tagged 6 is measured upright, so its
// height gets the 800.
TEST_F(PhotoFilesTest, CompressedCopyOfAPickedPhoto) {
    struct Case {
        int width, height, exif;
        bool uploadStyle;
        int expectedWidth, expectedHeight;
    };
    const std::vector<Case> cases = {
        {3000, 2000, 1, false, 800, 533},  {600, 400, 1, false, 600, 400},
        {3000, 2000, 6, false, 533, 800},  // portrait photo: stored upright
        {3000, 2000, 1, true, 1600, 1067}, {1200, 900, 1, true, 1200, 900},
    };
    for (const Case& c : cases) {
        // The photo goes through a file so that its orientation tag comes along with it, as it
        // does for a picked one.
        const kv::ImagePtr picked = ImageRepresentation::imageWithPath(photoFile(c.width, c.height, c.exif));
        ASSERT_TRUE(picked);
        const Value result =
            c.uploadStyle ? kv::Tool::saveNewCompressImage(picked) : kv::Tool::saveCompressImage(picked);
        ASSERT_TRUE(result["successFlag"].boolValue()) << result.description();
        EXPECT_TRUE(kv::textMatchesPattern(result["fileName"].asString(),
                                           c.uploadStyle ? "QN[0-9a-f]{32}\\.png" : "[0-9a-f]{32}\\.png"));
        const kv::DecodedImage stored = decodeFile(result["imagePath"].asString());
        EXPECT_EQ(stored.orientation, kv::ImageOrientation::Up);
        EXPECT_EQ(stored.bitmap.width(), c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(stored.bitmap.height(), c.expectedHeight);
        // The compressed copy gets its thumbnail like any other saved photo.
        EXPECT_EQ(decodeFile(result["thumbnailPath"].asString()).bitmap.width(), 90);
        // The temporary file is gone.
        EXPECT_TRUE(
            FileManager::contentsOfDirectory(kv::AppHome::tmp() + "/tempImages").valueOr({"?"}).empty());
    }
    // Without an image the answer is nil, not a dictionary with a false flag, the same as for a
    // missing source file.
    EXPECT_TRUE(kv::Tool::saveCompressImage(nullptr).isNil());
}

}  // namespace

// The two upload roads against the loopback service and object store: a
// token per photo and the storage key for the cloud road, the multipart
// request with file parts for the legacy one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../platform/media/MediaFixtures.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ImageModel.h"
#include "Foundation/ImageRepresentation.h"
#include "UploadFixture.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "media/ImageCodec.h"

namespace {

using kv::ImageModel;
using kv::UploadItem;
using kv::Value;
using kv::test::ScriptedAnswer;

// Width and height are those of the bitmap before the orientation is applied, so photo(30, 60,
// Right) is 60 wide and 30 high once upright.
kv::ImagePtr photo(int width, int height, kv::ImageOrientation orientation = kv::ImageOrientation::Up) {
    return kv::Image::fromBitmap(kv::test::quadrants(width, height), 1, orientation);
}

// The number i runs through both token and file name, so a test can tell which photo an object or
// path belongs to. For i = 1 the storage key becomes "imgserver/2015/06/w_pic1.jpg" and the
// reported path "2015/06/pic1.jpg".
ScriptedAnswer tokenAnswer(int i) {
    return ScriptedAnswer::envelope(Value::dictionary({{"uploadToken", "token-" + std::to_string(i)},
                                                       {"imgserver", "imgserver"},
                                                       {"dir", "2015/06"},
                                                       {"fileName", "pic" + std::to_string(i) + ".jpg"}}));
}

// Both helpers start an upload, wait for the callback and return its single Value, which is nil
// when no photo got through. Answers must be scripted on api and store before a helper is called.
class UploadRoadsTest : public kv::test::LoopbackStoresTest {
  protected:
    Value cloudUpload(std::vector<UploadItem> items, const std::string& type = "SHA") {
        bool done = false;
        int calls = 0;
        Value result;
        // The test's own pointer to the model is gone as soon as this statement ends, yet the
        // callback must still come, so the running upload can't depend on its caller to keep the
        // model alive.
        std::make_shared<ImageModel>()->uploadQNImages(std::move(items), type, [&](const Value& r) {
            ++calls;
            result = r;
            done = true;
        });
        EXPECT_FALSE(done);  // the call returns before anything is uploaded
        waitUntil(done);
        EXPECT_EQ(calls, 1);
        return result;
    }
    Value legacyUpload(std::vector<UploadItem> items) {
        bool done = false;
        int calls = 0;
        Value result;
        ImageModel::uploadImages(std::move(items), [&](const Value& r) {
            ++calls;
            result = r;
            done = true;
        });
        waitUntil(done);
        EXPECT_EQ(calls, 1);
        return result;
    }
    // A folder that can't be listed, for instance because it was never created, counts as empty.
    std::vector<std::string> temporaryFiles() const {
        return kv::FileManager::contentsOfDirectory(kv::AppHome::tmp() + "/avatarCache").valueOr({});
    }
};

TEST_F(UploadRoadsTest, StoredPathRule) {
    struct Case {
        const char* key;
        const char* path;
    };
    // Two steps are at work. A leading "imgserver/" is dropped whatever its case, then each "w_"
    // that has something after it is removed, also in the middle of a name: "dir/aw_w_b" loses two
    // and becomes "dir/ab".
    const std::vector<Case> cases = {
        {"imgserver/2015/06/w_pic1.jpg", "2015/06/pic1.jpg"},
        {"IMGSERVER/2015/W_pic1.jpg", "2015/pic1.jpg"},
        {"img/imgserver/w_a.jpg", "img/imgserver/a.jpg"},  // not at the start
        {"imgserver/", ""},
        {"imgserve", "imgserve"},  // shorter than the prefix
        {"dir/w_", "dir/w_"},      // a "w_" ending at the last character stays
        {"dir/aw_w_b", "dir/ab"},
        {"", ""},
        {"w", "w"},
    };
    for (const Case& c : cases) EXPECT_EQ(ImageModel::storedPathForKey(c.key), c.path) << c.key;
    // The key puts "w_" before the file name, which is the mark storedPathForKey takes out again.
    EXPECT_EQ(ImageModel::storageKey(
                  Value::dictionary({{"imgserver", "img9"}, {"dir", "d"}, {"fileName", "f.jpg"}})),
              "img9/d/w_f.jpg");
}

TEST_F(UploadRoadsTest, QualityFollowsTheFullQualitySize) {
    constexpr std::size_t MiB = 1'048'576;
    struct Case {
        std::size_t length;
        double quality;
    };
    // Both limits belong to the better quality: up to and including 3 MiB gives 0.75, above that
    // up to and including 4 MiB gives 0.7, and anything larger 0.6. One byte over a limit is
    // enough to change the step.
    for (const Case& c : std::vector<Case>{{3 * MiB + 1, 0.7},
                                           {3 * MiB, 0.75},
                                           {5 * MiB / 2, 0.75},
                                           {4 * MiB + 1, 0.6},
                                           {4 * MiB, 0.7},
                                           {0, 0.75},
                                           {100 * MiB, 0.6}}) {
        EXPECT_EQ(ImageModel::uploadQualityForLength(c.length), c.quality) << c.length;
    }
}

TEST_F(UploadRoadsTest, CloudRoadAsksATokenPerPhotoAndLeavesOutARefusedOne) {
    // The one-time answers are used up in the order they are scripted, so the second photo meets
    // the refusal and the third gets token-3.
    api.answerOnce(kv::ApiType::UploadToken, tokenAnswer(1));
    api.answerOnce(kv::ApiType::UploadToken,
                   ScriptedAnswer::envelope(Value::dictionary(), 4, "令牌暂不可用"));
    api.answerOnce(kv::ApiType::UploadToken, tokenAnswer(3));
    const Value result =
        cloudUpload({photo(64, 48), photo(40, 40), photo(30, 60, kv::ImageOrientation::Right)});

    ASSERT_TRUE(result.isDictionary());
    EXPECT_EQ(result["fileType"].asString(), "SHA");
    // The refused photo leaves no gap or placeholder, and the order of the others is kept.
    EXPECT_EQ(result["imageURLs"], Value::array({"2015/06/pic1.jpg", "2015/06/pic3.jpg"}));
    EXPECT_EQ(result["fisrtImgUrl"].asString(), "2015/06/pic1.jpg");
    ASSERT_EQ(kv::NetController::shownAlerts().size(), 1u);
    EXPECT_EQ(kv::NetController::shownAlerts()[0].message, "令牌暂不可用");

    // One token request per photo, each telling the stored length.
    const auto tokens = api.requestsOfType(kv::ApiType::UploadToken);
    // The refused photo asked for a token too, hence three requests but two objects. From here on
    // the indexes differ: tokens[2] belongs with objects[1].
    ASSERT_EQ(tokens.size(), 3u);
    const auto objects = store.storedObjects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].key, "imgserver/2015/06/w_pic1.jpg");
    EXPECT_EQ(objects[0].token, "token-1");
    EXPECT_EQ(objects[1].key, "imgserver/2015/06/w_pic3.jpg");
    // The length told to the service must equal the bytes later stored, so the photo has to be
    // encoded before its token is requested.
    EXPECT_EQ(tokens[0].field("dataLength"), std::to_string(objects[0].content.size()));
    EXPECT_EQ(tokens[2].field("dataLength"), std::to_string(objects[1].content.size()));
    for (const auto& request : tokens) {
        EXPECT_EQ(request.field("postfix"), "jpg");
        EXPECT_EQ(request.field("userId"), "42");
        EXPECT_EQ(request.field("ticket"), "ticket-42");
    }
    // The stored data are JPEGs of the upright photos.
    const auto first = kv::decodeImage(kv::Bytes(objects[0].content.begin(), objects[0].content.end()));
    const auto turned = kv::decodeImage(kv::Bytes(objects[1].content.begin(), objects[1].content.end()));
    ASSERT_TRUE(first.ok() && turned.ok());
    EXPECT_EQ(first->bitmap.width(), 64);
    // The 30 by 60 bitmap was marked Right, so its upright JPEG has the sides exchanged.
    EXPECT_EQ(turned->bitmap.width(), 60);
    EXPECT_EQ(turned->bitmap.height(), 30);
}

TEST_F(UploadRoadsTest, CloudRoadStoresOneAfterAnother) {
    for (int i = 1; i <= 3; ++i) api.answerOnce(kv::ApiType::UploadToken, tokenAnswer(i));
    // While the first photo is in the store's hands, no other token is asked for.
    store.hold("/upload");
    bool done = false;
    Value result;
    std::make_shared<ImageModel>()->uploadQNImages({photo(8, 8), photo(9, 9), photo(10, 10)}, "PORTRAIT",
                                                   [&](const Value& r) {
                                                       result = r;
                                                       done = true;
                                                   });
    // Turns the main loop until the first upload is held at the store. Only then does the count of
    // one token request mean something, since uploads running side by side could have asked for
    // more by now.
    ASSERT_TRUE(kv::RunLoop::main().runUntil([&] { return store.waitingCount("/upload") == 1; }, 20));
    EXPECT_EQ(api.requestsOfType(kv::ApiType::UploadToken).size(), 1u);
    // Must come before the wait, because the held upload keeps the whole chain from finishing.
    store.release("/upload");
    waitUntil(done);
    EXPECT_EQ(result["fileType"].asString(), "PORTRAIT");
    EXPECT_EQ(result["imageURLs"],
              Value::array({"2015/06/pic1.jpg", "2015/06/pic2.jpg", "2015/06/pic3.jpg"}));
    EXPECT_EQ(store.storedObjects().size(), 3u);
}

TEST_F(UploadRoadsTest, CloudRoadFailures) {
    // Every token refused: nil, one alert each.
    api.answer(kv::ApiType::UploadToken, ScriptedAnswer::envelope(Value::dictionary(), 0, "失败"));
    EXPECT_TRUE(cloudUpload({photo(8, 8), photo(8, 8)}).isNil());
    EXPECT_EQ(kv::NetController::shownAlerts().size(), 2u);

    // Path texts and data are no images: the token is still asked for,
    // without the four parameters, and nothing is stored.
    api.clearRecords();
    api.answer(kv::ApiType::UploadToken, tokenAnswer(1));
    EXPECT_TRUE(cloudUpload({UploadItem::path("/tmp/a.jpg"), UploadItem::data({1, 2, 3})}).isNil());
    const auto tokens = api.requestsOfType(kv::ApiType::UploadToken);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_FALSE(tokens[0].field("dataLength"));
    EXPECT_FALSE(tokens[0].field("postfix"));
    EXPECT_TRUE(store.storedObjects().empty());

    // The store refusing a photo leaves it out silently; an answer without a key too.
    const std::size_t alerts = kv::NetController::shownAlerts().size();
    for (int i = 1; i <= 3; ++i) api.answerOnce(kv::ApiType::UploadToken, tokenAnswer(i));
    // Only the first photo's token is turned away, and the two after it must still be stored.
    store.rejectToken("token-1");
    EXPECT_EQ(cloudUpload({photo(8, 8), photo(8, 8), photo(8, 8)})["imageURLs"],
              Value::array({"2015/06/pic2.jpg", "2015/06/pic3.jpg"}));
    api.answerOnce(kv::ApiType::UploadToken, tokenAnswer(4));
    store.answerNextUpload(ScriptedAnswer::json("{}"));
    EXPECT_TRUE(cloudUpload({photo(8, 8)}).isNil());
    EXPECT_EQ(kv::NetController::shownAlerts().size(), alerts);

    // Nothing to upload: nil, on a later turn.
    EXPECT_TRUE(cloudUpload({}).isNil());
}

TEST_F(UploadRoadsTest, CloudRoadDecodesPhotoFilesOnlyWhenTheirTurnComes) {
    const std::string path = kv::AppHome::tmp() + "/picked.jpg";
    ASSERT_TRUE(
        kv::FileManager::writeAtomically(path, *kv::encodeJPEG(kv::test::quadrants(50, 40), 0.9)).ok());
    // Counts how often the deferred photo is made. Making it once to measure and again to send
    // would give 2.
    int made = 0;
    api.answer(kv::ApiType::UploadToken, tokenAnswer(1));
    const Value result = cloudUpload({UploadItem::imageFile(path), UploadItem::deferredImage([&made] {
                                          ++made;
                                          return photo(5, 5);
                                      }),
                                      UploadItem::imageFile(path + ".missing")});
    EXPECT_EQ(made, 1);
    // The missing file is left out. The one scripted token serves the remaining two photos, so
    // both paths read "2015/06/pic1.jpg" and repeats must not be merged.
    EXPECT_EQ(result["imageURLs"].size(), 2u);
    EXPECT_EQ(store.storedObjects().size(), 2u);
}

TEST_F(UploadRoadsTest, LegacyRoadSendsFilePartsAndRemovesThem) {
    // The service's "imgs" list comes back to the caller under "imageURLs", while "fisrtImgUrl"
    // keeps its name.
    api.answer(kv::ApiType::UploadImages,
               ScriptedAnswer::envelope(Value::dictionary(
                   {{"imgs", Value::array({"a/1.jpg", "a/2.jpg"})}, {"fisrtImgUrl", "a/1.jpg"}})));
    const Value result = legacyUpload({photo(64, 48), photo(20, 30, kv::ImageOrientation::Left)});
    EXPECT_EQ(result["imageURLs"], Value::array({"a/1.jpg", "a/2.jpg"}));
    EXPECT_EQ(result["fisrtImgUrl"].asString(), "a/1.jpg");
    // Unlike the cloud road, the type is sent with the request but is not part of the result.
    EXPECT_FALSE(result.contains("fileType"));

    const auto requests = api.requestsOfType(kv::ApiType::UploadImages);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].field("fileType"), "SHA");
    // Each part is named after its photo's place in the list, starting at 0.
    for (const char* name : {"0", "1"}) {
        const kv::test::RecordedFile* file = requests[0].file(name);
        ASSERT_TRUE(file) << name;
        EXPECT_EQ(file->contentType, "image/jpeg");
        EXPECT_TRUE(file->fileName.ends_with(".jpg"));
        EXPECT_EQ(kv::detectImageFormat(kv::Bytes(file->content.begin(), file->content.end())),
                  kv::ImageFormat::JPEG);
    }
    // The second photo is a 20 by 30 bitmap marked Left, so a width of 30 shows it was turned
    // upright before sending.
    const std::string upright = requests[0].file("1")->content;
    EXPECT_EQ(kv::decodeImage(kv::Bytes(upright.begin(), upright.end()))->bitmap.width(), 30);
    // The parts pass through files in the temporary folder, and none may be left once the callback
    // has run.
    EXPECT_TRUE(temporaryFiles().empty());
}

TEST_F(UploadRoadsTest, LegacyRoadSendsDataAndExistingFilesAndFailsCleanly) {
    // A stored item photo goes as it is and stays; data goes as a JPEG file.
    const std::string stored = kv::ImageRepresentation::getFilePath() + "/kept.png";
    const std::string jpeg = [] {
        const kv::Bytes b = *kv::encodeJPEG(kv::test::quadrants(10, 10), 0.9);
        return std::string(b.begin(), b.end());
    }();
    ASSERT_TRUE(kv::FileManager::writeAtomically(stored, jpeg).ok());
    // A failed request has to clean up like a good one: the temporary files go, but the caller's
    // own file under the stored path must survive.
    api.answerOnce(kv::ApiType::UploadImages, ScriptedAnswer::statusCode(500));
    const Value failed =
        legacyUpload({UploadItem::path(stored), UploadItem::data(kv::Bytes(jpeg.begin(), jpeg.end()))});
    EXPECT_TRUE(failed.isNil());
    EXPECT_TRUE(temporaryFiles().empty());
    EXPECT_TRUE(kv::FileManager::exists(stored));
    // The server records a request even when it answers with an error, so the parts can still be
    // examined.
    const auto request = api.requestsOfType(kv::ApiType::UploadImages).at(0);
    ASSERT_TRUE(request.file("0") && request.file("1"));
    EXPECT_EQ(request.file("0")->content, jpeg);
    EXPECT_EQ(request.file("1")->content, jpeg);
    EXPECT_TRUE(request.file("1")->fileName.ends_with(".jpg"));

    // A service error: nil as well.
    api.answerOnce(kv::ApiType::UploadImages, ScriptedAnswer::envelope(Value::dictionary(), 0, "上传失败"));
    EXPECT_TRUE(legacyUpload({photo(8, 8)}).isNil());
    EXPECT_TRUE(temporaryFiles().empty());
}

}  // namespace

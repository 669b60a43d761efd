// Publishing shares and requests against the loopback API server and the
// cloud stores: which API type and keys each form, kind, create type and
// hand-over sends, photos uploaded before the post, the re-release's file
// names, and every refusal completing once with nothing sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../platform/media/MediaFixtures.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ImageRepresentation.h"
#include "Items/ItemImageModel.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/UserDefaults.h"
#include "items_support.h"
#include "media/ImageCodec.h"

namespace kv::test {
namespace {

// Publishes shares and requests through the plain or the story form and compares the recorded
// posts with what each case should send. A share passes its local checks, then has its photos
// uploaded, and only then is posted, so a failure at any step must end in a single fail call and
// no later request. Answers are scripted before publishing, and side effects such as the share's
// state and the saved user defaults are read after the completion.
enum class Form { Plain, Story };

// Finishes and fails are counted apart, so a publish that reports both, or one of them twice, is
// caught.
struct PublishOutcome {
    int finishes = 0;
    int fails = 0;
    std::optional<Error> error;
};

class ItemsPublish : public ItemsLoopbackTest {
  protected:
    // Publishes by the chosen form and waits for either callback, then settles so that an extra
    // completion is still counted. The outcome is shared with both callbacks and so outlives this
    // call if one of them comes late.
    PublishOutcome publish(const std::shared_ptr<ItemModel>& item, Form form, int kind) {
        auto outcome = std::make_shared<PublishOutcome>();
        auto finish = [outcome] { ++outcome->finishes; };
        auto fail = [outcome](const std::optional<Error>& error) {
            ++outcome->fails;
            outcome->error = error;
        };
        if (form == Form::Plain) {
            item->publishWithType(kind, finish, fail);
        } else {
            item->publishWithType_donationAndStory(kind, finish, fail);
        }
        waitFor([&] { return outcome->finishes + outcome->fails > 0; });
        settle();
        return *outcome;
    }
    // A photo file of the app, as the publishing screen stores it.
    static std::string photoFile(const std::string& name) {
        const std::string folder = AppHome::documents() + "/photos";
        // Created with its parent folders before the write below; calling this again for a second
        // photo must succeed as well.
        EXPECT_TRUE(FileManager::createDirectory(folder, true).ok());
        const std::string path = folder + "/" + name;
        // Encodes a small real picture, 40 by 30, so that the upload has a genuine JPEG file to
        // read.
        auto jpeg = encodeJPEG(quadrants(40, 30), 0.8);
        EXPECT_TRUE(jpeg);
        EXPECT_TRUE(FileManager::writeAtomically(path, *jpeg).ok());
        return path;
    }
    // The folder and file name of the token become the photo's name in the post: for i = 1,
    // "2024/12" and "pic1.jpg" give "2024/12/pic1.jpg".
    static ScriptedAnswer tokenAnswer(int i) {
        return ScriptedAnswer::envelope(Value::dictionary({{"uploadToken", "token-" + std::to_string(i)},
                                                           {"imgserver", "imgserver"},
                                                           {"dir", "2024/12"},
                                                           {"fileName", "pic" + std::to_string(i) + ".jpg"}}));
    }
};

// The kind picks the API type: kind 0 follows the form, while kind 2 goes to the answer-a-request
// type from either form. The request's id is sent only for kind 2, although each share here is
// linked to a request.
TEST_F(ItemsPublish, EachFormKindAndHandOverSendsItsTypeAndKeys) {
    struct Case {
        const char* name;
        Form form;
        int kind;
        int createType;
        bool faceToFace;
        bool shareCityAbsent;
        int apiType;
        const char* order;
        bool sendsRequestId;
        const char* cityId;  // nullptr: not sent
    };
    // The share's own city is marked "330100s" to tell it from "330100". Without a city of its
    // own, a plain share sends no cityId, whereas a share answering a request sends "330100".
    const std::vector<Case> cases = {
        {"plain share", Form::Plain, 0, 0, false, false, ApiType::PublishShare, "0", false, "330100s"},
        {"plain share, no city of its own", Form::Plain, 0, 0, false, true, ApiType::PublishShare, "0", false,
         nullptr},
        {"plain share face to face", Form::Plain, 0, 0, true, false, ApiType::PublishShare, "1", false, "330100s"},
        {"share answering a request", Form::Plain, 2, 9, false, true, ApiType::PublishShareForRequest, "0", true,
         "330100"},
        {"story share", Form::Story, 0, 0, false, false, ApiType::PublishShareWithStory, "0", false, "330100s"},
        {"story share answering a request", Form::Story, 2, 9, true, false, ApiType::PublishShareForRequest, "1",
         true, "330100s"},
    };
    for (const Case& c : cases) {
        api.clearRecords();
        // Scripted inside the loop because the API type changes from case to case.
        api.answer(c.apiType, ScriptedAnswer::envelope(Value::dictionary(
                                  {{"state", "0"}, {"id", "88"}, {"forwardInfo", "转发有礼"}})));
        auto request = RequestModel::init();
        request->itemLocalID = "3001";
        auto share = newShare();
        share->channelId = "7";
        share->itemCreateType = c.createType;
        share->isFaceToFaceShare = c.faceToFace;
        share->belongToRequest = request;
        if (!c.shareCityAbsent) share->cityId = "330100s";
        share->maxAppCount = "3";
        const PublishOutcome outcome = publish(share, c.form, c.kind);
        EXPECT_EQ(outcome.finishes, 1) << c.name;
        EXPECT_EQ(outcome.fails, 0) << c.name;
        const auto sent = api.requestsOfType(c.apiType);
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0].field("order"), c.order) << c.name;
        // A face-to-face publish sends an empty phone even though the share has one; no
        // placeholder is used here.
        EXPECT_EQ(sent[0].field("tel"), c.faceToFace ? "" : "13800000000") << c.name;
        EXPECT_EQ(sent[0].field("requestId").has_value(), c.sendsRequestId) << c.name;
        // The key goes out only for create type 9. Its presence is what is compared, not its
        // value.
        EXPECT_EQ(sent[0].field("newCreatedSpecified").has_value(), c.createType == 9) << c.name;
        // A null pointer in the table becomes an absent value, so the check fails if an empty
        // cityId is sent.
        EXPECT_EQ(sent[0].field("cityId"), c.cityId ? std::optional<std::string>(c.cityId) : std::nullopt) << c.name;
        EXPECT_EQ(sent[0].field("maxAppCount"), "3") << c.name;
        // Each share was given channel "7", but only the story form passes it on.
        EXPECT_EQ(sent[0].field("channelId").has_value(), c.form == Form::Story) << c.name;
        // The state comes from the answer and is written back to the share; the forwardInfo text
        // of the same answer is saved in the user defaults.
        EXPECT_EQ(share->state, "0") << c.name;
        EXPECT_EQ(UserDefaults::standard()->stringForKey("forwardInfo"), "转发有礼") << c.name;
    }
}

// publishFinish takes no kind, so the request itself has to choose the request type. Keys that
// belong to shares, such as maxAppCount, must not appear.
TEST_F(ItemsPublish, ARequestGoesAsKindOneWithoutShareKeys) {
    api.answer(ApiType::PublishRequest, ScriptedAnswer::envelope(Value::dictionary({{"state", "0"}})));
    auto request = RequestModel::init();
    request->title = "求一台旧电脑";
    request->addressModel = courierAddress();
    auto outcome = std::make_shared<PublishOutcome>();
    request->publishFinish([outcome] { ++outcome->finishes; },
                           [outcome](const std::optional<Error>&) { ++outcome->fails; });
    // Waits for a finish alone, so a publish that fails instead runs into the wait's limit and
    // stops the test here.
    ASSERT_TRUE(waitFor([&] { return outcome->finishes > 0; }));
    const auto sent = api.requestsOfType(ApiType::PublishRequest);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("title"), "求一台旧电脑");
    EXPECT_FALSE(sent[0].field("maxAppCount"));
    // The city was set through the address only, so the request takes its cityId from there.
    EXPECT_EQ(sent[0].field("cityId"), "330100");
}

// Spoils one precondition per case and expects a single fail with no request sent. A missing
// member is reported without an error object, while a bad address or a missing channel comes with
// one.
TEST_F(ItemsPublish, RefusalsSendNothingAndCompleteOnce) {
    struct Case {
        const char* name;
        Form form;
        // Changes a share that is otherwise ready to publish; the two cases without a member leave
        // it untouched, as being logged out is their only defect.
        std::function<void(DonationModel&)> spoil;
        bool loggedIn;
        bool errorAbsent;
    };
    const std::vector<Case> cases = {
        {"no member", Form::Plain, [](DonationModel&) {}, false, true},
        {"no member, story", Form::Story, [](DonationModel&) {}, false, true},
        {"empty province name", Form::Plain, [](DonationModel& s) { s.addressModel->provinceName.clear(); }, true,
         false},
        {"no channel", Form::Story, [](DonationModel& s) { s.channelId.reset(); }, true, false},
    };
    for (const Case& c : cases) {
        api.clearRecords();
        if (!c.loggedIn) logOut();
        auto share = newShare();
        share->channelId = "7";
        c.spoil(*share);
        const PublishOutcome outcome = publish(share, c.form, 0);
        EXPECT_EQ(outcome.fails, 1) << c.name;
        EXPECT_EQ(outcome.finishes, 0) << c.name;
        // Both sides are booleans: true means that no error object was handed over.
        EXPECT_EQ(!outcome.error, c.errorAbsent) << c.name;
        EXPECT_EQ(api.requestCount(), 0u) << c.name;
        // Restores the member after each case. The next case and the story publish after the loop
        // both need someone logged in.
        logIn();
    }
    // The story form with kind 0 sends a courier share without the address check.
    auto share = newShare();
    share->channelId = "7";
    // The same blank province name that makes the plain form refuse in the table above.
    share->addressModel->provinceName.clear();
    api.answer(ApiType::PublishShareWithStory, ScriptedAnswer::envelope());
    EXPECT_EQ(publish(share, Form::Story, 0).finishes, 1);
}

// Publishes two photos and the add-photo tile. The tile must be taken out and not uploaded, and
// the post may go out only when both photos have their server names.
TEST_F(ItemsPublish, PhotosAreUploadedBeforeThePostAndThePlaceholderStays) {
    // One token answer per real photo. There is none for the tile, which must not ask for an
    // upload.
    for (int i = 1; i <= 2; ++i) api.answerOnce(ApiType::UploadToken, tokenAnswer(i));
    api.answer(ApiType::PublishShare, ScriptedAnswer::envelope(Value::dictionary({{"state", "0"}, {"id", "55"}})));
    auto share = newShare();
    share->itemImagesModelArray = {
        ItemImageModel::allocWithLocalItemId(share->itemLocalID, photoFile("a.jpg"), photoFile("a.jpg")),
        ItemImageModel::allocWithLocalItemId(share->itemLocalID, photoFile("b.jpg"), photoFile("b.jpg")),
        ItemImageModel::allocWithLocalItemId(share->itemLocalID, "add_photo_bk", "add_photo_bk")};
    const PublishOutcome outcome = publish(share, Form::Plain, 0);
    ASSERT_EQ(outcome.finishes, 1);
    EXPECT_EQ(share->itemImagesModelArray.size(), 2u);  // the placeholder is gone
    EXPECT_EQ(store.storedObjects().size(), 2u);
    const auto requests = api.requests();
    // At least two tokens and the post; the lower bound leaves room for other requests and
    // protects the back() calls below.
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests.back().apiType, ApiType::PublishShare);  // after both tokens
    // The names are joined by commas in the order of the photos on the share, and the first of
    // them is sent again as the cover picture.
    EXPECT_EQ(requests.back().field("fileNames"), "2024/12/pic1.jpg,2024/12/pic2.jpg");
    EXPECT_EQ(requests.back().field("fisrtImgUrl"), "2024/12/pic1.jpg");
    // The cover's path and the id from the answer ("55") are also kept in the user defaults after
    // a publish.
    EXPECT_EQ(UserDefaults::standard()->stringForKey("shareFisrtImgUrl"), "2024/12/pic1.jpg");
    EXPECT_EQ(UserDefaults::standard()->stringForKey("setBeansTypeId"), "55");
}

// Tries both forms with an upload token that is refused. The failure has to stop the publish
// before its post, and must be reported once even though it comes from the upload step.
TEST_F(ItemsPublish, AFailedUploadSendsNothingAndFails) {
    api.answer(ApiType::UploadToken, ScriptedAnswer::envelope(Value::dictionary(), 0, "上传失败"));
    for (Form form : {Form::Plain, Form::Story}) {
        auto share = newShare();
        share->channelId = "7";
        share->itemImagesModelArray = {
            ItemImageModel::allocWithLocalItemId(share->itemLocalID, photoFile("c.jpg"), photoFile("c.jpg"))};
        const PublishOutcome outcome = publish(share, form, 0);
        EXPECT_EQ(outcome.fails, 1);
        EXPECT_EQ(outcome.finishes, 0);
    }
    // Checked after the loop for both post types, so a post sent under the other form's type would
    // also be found.
    EXPECT_TRUE(api.requestsOfType(ApiType::PublishShare).empty());
    EXPECT_TRUE(api.requestsOfType(ApiType::PublishShareWithStory).empty());
}

// Three kinds of bad answer lead to three codes: a refusal by the service keeps code 0, an answer
// that cannot be parsed gives 1000, and a dropped connection 1001.
TEST_F(ItemsPublish, AnAnswerErrorReachesFailOnce) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        long code;
    };
    const std::vector<Case> cases = {
        {"flg 0", ScriptedAnswer::envelope(Value::dictionary(), 0, "标题含有敏感词"), 0},
        {"unparsable", ScriptedAnswer::html(), 1000},
        {"dropped", ScriptedAnswer::drop(), 1001},
    };
    for (const Case& c : cases) {
        api.answerOnce(ApiType::PublishShare, c.answer);
        auto share = newShare();
        // A value that no answer here contains, so any write to the state on the failure path
        // would be visible.
        share->state = "9";
        const PublishOutcome outcome = publish(share, Form::Plain, 0);
        EXPECT_EQ(outcome.fails, 1) << c.name;
        EXPECT_EQ(outcome.finishes, 0) << c.name;
        ASSERT_TRUE(outcome.error) << c.name;
        EXPECT_EQ(outcome.error->code, c.code) << c.name;
        EXPECT_EQ(share->state, "9") << c.name;  // unchanged
    }
}

// The stored status is text but is sent as a word: "1" becomes "true", while "0" and an absent
// status both become "false".
TEST_F(ItemsPublish, TemplateShareSendsItsRedirectKeys) {
    struct Case {
        items::Text req;
        const char* sent;
    };
    for (const Case& c : {Case{std::string("0"), "false"}, Case{std::string("1"), "true"}, Case{std::nullopt, "false"}}) {
        api.clearRecords();
        api.answer(ApiType::PublishShare, ScriptedAnswer::envelope(Value::dictionary({{"id", "9"}})));
        auto share = newShare();
        share->reqRedirectStatus = c.req;
        share->templateId = "T5";
        int finishes = 0;
        int fails = 0;
        Value result;
        // The counters and the result are captured by reference, so the wait below has to finish
        // before they go out of scope.
        share->shareDIYFinish([&](const Value& r) { ++finishes, result = r; }, [&] { ++fails; });
        ASSERT_TRUE(waitFor([&] { return finishes + fails > 0; }));
        EXPECT_EQ(finishes, 1);
        // The path starts at "res", which shows that the caller receives the whole answer and not
        // just its inner part.
        EXPECT_EQ(result.valueForKeyPath("res.id"), Value("9"));
        const auto sent = api.requestsOfType(ApiType::PublishShare).at(0);
        EXPECT_EQ(sent.field("reqRedirectStatus"), c.sent);
        EXPECT_EQ(sent.field("donationType"), "3");
        EXPECT_EQ(sent.field("templateId"), "T5");
        // These two were not set on the share, so they are left out instead of being sent empty.
        EXPECT_FALSE(sent.field("shaPutUrl"));
        EXPECT_FALSE(sent.field("appSuccessNum"));
    }
}

// Re-releases a share that mixes photos already on the server with one new local photo. Only the
// new one is uploaded, and its name is placed ahead of the reused ones whatever its position on
// the share.
TEST_F(ItemsPublish, ReReleaseSendsNewPhotosFirstThenTheReusedPaths) {
    // The base address decides which prefix is cut from the reused photos' addresses, so it has to
    // be set before the re-release.
    ItemModel::setWebBaseAddress("http://www.kovanto.com/");
    // A re-release uploads through this type, whose answer lists the new names, and not through
    // the upload tokens that a first publish uses.
    api.answer(ApiType::UploadImages,
               ScriptedAnswer::envelope(Value::dictionary(
                   {{"imgs", Value::array({"2024/12/new.jpg"})}, {"fisrtImgUrl", "2024/12/new.jpg"}})));
    api.answer(ApiType::ReReleaseShare, ScriptedAnswer::envelope());
    auto share = newShare();
    share->shareId = "2001";
    std::vector<std::shared_ptr<Record>> photos;
    for (const char* name : {"a", "b", "c"}) {
        const std::string server = std::string("http://www.kovanto.com/imgserver/2024/11/") + name + ".jpg";
        photos.push_back(ItemImageModel::allocWithNetItemId(share->itemLocalID, server, server));
    }
    // The order on the share is now a, new, b, c. Placing the new photo second makes the sent
    // order, new, a, b, c, differ from the share's own.
    photos.insert(photos.begin() + 1,
                  ItemImageModel::allocWithLocalItemId(share->itemLocalID, photoFile("n.jpg"), photoFile("n.jpg")));
    share->itemImagesModelArray = photos;
    int finishes = 0;
    int fails = 0;
    share->reReleaseMyshareFinish([&](const Value&) { ++finishes; }, [&](const std::optional<Error>&) { ++fails; });
    ASSERT_TRUE(waitFor([&] { return finishes + fails > 0; }));
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(api.requestsOfType(ApiType::UploadImages).size(), 1u);
    const auto sent = api.requestsOfType(ApiType::ReReleaseShare).at(0);
    // The reused photos are named the way the upload names the new one.
    EXPECT_EQ(sent.field("fileNames"), "2024/12/new.jpg,2024/11/a.jpg,2024/11/b.jpg,2024/11/c.jpg");
    EXPECT_EQ(sent.field("donationId"), "2001");
    // A re-release refers to the existing share by its id and repeats neither the hand-over choice
    // nor the address.
    EXPECT_FALSE(sent.field("order"));
    EXPECT_FALSE(sent.field("provinceId"));
}

// Puts the add-photo tile between two server photos. The list is read up to the tile, so b is not
// sent, and the refusal must leave the photo array as the user had it.
TEST_F(ItemsPublish, ReReleaseStopsAtTheAddPhotoTileAndKeepsItsPhotosForARetry) {
    ItemModel::setWebBaseAddress("http://www.kovanto.com/");
    api.answer(ApiType::ReReleaseShare, ScriptedAnswer::envelope(Value::dictionary(), 0, "审核中"));
    auto share = newShare();
    share->shareId = "2001";
    const std::string a = "http://www.kovanto.com/imgserver/2024/11/a.jpg";
    const std::string b = "http://www.kovanto.com/imgserver/2024/11/b.jpg";
    share->itemImagesModelArray = {ItemImageModel::allocWithNetItemId(share->itemLocalID, a, a),
                                   ItemImageModel::allocWithLocalItemId(share->itemLocalID, "add_photo_bk", "add_photo_bk"),
                                   ItemImageModel::allocWithNetItemId(share->itemLocalID, b, b)};
    // Given as a full address; the request must carry it in the same shortened form as the file
    // names.
    share->firstImageUrl = a;
    int fails = 0;
    share->reReleaseMyshareFinish([](const Value&) {}, [&](const std::optional<Error>&) { ++fails; });
    ASSERT_TRUE(waitFor([&] { return fails > 0; }));
    const auto sent = api.requestsOfType(ApiType::ReReleaseShare).at(0);
    EXPECT_EQ(sent.field("fileNames"), "2024/11/a.jpg") << "nothing after the tile goes out";
    EXPECT_EQ(sent.field("fisrtImgUrl"), "2024/11/a.jpg");
    // The only local entry is the tile, so there is nothing to upload.
    EXPECT_TRUE(api.requestsOfType(ApiType::UploadImages).empty());
    EXPECT_EQ(share->itemImagesModelArray.size(), 3u) << "a refused re-release keeps its photos for the retry";
}

// Needs no server, as the conversion works on text alone. The prefix that is cut is the base
// address followed by "imgserver/", and what remains is the path that the server expects.
TEST(ItemPaths, ServerRelativeFormCutsOnlyTheImageServersPrefix) {
    ItemModel::setWebBaseAddress("http://www.kovanto.com/");
    EXPECT_EQ(ItemModel::stringPostion("http://www.kovanto.com/imgserver/2024/a.jpg"), "2024/a.jpg");
    // Cutting the prefix here would leave an empty path, so the address comes back whole; the one
    // on the next line is shorter than the prefix and is kept too.
    EXPECT_EQ(ItemModel::stringPostion("http://www.kovanto.com/imgserver/"), "http://www.kovanto.com/imgserver/");
    EXPECT_EQ(ItemModel::stringPostion("http://www.kovanto.com/imgserver"), "http://www.kovanto.com/imgserver");
    // A base address written without its closing slash cuts the same.
    ItemModel::setWebBaseAddress("http://www.kovanto.com");
    EXPECT_EQ(ItemModel::stringPostion("http://www.kovanto.com/imgserver/2024/a.jpg"), "2024/a.jpg");
    // Back to the form with the slash, so that the last check compares against the same setting as
    // the first.
    ItemModel::setWebBaseAddress("http://www.kovanto.com/");
    // As long as the prefix, but another address: kept whole.
    EXPECT_EQ(ItemModel::stringPostion("http://elsewhere.example.org/pics/2024/a.jpg"),
              "http://elsewhere.example.org/pics/2024/a.jpg");
}

}  // namespace
}  // namespace kv::test

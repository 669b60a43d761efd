// The image-size query against the loopback image store.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/SystemNetWorkRequest.h"
#include "UploadFixture.h"
#include "foundation/RunLoop.h"

namespace {

using kv::SystemNetWorkRequest;
using kv::Value;
using kv::test::ScriptedAnswer;

// Runs one size query at a time and checks the callback's manners in the same helper, so both
// tests cover them for good answers and failures alike.
class ImageSizeTest : public kv::test::LoopbackStoresTest {
  protected:
    struct Answer {
        bool done = false;
        int calls = 0;
        std::optional<kv::Error> error;
        std::shared_ptr<kv::SizeImageModel> size;
        bool onMain = false;
    };
    // Checks on each call that the callback comes later, once, and on the main thread, before the
    // test looks at the outcome.
    Answer ask(const std::string& url) {
        Answer answer;
        SystemNetWorkRequest::requestImageUrl(url, [&](const auto& error, auto size) {
            ++answer.calls;
            answer.error = error;
            answer.size = size;
            answer.onMain = kv::RunLoop::isMainThread();
            answer.done = true;
        });
        // Has to stand before the wait: a callback run inside the call itself would already have
        // set done here.
        EXPECT_FALSE(answer.done);  // the main thread is never held up
        waitUntil(answer.done);
        EXPECT_EQ(answer.calls, 1);
        EXPECT_TRUE(answer.onMain);
        return answer;
    }
};

TEST_F(ImageSizeTest, SizesFromTheImageStore) {
    struct Case {
        Value info;
        const char* height;
        const char* width;
    };
    // Sizes are expected as text in upright terms. With "Right-top" the sides change places, so
    // 800 wide and 600 high gives height "800" and width "600"; "Top-left" or no orientation
    // leaves them alone. Sides sent as text work like numbers.
    const std::vector<Case> cases = {
        {Value::dictionary({{"width", 800}, {"height", 600}, {"orientation", "Right-top"}}), "800", "600"},
        {Value::dictionary({{"width", 800}, {"height", 600}, {"orientation", "Top-left"}}), "600", "800"},
        {Value::dictionary({{"width", 1024}, {"height", 768}}), "768", "1024"},
        {Value::dictionary({{"width", "640"}, {"height", "480"}, {"format", "jpeg"}}), "480", "640"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // A fresh path for each case keeps the request count below at one per case.
        const std::string path = "/p/" + std::to_string(i) + ".jpg";
        store.putImageInfo(path, cases[i].info);
        const auto answer = ask(store.urlOf(path));
        ASSERT_FALSE(answer.error) << i;
        ASSERT_TRUE(answer.size);
        EXPECT_EQ(answer.size->imageHeight, cases[i].height);
        EXPECT_EQ(answer.size->imageWidth, cases[i].width);
        EXPECT_EQ(store.requestCount(path, "imageInfo"), 1u);
    }
}

TEST_F(ImageSizeTest, EveryFailureIsTheSameError) {
    store.putImageInfo("/p/error.jpg", Value::dictionary({{"error", "unsupported format"}}));
    store.answerImageInfo("/p/html.jpg", ScriptedAnswer::html());
    store.answerImageInfo("/p/array.jpg", ScriptedAnswer::json("[800, 600]"));
    store.answerImageInfo("/p/dropped.jpg", ScriptedAnswer::drop());
    // The last three urls have no scripted answer: a path the store was never given, a text that
    // is no url, and an empty text. They go through ask as well, so even a url that can't be
    // requested must report on a later turn and not inside the call.
    for (const std::string& url : {store.urlOf("/p/error.jpg"), store.urlOf("/p/html.jpg"),
                                   store.urlOf("/p/array.jpg"), store.urlOf("/p/dropped.jpg"),
                                   store.urlOf("/p/missing.jpg"), std::string("not a url"), std::string()}) {
        const auto answer = ask(url);
        // Guards the dereferences below and names the url that gave no error.
        ASSERT_TRUE(answer.error) << url;
        EXPECT_EQ(answer.error->domain, "KovantoErrorDomain");
        EXPECT_EQ(answer.error->code, 1001);
        EXPECT_EQ(answer.error->localizedDescription, "图片下载有问题");
        EXPECT_FALSE(answer.size);
    }
}

}  // namespace

// The image loader against the loopback image store: caches, shared
// downloads, refresh and retry, cancelling, and bad pictures that must leave
// nothing behind.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../../support/StoreServer.h"
#include "../../media/MediaFixtures.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "media/ImageCodec.h"
#include "media/ImageError.h"
#include "net/HttpOperation.h"
#include "net/ImageLoader.h"

namespace {

using kv::DecodedLoadedImage;
using kv::FileManager;
using kv::ImageCacheType;
using kv::ImageLoader;
using kv::ImageLoadOptions;
using kv::RunLoop;
using kv::test::ScriptedAnswer;
using kv::test::StoreServer;

// Returns a string because that is what the store's putPicture and an answer's body are given. The
// test that checks the progress numbers calls it a second time with the same size to learn the
// byte count, so the same arguments must keep giving the same number of bytes.
std::string jpegOf(int width, int height) {
    const kv::Bytes bytes = *kv::encodeJPEG(kv::test::quadrants(width, height), 0.8);
    return std::string(bytes.begin(), bytes.end());
}

// Everything a load reported, in order.
struct Outcome {
    // One call of the completion block. Image and error do not exclude each other: a refresh that
    // fails ends with the cached picture and the error in the same call.
    struct Call {
        std::shared_ptr<const kv::LoadedImage> image;
        std::optional<kv::Error> error;
        ImageCacheType type;
        // False for a picture shown ahead of the real end, as when a refresh first hands out the
        // cached copy; true for the call that ends the load.
        bool finished;
    };
    std::vector<Call> calls;
    // The two numbers of each progress report as the loader passed them, oldest first.
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;

    // False until the first call arrives, so it can be polled from the start of a load.
    bool finished() const { return !calls.empty() && calls.back().finished; }
    // Needs at least one call in the list; tests reach it after waitFor or after checking the
    // number of calls.
    const Call& last() const { return calls.back(); }
    // Width in pixels of the picture in the last call. A null image, or one that is not a
    // DecodedLoadedImage, gives -1, so a width check then fails as an ordinary mismatch and no
    // null pointer is followed.
    int width() const {
        auto decoded = std::dynamic_pointer_cast<const DecodedLoadedImage>(last().image);
        return decoded ? decoded->picture().bitmap.width() : -1;
    }
};

class ImageLoaderTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(store.start());
        store.putPicture("/pics/a.jpg", jpegOf(64, 48));
        loader = ImageLoader::create({});
    }

    // Starts a load and returns at once; the outcome fills up while the main run loop runs. Both
    // blocks hold the outcome by shared pointer, so a late call still finds it alive. The handle
    // from loadImage is dropped here, so tests that cancel call loadImage themselves. Without a
    // loader in the last argument the fixture's own is used.
    std::shared_ptr<Outcome> load(const std::string& url, ImageLoadOptions options = ImageLoadOptions::None,
                                  std::shared_ptr<ImageLoader> with = nullptr) {
        auto outcome = std::make_shared<Outcome>();
        (with ? with : loader)
            ->loadImage(
                url, options,
                [outcome](std::int64_t r, std::int64_t e) { outcome->progress.emplace_back(r, e); },
                [outcome](auto image, const auto& error, ImageCacheType type, bool finished) {
                    outcome->calls.push_back({image, error, type, finished});
                });
        return outcome;
    }
    // A timeout ends only this helper, since ASSERT_TRUE returns from the function it stands in;
    // the calling test is marked failed but goes on.
    static void waitFor(const std::shared_ptr<Outcome>& outcome) {
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return outcome->finished(); }, 30)) << "no completion";
        // Lets work already queued on the main loop run after the final call, so that a surplus
        // completion shows up in the call counts the tests check.
        RunLoop::main().runUntilIdle();
    }
    std::shared_ptr<Outcome> loadAndWait(const std::string& url,
                                         ImageLoadOptions options = ImageLoadOptions::None,
                                         std::shared_ptr<ImageLoader> with = nullptr) {
        auto outcome = load(url, options, with);  // the loader lives until the load ends
        waitFor(outcome);
        return outcome;
    }
    // A listing that fails, for instance because the directory does not exist, reads as an empty
    // list.
    std::vector<std::string> diskFiles() const {
        return FileManager::contentsOfDirectory(kv::ImageCache::defaultDirectory()).valueOr({});
    }

    // Declared before the loader, so it is destroyed after it: the server outlives the fixture's
    // reference to the loader.
    StoreServer store;
    std::shared_ptr<ImageLoader> loader;
};

TEST_F(ImageLoaderTest, DownloadThenMemoryThenDisk) {
    const std::string url = store.urlOf("/pics/a.jpg");
    auto first = loadAndWait(url);
    ASSERT_EQ(first->calls.size(), 1u);
    EXPECT_FALSE(first->last().error);
    EXPECT_EQ(first->last().type, ImageCacheType::None);
    EXPECT_EQ(first->width(), 64);
    const auto size = static_cast<std::int64_t>(jpegOf(64, 48).size());
    // One report in which both numbers are the full size of the file.
    EXPECT_EQ(first->progress, (std::vector<std::pair<std::int64_t, std::int64_t>>{{size, size}}));
    EXPECT_EQ(store.requestCount("/pics/a.jpg"), 1u);
    EXPECT_TRUE(loader->cache().isOnDisk(url));

    // A second load of the same address makes no request.
    auto second = loadAndWait(url);
    EXPECT_EQ(second->last().type, ImageCacheType::Memory);
    // Compares pointers: the memory cache hands out the very object the first load produced, not a
    // second decoding of it.
    EXPECT_EQ(second->last().image, first->last().image);
    EXPECT_TRUE(second->calls.size() == 1 && second->progress.empty());
    EXPECT_EQ(store.requestCount("/pics/a.jpg"), 1u);
    EXPECT_EQ(loader->cachedImage(url), first->last().image);

    // A fresh process (new memory) finds it on disk.
    auto fresh = ImageLoader::create({});
    auto third = loadAndWait(url, ImageLoadOptions::None, fresh);
    EXPECT_EQ(third->last().type, ImageCacheType::Disk);
    EXPECT_EQ(third->width(), 64);
    EXPECT_EQ(store.requestCount("/pics/a.jpg"), 1u);
    // The disk hit also put the picture into the memory of the new loader.
    EXPECT_TRUE(fresh->cachedImage(url));
}

TEST_F(ImageLoaderTest, RefreshCachedShowsTheCacheThenDownloads) {
    const std::string url = store.urlOf("/pics/a.jpg");
    loadAndWait(url);
    // From here the store holds a picture 32 wide while the caches hold one 64 wide, so the width
    // tells which of them a load returned.
    store.putPicture("/pics/a.jpg", jpegOf(32, 32));

    auto refreshed = loadAndWait(url, ImageLoadOptions::RefreshCached);
    EXPECT_EQ(store.requestCount("/pics/a.jpg"), 2u);
    ASSERT_EQ(refreshed->calls.size(), 2u);
    EXPECT_FALSE(refreshed->calls[0].finished);
    EXPECT_EQ(refreshed->calls[0].type, ImageCacheType::Memory);
    EXPECT_TRUE(refreshed->calls[1].finished);
    EXPECT_EQ(refreshed->width(), 32);
    // The new picture replaced the old in both caches.
    EXPECT_EQ(loadAndWait(url)->width(), 32);
    // The load before this one is answered from the first loader's memory; this loader starts with
    // empty memory and so looks at the file on disk.
    EXPECT_EQ(loadAndWait(url, ImageLoadOptions::None, ImageLoader::create({}))->width(), 32);

    // A refresh that fails keeps what the cache had and says why.
    store.answerPath("/pics/a.jpg", ScriptedAnswer::statusCode(500));
    // Two calls again: the cached picture first, then the final call with the error. The width
    // check below reads that final call, so it has to carry the cached picture too.
    auto failed = loadAndWait(url, ImageLoadOptions::RefreshCached);
    ASSERT_TRUE(failed->last().error);
    EXPECT_EQ(failed->width(), 32);
    EXPECT_EQ(failed->calls.size(), 2u);
}

TEST_F(ImageLoaderTest, LoadsOfOneAddressShareOneDownload) {
    const std::string url = store.urlOf("/pics/a.jpg");
    store.hold("/pics/a.jpg");
    auto a = load(url);
    auto b = load(url);
    // Two loads are under way but one request stands at the store. It is held there, so the third
    // load is sure to start before the download can end.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return store.waitingCount("/pics/a.jpg") == 1; }, 30));
    auto c = load(url);
    // Each load looks on disk first: all three join the download before it ends.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return loader->waiterCount(url) == 3; }, 30));
    EXPECT_EQ(loader->downloadCount(), 1u);
    store.release("/pics/a.jpg");
    waitFor(a), waitFor(b), waitFor(c);
    EXPECT_EQ(store.requestCount("/pics/a.jpg"), 1u);
    // Equal pointers: the one download produced one image object, and each waiter received it.
    EXPECT_EQ(a->last().image, b->last().image);
    EXPECT_EQ(c->last().image, a->last().image);
}

TEST_F(ImageLoaderTest, CancelCompletesOnceAndLeavesTheOthers) {
    const std::string url = store.urlOf("/pics/a.jpg");
    store.hold("/pics/a.jpg");
    auto kept = load(url);
    std::shared_ptr<Outcome> cancelled = std::make_shared<Outcome>();
    // Called directly to keep the handle, which load() throws away.
    auto handle =
        loader->loadImage(url, ImageLoadOptions::None, nullptr,
                          [cancelled](auto image, const auto& error, ImageCacheType type, bool finished) {
                              cancelled->calls.push_back({image, error, type, finished});
                          });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return store.waitingCount("/pics/a.jpg") == 1; }, 30));
    handle->cancel();
    // A second cancel must not report again; the call count below stays at one.
    handle->cancel();
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(cancelled->calls.size(), 1u);
    EXPECT_EQ(cancelled->last().error->code, kv::kURLErrorCancelled);
    EXPECT_TRUE(handle->isDone());

    store.release("/pics/a.jpg");
    waitFor(kept);
    EXPECT_EQ(kept->width(), 64);
    // Checked again once the shared download has ended: its result must not reach the load that
    // was cancelled.
    EXPECT_EQ(cancelled->calls.size(), 1u);

    // When the last one waiting cancels, the transfer stops and nothing is cached.
    const std::string other = store.urlOf("/pics/b.jpg");
    store.putPicture("/pics/b.jpg", jpegOf(10, 10));
    store.hold("/pics/b.jpg");
    auto lone = std::make_shared<Outcome>();
    auto loneHandle =
        loader->loadImage(other, ImageLoadOptions::None, nullptr,
                          [lone](auto image, const auto& error, ImageCacheType type, bool finished) {
                              lone->calls.push_back({image, error, type, finished});
                          });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return store.waitingCount("/pics/b.jpg") == 1; }, 30));
    loneHandle->cancel();
    // Read straight after the cancel, before the run loop turns: with no waiter left, the download
    // has to leave the count within cancel() itself.
    EXPECT_EQ(loader->downloadCount(), 0u);
    store.release("/pics/b.jpg");
    waitFor(lone);
    // A cancel is not a failure of the address. If it were marked as one, the next load without
    // RetryFailed would be refused with FailedBefore.
    EXPECT_FALSE(loader->hasFailed(other));
    EXPECT_FALSE(loader->cachedImage(other));
}

TEST_F(ImageLoaderTest, FailedAddressesAreNotAskedAgainUnlessRetried) {
    const std::string url = store.urlOf("/pics/missing.jpg");
    // Nothing was put at this path, so the store answers with an HTTP error, and the loader
    // remembers the address as failed.
    auto first = loadAndWait(url);
    ASSERT_TRUE(first->last().error);
    EXPECT_EQ(first->last().error->domain, kv::kHTTPErrorDomain);
    EXPECT_FALSE(first->last().image);
    EXPECT_TRUE(loader->hasFailed(url));

    auto again = loadAndWait(url);
    // The error now comes from the loader and not from HTTP, and the request count stays at one:
    // the address was refused without asking the store.
    EXPECT_EQ(again->last().error->domain, kv::kImageLoaderErrorDomain);
    EXPECT_EQ(again->last().error->code, static_cast<long>(kv::ImageLoaderErrorCode::FailedBefore));
    EXPECT_EQ(store.requestCount("/pics/missing.jpg"), 1u);

    store.putPicture("/pics/missing.jpg", jpegOf(20, 20));
    auto retried = loadAndWait(url, ImageLoadOptions::RetryFailed);
    EXPECT_EQ(store.requestCount("/pics/missing.jpg"), 2u);
    EXPECT_EQ(retried->width(), 20);
    // A successful retry clears the mark, so later loads need no special option.
    EXPECT_FALSE(loader->hasFailed(url));
}

// Truncated, hostile and wrong answers: an error, and no file in the caches.
TEST_F(ImageLoaderTest, BadPicturesLeaveNothingInTheCaches) {
    const std::string whole = jpegOf(200, 150);
    // 100000 x 100000 is ten thousand million pixels, about 40 GB at 4 bytes each. The loader has
    // to answer with an image error instead of a picture.
    kv::Bytes hugePng = kv::test::makePNG(kv::test::PngSpec(100000, 100000, 8, 6));
    ScriptedAnswer truncated, notAPicture, huge, emptyBody;
    // The first half of a real JPEG: it begins like a good picture and breaks off later.
    truncated.body = whole.substr(0, whole.size() / 2);
    truncated.contentType = "image/jpeg";
    notAPicture.body = "<html>gone</html>";
    huge.body = std::string(hugePng.begin(), hugePng.end());
    huge.contentType = "image/png";
    emptyBody.body = "";
    struct Case {
        const char* path;
        ScriptedAnswer answer;
        // The layer expected to report the problem: the image domain when a body arrived but is no
        // usable picture, the URL domain for a lost connection, the HTTP domain for a bad status.
        const char* domain;
    };
    const std::vector<Case> cases = {
        {"/bad/truncated.jpg", truncated, kv::kImageErrorDomain},
        {"/bad/page.jpg", notAPicture, kv::kImageErrorDomain},
        {"/bad/huge.png", huge, kv::kImageErrorDomain},
        {"/bad/empty.jpg", emptyBody, kv::kImageErrorDomain},
        {"/bad/dropped.jpg", ScriptedAnswer::drop(), kv::kURLErrorDomain},
        {"/bad/error.jpg", ScriptedAnswer::statusCode(500), kv::kHTTPErrorDomain},
    };
    // Each case has an address of its own, so a failure remembered from one cannot answer for the
    // next.
    for (const Case& c : cases) {
        store.answerPath(c.path, c.answer);
        const std::string url = store.urlOf(c.path);
        auto outcome = loadAndWait(url);
        ASSERT_TRUE(outcome->last().error) << c.path;
        EXPECT_EQ(outcome->last().error->domain, c.domain)
            << c.path << ": " << outcome->last().error->localizedDescription;
        EXPECT_FALSE(outcome->last().image);
        EXPECT_FALSE(loader->cachedImage(url));
        EXPECT_FALSE(loader->cache().isOnDisk(url)) << c.path;
    }
    // The checks in the loop ask about known addresses; listing the directory also catches a file
    // left under some other name.
    EXPECT_TRUE(diskFiles().empty());
    EXPECT_EQ(loader->cache().memoryCount(), 0u);
}

TEST_F(ImageLoaderTest, ADamagedDiskCopyIsFetchedAgain) {
    const std::string url = store.urlOf("/pics/a.jpg");
    loadAndWait(url);
    // Overwrites the file at the path the cache itself uses for this address. The first loader
    // still has the picture in memory, so only a new one will read the damaged copy.
    ASSERT_TRUE(FileManager::writeAtomically(loader->cache().diskPath(url), std::string("damaged")).ok());
    auto outcome = loadAndWait(url, ImageLoadOptions::None, ImageLoader::create({}));
    EXPECT_EQ(outcome->width(), 64);
    EXPECT_EQ(outcome->last().type, ImageCacheType::None);
    EXPECT_EQ(store.requestCount("/pics/a.jpg"), 2u);
    // The second download also replaced the damaged file, so what is on disk decodes again.
    EXPECT_EQ(kv::decodeImage(*loader->cache().diskData(url)).ok(), true);
}

TEST_F(ImageLoaderTest, OnlyWebAddressesAreLoaded) {
    // No text, no scheme, two schemes that are not web ones, and a web scheme without a host. Each
    // ends in a single call with BadAddress, before any request is made.
    for (const char* bad : {"", "not an address", "file:///etc/passwd", "ftp://127.0.0.1/a.jpg", "http://"}) {
        auto outcome = loadAndWait(bad);
        ASSERT_EQ(outcome->calls.size(), 1u) << bad;
        EXPECT_EQ(outcome->last().error->domain, kv::kImageLoaderErrorDomain) << bad;
        EXPECT_EQ(outcome->last().error->code, static_cast<long>(kv::ImageLoaderErrorCode::BadAddress));
    }
    EXPECT_TRUE(store.requests().empty());
}

TEST_F(ImageLoaderTest, MemoryCacheKeepsToItsLimit) {
    // Each 64 x 48 picture costs 12288 bytes; room for two.
    kv::ImageLoader::Configuration small;
    // 24576 bytes: two pictures fill it exactly, and the third would bring the total to 36864, so
    // one has to go.
    small.memoryLimit = 2 * 64 * 48 * 4;
    auto tight = ImageLoader::create(small);
    for (const char* name : {"/m/1.jpg", "/m/2.jpg", "/m/3.jpg"}) {
        store.putPicture(name, jpegOf(64, 48));
        // Waits for each load before starting the next, so the order of use is fixed and the first
        // picture is the one to fall out.
        loadAndWait(store.urlOf(name), ImageLoadOptions::None, tight);
    }
    EXPECT_EQ(tight->cache().memoryCount(), 2u);
    EXPECT_FALSE(tight->cachedImage(store.urlOf("/m/1.jpg")));
    EXPECT_TRUE(tight->cachedImage(store.urlOf("/m/3.jpg")));
    // The one that fell out still comes from disk.
    EXPECT_EQ(loadAndWait(store.urlOf("/m/1.jpg"), ImageLoadOptions::None, tight)->last().type,
              ImageCacheType::Disk);
}

}  // namespace

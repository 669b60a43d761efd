// Photo work of the upload and the item photo store on a 12-megapixel photo:
// the upload JPEG through the app's path against plain libjpeg-turbo, a
// thumbnail with and without DCT scaling, and the memory of uploading nine
// such photos through the cloud road against the loopback stores.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/ApiServer.h"
#include "../tests/support/StoreServer.h"
#include "GoalReporter.h"
#include "PhotoLike.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ImageModel.h"
#include "Foundation/NetController.h"
#include "Shell/UserModel.h"
#include "foundation/FileManager.h"
#include "foundation/Memory.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "media/ImageCodec.h"
#include "media/Resample.h"
#include "net/UploadClient.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;  // 12 megapixels
// Four bytes a pixel: 4000 x 3000 x 4 is 48,000,000 bytes, about 45.78 MiB. The upload benchmark
// divides its memory peak by this.
constexpr double kDecodedMiB = kWidth * kHeight * 4 / 1048576.0;

using kv::bench::photoLike;

// The camera file: made once, kept only as JPEG bytes.
const kv::Bytes& cameraJpeg() {
    // Encoded on the first call and then shared. main() makes that call before the benchmarks run,
    // so none of them pays for it.
    static const kv::Bytes jpeg = *kv::encodeJPEG(photoLike(kWidth, kHeight), 0.92);
    return jpeg;
}

kv::ImagePtr decodedPhoto() {
    auto decoded = kv::decodeImage(cameraJpeg());
    // The orientation is handed on with the pixels, which are moved out of the decoded result
    // rather than copied.
    return kv::Image::fromBitmap(std::move(decoded->bitmap), 1, decoded->orientation);
}

// --- The upload JPEG ---------------------------------------------------------------------

void BM_UploadJpeg_AppPath(benchmark::State& state) {
    // Decoded before the loop, so only the work of uploadData() on a ready bitmap is timed.
    const kv::ImagePtr photo = decodedPhoto();
    std::size_t size = 0;
    for (auto _ : state) {
        auto data = kv::ImageModel::uploadData(kv::UploadItem(photo));
        size = data ? data->size() : 0;
        benchmark::DoNotOptimize(data);
    }
    state.counters["KB"] = static_cast<double>(size) / 1024;
}
BENCHMARK(BM_UploadJpeg_AppPath)->Unit(benchmark::kMillisecond);

// The same two encodings straight through turbojpeg on the same pixels.
void BM_UploadJpeg_PlainTurbo(benchmark::State& state) {
    const kv::ImagePtr photo = decodedPhoto();
    const kv::Bitmap& pixels = photo->bitmap();
    tjhandle handle = tjInitCompress();
    std::size_t size = 0;
    for (auto _ : state) {
        // A null buffer with no TJFLAG_NOREALLOC lets turbojpeg allocate the output, so each
        // result must be released with tjFree.
        unsigned char* full = nullptr;
        unsigned long fullSize = 0;
        // The first encoding, at quality 100, is made only for its length, which decides the
        // quality of the second. The stride is passed because a bitmap row may be longer than its
        // pixels.
        tjCompress2(handle, pixels.data(), pixels.width(), pixels.stride(), pixels.height(), TJPF_BGRA, &full,
                    &fullSize, TJSAMP_420, 100, 0);
        tjFree(full);
        // Turns a fraction into turbojpeg's whole-number quality. Adding 0.5 rounds to the
        // nearest: 0.29 * 100 is slightly below 29 in floating point and would otherwise be cut to
        // 28.
        const int quality = static_cast<int>(kv::ImageModel::uploadQualityForLength(fullSize) * 100 + 0.5);
        unsigned char* stored = nullptr;
        unsigned long storedSize = 0;
        tjCompress2(handle, pixels.data(), pixels.width(), pixels.stride(), pixels.height(), TJPF_BGRA,
                    &stored, &storedSize, TJSAMP_420, quality, 0);
        size = storedSize;
        tjFree(stored);
    }
    tjDestroy(handle);
    state.counters["KB"] = static_cast<double>(size) / 1024;
}
BENCHMARK(BM_UploadJpeg_PlainTurbo)->Unit(benchmark::kMillisecond);

// --- The 90 x 90 thumbnail of the photo store -------------------------------------------

void BM_Thumbnail_DctScaled(benchmark::State& state) {
    for (auto _ : state) {
        // The target size lets the decoder shrink while decoding. Even the smallest libjpeg-turbo
        // factor, 1/8, leaves 500 x 375 pixels, so the scaling step is still needed to reach 90 x
        // 90.
        auto decoded = kv::decodeImage(cameraJpeg(), {90, 90});
        benchmark::DoNotOptimize(kv::scaled(decoded->bitmap, 90, 90));
    }
}
BENCHMARK(BM_Thumbnail_DctScaled)->Unit(benchmark::kMillisecond);

void BM_Thumbnail_FullDecode(benchmark::State& state) {
    for (auto _ : state) {
        // With no target size all 12 million pixels are decoded, so the gap to the case above
        // comes from decoding and from scaling a larger source.
        auto decoded = kv::decodeImage(cameraJpeg());
        benchmark::DoNotOptimize(kv::scaled(decoded->bitmap, 90, 90));
    }
}
BENCHMARK(BM_Thumbnail_FullDecode)->Unit(benchmark::kMillisecond);

// --- Uploading nine photos ---------------------------------------------------------------

kv::test::ApiServer* api = nullptr;
// Points to a server on main()'s stack and is set before the benchmarks run, since the nine-photo
// case dereferences it unchecked.
kv::test::StoreServer* store = nullptr;

// Gives the number behind a label that starts a line, in KiB. The label includes its colon; stol
// skips the blanks after it and stops before the unit, so "VmRSS:   1234 kB" gives 1234. The
// result is -1 when no line matches.
long procStatusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    }
    return -1;
}

// Starts a new peak-memory reading (Linux: "5" resets VmHWM to the current RSS).
bool resetPeakRss() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    return static_cast<bool>(out);
}

// Nine photo files, as the photo picker leaves them, uploaded through the
// cloud road; each photo is decoded only when its turn comes.
void BM_UploadNinePhotos_PeakMemory(benchmark::State& state) {
    std::vector<std::string> files;
    for (int i = 0; i < 9; ++i) {
        files.push_back(kv::AppHome::tmp() + "/photo" + std::to_string(i) + ".jpg");
        kv::FileManager::writeAtomically(files.back(), cameraJpeg());
    }
    std::atomic<int> live{0};
    int mostLive = 0;
    double peakDeltaMiB = 0;
    std::size_t stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<kv::UploadItem> items;
        // Built anew each turn, because the upload takes the items by move.
        for (const std::string& file : files) {
            // Counts the photos alive at once.
            items.push_back(kv::UploadItem::deferredImage([file, &live, &mostLive]() -> kv::ImagePtr {
                kv::ImagePtr photo = kv::UploadItem::imageFile(file).image();
                // The count includes the photo just made: with two others still alive, live
                // becomes 3 and mostLive rises to at least 3.
                mostLive = std::max(mostLive, ++live);
                // The returned pointer owns nothing itself; its deleter holds the real photo. When
                // the last holder lets go, the count drops and this reference is released at once.
                // The lambda is mutable so that it can reset its captured copy.
                return kv::ImagePtr(photo.get(), [photo, &live](const kv::Image*) mutable {
                    --live;
                    photo.reset();
                });
            }));
        }
        // The store keeps its list from turn to turn, so only the difference afterwards belongs to
        // this upload.
        const std::size_t before = store->storedObjects().size();
        // Read just before the peak is reset, so the later difference covers only what the upload
        // adds.
        const long baseline = procStatusKiB("VmRSS:");
        const bool reset = resetPeakRss();
        state.ResumeTiming();

        bool done = false;
        kv::Value result;
        kv::ImageModel::uploadQNImages(std::move(items), [&](const kv::Value& r) {
            result = r;
            done = true;
        });
        // The callback writes to done and result, which are locals of this turn, so the main loop
        // is run here until it has been called or the limit is reached.
        kv::RunLoop::main().runUntil([&] { return done; }, 600);

        state.PauseTiming();
        // Without the reset, VmHWM could still hold an earlier peak of the process, so the delta
        // then keeps its old value.
        if (reset) peakDeltaMiB = (procStatusKiB("VmHWM:") - baseline) / 1024.0;
        stored = store->storedObjects().size() - before;
        state.ResumeTiming();
    }
    state.counters["photos_stored"] = static_cast<double>(stored);
    state.counters["most_photos_alive"] = mostLive;
    state.counters["peak_rss_delta_MiB"] = peakDeltaMiB;
    // A rise of 93,750 KiB is 91.55 MiB, which counts as two decoded photos.
    state.counters["peak_in_decoded_photos"] = peakDeltaMiB / kDecodedMiB;
    for (const std::string& file : files) kv::FileManager::removeItem(file);
}
// Fixed at one turn, so the library does not repeat the upload to gather time and the counters
// describe a single batch of nine.
BENCHMARK(BM_UploadNinePhotos_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // As the app's process starts (app/main.cpp), before the loopback servers' threads.
    kv::setUpProcessAllocator();
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char home[] = "/tmp/kovanto-bench-XXXXXX";
    if (!mkdtemp(home)) return 1;
    kv::AppHome::setPath(home);

    // Kept connections, as a service keeps them for a client that sends often.
    kv::test::ApiServer::Options apiOptions;
    apiOptions.keepConnections = true;
    kv::test::ApiServer loopbackApi(apiOptions);
    kv::test::StoreServer::Options storeOptions;
    // The store runs inside this process, so uploads it kept would be counted in the measured
    // memory.
    storeOptions.keepContent = false;
    storeOptions.keepConnections = true;
    kv::test::StoreServer loopbackStore(storeOptions);
    if (!loopbackApi.start() || !loopbackStore.start()) return 1;
    api = &loopbackApi;
    store = &loopbackStore;
    // Addresses are taken only after both servers have started, and set before any benchmark can
    // send a request.
    kv::NetController::setApiBaseAddress(loopbackApi.baseUrl());
    kv::UploadClient::setUploadAddress(loopbackStore.uploadUrl());
    kv::UserModel::sharedUser()->setUserId(std::string("42"));
    kv::UserModel::sharedUser()->setTicket(std::string("bench"));
    loopbackApi.answer(kv::ApiType::UploadToken, kv::test::ScriptedAnswer::envelope(
                                                     kv::Value::dictionary({{"uploadToken", "t"},
                                                                            {"imgserver", "imgserver"},
                                                                            {"dir", "bench"},
                                                                            {"fileName", "photo.jpg"}})));

    cameraJpeg();  // made once, before any timing
    // Goals find their benchmarks and counters by these strings, so a renamed function or counter
    // has to be renamed here too.
    kv::bench::runWithGoals(argc, argv, [](kv::bench::GoalReporter& goals) {
        goals.ratio("upload JPEG, app path / plain libjpeg-turbo (goal <= 1.1)", "BM_UploadJpeg_AppPath",
                    "BM_UploadJpeg_PlainTurbo");
        goals.ratio("thumbnail, full decode / DCT-scaled decode", "BM_Thumbnail_FullDecode", "BM_Thumbnail_DctScaled");
        goals.counter("nine-photo upload, peak memory in decoded photos (goal <= 2)", "BM_UploadNinePhotos_PeakMemory",
                      "peak_in_decoded_photos");
    });
    std::error_code ignored;
    // The error_code overload keeps a failed clean-up from throwing after the results are out.
    std::filesystem::remove_all(home, ignored);
    return 0;
}

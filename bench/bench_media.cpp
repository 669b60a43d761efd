// The photo-upload path (decode a camera JPEG, shrink it, encode it again) and
// the blurs of the side-menu cover and the image category.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "media/BitmapTransform.h"
#include "media/BoxBlur.h"
#include "media/ImageCodec.h"
#include "media/Resample.h"
#include "GoalReporter.h"
#include "PhotoLike.h"

namespace {

using kv::bench::photoLike;

const kv::Bytes& cameraJpeg() {
    static const kv::Bytes jpeg = *kv::encodeJPEG(photoLike(3264, 2448), 0.92);
    return jpeg;
}

void BM_DecodeCameraJpeg(benchmark::State& state) {
    const kv::Bytes& jpeg = cameraJpeg();
    for (auto _ : state) benchmark::DoNotOptimize(kv::decodeImage(jpeg));
    state.SetLabel("3264x2448, " + std::to_string(jpeg.size() / 1024) + " KB");
}
BENCHMARK(BM_DecodeCameraJpeg)->Unit(benchmark::kMillisecond);

// Decode at full size, area-average to 640 wide, encode at the upload quality.
void BM_PhotoUploadFullDecode(benchmark::State& state) {
    const kv::Bytes& jpeg = cameraJpeg();
    for (auto _ : state) {
        auto decoded = kv::decodeImage(jpeg);
        auto small = kv::scaled(decoded->bitmap, 640, 480);
        benchmark::DoNotOptimize(kv::encodeJPEG(*small, 0.8));
    }
}
BENCHMARK(BM_PhotoUploadFullDecode)->Unit(benchmark::kMillisecond);

// The same with the decoder asked for at least 640 x 480 (it decodes at 1/4).
void BM_PhotoUploadReducedDecode(benchmark::State& state) {
    const kv::Bytes& jpeg = cameraJpeg();
    for (auto _ : state) {
        auto decoded = kv::decodeImage(jpeg, {640, 480});
        auto small = kv::scaled(decoded->bitmap, 640, 480);
        benchmark::DoNotOptimize(kv::encodeJPEG(*small, 0.8));
    }
}
BENCHMARK(BM_PhotoUploadReducedDecode)->Unit(benchmark::kMillisecond);

void BM_ScaleCameraPhotoTo640(benchmark::State& state) {
    const kv::Bitmap photo = photoLike(3264, 2448);
    for (auto _ : state) benchmark::DoNotOptimize(kv::scaled(photo, 640, 480));
}
BENCHMARK(BM_ScaleCameraPhotoTo640)->Unit(benchmark::kMillisecond);

void BM_EncodeJpeg640(benchmark::State& state) {
    const kv::Bitmap small = photoLike(640, 480);
    for (auto _ : state) benchmark::DoNotOptimize(kv::encodeJPEG(small, 0.8));
}
BENCHMARK(BM_EncodeJpeg640)->Unit(benchmark::kMillisecond);

// A rendered screen (flat fills, a few lines of detail), as the renderer draws them.
kv::Bitmap screenLike() {
    kv::Bitmap screen(640, 1136, {245, 245, 245, 255});
    screen.fillRect({0, 0, 640, 128}, {232, 58, 22, 255});
    const kv::Bitmap photo = photoLike(600, 40);
    for (int y = 200; y + 40 < 1136; y += 120)
        for (int row = 0; row < 40; ++row)
            std::copy(photo.row(row), photo.row(row) + 600, screen.row(y + row) + 20);
    return screen;
}

// The smallest file, as pictures the app keeps are written.
void BM_EncodePngScreen(benchmark::State& state) {
    const kv::Bitmap screen = screenLike();
    for (auto _ : state) benchmark::DoNotOptimize(kv::encodePNG(screen));
}
BENCHMARK(BM_EncodePngScreen)->Unit(benchmark::kMillisecond);

// As screenshots are written; the file's size beside the time.
void BM_EncodePngScreenshot(benchmark::State& state) {
    const kv::Bitmap screen = screenLike();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto png = kv::encodePNG(screen, kv::PngCompression::Fast);
        bytes = png ? png->size() : 0;
        benchmark::DoNotOptimize(png);
    }
    state.counters["file_KB"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_EncodePngScreenshot)->Unit(benchmark::kMillisecond);

// Turning a portrait camera photo upright.
void BM_OrientCameraPhotoRight(benchmark::State& state) {
    const kv::Bitmap photo = photoLike(3264, 2448);
    for (auto _ : state) benchmark::DoNotOptimize(kv::oriented(photo, kv::ImageOrientation::Right));
}
BENCHMARK(BM_OrientCameraPhotoRight)->Unit(benchmark::kMillisecond);

// One box pass of the image category's blur (kernel 21) on a full screen at scale 2.
void BM_BoxConvolve640x1136(benchmark::State& state) {
    const kv::Bitmap screen = photoLike(640, 1136);
    for (auto _ : state) benchmark::DoNotOptimize(kv::boxConvolve(screen, 21, 21));
}
BENCHMARK(BM_BoxConvolve640x1136)->Unit(benchmark::kMillisecond);

// The whole image-effects blur of the side-menu cover: radius 20, saturation 1.5, tint.
void BM_EffectsBlur640x1136(benchmark::State& state) {
    const kv::Bitmap screen = photoLike(640, 1136);
    for (auto _ : state) benchmark::DoNotOptimize(kv::blurred(screen, 20, 1.5, kv::Rgba8{255, 255, 255, 40}));
}
BENCHMARK(BM_EffectsBlur640x1136)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kv::bench::runWithGoals(argc, argv, [](kv::bench::GoalReporter& goals) {
        goals.milliseconds("one 640 x 1136 screenshot PNG (goal <= 20 ms)", "BM_EncodePngScreenshot");
    });
}

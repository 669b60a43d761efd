// PNG through libpng's simplified API, which turns every colour type and bit
// depth into 8-bit RGBA and reports errors without longjmp reaching our code.
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "media/CodecSupport.h"
#include "media/ImageError.h"

namespace kv {

namespace {

// The libpng format whose bytes in memory make the native 0xAARRGGBB word.
constexpr png_uint_32 kNativeFormat = codec::kLittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

// Frees libpng's state on every path, including the ones libpng already freed.
struct ImageGuard {
    png_image& image;
    ~ImageGuard() { png_image_free(&image); }
};

// True when the chunks, walked by their lengths, reach IEND. libpng stops
// after the pixel data, so a file cut between that and its end would pass.
bool reachesEnd(std::span<const std::uint8_t> data) {
    std::size_t at = 8;  // after the signature
    while (data.size() - at >= 12) {
        const std::size_t length = std::size_t{data[at]} << 24 | std::size_t{data[at + 1]} << 16 |
                                   std::size_t{data[at + 2]} << 8 | data[at + 3];
        if (std::memcmp(data.data() + at + 4, "IEND", 4) == 0) return true;
        if (length > data.size() - at - 12) return false;
        at += 12 + length;
    }
    return false;
}

// The fast encoder writes the file itself with zlib: every row filtered by
// "up" (the difference to the row above, which flat screens turn into runs
// of zeros) and deflated at the lowest level. libpng's simplified writer
// offers no such setting, and its own fast mode is slower than this.
class FastPngWriter {
  public:
    explicit FastPngWriter(Bytes& out) : out_(out) {}
    ~FastPngWriter() {
        if (started_) deflateEnd(&stream_);
    }
    FastPngWriter(const FastPngWriter&) = delete;
    FastPngWriter& operator=(const FastPngWriter&) = delete;

    bool write(const Bitmap& bitmap) {
        static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        out_.insert(out_.end(), std::begin(kSignature), std::end(kSignature));
        std::uint8_t header[13] = {};
        putWord(header, static_cast<std::uint32_t>(bitmap.width()));
        putWord(header + 4, static_cast<std::uint32_t>(bitmap.height()));
        header[8] = 8;  // bits a channel
        header[9] = 6;  // RGBA; compression, filter and interlace methods stay 0
        chunk("IHDR", header, sizeof header);

        if (deflateInit2(&stream_, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
        started_ = true;
        const std::size_t width = static_cast<std::size_t>(bitmap.width());
        std::vector<std::uint32_t> straight(width);
        std::vector<std::uint8_t> previous(width * 4, 0), current(width * 4), filtered(1 + width * 4);
        filtered[0] = 2;  // "up"
        for (int y = 0; y < bitmap.height(); ++y) {
            codec::unpremultiply(bitmap.row(y), straight.data(), width);
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint32_t p = straight[x];
                std::uint8_t* bytes = &current[x * 4];
                bytes[0] = static_cast<std::uint8_t>(p >> 16);
                bytes[1] = static_cast<std::uint8_t>(p >> 8);
                bytes[2] = static_cast<std::uint8_t>(p);
                bytes[3] = static_cast<std::uint8_t>(p >> 24);
            }
            for (std::size_t i = 0; i < current.size(); ++i)
                filtered[1 + i] = static_cast<std::uint8_t>(current[i] - previous[i]);
            if (!deflateSome(filtered.data(), filtered.size(), Z_NO_FLUSH)) return false;
            previous.swap(current);
        }
        if (!deflateSome(nullptr, 0, Z_FINISH)) return false;
        chunk("IEND", nullptr, 0);
        return true;
    }

  private:
    static void putWord(std::uint8_t* at, std::uint32_t v) {
        at[0] = static_cast<std::uint8_t>(v >> 24);
        at[1] = static_cast<std::uint8_t>(v >> 16);
        at[2] = static_cast<std::uint8_t>(v >> 8);
        at[3] = static_cast<std::uint8_t>(v);
    }

    void chunk(const char* type, const std::uint8_t* data, std::size_t length) {
        std::uint8_t word[4];
        putWord(word, static_cast<std::uint32_t>(length));
        out_.insert(out_.end(), word, word + 4);
        const std::size_t typeAt = out_.size();
        out_.insert(out_.end(), type, type + 4);
        if (length) out_.insert(out_.end(), data, data + length);
        const uLong crc = crc32(0L, out_.data() + typeAt, static_cast<uInt>(4 + length));
        putWord(word, static_cast<std::uint32_t>(crc));
        out_.insert(out_.end(), word, word + 4);
    }

    // Feeds bytes to deflate, writing an IDAT chunk each time its buffer fills
    // (and the rest at the finish).
    bool deflateSome(std::uint8_t* data, std::size_t length, int flush) {
        stream_.next_in = data;
        stream_.avail_in = static_cast<uInt>(length);
        for (;;) {
            stream_.next_out = buffer_ + held_;
            stream_.avail_out = static_cast<uInt>(sizeof buffer_ - held_);
            const int result = deflate(&stream_, flush);
            if (result == Z_STREAM_ERROR) return false;
            held_ = sizeof buffer_ - stream_.avail_out;
            if (held_ == sizeof buffer_ || (result == Z_STREAM_END && held_)) {
                chunk("IDAT", buffer_, held_);
                held_ = 0;
            }
            if (result == Z_STREAM_END) return true;
            if (flush == Z_NO_FLUSH && stream_.avail_in == 0 && stream_.avail_out != 0) return true;
        }
    }

    Bytes& out_;
    z_stream stream_{};
    bool started_ = false;
    std::uint8_t buffer_[64 * 1024];
    std::size_t held_ = 0;
};

}  // namespace

namespace codec {

Result<DecodedImage> decodePNG(std::span<const std::uint8_t> data) {
    if (data.size() < 8 || !reachesEnd(data))
        return imageError(ImageErrorCode::CorruptData, "PNG data ends before its end chunk");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ImageGuard guard{image};
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
        return imageError(ImageErrorCode::CorruptData, std::string("bad PNG: ") + image.message);
    if (!bitmapSizeAllowed(image.width, image.height))
        return imageError(ImageErrorCode::TooLarge, "PNG of " + std::to_string(image.width) + " x " +
                                                        std::to_string(image.height) + " is too large");
    // 16-bit files without colour information are taken as sRGB, as viewers do,
    // rather than libpng's default of linear light.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    image.format = kNativeFormat;

    DecodedImage decoded;
    decoded.bitmap = Bitmap(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, decoded.bitmap.data(), decoded.bitmap.stride(), nullptr))
        return imageError(ImageErrorCode::CorruptData, std::string("cannot decode PNG: ") + image.message);
    codec::premultiply(decoded.bitmap.pixels(),
                       static_cast<std::size_t>(decoded.bitmap.width()) * decoded.bitmap.height());
    return decoded;
}

}  // namespace codec

Result<Bytes> encodePNG(const Bitmap& bitmap) {
    return encodePNG(bitmap, PngCompression::Small);
}

Result<Bytes> encodePNG(const Bitmap& bitmap, PngCompression compression) {
    if (bitmap.empty()) return imageError(ImageErrorCode::InvalidArgument, "cannot encode an empty bitmap");
    try {
        if (compression == PngCompression::Fast) {
            Bytes out;
            auto writer = std::make_unique<FastPngWriter>(out);
            if (!writer->write(bitmap)) return imageError(ImageErrorCode::EncodeFailed, "cannot compress PNG data");
            return out;
        }
        const std::size_t count = static_cast<std::size_t>(bitmap.width()) * bitmap.height();
        const std::uint32_t* source = bitmap.pixels();
        std::unique_ptr<std::uint32_t[]> straight;
        if (!bitmap.isOpaque()) {
            straight.reset(new std::uint32_t[count]);
            codec::unpremultiply(bitmap.pixels(), straight.get(), count);
            source = straight.get();
        }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(bitmap.width());
        image.height = static_cast<png_uint_32>(bitmap.height());
        image.format = kNativeFormat;
        ImageGuard guard{image};
        // One compression pass into a buffer that cannot be too small; pages of
        // it that are never written are never touched.
        png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
        std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size]);
        if (!png_image_write_to_memory(&image, buffer.get(), &size, 0, source, bitmap.stride(), nullptr))
            return imageError(ImageErrorCode::EncodeFailed,
                              std::string("cannot encode PNG: ") + image.message);
        return Bytes(buffer.get(), buffer.get() + size);
    } catch (const std::bad_alloc&) {
        return imageError(ImageErrorCode::EncodeFailed, "out of memory encoding PNG");
    }
}

}  // namespace kv

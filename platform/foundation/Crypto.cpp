/*
 * Computes digests through OpenSSL, writes bytes as hex and Base64, reads Base64 back, and draws
 * random values. The overloads for bytes and for text meet in the same helpers. uuidString and
 * randomUInt32 take their bytes from fillRandom, and randomUniform builds on randomUInt32, so one
 * seed makes all three repeatable. The seeded generator is shared state, and a single mutex guards
 * its use, seeding and removal.
 */
#include "foundation/Crypto.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>

namespace kv {
namespace {

// Gives empty Bytes when OpenSSL reports failure, which the hex functions turn into an empty text.
// The buffer has room for the longest digest; length says how much of it was written.
Bytes digest(const EVP_MD* md, const std::uint8_t* data, std::size_t size) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
    unsigned int length = 0;
    if (EVP_Digest(data, size, out.data(), &length, md, nullptr) != 1) return {};
    return Bytes(out.begin(), out.begin() + length);
}

// Only a view of the same memory: it lives as long as the text does, and callers pass the size
// along because the text need not end in a null.
const std::uint8_t* bytesOf(std::string_view text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string encode(const std::uint8_t* data, std::size_t size) {
    std::string out;
    // Rounds up to whole groups of four characters: 4 bytes need 8.
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    // One or two bytes are left over; they sit at the top of the 24 bits and the gap is filled
    // with "=". "Ma" is 0x4D6100, sextets 19, 22 and 4, so "TWE=".
    if (std::size_t rest = size - i; rest > 0) {
        std::uint32_t n = data[i] << 16;
        if (rest == 2) n |= data[i + 1] << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The place of a character in kAlphabet, or -1 when it is not there. "=" also gives -1, so
// base64Decode has to skip it first.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// The random source: the system's unless a test seeded the repeatable generator.
struct RandomSource {
    // Held for a whole fill, so that two threads never use the generator at once or mix their
    // draws within one request.
    std::mutex mutex;
    std::optional<std::mt19937> seeded;
};

RandomSource& randomSource() {
    static RandomSource source;
    return source;
}

void fillRandom(std::uint8_t* out, std::size_t size) {
    RandomSource& source = randomSource();
    std::lock_guard lock(source.mutex);
    if (source.seeded) {
        // One generator step per byte, so the sequence a test sees depends on how many bytes were
        // drawn before: 16 for a UUID, 4 for a randomUInt32.
        for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>((*source.seeded)() & 0xFF);
        return;
    }
    // The kernel's generator: OpenSSL's would read its configuration and seed
    // itself first, on the main thread at launch (the first random id).
    std::size_t filled = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal; both go round
    // again for the rest.
    while (filled < size) {
        const ssize_t got = getrandom(out + filled, size - filled, 0);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    // Keeps what the kernel did deliver and fills only the remainder. The lock taken above also
    // covers the static generator.
    if (filled < size) {
        // The system generator failing is not expected; never hand out zeros.
        static std::mt19937 fallback{std::random_device{}()};
        for (std::size_t i = filled; i < size; ++i) out[i] = static_cast<std::uint8_t>(fallback() & 0xFF);
    }
}

}  // namespace

std::string hexString(const Bytes& data) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (std::uint8_t b : data) {
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    }
    return out;
}

std::string md5Hex(const Bytes& data) {
    return hexString(digest(EVP_md5(), data.data(), data.size()));
}
std::string md5Hex(std::string_view text) {
    return hexString(digest(EVP_md5(), bytesOf(text), text.size()));
}

Bytes sha1(const Bytes& data) {
    return digest(EVP_sha1(), data.data(), data.size());
}
Bytes sha1(std::string_view text) {
    return digest(EVP_sha1(), bytesOf(text), text.size());
}
std::string sha1Hex(const Bytes& data) {
    return hexString(sha1(data));
}
std::string sha1Hex(std::string_view text) {
    return hexString(sha1(text));
}

std::string base64Encode(const Bytes& data) {
    return encode(data.data(), data.size());
}
std::string base64Encode(std::string_view text) {
    return encode(bytesOf(text), text.size());
}

std::optional<Bytes> base64Decode(std::string_view text) {
    Bytes out;
    out.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t buffer = 0;
    int held = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '=') continue;
        int v = sextet(c);
        if (v < 0) return std::nullopt;
        buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
        if (++held == 4) {
            out.push_back(static_cast<std::uint8_t>(buffer >> 16));
            out.push_back(static_cast<std::uint8_t>(buffer >> 8));
            out.push_back(static_cast<std::uint8_t>(buffer));
            buffer = 0;
            held = 0;
        }
    }
    // A lone character holds 6 bits, too few for a byte.
    if (held == 1) return std::nullopt;
    // Two characters hold 12 bits, of which the low 4 are filler: "TQ" is 19 * 64 + 16 = 1232, and
    // 1232 >> 4 is 77, "M".
    if (held == 2) out.push_back(static_cast<std::uint8_t>(buffer >> 4));
    // Three characters hold 18 bits: two bytes and 2 bits of filler.
    if (held == 3) {
        out.push_back(static_cast<std::uint8_t>(buffer >> 10));
        out.push_back(static_cast<std::uint8_t>(buffer >> 2));
    }
    return out;
}

std::string uuidString() {
    std::array<std::uint8_t, 16> b{};
    fillRandom(b.data(), b.size());
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // 32 hex digits, 4 hyphens and the closing null.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

std::uint32_t randomUInt32() {
    std::uint8_t b[4];
    fillRandom(b, sizeof b);
    // Put together by shifts, so a seeded run gives the same numbers whatever the machine's byte
    // order.
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

std::uint32_t randomUniform(std::uint32_t upperBound) {
    // Also keeps the remainder below from dividing by zero; no random bytes are used up.
    if (upperBound < 2) return 0;
    // Reject the low values that would make some results more likely: the
    // accepted range is a whole multiple of upperBound.
    std::uint32_t threshold = (0u - upperBound) % upperBound;
    // For upperBound 6 the threshold is 4, which leaves 4,294,967,292 accepted values, exactly
    // 715,827,882 for each result. The threshold is below upperBound, so a retry is rare for small
    // bounds.
    for (;;) {
        std::uint32_t r = randomUInt32();
        if (r >= threshold) return r % upperBound;
    }
}

void seedRandom(std::uint32_t seed) {
    RandomSource& source = randomSource();
    std::lock_guard lock(source.mutex);
    // Starts the sequence afresh, even when the same seed is already in force.
    source.seeded.emplace(seed);
}

void unseedRandom() {
    RandomSource& source = randomSource();
    std::lock_guard lock(source.mutex);
    source.seeded.reset();
}

}  // namespace kv

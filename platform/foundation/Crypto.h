// Hashing and identifiers: MD5 and SHA-1 digests, Base64, UUID texts and
// random numbers that a test can make repeatable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace kv {

// 32 lower-case hex digits.
std::string md5Hex(const Bytes& data);
std::string md5Hex(std::string_view text);  // of the UTF-8 bytes

// The 20-byte digest, and as 40 lower-case hex digits.
Bytes sha1(const Bytes& data);
Bytes sha1(std::string_view text);
std::string sha1Hex(const Bytes& data);
std::string sha1Hex(std::string_view text);

// Lower-case hex of any bytes.
std::string hexString(const Bytes& data);

// RFC 4648, standard alphabet, "=" padding, no line breaks.
std::string base64Encode(const Bytes& data);
std::string base64Encode(std::string_view text);
// Blanks, line breaks and "=" are skipped; any other character outside the
// alphabet, or a single character left over at the end, gives nothing. An
// empty text gives empty data.
std::optional<Bytes> base64Decode(std::string_view text);

// A new random (version 4) UUID, upper-case "8-4-4-4-12" as the platform prints it.
std::string uuidString();

// Random numbers: from the system's secure generator, or, after seedRandom,
// from a seeded generator so a test sees the same sequence on every run.
std::uint32_t randomUInt32();
// Uniform in [0, upperBound) without modulo bias; 0 when upperBound < 2.
std::uint32_t randomUniform(std::uint32_t upperBound);
void seedRandom(std::uint32_t seed);
// Back to the system's generator.
void unseedRandom();

}  // namespace kv

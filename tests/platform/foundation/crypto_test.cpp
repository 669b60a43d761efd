/*
 * Checks the hashing, Base64 and random helpers against fixed expectations. Digests and encodings
 * are compared with published vectors, and decoding is also tried on damaged text, where an empty
 * optional means refusal and is kept apart from an empty result. The random tests share one
 * process-wide generator: they seed it when they need a repeatable sequence, and their fixture
 * removes the seed afterwards so that no order between tests matters.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/Crypto.h"

namespace {

using kv::Bytes;

// Takes the length from the view, so zero bytes inside it would be kept. A plain C string passed
// in still ends at its first zero.
Bytes bytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

TEST(CryptoTest, DigestsMatchKnownVectors) {
    struct Case {
        std::string input;
        const char* md5;
        const char* sha1;
    };
    // The long row is 56 bytes. Padding needs a marker byte and an 8-byte length, and 56 + 1 + 8 =
    // 65 exceeds the 64-byte block, so it forces a second block. The Chinese row is hashed as its
    // 6 UTF-8 bytes.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07", "7be2d2d20c106eee0836c9bc2b939890a78e8fb3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kv::md5Hex(c.input), c.md5) << c.input;
        // The text and byte overloads must agree, so each input runs through both.
        EXPECT_EQ(kv::md5Hex(bytes(c.input)), c.md5) << c.input;
        EXPECT_EQ(kv::sha1Hex(c.input), c.sha1) << c.input;
        EXPECT_EQ(kv::sha1(bytes(c.input)).size(), 20u);
        EXPECT_EQ(kv::hexString(kv::sha1(c.input)), c.sha1) << c.input;
    }
}

TEST(CryptoTest, Base64MatchesRfc4648AndRoundTrips) {
    struct Case {
        const char* plain;
        const char* encoded;
    };
    // The rows cover the three possible remainders: "f" leaves 1 byte and gets "==", "fo" leaves 2
    // and gets "=", "foo" fills a group of 3. The last row is 3 + 3 + 4 = 10 bytes, again one over
    // a multiple of 3.
    const Case cases[] = {{"", ""},
                          {"f", "Zg=="},
                          {"fo", "Zm8="},
                          {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="},
                          {"fooba", "Zm9vYmE="},
                          {"foobar", "Zm9vYmFy"},
                          {"中文😀", "5Lit5paH8J+YgA=="}};
    for (const Case& c : cases) {
        EXPECT_EQ(kv::base64Encode(std::string_view(c.plain)), c.encoded);
        auto decoded = kv::base64Decode(c.encoded);
        ASSERT_TRUE(decoded.has_value()) << c.encoded;
        EXPECT_EQ(*decoded, bytes(c.plain)) << c.encoded;
    }
    // Every byte value goes through once, including zero and those above 127, which the text rows
    // cannot all cover. As 256 = 85 * 3 + 1, the encoding also ends in padding.
    Bytes all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
    EXPECT_EQ(kv::base64Decode(kv::base64Encode(all)), all);
}

TEST(CryptoTest, Base64DecodingSkipsBlanksAndRefusesOtherCharacters) {
    struct Case {
        const char* what;
        const char* input;
        std::optional<std::string> expected;
    };
    // Missing padding is accepted because "Yg" still holds a full byte. One character left over,
    // as in "Zm9vY", carries just 6 bits and cannot form a byte, so it is refused.
    const Case cases[] = {
        {"line breaks and blanks", "Zm9v\r\nYm Fy\n", "foobar"},
        {"padding left out", "Zm9vYg", "foob"},
        {"padding with blanks", " Zg = = ", "f"},
        {"empty text", "", ""},
        {"only blanks", " \n\t", ""},
        {"character outside the alphabet", "Zm9v!mFy", std::nullopt},
        {"URL-safe alphabet", "Zm9v_-", std::nullopt},
        {"one character left over", "Zm9vY", std::nullopt},
        {"a single character", "Z", std::nullopt},
        {"non-ASCII", "Zm9v中", std::nullopt},
    };
    for (const Case& c : cases) {
        auto decoded = kv::base64Decode(c.input);
        if (!c.expected) {
            EXPECT_FALSE(decoded.has_value()) << c.what;
        } else {
            ASSERT_TRUE(decoded.has_value()) << c.what;
            EXPECT_EQ(*decoded, bytes(*c.expected)) << c.what;
        }
    }
}

class RandomTest : public ::testing::Test {
  protected:
    // Runs even after a failed assertion, so a fixed seed does not leak into later tests.
    void TearDown() override { kv::unseedRandom(); }
};

// "XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX": upper-case hex, version 4, Y one of 8 9 A B.
bool isUuidV4(const std::string& s) {
    // The length is settled first; the indexing of positions 14 and 19 at the end relies on it.
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        bool hex = (s[i] >= '0' && s[i] <= '9') || (s[i] >= 'A' && s[i] <= 'F');
        if (dash ? s[i] != '-' : !hex) return false;
    }
    return s[14] == '4' && std::string("89AB").find(s[19]) != std::string::npos;
}

TEST_F(RandomTest, UuidsAreUpperCaseVersion4AndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string uuid = kv::uuidString();
        EXPECT_TRUE(isUuidV4(uuid)) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST_F(RandomTest, ASeedMakesTheSequenceRepeatable) {
    // Mixes plain words, a bounded draw and a UUID, so comparing two results shows that all three
    // come from the seeded generator.
    auto draw = [] {
        std::vector<std::uint32_t> out;
        for (int i = 0; i < 8; ++i) out.push_back(kv::randomUInt32());
        out.push_back(kv::randomUniform(1000));
        return std::make_pair(out, kv::uuidString());
    };
    kv::seedRandom(7);
    auto first = draw();
    kv::seedRandom(7);
    EXPECT_EQ(draw(), first);
    kv::seedRandom(8);
    EXPECT_NE(draw().first, first.first);
    kv::unseedRandom();
    EXPECT_NE(draw().first, first.first);
}

TEST_F(RandomTest, UniformStaysInRangeWithoutModuloBias) {
    kv::seedRandom(2024);
    // A bound of 0 leaves no valid result; the function returns 0 for it rather than dividing by
    // zero.
    EXPECT_EQ(kv::randomUniform(0), 0u);
    EXPECT_EQ(kv::randomUniform(1), 0u);
    std::array<int, 3> counts{};
    for (int i = 0; i < 30000; ++i) {
        std::uint32_t r = kv::randomUniform(3);
        ASSERT_LT(r, 3u);
        ++counts[r];
    }
    // Each count has a standard deviation of about 82 (the root of 30000 * 1/3 * 2/3), so 600 is a
    // wide margin, and the seed keeps the outcome the same on every run.
    for (int c : counts) EXPECT_NEAR(c, 10000, 600);
    // Just above half the 32-bit range: plain modulo would give the lower half
    // of results twice the chance of the upper half.
    const std::uint32_t bound = 0x80000001u;
    int low = 0;
    for (int i = 0; i < 20000; ++i) {
        if (kv::randomUniform(bound) < bound / 2) ++low;
    }
    EXPECT_NEAR(low, 10000, 600);
}

}  // namespace

// Streams recorded from Prosody, mutated with a fixed seed and fed in random
// chunks: the parser never crashes (the sanitizers watch), never hands out an
// element after an error, and parses every mutation alike however it is cut.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "chat/XMPPParser.h"

namespace kv {
namespace {

std::string readFile(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as recorded, with no translation of line ends.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The recordings are the chat stream fuzz target's seeds; the crash
// reproducers kept beside them are not whole streams.
std::vector<std::string> recordings() {
    std::vector<std::string> out;
    const std::filesystem::path dir = std::filesystem::path(KV_SOURCE_DIR) / "fuzz/corpus/chat_stream";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("prosody-") && entry.path().extension() == ".xml")
            out.push_back(readFile(entry.path()));
    }
    return out;
}

// Makes one to four edits at random places. Each place is below the current size, so indexing,
// erasing and inserting stay in range, and the loop stops once the string is empty because there
// would be no place left to draw.
std::string mutate(std::string s, std::mt19937& rng) {
    static const std::vector<std::string> pieces = {"<",  ">",   "&",          "&amp;",       "&lol;", "<!--",
                                                    "-->", "<?x", "<!DOCTYPE a>", "]]>",       "\xff",  "\xe4\xbd",
                                                    "</",  "='",  "<![CDATA[",    "xmlns:a='b'", "\0",    "/>"};
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < edits && !s.empty(); ++i) {
        const std::size_t at = rng() % s.size();
        switch (rng() % 5) {
            case 0: s[at] = static_cast<char>(rng() % 256); break;
            case 1: s.erase(at, 1 + rng() % 8); break;
            case 2: s.insert(at, pieces[rng() % pieces.size()]); break;
            // Repeats up to 39 bytes in place, which can double a tag or part of one; substr stops
            // at the end of the string.
            case 3: s.insert(at, s.substr(at, rng() % 40)); break;
            // Cuts the stream off here. At place 0 this empties it, which ends the loop.
            case 4: s.resize(at); break;
        }
    }
    return s;
}

// Events as text, to compare two parses.
std::vector<std::string> parse(const std::string& bytes, std::mt19937* chunking) {
    // With no generator the bytes go in as one chunk; with one, in chunks of 1 to 64 bytes, the
    // last shortened to what is left. For 100 bytes and draws giving 64 and 50, the feeds are 64
    // and 36.
    XMPPParser parser;
    std::vector<std::string> out;
    // Kept outside the loop, so that an event in a later chunk is caught as well as one in the
    // same batch as the error.
    bool failed = false;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t n = chunking ? 1 + (*chunking)() % 64 : bytes.size();
        for (const auto& e : parser.feed(bytes.data() + at, std::min(n, bytes.size() - at))) {
            EXPECT_FALSE(failed) << "an event after the error";
            switch (e.kind) {
                case XMPPParserEvent::Kind::StreamOpened: out.push_back("open"); break;
                case XMPPParserEvent::Kind::Element: out.push_back(e.element->XMLString()); break;
                case XMPPParserEvent::Kind::StreamClosed: out.push_back("close"); break;
                case XMPPParserEvent::Kind::Error:
                    out.push_back("error");
                    failed = true;
                    break;
            }
        }
        at += n;
    }
    return out;
}

TEST(ChatParserMutations, RecordedStreamsParseWholeAndMutatedAlikeInAnyChunks) {
    const auto streams = recordings();
    // Without this, an empty or nearly empty folder would let the loop below pass having tested
    // little or nothing.
    ASSERT_GE(streams.size(), 3u);
    // One generator picks both the edits and the chunk sizes, so an added or removed draw changes
    // every mutation after it.
    std::mt19937 rng(20261212);
    for (const auto& stream : streams) {
        const auto whole = parse(stream, nullptr);
        ASSERT_FALSE(whole.empty());
        EXPECT_EQ(std::count(whole.begin(), whole.end(), "error"), 0);
        EXPECT_EQ(parse(stream, &rng), whole);
        for (int i = 0; i < 300; ++i) {
            const std::string mutated = mutate(stream, rng);
            const auto once = parse(mutated, nullptr);
            // A failure prints at most the last 300 bytes of the mutated stream.
            ASSERT_EQ(parse(mutated, &rng), once) << "mutation " << i << ": " << mutated.substr(mutated.size() > 300 ? mutated.size() - 300 : 0);
        }
    }
}

}  // namespace
}  // namespace kv

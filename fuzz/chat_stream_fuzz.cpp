// What a chat server sends: the stream parser, fed the bytes whole, one at a
// time and in chunks whose sizes the input decides, must hand out the same
// events every way (an element is never read differently because of where a
// read ended), nothing after an error, and never crash. Where the bytes stop
// short, one way may have gone further than another (libxml2 finds some
// faults only once a tag is complete), so one list of events must begin the
// other.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "chat/XMPPParser.h"

namespace {

// Chunk sizes: 0 feeds everything at once; otherwise the next size comes
// from a small generator seeded with `seed`, 1 to `largest` bytes.
std::vector<std::string> eventsOf(const std::uint8_t* data, std::size_t size, std::uint32_t seed,
                                  std::size_t largest) {
    kv::XMPPParser parser;
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < size) {
        std::size_t n = size - at;
        if (largest > 0) {
            seed = seed * 1664525u + 1013904223u;
            n = std::min(n, 1 + (seed >> 16) % largest);
        }
        for (const kv::XMPPParserEvent& event : parser.feed(reinterpret_cast<const char*>(data) + at, n)) {
            if (!out.empty() && out.back() == "error") std::abort();  // nothing after an error
            switch (event.kind) {
                case kv::XMPPParserEvent::Kind::StreamOpened: out.push_back("open"); break;
                case kv::XMPPParserEvent::Kind::Element: out.push_back(event.element->XMLString()); break;
                case kv::XMPPParserEvent::Kind::StreamClosed: out.push_back("close"); break;
                case kv::XMPPParserEvent::Kind::Error: out.push_back("error"); break;
            }
        }
        at += n;
    }
    return out;
}

// One list is the beginning of the other.
bool agree(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kv::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> whole = eventsOf(data, size, 0, 0);
    if (!agree(eventsOf(data, size, 0, 1), whole)) std::abort();
    if (!agree(eventsOf(data, size, static_cast<std::uint32_t>(size), 64), whole)) std::abort();
    return 0;
}

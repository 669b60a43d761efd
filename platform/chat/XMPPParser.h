// The chat stream's incremental parser on libxml2's push parser. Bytes come
// in chunks cut anywhere (a chunk may end inside a character or a tag); out
// come events: the stream opened (its attributes), a whole top-level element,
// the stream closed, or an error that ends the stream.
//
// Only the restricted XML a chat stream may carry is accepted: a DTD, a
// comment, a processing instruction or an entity other than the five
// predefined ones ends the stream as not well-formed. Entities are never
// substituted from declarations and nothing is loaded from the network.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "chat/XMLElement.h"

namespace kv {

struct XMPPParserEvent {
    enum class Kind { StreamOpened, Element, StreamClosed, Error };
    Kind kind;
    XMLElementPtr element;  // StreamOpened: the stream element (attributes only); Element: the element
    std::string error;      // Error: what was wrong
};

class XMPPParser {
  public:
    // Limits that keep a hostile server from exhausting memory.
    static constexpr int kMaxDepth = 64;
    static constexpr std::size_t kMaxElementBytes = 1 << 20;

    XMPPParser();
    ~XMPPParser();
    XMPPParser(const XMPPParser&) = delete;
    XMPPParser& operator=(const XMPPParser&) = delete;

    // Parses the chunk and returns the events it completed. After an error
    // the parser stays failed and returns nothing more until reset.
    std::vector<XMPPParserEvent> feed(const char* data, std::size_t size);
    std::vector<XMPPParserEvent> feed(const std::string& data) { return feed(data.data(), data.size()); }

    // A fresh parser for a restarted stream (after TLS and authentication).
    void reset();
    bool failed() const;

    struct State;

  private:
    std::unique_ptr<State> state_;
};

}  // namespace kv

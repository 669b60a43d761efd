#include "chat/XMPPParser.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/entities.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace kv {

struct XMPPParser::State {
    xmlParserCtxtPtr ctxt = nullptr;
    xmlSAXHandler sax{};
    std::vector<XMPPParserEvent> events;
    std::vector<XMLElementPtr> stack;  // open elements below the stream element
    int depth = 0;                     // 1 inside the stream element
    std::size_t elementBytes = 0;
    bool failed = false;
    // UTF-8 checked across chunks: continuation bytes still due, and the
    // range the next one must fall in (overlong forms, surrogates and values
    // above U+10FFFF are refused).
    int utf8Need = 0;
    unsigned char utf8Low = 0x80, utf8High = 0xBF;

    // How many bytes of the chunk are good UTF-8 holding only characters XML
    // allows so far (all of them, or up to the first bad byte). A control
    // character is refused here too: libxml2 notices one inside a tag or not
    // depending on where the chunk ended.
    std::size_t validText(const char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            // Stanzas are mostly plain ASCII: eight bytes at a time while
            // none is above 0x7F or below 0x20.
            while (utf8Need == 0 && size - i >= 8) {
                std::uint64_t word;
                std::memcpy(&word, data + i, 8);
                constexpr std::uint64_t kHigh = 0x8080808080808080ull;
                if ((word & kHigh) != 0 || ((word - 0x2020202020202020ull) & ~word & kHigh) != 0) break;
                i += 8;
            }
            if (i == size) break;
            const auto c = static_cast<unsigned char>(data[i]);
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return i;
            if (utf8Need > 0) {
                if (c < utf8Low || c > utf8High) return i;
                --utf8Need;
                utf8Low = 0x80;
                utf8High = 0xBF;
                continue;
            }
            if (c < 0x80) continue;
            if (c >= 0xC2 && c <= 0xDF) utf8Need = 1;
            else if (c == 0xE0) utf8Need = 2, utf8Low = 0xA0;
            else if (c == 0xED) utf8Need = 2, utf8High = 0x9F;
            else if (c >= 0xE1 && c <= 0xEF) utf8Need = 2;
            else if (c == 0xF0) utf8Need = 3, utf8Low = 0x90;
            else if (c >= 0xF1 && c <= 0xF3) utf8Need = 3;
            else if (c == 0xF4) utf8Need = 3, utf8High = 0x8F;
            else return i;
        }
        return size;
    }

    void fail(std::string why) {
        if (failed) return;
        failed = true;
        events.push_back({XMPPParserEvent::Kind::Error, nullptr, std::move(why)});
        if (ctxt) xmlStopParser(ctxt);
    }

    void create();
    void destroy() {
        if (ctxt) {
            if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
            xmlFreeParserCtxt(ctxt);
        }
        ctxt = nullptr;
    }
};

namespace {

using State = XMPPParser::State;

State& st(void* ctx) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    return *static_cast<State*>(ctxt->_private);
}

std::string str(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

void onStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* URI,
                    int, const xmlChar**, int nbAttributes, int, const xmlChar** attributes) {
    State& s = st(ctx);
    if (s.failed) return;
    auto e = XMLElement::elementWithName(str(localname), str(URI));
    e->reserveAttributes(static_cast<std::size_t>(nbAttributes));
    for (int i = 0; i < nbAttributes; ++i) {
        const xmlChar** a = attributes + i * 5;
        std::string name;
        if (a[1]) name.append(reinterpret_cast<const char*>(a[1])).append(":");  // prefixed (xml:lang)
        name.append(reinterpret_cast<const char*>(a[0]));
        e->addAttribute(std::move(name), std::string(reinterpret_cast<const char*>(a[3]), a[4] - a[3]));
    }
    if (s.depth == 0) {
        if (e->name() != "stream" || e->xmlns() != "http://etherx.jabber.org/streams") {
            s.fail("the stream does not start with a stream element");
            return;
        }
        (void)prefix;
        s.depth = 1;
        s.events.push_back({XMPPParserEvent::Kind::StreamOpened, std::move(e), {}});
        return;
    }
    if (++s.depth > XMPPParser::kMaxDepth) {
        s.fail("elements nest too deeply");
        return;
    }
    if (s.stack.empty()) s.elementBytes = 0;
    s.elementBytes += 64;
    if (!s.stack.empty()) s.stack.back()->addChild(e);
    // Moved, not copied: each copy of a shared pointer is an atomic count.
    s.stack.push_back(std::move(e));
}

void onEndElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    State& s = st(ctx);
    if (s.failed) return;
    if (s.depth == 1) {
        s.depth = 0;
        s.events.push_back({XMPPParserEvent::Kind::StreamClosed, nullptr, {}});
        return;
    }
    --s.depth;
    XMLElementPtr e = std::move(s.stack.back());
    s.stack.pop_back();
    if (s.stack.empty()) s.events.push_back({XMPPParserEvent::Kind::Element, std::move(e), {}});
}

void onCharacters(void* ctx, const xmlChar* ch, int len) {
    State& s = st(ctx);
    if (s.failed || s.stack.empty()) return;  // white space between stanzas
    s.elementBytes += static_cast<std::size_t>(len);
    if (s.elementBytes > XMPPParser::kMaxElementBytes) {
        s.fail("an element is too large");
        return;
    }
    s.stack.back()->appendText(std::string_view(reinterpret_cast<const char*>(ch), len));
}

void onComment(void* ctx, const xmlChar*) { st(ctx).fail("a comment is not allowed in the stream"); }

void onProcessingInstruction(void* ctx, const xmlChar*, const xmlChar*) {
    st(ctx).fail("a processing instruction is not allowed in the stream");
}

void onSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    st(ctx).fail("a document type declaration is not allowed in the stream");
}

void onEntityDecl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    st(ctx).fail("an entity declaration is not allowed in the stream");
}

xmlEntityPtr onGetEntity(void* ctx, const xmlChar* name) {
    if (xmlEntityPtr predefined = xmlGetPredefinedEntity(name)) return predefined;
    st(ctx).fail("the entity '" + str(name) + "' is not allowed in the stream");
    return nullptr;
}

void onReference(void* ctx, const xmlChar* name) {
    st(ctx).fail("the entity '" + str(name) + "' is not allowed in the stream");
}

void onStructuredError(void* ctx, xmlErrorPtr error) {
    if (!error || error->level < XML_ERR_ERROR) return;
    std::string message = error->message ? error->message : "not well-formed";
    while (!message.empty() && message.back() == '\n') message.pop_back();
    st(ctx).fail("not well-formed: " + message);
}

}  // namespace

void XMPPParser::State::create() {
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = onStartElement;
    sax.endElementNs = onEndElement;
    sax.characters = onCharacters;
    sax.cdataBlock = onCharacters;
    sax.comment = onComment;
    sax.processingInstruction = onProcessingInstruction;
    sax.internalSubset = onSubset;
    sax.externalSubset = onSubset;
    sax.entityDecl = onEntityDecl;
    sax.getEntity = onGetEntity;
    sax.reference = onReference;
    sax.serror = onStructuredError;
    ctxt = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
    ctxt->_private = this;
    // No network, no entity substitution, no DTD loading; keep libxml2 quiet.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ctxt->replaceEntities = 0;
    ctxt->loadsubset = 0;
    ctxt->validate = 0;
    stack.clear();
    depth = 0;
    elementBytes = 0;
    failed = false;
    utf8Need = 0;
    utf8Low = 0x80;
    utf8High = 0xBF;
}

XMPPParser::XMPPParser() : state_(std::make_unique<State>()) { state_->create(); }

XMPPParser::~XMPPParser() { state_->destroy(); }

void XMPPParser::reset() {
    state_->destroy();
    state_->events.clear();
    state_->create();
}

bool XMPPParser::failed() const { return state_->failed; }

std::vector<XMPPParserEvent> XMPPParser::feed(const char* data, std::size_t size) {
    State& s = *state_;
    if (s.failed) return {};
    // libxml2's push parser may hold back the rest of a chunk after a bad
    // byte instead of failing, so the stream checks the characters itself:
    // what comes before the bad byte is parsed, then the stream ends.
    const std::size_t good = s.validText(data, size);
    const bool badEncoding = good < size;
    size = good;
    // libxml2 takes int sizes; feed huge buffers in pieces.
    while (size > 0 && !s.failed) {
        const int n = static_cast<int>(std::min<std::size_t>(size, 1 << 20));
        const int rc = xmlParseChunk(s.ctxt, data, n, 0);
        if (rc != 0 && !s.failed) s.fail("not well-formed");
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    if (badEncoding) s.fail("not well-formed: the stream is not UTF-8 text that XML allows");
    std::vector<XMPPParserEvent> out;
    out.swap(s.events);
    return out;
}

}  // namespace kv

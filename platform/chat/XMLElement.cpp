/*
 * Holds the element tree of the chat stream, writes it as text and builds the common stanzas.
 * Elements own their children through shared pointers, so a child handed out by a lookup is the
 * one in the tree and changes to it show there. `XMLString` starts the recursive `write`, which
 * passes the enclosing namespace down so that it is declared only where it changes. The stanza
 * builders at the end normalise the recipient with `XMPPJID` and fall back to the text as given
 * when it is no valid address.
 */
#include "chat/XMLElement.h"

#include <algorithm>
#include <atomic>

#include "chat/Jid.h"
#include "foundation/Crypto.h"

namespace kv {

XMLElementPtr XMLElement::elementWithName(std::string name, std::string xmlns) {
    auto e = std::make_shared<XMLElement>();
    e->name_ = std::move(name);
    e->xmlns_ = std::move(xmlns);
    return e;
}

std::optional<std::string> XMLElement::attribute(std::string_view name) const {
    for (const auto& [k, v] : attributes_)
        if (k == name) return v;
    return std::nullopt;
}

// A missing attribute and an empty one both come back as an empty view; use `attribute` where the
// difference matters.
std::string_view XMLElement::attributeView(std::string_view name) const {
    for (const auto& [k, v] : attributes_)
        if (k == name) return v;
    return {};
}

void XMLElement::addAttribute(std::string name, std::string value) {
    for (auto& [k, v] : attributes_)
        if (k == name) {
            // Replaced in place, so the attribute keeps its position in the written order.
            v = std::move(value);
            return;
        }
    attributes_.emplace_back(std::move(name), std::move(value));
}

void XMLElement::removeAttribute(std::string_view name) {
    std::erase_if(attributes_, [&](const auto& a) { return a.first == name; });
}

// The child is shared, not copied. It is returned so that a caller can go on filling it in, as
// `chatMessage` does with the body.
XMLElementPtr XMLElement::addChild(XMLElementPtr child) {
    children_.push_back(child);
    return child;
}

XMLElementPtr XMLElement::addChild(std::string name, std::string xmlns) {
    return addChild(elementWithName(std::move(name), std::move(xmlns)));
}

// Compares pointers, not content: another element with the same name and text stays.
void XMLElement::removeChild(const XMLElementPtr& child) { std::erase(children_, child); }

void XMLElement::removeChildren(std::string_view name, std::string_view xmlns) {
    std::erase_if(children_, [&](const XMLElementPtr& c) {
        // An empty `xmlns` argument matches every namespace, here and in the lookups below; it
        // does not mean "only children without a namespace".
        return c->name_ == name && (xmlns.empty() || c->xmlns_ == xmlns);
    });
}

XMLElementPtr XMLElement::elementForName(std::string_view name, std::string_view xmlns) const {
    for (const auto& c : children_)
        if (c->name_ == name && (xmlns.empty() || c->xmlns_ == xmlns)) return c;
    return nullptr;
}

std::vector<XMLElementPtr> XMLElement::elementsForName(std::string_view name, std::string_view xmlns) const {
    std::vector<XMLElementPtr> out;
    for (const auto& c : children_)
        if (c->name_ == name && (xmlns.empty() || c->xmlns_ == xmlns)) out.push_back(c);
    return out;
}

std::optional<std::string> XMLElement::childText(std::string_view name, std::string_view xmlns) const {
    auto c = elementForName(name, xmlns);
    if (!c) return std::nullopt;
    // A child that is present but empty gives an empty string, not none, so callers can tell an
    // empty body from a missing one.
    return c->text_;
}

// Works in a single pass, so the ampersands it inserts are not escaped again. Text that already
// holds an entity is escaped once more, so pass raw text only. Both kinds of quote are covered,
// which the single-quoted attributes of `write` rely on.
std::string escapeXML(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += ch;
        }
    }
    return out;
}

// The element does not record where its text stood between the children, so all of the text is
// written first and the children follow in order.
void XMLElement::write(std::string& out, std::string_view parentXmlns) const {
    out += '<';
    out += name_;
    // An element without a namespace writes no declaration, and a reader will therefore place it
    // in the enclosing one.
    if (!xmlns_.empty() && xmlns_ != parentXmlns) {
        out += " xmlns='";
        out += escapeXML(xmlns_);
        out += '\'';
    }
    for (const auto& [k, v] : attributes_) {
        out += ' ';
        out += k;
        out += "='";
        out += escapeXML(v);
        out += '\'';
    }
    if (text_.empty() && children_.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    out += escapeXML(text_);
    // An element without a namespace passes on the one it was given. A "query" in its own
    // namespace inside a "jabber:client" stanza declares it once, and its children of the same
    // namespace declare nothing.
    const std::string_view ns = xmlns_.empty() ? parentXmlns : std::string_view(xmlns_);
    for (const auto& c : children_) c->write(out, ns);
    out += "</";
    out += name_;
    out += '>';
}

std::string XMLElement::XMLString(std::string_view parentXmlns) const {
    std::string out;
    write(out, parentXmlns);
    return out;
}

// A deep copy: the children are copied recursively, so changing the copy leaves this tree as it
// was.
XMLElementPtr XMLElement::copy() const {
    auto e = std::make_shared<XMLElement>();
    e->name_ = name_;
    e->xmlns_ = xmlns_;
    e->text_ = text_;
    e->attributes_ = attributes_;
    for (const auto& c : children_) e->children_.push_back(c->copy());
    return e;
}

namespace {
bool isStanza(const XMLElement& e, std::string_view name) {
    // An element built without a namespace counts as a client stanza, since that is where
    // `XMLString` would place it by default.
    return e.name() == name && (e.xmlns().empty() || e.xmlns() == "jabber:client");
}
}  // namespace

bool isMessage(const XMLElement& e) { return isStanza(e, "message"); }
bool isPresence(const XMLElement& e) { return isStanza(e, "presence"); }
bool isIQ(const XMLElement& e) { return isStanza(e, "iq"); }

XMLElementPtr chatMessage(const std::string& to, const std::string& body) {
    auto m = XMLElement::elementWithName("message", "jabber:client");
    m->addAttribute("type", "chat");
    auto jid = XMPPJID::jidWithString(to);
    m->addAttribute("to", jid ? jid->full() : to);
    m->addChild("body")->setStringValue(body);
    return m;
}

XMLElementPtr presenceOfType(const std::string& type, const std::string& to) {
    auto p = XMLElement::elementWithName("presence", "jabber:client");
    // No type attribute at all is how XMPP marks available presence, so an empty type must not be
    // written out.
    if (!type.empty()) p->addAttribute("type", type);
    if (!to.empty()) {
        auto jid = XMPPJID::jidWithString(to);
        p->addAttribute("to", jid ? jid->full() : to);
    }
    return p;
}

XMLElementPtr iqOfType(const std::string& type, const std::string& to, const std::string& id) {
    auto iq = XMLElement::elementWithName("iq", "jabber:client");
    iq->addAttribute("type", type);
    if (!to.empty()) {
        auto jid = XMPPJID::jidWithString(to);
        iq->addAttribute("to", jid ? jid->full() : to);
    }
    iq->addAttribute("id", id);
    return iq;
}

std::string generateStanzaId() {
    static std::atomic<unsigned long> counter{0};
    // A random prefix per process keeps ids apart across reconnects and runs.
    static const std::string prefix = uuidString().substr(0, 8);
    return prefix + "-" + std::to_string(++counter);
}

}  // namespace kv

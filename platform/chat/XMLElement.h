// A parsed or built XML element of the chat stream: name, namespace,
// attributes, character data and child elements. Stanzas are built and read
// through it; `XMLString` writes it with every special character escaped.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

class XMLElement;
using XMLElementPtr = std::shared_ptr<XMLElement>;

class XMLElement : public std::enable_shared_from_this<XMLElement> {
  public:
    static XMLElementPtr elementWithName(std::string name, std::string xmlns = {});

    const std::string& name() const { return name_; }
    const std::string& xmlns() const { return xmlns_; }
    void setXmlns(std::string xmlns) { xmlns_ = std::move(xmlns); }

    // Attributes keep the order they were set in; setting one again replaces it.
    std::optional<std::string> attribute(std::string_view name) const;
    std::string attributeStringValue(std::string_view name) const { return attribute(name).value_or(""); }
    // The same value in place, nothing copied: valid while the element is unchanged.
    std::string_view attributeView(std::string_view name) const;
    void addAttribute(std::string name, std::string value);
    // Room for this many attributes in all, made at once.
    void reserveAttributes(std::size_t count) { attributes_.reserve(count); }
    void removeAttribute(std::string_view name);
    const std::vector<std::pair<std::string, std::string>>& attributes() const { return attributes_; }

    // The element's own character data (not its children's).
    const std::string& stringValue() const { return text_; }
    void setStringValue(std::string text) { text_ = std::move(text); }
    void appendText(std::string_view text) { text_.append(text); }

    const std::vector<XMLElementPtr>& children() const { return children_; }
    XMLElementPtr addChild(XMLElementPtr child);
    XMLElementPtr addChild(std::string name, std::string xmlns = {});
    void removeChild(const XMLElementPtr& child);
    void removeChildren(std::string_view name, std::string_view xmlns = {});
    // The first child of that name (and namespace, when given).
    XMLElementPtr elementForName(std::string_view name, std::string_view xmlns = {}) const;
    std::vector<XMLElementPtr> elementsForName(std::string_view name, std::string_view xmlns = {}) const;
    // Text of the first child of that name, or none.
    std::optional<std::string> childText(std::string_view name, std::string_view xmlns = {}) const;

    // The element as text. The namespace is written where it differs from
    // the enclosing one (`parentXmlns`; stanzas sit in "jabber:client").
    std::string XMLString(std::string_view parentXmlns = "jabber:client") const;

    XMLElementPtr copy() const;

  private:
    void write(std::string& out, std::string_view parentXmlns) const;

    std::string name_, xmlns_, text_;
    std::vector<std::pair<std::string, std::string>> attributes_;
    std::vector<XMLElementPtr> children_;
};

// Character data and attribute values with &, <, >, " and ' escaped.
std::string escapeXML(std::string_view text);

// Stanza kinds and their common attributes.
bool isMessage(const XMLElement& e);
bool isPresence(const XMLElement& e);
bool isIQ(const XMLElement& e);

// Stanzas as the session and the screens build them.
XMLElementPtr chatMessage(const std::string& to, const std::string& body);
XMLElementPtr presenceOfType(const std::string& type, const std::string& to = {});
XMLElementPtr iqOfType(const std::string& type, const std::string& to, const std::string& id);

// A fresh stanza id, unique in the process.
std::string generateStanzaId();

}  // namespace kv

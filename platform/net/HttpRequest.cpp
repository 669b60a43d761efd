/*
 * Supplies the pieces a request is assembled from: case-blind lookup and editing of header fields,
 * checked form parts, and parameters turned into named values. Flattening walks nested values
 * depth first into one output list, and the query text is built from that list, so both share the
 * same names and order. Building a file part touches the disk to test the path and, if the
 * extension says nothing, to sniff the content. The functions keep no state between calls.
 */
#include "net/HttpRequest.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "foundation/Text.h"
#include "media/ImageCodec.h"

namespace kv {

namespace {

// Recurses with the name built so far and appends leaves to `out`: {"c": [2, 3], "a": {"b": 1}}
// gives a[b]=1, c[]=2, c[]=3. An empty nested dictionary or array adds no pair at all.
void flattenInto(std::vector<std::pair<std::string, Value>>& out, const std::string& name,
                 const Value& value) {
    if (value.isDictionary()) {
        // The entries are ordered by address rather than copied: a request's form
        // is flattened on the main thread every time it is sent.
        const Dictionary& dictionary = value.asDictionary();
        std::vector<const Dictionary::Entry*> entries;
        entries.reserve(dictionary.size());
        for (const Dictionary::Entry& entry : dictionary) entries.push_back(&entry);
        // Stable, so keys that differ only in case keep the dictionary's own iteration order.
        std::stable_sort(entries.begin(), entries.end(), [](const Dictionary::Entry* a, const Dictionary::Entry* b) {
            return compareIgnoringCase(a->first, b->first) < 0;
        });
        if (name.empty()) out.reserve(out.size() + entries.size());
        for (const Dictionary::Entry* entry : entries) {
            flattenInto(out, name.empty() ? entry->first : name + "[" + entry->first + "]", entry->second);
        }
    } else if (value.isArray()) {
        // Elements keep their order, and nesting adds to the name: a dictionary with key "b"
        // inside array "a" yields "a[][b]".
        for (const Value& element : value.asArray()) flattenInto(out, name + "[]", element);
    } else {
        out.emplace_back(name, value);
    }
}

std::string extensionOf(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "/a.b/file" has no extension, while
    // "/a/file.JPG" gives "jpg".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return toLower(path.substr(dot + 1));
}

}  // namespace

std::optional<std::string> headerValue(const HeaderFields& fields, std::string_view name) {
    for (const auto& [key, value] : fields) {
        if (compareIgnoringCase(key, name) == 0) return value;
    }
    return std::nullopt;
}

// Works on the first field that matches; removing a name that is absent changes nothing.
void setHeaderValue(HeaderFields& fields, std::string_view name, std::optional<std::string> value) {
    auto it = std::find_if(fields.begin(), fields.end(),
                           [&](const auto& field) { return compareIgnoringCase(field.first, name) == 0; });
    if (!value) {
        if (it != fields.end()) fields.erase(it);
        return;
    }
    if (it != fields.end()) {
        // Only the value changes: the field keeps its position and the spelling its name was first
        // given.
        it->second = std::move(*value);
    } else {
        fields.emplace_back(std::string(name), std::move(*value));
    }
}

FormPart FormPart::textPart(std::string name, std::string text) {
    FormPart part;
    part.kind = Kind::Text;
    part.name = std::move(name);
    part.text = std::move(text);
    return part;
}

FormPart FormPart::dataPart(std::string name, Bytes data) {
    FormPart part;
    part.kind = Kind::Data;
    part.name = std::move(name);
    part.data = std::move(data);
    return part;
}

std::optional<FormPart> FormPart::filePart(std::string name, const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file is accepted and a directory is not.
    // It does not prove read permission, hence the trial open below.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    if (FILE* probe = std::fopen(path.c_str(), "rb")) {
        std::fclose(probe);
    } else {
        return std::nullopt;
    }
    FormPart part;
    part.kind = Kind::File;
    part.name = std::move(name);
    // Only the path is kept, so the file must still be readable when the transfer is prepared;
    // otherwise the operation ends with an error there.
    part.filePath = path;
    const auto slash = path.rfind('/');
    part.fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    part.contentType = contentTypeForFile(path);
    return part;
}

std::string contentTypeForFile(const std::string& path) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},       {"png", "image/png"},
        {"gif", "image/gif"},  {"txt", "text/plain"},        {"json", "application/json"},
        {"html", "text/html"}, {"plist", "application/xml"}, {"mp3", "audio/mpeg"},
        {"amr", "audio/amr"},  {"pdf", "application/pdf"},   {"xml", "application/xml"},
    };
    const std::string extension = extensionOf(path);
    for (const auto& [ext, type] : kTypes) {
        if (extension == ext) return type;
    }
    std::ifstream in(path, std::ios::binary);
    std::uint8_t head[16] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // The span covers just the bytes actually read, so the zero padding of a short file is not
    // taken for content; a file that fails to open gives an empty span.
    switch (detectImageFormat(std::span<const std::uint8_t>(head, static_cast<std::size_t>(in.gcount())))) {
        case ImageFormat::JPEG:
            return "image/jpeg";
        case ImageFormat::PNG:
            return "image/png";
        case ImageFormat::Unknown:
            break;
    }
    return "application/octet-stream";
}

std::vector<std::pair<std::string, Value>> flattenParameters(const Value& parameters) {
    std::vector<std::pair<std::string, Value>> out;
    // Anything but a dictionary has no names to offer and gives an empty list, and so an empty
    // query string.
    if (parameters.isDictionary()) flattenInto(out, "", parameters);
    return out;
}

std::string queryString(const Value& parameters) {
    std::string out;
    for (const auto& [name, value] : flattenParameters(parameters)) {
        // Each pair writes at least "=", so `out` is empty only before the first one, even when a
        // name and value are both empty.
        if (!out.empty()) out += '&';
        out += percentEncodeQueryValue(name);
        out += '=';
        out += percentEncodeQueryValue(value.stringValue());
    }
    return out;
}

}  // namespace kv

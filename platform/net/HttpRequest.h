// One HTTP request as the client sends it: method, address, header fields,
// an optional multipart/form-data body and a time-out. Also the flattening of
// a parameter dictionary into named values ("a[b]", "a[]") and the query text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Value.h"
#include "net/Url.h"

namespace kv {

// Header fields in the order they were set; names compare without regard to case.
using HeaderFields = std::vector<std::pair<std::string, std::string>>;

std::optional<std::string> headerValue(const HeaderFields& fields, std::string_view name);
// Replaces the field of that name (any case) or appends it; no value removes it.
void setHeaderValue(HeaderFields& fields, std::string_view name, std::optional<std::string> value);

// One part of a multipart/form-data body.
struct FormPart {
    enum class Kind { Text, Data, File };

    Kind kind = Kind::Text;
    std::string name;
    std::string text;         // Text: the UTF-8 value
    Bytes data;               // Data: the bytes, sent without a file name
    std::string filePath;     // File: the local file, read when the request is sent
    std::string fileName;     // File: the name the server sees
    std::string contentType;  // File: the type of the content

    static FormPart textPart(std::string name, std::string text);
    static FormPart dataPart(std::string name, Bytes data);
    // The file's name and content type are taken from the file (its extension,
    // else its leading bytes). Nothing when the path is not a readable regular file.
    static std::optional<FormPart> filePart(std::string name, const std::string& path);
};

// The content type of a file: by its extension, else by the signature of its
// first bytes (JPEG, PNG), else "application/octet-stream".
std::string contentTypeForFile(const std::string& path);

struct HttpRequest {
    std::string method = "GET";
    Url url;
    HeaderFields headers;
    // POST bodies of the client are multipart/form-data; nothing for no body.
    std::optional<std::vector<FormPart>> multipart;
    double timeoutInterval = 30;
    // Cookies of the shared store go out with the request, and cookies the
    // answer sets go into the store.
    bool shouldHandleCookies = true;
    // An answer body longer than this is refused while it arrives, before it
    // is held whole (kURLErrorDataLengthExceedsMaximum).
    std::size_t maxResponseLength = kDefaultMaxResponseLength;
    static constexpr std::size_t kDefaultMaxResponseLength = 16 * 1024 * 1024;

    std::optional<std::string> header(std::string_view name) const { return headerValue(headers, name); }
    void setHeader(std::string_view name, std::optional<std::string> value) {
        setHeaderValue(headers, name, std::move(value));
    }
};

// A parameter dictionary as (name, value) pairs: keys in ascending order
// without regard to case; a nested dictionary gives "outer[inner]", an array
// "outer[]" for each element. Leaves keep their kind (text, number, null, data).
std::vector<std::pair<std::string, Value>> flattenParameters(const Value& parameters);

// "a=1&b=x%20y" from flattened parameters: names and values percent-encoded;
// null and nil values give an empty value.
std::string queryString(const Value& parameters);

}  // namespace kv

// The service's answer as the client reads it: the JSON parse, the null
// replacement, and the mapping into records through the request table. The
// first byte picks the API type whose table entry maps the rest.
#include <cstddef>
#include <cstdint>

#include "Foundation/NetConnection.h"
#include "Foundation/URLConfig.h"
#include "FuzzSupport.h"
#include "foundation/Json.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kv::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv;
    if (size < 1) return 0;
    static const std::size_t types = URLConfig::shared()->table().size();
    const int type = types ? static_cast<int>(data[0] % types) : 0;
    std::optional<Value> answer = NetConnection::parseAnswer(fuzz::text(data + 1, size - 1));
    if (!answer) return 0;
    // What the rest of the app does with a value: copy, compare, print, write back.
    const Value copy = *answer;
    if (!(copy == *answer)) __builtin_trap();
    (void)copy.description();
    (void)writeJSON(copy);
    if (!answer->isDictionary()) return 0;
    NetConnection connection{HttpRequest{}};
    connection.setType(type);
    const MappedValue mapped = connection.processResponseData(*answer);
    (void)mapped;
    return 0;
}

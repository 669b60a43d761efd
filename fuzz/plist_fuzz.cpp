// Property lists, XML and binary, and the keyed archive: read, and what reads
// back is written in both formats and read again.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "foundation/Plist.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kv::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv;
    const Bytes bytes(data, data + size);
    (void)unarchive(bytes);
    Result<Value> value = readPropertyList(bytes);
    if (!value) return 0;
    if (!isPropertyList(*value)) return 0;
    for (PropertyListFormat format : {PropertyListFormat::Xml, PropertyListFormat::Binary}) {
        Result<Bytes> written = writePropertyList(*value, format);
        if (!written) continue;
        // What the reader accepted and the writer wrote must read back.
        if (!readPropertyList(*written)) __builtin_trap();
    }
    return 0;
}

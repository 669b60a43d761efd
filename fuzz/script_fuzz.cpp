// The step scripts of `kovanto --script`.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "host/ScriptRunner.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kv::fuzz::setUpProcess();
    return 0;
}

// The parse result, success or error, is dropped: only a crash or a sanitizer report counts as a
// finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)kv::app::parseScript(kv::fuzz::text(data, size), "fuzz.script");
    return 0;
}

// A push payload as the push service hands it over: the JSON read as a
// script's push step reads it, then the app delegate's dispatch by "msgType".
#include <cstddef>
#include <cstdint>

#include "AppFuzzSupport.h"
#include "FuzzSupport.h"
#include "foundation/Json.h"
#include "ui/TextMeasurements.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kv::fuzz::setUpProcess();
    kv::fuzz::warmUp("push", &LLVMFuzzerTestOneInput);
    // The pushes the app keeps (messages, praises, follows) are appended to
    // files: without going back they grow with every input, and so does the
    // time each input takes to read and write them.
    kv::fuzz::keepHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv;
    Result<Value> payload = parseJSON(fuzz::text(data, size));
    if (!payload || !payload->isDictionary()) return 0;
    fuzz::launchedApp();
    Application::shared()->receiveRemoteNotification(*payload);
    fuzz::settleAndReset();
    forgetTextMeasurements();
    fuzz::restoreHome();
    return 0;
}

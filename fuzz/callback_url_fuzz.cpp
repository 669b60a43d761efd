// An address another app opens to hand its answer back: the strict parse and
// the app delegate's routing to the WeChat, QQ and Weibo kits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AppFuzzSupport.h"
#include "FuzzSupport.h"
#include "device/CallbackUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kv::fuzz::setUpProcess();
    kv::fuzz::warmUp("callback_url", &LLVMFuzzerTestOneInput);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv;
    const std::string url(fuzz::text(data, size));
    if (auto parsed = CallbackUrl::parse(url)) {
        (void)parsed->parameter("code");
        (void)parsed->intParameter("errCode");
        (void)CallbackUrl::parse(CallbackUrl::build(parsed->scheme(), parsed->target(), {}));
    }
    auto app = fuzz::launchedApp();
    (void)Application::shared()->openURL(url);
    fuzz::settleAndReset();
    return 0;
}

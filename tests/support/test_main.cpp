#include <gtest/gtest.h>

namespace kv::test {
void installCleanPlatform();
}

// Fontconfig keeps a few hundred bytes of its configuration until FcFini,
// which no process that still holds fonts may call; pango's first use is
// enough to trigger it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    kv::test::installCleanPlatform();
    return RUN_ALL_TESTS();
}

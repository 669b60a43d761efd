#include <gtest/gtest.h>

namespace kv::test {
void installCleanPlatform();
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    kv::test::installCleanPlatform();
    return RUN_ALL_TESTS();
}

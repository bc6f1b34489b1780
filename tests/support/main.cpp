// tests/support/main.cpp
// Every test runs on the headless backend unless it starts the real one itself.
#include <gtest/gtest.h>

#include "platform/window.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    platform::select_backend(platform::backend_kind::headless);
    return RUN_ALL_TESTS();
}

// The entry of every test program under Wine. Once the results are written the process ends
// without its exit-time teardown: a test program has hung now and then in its exit, under load,
// after every test had passed, and such a hang costs the run its timeout while it says nothing
// about the tests. Fixtures and environments have done their cleaning by then.
#include <windows.h>

#include <cstdio>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(result));
    return result;
}

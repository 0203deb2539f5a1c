#include "platform/RetryOnInterrupt.h"

#include <gtest/gtest.h>

#include <vector>

namespace fotomanta {
namespace {

// A system call that fails as scripted: each entry is the errno of a failure, 0 a success (5).
struct ScriptedCall {
    std::vector<int> failures;
    std::size_t calls = 0;
    int operator()() {
        const int error = failures.at(calls++);
        if (error == 0)
            return 5;
        errno = error;
        return -1;
    }
};

TEST(RetryOnInterruptTest, RetriesOnlyWhileASignalInterrupts) {
    ScriptedCall interrupted{{EINTR, EINTR, 0}};
    EXPECT_EQ(RetryOnInterrupt([&] { return interrupted(); }), 5);
    EXPECT_EQ(interrupted.calls, 3u);

    ScriptedCall failing{{EINTR, EBADF, 0}};
    EXPECT_EQ(RetryOnInterrupt([&] { return failing(); }), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(failing.calls, 2u);

    // Only -1 is a failure: another negative result is passed on as it is, errno or not.
    errno = EINTR;
    int calls = 0;
    EXPECT_EQ(RetryOnInterrupt([&] {
                  ++calls;
                  return -2;
              }),
              -2);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace fotomanta

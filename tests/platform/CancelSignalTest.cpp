#include "platform/CancelSignal.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <thread>

#include "common/Cancelled.h"

namespace fotomanta {
namespace {

bool Readable(int fd, int timeoutMs) {
    pollfd wait{fd, POLLIN, 0};
    return ::poll(&wait, 1, timeoutMs) == 1 && (wait.revents & POLLIN) != 0;
}

TEST(CancelSignalTest, StaysQuietUntilRaisedAndRaisedForGoodAfter) {
    CancelSignal signal;
    EXPECT_FALSE(signal.Raised());
    EXPECT_NO_THROW(signal.ThrowIfRaised());
    EXPECT_FALSE(Readable(signal.WaitDescriptor(), 0));

    signal.Raise();
    signal.Raise();
    EXPECT_TRUE(signal.Raised());
    EXPECT_THROW(signal.ThrowIfRaised(), Cancelled);
    // Readable for every wait that comes after, not just the first.
    EXPECT_TRUE(Readable(signal.WaitDescriptor(), 0));
    EXPECT_TRUE(Readable(signal.WaitDescriptor(), 0));
}

TEST(CancelSignalTest, ARaiseFromAnotherThreadWakesAWait) {
    CancelSignal signal;
    std::thread raiser([&] { signal.Raise(); });
    EXPECT_TRUE(Readable(signal.WaitDescriptor(), 10'000));
    raiser.join();
    EXPECT_TRUE(signal.Raised());
}

}  // namespace
}  // namespace fotomanta

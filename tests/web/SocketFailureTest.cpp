#include "platform/SocketFailure.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "common/Error.h"
#include "common/Utf.h"

namespace fotomanta {
namespace {

TEST(SocketErrorTest, ErrnoValuesBecomeWindowsSocketsMessages) {
    struct Case {
        int errnoValue;
        std::string message;
    };
    const Case cases[] = {
        {ECONNREFUSED, "Socket Error # 10061\r\nConnection refused."},
        {ETIMEDOUT, "Socket Error # 10060\r\nConnection timed out."},
        {ECONNRESET, "Socket Error # 10054\r\nConnection reset by peer."},
        {EPIPE, "Socket Error # 10054\r\nConnection reset by peer."},
        {ENETUNREACH, "Socket Error # 10051\r\nNetwork is unreachable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errnoValue);
        try {
            ThrowSocketError(c.errnoValue);
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
    try {
        ThrowHostNotFound();
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Socket Error # 11001\r\nHost not found.");
    }
}

}  // namespace
}  // namespace fotomanta

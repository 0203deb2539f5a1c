#pragma once

#include <functional>
#include <string>

#include "common/ByteBuffer.h"
#include "common/Error.h"

namespace fotomanta::test {

// The message of the failure that `action` raises, in UTF-8; "(no failure)" when it succeeds.
inline std::string FailureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "(no failure)";
}

// A buffer's bytes from offset 0 up to its size, as text.
inline std::string Contents(const ByteBuffer& buffer) {
    const auto bytes = buffer.Bytes();
    return {bytes.begin(), bytes.end()};
}

}  // namespace fotomanta::test

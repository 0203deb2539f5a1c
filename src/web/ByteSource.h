#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace fotomanta {

// A stream of answer bytes: a socket, or scripted bytes in a test or a fuzzer.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    // Reads what is there, up to the size of `room`; 0 at the end of the stream.
    virtual std::size_t Read(std::span<std::uint8_t> room) = 0;
    // Waits until a byte or the end of the stream can be read; false when `timeout` passed first.
    virtual bool WaitReadable(std::chrono::milliseconds timeout) = 0;
};

}  // namespace fotomanta

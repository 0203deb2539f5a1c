#pragma once

#include <cstddef>
#include <string>

#include "web/ByteSource.h"

namespace fotomanta {

// Scripted answer bytes, handed out in pieces of at most `piece` bytes, then an ending.
class InMemoryByteSource : public ByteSource {
public:
    // What comes after the last byte.
    enum class Ending {
        Close,   // the peer closes: reads return 0
        Reset,   // the peer resets: the next read fails with "Connection reset by peer."
        Silent,  // the peer stays open and sends nothing more
    };

    explicit InMemoryByteSource(std::string bytes, Ending ending = Ending::Close, std::size_t piece = 4096);

    // Hands out the next piece, then acts out the ending.
    std::size_t Read(std::span<std::uint8_t> room) override;
    // True while bytes are left or the ending is not Silent.
    bool WaitReadable(std::chrono::milliseconds timeout) override;
    // How many bytes have not been read yet.
    std::size_t Remaining() const { return m_bytes.size() - m_next; }

private:
    std::string m_bytes;
    std::size_t m_next = 0;
    Ending m_ending;
    std::size_t m_piece;
};

}  // namespace fotomanta

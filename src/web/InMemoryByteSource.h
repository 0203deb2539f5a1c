#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "web/ByteSource.h"

namespace fotomanta {

// Scripted answer bytes, handed out in pieces of at most `piece` bytes, then an ending. Bytes may
// be scripted to arrive after a pause; the source keeps a clock of its own that only its waits and
// reads move, so a reader's time-outs are measured against the script without real waiting.
class InMemoryByteSource : public ByteSource {
public:
    // What comes after the last byte.
    enum class Ending {
        Close,   // the peer closes: reads return 0
        Reset,   // the peer resets: the next read fails with "Connection reset by peer."
        Silent,  // the peer stays open and sends nothing more
    };

    // Bytes that begin to arrive `pause` after the stretch before them has been read whole.
    struct Stretch {
        std::chrono::milliseconds pause;
        std::string bytes;
    };

    explicit InMemoryByteSource(std::string bytes, Ending ending = Ending::Close, std::size_t piece = 4096);
    // The stretches in order; a piece never spans two of them.
    InMemoryByteSource(std::vector<Stretch> stretches, Ending ending, std::size_t piece);

    // Hands out the next piece, first passing the rest of a pause as a blocking read would, then
    // acts out the ending.
    std::size_t Read(std::span<std::uint8_t> room) override;
    // True when a byte or the ending can be read within `timeout`; the clock moves on by the time
    // waited: up to the arrival, or the whole `timeout` when nothing arrives in it.
    bool WaitReadable(std::chrono::milliseconds timeout) override;
    // How many bytes have not been read yet.
    std::size_t Remaining() const;
    // The scripted time that has passed in waits and reads.
    std::chrono::milliseconds Elapsed() const { return m_elapsed; }

private:
    bool AtEnd() const { return m_stretch >= m_stretches.size(); }
    void NextStretchIfRead();

    std::vector<Stretch> m_stretches;
    std::size_t m_stretch = 0;  // the stretch being handed out
    std::size_t m_next = 0;     // the next byte of that stretch
    Ending m_ending;
    std::size_t m_piece;
    std::chrono::milliseconds m_elapsed{0};
};

}  // namespace fotomanta

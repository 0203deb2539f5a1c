#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fotomanta {

// The byte order of a frame's 4-byte length: the browser's native messaging uses the machine's
// own, the window's socket always little-endian.
enum class FrameOrder { Native, Little };

// One message cut from a stream: its bytes, or only its length when that was over the limit (its
// bytes are skipped, so that the stream goes on with the next message).
struct Frame {
    std::string bytes;
    std::size_t length = 0;
    bool tooLong = false;
};

// Cuts a stream of framed messages (a 4-byte length, then that many bytes) into messages as its
// bytes come in, in any pieces.
class FrameReader {
public:
    // Lengths are read in `order`; a message longer than `limit` bytes is skipped and told.
    FrameReader(FrameOrder order, std::size_t limit);

    // Takes the next bytes of the stream.
    void Add(std::span<const std::uint8_t> bytes);
    // The next whole message, if one has come.
    std::optional<Frame> Next();
    // True when bytes of a message not yet whole are held (the stream ended inside one).
    bool Partial() const;

private:
    FrameOrder m_order;
    std::size_t m_limit;
    std::string m_held;
    std::size_t m_start = 0;
    // Bytes of a message over the limit still to skip.
    std::size_t m_skip = 0;
};

// `message` with its 4-byte length in front, in `order`.
std::string FrameMessage(std::string_view message, FrameOrder order);

}  // namespace fotomanta

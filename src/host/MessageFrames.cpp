/*
 * Turns a byte stream into length-prefixed messages and messages into framed bytes. Add appends to
 * one buffer and Next cuts from its front, moving a read offset instead of the bytes. One piece
 * may complete several messages, so after each Add, Next has to be called until it gives nothing.
 */
#include "host/MessageFrames.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace fotomanta {
namespace {

constexpr std::size_t kLengthBytes = 4;

bool LittleOrder(FrameOrder order) {
    // On a little-endian machine both orders read alike; only Native on a big-endian one puts the
    // high byte first.
    return order == FrameOrder::Little || std::endian::native == std::endian::little;
}

}  // namespace

FrameReader::FrameReader(FrameOrder order, std::size_t limit) : m_order(order), m_limit(limit) {}

void FrameReader::Add(std::span<const std::uint8_t> bytes) {
    // A skip is pending only when the buffer has been read to its end, so the bytes to drop are
    // the first of the new piece.
    const std::size_t skipped = std::min(m_skip, bytes.size());
    m_skip -= skipped;
    bytes = bytes.subspan(skipped);
    // What was read already goes before more is kept, so that the buffer holds one message or so.
    if (m_start > 0 && m_start * 2 >= m_held.size()) {
        m_held.erase(0, m_start);
        m_start = 0;
    }
    m_held.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::optional<Frame> FrameReader::Next() {
    if (m_skip > 0 || m_held.size() - m_start < kLengthBytes)
        return std::nullopt;
    std::uint8_t head[kLengthBytes];
    std::memcpy(head, m_held.data() + m_start, kLengthBytes);
    const std::size_t length = LittleOrder(m_order)
                                   ? (std::size_t{head[0]} | std::size_t{head[1]} << 8 |
                                      std::size_t{head[2]} << 16 | std::size_t{head[3]} << 24)
                                   : (std::size_t{head[3]} | std::size_t{head[2]} << 8 |
                                      std::size_t{head[1]} << 16 | std::size_t{head[0]} << 24);
    if (length > m_limit) {
        // With a limit of 10, a length of 25 and 8 bytes held behind it, here is 8 and 17 stay to
        // skip; a next piece of 20 then leaves 3.
        const std::size_t here = std::min(length, m_held.size() - m_start - kLengthBytes);
        m_skip = length - here;
        m_start += kLengthBytes + here;
        return Frame{{}, length, true};
    }
    // The offset stays in front of the length, so the next call reads the length again.
    if (m_held.size() - m_start - kLengthBytes < length)
        return std::nullopt;
    Frame frame{m_held.substr(m_start + kLengthBytes, length), length, false};
    m_start += kLengthBytes + length;
    if (m_start == m_held.size()) {
        m_held.clear();
        m_start = 0;
    }
    return frame;
}

bool FrameReader::Partial() const {
    return m_skip > 0 || m_held.size() > m_start;
}

std::string FrameMessage(std::string_view message, FrameOrder order) {
    const auto length = static_cast<std::uint32_t>(message.size());
    std::string framed(kLengthBytes, '\0');
    for (std::size_t i = 0; i < kLengthBytes; ++i) {
        // A length of 258 gives the bytes 2, 1, 0, 0 in little order and 0, 0, 1, 2 in the other.
        const std::size_t shift = LittleOrder(order) ? i * 8 : (kLengthBytes - 1 - i) * 8;
        framed[i] = static_cast<char>((length >> shift) & 0xFF);
    }
    framed.append(message);
    return framed;
}

}  // namespace fotomanta

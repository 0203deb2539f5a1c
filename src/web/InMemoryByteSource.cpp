#include "web/InMemoryByteSource.h"

#include <algorithm>
#include <cstring>

#include "common/Error.h"
#include "platform/SocketFailure.h"

namespace fotomanta {

InMemoryByteSource::InMemoryByteSource(std::string bytes, Ending ending, std::size_t piece)
    : m_bytes(std::move(bytes)), m_ending(ending), m_piece(std::max<std::size_t>(piece, 1)) {}

std::size_t InMemoryByteSource::Read(std::span<std::uint8_t> room) {
    if (m_next < m_bytes.size()) {
        const std::size_t count = std::min({room.size(), m_piece, m_bytes.size() - m_next});
        std::memcpy(room.data(), m_bytes.data() + m_next, count);
        m_next += count;
        return count;
    }
    switch (m_ending) {
        case Ending::Close:
            return 0;
        case Ending::Reset:
            ThrowConnectionReset();
        case Ending::Silent:
            break;
    }
    // A real peer would keep the reader waiting for ever; a scripted one must not hang the test.
    throw Error(u"Read from a silent scripted peer");
}

bool InMemoryByteSource::WaitReadable(std::chrono::milliseconds) {
    return m_next < m_bytes.size() || m_ending != Ending::Silent;
}

}  // namespace fotomanta

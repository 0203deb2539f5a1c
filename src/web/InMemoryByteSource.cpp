#include "web/InMemoryByteSource.h"

#include <algorithm>
#include <cstring>

#include "common/Error.h"
#include "platform/SocketFailure.h"

namespace fotomanta {

InMemoryByteSource::InMemoryByteSource(std::string bytes, Ending ending, std::size_t piece)
    : InMemoryByteSource(std::vector<Stretch>{{std::chrono::milliseconds(0), std::move(bytes)}}, ending,
                         piece) {}

InMemoryByteSource::InMemoryByteSource(std::vector<Stretch> stretches, Ending ending, std::size_t piece)
    : m_stretches(std::move(stretches)), m_ending(ending), m_piece(std::max<std::size_t>(piece, 1)) {
    NextStretchIfRead();
}

void InMemoryByteSource::NextStretchIfRead() {
    while (!AtEnd() && m_next >= m_stretches[m_stretch].bytes.size()) {
        ++m_stretch;
        m_next = 0;
    }
}

std::size_t InMemoryByteSource::Remaining() const {
    std::size_t remaining = 0;
    for (std::size_t i = m_stretch; i < m_stretches.size(); ++i)
        remaining += m_stretches[i].bytes.size();
    return remaining - (AtEnd() ? 0 : m_next);
}

std::size_t InMemoryByteSource::Read(std::span<std::uint8_t> room) {
    if (!AtEnd()) {
        Stretch& stretch = m_stretches[m_stretch];
        // A read blocks until the bytes arrive.
        m_elapsed += stretch.pause;
        stretch.pause = std::chrono::milliseconds(0);
        const std::size_t count = std::min({room.size(), m_piece, stretch.bytes.size() - m_next});
        std::memcpy(room.data(), stretch.bytes.data() + m_next, count);
        m_next += count;
        NextStretchIfRead();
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

bool InMemoryByteSource::WaitReadable(std::chrono::milliseconds timeout) {
    if (AtEnd()) {
        if (m_ending != Ending::Silent)
            return true;
        m_elapsed += timeout;
        return false;
    }
    std::chrono::milliseconds& pause = m_stretches[m_stretch].pause;
    if (pause <= timeout) {
        m_elapsed += pause;
        pause = std::chrono::milliseconds(0);
        return true;
    }
    m_elapsed += timeout;
    pause -= timeout;
    return false;
}

}  // namespace fotomanta

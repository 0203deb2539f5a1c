#include "common/ByteBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "common/Error.h"

namespace fotomanta {
namespace {

constexpr std::int64_t kMaxBytes = std::numeric_limits<std::int32_t>::max();

[[noreturn]] void ThrowOutOfMemory() {
    throw Error(u"Out of memory while expanding memory stream");
}

}  // namespace

std::span<const std::uint8_t> ByteBuffer::Bytes() const noexcept {
    return {m_data.get(), static_cast<std::size_t>(m_size)};
}

void ByteBuffer::SetPosition(std::int32_t position) {
    if (position < 0)
        throw Error(u"Invalid stream position");
    m_position = position;
}

void ByteBuffer::SetSize(std::int32_t size) {
    if (size < 0)
        throw Error(u"Invalid stream size");
    if (size > m_size) {
        EnsureCapacity(size);
        std::memset(m_data.get() + m_size, 0, static_cast<std::size_t>(size - m_size));
    }
    m_size = size;
}

void ByteBuffer::Reserve(std::int32_t capacity) {
    if (capacity > m_capacity)
        EnsureCapacity(capacity);
}

void ByteBuffer::Write(std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return;
    auto room = PrepareWrite(static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), kMaxBytes)));
    if (room.size() < bytes.size())
        ThrowOutOfMemory();
    std::memcpy(room.data(), bytes.data(), bytes.size());
    CommitWrite(static_cast<std::int32_t>(bytes.size()));
}

std::span<std::uint8_t> ByteBuffer::PrepareWrite(std::int32_t count) {
    if (count < 0)
        count = 0;
    const std::int64_t end = std::int64_t{m_position} + count;
    if (end > kMaxBytes)
        ThrowOutOfMemory();
    EnsureCapacity(end);
    m_prepared = count;
    return {m_data.get() + m_position, static_cast<std::size_t>(count)};
}

void ByteBuffer::CommitWrite(std::int32_t count) {
    count = std::clamp(count, 0, m_prepared);
    m_prepared = 0;
    if (count == 0)
        return;
    ZeroGapUpTo(m_position);
    m_position += count;
    m_size = std::max(m_size, m_position);
    if (m_drain)
        DrainWhenFull();
}

void ByteBuffer::SetDrain(std::function<void(std::span<const std::uint8_t>)> drain, std::int32_t threshold) {
    m_drain = std::move(drain);
    m_drainThreshold = threshold;
}

void ByteBuffer::DrainWhenFull() {
    if (m_size < m_drainThreshold || m_position != m_size)
        return;
    m_drain(Bytes());
    m_size = 0;
    m_position = 0;
}

void ByteBuffer::ZeroGapUpTo(std::int32_t end) {
    // A write behind the end leaves a gap between the old size and the position: it reads as zeros.
    if (end > m_size)
        std::memset(m_data.get() + m_size, 0, static_cast<std::size_t>(end - m_size));
}

void ByteBuffer::EnsureCapacity(std::int64_t needed) {
    if (needed <= m_capacity)
        return;
    if (needed > kMaxBytes)
        ThrowOutOfMemory();
    // Grow geometrically so that many small writes cost amortised constant time.
    const std::int64_t grown = std::min<std::int64_t>(kMaxBytes, std::int64_t{m_capacity} + m_capacity / 2);
    const auto capacity = static_cast<std::int32_t>(std::max(needed, grown));
    std::unique_ptr<std::uint8_t[]> data;
    try {
        data = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(capacity));
    } catch (const std::bad_alloc&) {
        ThrowOutOfMemory();
    }
    if (m_size > 0)
        std::memcpy(data.get(), m_data.get(), static_cast<std::size_t>(m_size));
    m_data = std::move(data);
    m_capacity = capacity;
}

}  // namespace fotomanta

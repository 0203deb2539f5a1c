#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace fotomanta {

// A growable sequence of bytes with a size and a read/write position, both 32-bit signed.
// Writing at the position overwrites, extends the size past the end and advances the position;
// setting the position changes neither content nor size; setting the size cuts or grows.
class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ByteBuffer(ByteBuffer&&) noexcept = default;
    ByteBuffer& operator=(ByteBuffer&&) noexcept = default;

    // The number of bytes held.
    std::int32_t Size() const noexcept { return m_size; }
    // Where the next write lands.
    std::int32_t Position() const noexcept { return m_position; }
    // The bytes from offset 0 up to the size, whatever the position.
    std::span<const std::uint8_t> Bytes() const noexcept;

    // Moves the position; content and size stay. A negative position is refused.
    void SetPosition(std::int32_t position);
    // Cuts or grows the content; grown bytes are zero. The position stays.
    void SetSize(std::int32_t size);
    // Makes room for at least `capacity` bytes without changing size or position.
    void Reserve(std::int32_t capacity);
    // Writes `bytes` at the position and advances it; a gap behind the size reads as zeros.
    void Write(std::span<const std::uint8_t> bytes);

    // Room for up to `count` bytes at the position, to be filled in place (for example by a read
    // system call) and then committed; nothing changes until CommitWrite.
    std::span<std::uint8_t> PrepareWrite(std::int32_t count);
    // Takes `count` bytes of the last PrepareWrite as written.
    void CommitWrite(std::int32_t count);

    // Hands the content to `drain` and empties the buffer whenever a write leaves `threshold` bytes
    // or more in it, ending at the position, so that a long body passes through a small buffer.
    void SetDrain(std::function<void(std::span<const std::uint8_t>)> drain, std::int32_t threshold);

private:
    void EnsureCapacity(std::int64_t needed);
    void ZeroGapUpTo(std::int32_t end);
    void DrainWhenFull();

    std::unique_ptr<std::uint8_t[]> m_data;
    std::int32_t m_capacity = 0;
    std::int32_t m_size = 0;
    std::int32_t m_position = 0;
    std::int32_t m_prepared = 0;
    std::function<void(std::span<const std::uint8_t>)> m_drain;
    std::int32_t m_drainThreshold = 0;
};

}  // namespace fotomanta

#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/ByteBuffer.h"
#include "web/AnswerHead.h"
#include "web/ByteSource.h"

namespace fotomanta {

// Reads answers from a byte source: lines through a buffer of its own, body bytes straight into
// the destination. One reader lives as long as its connection, so bytes read ahead are not lost.
class AnswerReader {
public:
    // The longest answer line, without its line end.
    static constexpr std::size_t kMaxLineLength = 16384;

    explicit AnswerReader(ByteSource& source);

    // The next line without CR LF; empty when the stream ends before a whole line arrived, whose
    // unfinished bytes are then dropped.
    // Raises "Max line length exceeded." for a line longer than kMaxLineLength.
    std::optional<std::string> ReadLine();
    // The status line; raises "Connection Closed Gracefully." when the stream ends first.
    std::string ReadStatusLine();
    // Header lines up to the empty line, continuation lines joined to the header before them;
    // when the stream ends early, the lines read so far are the whole header.
    void ReadHeaders(AnswerHead& head);
    // A status line and its header.
    AnswerHead ReadHead();

    // Reads up to `count` body bytes into `destination` at its position (nullptr drops them);
    // fewer only when the stream ends. Returns how many were read.
    std::int64_t ReadBytes(ByteBuffer* destination, std::int64_t count);
    // Reads body bytes into `destination` (nullptr drops them) until the stream ends.
    void ReadToEnd(ByteBuffer* destination);

    // Waits until a byte or the end of the stream is ready; false when `timeout` passed first.
    bool WaitForData(std::chrono::milliseconds timeout);
    // True once the peer has been seen closing the stream.
    bool EndOfStream() const { return m_ended; }
    // True when bytes were read ahead beyond what has been taken.
    bool HasBufferedBytes() const { return m_begin < m_end; }

private:
    bool Fill();
    std::size_t TakeBuffered(ByteBuffer* destination, std::int64_t count);

    ByteSource& m_source;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_ended = false;
};

}  // namespace fotomanta

#include "web/AnswerReader.h"

#include <algorithm>
#include <cstring>

#include "common/Error.h"

namespace fotomanta {
namespace {

// Large enough for the longest line with its CR LF, and for a good share of a picture per read.
constexpr std::size_t kBufferSize = 64 * 1024;
// At most this much room is asked of the destination per read, so that a declared length
// costs no memory before its bytes arrive.
constexpr std::int64_t kMostPerRead = 256 * 1024;

std::string AsciiLine(const std::uint8_t* bytes, std::size_t count) {
    std::string line(count, '?');
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes[i] < 0x80)
            line[i] = static_cast<char>(bytes[i]);
    }
    return line;
}

}  // namespace

AnswerReader::AnswerReader(ByteSource& source)
    : m_source(source), m_buffer(std::make_unique<std::uint8_t[]>(kBufferSize)) {}

bool AnswerReader::Fill() {
    if (m_ended)
        return false;
    if (m_begin > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    const std::size_t got = m_source.Read({m_buffer.get() + m_end, kBufferSize - m_end});
    if (got == 0) {
        m_ended = true;
        return false;
    }
    m_end += got;
    return true;
}

std::optional<std::string> AnswerReader::ReadLine() {
    std::size_t searched = m_begin;
    for (;;) {
        const auto* start = m_buffer.get();
        const auto* found =
            static_cast<const std::uint8_t*>(std::memchr(start + searched, '\n', m_end - searched));
        if (found != nullptr) {
            std::size_t length = static_cast<std::size_t>(found - start) - m_begin;
            const std::size_t consumed = length + 1;
            if (length > 0 && start[m_begin + length - 1] == '\r')
                --length;
            if (length > kMaxLineLength)
                throw Error(u"Max line length exceeded.");
            std::string line = AsciiLine(start + m_begin, length);
            m_begin += consumed;
            return line;
        }
        // Room for the longest line and its CR LF; anything longer can fail before it is complete.
        if (m_end - m_begin > kMaxLineLength + 1)
            throw Error(u"Max line length exceeded.");
        searched = m_end - m_begin;
        if (!Fill()) {
            // The unfinished line is no line, and it must not be taken for body bytes either.
            m_begin = m_end;
            return std::nullopt;
        }
        searched += m_begin;  // Fill moved the unread bytes to the front
    }
}

std::string AnswerReader::ReadStatusLine() {
    auto line = ReadLine();
    if (!line)
        throw Error(u"Connection Closed Gracefully.");
    return std::move(*line);
}

void AnswerReader::ReadHeaders(AnswerHead& head) {
    while (auto line = ReadLine()) {
        if (line->empty())
            return;
        if (line->front() == ' ' || line->front() == '\t') {
            // RFC 2616, section 2.2: a continuation line adds to the header before it.
            if (!head.headers.empty()) {
                auto& value = head.headers.back().second;
                const auto more = TrimBlanks(*line);
                if (!value.empty() && !more.empty())
                    value += ' ';
                value += more;
            }
            continue;
        }
        const auto colon = line->find(':');
        const std::string_view text = *line;
        if (colon == std::string::npos) {
            head.headers.emplace_back(TrimBlanks(text), std::string());
        } else {
            head.headers.emplace_back(TrimBlanks(text.substr(0, colon)), TrimBlanks(text.substr(colon + 1)));
        }
    }
    // The server closed inside the header: the lines read so far are the whole header.
}

AnswerHead AnswerReader::ReadHead() {
    AnswerHead head;
    head.statusLine = ReadStatusLine();
    head.statusCode = StatusCodeOf(head.statusLine);
    ReadHeaders(head);
    return head;
}

std::size_t AnswerReader::TakeBuffered(ByteBuffer* destination, std::int64_t count) {
    const auto take =
        static_cast<std::size_t>(std::min<std::int64_t>(count, static_cast<std::int64_t>(m_end - m_begin)));
    if (take > 0 && destination != nullptr)
        destination->Write({m_buffer.get() + m_begin, take});
    m_begin += take;
    return take;
}

std::int64_t AnswerReader::ReadBytes(ByteBuffer* destination, std::int64_t count) {
    std::int64_t done = static_cast<std::int64_t>(TakeBuffered(destination, count));
    while (done < count && !m_ended) {
        const std::int64_t want = count - done;
        std::size_t got = 0;
        if (destination != nullptr) {
            // Straight from the socket into the destination, without passing through our buffer.
            auto room = destination->PrepareWrite(static_cast<std::int32_t>(std::min(want, kMostPerRead)));
            got = m_source.Read(room);
            destination->CommitWrite(static_cast<std::int32_t>(got));
        } else {
            m_begin = m_end = 0;
            got = m_source.Read(
                {m_buffer.get(), static_cast<std::size_t>(std::min<std::int64_t>(want, kBufferSize))});
        }
        if (got == 0)
            m_ended = true;
        done += static_cast<std::int64_t>(got);
    }
    return done;
}

void AnswerReader::ReadToEnd(ByteBuffer* destination) {
    TakeBuffered(destination, static_cast<std::int64_t>(m_end - m_begin));
    while (!m_ended)
        ReadBytes(destination, kMostPerRead);
}

bool AnswerReader::WaitForData(std::chrono::milliseconds timeout) {
    return HasBufferedBytes() || m_ended || m_source.WaitReadable(timeout);
}

}  // namespace fotomanta

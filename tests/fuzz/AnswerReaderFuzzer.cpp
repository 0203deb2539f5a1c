// Reads answers from arbitrary bytes, as a hostile server could send them: status line, header,
// continuation lines, 100 answers, every body framing and the line limit.
#include <algorithm>
#include <span>
#include <string>

#include "FuzzCheck.h"
#include "common/ByteBuffer.h"
#include "common/Error.h"
#include "web/AnswerReader.h"
#include "web/BodyFraming.h"
#include "web/InMemoryByteSource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks how the bytes arrive: the piece size and how the stream ends.
    const std::size_t piece = 1 + std::size_t{data[0] & 0x3Fu} * 97;
    const auto ending = (data[0] & 0x40) ? fotomanta::InMemoryByteSource::Ending::Reset
                                         : fotomanta::InMemoryByteSource::Ending::Close;
    fotomanta::InMemoryByteSource source(std::string(reinterpret_cast<const char*>(data + 1), size - 1),
                                         ending, piece);
    fotomanta::AnswerReader reader(source);
    fotomanta::ByteBuffer buffer;
    // Half of the runs write behind bytes that an earlier picture left, as a run does.
    if (data[0] & 0x80)
        buffer.Write(std::span<const std::uint8_t>(data, std::min<std::size_t>(size, 3)));
    const std::int32_t entry = buffer.Position();
    try {
        for (int answer = 0; answer < 4 && !reader.EndOfStream(); ++answer) {
            const fotomanta::AnswerHead head = reader.ReadHead();
            fotomanta::ReadBody(reader, fotomanta::FramingOf(head), &buffer);
            FUZZ_CHECK(buffer.Size() == buffer.Position());
        }
    } catch (const fotomanta::Error& error) {
        FUZZ_CHECK(!error.Message().empty());
    }
    // Whatever happened, the body bytes stand from the entry position and the size ends behind them.
    FUZZ_CHECK(buffer.Position() >= entry);
    FUZZ_CHECK(buffer.Size() <= static_cast<std::int64_t>(size) + entry);
    return 0;
}

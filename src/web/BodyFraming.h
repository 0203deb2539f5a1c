#pragma once

#include <cstdint>

#include "common/ByteBuffer.h"
#include "web/AnswerHead.h"
#include "web/AnswerReader.h"

namespace fotomanta {

// How the body of an answer is delimited.
struct BodyFraming {
    enum class Kind { None, Length, Chunked, UntilClose };
    Kind kind = Kind::None;
    std::int64_t length = 0;  // for Length

    bool operator==(const BodyFraming&) const = default;
};

// The framing that an answer's Transfer-Encoding and Content-Length headers declare.
BodyFraming FramingOf(const AnswerHead& head);

// Reads a chunked body into `destination` at its position (nullptr drops it).
void ReadChunkedBody(AnswerReader& reader, ByteBuffer* destination);

// Reads a body of any framing into `destination` at its position (nullptr drops it). The bytes
// land from the position on and the size ends at the position behind them, also on a failure.
void ReadBody(AnswerReader& reader, const BodyFraming& framing, ByteBuffer* destination);

}  // namespace fotomanta

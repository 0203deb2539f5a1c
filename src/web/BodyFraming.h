#pragma once

#include <cstdint>
#include <limits>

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

// No bound on a body's length but the byte buffer's own.
inline constexpr std::int64_t kAnyBodyLength = std::numeric_limits<std::int64_t>::max();

// The framing that an answer's Transfer-Encoding and Content-Length headers declare.
BodyFraming FramingOf(const AnswerHead& head);

// Reads a chunked body into `destination` at its position (nullptr drops it); a body longer than
// `mostBytes` fails as ReadBody says.
void ReadChunkedBody(AnswerReader& reader, ByteBuffer* destination, std::int64_t mostBytes = kAnyBodyLength);

// Reads a body of any framing into `destination` at its position (nullptr drops it). The bytes
// land from the position on and the size ends at the position behind them, also on a failure.
// A body longer than `mostBytes` fails without being read further: "the answer is N bytes, more
// than 32 MiB" (the bound in MiB when whole, else in bytes) before any byte of a declared length,
// else "the answer is more than 32 MiB" at the first chunk or byte past the bound.
void ReadBody(AnswerReader& reader, const BodyFraming& framing, ByteBuffer* destination,
              std::int64_t mostBytes = kAnyBodyLength);

}  // namespace fotomanta

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/ByteBuffer.h"

namespace fotomanta {

// Why the file at `path` cannot be read whole, in words ("does not exist", "is a folder, not a
// file", "cannot be read: Permission denied"); empty when it can. Opens nothing that could block.
std::u16string FileReadProblem(std::u16string_view path);

// Reads the whole file at `path` into `buffer`, from offset 0, its size cut to the file's. Raises
// Error naming `what` and the reason when the file cannot be read, or when it holds more than
// `limit` bytes (nothing is read then).
void ReadWholeFile(std::u16string_view path, std::u16string_view what, std::int64_t limit,
                   ByteBuffer& buffer);

}  // namespace fotomanta

#pragma once

#include <string_view>

#include "common/ByteBuffer.h"

namespace fotomanta {

// Writes the buffer's whole content, offset 0 to its size, whatever its position, into the file
// at `path`, made anew or emptied, kept from other programs while it is written. Raises
// "Cannot create file ..." when the file cannot be made and "Stream write error" when fewer
// bytes reach it than the buffer holds; the file then keeps what was written.
void SaveToFile(const ByteBuffer& buffer, std::u16string_view path);

}  // namespace fotomanta

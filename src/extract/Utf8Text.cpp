#include "extract/Utf8Text.h"

#include "common/Utf.h"

namespace fotomanta {

Utf8Text::Utf8Text(std::u16string_view text) {
    // One allocation of the largest size the text can take, left unfilled: on pages of megabytes,
    // zero-filling it first would cost as much again as the conversion.
    m_bytes = std::make_unique_for_overwrite<char[]>(MaxUtf8Size(text.size()));
    m_size = EncodeUtf8(text, m_bytes.get());
}

}  // namespace fotomanta

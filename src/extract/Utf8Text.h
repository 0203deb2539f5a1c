#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace fotomanta {

// UTF-16 text converted once to UTF-8, as Utf16ToUtf8 converts it, held in a buffer that is never
// zero-filled.
class Utf8Text {
public:
    // Converts the text.
    explicit Utf8Text(std::u16string_view text);

    // The UTF-8 bytes.
    std::string_view View() const noexcept { return {m_bytes.get(), m_size}; }

private:
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size = 0;
};

}  // namespace fotomanta

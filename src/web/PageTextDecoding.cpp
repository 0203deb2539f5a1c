#include "web/PageTextDecoding.h"

namespace fotomanta {

// Placeholder until charsets are built: no parameter is found and every page decodes as ISO-8859-1.
std::string CharsetParameter(std::string_view) { return {}; }

std::u16string DecodePageText(std::span<const std::uint8_t> bytes, std::string_view) {
    return std::u16string(bytes.begin(), bytes.end());
}

}  // namespace fotomanta

// Parses a Content-Type value (the first input line) for its charset and decodes the rest by it.
#include <string>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "web/PageTextDecoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = fotomanta::fuzz::SplitAtFirstLine(data, size);
    const std::string charset = fotomanta::CharsetParameter(input.head);
    FUZZ_CHECK(charset.size() <= input.head.size());
    const std::span<const std::uint8_t> body(reinterpret_cast<const std::uint8_t*>(input.rest.data()),
                                             input.rest.size());
    const std::u16string text = fotomanta::DecodePageText(body, charset);
    // No decoder yields more code units than two per byte (UTF-8 and GBK yield at most one).
    FUZZ_CHECK(text.size() <= 2 * body.size() + 2);
    // Bytes without a known charset come through one code unit per byte, unchanged.
    const std::u16string latin1 = fotomanta::DecodePageText(body, "");
    FUZZ_CHECK(latin1.size() == body.size());
    for (std::size_t i = 0; i < body.size(); ++i)
        FUZZ_CHECK(latin1[i] == body[i]);
    return 0;
}

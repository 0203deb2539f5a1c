#include "web/PageTextDecoding.h"

#include "common/AsciiCase.h"
#include "platform/CodePageDecoder.h"
#include "web/AsciiText.h"
#include "web/CharsetTable.h"

namespace fotomanta {
namespace {

bool IsCharsetName(std::string_view name) {
    return EqualsIgnoringAsciiCase(name, "charset");
}

// Reads one parameter value from `pos`: a quoted string (RFC 2045 / RFC 2616 quoted-string, with
// backslash escapes, where ";" does not end the value) or a plain value up to the next ";".
// Leaves `pos` at the ";" that ends the parameter, or at the end.
std::string ReadParameterValue(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    std::string value;
    if (pos < text.size() && text[pos] == '"') {
        ++pos;
        while (pos < text.size() && text[pos] != '"') {
            if (text[pos] == '\\' && pos + 1 < text.size())
                ++pos;
            value.push_back(text[pos++]);
        }
        if (pos < text.size())
            ++pos;  // the closing quote
        while (pos < text.size() && text[pos] != ';')
            ++pos;
        return value;
    }
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] != ';')
        ++pos;
    return std::string(TrimBlanks(text.substr(start, pos - start)));
}

}  // namespace

std::string CharsetParameter(std::string_view contentType) {
    std::size_t pos = contentType.find(';');
    if (pos == std::string_view::npos)
        return {};
    while (pos < contentType.size()) {
        ++pos;  // past the ";"
        const std::size_t nameStart = pos;
        while (pos < contentType.size() && contentType[pos] != '=' && contentType[pos] != ';')
            ++pos;
        const std::string_view name = TrimBlanks(contentType.substr(nameStart, pos - nameStart));
        if (pos >= contentType.size() || contentType[pos] == ';')
            continue;  // a parameter without "="
        ++pos;         // past the "="
        std::string value = ReadParameterValue(contentType, pos);
        if (IsCharsetName(name))
            return value;
    }
    return {};
}

std::u16string DecodePageText(std::span<const std::uint8_t> bytes, std::string_view charset) {
    const std::optional<unsigned> codePage = CodePageForCharset(charset);
    if (codePage) {
        const CodePageDecoder decoder(*codePage);
        if (decoder.Available())
            return decoder.Decode(bytes);
    }
    // No charset, an unknown one, or one this system cannot supply: ISO-8859-1, byte for byte.
    return std::u16string(bytes.begin(), bytes.end());
}

}  // namespace fotomanta

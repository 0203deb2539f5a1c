#include "web/HtmlPageDecoding.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "common/Utf.h"
#include "platform/CodePageDecoder.h"
#include "web/CharsetTable.h"
#include "web/MetaCharsetPrescan.h"
#include "web/PageTextDecoding.h"
#include "web/Utf8Validity.h"

namespace fotomanta {
namespace {

// What browsers read a page in when nothing names its charset.
constexpr std::string_view kFallbackCharset = "windows-1252";

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> mark) {
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

// True when the charset table names the charset and this system can decode it.
bool CanDecode(std::string_view charset) {
    const std::optional<unsigned> codePage = CodePageForCharset(charset);
    return codePage && CodePageDecoder(*codePage).Available();
}

std::u16string DecodeUtf8(std::span<const std::uint8_t> bytes) {
    return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

std::u16string DecodeHtmlPage(std::span<const std::uint8_t> bytes, std::string_view answerCharset) {
    // A byte-order mark outweighs every label, as it does in browsers.
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return DecodeUtf8(bytes.subspan(3));
    if (StartsWith(bytes, {0xFF, 0xFE}))
        return DecodePageText(bytes.subspan(2), "UTF-16LE");
    if (StartsWith(bytes, {0xFE, 0xFF}))
        return DecodePageText(bytes.subspan(2), "UTF-16BE");
    // A page saved by a browser is UTF-8 whatever its <meta> still says; text in another charset is
    // almost never valid UTF-8 by chance.
    if (IsValidUtf8(bytes))
        return DecodeUtf8(bytes);
    if (CanDecode(answerCharset))
        return DecodePageText(bytes, answerCharset);
    const std::string metaCharset = PrescanMetaCharset(bytes);
    if (CanDecode(metaCharset))
        return DecodePageText(bytes, metaCharset);
    return DecodePageText(bytes, kFallbackCharset);
}

}  // namespace fotomanta

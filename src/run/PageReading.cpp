#include "run/PageReading.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "common/ByteBuffer.h"
#include "common/Error.h"
#include "platform/ReadWholeFile.h"
#include "run/GalleryRun.h"
#include "web/Address.h"
#include "web/AsciiText.h"
#include "web/HtmlPageDecoding.h"

namespace fotomanta {
namespace {

// Item pages saved from a browser are a few MiB at most; a larger file is not one, and reading it
// would only cost memory.
constexpr std::int64_t kLargestSavedPage = std::int64_t{64} << 20;
// Binary bytes show within the first few kilobytes of any file that is not text.
constexpr std::size_t kSniffLength = 4096;

// A page saved from a browser is markup; an empty or binary file is none, whatever it is named.
void CheckSavedPage(const ByteBuffer& page, const std::u16string& path) {
    const std::span<const std::uint8_t> bytes = page.Bytes();
    if (bytes.empty())
        throw Error(u"the saved page " + path + u" is empty");
    const std::span<const std::uint8_t> head = bytes.first(std::min(bytes.size(), kSniffLength));
    const bool utf16 =
        head.size() >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF));
    if (!utf16 && std::find(head.begin(), head.end(), std::uint8_t{0}) != head.end())
        throw Error(u"the saved page " + path + u" is not a web page: it holds binary data");
    if (std::find(bytes.begin(), bytes.end(), std::uint8_t{'<'}) == bytes.end())
        throw Error(u"the saved page " + path + u" is not a web page: it holds no markup");
}

}  // namespace

PageText ReadPageText(HttpClient& http, const GalleryPageSource& page) {
    ByteBuffer bytes;
    std::string charset;
    std::u16string scheme;
    if (page.kind == GalleryPageSource::Kind::GivenPage) {
        const std::span<const std::uint8_t> given(reinterpret_cast<const std::uint8_t*>(page.html.data()),
                                                  page.html.size());
        // A browser hands over the text it rendered, which is UTF-8 whatever the page's own charset.
        return {DecodeHtmlPage(given, "utf-8"), AsciiLowerCase(ParseAddress(page.address).scheme)};
    }
    if (page.kind == GalleryPageSource::Kind::Address) {
        http.FetchIntoBuffer(page.address, bytes);
        charset = http.ResponseCharset();
        // After redirects the page is where its last answer came from.
        scheme = AsciiLowerCase(http.CurrentAddress().scheme);
    } else {
        ReadWholeFile(page.path, u"the saved page", kLargestSavedPage, bytes);
        CheckSavedPage(bytes, page.path);
        // Today's shops serve every page over https; a saved page no longer says where it came from.
        scheme = u"https";
    }
    return {DecodeHtmlPage(bytes.Bytes(), charset), std::move(scheme)};
}

}  // namespace fotomanta

#include "run/GalleryRun.h"

#include <algorithm>
#include <optional>

#include "common/ByteBuffer.h"
#include "common/Cancelled.h"
#include "common/DecimalText.h"
#include "common/Error.h"
#include "common/Utf.h"
#include "extract/FindGallery.h"
#include "platform/CancelSignal.h"
#include "platform/ReadWholeFile.h"
#include "platform/SaveToFile.h"
#include "run/PictureKind.h"
#include "run/RunFolder.h"
#include "web/HtmlPageDecoding.h"

namespace fotomanta {
namespace {

// Item pages saved from a browser are a few MiB at most; a larger file is not one, and reading it
// would only cost memory.
constexpr std::int64_t kLargestSavedPage = std::int64_t{64} << 20;
// Binary bytes show within the first few kilobytes of any file that is not text.
constexpr std::size_t kSniffLength = 4096;

bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsSchemeCharacter(char16_t c) {
    return IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

std::u16string AsciiLowerCase(std::u16string_view text) {
    std::u16string lower(text);
    for (char16_t& c : lower) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return lower;
}

// The scheme of "scheme:…" (RFC 3986, section 3.1), lower-cased; empty when the text has none.
std::u16string SchemeOf(std::u16string_view text) {
    const std::size_t colon = text.find(u':');
    if (colon == std::u16string_view::npos || colon == 0 || !IsAsciiLetter(text[0]) ||
        !std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), IsSchemeCharacter))
        return {};
    return AsciiLowerCase(text.substr(0, colon));
}

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// A file address's path names UTF-8 bytes by their %XX escapes.
std::u16string PercentDecoded(std::u16string_view text) {
    std::string bytes;
    std::u16string plain;
    const auto flush = [&] {
        plain += Utf8ToUtf16(bytes);
        bytes.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            bytes.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            flush();
            plain.push_back(text[i]);
        }
    }
    flush();
    return plain;
}

// "file:///home/a/item.html" and "file://localhost/home/a/item.html" name /home/a/item.html.
std::u16string PathOfFileAddress(std::u16string_view page) {
    std::u16string_view rest = page.substr(page.find(u':') + 1);
    rest = rest.substr(0, rest.find(u'#'));
    if (rest.substr(0, 2) != u"//")
        return PercentDecoded(rest);
    rest.remove_prefix(2);
    const std::size_t slash = rest.find(u'/');
    const std::u16string_view host = rest.substr(0, slash);
    if (!host.empty() && AsciiLowerCase(host) != u"localhost")
        throw Error(u"PAGE " + std::u16string(page) + u" names a file on another machine (" +
                    std::u16string(host) + u")");
    return slash == std::u16string_view::npos ? std::u16string(u"/") : PercentDecoded(rest.substr(slash));
}

[[noreturn]] void RefuseScheme(std::u16string_view page, const std::u16string& scheme) {
    throw Error(u"PAGE " + std::u16string(page) + u" has the scheme '" + scheme +
                u"': give an http:// or https:// address, or a page saved from the browser");
}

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

// Empties the buffer, so that an answer without a body leaves nothing of the picture before.
void Empty(ByteBuffer& buffer) {
    buffer.SetPosition(0);
    buffer.SetSize(0);
}

}  // namespace

GalleryPageSource ParseGalleryPage(std::u16string_view page) {
    if (page.empty())
        throw Error(u"PAGE is empty");
    const std::u16string scheme = SchemeOf(page);
    const bool hasAuthority = !scheme.empty() && page.substr(scheme.size(), 3) == u"://";
    if (scheme == u"http" || scheme == u"https")
        return {GalleryPageSource::Kind::Address, std::u16string(page), {}};
    if (hasAuthority && scheme != u"file")
        RefuseScheme(page, scheme);
    const std::u16string path = scheme == u"file" ? PathOfFileAddress(page) : std::u16string(page);
    if (const std::u16string problem = FileReadProblem(path); !problem.empty()) {
        // "data:…" or "mailto:…" is no file name anyone saves a page under.
        if (!scheme.empty() && scheme != u"file" && problem == u"does not exist")
            RefuseScheme(page, scheme);
        throw Error(u"PAGE " + path + u" " + problem);
    }
    return {GalleryPageSource::Kind::SavedPage, {}, path};
}

FoundGallery LoadGallery(HttpClient& http, const GalleryPageSource& page) {
    ByteBuffer bytes;
    std::string charset;
    std::u16string scheme;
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
    Gallery gallery = FindGallery(DecodeHtmlPage(bytes.Bytes(), charset), scheme);
    if (gallery.pictures.empty())
        throw Error(u"no item gallery found on the page (looked for " +
                    std::u16string(GalleryPlacesLookedFor()) + u")");
    return {std::move(gallery.pictures), std::move(gallery.options)};
}

GalleryRunResult SaveGallery(HttpClient& http, const std::vector<std::u16string>& pictures,
                             const std::u16string& saveFolder, const GalleryRunOptions& options) {
    GalleryObserver* observer = options.observer;
    GalleryRunResult result;
    result.runFolder = CreateRunFolder(saveFolder, options.localTime);
    if (observer != nullptr)
        observer->RunFolderCreated(result.runFolder);

    ByteBuffer buffer;
    const auto count = static_cast<std::int32_t>(pictures.size());
    for (std::int32_t index = 0; index < count; ++index) {
        if (options.cancel != nullptr)
            options.cancel->ThrowIfRaised();
        if (observer != nullptr)
            observer->PictureStarted(index);
        const std::u16string& address = pictures[static_cast<std::size_t>(index)];
        // Only the picture's own failures are caught: a cancel, a full disk or no memory end the run.
        std::optional<std::u16string> failure;
        try {
            Empty(buffer);
            http.FetchIntoBuffer(address, buffer);
            if (const std::u16string_view reason = NotAPictureReason(buffer.Bytes()); !reason.empty())
                failure = u"the answer is not a picture (" + std::u16string(reason) + u")";
        } catch (const Error& error) {
            failure = error.Message();
        }
        if (failure) {
            ++result.failed;
            if (observer != nullptr)
                observer->PictureFailed(index, *failure);
            continue;
        }
        // The number is the picture's place in the gallery, so 3.jpg is always the third picture.
        const std::u16string path = PathInFolder(
            result.runFolder, DecimalText(index + 1) + PictureExtension(buffer.Bytes(), address));
        if (observer != nullptr)
            observer->PictureFetched(index, path, buffer.Bytes());
        SaveToFile(buffer, path);
        ++result.saved;
        if (observer != nullptr)
            observer->PictureSaved(index, path, buffer.Bytes());
    }
    return result;
}

}  // namespace fotomanta

#include "run/GalleryRun.h"

#include <algorithm>

#include "common/AsciiCase.h"
#include "common/DecimalText.h"
#include "common/Error.h"
#include "common/HexDigit.h"
#include "common/Utf.h"
#include "platform/CreateDirectory.h"
#include "platform/InOutError.h"
#include "platform/ReadWholeFile.h"
#include "run/RunFolder.h"
#include "run/TimeStamp.h"
#include "web/AsciiText.h"

namespace fotomanta {
namespace {

bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsSchemeCharacter(char16_t c) {
    return IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// The scheme of "scheme:…" (RFC 3986, section 3.1), lower-cased; empty when the text has none.
std::u16string SchemeOf(std::u16string_view text) {
    const std::size_t colon = text.find(u':');
    if (colon == std::u16string_view::npos || colon == 0 || !IsAsciiLetter(text[0]) ||
        !std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), IsSchemeCharacter))
        return {};
    return AsciiLowerCase(text.substr(0, colon));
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
        if (text[i] == u'%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
            HexDigitValue(text[i + 2]) >= 0) {
            bytes.push_back(static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2])));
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
    if (!host.empty() && !EqualsIgnoringAsciiCase(host, u"localhost"))
        throw Error(u"PAGE " + std::u16string(page) + u" names a file on another machine (" +
                    std::u16string(host) + u")");
    return slash == std::u16string_view::npos ? std::u16string(u"/") : PercentDecoded(rest.substr(slash));
}

[[noreturn]] void RefuseScheme(std::u16string_view page, const std::u16string& scheme) {
    throw Error(u"PAGE " + std::u16string(page) + u" has the scheme '" + scheme +
                u"': give an http:// or https:// address, or a page saved from the browser");
}

// The designed run names a refused run folder by its system code ("I/O error 5"); the gallery
// mode says in words what stands in the way.
Error RunFolderRefusal(const InOutError& refusal, const std::u16string& saveFolder) {
    const std::u16string in = u"cannot create the run folder in " + saveFolder + u": ";
    switch (refusal.Code()) {
        case 3:
            return Error(in + u"the save folder does not exist");
        case 5:
            return Error(in + u"the save folder cannot be written to");
        case 19:
            return Error(in + u"the disk is read-only");
        case 112:
            return Error(in + u"the disk is full");
        default:
            return Error(in + refusal.Message());
    }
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

// The designed run refuses a second run of the same second; the gallery mode takes the next free
// name, since two windows or a script may well start together.
std::u16string CreateGalleryRunFolder(const std::u16string& saveFolder,
                                      const std::function<TimeOfDay()>& localTime) {
    const std::u16string name = u"主图" + FormatTimeStamp(localTime());
    for (std::int64_t number = 1;; ++number) {
        const std::u16string runFolder =
            PathInFolder(saveFolder, number == 1 ? name : name + u" (" + DecimalText(number) + u")");
        const std::uint32_t refusal = CreateDirectory(runFolder);
        if (refusal == 0)
            return runFolder;
        if (refusal != 183)
            throw RunFolderRefusal(InOutError(refusal, runFolder), saveFolder);
    }
}

}  // namespace fotomanta

#include "platform/CodePageDecoder.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <string_view>

#include "common/Utf.h"

namespace fotomanta {
namespace {

struct IconvName {
    unsigned codePage;
    const char* name;
};

// The iconv converter that stands in for each Windows code page. 936 is glibc's CP936, Windows'
// GBK; its user-defined areas, which glibc rejects, are added below.
constexpr std::array kIconvNames{
    IconvName{437, "IBM437"},        IconvName{775, "IBM775"},        IconvName{850, "IBM850"},
    IconvName{852, "IBM852"},        IconvName{855, "IBM855"},        IconvName{857, "IBM857"},
    IconvName{858, "IBM858"},        IconvName{860, "IBM860"},        IconvName{861, "IBM861"},
    IconvName{862, "IBM862"},        IconvName{863, "IBM863"},        IconvName{864, "IBM864"},
    IconvName{865, "IBM865"},        IconvName{866, "IBM866"},        IconvName{869, "IBM869"},
    IconvName{874, "CP874"},         IconvName{932, "CP932"},         IconvName{936, "CP936"},
    IconvName{949, "CP949"},         IconvName{950, "CP950"},         IconvName{1200, "UTF-16LE"},
    IconvName{1201, "UTF-16BE"},     IconvName{1250, "CP1250"},       IconvName{1251, "CP1251"},
    IconvName{1252, "CP1252"},       IconvName{1253, "CP1253"},       IconvName{1254, "CP1254"},
    IconvName{1255, "CP1255"},       IconvName{1256, "CP1256"},       IconvName{1257, "CP1257"},
    IconvName{1258, "CP1258"},       IconvName{10000, "MACINTOSH"},   IconvName{12000, "UTF-32LE"},
    IconvName{12001, "UTF-32BE"},    IconvName{20127, "ASCII"},       IconvName{20866, "KOI8-R"},
    IconvName{20932, "EUC-JP"},      IconvName{21866, "KOI8-U"},      IconvName{28592, "ISO-8859-2"},
    IconvName{28593, "ISO-8859-3"},  IconvName{28594, "ISO-8859-4"},  IconvName{28595, "ISO-8859-5"},
    IconvName{28596, "ISO-8859-6"},  IconvName{28597, "ISO-8859-7"},  IconvName{28598, "ISO-8859-8"},
    IconvName{28599, "ISO-8859-9"},  IconvName{28600, "ISO-8859-10"}, IconvName{28603, "ISO-8859-13"},
    IconvName{28604, "ISO-8859-14"}, IconvName{28605, "ISO-8859-15"}, IconvName{28606, "ISO-8859-16"},
    IconvName{38598, "ISO-8859-8"},  IconvName{50220, "ISO-2022-JP"}, IconvName{50225, "ISO-2022-KR"},
    IconvName{65000, "UTF-7"},
};

constexpr unsigned kLatin1 = 28591;
constexpr unsigned kUtf8 = 65001;
constexpr unsigned kGbk = 936;
constexpr char16_t kReplacement = 0xFFFD;
constexpr const char* kNativeUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
// Room beyond one code unit per byte, for the shift-state flush of stateful encodings.
constexpr std::size_t kSlackUnits = 16;

const char* IconvNameFor(unsigned codePage) {
    for (const IconvName& entry : kIconvNames) {
        if (entry.codePage == codePage)
            return entry.name;
    }
    return nullptr;
}

// Windows code page 936 maps GBK's three user-defined areas onto the private-use characters
// U+E000 to U+E765 (the same mapping that GB 18030 keeps); icon fonts on Chinese pages use them.
bool GbkUserDefined(std::uint8_t lead, std::uint8_t trail, char16_t& out) {
    unsigned index = 0;
    if (lead >= 0xAA && lead <= 0xAF && trail >= 0xA1 && trail <= 0xFE) {
        index = 0x0000u + (lead - 0xAAu) * 94u + (trail - 0xA1u);
    } else if (lead >= 0xF8 && lead <= 0xFE && trail >= 0xA1 && trail <= 0xFE) {
        index = 0x0234u + (lead - 0xF8u) * 94u + (trail - 0xA1u);
    } else if (lead >= 0xA1 && lead <= 0xA7 && trail >= 0x40 && trail <= 0xA0 && trail != 0x7F) {
        index = 0x04C6u + (lead - 0xA1u) * 96u + (trail - 0x40u) - (trail > 0x7F ? 1u : 0u);
    } else {
        return false;
    }
    out = static_cast<char16_t>(0xE000u + index);
    return true;
}

}  // namespace

struct CodePageDecoder::Converter {
    iconv_t handle;
    explicit Converter(iconv_t h) : handle(h) {}
    ~Converter() { iconv_close(handle); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
};

CodePageDecoder::CodePageDecoder(unsigned codePage) : m_codePage(codePage) {
    if (codePage == kLatin1 || codePage == kUtf8)
        return;
    const char* name = IconvNameFor(codePage);
    if (name == nullptr)
        return;
    // UTF-16 in this machine's byte order, so that iconv can write into char16_t text; iconv
    // writes no byte-order mark for an explicit byte order.
    iconv_t handle = iconv_open(kNativeUtf16, name);
    if (handle == reinterpret_cast<iconv_t>(-1))
        return;
    m_converter = std::make_unique<Converter>(handle);
}

CodePageDecoder::~CodePageDecoder() = default;

bool CodePageDecoder::Available() const {
    return m_codePage == kLatin1 || m_codePage == kUtf8 || m_converter;
}

std::u16string CodePageDecoder::Decode(std::span<const std::uint8_t> bytes) const {
    if (m_codePage == kLatin1 || !Available())
        return std::u16string(bytes.begin(), bytes.end());
    if (m_codePage == kUtf8) {
        // Windows replaces each maximal ill-formed subsequence, as the common decoder does.
        return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    // iconv writes straight into the text, in this machine's byte order, and gets room for all of
    // it at once: output cut into pieces makes glibc convert the input of each piece twice. One code
    // unit per byte is room enough for the code pages of shop pages; any other grows the text.
    std::u16string text(bytes.size() + kSlackUnits, u'\0');
    std::size_t used = 0;
    const auto makeRoom = [&](std::size_t units) {
        if (text.size() - used < units)
            text.resize(std::max(text.size() * 2, used + units));
    };

    iconv_t cd = m_converter->handle;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
    // iconv takes a non-const input pointer but never writes through it.
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    std::size_t inLeft = bytes.size();
    while (true) {
        char* out = reinterpret_cast<char*>(text.data() + used);
        std::size_t outLeft = (text.size() - used) * sizeof(char16_t);
        const std::size_t result = iconv(cd, inLeft > 0 ? &in : nullptr, &inLeft, &out, &outLeft);
        const int error = errno;
        used = text.size() - outLeft / sizeof(char16_t);
        if (result != static_cast<std::size_t>(-1)) {
            if (inLeft == 0) {
                // Flush the shift state of stateful encodings such as ISO-2022-JP.
                makeRoom(kSlackUnits);
                out = reinterpret_cast<char*>(text.data() + used);
                outLeft = (text.size() - used) * sizeof(char16_t);
                iconv(cd, nullptr, nullptr, &out, &outLeft);
                used = text.size() - outLeft / sizeof(char16_t);
                break;
            }
            continue;
        }
        if (error == E2BIG) {
            text.resize(text.size() * 2);  // a code page that gives more than one unit per byte
            continue;
        }
        // EILSEQ (invalid) or EINVAL (cut off at the end): one byte is replaced and the rest is
        // read again, so an ASCII byte behind a bad lead byte is not swallowed.
        const auto* at = reinterpret_cast<const std::uint8_t*>(in);
        char16_t userDefined = 0;
        makeRoom(1);
        if (m_codePage == kGbk && inLeft >= 2 && GbkUserDefined(at[0], at[1], userDefined)) {
            text[used++] = userDefined;
            in += 2;
            inLeft -= 2;
        } else {
            text[used++] = kReplacement;
            in += 1;
            inLeft -= 1;
        }
    }
    text.resize(used);
    return text;
}

}  // namespace fotomanta

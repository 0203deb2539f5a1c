#include "extract/ItemScriptFacts.h"

#include <optional>

#include "extract/GalleryText.h"
#include "extract/ScriptKeyedValues.h"

namespace fotomanta {
namespace {

// Item ids are decimal numbers; more digits than this are no id.
constexpr std::size_t kMostIdDigits = 20;

bool IsItemId(std::u16string_view text) {
    if (text.empty() || text.size() > kMostIdDigits)
        return false;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The value of a key that is a string literal, or a bare word (a number) that ends as a script's
// value does (not as an address's `itemId=12&…` does); nothing for anything else.
std::optional<std::u16string> ReadSimpleValue(ScriptLiteralReader& reader, std::u16string_view text) {
    if (reader.Peek(u'"') || reader.Peek(u'\''))
        return reader.ReadString();
    const std::size_t start = reader.Position();
    if (!reader.SkipBareWord())
        return std::nullopt;
    const std::size_t end = reader.Position();
    const bool ends = reader.Peek(u',') || reader.Peek(u'}') || reader.Peek(u';') || reader.Peek(u')');
    if (!ends && reader.Position() < text.size())
        return std::nullopt;
    return std::u16string(text.substr(start, end - start));
}

// `location.protocol === 'http:' ? A : B` (also `==`, `!==`, `!=`, and 'https:'): the branch
// taken over https.
std::optional<std::u16string> ReadProtocolChoice(ScriptLiteralReader& reader, std::u16string_view text) {
    const std::size_t start = reader.Position();
    if (!reader.SkipBareWord() ||
        !text.substr(start, reader.Position() - start).ends_with(u"location.protocol"))
        return std::nullopt;
    const bool unequal = reader.Take(u'!');
    if (!reader.Take(u'=') || (!unequal && !reader.Take(u'=')))
        return std::nullopt;
    reader.Take(u'=');
    const auto protocol = reader.ReadString();
    if (!protocol || (*protocol != u"http:" && *protocol != u"https:"))
        return std::nullopt;
    if (!reader.Take(u'?'))
        return std::nullopt;
    auto first = reader.ReadString();
    if (!first || !reader.Take(u':'))
        return std::nullopt;
    auto second = reader.ReadString();
    if (!second)
        return std::nullopt;
    const bool firstIsHttps = (*protocol == u"https:") != unequal;
    return firstIsHttps ? std::move(first) : std::move(second);
}

// `address` as an absolute address, its scheme in lower case, a protocol-relative one made https;
// empty when it is no http or
// https address with a host, or holds white space, a control character or one of `"<>\`.
std::u16string AbsoluteAddress(std::u16string_view address) {
    for (const char16_t c : address) {
        if (IsControl(c) || IsUnicodeSpace(c) || c == u'"' || c == u'<' || c == u'>' || c == u'\\')
            return {};
    }
    std::u16string absolute;
    std::u16string_view rest = address;
    if (StartsWithIgnoringAsciiCase(address, u"https:")) {
        absolute = u"https:";
        rest = address.substr(6);
    } else if (StartsWithIgnoringAsciiCase(address, u"http:")) {
        absolute = u"http:";
        rest = address.substr(5);
    } else {
        absolute = u"https:";  // protocol-relative, or no address at all
    }
    if (!rest.starts_with(u"//") || rest.size() < 3 || rest[2] == u'/' || rest[2] == u'?' || rest[2] == u'#')
        return {};
    absolute.append(rest);
    return absolute;
}

std::u16string FirstAddress(std::u16string_view pageText, std::u16string_view key, bool withChoice) {
    std::u16string found;
    ForEachKeyedValue(pageText, key, [&](ScriptLiteralReader& reader) {
        std::optional<std::u16string> value;
        if (reader.Peek(u'"') || reader.Peek(u'\''))
            value = reader.ReadString();
        else if (withChoice)
            value = ReadProtocolChoice(reader, pageText);
        if (value)
            found = AbsoluteAddress(*value);
        return !found.empty();
    });
    return found;
}

}  // namespace

std::u16string FindItemId(std::u16string_view pageText) {
    std::u16string id;
    ForEachKeyedValue(pageText, u"itemId", [&](ScriptLiteralReader& reader) {
        auto value = ReadSimpleValue(reader, pageText);
        if (value && IsItemId(*value))
            id = std::move(*value);
        return !id.empty();
    });
    return id;
}

std::u16string FindDescriptionAddress(std::u16string_view pageText) {
    std::u16string address = FirstAddress(pageText, u"httpsDescUrl", false);
    if (address.empty())
        address = FirstAddress(pageText, u"descUrl", true);
    return address;
}

}  // namespace fotomanta

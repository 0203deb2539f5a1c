#include "extract/ItemScriptFacts.h"

#include <algorithm>
#include <optional>

#include "extract/HttpAddress.h"
#include "extract/ScriptKeyedValues.h"

namespace fotomanta {
namespace {

// Item ids are decimal numbers; more digits than this are no id.
constexpr std::size_t kMostIdDigits = 20;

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

std::u16string FirstAddress(std::u16string_view pageText, std::u16string_view key, bool withChoice) {
    std::u16string found;
    ForEachKeyedValue(pageText, key, [&](ScriptLiteralReader& reader) {
        std::optional<std::u16string> value;
        if (reader.Peek(u'"') || reader.Peek(u'\''))
            value = reader.ReadString();
        else if (withChoice)
            value = ReadProtocolChoice(reader, pageText);
        if (value)
            found = ScriptAddress(*value);
        return !found.empty();
    });
    return found;
}

}  // namespace

bool IsItemId(std::u16string_view text) {
    if (text.empty() || text.size() > kMostIdDigits)
        return false;
    return std::ranges::all_of(text, [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

std::u16string ScriptAddress(std::u16string_view address) {
    if (std::ranges::any_of(address, IsForbiddenInAddress))
        return {};
    return AbsoluteHttpAddress(address, u"https:").value_or(std::u16string());
}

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

std::u16string FindVideoAddress(std::u16string_view pageText) {
    return FirstAddress(pageText, u"videoUrl", false);
}

std::u16string FindVideoCover(std::u16string_view pageText) {
    return FirstAddress(pageText, u"coverUrl", false);
}

}  // namespace fotomanta

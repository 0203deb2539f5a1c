#include "extract/DescriptionAnswer.h"

#include <optional>

#include "common/AsciiCase.h"
#include "common/DecimalText.h"
#include "common/Error.h"
#include "common/Utf.h"
#include "extract/GalleryText.h"
#include "extract/ScriptJson.h"
#include "extract/ScriptLiteralReader.h"
#include "platform/CodePageDecoder.h"

namespace fotomanta {
namespace {

constexpr unsigned kGbk = 936;
constexpr unsigned kUtf8 = 65001;
// How much of a wrong answer its message quotes.
constexpr std::size_t kQuotedUnits = 40;

// The charset that the address names as `lang^NAME` (written lang%5ENAME inside the path): UTF-8
// for utf-8 or utf8, else GBK, the shop's own, as where it names none.
unsigned CharsetOf(std::u16string_view address) {
    for (const std::u16string_view marker : {u"lang%5e", u"lang^"}) {
        for (std::size_t at = 0; at + marker.size() <= address.size(); ++at) {
            if (!EqualsIgnoringAsciiCase(address.substr(at, marker.size()), marker))
                continue;
            const std::u16string_view name = address.substr(at + marker.size());
            for (const std::u16string_view utf8 : {u"utf-8", u"utf8"}) {
                if (StartsWithIgnoringAsciiCase(name, utf8) &&
                    (name.size() == utf8.size() || !IsAsciiAlphanumeric(name[utf8.size()])))
                    return kUtf8;
            }
            return kGbk;
        }
    }
    return kGbk;
}

// The first characters of `text` for a message, control characters shown as spaces.
std::u16string Quote(std::u16string_view text) {
    std::u16string quoted = u"\u201C";
    for (std::size_t i = 0; i < text.size() && i < kQuotedUnits; ++i)
        quoted.push_back(IsControl(text[i]) ? u' ' : text[i]);
    if (text.size() > kQuotedUnits)
        quoted += u"\u2026";
    quoted += u"\u201D";
    return quoted;
}

// Takes `word` at the reader's position (after white space); false when something else stands there.
bool TakeWord(ScriptLiteralReader& reader, std::u16string_view text, std::u16string_view word) {
    reader.SkipSpace();
    const std::size_t at = reader.Position();
    if (text.substr(at, word.size()) != word)
        return false;
    const std::size_t after = at + word.size();
    if (after < text.size() && IsNameCharacter(text[after]))
        return false;
    reader = ScriptLiteralReader(text, after);
    return true;
}

std::u16string ReadDescriptionStatement(std::u16string_view text) {
    ScriptLiteralReader reader(text, 0);
    reader.SkipSpace();
    if (reader.Position() == text.size())
        throw Error(u"the answer is empty");
    const std::u16string_view start = text.substr(reader.Position());
    if (!TakeWord(reader, text, u"var") || !TakeWord(reader, text, u"desc") || !reader.Take(u'=') ||
        !(reader.Peek(u'\'') || reader.Peek(u'"')))
        throw Error(u"the answer is not a description script (it starts with " + Quote(start) + u")");
    auto html = reader.ReadString();
    if (!html) {
        if (reader.Position() >= text.size())
            throw Error(u"the description string is not closed");
        throw Error(u"the description string breaks off at a line end");
    }
    reader.Take(u';');
    reader.SkipSpace();
    if (reader.Position() < text.size())
        throw Error(u"the answer goes on after the description string (with " +
                    Quote(text.substr(reader.Position())) + u")");
    return std::move(*html);
}

// The answer as text: UTF-8 when it is that, else GBK.
std::u16string DecodeShopAnswer(std::span<const std::uint8_t> answer) {
    const std::string_view bytes(reinterpret_cast<const char*>(answer.data()), answer.size());
    std::u16string text = Utf8ToUtf16(bytes);
    if (Utf16ToUtf8(text) == bytes)
        return text;
    const CodePageDecoder decoder(kGbk);
    if (!decoder.Available())
        throw Error(u"this system cannot decode the description's charset");
    return decoder.Decode(answer);
}

// `var offer_details={"content":"…"};`: the content; nothing when the answer is not that script.
std::optional<std::u16string> ReadOfferDetails(std::u16string_view text) {
    ScriptLiteralReader reader(text, 0);
    if (!TakeWord(reader, text, u"var") || !TakeWord(reader, text, u"offer_details") || !reader.Take(u'=') ||
        !reader.Peek(u'{'))
        return std::nullopt;
    const std::size_t from = reader.Position();
    const std::size_t end = ScriptValueEnd(text, from);
    if (end == std::u16string_view::npos)
        throw Error(u"the description's object is not closed");
    const ScriptJson details = ScriptJson::parse(text.data() + from, text.data() + end, nullptr, false);
    const auto content = details.is_object() ? details.find("content") : details.end();
    if (details.is_discarded() || content == details.end() || !content->is_string())
        throw Error(u"the description's object holds no content string");
    reader = ScriptLiteralReader(text, end);
    reader.Take(u';');
    reader.SkipSpace();
    if (reader.Position() < text.size())
        throw Error(u"the answer goes on after the description's object (with " +
                    Quote(text.substr(reader.Position())) + u")");
    return Utf8ToUtf16(content->get_ref<const std::string&>());
}

// True when `text` begins, after white space and a byte order mark, as markup does.
bool IsMarkup(std::u16string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (IsHtmlSpace(text[at]) || text[at] == 0xFEFF))
        ++at;
    return at < text.size() && text[at] == u'<';
}

}  // namespace

std::u16string ReadShopDescriptionAnswer(std::span<const std::uint8_t> answer, std::u16string_view address,
                                         Shop shop) {
    if (shop != Shop::Alibaba1688 && shop != Shop::AliExpress)
        return ReadDescriptionAnswer(answer, address);
    if (answer.size() > kMostDescriptionAnswerBytes)
        return ReadDescriptionAnswer(answer, address);  // which says how large it is
    std::u16string text = DecodeShopAnswer(answer);
    if (shop == Shop::Alibaba1688) {
        if (auto content = ReadOfferDetails(text))
            return std::move(*content);
    }
    if (IsMarkup(text))
        return text;
    if (text.find_first_not_of(u" \t\r\n") == std::u16string::npos)
        throw Error(u"the answer is empty");
    throw Error(u"the answer is not the description's page (it starts with " + Quote(text) + u")");
}

std::u16string ReadDescriptionAnswer(std::span<const std::uint8_t> answer, std::u16string_view address) {
    if (answer.size() > kMostDescriptionAnswerBytes)
        throw Error(u"the answer is " + DecimalText(static_cast<std::int64_t>(answer.size())) +
                    u" bytes, more than a description's " + DecimalText(kMostDescriptionAnswerBytes >> 20) +
                    u" MiB");
    const CodePageDecoder decoder(CharsetOf(address));
    if (!decoder.Available())
        throw Error(u"this system cannot decode the description's charset");
    std::u16string text = decoder.Decode(answer);
    return ReadDescriptionStatement(text);
}

}  // namespace fotomanta

#include "extract/ScriptJson.h"

#include "common/Utf.h"
#include "extract/GalleryText.h"
#include "extract/KeptJson.h"

namespace fotomanta {
namespace {

// A page's data nests some twenty levels; a literal deeper than this is no data of a shop's.
constexpr std::size_t kMostDepth = 64;

// Moves `at` from a quote to just behind the string it opens; false when the text ends first.
bool SkipString(std::u16string_view text, std::size_t& at) {
    const char16_t quote = text[at];
    for (++at; at < text.size(); ++at) {
        if (text[at] == u'\\')
            ++at;
        else if (text[at] == quote)
            return ++at, true;
    }
    return false;
}

bool IsQuote(char16_t c) {
    return c == u'"' || c == u'\'' || c == u'`';
}

bool IsOpening(char16_t c) {
    return c == u'{' || c == u'[' || c == u'(';
}

bool IsClosing(char16_t c) {
    return c == u'}' || c == u']' || c == u')';
}

// Moves `at` from a `/` behind a comment that begins there; false when none begins there.
bool SkipComment(std::u16string_view text, std::size_t& at) {
    if (at + 1 >= text.size())
        return false;
    if (text[at + 1] == u'/') {
        const std::size_t end = text.find(u'\n', at);
        at = end == std::u16string_view::npos ? text.size() : end;
        return true;
    }
    if (text[at + 1] == u'*') {
        const std::size_t end = text.find(u"*/", at + 2);
        at = end == std::u16string_view::npos ? text.size() : end + 2;
        return true;
    }
    return false;
}

// The key written in front of the member value at `at` ("key": or key:); empty when none is.
std::string KeyBefore(std::u16string_view text, std::size_t begin, std::size_t at) {
    std::size_t end = at;
    while (end > begin && IsHtmlSpace(text[end - 1]))
        --end;
    if (end == begin || text[end - 1] != u':')
        return {};
    --end;
    while (end > begin && IsHtmlSpace(text[end - 1]))
        --end;
    std::size_t start = end;
    if (end > begin && IsQuote(text[end - 1])) {
        const char16_t quote = text[end - 1];
        --end;
        start = text.rfind(quote, end - 1);
        if (start == std::u16string_view::npos || start < begin || end == 0)
            return {};
        ++start;
    } else {
        while (start > begin && IsNameCharacter(text[start - 1]))
            --start;
    }
    return Utf16ToUtf8(text.substr(start, end - start));
}

// Appends `text` as UTF-8.
void AppendUtf8(std::string& out, std::u16string_view text) {
    if (!text.empty())
        out += Utf16ToUtf8(text);
}

// A single-quoted string literal at `at` as a JSON string; moves `at` behind it. False when it does
// not close.
bool AppendSingleQuoted(std::u16string_view text, std::size_t& at, std::string& out) {
    std::u16string string = u"\"";
    for (++at; at < text.size(); ++at) {
        const char16_t c = text[at];
        if (c == u'\'') {
            ++at;
            AppendUtf8(out, string + u"\"");
            return true;
        }
        if (c == u'\\' && at + 1 < text.size() && text[at + 1] == u'\'') {
            string += u'\'';
            ++at;
        } else if (c == u'\\' && at + 1 < text.size()) {
            string += text.substr(at, 2);
            ++at;
        } else if (c == u'"') {
            string += u"\\\"";
        } else {
            string += c;
        }
    }
    return false;
}

// The literal as JSON text in UTF-8, the way a script writes what JSON would not: bare keys and
// numbers as keys put in quotes, single-quoted strings in double ones; the rest as written. Empty
// when a string does not close.
std::string AsJsonText(std::u16string_view literal) {
    std::string out;
    out.reserve(literal.size() + literal.size() / 4);
    std::size_t runStart = 0;
    bool keyMayFollow = false;
    for (std::size_t at = 0; at < literal.size();) {
        const char16_t c = literal[at];
        if (c == u'"') {
            if (!SkipString(literal, at))
                return {};
            keyMayFollow = false;
            continue;
        }
        if (c == u'\'') {
            AppendUtf8(out, literal.substr(runStart, at - runStart));
            if (!AppendSingleQuoted(literal, at, out))
                return {};
            runStart = at;
            keyMayFollow = false;
            continue;
        }
        if (keyMayFollow && IsNameCharacter(c)) {
            const std::size_t start = at;
            while (at < literal.size() && IsNameCharacter(literal[at]))
                ++at;
            std::size_t after = at;
            while (after < literal.size() && IsHtmlSpace(literal[after]))
                ++after;
            if (after < literal.size() && literal[after] == u':') {
                AppendUtf8(out, literal.substr(runStart, start - runStart));
                out += '"';
                AppendUtf8(out, literal.substr(start, at - start));
                out += '"';
                runStart = at;
            }
            keyMayFollow = false;
            continue;
        }
        if (c == u'{' || c == u',')
            keyMayFollow = true;
        else if (!IsHtmlSpace(c))
            keyMayFollow = false;
        ++at;
    }
    AppendUtf8(out, literal.substr(runStart));
    return out;
}

void CollectJson(std::u16string_view text, std::size_t from, std::size_t end,
                 std::span<const std::string_view> keys, std::vector<ScriptJson>& found) {
    if (auto value = ParseKeptJson(AsJsonText(text.substr(from, end - from)), keys)) {
        found.push_back(std::move(*value));
        return;
    }
    // Not JSON as a whole: its members may be.
    for (std::size_t at = from + 1; at + 1 < end;) {
        const char16_t c = text[at];
        if (IsQuote(c)) {
            if (!SkipString(text, at))
                return;
        } else if ((c == u'{' || c == u'[') && at > from) {
            const std::size_t memberEnd = ScriptValueEnd(text, at);
            if (memberEnd == std::u16string_view::npos || memberEnd > end)
                return;
            std::vector<ScriptJson> members;
            CollectJson(text, at, memberEnd, keys, members);
            const std::string key = KeyBefore(text, from + 1, at);
            for (ScriptJson& member : members)
                found.push_back(key.empty() ? std::move(member) : ScriptJson{{key, std::move(member)}});
            at = memberEnd;
        } else {
            ++at;
        }
    }
}

}  // namespace

std::size_t ScriptValueEnd(std::u16string_view text, std::size_t from) {
    if (from >= text.size() || !IsOpening(text[from]))
        return std::u16string_view::npos;
    std::size_t depth = 0;
    for (std::size_t at = from; at < text.size();) {
        const char16_t c = text[at];
        if (IsQuote(c)) {
            if (!SkipString(text, at))
                return std::u16string_view::npos;
            continue;
        }
        if (c == u'/' && SkipComment(text, at))
            continue;
        ++at;
        if (IsOpening(c)) {
            if (++depth > kMostDepth)
                return std::u16string_view::npos;
        } else if (IsClosing(c) && --depth == 0) {
            return at;
        }
    }
    return std::u16string_view::npos;
}

std::vector<ScriptJson> ReadScriptJson(std::u16string_view text, std::size_t from, std::size_t end,
                                       std::span<const std::string_view> keys) {
    std::vector<ScriptJson> found;
    // Most of a shop's data is JSON but for its keys; what is more than that is read member by member.
    if (from < end && end <= text.size())
        CollectJson(text, from, end, keys, found);
    return found;
}

std::size_t AssignedValue(std::u16string_view text, std::u16string_view name) {
    for (std::size_t at = text.find(name); at != std::u16string_view::npos; at = text.find(name, at + 1)) {
        std::size_t after = at + name.size();
        if ((at > 0 && (IsNameCharacter(text[at - 1]) || text[at - 1] == u'.')) ||
            (after < text.size() && (IsNameCharacter(text[after]) || text[after] == u'.')))
            continue;
        while (after < text.size() && IsHtmlSpace(text[after]))
            ++after;
        if (after >= text.size() || text[after] != u'=' ||
            (after + 1 < text.size() && text[after + 1] == u'='))
            continue;
        ++after;
        while (after < text.size() && IsHtmlSpace(text[after]))
            ++after;
        return after < text.size() ? after : std::u16string_view::npos;
    }
    return std::u16string_view::npos;
}

std::u16string JsonText(const ScriptJson& value) {
    if (value.is_string())
        return Utf8ToUtf16(value.get_ref<const std::string&>());
    if (value.is_number_unsigned())
        return Utf8ToUtf16(std::to_string(value.get<std::uint64_t>()));
    if (value.is_number_integer())
        return Utf8ToUtf16(std::to_string(value.get<std::int64_t>()));
    return {};
}

std::u16string FirstNamedText(const std::vector<ScriptJson>& json, std::string_view key) {
    std::u16string text;
    for (const ScriptJson& piece : json) {
        ForEachNamed(piece, key, [&](const ScriptJson& value) {
            if (text.empty())
                text = JsonText(value);
        });
        if (!text.empty())
            break;
    }
    return text;
}

}  // namespace fotomanta

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/Utf.h"

namespace fotomanta {
namespace {

// The encoding one code point at a time, with nothing to go wrong at a block edge.
std::string ReferenceUtf8(std::u16string_view text) {
    std::string out;
    const auto put = [&out](char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            put(0x10000 + ((c - 0xD800) << 10) + (char32_t{text[++i]} - 0xDC00));
        } else {
            put(c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
        }
    }
    return out;
}

const char16_t kSpecials[] = {
    u'\0',           u'\x7F',   u'\x80',          u'\xFF',          u'\u0100',
    u'\u07FF',       u'\u0800', u'\u4E3B',        u'\u7FFF',        u'\u8000',
    u'\uFFFD',       u'\uFFFF', char16_t(0xD800), char16_t(0xDBFF), char16_t(0xDC00),
    char16_t(0xDFFF)};

// The conversion works in blocks of code units; it must give the standard bytes wherever a
// non-ASCII unit, a pair or an unpaired surrogate falls relative to a block.
TEST(Utf16ToUtf8BlocksTest, EqualsTheStandardConversionAcrossBlockEdges) {
    const auto& specials = kSpecials;
    for (std::size_t length = 0; length <= 40; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const char16_t special : specials) {
                std::u16string text(length, u'a');
                text[at] = special;
                if (at + 1 < length && special >= 0xD800 && special <= 0xDBFF) {
                    text[at + 1] = char16_t(0xDE00);  // also as a pair
                }
                SCOPED_TRACE(testing::Message()
                             << "length " << length << " at " << at << " unit " << static_cast<int>(special));
                EXPECT_EQ(Utf16ToUtf8(text), ReferenceUtf8(text));
            }
        }
    }
}

TEST(Utf16ToUtf8BlocksTest, EqualsTheStandardConversionInALongerText) {
    // One or two non-ASCII units anywhere in the first blocks of a 64-unit text, with ASCII blocks behind.
    for (std::size_t at = 0; at <= 40; ++at) {
        for (const char16_t special : kSpecials) {
            for (const std::size_t second : {at, at + 1, at + 16, std::size_t{63}}) {
                std::u16string text(64, u'a');
                text[at] = special;
                text[second] = special;
                SCOPED_TRACE(testing::Message()
                             << "at " << at << " and " << second << " unit " << static_cast<int>(special));
                EXPECT_EQ(Utf16ToUtf8(text), ReferenceUtf8(text));
            }
        }
    }
}

TEST(Utf16ToUtf8BlocksTest, KeepsPairsWholeAcrossBlocksAndEndsUnpairedSurrogates) {
    const std::u16string pair = {char16_t(0xD83D), char16_t(0xDE00)};
    for (std::size_t length : {std::size_t{16}, std::size_t{32}, std::size_t{64}, std::size_t{65}}) {
        for (const std::size_t boundary :
             {std::size_t{8}, std::size_t{16}, std::size_t{32}, std::size_t{48}}) {
            if (boundary >= length) {
                continue;
            }
            // The high surrogate ends one block, the low one begins the next.
            std::u16string split(length, u'a');
            split.replace(boundary - 1, 2, pair);
            SCOPED_TRACE(testing::Message() << "length " << length << " boundary " << boundary);
            EXPECT_EQ(Utf16ToUtf8(split), ReferenceUtf8(split));
        }
        for (const char16_t last : {char16_t(0xD800), char16_t(0xDBFF), char16_t(0xDC00), char16_t(0xDFFF)}) {
            std::u16string text(length, u'a');
            text.back() = last;
            SCOPED_TRACE(testing::Message()
                         << "length " << length << " ends with " << static_cast<int>(last));
            EXPECT_EQ(Utf16ToUtf8(text), ReferenceUtf8(text));
            text[length - 2] = char16_t(0xD800);  // a high surrogate followed by another surrogate
            EXPECT_EQ(Utf16ToUtf8(text), ReferenceUtf8(text));
        }
    }
}

TEST(Utf16ToUtf8BlocksTest, EqualsTheStandardConversionOnRandomText) {
    const char16_t units[] = {
        u'a', u'<', u'\n', u'\0', u'\u00E9', u'\u4E3B', char16_t(0xD83D), char16_t(0xDE00), u'\uFFFD'};
    std::mt19937 random(7u);
    for (int round = 0; round < 500; ++round) {
        std::u16string text;
        const std::size_t length = random() % 200;
        for (std::size_t i = 0; i < length; ++i) {
            text.push_back(units[random() % std::size(units)]);
        }
        SCOPED_TRACE(round);
        EXPECT_EQ(Utf16ToUtf8(text), ReferenceUtf8(text));
    }
    EXPECT_EQ(Utf16ToUtf8(u""), "");
}

}  // namespace
}  // namespace fotomanta
